/*
 * Keeps four process-wide tables in static arrays, each closed by an end row whose id or name is
 * empty. Lookups and loaders change the arrays in place, and the spans handed out refer to the
 * same storage, so a caller's write is seen by everyone; no lock guards them here. Hint blocks and
 * edit rules belong to their rows through unique_ptr, while tooltip windows are bare handles that
 * must be destroyed explicitly.
 */
#include "page_tables.h"

#include "edit_rules.h"

#include <common/modeldata/vpd_section.h>

#include <platform/text.h>
#include <platform/window.h>

#include <new>
#include <string_view>

namespace {

// The extra element stays value-initialised, so its page id of 0 is the end mark: 30 ids give 31
// rows.
template <size_t N>
std::array<HintPageRec, N + 1> hint_rows(const int32_t (&ids)[N]) {
  std::array<HintPageRec, N + 1> out{};
  for (size_t i = 0; i < N; ++i) out[i].nPageId = ids[i];
  return out;
}

// The list must fill all kHintPages places: a shorter one would be padded with zeros, and the
// first 0 would end the table early in allocate_hint_blocks.
constexpr int32_t kHintPageIds[kHintPages] = {200, 201, 202, 203,  204, 205, 206, 207, 208, 100,
                                              101, 110, 112, 104,  2531, 161, 102, 107, 131, 2171,
                                              163, 127, 126, 2524, 158, 160, 159, 115, 168, 187};

std::array<HintPageRec, kHintPages + 1> g_hint_pages = hint_rows(kHintPageIds);

struct StopIconDef {
  int32_t id;
  uint16_t image;
  uint16_t mask;
};

constexpr StopIconDef kStopIconDefs[kStopIcons] = {
#include "stop_icon_rows.inc"
};

// Over a megabyte of tooltip text, one row every two pages. Built by the
// compiler, so a load touches no row: filled at start-up, every row's page
// would be written on each load of the library.
constexpr std::array<StopIconRec, kStopIcons + 1> stop_icon_rows() {
  std::array<StopIconRec, kStopIcons + 1> rows{};
  for (size_t i = 0; i < kStopIcons; ++i) {
    rows[i].nIconId = kStopIconDefs[i].id;
    rows[i].wImageId = kStopIconDefs[i].image;
    rows[i].wMaskId = kStopIconDefs[i].mask;
  }
  return rows;
}
// With constinit the build fails if the rows ever need code at load time, instead of quietly
// falling back to it.
constinit std::array<StopIconRec, kStopIcons + 1> g_stop_icons = stop_icon_rows();
// Tooltips reach the rows only through stop_icon_table(): until it is asked
// for, detach need not read a row (each on its own pages) to find none.
bool g_stop_icons_handed_out = false;

struct TabDef {
  std::string_view section, title_key, tip_section;
};
constexpr TabDef kTabs[] = {
    {"Property_1", "Prop_Basic", "Tab_Prop_Basic"},
    {"Property_2", "Prop_Layout", "Tab_Prop_Layout"},
    {"Property_12", "Prop_Finisher", "Tab_Prop_FinishingPage"},
    {"Property_3", "Prop_CoverPage", "Tab_Prop_CoverPage"},
    {"Property_4", "Prop_WatermarksForms", "Tab_Prop_WatermarksForms"},
    {"Property_6", "Prop_Quality", "Tab_Prop_Quality"},
    {"Property_Other", "Prop_Other", "Tab_Prop_Other"},
    {"Property_13", "Prop_Initialize", "Tab_Prop_Initialize"},
};

// Fills only the three built-in names of each row. Title and tooltip stay empty until
// LoadTabTipTexts, and the last row's empty section ends the loops.
std::array<SheetTabRow, std::size(kTabs) + 1> tab_rows() {
  std::array<SheetTabRow, std::size(kTabs) + 1> out{};
  for (size_t i = 0; i < std::size(kTabs); ++i) {
    platform::copy_to_fixed(std::span<char>(out[i].szSection), kTabs[i].section);
    platform::copy_to_fixed(std::span<char>(out[i].szTitleKey), kTabs[i].title_key);
    platform::copy_to_fixed(std::span<char>(out[i].szTipSection), kTabs[i].tip_section);
  }
  return out;
}

std::array<SheetTabRow, std::size(kTabs) + 1> g_tabs = tab_rows();

// The row with the null name must stay last, since loading and Find stop there and would ignore
// rows behind it. The array size counts that row too: 34 rules and the end row make 35.
std::array<EditRuleRow, 35> g_edit_rules{{
    {"Paper_Name", 1553, nullptr},
    {"UserPaper_Width", 1555, nullptr},
    {"UserPaper_Length", 1559, nullptr},
    {"Copies", 1011, nullptr},
    {"SecurePrintId", 1424, nullptr},
    {"PasswordDigits", 2027, nullptr},
    {"BoxFileName", 1421, nullptr},
    {"BoxNum", 1419, nullptr},
    {"BindShift_Front", 1362, nullptr},
    {"BindShift_Back", 1365, nullptr},
    {"ImgShiftPrn_FrontH", 1258, nullptr},
    {"ImgShiftPrn_FrontV", 1269, nullptr},
    {"ImgShiftPrn_BackH", 1265, nullptr},
    {"ImgShiftPrn_BackV", 1363, nullptr},
    {"RecipientUserName", 1874, nullptr},
    {"RecipientPassword", 2028, nullptr},
    {"DepartmentName", 1870, nullptr},
    {"DepartmentPassword", 2029, nullptr},
    {"PerPageEditListName", 1626, nullptr},
    {"PerPageNumber", 1614, nullptr},
    {"PerPageCaption", 1146, nullptr},
    {"WM_String", 1678, nullptr},
    {"SaveEasy_Name", 1901, nullptr},
    {"SaveEasy_Comment", 1906, nullptr},
    {"DestPrinterName", 1857, nullptr},
    {"EncryptionKey_op", 2188, nullptr},
    {"Prof_FileName", 1543, nullptr},
    {"Prof_ProfName", 1545, nullptr},
    {"OvlForm_FileName", 1572, nullptr},
    {"OvlForm_FormName", 1574, nullptr},
    {"PBSpinWidth", 2319, nullptr},
    {"TABImageShiftValue", 2325, nullptr},
    {"CPE_CP_Density", 2095, nullptr},
    {"CPE_SS_Density", 2109, nullptr},
    {nullptr, 0, nullptr},
}};

// Whether two keywords agree over their first 31 characters, ignoring case.
bool same_key(std::string_view a, std::string_view b) {
  // 31 characters are what a 32-character key field holds beside its terminator, so keywords that
  // differ only from the 32nd character on count as equal.
  return platform::iequals_ascii(a.substr(0, 31), b.substr(0, 31));
}

}  // namespace

