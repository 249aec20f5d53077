// The page framework's process-wide tables that start-up prepares and unload
// frees: the hint-page rows with their hint lists and panel layouts, the stop
// and info icons with their tooltip windows, the property-sheet tab titles
// and tooltips, and the edit-field rules.
#pragma once

#include "edit_rules.h"

#include <common/modeldata/vpd_reader.h>

#include <platform/rect.h>
#include <platform/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

constexpr size_t kHintPages = 30;
constexpr size_t kHintListSlots = 100;

struct HintPanelLayout {
  int32_t bMeasured;
  RECT rcIcon;  // control 1015 in its parent's client coordinates
  RECT rcText;  // control 1016
};
static_assert(sizeof(HintPanelLayout) == 36);

struct HintPageRec {
  int32_t nPageId;  // 0 ends the table
  int32_t bHasHints;
  std::unique_ptr<std::array<int32_t, kHintListSlots>> hHintList;  // "HintStr" slot numbers
  int32_t nHints;
  std::unique_ptr<HintPanelLayout> hLayout;
};
static_assert(sizeof(std::array<int32_t, kHintListSlots>) == 400);

// The 30 rows and the end row.
std::span<HintPageRec> hint_page_table();
// Zeroed blocks for every row; a block that cannot be allocated stays null.
void allocate_hint_blocks();
void free_hint_blocks();

constexpr size_t kStopIcons = 162;
constexpr size_t kStopIconTipChars = 4096;

struct StopIconRec {
  RECT rcIcon;
  int32_t nIconId;  // 0 ends the table
  uint16_t wImageId;
  uint16_t wMaskId;
  int32_t bShow;
  uint8_t byHeadings;
  HWND hToolTip;
  char16_t szTip[kStopIconTipChars];
};

// The 162 rows and the end row.
std::span<StopIconRec> stop_icon_table();
// Destroys every row's tooltip window that exists and forgets it.
void destroy_stop_icon_tips();

// The property-sheet tabs: each page's title and its tab tooltip.
struct SheetTabRow {
  char szSection[32];
  char szTitleKey[32];
  char16_t szTitle[48];
  char szTipSection[32];
  char16_t szTip[512];
};
// The 8 rows and the end row.
std::span<SheetTabRow> sheet_tab_table();
// Titles from each row's "Property_n" section (the first item whose keyword
// equals the row's title key over 31 characters, ignoring case), tooltips
// from every non-empty text of the row's tooltip section joined by CR LF,
// kept within 511 characters.
void LoadTabTipTexts(const VpdReader& reader);
void reset_tab_tip_texts();

// The edit-field rules: one per built-in row whose model data section exists.
struct EditRuleRow {
  const char* szName;  // also the section's name; null ends the table
  int32_t nCtrlId;
  std::unique_ptr<EditRule> pRule;
};
std::span<EditRuleRow> edit_rule_table();
// For each row, the edit-rule section of its name; a section missing or
// damaged leaves the row without rule.
void EditRule_LoadAll(const VpdReader& reader);
void EditRule_FreeAll();
