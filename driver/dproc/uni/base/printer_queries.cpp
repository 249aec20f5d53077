/*
 * Answers questions about a printer from the spooler, the registry and its port: its names,
 * whether it is installed on this machine, and its device's address. The name getters and the
 * connection test each query the level 2 printer record anew, so nothing is cached between calls.
 * GetDeviceAddress chooses its source by the DevOption's acquisition mode, and for the port lookup
 * it first needs the name from GetPrinterNameByHandle.
 */
#include "printer_queries.h"

#include "system_locale.h"

#include <common/host/port_address.h>
#include <platform/printer_info.h>

#include <platform/codepage.h>
#include <platform/loader.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxPrinterNameChars = 259;

int copy_name(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name || !buffer) return 0;
  const std::u16string_view n(name);
  // A name that does not fit with its terminator is refused, not cut; the buffer then keeps its
  // old content.
  if (n.size() + 1 > size) return 0;
  std::memcpy(buffer, n.data(), n.size() * sizeof(char16_t));
  buffer[n.size()] = u'\0';
  return 1;
}

// The address text into a 63-byte field: at most 62 characters, terminated.
void put_address(char* address, std::string_view text) {
  // Clearing the whole field removes the rest of a longer earlier address and supplies the
  // terminator, since at most 62 of the 63 bytes are copied.
  std::memset(address, 0, kDeviceAddressBytes);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(address, text.data(), std::min(text.size(), kDeviceAddressBytes - 1));
}

}  // namespace

int GetPrinterNameByHandle(HANDLE printer, LPWSTR buffer, DWORD size) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  return info ? copy_name(info->as<PRINTER_INFO_2W>().pPrinterName, buffer, size) : 0;
}

int GetDriverNameByHandle(HANDLE printer, LPWSTR buffer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  // No size is passed in, so the caller's buffer must really hold the 260 characters assumed here.
  return info ? copy_name(info->as<PRINTER_INFO_2W>().pDriverName, buffer, 260) : 0;
}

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
  // Only a missing key marks a connection. Any other failure, such as denied access, gives false,
  // as does a printer whose record cannot be read.
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) == ERROR_FILE_NOT_FOUND;
}

int GetDeviceIPAddressEx(bool usb, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption, int* kind,
                         char* address) {
  return FindDeviceLinkAddress(usb, devproc, printer_name, devoption, kind,
                               address ? std::span<char>(address, kDeviceAddressBytes) : std::span<char>());
}

void GetDeviceAddress(HANDLE printer, const DevOption* devoption, char* address) {
  if (!devoption || !address) return;
  switch (devoption->CustomAcquisition) {
    case 2: {
      // The field ends at its first NUL or its last character, whatever the
      // stored record holds.
      put_address(address, platform::wide_to_mb(platform::read_wide_field(devoption->IPAddress), CP_ACP));
      return;
    }
    case 0: {
      char16_t name[kDeviceAddressBytes] = {};
      char found[kDeviceAddressBytes] = {};
      // The port is asked only once the name is known. If either step fails, the field is cleared,
      // so no earlier address survives.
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