std::span<HintPageRec> hint_page_table() { return g_hint_pages; }

// Only missing blocks are allocated, so a repeated call keeps the contents of existing ones and
// tries again where memory ran out before.
void allocate_hint_blocks() {
  for (HintPageRec& row : g_hint_pages) {
    if (row.nPageId == 0) break;
    if (!row.hHintList) row.hHintList.reset(new (std::nothrow) std::array<int32_t, kHintListSlots>{});
    if (!row.hLayout) row.hLayout.reset(new (std::nothrow) HintPanelLayout{});
  }
}

// The hint flag and count are cleared along with the blocks, so no row claims hints without a
// list. Page ids stay, which lets allocate_hint_blocks fill the table again.
void free_hint_blocks() {
  for (HintPageRec& row : g_hint_pages) {
    row.hHintList.reset();
    row.hLayout.reset();
    row.bHasHints = 0;
    row.nHints = 0;
  }
}

std::span<StopIconRec> stop_icon_table() {
  // Set on every request, even one that only reads, because a caller may store a window handle
  // through the span at any later time.
  g_stop_icons_handed_out = true;
  return g_stop_icons;
}

void destroy_stop_icon_tips() {
  if (!g_stop_icons_handed_out) return;
  for (StopIconRec& row : g_stop_icons) {
    if (row.nIconId == 0) break;
    // Rows without a tooltip stay unwritten, their pages untouched.
    if (!row.hToolTip) continue;
    DestroyWindow(row.hToolTip);
    // Forgetting the handle keeps a second call from destroying a window that is already gone, or
    // another that has since received the same handle value.
    row.hToolTip = nullptr;
  }
}

