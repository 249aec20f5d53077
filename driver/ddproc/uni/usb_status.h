// The printer's option status over USB: a PJL request job through the
// spooler names a reply file, which the device answers with section
// [PrinterStatus]; the rows then become device option keywords and tray media.
#pragma once

#include <common/records/device_query_records.h>

#include <platform/types.h>

// The reply waits that a status request makes before it gives up.
constexpr int kUsbReplyTries = 5;
constexpr DWORD kUsbReplyWaitMs = 1000;
// The most the reply's key list may take; a larger section is refused.
constexpr size_t kUsbMaxKeyList = size_t(1) << 20;

UsbStatusTable* GetPrinterStatusUsb(HANDLE printer);
void DeletePrinterStatusUsb(UsbStatusTable* table);
BOOL OptionRequestUsb(const UsbStatusTable* table, UINT count, OptionReqItem* rows);
BOOL InputTrayStatusUsb(const UsbStatusTable* table, UINT count, TrayStatusItem* rows);
