/*
 * Answers questions about a printer from the spooler, the registry and the installed devices. The
 * queries by handle fetch a fresh PRINTER_INFO buffer on each call and read a failed fetch as 0 or
 * false. IsUsbPrinter passes the printer's port name to IsUsbPrintPort, which looks for a present
 * device that names the same port. GetDeviceIPAddressEx asks devproc for a network address first
 * and turns to the USB test and the printer's status only when there is none. Both address
 * functions write their result through put_address, so it has one length limit and is terminated.
 */
#include "printer_queries.h"

#include "system_locale.h"

#include <common/port_address.h>
#include <common/printer_info.h>

#include <platform/codepage.h>
#include <platform/loader.h>
#include <platform/registry.h>
#include <platform/setupapi.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxPrinterNameChars = 259;

// The size is in characters and includes the terminator: a name of 259 needs 260. A name that does
// not fit is refused whole, with the buffer left as it was, rather than cut.
int copy_name(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name || !buffer) return 0;
  const std::u16string_view n(name);
  if (n.size() + 1 > size) return 0;
  std::memcpy(buffer, n.data(), n.size() * sizeof(char16_t));
  buffer[n.size()] = u'\0';
  return 1;
}

using UniqueDevInfo = Unique<HDEVINFO, &SetupDiDestroyDeviceInfoList>;

// The device key's "PortName", when it is a REG_SZ; the name is compared
// without case, as the system compares value names.
bool device_names_port(HKEY key, std::u16string_view port) {
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD name_size = 256, type = 0, data_size = 0;
    // No data buffer is passed, so the call yields only the name, the type and the byte size; the
    // text is read below once both name and type fit.
    LONG rc = RegEnumValueW(key, i, name, &name_size, nullptr, &type, nullptr, &data_size);
    if (rc == ERROR_NO_MORE_ITEMS) return false;
    if (rc != ERROR_SUCCESS) continue;
    if (!platform::iequals(std::u16string_view(name, name_size), u"PortName") || type != REG_SZ) continue;
    // The extra zeroed character terminates the text even when the stored value has no NUL of its
    // own: 10 bytes give room for 6 characters.
    std::vector<char16_t> text(data_size / sizeof(char16_t) + 1, u'\0');
    DWORD size = data_size;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS)
      continue;
    if (platform::iequals(std::u16string_view(text.data()), port)) return true;
  }
}

// The address text into a 63-byte field: at most 62 characters, terminated.
void put_address(char* address, std::string_view text) {
  // Clearing the whole field supplies the terminator and removes the tail of a longer address that
  // was there before.
  std::memset(address, 0, kDeviceAddressBytes);
  if (!text.empty()) std::memcpy(address, text.data(), std::min(text.size(), kDeviceAddressBytes - 1));
}

}  // namespace

int GetPrinterNameByHandle(HANDLE printer, LPWSTR buffer, DWORD size) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  return info ? copy_name(info->as<PRINTER_INFO_2W>().pPrinterName, buffer, size) : 0;
}

// There is no size argument: the buffer must have room for 260 characters.
int GetDriverNameByHandle(HANDLE printer, LPWSTR buffer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  return info ? copy_name(info->as<PRINTER_INFO_2W>().pDriverName, buffer, 260) : 0;
}

// Decides by absence: a printer without a key of its own under the machine's printers key is taken
// for a connection. A name such as "\\server\printer" is looked up as ",,server,printer".
bool IsConnectedPrinter(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info || !info->as<PRINTER_INFO_2W>().pPrinterName) return false;
  std::u16string name(info->as<PRINTER_INFO_2W>().pPrinterName);
  if (name.size() > kMaxPrinterNameChars) name.resize(kMaxPrinterNameChars);
  // A connection "\\server\printer" is kept under a key name without
  // backslashes.
  std::replace(name.begin(), name.end(), u'\\', u',');
  const std::u16string path = std::u16string(platform::kPrintersKey) + u"\\" + name;
  UniqueHKey key;
  // Only a missing key counts. Another failure, such as denied access, says nothing about the
  // key's existence and answers false.
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) == ERROR_FILE_NOT_FOUND;
}

