// The edit-field rules: unit conversion and parsing, the compiled model's 34
// rules, a test dialog with an edit, up-down and label per unit, the typing,
// full, light and length checks with the model's messages, whole-name
// validation, and rule sections damaged in the file.
#include "uiproc_state.h"

#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "windows/window_fixture.h"

#include <balloons.h>
#include <computed_balloons.h>
#include <edit_rules.h>
#include <message_boxes.h>
#include <message_tables.h>
#include <model_limits.h>
#include <page_tables.h>
#include <uiproc_tables.h>

#include <common/modeldata/vpd_reader.h>
#include <common/peers/uiproc_calls.h>
#include <common/records/vpd_records.h>
#include <common/tables/default_oemdev.h>

#include <platform/codepage.h>
#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using windows_test::item;

TEST(EditRuleUnits, ConversionRoundsBoundsOnTheMagnitudeIn64Bits) {
  struct Row {
    int32_t value;
    int stored, display;
    EditRound round;
    int32_t expected;
  };
  const Row rows[] = {
      {1, 1, 3, EditRound::Up, 4},  // 3.937 hundredths
      {1, 1, 3, EditRound::Down, 3},
      {1, 1, 3, EditRound::Nearest, 4},
      {-50, 1, 3, EditRound::Up, -197},  // 196.85 by magnitude, negated again
      {-50, 1, 3, EditRound::Down, -196},
      {905, 2, 1, EditRound::Up, 91},  // tenths to millimetres always to the nearest
      {904, 2, 1, EditRound::Down, 90},
      {905, 2, 3, EditRound::Up, 357},
      {3201, 2, 4, EditRound::Down, 12602},
      {12, 1, 2, EditRound::Down, 120},
      {1000, 3, 1, EditRound::Down, 254},
      {1000, 3, 2, EditRound::Up, 2540},
      {7, 3, 4, EditRound::Up, 70},
      {10000, 4, 1, EditRound::Up, 254},
      {1001, 4, 2, EditRound::Up, 255},
      {1005, 4, 3, EditRound::Down, 100},
      {1005, 4, 3, EditRound::Up, 101},
      // 2147483647 * 100 overflows 32 bits; the quotient fits.
      {INT32_MAX, 2, 3, EditRound::Down, 845466002},
      {INT32_MAX, 1, 4, EditRound::Down, INT32_MAX},  // held to the 32-bit range
      {INT32_MIN, 1, 4, EditRound::Up, INT32_MIN},
      {-905, 0, 3, EditRound::Up, -905},  // plain numbers stay
      {-905, 2, 7, EditRound::Up, -905},
      {-905, 3, 3, EditRound::Up, -905},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ConvertEditUnit(r.value, r.stored, r.display, r.round), r.expected)
        << r.value << " from " << r.stored << " to " << r.display;
}

TEST(EditRuleUnits, ParsingAndShowingPerUnit) {
  struct Row {
    std::u16string_view text;
    int unit;
    int32_t value;
  };
  const Row parsed[] = {{u"12.34", 1, 12},  {u"12.3", 2, 123},          {u"1.5", 3, 150},    {u"1.005", 4, 1005},
                        {u"-7", 0, -7},     {u"99999999999", 0, INT32_MAX}, {u"-3.57", 3, -357}, {u"abc", 2, 0},
                        {u" +3200", 0, 3200}, {u"-48", 0, -48}};
  for (const Row& r : parsed) EXPECT_EQ(ParseEditValue(r.text, r.unit), r.value) << platform::to_utf8(r.text);
  const Row shown[] = {{u"-91", 1, -91}, {u"-90.5", 2, -905}, {u"12.60", 3, 1260}, {u"-3.563", 4, -3563}, {u"3201", 0, 3201}};
  for (const Row& r : shown) EXPECT_EQ(FormatEditValue(r.value, r.unit), r.text);
}

// A rule as a section would hold it; the classes keep only what is listed.
struct RuleSpec {
  int32_t kind = kEditLengthChars, min_length = 0, max_length = 0;
  int32_t min_value = kEditNoBound, max_value = kEditNoBound;
  int32_t timing = kEditCheckLeaving;
  int32_t range_check = 0;
  int32_t text_slot = 2, line_slot = 21;
  std::string digits_only;  // non-empty: the four classes keep only these digits
  std::u16string others_kept;  // non-empty: the other single-byte characters kept
};

