/*
 * Finds the network address of the device behind a printer, from the option record or from the
 * printer's port. For a port, control runs from GetPortIPAddress to GetPortIPAddressByPort, which
 * asks the port monitor, then the monitors' registry keys, then reads the port name itself. Web
 * Services ports take a side path through the device's location URL in the registry. The port
 * lookups end in put_ansi, whose ERROR_INSUFFICIENT_BUFFER tells the chain that an address was
 * found but did not fit, so the last error is part of the contract between these functions.
 */
#include <common/host/port_address.h>
#include <platform/printer_info.h>

#include <platform/codepage.h>
#include <platform/files.h>
#include <platform/loader.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::u16string_view kMonitorsKey = u"System\\CurrentControlSet\\Control\\Print\\Monitors";
// Registry values of the monitors are read into buffers of this size.
constexpr DWORD kMonitorValueBytes = 512;
// A port monitor's answer larger than this is no address.
constexpr DWORD kXcvAnswerBytes = 4096;
constexpr DWORD kHostChars = 260;
constexpr std::u16string_view kWsdClass = u"WSDPrintDevice";

// The path is put between the monitors key and the port name, so it must end in a backslash. The
// slash in "TCP/IP" is part of a key name and separates nothing.
struct MonitorEntry {
  std::u16string_view path;
  const char16_t* value;
};
// The first value found wins, in this order.
constexpr MonitorEntry kMonitorTable[] = {
    {u"Standard TCP/IP Port\\Ports\\", u"IPAddress"},
    {u"ZRT Port\\Ports\\", u"IPAddress"},
    {u"Beacon Port\\Ports\\", u"IPAddress"},
    {u"LPR Port\\Ports\\", u"Server Name"},
    {u"Beacon Port+\\Ports\\", u"IPAddress"},
    {u"Digital Network Port\\Ports\\", u"TCP/IP Address"},
    {u"HP Standard TCP/IP Port\\Ports\\", u"IPAddress"},
};

// The whole address in the ANSI code page, or nothing when a character has
// no form there.
std::optional<std::string> to_ansi(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  std::string ansi = platform::wide_to_mb(text, CP_ACP);
  // Converting back and comparing catches characters that the code page replaced by a similar one
  // or a question mark; such an address would name another host.
  if (ansi.empty() || platform::mb_to_wide(ansi, CP_ACP) != text) return std::nullopt;
  return ansi;
}

// The common ending of every ANSI-writing lookup.
BOOL put_ansi(std::u16string_view text, LPSTR out, DWORD size, LPDWORD needed) {
  const auto ansi = to_ansi(text);
  if (!ansi) return FALSE;
  // The count includes the NUL: "printer1" needs 9 bytes.
  const auto need = static_cast<DWORD>(ansi->size() + 1);
  if (needed) *needed = need;
  // A null out serves as a size query: the call returns FALSE, but needed is already set. When the
  // text has no ANSI form, needed stays untouched.
  if (!out || size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(out, ansi->c_str(), need);
  return TRUE;
}

// The text up to its first NUL within the bytes given.
std::u16string text_of_bytes(const std::vector<char16_t>& chars) {
  return std::u16string(chars.data(), platform::str_nlen(chars.data(), chars.size()));
}

// A REG_SZ value of at most max_bytes (NUL included); anything else, nothing.
std::optional<std::u16string> read_text_value(HKEY key, const char16_t* name, DWORD max_bytes) {
  DWORD type = REG_NONE, bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ || bytes > max_bytes) return std::nullopt;
  // Registry text need not end in a NUL, so one zero unit is added. It also absorbs an odd byte
  // count: 7 bytes give 3 + 1 units, which is 8 bytes.
  std::vector<char16_t> chars(bytes / sizeof(char16_t) + 1, u'\0');
  // The size from the first query is passed back as the limit, so a value that grew in between
  // fails here instead of running past the buffer.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(chars.data()), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return text_of_bytes(chars);
}

UniqueHKey open_machine_key(const std::u16string& path) {
  UniqueHKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return {};
  return key;
}