bool IsRawOnlyPrinter(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  return info && (info->as<PRINTER_INFO_2W>().Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
}

bool IsUsbPrintPort(std::u16string_view port) {
  if (GetOSVersionClass() < 1) return false;
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  // SetupDiGetClassDevsW reports failure as INVALID_HANDLE_VALUE, not null, so this is tested
  // before the owner takes the handle.
  if (set == INVALID_HANDLE_VALUE) return false;
  UniqueDevInfo devices(set);
  SP_DEVINFO_DATA data{};
  // SetupAPI refuses the structure unless its size is filled in before the first call.
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(devices.get(), i, &data); ++i) {
    char16_t enumerator[64] = {};
    // The size passed is one character short of the zeroed buffer, so the text stays terminated
    // whatever the registry holds.
    if (!SetupDiGetDeviceRegistryPropertyW(devices.get(), &data, SPDRP_ENUMERATOR_NAME, nullptr,
                                           reinterpret_cast<PBYTE>(enumerator), sizeof enumerator - sizeof(char16_t),
                                           nullptr))
      continue;
    if (!platform::iequals(std::u16string_view(enumerator), u"USBPRINT")) continue;
    HKEY raw = SetupDiOpenDevRegKey(devices.get(), &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // Here too failure is INVALID_HANDLE_VALUE; a device whose key cannot be opened is passed over
    // and the search goes on.
    if (raw == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) continue;
    UniqueHKey key(raw);
    if (device_names_port(key.get(), port)) return true;
  }
  return false;
}

bool IsUsbPrinter(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_5W>(printer, 5);
  return info && info->as<PRINTER_INFO_5W>().pPortName && IsUsbPrintPort(info->as<PRINTER_INFO_5W>().pPortName);
}

// Each output may be null and is then skipped; the job query is made only when its answer is
// wanted. On failure no output is written.
int GetPrinterStatusInfo(HANDLE printer, DWORD* status, DWORD* attributes, DWORD* jobs_queued) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return 0;
  if (status) *status = info->as<PRINTER_INFO_2W>().Status;
  if (attributes) *attributes = info->as<PRINTER_INFO_2W>().Attributes;
  if (jobs_queued) {
    // Asking for the first job with no room for it: a short-buffer answer
    // means there is one.
    DWORD needed = 0, returned = 0;
    // The result is a flag, not a count: three waiting jobs still give 1, and an empty queue
    // succeeds with no room and gives 0.
    const BOOL ok = EnumJobsW(printer, 0, 1, 1, nullptr, 0, &needed, &returned);
    *jobs_queued = !ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER ? 1 : 0;
  }
  return 1;
}

// The kind and the address are written before the USB state is examined, so a result such as
// kDevAddrUsbPaused comes with the USB kind and an empty address. For kDevAddrNone and the earlier
// failures neither is touched.
int GetDeviceIPAddressEx(bool usb, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption, int* kind,
                         char* address) {
  if (!devproc || !printer_name || !devoption) return kDevAddrMissingArgument;
  using GetAddress = BOOL (*)(LPCWSTR, const DevOption*, LPSTR, DWORD, LPDWORD);
  auto get_address = GetProcAddressAs<GetAddress>(devproc, "DDProc_GetPrinterIPAddress");
  if (!get_address) return kDevAddrNoExport;
  UniquePrinter printer;
  // The printer is opened before devproc is asked, so a name that cannot be opened ends here even
  // though the network lookup goes by name alone.
  if (!OpenPrinterW(printer_name, printer.put(), nullptr)) return kDevAddrCannotOpen;

  char found[64] = {};
  DWORD needed = 0;
  if (get_address(printer_name, devoption, found, sizeof found, &needed)) {
    if (kind) *kind = kDevAddrNetwork;
    // Whatever devproc left in the buffer, only its text up to a NUL counts.
    if (address) put_address(address, std::string_view(found, strnlen(found, sizeof found)));
    return kDevAddrFound;
  }
  // The USB search walks all present devices, so it comes last, after the two cheap tests.
  if (!usb || !IsNT6OrLater() || !IsUsbPrinter(printer.get())) return kDevAddrNone;
  if (kind) *kind = kDevAddrUsb;
  if (address) put_address(address, {});
  DWORD status = 0, attributes = 0, jobs = 0;
  // The USB port is already established at this point, so an unreadable status still counts as
  // found.
  if (!GetPrinterStatusInfo(printer.get(), &status, &attributes, &jobs)) return kDevAddrFound;
  // The order of the tests picks the one state that is reported: a printer both offline and paused
  // answers offline, and queued jobs show only when nothing else applies.
  if (!(attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return kDevAddrUsbNoBidi;
  if ((attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || (status & PRINTER_STATUS_OFFLINE)) return kDevAddrUsbOffline;
  if (status & PRINTER_STATUS_PAUSED) return kDevAddrUsbPaused;
  if (jobs) return kDevAddrUsbJobsQueued;
  return kDevAddrFound;
}

// CustomAcquisition selects the source: 2 takes the address stored in the options, 0 looks it up
// from the printer's port. With another value the caller's field stays unchanged.
void GetDeviceAddress(HANDLE printer, const DevOption* devoption, char* address) {
  if (!devoption || !address) return;
  switch (devoption->CustomAcquisition) {
    case 2: {
      // The field ends at its first NUL or its last character, whatever the
      // stored record holds.
      std::u16string ip;
      for (const auto& c : devoption->IPAddress) {
        if (c.get() == u'\0') break;
        ip.push_back(c.get());
      }
      // The length limit applies after the conversion, so it counts bytes of the ANSI code page
      // and not UTF-16 characters.
      put_address(address, platform::wide_to_mb(ip, CP_ACP));
      return;
    }
    case 0: {
      char16_t name[kDeviceAddressBytes] = {};
      char found[kDeviceAddressBytes] = {};
      if (GetPrinterNameByHandle(printer, name, kDeviceAddressBytes) &&
          GetPortIPAddress(name, found, kDeviceAddressBytes, nullptr))
        put_address(address, std::string_view(found, strnlen(found, sizeof found)));
      else
        put_address(address, {});
      return;
    }
    default: return;
  }
}