VpdEditRuleData rule_data(const RuleSpec& s) {
  VpdEditRuleData d;
  d.range.nBlock[6] = s.kind;
  d.range.nBlock[7] = s.min_length;
  d.range.nBlock[8] = s.max_length;
  d.range.nMin = s.min_value;
  d.range.nMax = s.max_value;
  if (!s.digits_only.empty()) {
    for (auto& block : d.classes) block.nCode = kEditClassKeepListed;
    for (char c : s.digits_only) d.classes[1].data.push_back(static_cast<std::byte>(c));
    d.classes[1].nLength = static_cast<uint32_t>(s.digits_only.size());
  }
  if (!s.others_kept.empty()) {
    d.classes[2].nCode = kEditClassKeepListed;
    for (char16_t c : s.others_kept) {
      d.classes[2].data.push_back(static_cast<std::byte>(c & 0xFF));
      d.classes[2].data.push_back(static_cast<std::byte>(c >> 8));
    }
    d.classes[2].nLength = static_cast<uint32_t>(s.others_kept.size());
  }
  // Caption "Warning", "The value is out of range.", the range lines "%s to %s" and
  // "%s inch to %s inch"; the length message with "Enter %d to %d characters."
  d.check.nWord[0] = s.timing;
  d.check.nWord[1] = 1;
  d.check.nWord[2] = s.text_slot;
  d.check.nWord[3] = s.line_slot;
  d.check.nWord[4] = 27;
  d.length.nWord[0] = s.range_check;
  d.length.nWord[1] = 1;
  d.length.nWord[2] = 29;
  d.length.nWord[3] = 24;
  return d;
}

// The compiled model's rules, with rows a test gives its own rule.
class EditRules : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    platform::clear_message_box_calls();
    platform::queue_message_box_answers({});
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    platform::set_message_box_policy({});
    platform::set_ansi_code_page(1252);
    AttachedModelTest::TearDown();
  }
  void install(int control, const RuleSpec& spec) {
    for (EditRuleRow& row : edit_rule_table())
      if (row.szName && row.nCtrlId == control) row.pRule = make_edit_rule(rule_data(spec));
  }
  // An edit, an up-down and a label for each given edit id (up-down id + 1,
  // label id + 2 of a block of ids at 3000 + 10 * n).
  HWND open(const std::vector<int>& edits, const std::vector<int>& icons = {}) {
    std::vector<platform::DialogItem> items;
    for (size_t i = 0; i < icons.size(); ++i)
      items.push_back(item(u"BUTTON", icons[i], BS_OWNERDRAW, 200, static_cast<short>(4 + 16 * i), 14, 14));
    short y = 4;
    for (size_t i = 0; i < edits.size(); ++i, y += 16) {
      items.push_back(item(u"EDIT", edits[i], WS_BORDER | ES_AUTOHSCROLL, 4, y, 60, 12));
      items.push_back(item(UPDOWN_CLASSW, updown_of(i), UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 64, y, 10, 12));
      items.push_back(item(u"STATIC", label_of(i), SS_LEFT, 80, y + 2, 116, 10));
    }
    items.push_back(item(u"BUTTON", IDOK, BS_DEFPUSHBUTTON, 4, y + 4, 50, 14, u"OK"));
    auto t = windows_test::dialog(std::move(items));
    t.cy = static_cast<short>(y + 24);
    if (!icons.empty()) t.cx = 224;
    const auto bytes = windows_test::bytes_of(t);
    dialog_ = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr, quiet, 0);
    EXPECT_NE(dialog_, nullptr);
    return dialog_;
  }
  static int updown_of(size_t i) { return 3000 + 10 * static_cast<int>(i); }
  static int label_of(size_t i) { return 3002 + 10 * static_cast<int>(i); }
  std::u16string text(int id) {
    char16_t buffer[512] = {};
    GetDlgItemTextW(dialog_, id, buffer, 512);
    return buffer;
  }
  void set(int id, std::u16string_view value, DWORD caret) {
    SetDlgItemTextW(dialog_, id, std::u16string(value).c_str());
    SendDlgItemMessageW(dialog_, id, EM_SETSEL, caret, caret);
  }
  DWORD caret(int id) {
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(dialog_, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end;
  }
  // Draws the balloon icons the dialog has; otherwise quiet.
  static INT_PTR CALLBACK quiet(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_DRAWITEM) return FALSE;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    DrawStopInfoIcon(dialog, static_cast<int32_t>(item->CtlID), item, stop_icon_table());
    return TRUE;
  }

  HWND dialog_ = nullptr;
};

