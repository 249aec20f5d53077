// Whether a printer sits on a USB port and can take a device request there,
// and where its device answers: what uiproc's pages and the UI plug-in's
// printer set-up both ask before they query a device; and whether its queue
// is raw-only, which both sheets ask before they keep the driver's layouts.
#pragma once

#include <common/records/devoption_record.h>

#include <platform/types.h>

#include <span>
#include <string_view>

// Whether a USB printer device names port as its port.
bool IsUsbPrintPort(std::u16string_view port);
bool IsUsbPrinter(HANDLE printer);
// A queue that sends jobs to the printer as they are spooled, never as
// enhanced metafiles the spooler lays out.
bool IsRawOnlyPrinter(HANDLE printer);
// Each out pointer may be null. 1/0.
int GetPrinterStatusInfo(HANDLE printer, DWORD* status, DWORD* attributes, DWORD* jobs_queued);

// The results of the device address lookup.
enum DeviceAddressStatus : int {
  kDevAddrFound = 0,
  kDevAddrMissingArgument = 1,
  kDevAddrNoExport = 2,
  kDevAddrCannotOpen = 3,
  kDevAddrNone = 4,
  kDevAddrUsbNoBidi = 5,
  kDevAddrUsbOffline = 6,
  kDevAddrUsbPaused = 7,
  kDevAddrUsbJobsQueued = 8,
};
enum DeviceAddressKind : int { kDevAddrNetwork = 0, kDevAddrUsb = 1 };

// The device address from devproc's DDProc_GetPrinterIPAddress; without one,
// with usb set, whether the printer's USB port can take a status request.
// kind may be null; address (empty: not wanted) keeps at most its size less
// one characters and is always terminated once written.
int FindDeviceLinkAddress(bool usb, HMODULE devproc, LPCWSTR printer_name, const DevOption* devoption, int* kind,
                          std::span<char> address);
