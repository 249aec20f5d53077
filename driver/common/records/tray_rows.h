// The rows of the model's input tray table, of the media dialogs' tray names
// and of the built-in tray table.
#pragma once

#include <common/records/builtin_trays.h>
#include <common/records/option_rows.h>

#include <cstddef>
#include <cstdint>

// An input tray of the model: nValue is the tray id. The row's fields are
// those of the wide option row (272 bytes).
using TrayInfo = OptionWideTextItem;

// The tray names of the media dialogs: the head of an input tray row and a
// short display name.
struct TrayNameItem {
  OptionHead head;  // nValue: the tray id
  char16_t szDisplay[32];
};
static_assert(sizeof(TrayNameItem) == 112);
static_assert(offsetof(TrayNameItem, szDisplay) == 48);

// A row of the built-in tray table as it stands after the model changed it.
struct BuiltinTrayRow {
  char szTray[32];
  int16_t nTrayId;
  char szTrayText[128];
  char szSpecial[kSpecialTrayKinds][32];  // the tray's keyword in each special-tray section
};
