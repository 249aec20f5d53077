// The colour profiles the printer itself holds: its list asked through the
// device-login client or over SNMP, turned into the sheet's two printer lists
// (RGB source and destination rows), and the model's profile locations that
// name where each profile is stored.
#pragma once

#include <common/records/device_login_records.h>
#include <common/records/device_query_records.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <optional>
#include <span>

// The device-login answer as the SNMP query's block (local heap, freed with
// FreeProfileInfo): list 0 the usable RGB profiles of a scanner or monitor,
// list 2 the usable CMYK profiles of a printer, list 1 as many zero rows as
// list 2. At most the first 20 items are read, whatever the count says. The
// out pointer stays as it was when memory runs out.
void DecodeDevProfileList(std::span<const BYTE, kDconProfileListBytes> answer, MIB_ProfileInfo** out);
// Frees a block of either source (devproc's release when it is bound).
void FreeProfileInfo(MIB_ProfileInfo* info);

// Logs in to the sheet's printer and asks its profiles. TRUE when the
// request succeeded; *out receives a block whenever a session was opened and
// memory allowed (empty lists after a failed request).
BOOL DCON_RequestProfileList(HWND dialog, SheetHandle sheet, MIB_ProfileInfo** out);

// Replaces the sheet's printer lists with what the printer reports, from the
// source the model names; any failure leaves them as they were.
void LoadPrinterProfileLists(HWND dialog, SheetHandle sheet);
// Replaces the sheet's printer lists with the rows of a block: list 0 into
// the RGB list, list 2 into the destination list, rows whose location the
// model does not list dropped. The block stays the caller's.
void TakePrinterProfileLists(PageWorkData& work, const MIB_ProfileInfo& info);
// Frees the sheet's printer lists.
void FreePrinterProfileLists(PageWorkData& work);

// The id of the model's profile location with exactly this keyword.
std::optional<DWORD> FindProfileLocationId(std::string_view keyword);
// The location's display name into buffer (size characters, NUL included);
// an empty text and FALSE when no location has the id.
BOOL GetProfileLocationName(DWORD id, LPWSTR buffer, size_t size);