TEST_F(EditRules, EveryRowHasItsRuleAndEveryNamedSlotItsText) {
  const auto* messages = message_table(MsgTable::MessageStr);
  ASSERT_NE(messages, nullptr);
  size_t rows = 0;
  for (const EditRuleRow& row : edit_rule_table()) {
    if (!row.szName) break;
    ++rows;
    ASSERT_NE(row.pRule, nullptr) << row.szName;
    const EditRule& r = *row.pRule;
    for (int32_t slot : {r.nTextSlot, r.nRangeLineSlot, r.nInchRangeLineSlot, r.nLenTextSlot, r.nLenLineSlot}) {
      if (slot == 0) continue;
      char16_t text[291] = {};
      LoadMsgStr(slot, text, 291);
      EXPECT_NE(text[0], u'\0') << row.szName << " names slot " << slot;
    }
  }
  EXPECT_EQ(rows, 34u);
  // Sections that were plain ranges: the same values, and the range readers
  // still find them in the same 48 bytes.
  const EditRule* width = edit_rule::Find(1555);
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->nMinValue, 900);
  EXPECT_EQ(width->nMaxValue, 3200);
  EXPECT_EQ(field_limits().ImgShiftFrontH.nMin, -500) << "-50 mm in tenths";
  EXPECT_EQ(field_limits().PBSpinWidth.nMax, 300);
  EXPECT_EQ(field_limits().TABImageShiftValue.nMin, 100);
  EXPECT_EQ(edit_rule::Find(1419)->nMaxValue, 999) << "BoxNum";
  EXPECT_EQ(edit_rule::Find(1553)->nMaxLength, 19) << "Paper_Name";
  EXPECT_EQ(edit_rule::Find(2188)->nLengthKind, kEditLengthAnsiBytes) << "EncryptionKey_op";
}

// A rule reaches its field by the field's control id: an id that names no
// edit field of the driver's dialogs leaves the field without its limits.
TEST_F(EditRules, EveryRuleNamesAnEditFieldOfTheDialogs) {
  std::set<DWORD> edits;
  for (int id = 1; id <= 0xFFFF; ++id) {
    HRSRC found = FindResourceW(folder_module_.get(), MAKEINTRESOURCEW(static_cast<WORD>(id)), RT_DIALOG);
    if (!found) continue;
    auto t = platform::parse_dialog_template(platform::resource_bytes(folder_module_.get(), found));
    ASSERT_TRUE(t) << "template " << id;
    for (const platform::DialogItem& control : t->items) {
      const platform::TemplateName& c = control.class_name;
      std::u16string name = c.text;
      for (char16_t& ch : name) ch = ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
      if (c.ordinal ? *c.ordinal == 0x81 : name == u"edit") edits.insert(control.id);
    }
  }
  ASSERT_FALSE(edits.empty());
  // The secure print, box and per-page editing fields belong to dialogs this
  // package does not ship; their rules are kept for the model's sake.
  const std::set<int32_t> not_shipped = {1146, 1419, 1421, 1424, 1614, 1626};
  for (const EditRuleRow& row : edit_rule_table()) {
    if (!row.szName || not_shipped.contains(row.nCtrlId)) continue;
    EXPECT_TRUE(edits.contains(static_cast<DWORD>(row.nCtrlId))) << row.szName << " names " << row.nCtrlId;
  }
}

