// A document sheet's one working copy of the lists that live outside its
// settings record: the overlay forms, the shared and private watermarks with
// their order, the ten per-page lists and the printer's colour profiles, with
// the sheet's credential and fixed-setting state. Every page and dialog of
// the sheet edits these lists in place; the favourites capture and restore
// them with the record. Loaded by the first document page, written back on
// Apply, released when the pages go.
#pragma once

#include "form_lists.h"
#include "inter_sheet_list.h"
#include "setting_data.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <array>
#include <memory>
#include <span>

inline constexpr DWORD kSheetSharedWatermarks = 30;
inline constexpr DWORD kSheetPrivateWatermarks = 20;
inline constexpr DWORD kSheetWatermarkOrderRows = 50;

// Fills every empty slot of the cache, then refreshes the update count and
// the fixed-setting list.
void SheetLists_Load(SheetHandle sheet);
// Once per sheet: the saved middle-server answers ("InterimUI") copied to
// the ones the next login offers ("InterimUITmp") when the model keeps them.
void SheetLists_CopyInterimOnce(SheetHandle sheet);
// Writes the loaded lists and the sheet's credentials back; failures are
// not reported (the next Apply writes again).
void SheetLists_Save(SheetHandle sheet);
// Frees the favourites, every list slot and the device data a chosen
// favourite fetched (a second call finds nothing); the credential flags,
// interim answers, update count and fixed settings stay.
void SheetLists_Release(SheetHandle sheet);

// Whether the model keeps overlay forms as files on this computer (else on
// the device); the sheet's form list is of that kind.
bool SheetLists_HostForms();
HostFormList* Sheet_HostFormList(SheetHandle sheet);  // null for device forms
DevFormList* Sheet_DevFormList(SheetHandle sheet);    // null for host forms
// The sheet's per-page list n (1 to 10); null when not loaded.
InterSheetListRec* Sheet_InterSheetList(SheetHandle sheet, int n);

// Replaces the sheet's form list with the rows (host forms keep only files
// whose form header reads); nothing without a loaded list.
void SheetLists_ReplaceForms(SheetHandle sheet, std::span<const FormEntry> rows);
// For each of the ten lists given (null: keep the sheet's), puts a deep copy
// in the slot; a copy that cannot be made leaves the slot empty.
void SheetLists_ReplaceInterSheet(SheetHandle sheet,
                                  const std::array<std::unique_ptr<InterSheetListRec>, kInterSheetLists>& lists);
// Rebuilds the order from a favourite's rows: rows naming a watermark the
// sheet has, then a row for every watermark no row names.
void SheetLists_RebuildWmkOrder(SheetHandle sheet, std::span<const WMOrder> rows);

// Whether the printer is a printer connection (the testing stand-in when
// one is set).
bool SheetLists_IsConnection(HANDLE printer);

// FixListPositions with the sheet's form and watermark counts.
BOOL Sheet_FixListPositions(SheetHandle sheet, OEMDEV* record);

namespace sheet_lists_testing {
// Stands in for the printer-connection check of the save (null: the real
// one): this system's spooler makes no printer connections to test with.
void set_connection_check(bool (*check)(HANDLE printer));
}  // namespace sheet_lists_testing
