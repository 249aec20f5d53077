/*
 * Finds out whether a printer hangs on a USB port, what state its queue is in and how its device
 * can be reached. FindDeviceLinkAddress ties these together: it asks devproc for an address first
 * and only then, if the caller allows USB, goes from the printer's port name to the USBPRINT
 * devices present and compares the port each one's registry key names. A USB match is then judged
 * by the queue's attributes, status and jobs. Device sets, keys and the printer handle sit in
 * owning wrappers, so early returns release them.
 */
#include <common/host/printer_port_status.h>

#include <common/peers/devproc_calls.h>
#include <platform/printer_info.h>
#include <common/host/system_version.h>

#include <platform/loader.h>
#include <platform/registry.h>
#include <platform/setupapi.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using UniqueDevInfo = Unique<HDEVINFO, &SetupDiDestroyDeviceInfoList>;

// The device key's "PortName", when it is a REG_SZ; the name is compared
// without case, as the system compares value names.
bool device_names_port(HKEY key, std::u16string_view port) {
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD name_size = 256, type = 0, data_size = 0;
    LONG rc = RegEnumValueW(key, i, name, &name_size, nullptr, &type, nullptr, &data_size);
    if (rc == ERROR_NO_MORE_ITEMS) return false;
    if (rc != ERROR_SUCCESS) continue;
    if (!platform::iequals(std::u16string_view(name, name_size), u"PortName") || type != REG_SZ) continue;
    // A REG_SZ may be stored without its NUL, so one zeroed element is added and kept out of the
    // size passed below: 10 bytes of data get 6 elements, and the last stays zero.
    std::vector<char16_t> text(data_size / sizeof(char16_t) + 1, u'\0');
    DWORD size = data_size;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS)
      continue;
    if (platform::iequals(std::u16string_view(text.data()), port)) return true;
  }
}

// The address text into its field: as much as leaves room for the NUL.
void put_address(std::span<char> address, std::string_view text) {
  if (address.empty()) return;
  std::fill(address.begin(), address.end(), '\0');
  const size_t n = std::min(text.size(), address.size() - 1);
  if (n) std::memcpy(address.data(), text.data(), n);
}

}  // namespace

bool IsUsbPrintPort(std::u16string_view port) {
  if (GetOSVersionClass() < 1) return false;
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return false;
  UniqueDevInfo devices(set);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(devices.get(), i, &data); ++i) {
    char16_t enumerator[64] = {};
    // One character less than the buffer is offered, so the zeroed last element still ends the
    // name; a longer name fails and its device is skipped.
    if (!SetupDiGetDeviceRegistryPropertyW(devices.get(), &data, SPDRP_ENUMERATOR_NAME, nullptr,
                                           reinterpret_cast<PBYTE>(enumerator), sizeof enumerator - sizeof(char16_t),
                                           nullptr))
      continue;
    if (!platform::iequals(std::u16string_view(enumerator), u"USBPRINT")) continue;
    HKEY raw = SetupDiOpenDevRegKey(devices.get(), &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // SetupDiOpenDevRegKey reports failure as INVALID_HANDLE_VALUE, not null, so this test must
    // come before UniqueHKey takes ownership.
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

bool IsRawOnlyPrinter(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  return info && (info->as<PRINTER_INFO_2W>().Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
}

// On 0 no out value has been written. *jobs_queued is a flag, not a count: three waiting jobs
// still give 1.
int GetPrinterStatusInfo(HANDLE printer, DWORD* status, DWORD* attributes, DWORD* jobs_queued) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return 0;
  if (status) *status = info->as<PRINTER_INFO_2W>().Status;
  if (attributes) *attributes = info->as<PRINTER_INFO_2W>().Attributes;
  if (jobs_queued) {
    // Asking for the first job with no room for it: a short-buffer answer
    // means there is one.
    DWORD needed = 0, returned = 0;
    const BOOL ok = EnumJobsW(printer, 0, 1, 1, nullptr, 0, &needed, &returned);
    *jobs_queued = !ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER ? 1 : 0;
  }
  return 1;
}

int FindDeviceLinkAddress(bool usb, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption, int* kind,
                          std::span<char> address) {
  if (!devproc || !printer_name || !devoption) return kDevAddrMissingArgument;
  const auto get_address = peers::devproc::Calls::bind(devproc).DDProc_GetPrinterIPAddress;
  if (!get_address) return kDevAddrNoExport;
  UniquePrinter printer;
  // Opened before devproc is asked, so a name that does not open gives kDevAddrCannotOpen; the
  // handle itself serves only the USB branch.
  if (!OpenPrinterW(printer_name, printer.put(), nullptr)) return kDevAddrCannotOpen;

  char found[64] = {};
  DWORD needed = 0;
  if (get_address(printer_name, devoption, found, sizeof found, &needed)) {
    if (kind) *kind = kDevAddrNetwork;
    // Whatever devproc left in the buffer, only its text up to a NUL counts.
    put_address(address, std::string_view(found, strnlen(found, sizeof found)));
    return kDevAddrFound;
  }
  // Up to this return kind and address are untouched; past it kind is kDevAddrUsb and the address
  // is empty, even with kDevAddrFound. IsUsbPrinter comes last because it walks the devices.
  if (!usb || !IsNT6OrLater() || !IsUsbPrinter(printer.get())) return kDevAddrNone;
  if (kind) *kind = kDevAddrUsb;
  put_address(address, {});
  DWORD status = 0, attributes = 0, jobs = 0;
  if (!GetPrinterStatusInfo(printer.get(), &status, &attributes, &jobs)) return kDevAddrFound;
  if (!(attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return kDevAddrUsbNoBidi;
  // The first obstacle decides: a queue both offline and holding jobs gives kDevAddrUsbOffline.
  if ((attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || (status & PRINTER_STATUS_OFFLINE)) return kDevAddrUsbOffline;
  if (status & PRINTER_STATUS_PAUSED) return kDevAddrUsbPaused;
  if (jobs) return kDevAddrUsbJobsQueued;
  return kDevAddrFound;
}