std::vector<std::u16string> subkeys_of(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    // The call reads this as the capacity and overwrites it with the name's length, so it has to
    // be set anew for each key. Key names have at most 255 characters, which leaves room for the
    // NUL.
    DWORD chars = 256;
    // Running out of keys and a real error both end the list, so it may be short but holds only
    // names that were read.
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  return names;
}

// A port monitor's answer for one data name, as text.
using XcvDataProc = BOOL (*)(HANDLE, LPCWSTR, const BYTE*, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);

// Resolved at run time: without the library or its export the result is null, which callers treat
// as a monitor that cannot be asked.
XcvDataProc find_xcv_data() {
  char16_t dir[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, which is why a large n also
  // means failure.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const std::u16string path = std::u16string(dir, n) + u"\\winspool.drv";
  // The spooler library stays loaded for the process, as the platform's is;
  // its file in the system folder is named in lower case.
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return nullptr;
  return GetProcAddressAs<XcvDataProc>(module, "XcvDataW");
}

// nullopt when the monitor cannot be asked; an empty text when it knows no
// value of that name.
std::optional<std::u16string> xcv_text(XcvDataProc xcv_data, HANDLE xcv, const char16_t* name) {
  DWORD needed = 0, status = 0;
  // This call only asks for the size. Its status is not looked at, because a missing buffer may
  // itself be reported there.
  if (!xcv_data(xcv, name, nullptr, 0, nullptr, 0, &needed, &status)) return std::nullopt;
  if (needed == 0) return std::u16string();
  if (needed > kXcvAnswerBytes) return std::nullopt;
  std::vector<char16_t> chars(needed / sizeof(char16_t) + 1, u'\0');
  // The capacity is kept apart from needed, which the second call writes to.
  DWORD size = needed;
  // The return value tells whether the request reached the monitor, and status whether the monitor
  // could fulfil it; the text counts only when both are good.
  if (!xcv_data(xcv, name, nullptr, 0, reinterpret_cast<LPBYTE>(chars.data()), size, &needed, &status) ||
      status != ERROR_SUCCESS)
    return std::nullopt;
  return text_of_bytes(chars);
}

// The device id of a Web Services for Devices port; it stands in a key path,
// so a separator in it would reach another key.
std::optional<std::u16string> wsd_device_id(HANDLE xcv) {
  const XcvDataProc xcv_data = find_xcv_data();
  if (!xcv_data) return std::nullopt;
  auto id = xcv_text(xcv_data, xcv, u"DeviceID");
  if (!id || id->empty() || id->find(u'\\') != std::u16string::npos) return std::nullopt;
  return id;
}

BOOL host_from_location(const std::optional<std::u16string>& location, LPWSTR host, DWORD chars) {
  return location && CrackWsdLocationUrl(location->c_str(), host, chars);
}

// An empty part would be found in every text; wsd_device_id has already refused an empty id.
bool contains_ignoring_case(std::u16string_view text, std::u16string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (platform::iequals(text.substr(i, part.size()), part)) return true;
  return false;
}

bool is_win8_or_later() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return false;
  // Windows 8 reports 6.2, so 6.1 is older, while 10.0 passes on its major number alone. A failed
  // query counts as older.
  return info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion >= 2);
}

// The URL's host by its text alone.
std::u16string host_of_url_text(std::u16string_view url) {
  // Example: "//[a::b]:80/x" is first reduced to "[a::b]:80". The colons inside the brackets are
  // passed over, the one at index 6 cuts off the port number, and removing the brackets leaves
  // "a::b".
  const size_t slashes = url.find(u"//");
  if (slashes == std::u16string_view::npos) return {};
  std::u16string_view rest = url.substr(slashes + 2);
  rest = rest.substr(0, rest.find(u'/'));
  bool bracketed = false;
  size_t cut = rest.size();
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == u'[') bracketed = true;
    else if (rest[i] == u']') bracketed = false;
    else if (rest[i] == u':' && !bracketed) {
      cut = i;
      break;
    }
  }
  rest = rest.substr(0, cut);
  if (rest.ends_with(u']')) rest.remove_suffix(1);
  if (rest.starts_with(u'[')) rest.remove_prefix(1);
  return std::u16string(rest);
}

