// The printer data the property sheets read and write: the printer's default
// DEVMODE and its private record, the set-up mark, "DevOption", "LDCol", and
// the charge number and host the printer sheet keeps.
#pragma once

#include <cpsui/ptprov/property_sheets.h>

#include <common/records/sheet_context.h>

#include <platform/types.h>

#include <string>

namespace property_sheet {

// A DWORD of the printer's data; 0 when missing or of another type or size.
DWORD printer_dword(HANDLE printer, const char16_t* name);
// Printer-data writes are not reported to the host: a user without the
// right to change the printer simply keeps the old values.
void write_dword(HANDLE printer, const char16_t* name, DWORD value);
void write_devoption(HANDLE printer, const DevOption& devoption);
DWORD ldcol_of(const DevOption& devoption);
// The printer's name as level 1 gives it (at most 259 characters); empty when
// unknown.
std::u16string printer_name_level1(HANDLE printer);
// The printer's default DEVMODE, built by the host when the printer has none.
void EnsurePrinterDefaultDevMode(HANDLE printer);
// A printer whose data was never set up: "InitializeData" 0, or missing
// (then created as 0, so that the set-up is remembered as pending).
bool NeedsPrinterInitialization(HANDLE printer);
// The private part of the printer's default DEVMODE when it holds a valid
// record.
bool GetPrinterDefaultOEMDev(HANDLE printer, OEMDEV& out);
// "ChargeNumber" and "Host" as the printer sheet applies them.
void write_charge_and_host(HANDLE printer, HostChargeBlock block);

}  // namespace property_sheet
