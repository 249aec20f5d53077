// What the constraint engine does to a dialog: pending values written into
// the fields and shown on each kind of control, controls enabled by their
// items' locks, the fixed-control helpers and the text line helper.
#include <constraint_eval.h>
#include <message_tables.h>
#include <option_name_row.h>
#include <page_tables.h>
#include <page_helpers.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The row starts zeroed and at most size - 1 characters are copied, so the keyword stays
// terminated however long it is; a longer one is cut. A row with an empty keyword serves as the
// end mark of the lists below.
OptionItem row(const char* keyword, int32_t value) {
  OptionItem o{};
  std::strncpy(o.head.szKeyword, keyword, sizeof o.head.szKeyword - 1);
  o.head.nValue = value;
  return o;
}

// combo is the number the duplex combo stores as an entry's item data, separate from the option's
// value; enabled 0 marks a row that is not offered.
DuplexOptionItem duplex(const char* keyword, int32_t value, int32_t combo, uint8_t enabled) {
  return {row(keyword, value), combo, enabled};
}

// N-up rows are packed: every other one starts off a four-byte boundary.
NupOptionItem nup(const char* keyword, int32_t value) {
  NupOptionItem o{};
  std::strncpy(o.item.szKeyword, keyword, sizeof o.item.szKeyword - 1);
  o.item.nValue.set(value);
  return o;
}

// A visible window holding a combo (Staple_op) with two companions, the
// duplex combo (whose combo values are the rows' positions), the N-up combo
// over packed rows, a list box, a radio pair, a numeric edit, a paper width edit
// and a check box, with one item each.
class DialogFixture : public testing::Test {
 protected:
  // The window and its children are created visible because SetItemEnabled keeps a hidden control
  // disabled, which would spoil the enable tests.
  void SetUp() override {
    dialog_.reset(CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                  nullptr, nullptr));
    ASSERT_TRUE(dialog_);
    // The order of these calls fixes each item's index and its place in fields_. Controls added
    // with type 0 are bare windows without an item, here the companions that follow their item's
    // lock.
    add(WC_COMBOBOXW, 1047, "Staple_op", "", kCombo, OptionRows::of(staples_), {2218, 2219});
    add(WC_BUTTONW, 2218, "", "", 0, {}, {});
    add(WC_BUTTONW, 2219, "", "", 0, {}, {});
    add(WC_COMBOBOXW, 1286, "DoubleSides", "", kCombo, OptionRows::of(duplex_), {});
    add(WC_COMBOBOXW, 1025, "Nup_op", "", kCombo, OptionRows::of(nup_), {});
    add(WC_LISTBOXW, 1500, "MediaType", "", kList, OptionRows::of(staples_), {});
    add(WC_BUTTONW, 1020, "Orientation", "Portrait", kRadio, OptionRows::of(orientation_), {1022});
    add(WC_BUTTONW, 1023, "Orientation", "Landscape", kRadio, OptionRows::of(orientation_), {});
    add(WC_BUTTONW, 1022, "", "", 0, {}, {});
    add(WC_EDITW, 1011, "Copies", "", kEdit, {}, {});
    add(WC_EDITW, 1336, "Paper_Width", "", kEdit, {}, {});
    add(WC_BUTTONW, 1014, "Collate", "", kCheck, {}, {});
    add(WC_BUTTONW, 1400, "Push", "", kPush, {}, {});
    // Each entry carries the address of its row as item data, so a value is found through the row
    // and not by position: value 5 belongs to entry 1. The row with the empty keyword ends the
    // filling.
    for (HWND combo : {item_window(1047), item_window(1500)}) {
      const bool is_combo = combo == item_window(1047);
      for (const OptionItem& r : staples_) {
        if (!r.head.szKeyword[0]) break;
        const LRESULT at = SendMessageW(combo, is_combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(u"x"));
        SendMessageW(combo, is_combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(at),
                     reinterpret_cast<LPARAM>(&r));
      }
    }
    // These entries carry plain combo values instead of row addresses. An entry for 1 is added
    // although its row, Duplex, has enabled 0, so a test can tell whether that flag is respected.
    for (LPARAM combo_value : {0, 1, 2}) {
      const LRESULT at = SendMessageW(item_window(1286), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
      SendMessageW(item_window(1286), CB_SETITEMDATA, static_cast<WPARAM>(at), combo_value);
    }
    // Item data points straight into the packed array, so whoever reads a row back has to step and
    // read by the packed layout.
    for (const NupOptionItem& r : nup_) {
      if (!r.item.szKeyword[0]) break;
      const LRESULT at = SendMessageW(item_window(1025), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
      SendMessageW(item_window(1025), CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r));
    }
    // The call facts are shared by the whole process. They are cleared first so that nothing from
    // an earlier test counts, then pointed at this fixture's work data, where the page flags are
    // read back.
    constraint_call_facts() = {};
    constraint_call_facts().work = &work_;
  }
  // Clearing the facts drops the pointer to work_ before the fixture that owns it is destroyed.
  void TearDown() override { constraint_call_facts() = {}; }

