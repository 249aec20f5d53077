// What the copy-protect dialogs share: the stamp texts and background
// patterns (the model's rows, with the texts the device registered merged
// into its machine-setting slots) and the combos that list them. The lists
// live for the process.
#pragma once

#include <common/records/device_login_records.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>


// One text the device registered, as its library delivers it.
struct DevCopyProtectItem {
  int32_t nNumber;  // 1 to 8: the machine-setting slot
  BYTE bValid;      // non-zero: the slot holds a text
  char szName[43];  // UTF-8
};
static_assert(sizeof(DevCopyProtectItem) == 48);
static_assert(offsetof(DevCopyProtectItem, bValid) == 4);
static_assert(offsetof(DevCopyProtectItem, szName) == 5);

struct DevCopyProtectList {
  uint32_t dwCount;  // the low 16 bits, signed, count
  DevCopyProtectItem items[8];
};
static_assert(sizeof(DevCopyProtectList) == kDconCopyProtectListBytes);
static_assert(offsetof(DevCopyProtectList, items) == 4);

// Asks the device for its texts and merges them; TRUE when it delivered
// its list. A failed login leaves the texts; a failed request puts the
// model's texts back. shown: whether a message was shown.
BOOL FetchDevCopyProtectList(HWND dialog, SheetHandle sheet, BOOL* shown);
// The model's texts back, then the valid items of list (388 bytes; a
// shorter span reads as no items) in their slots.
void MergeDevCopyProtectList(std::span<const BYTE> list);

void CPE_FillStringCombo(HWND dialog);
void CPE_FillPatternCombo(HWND dialog);
void CPE_SelectStringCombo(HWND dialog, SheetHandle sheet);
void CPE_SelectPatternCombo(HWND dialog, SheetHandle sheet);
// FALSE without a selection.
BOOL CPE_StoreStringSel(HWND dialog, SheetHandle sheet);
BOOL CPE_StorePatternSel(HWND dialog, SheetHandle sheet);