bool starts_with_ignoring_case(std::u16string_view text, std::u16string_view head) {
  return text.size() >= head.size() && platform::iequals_ascii(text.substr(0, head.size()), head);
}

}  // namespace

// For server "\\srv" and port "P1" the name is "\\srv\,XcvPort P1"; for a local port it is
// ",XcvPort P1".
std::u16string BuildXcvPortName(std::u16string_view server, std::u16string_view port) {
  std::u16string name;
  if (!server.empty()) name = std::u16string(server) + u"\\";
  name += u",XcvPort ";
  name += port;
  return name;
}

BOOL GetPortIPAddress(LPCWSTR printer_name, LPSTR address, DWORD size, LPDWORD needed) {
  if (!printer_name) return FALSE;
  UniquePrinter printer;
  if (!OpenPrinterW(printer_name, printer.put(), nullptr)) return FALSE;
  // Level 4 supplies the server name and level 5 the port names, so both queries must succeed.
  const auto info4 = PrinterInfoBuffer::query<PRINTER_INFO_4W>(printer.get(), 4);
  const auto info5 = PrinterInfoBuffer::query<PRINTER_INFO_5W>(printer.get(), 5);
  if (!info4 || !info5) return FALSE;
  const LPWSTR ports = info5->as<PRINTER_INFO_5W>().pPortName;
  if (!ports) return FALSE;
  // A pooled printer lists several ports: its device is on the first.
  std::u16string_view first(ports);
  // "P1,P2" gives "P1"; without a comma the whole text is taken.
  const std::u16string port(first.substr(0, first.find(u',')));
  if (port.empty()) return FALSE;
  return GetPortIPAddressByPort(printer_name, info4->as<PRINTER_INFO_4W>().pServerName, port.c_str(), address, size,
                                needed);
}

BOOL GetPortIPAddressByPort(LPCWSTR printer_name, LPCWSTR server, LPCWSTR port, LPSTR address, DWORD size,
                            LPDWORD needed) {
  if (!port || !*port) return FALSE;
  const std::u16string xcv_name = BuildXcvPortName(server ? std::u16string_view(server) : std::u16string_view(), port);
  // A short buffer is an answer: the lookup stops there with the size.
  SetLastError(ERROR_SUCCESS);
  if (GetPortIPByXcvData(xcv_name.c_str(), address, size, needed)) return TRUE;
  // The last error was cleared before the first lookup, so an old value from the caller's earlier
  // work cannot pass for a short buffer here.
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return FALSE;
  if (GetPortIPFromMonitorKeys(port, address, size, needed)) return TRUE;
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return FALSE;
  return GetNetworkPortHost(printer_name, port, address, size, needed);
}

BOOL GetPortIPByXcvData(LPCWSTR xcv_name, LPSTR address, DWORD size, LPDWORD needed) {
  if (!xcv_name) return FALSE;
  UniquePrinter xcv;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // Administrative access is tried first; a user who lacks it gets a second attempt with default
  // access.
  if (!OpenPrinterW(xcv_name, xcv.put(), &admin) && !OpenPrinterW(xcv_name, xcv.put(), nullptr)) return FALSE;
  const XcvDataProc xcv_data = find_xcv_data();
  if (!xcv_data) return FALSE;
  auto answer = xcv_text(xcv_data, xcv.get(), u"IPAddress");
  if (!answer) return FALSE;
  // An empty answer means the monitor replied but knows no such value, so the port is tried as a
  // Web Services port. Without any reply the lookup has already ended.
  if (answer->empty()) {
    char16_t host[kHostChars] = {};
    // The two system generations keep the device's location under different registry keys, hence
    // the choice by version.
    const BOOL found =
        is_win8_or_later() ? GetWsdDeviceHostWin8(xcv.get(), host, kHostChars) : GetWsdDeviceHost(xcv.get(), host, kHostChars);
    if (!found) return FALSE;
    answer = std::u16string(host, platform::str_nlen(host, kHostChars));
  }
  return put_ansi(*answer, address, size, needed);
}