  // Creates the child window and, for a type other than 0, the item bound to it. A failed
  // assertion here leaves only this helper, not the test that called it.
  void add(LPCWSTR cls, int32_t id, std::string feature, std::string option, int32_t type, OptionRows rows,
           std::vector<int32_t> companions) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (cls == WC_BUTTONW) style |= type == kRadio ? BS_RADIOBUTTON : BS_CHECKBOX;
    ASSERT_NE(CreateWindowExW(0, cls, u"", style, 0, 0, 20, 20, dialog_.get(),
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr),
              nullptr);
    if (type == 0) return;
    ConstraintItem item;
    item.nCtrlId = id;
    item.nType = type;
    item.feature = std::move(feature);
    item.option = std::move(option);
    item.options = rows;
    for (size_t i = 0; i < companions.size(); ++i) item.nCompanionIds[i] = companions[i];
    item.nWidth = kWidthInt32;
    // The size before the push is the new item's index, so item i writes to fields_[i]. The
    // pointer aims into the fixture, not into items_, and so survives growth of the table. SetUp
    // uses 10 of the 16 places.
    item.pField = reinterpret_cast<std::byte*>(&fields_[items_.size()]);
    items_.push_back(std::move(item));
  }
  int32_t at(int32_t control) const { return FindConstraintItem(items_, control); }
  HWND item_window(int32_t control) const { return GetDlgItem(dialog_.get(), control); }
  // The index is used unchecked, so the control must have an item; a companion such as 2218 has
  // none.
  int32_t field(int32_t control) const { return fields_[static_cast<size_t>(at(control))]; }
  bool enabled(int32_t control) const { return IsWindowEnabled(item_window(control)) != FALSE; }

  // The values 3, 5 and 7 differ from the positions 0, 1 and 2, so code that mixes up value and
  // position fails the tests.
  const OptionItem staples_[4] = {row("OneStapleLeftTop", 3), row("TwoStaplesLeft", 5), row("TwoStaplesTop", 7),
                                  row("", 0)};
  const DuplexOptionItem duplex_[4] = {duplex("Simplex", 1, 0, 1), duplex("Duplex", 2, 1, 0),
                                       duplex("Booklet", 3, 2, 1), {}};
  const NupOptionItem nup_[5] = {nup("2up", 1), nup("4up", 2), nup("6up", 3), nup("Poster2x2", 7), {}};
  const OptionItem orientation_[3] = {row("Portrait", 1), row("Landscape", 2), row("", 0)};
  // Members are destroyed in reverse order, so the window goes before the rows whose addresses its
  // entries hold.
  UniqueHwnd dialog_;
  ConstraintItemTable items_;
  int32_t fields_[16]{};
  PageWorkData work_{};
};

