// The favourite edit dialog's settings list: a tab per document page (1915)
// and a report list (1916) of the selected favourite's settings as the pages
// show them, labelled from the model's "Easy_ShowSetting" section. Read
// only; rebuilt on every change of tab or favourite.
#pragma once

#include "setting_data.h"

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <span>
#include <string>
#include <string_view>


// One label of "Easy_ShowSetting": the key (compared ignoring ASCII case)
// and its text, each cut to 259 characters.
struct EasySummaryRow {
  char key[260];
  char16_t text[260];
};

// The process-wide label table, read from the model data beside uiproc;
// empty when the section is missing or cannot be read.
void LoadEasySummaryTable();
void FreeEasySummaryTable();
// The label of the first row with that key; empty when none.
std::u16string GetEasySummaryText(std::string_view key);
// Every key a builder labels a row with.
std::span<const std::string_view> EasySummaryKeys();

// The seven tabs, item data 1 (Basic) to 7 (Other), titled as the pages.
void CreateSummaryTabs(HWND tabs);
// Three columns (setting, value, details), full-row selection, check images.
void CreateSummaryColumns(HWND list);

// Refills the dialog's list for its selected tab from a favourite's
// settings; nothing without them.
void EditEasySet_FillSummary(HWND dialog, SheetHandle sheet, const SettingData* data);

// The builders, one per tab.
void FillSummaryBasic(SheetHandle sheet, HWND list, const SettingData& data);
void FillSummaryLayout(SheetHandle sheet, HWND list, const SettingData& data);
void FillSummaryFinishing(SheetHandle sheet, HWND list, const SettingData& data);
void FillSummaryCover(SheetHandle sheet, HWND list, const SettingData& data);
void FillSummaryStamp(SheetHandle sheet, HWND list, const SettingData& data);
void FillSummaryQuality(SheetHandle sheet, HWND list, const SettingData& data);
void FillSummaryOther(SheetHandle sheet, HWND list, const SettingData& data);

// Row primitives: a row labelled by key's text at the position (its index
// is returned, -1 when it could not be added); a separator row (item data
// 1); a value text in column 1 or 2 of a row.
inline constexpr int kSummaryNoCheck = 0;
inline constexpr int kSummaryUnchecked = 1;
inline constexpr int kSummaryChecked = 2;
int AddSummaryRow(HWND list, std::string_view key, int indent, bool has_check, bool checked, int position);
int AddSummarySeparator(HWND list, int position);
void SetSummaryValue(HWND list, int row, int column, std::u16string_view text);