std::span<SheetTabRow> sheet_tab_table() { return g_tabs; }

// Two independent passes, titles first and tooltips second, so a row whose title section is
// missing can still get its tooltip. Whatever cannot be read leaves the row's present text alone;
// reset_tab_tip_texts is what empties it.
void LoadTabTipTexts(const VpdReader& reader) {
  for (SheetTabRow& row : g_tabs) {
    if (row.szSection[0] == '\0') break;
    auto found = vpd_find_section(reader, platform::from_fixed(std::span<const char>(row.szSection)));
    if (!found || !*found) continue;
    auto items = vpd_read_text_items(reader, **found, VpdWalk::Chain);
    if (!items) continue;
    const std::string_view key = platform::from_fixed(std::span<const char>(row.szTitleKey));
    for (const auto& item : *items) {
      if (!same_key(item.keyword, key)) continue;
      platform::copy_to_fixed(std::span<char16_t>(row.szTitle), item.text);
      break;
    }
  }
  for (SheetTabRow& row : g_tabs) {
    if (row.szSection[0] == '\0') break;
    auto found = vpd_find_section(reader, platform::from_fixed(std::span<const char>(row.szTipSection)));
    if (!found || !*found) continue;
    auto items = vpd_read_text_items(reader, **found, VpdWalk::Chain);
    if (!items) continue;
    std::u16string tip;
    constexpr size_t kMax = std::size(SheetTabRow{}.szTip) - 1;
    for (const auto& item : *items) {
      if (item.text.empty()) continue;
      // The two extra characters are the CR LF before every text but the first. With 500
      // characters gathered, a text of 9 makes exactly 511 and fits, while one of 10 would make
      // 512 and is refused.
      const size_t more = item.text.size() + (tip.empty() ? 0 : 2);
      // Stops at the first text that does not fit instead of trying shorter ones behind it, so the
      // tooltip holds whole texts with no gap between them.
      if (tip.size() + more > kMax) break;
      if (!tip.empty()) tip += u"\r\n";
      tip += item.text;
    }
    platform::copy_to_fixed(std::span<char16_t>(row.szTip), tip);
  }
}

// Assigns into the existing array, so spans from sheet_tab_table stay valid and simply show the
// empty titles and tooltips.
void reset_tab_tip_texts() { g_tabs = tab_rows(); }

std::span<EditRuleRow> edit_rule_table() { return g_edit_rules; }

// A row whose section is missing or unreadable is skipped and keeps the rule it had, which is none
// on a first load. Loading over an existing rule frees it, so pointers obtained from Find before
// that must not be used afterwards.
void EditRule_LoadAll(const VpdReader& reader) {
  for (EditRuleRow& row : g_edit_rules) {
    if (!row.szName) break;
    auto found = vpd_find_section(reader, row.szName);
    if (!found || !*found) continue;
    auto rule = vpd_read_edit_rule(reader, (*found)->offset);
    if (!rule) continue;
    row.pRule = make_edit_rule(*rule);
  }
}

// Ends the life of every rule that Find has returned; the rows keep their names and ids for
// another load.
void EditRule_FreeAll() {
  for (EditRuleRow& row : g_edit_rules) row.pRule.reset();
}

const EditRule* edit_rule::Find(int32_t control_id) {
  for (const EditRuleRow& row : g_edit_rules) {
    if (!row.szName) break;
    // The first row with the id decides. A known control whose rule was not loaded gives null,
    // just like an unknown id, so callers need only one test.
    if (row.nCtrlId == control_id) return row.pRule.get();
  }
  return nullptr;
}