TEST_F(DialogFixture, PendingValuesAreWrittenAndShownByControlKind) {
  // Puts one value through the engine and checks that the pending value is back at -1 and the
  // schedule flag cleared, whatever the call returned. The result is passed on because one control
  // kind is expected to give FALSE.
  const auto apply = [&](int32_t control, int32_t value) {
    items_[static_cast<size_t>(at(control))].nPending = value;
    int32_t scheduled = 1;
    const BOOL ok = ApplyPendingValue(dialog_.get(), items_, at(control), &scheduled);
    EXPECT_EQ(scheduled, 0);
    EXPECT_EQ(items_[static_cast<size_t>(at(control))].nPending, -1);
    return ok;
  };
  EXPECT_TRUE(apply(1047, 5));
  EXPECT_EQ(field(1047), 5);
  EXPECT_EQ(SendMessageW(item_window(1047), CB_GETCURSEL, 0, 0), 1) << "the entry whose row holds 5";
  EXPECT_TRUE(apply(1500, 7));
  EXPECT_EQ(SendMessageW(item_window(1500), LB_GETCURSEL, 0, 0), 2);

  EXPECT_TRUE(apply(1286, 3));
  EXPECT_EQ(SendMessageW(item_window(1286), CB_GETCURSEL, 0, 0), 2) << "the combo value standing for Booklet";
  // The combo has an entry with combo value 1, so a search by that number alone would select entry
  // 1. The selection staying at 2, left by Booklet, shows that the row's enabled 0 was taken into
  // account, while the field is still written.
  EXPECT_TRUE(apply(1286, 2));
  EXPECT_EQ(field(1286), 2);
  EXPECT_EQ(SendMessageW(item_window(1286), CB_GETCURSEL, 0, 0), 2) << "Duplex is not offered: no entry";
  EXPECT_TRUE(apply(1286, 1));
  EXPECT_EQ(SendMessageW(item_window(1286), CB_GETCURSEL, 0, 0), 0) << "Simplex: combo value 0";

  // Rows 3, 1 and 2 cover both alignments of the packed array, and the values 7, 2 and 3 differ
  // from the positions to be selected.
  for (const auto& [value, entry] : {std::pair{7, 3}, std::pair{2, 1}, std::pair{3, 2}}) {
    EXPECT_TRUE(apply(1025, value));
    EXPECT_EQ(SendMessageW(item_window(1025), CB_GETCURSEL, 0, 0), entry) << "the packed N-up row holding " << value;
  }

  // The value picks the button, not the item it was pending on: 2 is the Landscape row, so 1023 is
  // checked and 1020 cleared. The next call goes the other way through 1023's item.
  EXPECT_TRUE(apply(1020, 2));
  EXPECT_EQ(IsDlgButtonChecked(dialog_.get(), 1023), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_.get(), 1020), BST_UNCHECKED);
  EXPECT_TRUE(apply(1023, 1));
  EXPECT_EQ(IsDlgButtonChecked(dialog_.get(), 1020), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_.get(), 1023), BST_UNCHECKED);

  EXPECT_TRUE(apply(1011, -12));
  BOOL read = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog_.get(), 1011, &read, TRUE)), -12);
  EXPECT_EQ(work_.bPageFlags & kPageFlagEngineWroteEdit, kPageFlagEngineWroteEdit);
  // A text that differs from the new value makes an unwanted rewrite visible. The flags are
  // cleared as well, so the flag found afterwards comes from this write and not from the Copies
  // edit.
  SetDlgItemInt(dialog_.get(), 1336, 99, TRUE);
  work_.bPageFlags = 0;
  EXPECT_TRUE(apply(1336, 2100));
  EXPECT_EQ(field(1336), 2100);
  EXPECT_EQ(GetDlgItemInt(dialog_.get(), 1336, &read, TRUE), 99u) << "the paper size fields keep their text";
  EXPECT_EQ(work_.bPageFlags, kPageFlagEngineWroteEdit);

  EXPECT_TRUE(apply(1014, 1));
  EXPECT_EQ(IsDlgButtonChecked(dialog_.get(), 1014), BST_CHECKED);
  // FALSE does not mean that nothing happened: the field is written before the control kind turns
  // out to have no display.
  EXPECT_FALSE(apply(1400, 4));
  EXPECT_EQ(field(1400), 4) << "written, though no control kind shows it";

  // The field is set by hand to a value other than the one last applied, so that any write would
  // show. -1 doubles as the mark for nothing pending and still counts as success.
  fields_[at(1047)] = 3;
  EXPECT_TRUE(apply(1047, -1));
  EXPECT_EQ(field(1047), 3) << "-1 writes nothing";

  // Value 7 would select entry 2; the selection is still the 1 that the first call left.
  constraint_call_facts().nDevOptIndex = 0;
  EXPECT_TRUE(apply(1047, 7));
  EXPECT_EQ(field(1047), 7);
  EXPECT_EQ(SendMessageW(item_window(1047), CB_GETCURSEL, 0, 0), 1) << "a device option's change shows nothing";

  // The pass keeps a flag per scheduled item: one outside the table must not
  // stay scheduled, or the pass would try it again.
  for (int32_t outside : {-1, static_cast<int32_t>(items_.size())}) {
    int32_t scheduled = 1;
    EXPECT_FALSE(ApplyPendingValue(dialog_.get(), items_, outside, &scheduled)) << outside;
    EXPECT_EQ(scheduled, 0) << outside;
  }
}