BOOL GetPortIPFromMonitorKeys(LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed) {
  if (!port || !*port) return FALSE;
  const std::u16string_view name(port);
  // A port name is one key: a separator would reach another monitor's port.
  if (name.find(u'\\') != std::u16string_view::npos) return FALSE;
  for (const auto& entry : kMonitorTable) {
    const UniqueHKey key =
        open_machine_key(std::u16string(kMonitorsKey) + u"\\" + std::u16string(entry.path) + std::u16string(name));
    if (!key) continue;
    const auto value = read_text_value(key.get(), entry.value, kMonitorValueBytes);
    // A missing, overlong or empty value passes the turn to the next monitor. The first one with
    // text is final, even when put_ansi then refuses it.
    if (!value || value->empty()) continue;
    return put_ansi(*value, address, size, needed);
  }
  return FALSE;
}

BOOL GetNetworkPortHost(LPCWSTR printer_name, LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed) {
  if (!printer_name || !port) return FALSE;
  UniquePrinter printer;
  if (!OpenPrinterW(printer_name, printer.put(), nullptr)) return FALSE;
  const auto info5 = PrinterInfoBuffer::query<PRINTER_INFO_5W>(printer.get(), 5);
  // Only a printer that the spooler marks as a network printer has its port name read as a URL or
  // a share path.
  if (!info5 || !(info5->as<PRINTER_INFO_5W>().Attributes & PRINTER_ATTRIBUTE_NETWORK)) return FALSE;
  const std::u16string_view name(port);
  if (starts_with_ignoring_case(name, u"http://") || starts_with_ignoring_case(name, u"https://"))
    return GetHostFromIppUrl(port, address, size, needed);
  return GetHostFromUncPort(port, address, size, needed);
}

BOOL GetHostFromIppUrl(LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed) {
  if (!port) return FALSE;
  std::u16string_view rest(port);
  if (starts_with_ignoring_case(rest, u"http://")) rest.remove_prefix(7);
  else if (starts_with_ignoring_case(rest, u"https://")) rest.remove_prefix(8);
  else return FALSE;
  const size_t slash = rest.find(u'/');
  if (slash != std::u16string_view::npos) {
    // A path must begin with "/ipp" in any case, otherwise the URL is refused. What stands before
    // it is kept whole: "srv:631/ipp/print" gives "srv:631", port number included.
    if (!starts_with_ignoring_case(rest.substr(slash), u"/ipp")) return FALSE;
    rest = rest.substr(0, slash);
  }
  return put_ansi(rest, address, size, needed);
}

BOOL GetHostFromUncPort(LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed) {
  if (!port) return FALSE;
  std::u16string_view rest(port);
  if (!rest.starts_with(u"\\\\")) return FALSE;
  rest.remove_prefix(2);
  // "\\srv\queue" gives "srv". A name of two backslashes alone leaves nothing, which put_ansi
  // refuses.
  return put_ansi(rest.substr(0, rest.find(u'\\')), address, size, needed);
}

// Two places are searched in turn: the subkeys below the device's own id, where the class picks
// the print device, then the shared bus root, where the subkey's name must contain the id. host is
// written only on success.
BOOL GetWsdDeviceHost(HANDLE xcv, LPWSTR host, DWORD chars) {
  if (!host || chars == 0) return FALSE;
  const auto id = wsd_device_id(xcv);
  if (!id) return FALSE;
  const UniqueHKey umb = open_machine_key(u"SYSTEM\\CurrentControlSet\\Enum\\" + *id + u"\\UMB");
  if (!umb) return FALSE;
  for (const auto& name : subkeys_of(umb.get())) {
    UniqueHKey device;
    // A subkey that cannot be opened is skipped, as another one may be the print device.
    if (RegOpenKeyExW(umb.get(), name.c_str(), 0, KEY_READ, device.put()) != ERROR_SUCCESS) continue;
    const auto cls = read_text_value(device.get(), u"Class", kMonitorValueBytes);
    if (!cls || !platform::iequals(*cls, kWsdClass)) continue;
    if (host_from_location(read_text_value(device.get(), u"LocationInformation", kMonitorValueBytes), host, chars))
      return TRUE;
  }
  const UniqueHKey root = open_machine_key(u"SYSTEM\\CurrentControlSet\\Enum\\IPBusEnumRoot\\UMB");
  if (!root) return FALSE;
  for (const auto& name : subkeys_of(root.get())) {
    if (!contains_ignoring_case(name, *id)) continue;
    UniqueHKey device;
    // The name already carries the id here, so an unreadable key or a missing location ends the
    // search; only a location without a usable host lets it go on.
    if (RegOpenKeyExW(root.get(), name.c_str(), 0, KEY_READ, device.put()) != ERROR_SUCCESS) return FALSE;
    const auto location = read_text_value(device.get(), u"LocationInformation", kMonitorValueBytes);
    if (!location) return FALSE;
    if (host_from_location(location, host, chars)) return TRUE;
  }
  return FALSE;
}