// One rule stored in 0.1 mm, shown in each unit: a negative minimum and a
// maximum that the inch units cannot show exactly.
TEST_F(EditRules, RangesLabelsAndLimitsPerUnit) {
  const std::vector<int> edits = {1258, 1269, 1265, 1363, 2319};
  for (int id : edits) install(id, {.min_value = -905, .max_value = 3201});
  // Two computed balloons beside the fields: one always shown, one that
  // tells the favourite options are free.
  const std::vector<int> icons = {2262, 2563};
  open(edits, icons);
  struct Row {
    int display;
    std::u16string_view label;
    int32_t lo, hi;
  };
  const Row rows[] = {
      {1, u"mm [-91...320]", -91, 320},
      {2, u"mm [-90.5...320.1]", -905, 3201},
      {3, u"inch [-3.57...12.60]", -357, 1260},
      {4, u"inch [-3.563...12.602]", -3563, 12602},
      {0, u"[-905...3201]", -905, 3201},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    EXPECT_TRUE(edit_rule::SetRange(dialog_, edits[i], updown_of(i), label_of(i), kEditUnitTenthMm, r.display));
    EXPECT_EQ(text(label_of(i)), r.label);
    int lo = 0, hi = 0;
    SendDlgItemMessageW(dialog_, updown_of(i), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                        reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, r.lo) << r.display;
    EXPECT_EQ(hi, r.hi) << r.display;
    const size_t longer = std::max(FormatEditValue(r.lo, r.display).size(), FormatEditValue(r.hi, r.display).size());
    EXPECT_EQ(SendDlgItemMessageW(dialog_, edits[i], EM_GETLIMITTEXT, 0, 0), static_cast<LRESULT>(longer));
  }
  // A picture of the dialog with its five range labels and the two balloons.
  ShowWindow(dialog_, SW_SHOW);
  CreateStopIconTips(dialog_, stop_icon_table());
  StoreStopIconRect(dialog_, stop_icon_table());
  const OEMDEV record = default_oemdev();
  BalloonFacts facts;
  facts.model = uiproc_model_info();
  facts.record = &record;
  UpdateComputedBalloons(dialog_, stop_icon_table(), facts);
  for (int id : icons) {
    const auto row = std::find_if(stop_icon_table().begin(), stop_icon_table().end(),
                                  [id](const StopIconRec& r) { return r.nIconId == id; });
    ASSERT_NE(row, stop_icon_table().end());
    EXPECT_EQ(row->bShow, 1) << id;
    EXPECT_TRUE(DrawStopInfoIcon(dialog_, id, nullptr, stop_icon_table()));
  }
  for (size_t i = 0; i < edits.size(); ++i) SetDlgItemTextW(dialog_, edits[i], FormatEditValue(rows[i].hi, rows[i].display).c_str());
  testing_support::write_snapshot(dialog_, "uiproc_edit_rule_ranges");
  for (StopIconRec& row : stop_icon_table()) row.bShow = 0, row.szTip[0] = u'\0';
  destroy_stop_icon_tips();
  // A control without rule gets nothing.
  EXPECT_FALSE(edit_rule::SetRange(dialog_, 4242, updown_of(0), label_of(0), 2, 2));
}

TEST_F(EditRules, LimitsFromTheRuleOrTheDefault) {
  install(1258, {.kind = kEditLengthChars, .max_length = 19});
  install(1269, {.kind = kEditLengthUnlimited, .max_length = 5});
  for (EditRuleRow& row : edit_rule_table())
    if (row.szName && row.nCtrlId == 1265) row.pRule.reset();
  open({1258, 1269, 1265});
  const LRESULT untouched = SendDlgItemMessageW(dialog_, 1269, EM_GETLIMITTEXT, 0, 0);
  edit_rule::SetLimit(dialog_, 1258, 7);
  edit_rule::SetLimit(dialog_, 1269, 7);
  edit_rule::SetLimit(dialog_, 1265, 7);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 1258, EM_GETLIMITTEXT, 0, 0), 19);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 1269, EM_GETLIMITTEXT, 0, 0), untouched) << "kind 103 leaves the field";
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 1265, EM_GETLIMITTEXT, 0, 0), 7) << "no rule: the caller's default";
}

