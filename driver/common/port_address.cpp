/*
 * Turns a printer name into its port's address: the printer's level 4 record gives the server,
 * level 5 the port list, and port_value asks the port monitor for the first port. The answer is
 * converted to the ANSI code page before it is measured, so the needed size counts converted bytes
 * plus the NUL. That size is stored only once an address has been found.
 */
#include <common/port_address.h>
#include <common/printer_info.h>

#include <platform/codepage.h>
#include <platform/spooler.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The port monitor's answer for one data name of a port, as text.
std::u16string port_value(std::u16string_view server, std::u16string_view port, const char16_t* name) {
  std::u16string xcv_name;
  // Server `\\srv` and port `P1` give `\\srv\,XcvPort P1`; without a server the name is `,XcvPort
  // P1`, the local form.
  if (!server.empty()) xcv_name = std::u16string(server) + u"\\";
  xcv_name += u",XcvPort " + std::u16string(port);
  UniquePrinter xcv;
  if (!OpenPrinterW(xcv_name.c_str(), xcv.put(), nullptr)) return {};
  // The monitor's own result arrives in status, apart from the call's return value, so the read
  // below tests both.
  DWORD needed = 0, status = 0;
  XcvDataW(xcv.get(), name, nullptr, 0, nullptr, 0, &needed, &status);
  if (status != ERROR_INSUFFICIENT_BUFFER || needed == 0) return {};
  // The extra zeroed element ends the text when the monitor sends no NUL: 22 bytes give 12
  // elements, of which at most 11 are written.
  std::vector<char16_t> text(needed / sizeof(char16_t) + 1, u'\0');
  if (!XcvDataW(xcv.get(), name, nullptr, 0, reinterpret_cast<LPBYTE>(text.data()), needed, &needed, &status) ||
      status != ERROR_SUCCESS)
    return {};
  // The record's text may or may not carry its NUL.
  return std::u16string(text.data());
}

}  // namespace

BOOL GetPortIPAddress(LPCWSTR printer_name, LPSTR address, DWORD size, LPDWORD needed) {
  if (!printer_name) return FALSE;
  UniquePrinter printer;
  if (!OpenPrinterW(printer_name, printer.put(), nullptr)) return FALSE;
  const auto info4 = PrinterInfoBuffer::query<PRINTER_INFO_4W>(printer.get(), 4);
  const auto info5 = PrinterInfoBuffer::query<PRINTER_INFO_5W>(printer.get(), 5);
  if (!info4 || !info5) return FALSE;
  const LPWSTR server = info4->as<PRINTER_INFO_4W>().pServerName;
  const LPWSTR ports = info5->as<PRINTER_INFO_5W>().pPortName;
  if (!ports) return FALSE;
  // A pooled printer lists several ports: its device is on the first.
  std::u16string_view port(ports);
  port = port.substr(0, port.find(u','));
  if (port.empty()) return FALSE;
  const std::u16string ip = port_value(server ? std::u16string_view(server) : std::u16string_view(), port, u"IPAddress");
  if (ip.empty()) return FALSE;
  const std::string text = platform::wide_to_mb(ip, CP_ACP);
  const auto need = static_cast<DWORD>(text.size() + 1);
  if (needed) *needed = need;
  if (!address || size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(address, text.c_str(), need);
  return TRUE;
}