BOOL GetWsdDeviceHostWin8(HANDLE xcv, LPWSTR host, DWORD chars) {
  if (!host || chars == 0) return FALSE;
  const auto id = wsd_device_id(xcv);
  if (!id) return FALSE;
  // In this layout the id names the device's key directly, so no subkeys are listed and no class
  // is compared.
  const UniqueHKey device = open_machine_key(u"SYSTEM\\CurrentControlSet\\Enum\\SWD\\DAFWSDProvider\\" + *id);
  if (!device) return FALSE;
  return host_from_location(read_text_value(device.get(), u"LocationInformation", kMonitorValueBytes), host, chars);
}

BOOL CrackWsdLocationUrl(LPCWSTR url, LPWSTR host, DWORD chars) {
  if (!url || !host || chars == 0) return FALSE;
  // No URL library is part of this system: the address is taken from the
  // URL's text, as where the system's URL library is missing.
  const std::u16string found = host_of_url_text(url);
  // The host is refused, not cut, when it and its NUL do not fit: 260 units take at most 259
  // characters.
  if (found.empty() || found.size() >= chars) return FALSE;
  std::copy(found.begin(), found.end(), host);
  host[found.size()] = u'\0';
  return TRUE;
}

// address must hold kDeviceAddressBuffer bytes, all of which are cleared first. There is no return
// value: an empty text afterwards means that no address was found.
void GetDeviceAddressForPrinter(HANDLE printer, const DevOption* devoption, LPSTR address) {
  if (!address) return;
  std::memset(address, 0, kDeviceAddressBuffer);
  if (!devoption) return;
  std::string found;
  // Setting 2 takes the address stored in the record and 0 asks the printer's port; any other
  // value leaves the result empty.
  if (devoption->CustomAcquisition == 2) {
    if (auto ansi = to_ansi(platform::read_wide_field(devoption->IPAddress))) found = std::move(*ansi);
  } else if (devoption->CustomAcquisition == 0) {
    const auto info2 = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
    char text[kDeviceAddressBuffer] = {};
    if (info2 && info2->as<PRINTER_INFO_2W>().pPrinterName &&
        GetPortIPAddress(info2->as<PRINTER_INFO_2W>().pPrinterName, text, sizeof text, nullptr))
      found.assign(text, strnlen(text, sizeof text));
  }
  if (found.size() >= kDeviceAddressBuffer) return;  // a cut address could name another device
  // No NUL is copied: found is shorter than the buffer, so a zero from the clearing above ends it.
  std::memcpy(address, found.data(), found.size());
}

BOOL CallWithDeviceAddress(HANDLE printer, const DevOption* devoption, DeviceAddressCall call, void* context) {
  if (!call) return FALSE;
  char address[kDeviceAddressBuffer];
  GetDeviceAddressForPrinter(printer, devoption, address);
  if (!*address) return FALSE;
  // The address lives in this function's buffer, so the callee must copy it to keep it beyond the
  // call. Its answer is reduced to TRUE or FALSE; FALSE also stands for a callee that was not
  // reached.
  return call(printer, address, devoption, context) ? TRUE : FALSE;
}