TEST_F(EditRules, TypingRemovesRefusedCharactersBeforeTheCaret) {
  install(1258, {.max_length = 8, .timing = kEditCheckTyping, .digits_only = "0123456789"});
  install(1269, {.max_length = 8, .timing = kEditCheckLeaving, .digits_only = "0123456789"});
  install(1265, {.max_length = 0, .timing = kEditCheckTyping});
  install(1363, {.max_length = 8, .timing = kEditCheckTyping, .digits_only = "0123456789", .others_kept = u"-"});
  open({1258, 1269, 1265, 1363});
  struct Row {
    std::u16string_view typed;
    DWORD caret;
    std::u16string_view kept;
    DWORD caret_after;
  };
  const Row rows[] = {
      {u"12a34", 3, u"1234", 2},      // typed "a" before the caret: gone, caret where it was
      {u"1x2|y", 3, u"12|y", 2},      // after the caret: left for later
      {u"123456789", 9, u"12345678", 8},  // cut to the maximum
  };
  for (const Row& r : rows) {
    set(1258, r.typed, r.caret);
    EXPECT_EQ(edit_rule::CheckTyping(dialog_, 1258, 100), 1);
    EXPECT_EQ(text(1258), r.kept);
    EXPECT_EQ(caret(1258), r.caret_after);
  }
  // Signs and punctuation by their own list: the listed minus stays.
  set(1363, u"1-2/3", 5);
  EXPECT_EQ(edit_rule::CheckTyping(dialog_, 1363, 100), 1);
  EXPECT_EQ(text(1363), u"1-23");
  // A rule without maximum length cuts at the caller's.
  set(1265, u"abcdef", 6);
  EXPECT_EQ(edit_rule::CheckTyping(dialog_, 1265, 4), 1);
  EXPECT_EQ(text(1265), u"abcd");
  // Another timing: typing changes nothing.
  set(1269, u"12a34", 3);
  EXPECT_EQ(edit_rule::CheckTyping(dialog_, 1269, 100), 1);
  EXPECT_EQ(text(1269), u"12a34");
  EXPECT_TRUE(platform::message_box_calls().empty());
  // Confirming a field that still holds refused characters fails with the
  // range message and leaves the text for the user to correct.
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1269, 1, 0, 0, 16), 0);
  EXPECT_EQ(platform::message_box_calls().size(), 1u);
  EXPECT_EQ(text(1269), u"12a34");
}

TEST_F(EditRules, LightCheckPutsTheBrokenBoundInTheField) {
  for (int id : {1258, 1269, 1265}) install(id, {.min_value = 10, .max_value = 3201, .timing = 0});
  open({1258, 1269, 1265});
  set(1258, u"400", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1258, 1, kEditUnitTenthMm, kEditUnitTenthMm, 16), 1);
  EXPECT_EQ(text(1258), u"320.1");
  set(1269, u"0.01", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1269, 1, kEditUnitTenthMm, kEditUnitHundredthInch, 16), 1);
  EXPECT_EQ(text(1269), u"0.04") << "the minimum rounded up in inches";
  // Not numeric and not all digits: left as it stands.
  set(1265, u"9999x", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1265, 0, 0, 0, 16), 1);
  EXPECT_EQ(text(1265), u"9999x");
  set(1265, u"9999", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1265, 0, 0, 0, 16), 1);
  EXPECT_EQ(text(1265), u"3201");
  set(1265, u"3200", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1265, 0, 0, 0, 16), 1);
  EXPECT_EQ(text(1265), u"3200") << "a number within the range stays as typed";
  EXPECT_TRUE(platform::message_box_calls().empty()) << "the light check never warns";
}

TEST_F(EditRules, FullCheckShowsTheModelsRangeMessageAndReturnsTheFocus) {
  install(2028, {.min_length = 1, .max_length = 8, .timing = kEditCheckLeaving, .text_slot = 28, .line_slot = 0});
  open({2028, 1555});
  SetFocus(GetDlgItem(dialog_, IDOK));
  set(2028, u"", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 2028, 0, 0, 0, 64), 0);
  auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, u"Warning");
  EXPECT_EQ(calls[0].text, u"The entry contains characters that are not allowed.");
  EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 2028));

  // The model's paper width (0.1 mm, 900 to 3200), shown in each unit.
  struct Row {
    int display;
    std::u16string_view typed, message;
  };
  const Row rows[] = {
      {2, u"5000", u"The paper size must lie in this range: \n90.0 mm to 320.0 mm"},
      {1, u"10", u"The paper size must lie in this range: \n90 mm to 320 mm"},
      {3, u"1.00", u"The paper size must lie in this range: \n3.55 inch to 12.59 inch"},
      {4, u"1.000", u"The paper size must lie in this range: \n3.544 inch to 12.598 inch"},
  };
  for (const Row& r : rows) {
    platform::clear_message_box_calls();
    SetFocus(GetDlgItem(dialog_, IDOK));
    set(1555, r.typed, 0);
    EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1555, 1, kEditUnitTenthMm, r.display, 16), 0);
    calls = platform::message_box_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, r.message);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 1555));
  }
  platform::clear_message_box_calls();
  set(1555, u"210.0", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1555, 1, kEditUnitTenthMm, 2, 16), 1);
  EXPECT_TRUE(platform::message_box_calls().empty());
}

