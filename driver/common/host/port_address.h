// The network address of a printer's device: typed by the administrator (the
// manual address of DevOption) or found from the printer's port. The port
// monitor is asked first, then the registry of the well-known port monitors
// is searched; Web Services for Devices ports are traced to their device
// entry, and IPP and UNC port names of network printers are taken apart.
// Addresses are ANSI text.
//
// Every lookup writing ANSI text takes (out buffer, its size in bytes, out
// needed size or null): TRUE with the text and its NUL written and the bytes
// written in *needed; FALSE when there is no address; FALSE with
// ERROR_INSUFFICIENT_BUFFER and the needed size stored when the buffer is
// null or short, the buffer untouched. An address that does not convert
// whole to the ANSI code page is no address: a lossy form could name
// another device.
#pragma once

#include <common/records/devoption_record.h>

#include <platform/types.h>

#include <string>
#include <string_view>

// The size of the buffers the device address goes in, NUL included.
constexpr DWORD kDeviceAddressBuffer = 260;

BOOL GetPortIPAddress(LPCWSTR printer_name, LPSTR address, DWORD size, LPDWORD needed);
// server may be null or empty (a local printer).
BOOL GetPortIPAddressByPort(LPCWSTR printer_name, LPCWSTR server, LPCWSTR port, LPSTR address, DWORD size,
                            LPDWORD needed);
// "server\,XcvPort port" ("server\" only with a server).
std::u16string BuildXcvPortName(std::u16string_view server, std::u16string_view port);
BOOL GetPortIPByXcvData(LPCWSTR xcv_name, LPSTR address, DWORD size, LPDWORD needed);
BOOL GetPortIPFromMonitorKeys(LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed);
// Only for a printer whose attributes say it is a network printer.
BOOL GetNetworkPortHost(LPCWSTR printer_name, LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed);
BOOL GetHostFromIppUrl(LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed);
BOOL GetHostFromUncPort(LPCWSTR port, LPSTR address, DWORD size, LPDWORD needed);

// (Xcv port handle, out host, its size in characters) -> TRUE with the host
// of the device the port's "DeviceID" names.
BOOL GetWsdDeviceHost(HANDLE xcv, LPWSTR host, DWORD chars);
BOOL GetWsdDeviceHostWin8(HANDLE xcv, LPWSTR host, DWORD chars);
// The host of a URL; bracketed IPv6 literals lose their brackets.
BOOL CrackWsdLocationUrl(LPCWSTR url, LPWSTR host, DWORD chars);

// By CustomAcquisition: 2 the manual IPAddress, 0 the address of the
// printer's port, anything else none. address holds kDeviceAddressBuffer
// bytes and is always terminated (empty when there is no address).
void GetDeviceAddressForPrinter(HANDLE printer, const DevOption* devoption, LPSTR address);

// Calls call(printer, address, devoption, context) when the printer has a
// device address; TRUE when it was called and returned non-zero.
using DeviceAddressCall = BOOL (*)(HANDLE printer, LPCSTR address, const DevOption* devoption, void* context);
BOOL CallWithDeviceAddress(HANDLE printer, const DevOption* devoption, DeviceAddressCall call, void* context);
