#include "job_identity.h"

#include "psrender_state.h"

#include <platform/printer_info.h>
#include <common/host/user_key.h>

#include <devmode_ticket.h>

#include <platform/codepage.h>
#include <platform/registry.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kMaxJobIdBytes = 512;

}  // namespace

std::u16string BuildDriverPrinterKeyPath(HANDLE printer) {
  std::array<WCHAR, MAX_PATH> driver_buffer{};
  const std::u16string driver =
      SUCCEEDED(GetDriverNameFromInfo1(printer, driver_buffer)) ? driver_buffer.data() : std::u16string();
  std::u16string printer_name;
  if (auto info = PrinterInfoBuffer::query<PRINTER_INFO_1W>(printer, 1); info && info->as<PRINTER_INFO_1W>().pName)
    printer_name = info->as<PRINTER_INFO_1W>().pName;
  const size_t skip = printer_name.find_first_not_of(u'\\');
  printer_name.erase(0, skip == std::u16string::npos ? printer_name.size() : skip);
  // A path without either name would name the vendor's own key.
  if (driver.empty() || printer_name.empty()) return {};
  std::u16string path = driver + u"\\" + printer_name;
  if (path.size() >= kPrinterKeyChars) return {};
  return path;
}

void GetCurrentJobInfo(OEMPDEV* job, HANDLE printer) {
  if (!job || !printer) return;
  WCHAR user[257] = {};
  DWORD user_size = 257;
  if (!GetUserNameW(user, &user_size) || user[0] == 0) return;
  DWORD needed = 0, returned = 0;
  EnumJobsW(printer, 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return;
  std::vector<uint64_t> buffer((needed + 7) / 8);
  if (!EnumJobsW(printer, 0, 0xFFFFFFFF, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &returned))
    return;
  const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  const JOB_INFO_2W* newest = nullptr;
  for (DWORD i = 0; i < returned; ++i)
    if (jobs[i].pUserName && platform::iequals(jobs[i].pUserName, user)) newest = &jobs[i];
  if (!newest) return;
  job->dwJobId = newest->JobId;
  std::u16string_view name = newest->pDocument ? std::u16string_view(newest->pDocument) : std::u16string_view();
  name = name.substr(0, kJobDocumentNameChars);
  for (auto& c : job->szDocumentName) c = u'\0';
  for (size_t i = 0; i < name.size(); ++i) job->szDocumentName[i] = name[i];
}

std::optional<std::u16string> ReadJobIdValue(const std::u16string& path) {
  if (path.empty()) return std::nullopt;
  const std::string vendor = platform::wide_to_mb(psrender_state().vendor);
  CUserRegKey key(vendor.c_str());
  if (key.Open(path.c_str(), nullptr) != S_OK || !key.is_open()) return std::nullopt;
  DWORD type = REG_NONE, size = 0;
  if (key.QueryValue(u"JOBID", nullptr, &size, &type) != S_OK) return std::nullopt;
  if ((type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) || size == 0 || size > kMaxJobIdBytes)
    return std::nullopt;
  std::vector<char16_t> text(kMaxJobIdBytes / 2 + 1, u'\0');
  DWORD got = kMaxJobIdBytes;
  if (key.QueryValue(u"JOBID", text.data(), &got, &type) != S_OK) return std::nullopt;
  std::u16string value(text.data());
  if (value.empty()) return std::nullopt;
  return value;
}