TEST_F(EditRules, MillimetresShowTheTenthsWhenFiner) {
  install(1258, {.min_value = 905, .max_value = 3200, .timing = kEditCheckLeaving});
  open({1258});
  set(1258, u"5", 0);
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1258, 1, kEditUnitTenthMm, kEditUnitMm, 16), 0);
  const auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, u"The value is out of range. \n91(90.5) to 320");
  // Stored as plain numbers: nothing finer to show.
  platform::clear_message_box_calls();
  EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1258, 1, 0, kEditUnitMm, 16), 0);
  ASSERT_EQ(platform::message_box_calls().size(), 1u);
  EXPECT_EQ(platform::message_box_calls()[0].text, u"The value is out of range. \n905 to 3200");
}

TEST_F(EditRules, LengthCheckAtConfirmation) {
  install(1874, {.min_length = 4, .max_length = 12, .timing = 0, .range_check = kEditCheckLength});
  // Both value bounds: no length check.
  install(1870, {.min_length = 4, .max_length = 12, .min_value = 0, .max_value = 5, .timing = 0,
                 .range_check = kEditCheckLength});
  open({1874, 1870});
  struct Row {
    int control;
    std::u16string_view typed;
    int numeric;
    int expected;
  };
  const Row rows[] = {
      {1874, u"abc", 0, 0}, {1874, u"abcd", 0, 1}, {1874, u"abcdefghijklm", 0, 0},
      {1874, u"abc", 1, 1},  // numeric fields skip it
      {1870, u"abc", 0, 1},
  };
  for (const Row& r : rows) {
    platform::clear_message_box_calls();
    set(r.control, r.typed, 0);
    EXPECT_EQ(edit_rule::CheckOnOK(dialog_, r.control, r.numeric, 0, 0, 64), r.expected) << platform::to_utf8(r.typed);
    EXPECT_EQ(platform::message_box_calls().size(), r.expected ? 0u : 1u);
  }
  set(1874, u"ab", 0);
  edit_rule::CheckOnOK(dialog_, 1874, 0, 0, 0, 64);
  const auto calls = platform::message_box_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().text, u"The entry is too short or too long. \nEnter 4 to 12 characters.");
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, 1874));
}

TEST_F(EditRules, DoubleByteTextIsCutBeforeItsLeadByte) {
  platform::set_ansi_code_page(932);
  install(2028, {.kind = kEditLengthAnsiBytes, .max_length = 5, .timing = kEditCheckTyping});
  // The confirmation's length check counts as the rule says: four
  // double-byte characters are 4 characters but 8 bytes.
  install(1874, {.min_length = 4, .max_length = 6, .timing = 0, .range_check = kEditCheckLength});
  install(1870, {.kind = kEditLengthAnsiBytes, .min_length = 4, .max_length = 6, .timing = 0,
                 .range_check = kEditCheckLength});
  open({2028, 1874, 1870});
  for (const auto& [control, expected] : {std::pair{1874, 1}, std::pair{1870, 0}}) {
    set(control, u"\u65e5\u672c\u65e5\u672c", 0);
    EXPECT_EQ(edit_rule::CheckOnOK(dialog_, control, 0, 0, 0, 64), expected) << control;
  }
  set(2028, u"ab\u65e5\u672c", 4);  // 2 + 2 + 2 bytes
  EXPECT_EQ(edit_rule::CheckTyping(dialog_, 2028, 64), 1);
  EXPECT_EQ(text(2028), u"ab\u65e5");
  set(2028, u"abc\u65e5", 4);  // exactly 5 bytes
  EXPECT_EQ(edit_rule::CheckTyping(dialog_, 2028, 64), 1);
  EXPECT_EQ(text(2028), u"abc\u65e5");
  EXPECT_EQ(edit_rule::CheckTyping(dialog_, 2028, 4), 1) << "the caller's smaller maximum";
  EXPECT_EQ(text(2028), u"abc");
}