// SetItemEnabled takes its state from the item's bLocked. The fourth argument is an option index
// that matters for radio items, the last the control the user changed, which decides whether the
// focus moves.
TEST_F(DialogFixture, ItemsEnableTheirControlsCompanionsAndRadioButtons) {
  items_[static_cast<size_t>(at(1047))].bLocked = 1;
  SetFocus(item_window(1047));
  SetItemEnabled(dialog_.get(), items_, at(1047), 0, 1047);
  for (int32_t id : {1047, 2218, 2219}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_EQ(GetFocus(), dialog_.get()) << "the changed control lost the focus";
  items_[static_cast<size_t>(at(1047))].bLocked = 0;
  SetItemEnabled(dialog_.get(), items_, at(1047), 0, 0);
  for (int32_t id : {1047, 2218, 2219}) EXPECT_TRUE(enabled(id)) << id;
  SetFocus(item_window(1011));
  items_[static_cast<size_t>(at(1047))].bLocked = 1;
  SetItemEnabled(dialog_.get(), items_, at(1047), 0, 1011);
  EXPECT_EQ(GetFocus(), item_window(1011)) << "locking other controls leaves the focus where it is";
  items_[static_cast<size_t>(at(1047))].bLocked = 0;
  SetItemEnabled(dialog_.get(), items_, at(1047), 0, 0);

  ConstraintItem& portrait = items_[static_cast<size_t>(at(1020))];
  portrait.bLocked = 1;
  // Index 1 is the Landscape row, so the lock of 1020's item falls on button 1023 while 1020
  // itself stays enabled. The companions are those of the item passed in.
  SetItemEnabled(dialog_.get(), items_, at(1020), 1, 0);
  EXPECT_FALSE(enabled(1023)) << "the button of the option at the index";
  EXPECT_TRUE(enabled(1020));
  EXPECT_FALSE(enabled(1022)) << "and the companions";
  // These codes stand in place of an option index and reach all the buttons of the feature. Each
  // round unlocks first, so the disabling that follows is a real change; 1023's own item is never
  // locked, so 1020's lock alone decides.
  for (int32_t special : {UNKNOWN_OPTION, NO_OPTION_LIST, NO_OPTION, NO_OPTION_VALUE, DEFAULT_PAPER}) {
    portrait.bLocked = 0;
    SetItemEnabled(dialog_.get(), items_, at(1020), special, 0);
    EXPECT_TRUE(enabled(1020) && enabled(1023)) << special << ": every button of the feature";
    portrait.bLocked = 1;
    SetItemEnabled(dialog_.get(), items_, at(1020), special, 0);
    EXPECT_FALSE(enabled(1020)) << special;
    EXPECT_FALSE(enabled(1023)) << special;
  }

  // A radio item of another feature keeps its button whatever locks Orientation.
  add(WC_BUTTONW, 1030, "ColorMode", "Color", kRadio, OptionRows::of(orientation_), {});
  // The new item shares the orientation rows, so only its feature name sets it apart. Adding it
  // may have moved the table, so the reference portrait must not be used from here on; its lock is
  // still 1 from the loop.
  SetItemEnabled(dialog_.get(), items_, at(1020), NO_OPTION, 0);
  EXPECT_FALSE(enabled(1020));
  EXPECT_TRUE(enabled(1030)) << "another feature's radio button";

  ShowWindow(item_window(1047), SW_HIDE);
  EnableWindow(item_window(1047), FALSE);
  items_[static_cast<size_t>(at(1047))].bLocked = 0;
  SetItemEnabled(dialog_.get(), items_, at(1047), 0, 0);
  EXPECT_FALSE(enabled(1047)) << "a hidden control stays disabled";
}

// A control counts as fixed when its item is locked and lists the page; page 0 finds it too. An
// unknown control or a null table gives 0.
TEST_F(DialogFixture, FixedControlsByPage) {
  items_[static_cast<size_t>(at(1014))].nPageIds = {100, 200};
  items_[static_cast<size_t>(at(1014))].bLocked = 1;
  EXPECT_EQ(IsCtrlFixed(100, 1014, &items_), 1);
  EXPECT_EQ(IsCtrlFixed(0, 1014, &items_), 1);
  EXPECT_EQ(IsCtrlFixed(101, 1014, &items_), 0);
  EXPECT_EQ(IsCtrlFixed(100, 9999, &items_), 0);
  EXPECT_EQ(IsCtrlFixed(100, 1014, nullptr), 0);

  EnableWindow(item_window(1014), FALSE);
  // The result is the state asked for and allowed, so 0 has two meanings: here the control is
  // fixed and left as it was, in the last call it was disabled on request.
  EXPECT_EQ(ShowCtrlIfNotFixed(dialog_.get(), 100, 1014, &items_, 1), 0);
  EXPECT_FALSE(enabled(1014));
  EXPECT_EQ(ShowCtrlIfNotFixed(dialog_.get(), 101, 1014, &items_, 1), 1);
  EXPECT_TRUE(enabled(1014));
  EXPECT_EQ(ShowCtrlIfNotFixed(dialog_.get(), 101, 1014, &items_, 0), 0);
  EXPECT_FALSE(enabled(1014));
}

// The capacity includes the terminator, and the line break is written only when the buffer already
// holds text. Text is cut character by character, even inside the break: "abcd" in 6 has room for
// one more, so just the carriage return fits.
TEST(AppendTextLine, LinesWithinTheCapacity) {
  const struct {
    std::u16string start, text;
    size_t capacity;
    std::u16string expected;
  } cases[] = {
      {u"", u"first", 16, u"first"},
      {u"a", u"b", 16, u"a\r\nb"},
      {u"", u"0123456789", 6, u"01234"},
      {u"abc", u"def", 6, u"abc\r\n"},
      {u"abc", u"def", 7, u"abc\r\nd"},
      {u"abcd", u"e", 6, u"abcd\r"},
      {u"abcde", u"f", 6, u"abcde"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start.begin(), c.start.end()) + "+" + std::string(c.text.begin(), c.text.end()));
    // Two extra characters past the capacity act as guards. As the buffer is filled with '#', the
    // start text has to be terminated by hand.
    std::vector<char16_t> buffer(c.capacity + 2, u'#');
    std::copy(c.start.begin(), c.start.end(), buffer.begin());
    buffer[c.start.size()] = u'\0';
    AppendTextLine(buffer.data(), c.capacity, c.text);
    EXPECT_EQ(std::u16string(buffer.data()), c.expected);
    EXPECT_EQ(buffer[c.capacity], u'#') << "nothing past the capacity";
  }
  std::vector<char16_t> full(4, u'x');
  AppendTextLine(full.data(), 4, u"y");
  EXPECT_EQ(std::u16string(full.data()), u"xxx") << "an unended buffer is ended at its last character";
}

