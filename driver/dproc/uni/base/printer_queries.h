// What uiproc asks the spooler and the system about a printer: its names,
// whether it is a connection, raw-only or on a USB port, its status, and the
// address of its device.
#pragma once

#include <common/records/devoption_record.h>
#include <common/host/printer_port_status.h>  // IsUsbPrinter, IsRawOnlyPrinter, GetPrinterStatusInfo, the address results

#include <platform/types.h>

#include <string_view>

// Names into buffer (size in characters, NUL included). 1/0.
int GetPrinterNameByHandle(HANDLE printer, LPWSTR buffer, DWORD size);
int GetDriverNameByHandle(HANDLE printer, LPWSTR buffer /* 260 characters */);

// A printer that is not installed on this machine (a connection to a
// server's printer).
bool IsConnectedPrinter(HANDLE printer);

constexpr size_t kDeviceAddressBytes = 63;

// The device address from devproc's DDProc_GetPrinterIPAddress; without one,
// with usb set, whether the printer's USB port can take a status request.
// kind and address (63 bytes, always terminated) may be null.
int GetDeviceIPAddressEx(bool usb, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption, int* kind,
                         char* address);

// By the DevOption's acquisition mode: 2, its own IPAddress; 0, the address
// of the printer's port (cleared when there is none); otherwise address stays
// as it is. address holds 63 bytes.
void GetDeviceAddress(HANDLE printer, const DevOption* devoption, char* address);