TEST_F(EditRules, ValidateByNameMatchesWholeNames) {
  install(1146, {.max_length = 5, .timing = kEditCheckNever, .digits_only = "1"});  // PerPageCaption
  install(1626, {.kind = kEditLengthUnlimited, .digits_only = "0123456789"});       // PerPageEditListName
  platform::set_ansi_code_page(932);
  struct Row {
    const char* name;
    std::u16string_view text;
    int max;
    int expected;
  };
  const Row rows[] = {
      {"NoSuchRule", u"\\/:*", 5, 1},
      {nullptr, u"x", 5, 1},
      {"PerPageCaption", u"anything at all", 5, 1},  // timing 114
      {"PasswordDigits", u"1234", 64, 1},
      {"passworddigits", u"12a4", 64, 0},  // case ignored; a refused letter
      {"PasswordDigits", u"123", 64, 0},    // minimum length 4
      {"PasswordDigits", u"1234567890123", 64, 0},
      {"PasswordDigits", u"123456", 5, 0},  // the caller's smaller maximum
      {"PerPageEditListName", u"12345678901234567890", 5, 1},  // kind 103: no length
      {"PerPageEditListName", u"12x", 5, 0},
      {"EncryptionKey_op", u"abcdefghij0123456789", 64, 1},  // 20 bytes
      {"EncryptionKey_op", u"abcdefghij012345678", 64, 0},   // 19
      {"EncryptionKey_op", u"abcdefghij01234567\u65e5", 64, 0},  // double-byte refused
      {"SaveEasy_Name", u"", 64, 0},
      {"SaveEasy_Name", u"Mine", 64, 1},
      {"SaveEasy", u"", 64, 1},          // only begins a rule's name: no rule
      {"SaveEasy_NameX", u"", 64, 1},    // begins with one: no rule either
  };
  for (const Row& r : rows)
    EXPECT_EQ(EditRule_ValidateByName(r.name, std::u16string(r.text).c_str(), r.max), r.expected)
        << (r.name ? r.name : "(null)") << " " << platform::to_utf8(r.text);
}