// Writes straight into the slot without a length check: the tables must be allocated, and the text
// must leave room for its terminator.
void put_slot(MsgTable table, size_t slot, std::u16string_view text) {
  std::copy(text.begin(), text.end(), message_table(table)->slot[slot]);
  message_table(table)->slot[slot][text.size()] = u'\0';
}

// The slots hold a backslash and an n as two characters, and shown() turns the pair into a space
// and a newline. The heading therefore ends its own line and no break is put after it, while later
// lines are joined by a carriage return and newline.
TEST(RuleMessageLines, SlotOneHeadsTheFirstLineAndEachSlotCountsOnce) {
  allocate_message_tables();
  put_slot(MsgTable::ChgMessageStr, 1, u"These settings change:\\n");
  put_slot(MsgTable::ChgMessageStr, 12, u"Output goes to the finisher.");
  put_slot(MsgTable::ChgMessageStr, 13, u"Duplex\\nis off.");
  RuleMessageLines lines(MsgTable::ChgMessageStr);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(lines.add(12));
  EXPECT_TRUE(lines.add(12)) << "a used slot still counts";
  EXPECT_FALSE(lines.add(999)) << "past the table";
  EXPECT_FALSE(lines.add(-1));
  EXPECT_TRUE(lines.add(13));
  // The empty slot still adds its separator, which is why the expected text ends in a line break.
  EXPECT_TRUE(lines.add(400)) << "an empty slot is an empty line";
  EXPECT_EQ(lines.shown(), u"These settings change: \nOutput goes to the finisher.\r\nDuplex \nis off.\r\n");
  RuleMessageLines long_lines(MsgTable::ChgMessageStr);
  // Ten slots of 280 characters overrun the buffer; the expected length is one below kChars, the
  // last place being for the terminator.
  for (int32_t slot = 20; slot < 30; ++slot) put_slot(MsgTable::ChgMessageStr, static_cast<size_t>(slot), std::u16string(280, u'x'));
  for (int32_t slot = 20; slot < 30; ++slot) long_lines.add(slot);
  EXPECT_EQ(long_lines.shown().size(), RuleMessageLines::kChars - 1) << "the text stops at its buffer";
  free_message_tables();
}

