// What the UI plug-in does when the spooler installs, upgrades, refreshes or
// removes a printer of this driver: the printer's initial printer data (the
// installed options as the device reports them, the collate capability, the
// user-mode driver), the driver's own print processor, and uiproc's seeds of
// the watermark list, favourite settings and credential key material.
#pragma once

#include <platform/types.h>

HRESULT PlugInUpgradePrinter(DWORD level, BYTE* upgrade_info);
HRESULT PlugInPrinterEvent(LPCWSTR printer_name, INT event);
HRESULT PlugInDriverEvent(DWORD event);

// The printer-data set-up; the printer sheet runs it for a printer that has
// not had it. Each call starts from the model's default DevOption: what one
// printer's device answered never reaches the next printer.
void InitializePrinterData(LPCWSTR printer_name);
// Printer data "InitializeData" = 1; true when it was written.
bool SetInitializeData(LPCWSTR printer_name);