// A file's text is measured as the rule's field would measure it: in
// characters, or in bytes of the ANSI code page; a rule's maximum of one
// character is still a maximum.
TEST_F(EditRules, ValidateByNameMeasuresByTheRulesKind) {
  platform::set_ansi_code_page(932);
  install(1146, {.kind = kEditLengthChars, .max_length = 3});      // PerPageCaption
  install(1626, {.kind = kEditLengthAnsiBytes, .max_length = 3});  // PerPageEditListName
  const struct {
    const char* name;
    std::u16string_view text;
    int expected;
  } rows[] = {
      {"PerPageCaption", u"ab\u65e5", 1},  // three characters
      {"PerPageCaption", u"abcd", 0},
      {"PerPageEditListName", u"ab\u65e5", 0},  // four bytes
      {"PerPageEditListName", u"a\u65e5", 1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(EditRule_ValidateByName(r.name, std::u16string(r.text).c_str(), 64), r.expected)
        << r.name << " " << platform::to_utf8(r.text);
  install(1146, {.kind = kEditLengthChars, .max_length = 1});
  EXPECT_EQ(EditRule_ValidateByName("PerPageCaption", u"a", 64), 1);
  EXPECT_EQ(EditRule_ValidateByName("PerPageCaption", u"ab", 64), 0);
}

std::vector<std::byte> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(raw.size());
  std::memcpy(out.data(), raw.data(), raw.size());
  return out;
}

void put32(std::vector<std::byte>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::byte>(v >> (8 * i));
}

TEST_F(EditRules, DamagedSectionsLeaveTheirRowsWithoutRule) {
  const auto bytes = file_bytes(root_.driver_dir() / "devproc.VPD");
  ASSERT_FALSE(bytes.empty());
  auto whole = VPD_OpenImage(bytes);
  ASSERT_TRUE(whole);
  const DWORD copies = VPD_FindSection(*whole->get(), "Copies").value();
  ASSERT_NE(copies, 0u);
  // Each class block of "Copies" here is {code, n} and n bytes.
  auto block_at = [&](size_t n) {
    size_t at = copies + kVpdEditRuleBlocksAt;
    for (size_t b = 0; b < n; ++b) {
      uint32_t len = 0;
      std::memcpy(&len, bytes.data() + at + 4, 4);
      at += 8 + len * (b == 2 ? 2 : 1);
    }
    return at;
  };
  const size_t last_block = block_at(3);
  struct Case {
    const char* what;
    size_t at;
    uint32_t length;
  };
  const Case cases[] = {
      {"a class block longer than the file", copies + kVpdEditRuleBlocksAt, 0x7FFFFFFFu},
      // The last block runs to 10 bytes before the end: the two tail blocks are missing.
      {"a missing tail", last_block, static_cast<uint32_t>(bytes.size() - (last_block + 8) - 10)},
  };
  for (const Case& c : cases) {
    auto damaged = bytes;
    put32(damaged, c.at + 4, c.length);
    auto reader = VPD_OpenImage(damaged);
    ASSERT_TRUE(reader) << c.what;
    EditRule_FreeAll();
    EditRule_LoadAll(*reader->get());
    EXPECT_EQ(edit_rule::Find(1011), nullptr) << c.what;
    EXPECT_NE(edit_rule::Find(1424), nullptr) << c.what << ": the other rows keep theirs";
    open({1011});
    SendDlgItemMessageW(dialog_, 1011, EM_LIMITTEXT, 100, 0);
    edit_rule::SetLimit(dialog_, 1011, 7);
    EXPECT_EQ(SendDlgItemMessageW(dialog_, 1011, EM_GETLIMITTEXT, 0, 0), 7) << "the caller's default";
    EXPECT_FALSE(edit_rule::SetRange(dialog_, 1011, updown_of(0), label_of(0), 0, 0));
    set(1011, u"x!y", 2);
    EXPECT_EQ(edit_rule::CheckTyping(dialog_, 1011, 100), 1);
    EXPECT_EQ(edit_rule::CheckOnOK(dialog_, 1011, 1, 0, 0, 100), 1);
    EXPECT_EQ(text(1011), u"x!y");
    EXPECT_EQ(EditRule_ValidateByName("Copies", u"x!y", 1), 1);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  EXPECT_TRUE(platform::message_box_calls().empty());
}

// devproc's view: the exports of the real library, bound by name, on the
// rules it loaded from the model.
class EditRuleExports : public testing_support::RootTest {
 protected:
  void TearDown() override {
    platform::set_message_box_policy({});
    platform::clear_message_box_calls();
  }
};

TEST_F(EditRuleExports, BoundByNameOnTheRealLibrary) {
  testing_support::Deliverable uiproc("uiproc");
  ASSERT_TRUE(uiproc);
  const auto calls = peers::uiproc::Calls::bind(uiproc.module());
  ASSERT_TRUE(calls.EditRule_Find && calls.EditRule_SetLimit && calls.EditRule_CheckTyping &&
              calls.EditRule_CheckTypingEx && calls.EditRule_SetRange && calls.EditRule_CheckOnOK);
  EXPECT_NE(calls.EditRule_Find(1011), nullptr);
  EXPECT_EQ(calls.EditRule_Find(4242), nullptr);

  auto t = windows_test::dialog({item(u"EDIT", 1555, WS_BORDER, 4, 4, 60, 12),
                                 item(UPDOWN_CLASSW, 3000, 0, 64, 4, 10, 12), item(u"STATIC", 3002, 0, 80, 6, 116, 10),
                                 item(u"EDIT", 1011, WS_BORDER, 4, 20, 60, 12)});
  const auto bytes = windows_test::bytes_of(t);
  UniqueHwnd dialog(CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes), nullptr,
                                               [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0));
  ASSERT_TRUE(dialog);
  HWND d = dialog.get();
  EXPECT_TRUE(calls.EditRule_SetRange(d, 0, 1555, 3000, 3002, kEditUnitTenthMm, kEditUnitHundredthInch));
  char16_t label[64] = {};
  GetDlgItemTextW(d, 3002, label, 64);
  EXPECT_EQ(std::u16string(label), u"inch [3.55...12.59]");
  calls.EditRule_SetLimit(d, 0, 1011, 30);
  EXPECT_EQ(SendDlgItemMessageW(d, 1011, EM_GETLIMITTEXT, 0, 0), 4) << "the copies rule: 4 characters";

  platform::clear_message_box_calls();
  platform::queue_message_box_answers({});
  SetDlgItemTextW(d, 1555, u"3.00");
  EXPECT_EQ(calls.EditRule_CheckOnOK(d, 0, 1555, 1, kEditUnitTenthMm, kEditUnitHundredthInch, 16), 0);
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"The paper size must lie in this range: \n3.55 inch to 12.59 inch");
  SetDlgItemTextW(d, 1555, u"8.50");
  EXPECT_EQ(calls.EditRule_CheckOnOK(d, 0, 1555, 1, kEditUnitTenthMm, kEditUnitHundredthInch, 16), 1);
  EXPECT_EQ(calls.EditRule_CheckTyping(d, 0, 1555, 0, 0, 0, 16), 1);
  EXPECT_EQ(calls.EditRule_CheckTypingEx(d, 0, 1555, 1, 2, 3), 1);
}

}  // namespace