TEST(RuleTargets, ItemsOfTheIndexAndPrinterSettingsOnAPrinterSheet) {
  ConstraintItemTable items(3);
  items[1].bPrinterSheet = 1;
  RuleIndex index;
  // The rules cover a plain target, a printer setting, no target (-1) and 3, one past the last of
  // the three items. The cases also ask for rule 4 and rule -1, which lie outside the index; all
  // these misses give -1.
  index.rules.resize(4);
  index.rules[0].target = 0;
  index.rules[1].target = 1;
  index.rules[2].target = -1;
  index.rules[3].target = 3;
  RuleTables tables;
  tables.index = &index;
  tables.items = &items;
  const struct {
    int32_t rule;
    int32_t document, printer;
  } cases[] = {{0, 0, -1}, {1, 1, 1}, {2, -1, -1}, {3, -1, -1}, {4, -1, -1}, {-1, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(RuleTargetItem(tables, false, c.rule), c.document);
    EXPECT_EQ(RuleTargetItem(tables, true, c.rule), c.printer);
  }
}

// A position past the end of the flags reads as not disabled, so the list needs to grow only when
// a flag is set.
TEST(OptionDisabledFlags, KeptByPositionBesideTheList) {
  ConstraintItem item;
  EXPECT_FALSE(IsOptionDisabled(item, 5));
  SetOptionDisabled(item, 5, false);
  EXPECT_TRUE(item.option_disabled.empty()) << "clearing grows nothing";
  SetOptionDisabled(item, 5, true);
  EXPECT_TRUE(IsOptionDisabled(item, 5));
  EXPECT_FALSE(IsOptionDisabled(item, 4));
  SetOptionDisabled(item, 5, false);
  EXPECT_FALSE(IsOptionDisabled(item, 5));
}

TEST(PageHints, EachSlotOncePerPageUpToAHundred) {
  allocate_hint_blocks();
  // The reference stays tied to the shared table, so later calls are seen through it. The blocks
  // must be allocated before the table is used.
  HintPageRec& row = hint_page_table()[0];
  const int32_t page = row.nPageId;
  ASSERT_NE(page, 0);
  AddPageHints(std::vector<int32_t>{page}, std::vector<int32_t>{5, 5, 999, -1, 7});
  EXPECT_EQ(row.bHasHints, 1);
  ASSERT_EQ(row.nHints, 2);
  EXPECT_EQ((*row.hHintList)[0], 5);
  EXPECT_EQ((*row.hHintList)[1], 7);
  std::vector<int32_t> many;
  for (int32_t slot = 0; slot < 120; ++slot) many.push_back(slot);
  // Slots 5 and 7 are already listed, so 98 new ones fit: 0 to 99 without those two. Slot 0 is a
  // real id and lands at index 2, so the list's length is nHints and not the first zero.
  AddPageHints(std::vector<int32_t>{page}, many);
  EXPECT_EQ(row.nHints, 100) << "the 101st id is dropped";
  EXPECT_EQ((*row.hHintList)[2], 0);
  EXPECT_EQ(std::count(row.hHintList->begin(), row.hHintList->end(), 5), 1);
  EXPECT_EQ(hint_page_table()[1].nHints, 0) << "other pages keep theirs";

  std::vector<int32_t> pages;
  for (int32_t i = 1; i <= 10; ++i) pages.push_back(i);  // no hint page has these ids
  pages.push_back(hint_page_table()[1].nPageId);
  AddPageHints(pages, std::vector<int32_t>{3});
  EXPECT_EQ(hint_page_table()[1].bHasHints, 0) << "ten pages of an item at most";

  ResetPageHints();
  EXPECT_EQ(row.bHasHints, 0);
  EXPECT_EQ(row.nHints, 0);
  free_hint_blocks();
}

// An item's page list ends at its first 0; after a reset a page takes again
// the slots it listed before, however its block was left.
TEST(PageHints, AZeroEndsThePagesAndAResetPageTakesItsSlotsAgain) {
  allocate_hint_blocks();
  HintPageRec& row = hint_page_table()[0];
  ASSERT_NE(row.nPageId, 0);
  AddPageHints(std::vector<int32_t>{0, row.nPageId}, std::vector<int32_t>{3});
  EXPECT_EQ(row.bHasHints, 0);
  EXPECT_EQ(row.nHints, 0);

  AddPageHints(std::vector<int32_t>{row.nPageId}, std::vector<int32_t>{5, 6});
  ASSERT_EQ(row.nHints, 2);
  ResetPageHints();
  // Should the old ids still lie in the block, a duplicate check over the whole block would refuse
  // 5 and 6; only the first nHints entries may count.
  AddPageHints(std::vector<int32_t>{row.nPageId}, std::vector<int32_t>{5, 6});
  EXPECT_EQ(row.bHasHints, 1);
  ASSERT_EQ(row.nHints, 2);
  EXPECT_EQ((*row.hHintList)[0], 5);
  EXPECT_EQ((*row.hHintList)[1], 6);
  ResetPageHints();
  free_hint_blocks();
}

// Both control and value form the key. The tip for 1047 shares the value 2 and comes between the
// two for 1286, yet the third text joins the first node after a line break.
TEST(ProhibitionTips, OneNodePerControlAndValueWithItsLines) {
  AppendProhibitionTip(1286, 2, u"Envelopes are printed on one side.");
  AppendProhibitionTip(1047, 2, u"No staples on transparencies.");
  AppendProhibitionTip(1286, 2, u"The duplex unit is not installed.");
  const ProhibitionTipNode* node = FindProhibitionTip(1286, 2);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(std::u16string(node->szText.data()),
            u"Envelopes are printed on one side.\r\nThe duplex unit is not installed.");
  EXPECT_EQ(FindProhibitionTip(1286, 3), nullptr);
  EXPECT_NE(FindProhibitionTip(1047, 2), nullptr);
  // The nodes live in a shared list, so freeing it keeps them from later tests; the pointer
  // fetched above is not valid after this.
  FreeProhibitionTips();
  EXPECT_EQ(FindProhibitionTip(1286, 2), nullptr);
}

}  // namespace
