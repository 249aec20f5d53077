// A stand-in for devproc's address export, for the address tests: it answers
// the DevOption's own address when its acquisition mode says to use it, and
// for the printer "Overflow" fills the whole buffer without a NUL.
#include <common/devoption_record.h>

#include <platform/boundary.h>
#include <platform/codepage.h>

#include <cstring>
#include <string>
#include <string_view>

DRIVER_EXPORT BOOL DDProc_GetPrinterIPAddress(LPCWSTR printer, const DevOption* devoption, LPSTR out, DWORD size,
                                              LPDWORD needed) {
  if (!printer || !devoption || !out) return FALSE;
  if (std::u16string_view(printer) == u"Overflow") {
    std::memset(out, 'x', size);
    return TRUE;
  }
  if (devoption->CustomAcquisition != 2) return FALSE;
  std::u16string ip;
  for (const auto& c : devoption->IPAddress) {
    if (c.get() == u'\0') break;
    ip.push_back(c.get());
  }
  if (ip.empty()) return FALSE;
  const std::string text = platform::wide_to_mb(ip, CP_ACP);
  if (needed) *needed = static_cast<DWORD>(text.size() + 1);
  if (size < text.size() + 1) return FALSE;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return TRUE;
}
