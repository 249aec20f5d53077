// The built-in checks of the constraint pass on the compiled tarvin model:
// posters and booklets against the printer and zoom, finishing against the
// binding edge, and the staple and punch modes a new binding edge replaces.
#include "control_ids.h"
#include "sheet_printer_fixture.h"
#include "support/temp_root.h"

#include <builtin_checks.h>
#include <builtin_state.h>
#include <computed_balloons.h>
#include <watermark_list_item.h>
#include <favourite_facts.h>
#include <form_lists.h>
#include <constraint_engine.h>
#include <constraint_items.h>
#include <message_tables.h>
#include <module_startup.h>
#include <page_tables.h>
#include <uiproc_tables.h>

#include <common/records/devoption_record.h>
#include <common/rules/spool_layout_rules.h>
#include <common/tables/default_oemdev.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The three helpers copy a slot's text out of a message table, so expectations follow the table's
// wording and pin the slot number alone. An empty slot gives an empty string, which a find()
// matches in any text; tests that depend on a slot therefore check somewhere that it holds text.
std::u16string cst(int slot) {
  return std::u16string(message_table(MsgTable::CstMessageStr)->slot[slot]);
}
std::u16string tip(int slot) {
  return std::u16string(message_table(MsgTable::ToolChipStr)->slot[slot]);
}
std::u16string chg(int slot) {
  return std::u16string(message_table(MsgTable::ChgMessageStr)->slot[slot]);
}

// The N-up, duplex, binding edge, staple and punch combo boxes the checks
// read, the staple one filled as the finishing page fills it: item data the
// option row.
void add_layout_combos(HWND dialog) {
  // The ids are N-up, duplex, binding edge, staple and punch, in that order. For a child window
  // the menu argument carries the control id, and the step through intptr_t widens the int to
  // pointer size before the cast.
  for (int id : {1025, 1286, 1046, 1047, 1050})
    CreateWindowExW(0, WC_COMBOBOXW, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 20, 20, dialog,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  HWND staple = GetDlgItem(dialog, 1047);
  for (const FinishingItem& row : table_rows(uiproc_model_info()->pStaple.get())) {
    // CB_ADDSTRING returns the index the row landed at, which the item data call needs. The data
    // is the address of the row's head inside the model's own table, not a copy, so the model must
    // be loaded before this runs and must stay loaded while the combo is in use.
    const auto at = SendMessageW(staple, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    SendMessageW(staple, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
  }
}

// The texts of the message boxes shown, in order.
std::vector<std::u16string> boxes() {
  // The result holds copies, so it stays valid after the recorded calls are cleared. It covers
  // what was shown since the last clear, which is why the tests clear the record before the pass
  // they want to judge.
  std::vector<std::u16string> out;
  for (const auto& call : platform::message_box_calls()) out.push_back(call.text);
  return out;
}
// The staple mode the dialog's combo shows, -1 for none.
int selected_staple(HWND dialog) {
  HWND staple = GetDlgItem(dialog, 1047);
  const auto at = SendMessageW(staple, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value when nothing is selected. Leaving here keeps the error
  // value of a following CB_GETITEMDATA from being read as a pointer. The returned number is the
  // mode's nValue and not its position in the list.
  if (at < 0) return -1;
  return reinterpret_cast<const OptionHead*>(SendMessageW(staple, CB_GETITEMDATA, static_cast<WPARAM>(at), 0))->nValue;
}

// Runs the checks against a plain window and a local OEMDEV, without a printer. SetUp loads the
// tables, builds the combos and binds the items to dev_ and options_ by address. Tests may
// therefore assign whole new values to dev_, as the binding stays good, but the object itself must
// outlive the passes.
class BuiltinChecks : public testing_support::RootTest {
 protected:
  void SetUp() override {
    keep_builtin_state();
    // The order matters from here: the attach needs the module handle, and the combos and bindings
    // need the tables the attach fills. A failed ASSERT in SetUp skips the test body, but TearDown
    // still runs, so it has to cope with a dialog that was never created.
    module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(module_);
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    ASSERT_NE(uiproc_tables().constraint_items, nullptr);
    ASSERT_NE(uiproc_model_info(), nullptr);
    // The expected slots and replacements in these tests belong to a model with the three edges
    // 15, 16 and 17. With another value here, the binding tests would fail for a reason their own
    // messages do not show.
    ASSERT_EQ(uiproc_model_info()->fsBindingEdge, 0) << "the tarvin binds at three positions";
    dialog_.reset(CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                  nullptr, nullptr));
    // For a popup the menu argument of CreateWindowExW means a menu and not an id, so the number
    // is set afterwards. The sheet fixture below gives its dialog the same id.
    SetWindowLongPtrW(dialog_.get(), GWLP_ID, 101);
    add_layout_combos(dialog_.get());
    dev_ = default_oemdev();
    options_ = default_devoption();
    // The addresses of dev_ and options_ are handed over here, once per test. The null argument
    // and the tables come from the same model the combos were filled from.
    BindConstraintFields(uiproc_model_info(), dialog_.get(), 0, &items(), &dev_, &options_, nullptr,
                         uiproc_devoption_table());
    facts_reset();
  }
  void TearDown() override {
    // The dialog goes first, because its staple combo holds pointers into the model's tables,
    // which the detach below concerns. The call facts are emptied because they point at dev_,
    // which dies with the fixture.
    dialog_.reset();
    constraint_call_facts() = {};
    platform::clear_message_box_calls();
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }
  // Puts the shared call facts back to a known start: everything zeroed, messages switched on, and
  // oemdev pointing at this test's settings. It also drops flags a test has set, such as bRawOnly,
  // so calling it in the middle of a test begins a new case.
  void facts_reset() {
    constraint_call_facts() = {};
    constraint_call_facts().nDisplayConstMsg = 1;
    constraint_call_facts().oemdev = &dev_;
    platform::clear_message_box_calls();
  }
  // Needs the table SetUp asserted to be there; the pointer is not tested again here.
  static ConstraintItemTable& items() { return *uiproc_tables().constraint_items; }
  static ConstraintItem& item(std::string_view feature) {
    const int at = find_constraint_item(items(), feature);
    EXPECT_GE(at, 0) << feature;
    return items()[static_cast<size_t>(at)];
  }
  // Turns a key such as "3x3" into the option's position in its item. Positions serve for the
  // disabled flags, while the settings hold the option's value, so the two must not be mixed.
  static int32_t option(std::string_view feature, std::u16string_view key) {
    return OptionKeyToIndex(key, item(feature));
  }
  static bool disabled(std::string_view feature, std::u16string_view key) {
    return IsOptionDisabled(item(feature), static_cast<size_t>(option(feature, key)));
  }
  // Sets the settings as if the user had picked the layout, without running a pass. Both fields
  // are needed: bNup switches N-up on and nNup holds the option's value, converted from its
  // position.
  void poster(std::u16string_view key) {
    dev_.bNup = 1;
    dev_.nNup = static_cast<BYTE>(OptionIndexToValue(item("Nup_op"), option("Nup_op", key)));
  }
  // The argument is the id of the control that changed, or 0 for the first pass, which has no
  // changed control. The result is one of the accepted, refused or declined codes.
  int pass(int32_t changed) { return EvalConstraints(uiproc_rule_tables(), dialog_.get(), changed); }

  UniqueHModule module_;
  UniqueHwnd dialog_;
  OEMDEV dev_{};
  DevOption options_{};
};

// The table of the layout check, straight on the model's items.
TEST_F(BuiltinChecks, LayoutRestrictionsByPrinterFeaturesAndZoom) {
  // The values are taken from the model's own options so the rows do not depend on how it numbers
  // its layouts. In the rows an nup of 0 stands for N-up switched off.
  const int32_t nup3 = OptionIndexToValue(item("Nup_op"), option("Nup_op", u"3x3"));
  const int32_t nup4up = OptionIndexToValue(item("Nup_op"), option("Nup_op", u"4up"));
  struct Row {
    const char* what;
    bool raw_only, adv_on, scale_auto;
    int32_t changed, nup, duplex;
    int32_t slot;  // 0: not refused
    // Whether the poster and booklet options end up disabled. This is separate from the refusal:
    // with a raw-only printer and 4-up, slot is 0 because the chosen layout is fine, yet flags is
    // true because the posters must still be marked unavailable.
    bool flags;
  };
  // Each refusing row has a single cause, so the expected slot can be tied to it: 71 for raw-only,
  // 70 for features off, 72 for manual zoom. Duplex 3 and 4 are the booklets; 1 and 2 are not
  // refused. With features off, a poster is refused when control 1025 changed but not when 1040
  // did, so the changed control decides whether an existing poster is complained about.
  const Row rows[] = {
      {"raw-only, poster", true, true, true, 1025, nup3, 1, 71, true},
      {"raw-only, booklet", true, true, true, 1286, 0, 3, 71, true},
      {"raw-only, 4-up", true, true, true, 1025, nup4up, 1, 0, true},
      {"features off, poster", false, false, true, 1025, nup3, 1, 70, true},
      {"features off, other control", false, false, true, 1040, nup3, 1, 0, true},
      {"automatic zoom", false, true, true, 1025, nup3, 4, 0, false},
      {"manual zoom, poster", false, true, false, 1025, nup3, 1, 72, true},
      {"manual zoom, booklet", false, true, false, 1286, 0, 4, 72, true},
      {"manual zoom, plain duplex", false, true, false, 1286, 0, 2, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The items are shared by the rows, and nearly every row leaves options disabled. Without this
    // clearing, the row for automatic zoom, which expects no flags, would see those of the row
    // before it.
    ClearLayoutOptionFlags(items());
    EXPECT_FALSE(disabled("Nup_op", u"3x3"));
    dev_.bNup = r.nup != 0;
    dev_.nNup = static_cast<BYTE>(r.nup);
    dev_.nDuplex = static_cast<BYTE>(r.duplex);
    dev_.bScaleAuto = r.scale_auto;
    const LayoutFacts facts{uiproc_model_info(), &dev_, r.raw_only, r.adv_on};
    // A new collector for each row, so that an empty one proves this row added nothing.
    RuleMessageLines warning(MsgTable::CstMessageStr);
    // True means refused. The rows then look for the slot's text anywhere in the collected
    // message, as other text may stand around it.
    EXPECT_EQ(CheckLayoutRestrictions(items(), facts, r.changed, &warning), r.slot != 0);
    if (r.slot)
      EXPECT_NE(warning.shown().find(cst(r.slot)), std::u16string::npos) << platform::to_utf8(warning.shown());
    else
      EXPECT_TRUE(warning.empty()) << platform::to_utf8(warning.shown());
    for (auto key : {u"2x2", u"3x3", u"4x4"}) EXPECT_EQ(disabled("Nup_op", key), r.flags);
    EXPECT_EQ(disabled("DoubleSides", u"Booklet"), r.flags) << "the model's booklets are the driver's";
    // The flag step alone sets the same flags and refuses nothing.
    ClearLayoutOptionFlags(items());
    // A null collector asks for the flags alone. The result must then be false even for the rows
    // refused above, while the disabled options must come out the same.
    EXPECT_FALSE(CheckLayoutRestrictions(items(), facts, r.changed, nullptr));
    EXPECT_EQ(disabled("Nup_op", u"2x2"), r.flags);
  }
}

TEST_F(BuiltinChecks, BindingRulesOfTheFinishingBlocks) {
  const ModelInfo* m = uiproc_model_info();
  struct Row {
    bool staple;
    int32_t value, position, slot, replacement;
  };
  // The columns are staple or punch, mode, edge, slot and replacement. Staple mode 3 suits edge
  // 15, so it gives slot 0 and no replacement; at edge 16 it gives slot 110 and becomes mode 4.
  // Modes 5 and 7 replace each other: 5 becomes 7 at edge 17, and 7 becomes 5 at edge 15. An edge
  // outside the three, such as 14, or an unknown mode, such as 99, means no rule.
  const Row rows[] = {
      {true, 3, 16, 110, 4},  {true, 3, 15, 0, -1},  {true, 5, 17, 113, 7}, {true, 7, 15, 114, 5},
      {true, 3, 14, 0, -1},   {true, 99, 16, 0, -1}, {false, 4, 16, 121, 5}, {false, 10, 17, 126, 12},
      {false, 6, 17, 0, -1},
  };
  for (const Row& r : rows) {
    // Reset for each row, so a replacement from the row before cannot pass for this row's. When no
    // rule applies the caller must still find -1 here.
    int32_t replacement = -1;
    const int32_t slot = r.staple ? GetStapleBindingRule(m, r.value, r.position, &replacement)
                                  : GetPunchBindingRule(m, r.value, r.position, &replacement);
    EXPECT_EQ(slot, r.slot) << r.staple << " " << r.value << " at " << r.position;
    EXPECT_EQ(replacement, r.replacement) << r.staple << " " << r.value << " at " << r.position;
    if (slot) EXPECT_FALSE(chg(slot).empty()) << "ChgMessageStr " << slot;
  }
  // Every slot of the model's position blocks has its text.
  for (const FinishingItem* table : {m->pStaple.get(), m->pHolePunch.get()})
    for (const FinishingItem& row : table_rows(table))
      for (int b = 0; b < 3; ++b) {
        // A row has three blocks of four numbers, one block for each edge. A zero first number
        // means the block is not in use. The second number is a slot of CstMessageStr and the
        // fourth a slot of ChgMessageStr; for the middle block, b = 1, these are entries 5 and 7.
        if (!row.nFinishPos[4 * b]) continue;
        EXPECT_FALSE(cst(row.nFinishPos[4 * b + 1]).empty()) << row.head.szKeyword;
        EXPECT_FALSE(chg(row.nFinishPos[4 * b + 3]).empty()) << row.head.szKeyword;
      }
}

TEST_F(BuiltinChecks, RawOnlyPrinterRefusesAPosterThroughThePass) {
  // Runs before anything is set up to be refused, so the flags checked next come from a plain
  // first pass and the later ones from the poster.
  ASSERT_EQ(pass(0), kConstraintsAccepted);
  EXPECT_FALSE(disabled("Nup_op", u"3x3")) << "the first pass clears the flags";
  constraint_call_facts().bRawOnly = true;
  poster(u"3x3");
  // The refusal must reach the user as exactly one box, and the size is asserted because the next
  // line indexes into the list.
  EXPECT_EQ(pass(1025), kConstraintsRefused);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(cst(71)), std::u16string::npos) << platform::to_utf8(boxes()[0]);
  for (auto key : {u"2x2", u"3x3", u"4x4"}) EXPECT_TRUE(disabled("Nup_op", key));
  // Manual zoom on a printer that takes posters.
  facts_reset();
  // The reset above removed bRawOnly, so zoom is the remaining reason to refuse. The poster is not
  // set again: the test relies on the refused pass having left it in dev_.
  dev_.bScaleAuto = 0;
  EXPECT_EQ(pass(1025), kConstraintsRefused);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(cst(72)), std::u16string::npos) << platform::to_utf8(boxes()[0]);
}

TEST_F(BuiltinChecks, NewBindingEdgeReplacesTheStapleMode) {
  struct Row {
    const char* what;
    bool staple_on;
    std::vector<int> answers;
    int result;
    int staple_after;
    bool asked;
  };
  // The answer decides the outcome when stapling is on. Yes accepts and moves mode 3 to 4; No
  // gives the declined result and keeps 3. With stapling off no answer is queued, because the mode
  // is expected to change without a question.
  const Row rows[] = {
      {"staple on, Yes", true, {IDYES}, kConstraintsAccepted, 4, true},
      {"staple on, No", true, {IDNO}, kConstraintsDeclined, 3, true},
      {"staple off: silently", false, {}, kConstraintsAccepted, 4, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    dev_ = default_oemdev();
    dev_.nStapleMode = 3;  // 1 staple, top left
    dev_.nBinding = 15;
    facts_reset();
    // The items outlive a row, so whatever the previous row left in nPending is overwritten with
    // -1 before the next one starts.
    for (ConstraintItem& it : items()) it.nPending = -1;
    // Clears the selection, since an earlier accepted row has left mode 4 showing. Otherwise the
    // combo check at the end could pass on the old selection.
    SendDlgItemMessageW(dialog_.get(), 1047, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The starting point is consistent: mode 3 has no rule against edge 15, as the binding test
    // shows. Boxes from this pass are cleared so that only those of the edge change are counted.
    ASSERT_EQ(pass(0), kConstraintsAccepted);
    platform::clear_message_box_calls();
    // After the first pass: the model's rules turn stapling off for the
    // default output tray.
    dev_.bStaple = r.staple_on;
    dev_.nBinding = 16;  // the right edge
    // Answers are queued beforehand because the box opens and is answered inside the pass.
    platform::queue_message_box_answers(r.answers);
    EXPECT_EQ(pass(1046), r.result);
    EXPECT_EQ(dev_.nStapleMode, r.staple_after);
    if (r.result == kConstraintsAccepted) {
      EXPECT_EQ(selected_staple(dialog_.get()), 4) << "the combo shows it";
    }
    const auto shown = boxes();
    // This check does not stop the test, so the block below tests for an empty list again before
    // it reads the first box.
    EXPECT_EQ(shown.size(), r.asked ? 1u : 0u);
    if (r.asked && !shown.empty()) {
      // Calling rfind with position 0 is a test for "starts with". The box must open with the
      // first 20 characters of slot 1 and carry the line for the replaced mode, slot 110, further
      // on.
      EXPECT_EQ(shown[0].rfind(chg(1).substr(0, 20), 0), 0u) << platform::to_utf8(shown[0]);
      EXPECT_NE(shown[0].find(chg(110)), std::u16string::npos) << platform::to_utf8(shown[0]);
    }
  }
}

TEST_F(BuiltinChecks, FourPositionModelAddsNoBindingMessage) {
  // The model is shared and normally read-only; the test changes one field in place to act as a
  // four-position model. The checks in between are all EXPECT and not ASSERT, so a failure does
  // not skip the line that puts the field back.
  auto* model = const_cast<ModelInfo*>(uiproc_model_info());
  dev_.nStapleMode = 3;
  dev_.bStaple = 1;
  dev_.nBinding = 16;
  const LayoutFacts facts{model, &dev_, false, true};
  RuleMessageLines warning(MsgTable::CstMessageStr);
  EXPECT_TRUE(AppendBindingFinishMessage(model, dev_, 1047, warning)) << "three positions: the block's line";
  RuleMessageLines three(MsgTable::CstMessageStr);
  // The facts hold a pointer to dev_, so this late change is seen. With automatic zoom, no
  // raw-only flag and features on, none of the poster or booklet reasons apply, and the refusal
  // can come from the binding line alone.
  dev_.bScaleAuto = 1;
  EXPECT_TRUE(CheckLayoutRestrictions(items(), facts, 1047, &three));
  // Slot 110 of CstMessageStr, the warning for a finishing change. The edge tests look at slot 110
  // of ChgMessageStr, a different table that happens to use the same number for this mode and
  // edge.
  EXPECT_NE(three.shown().find(cst(110)), std::u16string::npos);
  // Mode 3 and edge 16 still clash in the settings, so the silence that follows is due to this
  // field and to nothing else.
  model->fsBindingEdge = 1;
  RuleMessageLines four(MsgTable::CstMessageStr);
  EXPECT_FALSE(CheckLayoutRestrictions(items(), facts, 1047, &four));
  EXPECT_TRUE(four.empty());
  // The control whose change starts the replacement depends on the model: 1046 with three
  // positions, 2189 with four. The staple combo, 1047, is not such a control, as its changes are
  // warned about and not corrected.
  EXPECT_FALSE(BuiltinChangeControl(model, 1046));
  EXPECT_TRUE(BuiltinChangeControl(model, 2189));
  model->fsBindingEdge = 0;
  EXPECT_TRUE(BuiltinChangeControl(model, 1046));
  EXPECT_FALSE(BuiltinChangeControl(model, 1047));
}

// The line a finishing change warns with is the changed control's own: the
// staple mode's block for the staple combo, the punch mode's for the punch
// combo, none for another control.
TEST_F(BuiltinChecks, BindingLineOfTheChangedFinishingControl) {
  const ModelInfo* m = uiproc_model_info();
  // Reads the warning slot for edge 16 straight from the table, entry 5 of the row with the given
  // mode. A mode that is not in the table gives 0, which the asserts below turn into a clear
  // failure.
  const auto cst_at_right_edge = [](const FinishingItem* table, int32_t value) {
    for (const FinishingItem& row : table_rows(table))
      if (row.head.nValue == value) return row.nFinishPos[4 * 1 + 1];  // blocks of 15, 16, 17
    return 0;
  };
  // Staple mode 3 and punch mode 4 both clash with edge 16 at the same time. The settings stay the
  // same for all cases, so the changed control alone can explain which line appears.
  dev_.nStapleMode = 3;
  dev_.nPunchNum = 4;
  dev_.nBinding = 16;
  const int32_t staple_slot = cst_at_right_edge(m->pStaple.get(), 3);
  const int32_t punch_slot = cst_at_right_edge(m->pHolePunch.get(), 4);
  ASSERT_NE(staple_slot, 0);
  ASSERT_NE(punch_slot, 0);
  // If both slots had the same text, finding it would not tell which control's block was used.
  ASSERT_NE(cst(staple_slot), cst(punch_slot));
  // The edge control, 1046, expects slot 0: changing the edge is handled by the replacement
  // question and adds no warning line here.
  const struct {
    int32_t control, slot;
  } cases[] = {{1047, staple_slot}, {1050, punch_slot}, {1046, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    RuleMessageLines warning(MsgTable::CstMessageStr);
    EXPECT_EQ(AppendBindingFinishMessage(m, dev_, c.control, warning), c.slot != 0);
    if (c.slot)
      EXPECT_NE(warning.shown().find(cst(c.slot)), std::u16string::npos) << platform::to_utf8(warning.shown());
    else
      EXPECT_TRUE(warning.empty()) << platform::to_utf8(warning.shown());
  }
}

// A fixed binding edge keeps the user's staple position whatever else
// changes: only a new edge replaces it.
TEST_F(BuiltinChecks, OnlyANewBindingEdgeReplacesTheStaplePosition) {
  const struct {
    const char* what;
    int32_t changed;
    bool replaced;
  } rows[] = {
      {"the edge changed", 1046, true},
      {"orientation changed", 1020, false},
      {"N-up changed", 1025, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    for (ConstraintItem& it : items()) it.nPending = -1;
    // Each row starts from the same clash, mode 3 at edge 16 with stapling on. The changed control
    // is the one difference, so a row that expects no replacement shows that the clash by itself
    // is not enough.
    dev_ = default_oemdev();
    dev_.bStaple = 1;
    dev_.nStapleMode = 3;  // 1 staple, top left
    dev_.nBinding = 16;    // the right edge
    RuleMessageLines change(MsgTable::ChgMessageStr);
    std::vector<ChangeListEntry> list;
    // The result, the message and the list must agree: either all three report a replacement or
    // none does.
    EXPECT_EQ(CheckBuiltinChanges(items(), uiproc_model_info(), dev_, r.changed, change, list), r.replaced);
    EXPECT_EQ(change.empty(), !r.replaced);
    // The list is searched and not compared whole, because other entries may stand beside the one
    // for the staple combo. That entry must carry the new mode, 4.
    const bool staple_listed = std::any_of(list.begin(), list.end(), [](const ChangeListEntry& e) {
      return e.nCtrlId == 1047 && e.nValue == 4;
    });
    EXPECT_EQ(staple_listed, r.replaced);
  }
}

// Check-box entries of a change list are written and shown ticked or not.
TEST_F(BuiltinChecks, ChangeListShowsCheckBoxValues) {
  ASSERT_TRUE(CreateWindowExW(0, WC_BUTTONW, u"", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 0, 20, 20, dialog_.get(),
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(2266)), nullptr, nullptr));
  // A table with one item, so index 0 is valid and 1 is the first that is not. The last member of
  // a change list entry is this index.
  ConstraintItemTable table(1);
  table[0].nWidth = kWidthInt32;
  // Starts at -1 so that writing 0 and writing 1 both show as a change. The entry addresses the
  // field as raw bytes together with a width.
  int32_t field = -1;
  auto* at = reinterpret_cast<std::byte*>(&field);
  // The 1 comes first so that the box is ticked when 0 is applied; the other way round, unticking
  // would prove nothing.
  for (int32_t value : {1, 0}) {
    EXPECT_TRUE(ApplyChangeList(dialog_.get(), table, {{2266, at, kWidthInt32, value, 0}}));
    EXPECT_EQ(field, value);
    EXPECT_EQ(IsDlgButtonChecked(dialog_.get(), 2266), value ? BST_CHECKED : BST_UNCHECKED);
  }
  EXPECT_FALSE(ApplyChangeList(dialog_.get(), table, {{2266, at, kWidthInt32, 1, 1}})) << "no such item";
  // The entry with the bad index asked for 1, so a field still at 0 shows that it was skipped and
  // not written before the failure was noticed.
  EXPECT_EQ(field, 0);
}

// One or two rows per icon: settings in, the balloon's line out.
TEST_F(BuiltinChecks, ComputedBalloonRows) {
  auto* model = const_cast<ModelInfo*>(uiproc_model_info());
  // Row setters change these three fields of the shared model, so the values are kept for
  // restoring before each row and at the end.
  const int32_t saved_overlay = model->fsOverlay_DlgType;
  const int32_t saved_email = model->fsEmailNotify;
  const int32_t saved_black = model->fsPrintWithBlack;
  // The custom paper dialog's list of papers is a list box.
  HWND papers = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                dialog_.get(), reinterpret_cast<HMENU>(intptr_t{1547}), nullptr, nullptr);
  // Nine entries, one short of the limit. The row that adds the tenth never removes it, so the row
  // for nine papers has to stay ahead of it in the table.
  for (int i = 0; i < 9; ++i) SendMessageW(papers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"User paper"));
  HWND email = CreateWindowExW(0, WC_EDITW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, dialog_.get(),
                               reinterpret_cast<HMENU>(intptr_t{1218}), nullptr, nullptr);
  // The row setters capture this object by reference, and the facts point at it, so a setter's
  // changes are seen without rebuilding the facts.
  PageWorkData work{};
  HostFormList forms;
  DevFormList dev_forms;
  // The watermark dialog's list: shared entries first, then private ones.
  HWND watermarks = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 20, 20, dialog_.get(),
                                    reinterpret_cast<HMENU>(intptr_t{IDC_WATERMARK_DIALOG_LIST}), nullptr, nullptr);
  std::vector<WMarkListItem> entries;
  // Builds a watermark list with the shared entries in front: with 2 shared and 2 own, index 1 is
  // shared and index 3 is own. A selection of -1 leaves nothing selected. The mode goes into the
  // page flags, where 0x60 counts as different from 0x20 for icon 2547.
  auto list_watermarks = [&](BalloonFacts& f, int shared, int own, int selected, BYTE mode) {
    f.dialog = dialog_.get();
    work.bPageFlags = mode;
    // The list box will hold the addresses of these elements, so the vector gets its full size
    // before any address is taken. It may be refilled for the next row only because the row loop
    // empties the list box first.
    entries.assign(static_cast<size_t>(shared + own), WMarkListItem{});
    for (int i = 0; i < shared + own; ++i) {
      entries[static_cast<size_t>(i)].bPublic = i < shared ? 1 : 0;
      SendMessageW(watermarks, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Watermark"));
      SendMessageW(watermarks, LB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&entries[static_cast<size_t>(i)]));
    }
    SendMessageW(watermarks, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  };
  // A row's setter changes just what differs from the starting state of the loop below. The
  // expected line is evaluated when the table is built, before the test overwrites a slot further
  // down.
  struct Row {
    const char* what;
    int32_t icon;
    std::function<void(BalloonFacts&)> set;
    std::u16string line;
  };
  // Written out in full because this line is formatted from slot 164 with two numbers, 600 and 18,
  // and no slot holds the finished text.
  const std::u16string notice = u"At 600 dpi the watermark text is reduced to 18 points.";
  // Limits are tested on both sides. Favourites stop at 20 shared and 30 private, watermarks at 30
  // shared and 20 private, so the two are swapped. Slot 21 goes with the limit of 20 and slot 22
  // with the limit of 30 in both. For icon 2219 in shared mode wWmkListPos decides and not the
  // selection: with entry 0 selected and position 3 of a list with 2 shared entries, the answer is
  // the one for an own entry.
  const std::vector<Row> rows = {
      {"2216 fit notice", 2216, [](BalloonFacts& f) { f.fit = {600, 18}; }, notice},
      {"2216 one number 0, booklet", 2216, [this](BalloonFacts& f) { f.fit = {600, 0}; dev_.nDuplex = 3; }, tip(154)},
      {"2216 neither", 2216, [](BalloonFacts&) {}, u""},
      {"1219 no sheet data", 1219, [](BalloonFacts& f) { f.work = nullptr; }, tip(158)},
      {"1219 no form list", 1219, [](BalloonFacts&) {}, tip(158)},
      {"1219 empty list", 1219, [&](BalloonFacts& f) { model->fsOverlay_DlgType = 1; work.pFormList = &forms; (void)f; }, tip(158)},
      {"1219 a form, booklet", 1219,
       [&](BalloonFacts&) {
         // The dialog type is paired with the kind of list: the rows give type 1 a HostFormList
         // and type 0 a DevFormList. One form is enough to get past slot 158, after which the
         // booklet setting gives slot 157.
         model->fsOverlay_DlgType = 1;
         forms.nodes.emplace_back();
         work.pFormList = &forms;
         dev_.nDuplex = 4;
       },
       tip(157)},
      {"1219 empty device list", 1219, [&](BalloonFacts&) { model->fsOverlay_DlgType = 0; work.pFormList = &dev_forms; }, tip(158)},
      {"1219 type 2", 1219, [&](BalloonFacts&) { model->fsOverlay_DlgType = 2; work.pFormList = &forms; }, tip(158)},
      {"3105 switch without forms", 3105,
       [&](BalloonFacts&) {
         // No form list is set here, as the loop leaves pFormList null. Icon 3105 then reports
         // that the overlay switch is on with nothing to switch to.
         model->fsOverlay_DlgType = 2;
         dev_.bOverlay_Switch = 1;
         dev_.nOverlay_Switch_op = 1;
       },
       tip(323)},
      {"1399 1-sided", 1399, [this](BalloonFacts&) { dev_.nDuplex = 1; }, tip(91)},
      {"1399 same binding", 1399, [this](BalloonFacts&) { dev_.nDuplex = 2; dev_.bBindingSame = 1; }, tip(90)},
      {"1153 booklet with both covers", 1153,
       [this](BalloonFacts&) { dev_.nDuplex = 3; dev_.bFrontCover = 1; dev_.bBackCover = 1; }, tip(131)},
      {"1153 booklet, no front cover", 1153,
       [this](BalloonFacts&) { dev_.nDuplex = 3; dev_.bFrontCover = 0; dev_.bBackCover = 1; }, u""},
      {"2262 always", 2262, [](BalloonFacts&) {}, tip(303)},
      {"2523 connection", 2523, [](BalloonFacts& f) { f.bConnection = true; }, tip(311)},
      {"1234 not computed", 1234, [](BalloonFacts&) {}, u""},
      {"1548 nine papers", 1548, [this](BalloonFacts& f) { f.dialog = dialog_.get(); }, u""},
      {"1548 ten papers", 1548,
       [&](BalloonFacts& f) {
         // The starting facts name no dialog, so a row that depends on a control's content or
         // state has to supply it.
         f.dialog = dialog_.get();
         SendMessageW(papers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tenth"));
       },
       tip(292)},
      {"2221 one match for all", 2221,
       [this](BalloonFacts&) {
         dev_.ColorAdjustMFP.nMatchSettings = 1;
         dev_.ColorAdjustMFP.nMatchType = 0;
       },
       tip(270)},
      {"2260 spreadsheet job", 2260, [](BalloonFacts& f) { f.bExcelJob = true; }, tip(41)},
      {"1297 spreadsheet job, resolution locked", 1297,
       [](BalloonFacts& f) { f.bExcelJob = f.bResolutionLocked = true; }, u""},
      {"2501 e-mail enabled", 2501,
       [&](BalloonFacts& f) {
         f.dialog = dialog_.get();
         model->fsEmailNotify = 1;
         // The window keeps its enabled state between rows, so this row and the next both set it
         // explicitly. It is the one difference between them.
         EnableWindow(email, TRUE);
       },
       tip(301)},
      {"2501 e-mail disabled", 2501,
       [&](BalloonFacts& f) {
         f.dialog = dialog_.get();
         model->fsEmailNotify = 1;
         EnableWindow(email, FALSE);
       },
       u""},
      {"1154 uncollated transparencies", 1154,
       [this](BalloonFacts&) {
         // This row and the two after it share source and copies. Changing the media type from 265
         // to 257, or turning collation on, is enough to silence the line. The media type is set
         // in both places so that they agree.
         dev_.nDefaultSource.set(7);
         dev_.nMediaType.set(265);
         dev_.PTInfoAuto.nPaperType2.set(265);
         dev_.bCollate = 0;
         dev_.nCopies.set(2);
       },
       tip(132)},
      {"1154 uncollated plain paper", 1154,
       [this](BalloonFacts&) {
         dev_.nDefaultSource.set(7);
         dev_.nMediaType.set(257);
         dev_.PTInfoAuto.nPaperType2.set(257);
         dev_.bCollate = 0;
         dev_.nCopies.set(2);
       },
       u""},
      {"1154 collated", 1154,
       [this](BalloonFacts&) {
         dev_.nDefaultSource.set(7);
         dev_.nMediaType.set(265);
         dev_.PTInfoAuto.nPaperType2.set(265);
         dev_.bCollate = 1;
         dev_.nCopies.set(2);
       },
       u""},
      {"1927 user, shared entry", 1927,
       [](BalloonFacts& f) { f.favourites = {1, 0, FavouriteEntryKind::Shared, false, 0}; }, tip(20)},
      {"1927 user, own entry", 1927,
       [](BalloonFacts& f) { f.favourites = {25, 1, FavouriteEntryKind::Private, false, 0}; }, u""},
      {"1927 user, nothing selected", 1927, [](BalloonFacts& f) { f.favourites = {1, 0, FavouriteEntryKind::None, false, 0}; }, u""},
      {"1927 admin, private entry, 20 shared", 1927,
       [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {20, 1, FavouriteEntryKind::Private, false, 0}; }, tip(21)},
      {"1927 admin, private entry, 19 shared", 1927,
       [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {19, 1, FavouriteEntryKind::Private, false, 0}; }, u""},
      {"1927 admin, private entry asked to be shared", 1927,
       [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {20, 1, FavouriteEntryKind::Private, false, 1}; }, u""},
      {"1927 admin, shared entry, 30 private", 1927,
       [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {1, 30, FavouriteEntryKind::Shared, false, 0}; }, tip(22)},
      {"1927 admin, shared entry, 29 private", 1927,
       [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {1, 29, FavouriteEntryKind::Shared, false, 0}; }, u""},
      {"1929 selected, 20 shared", 1929,
       [](BalloonFacts& f) { f.favourites = {20, 0, FavouriteEntryKind::Private, false, 0}; }, tip(4)},
      {"1929 selected, 19 shared", 1929,
       [](BalloonFacts& f) { f.favourites = {19, 0, FavouriteEntryKind::Private, false, 0}; }, u""},
      {"1929 nothing selected", 1929, [](BalloonFacts& f) { f.favourites = {20, 0, FavouriteEntryKind::None, false, 0}; }, u""},
      {"1995 user", 1995, [](BalloonFacts&) {}, tip(20)},
      {"1995 admin, 30 private", 1995, [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {20, 30, FavouriteEntryKind::None, false, 0}; }, tip(22)},
      {"1995 admin, 20 shared", 1995, [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {20, 29, FavouriteEntryKind::None, false, 0}; }, tip(21)},
      {"1995 admin, room for both", 1995, [](BalloonFacts& f) { f.bAdmin = true; f.favourites = {19, 29, FavouriteEntryKind::None, false, 0}; }, u""},
      {"2563 options fixed", 2563, [](BalloonFacts& f) { f.bFavouriteOptionsFixed = true; }, tip(170)},
      {"2563 options free", 2563, [](BalloonFacts&) {}, tip(171)},
      {"2222 web utility off, no address", 2222, [this](BalloonFacts& f) { options_.Vistaweb = 0; f.options = &options_; }, tip(282)},
      {"2222 web utility off, an address", 2222,
       [&](BalloonFacts& f) {
         options_.Vistaweb = 0;
         f.options = &options_;
         // One character makes the address non-empty; the rest of the buffer is zero from the
         // initialization. The loop clears it again for the next row.
         work.szDeviceAddress[0] = '1';
       },
       u""},
      {"2222 web utility on", 2222, [this](BalloonFacts& f) { options_.Vistaweb = 1; f.options = &options_; }, u""},
      {"2222 no device options", 2222, [](BalloonFacts&) {}, u""},
      {"2354 colour with black printing", 2354,
       [&](BalloonFacts&) {
         model->fsPrintWithBlack = 1;
         dev_.nColorMode = 2;
       },
       tip(271)},
      // The watermark dialog: mode 0x20 is the shared mode, 0x40 another.
      {"2217 admin, both lists full", 2217,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 30, 20, 0, 0x20); }, tip(182)},
      {"2217 admin, room for a shared one", 2217,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 29, 20, 0, 0x20); }, u""},
      {"2217 admin, room for a private one", 2217,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 30, 19, 0, 0x20); }, u""},
      {"2217 user, 20 private", 2217, [&](BalloonFacts& f) { list_watermarks(f, 0, 20, 0, 0x20); }, tip(183)},
      {"2217 user, 19 private, shared full", 2217, [&](BalloonFacts& f) { list_watermarks(f, 30, 19, 0, 0x20); }, u""},
      {"2218 user, own entry, shared mode", 2218, [&](BalloonFacts& f) { list_watermarks(f, 2, 2, 3, 0x20); }, tip(184)},
      {"2218 user, own entry, other mode", 2218, [&](BalloonFacts& f) { list_watermarks(f, 2, 2, 3, 0x40); }, u""},
      {"2218 admin, own entry, shared mode", 2218,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 2, 2, 3, 0x20); }, u""},
      {"2218 user, shared entry", 2218, [&](BalloonFacts& f) { list_watermarks(f, 2, 2, 1, 0x60); }, tip(185)},
      {"2218 nothing selected", 2218, [&](BalloonFacts& f) { list_watermarks(f, 2, 2, -1, 0x20); }, u""},
      {"2547 user, own entry, shared mode", 2547, [&](BalloonFacts& f) { list_watermarks(f, 1, 1, 1, 0x20); }, tip(151)},
      {"2547 user, own entry, mode bits 0x60", 2547, [&](BalloonFacts& f) { list_watermarks(f, 1, 1, 1, 0x60); }, u""},
      {"2547 user, shared entry", 2547, [&](BalloonFacts& f) { list_watermarks(f, 1, 1, 0, 0x20); }, u""},
      {"2547 admin, own entry", 2547,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 1, 1, 1, 0x20); }, u""},
      {"2219 user", 2219, [&](BalloonFacts& f) { list_watermarks(f, 0, 0, -1, 0); }, tip(20)},
      {"2219 admin, nothing selected", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 30, 20, -1, 0x20); }, u""},
      {"2219 admin, shared entry at the list position", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 2, 2, 0, 0x20); dev_.wWmkListPos = 1; },
       tip(186)},
      {"2219 admin, own entry at the list position, 20 private", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 2, 20, 0, 0x20); dev_.wWmkListPos = 3; },
       tip(21)},
      {"2219 admin, own entry at the list position, 19 private", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 2, 19, 0, 0x20); dev_.wWmkListPos = 3; },
       u""},
      {"2219 admin, list position past the list", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 2, 2, 0, 0x20); dev_.wWmkListPos = 9; }, u""},
      {"2219 admin, other mode, 30 shared", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 30, 0, 0, 0x40); }, tip(22)},
      {"2219 admin, other mode, 29 shared", 2219,
       [&](BalloonFacts& f) { f.bWatermarkAdmin = true; list_watermarks(f, 29, 20, 29, 0); }, u""},
  };
  // All state the setters can touch through dev_, the work data, the forms and the model is put
  // back first, so rows do not depend on each other there. Duplex 2 is a neutral base, neither
  // one-sided nor a booklet.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    dev_ = default_oemdev();
    dev_.nDuplex = 2;
    // Has to come before the setter, because the old items still point at entries the setter is
    // about to replace.
    SendMessageW(watermarks, LB_RESETCONTENT, 0, 0);
    work.bPageFlags = 0;
    forms.nodes.clear();
    work.pFormList = nullptr;
    work.szDeviceAddress[0] = '\0';
    model->fsOverlay_DlgType = saved_overlay;
    model->fsEmailNotify = saved_email;
    model->fsPrintWithBlack = saved_black;
    // The facts hold pointers to the live objects and the fit notice starts empty. The setter then
    // works on these facts and on the objects behind them.
    BalloonFacts f{model, &dev_, &work, false, true, {}};
    r.set(f);
    EXPECT_EQ(ComputedBalloonLine(r.icon, f), r.line) << platform::to_utf8(ComputedBalloonLine(r.icon, f));
  }
  model->fsOverlay_DlgType = saved_overlay;
  model->fsEmailNotify = saved_email;
  // 2354 heads its balloon once.
  model->fsPrintWithBlack = 1;
  dev_.nColorMode = 2;
  // With this argument the heading, slot 1, is put in front of the first line and the count goes
  // to 1, so the second call returns the line alone. The row table calls without it and therefore
  // expects no heading.
  uint8_t headings = 0;
  BalloonFacts black{model, &dev_, &work, false, true, {}};
  EXPECT_EQ(ComputedBalloonLine(2354, black, &headings), tip(1) + tip(271));
  EXPECT_EQ(headings, 1);
  EXPECT_EQ(ComputedBalloonLine(2354, black, &headings), tip(271));
  model->fsPrintWithBlack = saved_black;
  // Slot 164 asking for a text is shown as it stands, cut to 290 characters.
  auto* tips = const_cast<MsgStrTable*>(message_table(MsgTable::ToolChipStr));
  // The slot belongs to the shared table and is overwritten twice below. Its text is kept here and
  // written back after the last check.
  const std::u16string kept = tips->slot[164];
  const std::u16string odd = u"%s " + std::u16string(300, u'x');
  platform::copy_to_fixed(std::span<char16_t>(tips->slot[164]), odd);
  BalloonFacts f{model, &dev_, &work, false, true, {600, 18}};
  // The format wants a text while the notice has only numbers, so it must not be formatted. The
  // expected value is read back from the slot and not from the 303-character source, because the
  // copy into the slot may itself have been cut.
  EXPECT_EQ(ComputedBalloonLine(2216, f), std::u16string(tips->slot[164]).substr(0, 290));
  // Two large numbers carry a long format past 290 characters.
  platform::copy_to_fixed(std::span<char16_t>(tips->slot[164]), std::u16string(280, u'y') + u"%d %d");
  // The format is 285 characters long and fits, but the result would be 280 + 10 + 1 + 10 = 301.
  // Cut to 290, it ends right after the first number, so the length has to be limited after the
  // numbers are in.
  f.fit = {2000000000, 1999999999};
  EXPECT_EQ(ComputedBalloonLine(2216, f), (std::u16string(280, u'y') + u"2000000000 1999999999").substr(0, 290));
  platform::copy_to_fixed(std::span<char16_t>(tips->slot[164]), kept);

  // On the dialog: a listed icon the dialog has shows its balloon with the
  // line appended; one it lacks is left alone.
  for (int id : {1399, 2262})
    CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, dialog_.get(),
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  dev_ = default_oemdev();
  dev_.nDuplex = 1;
  for (int id : {1154})
    CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, dialog_.get(),
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  // Sets up the uncollated transparency case for icon 1154, which has a side effect besides its
  // line: interleaving is switched off in the settings. For that reason bOHP and the allowed flag
  // both start switched on.
  dev_.nDefaultSource.set(7);
  dev_.nMediaType.set(265);
  dev_.PTInfoAuto.nPaperType2.set(265);
  dev_.bCollate = 0;
  dev_.nCopies.set(3);
  dev_.bOHP = 1;
  ohp_interleave_allowed() = true;
  // One record more than the icons named, so the update also meets a record without an icon of its
  // own. Record 0 already has text, to show that the computed line is added on a new line and does
  // not replace it.
  std::vector<StopIconRec> table(5);
  table[3].nIconId = 1154;
  table[0].nIconId = 1399;
  platform::copy_to_fixed(std::span<char16_t>(table[0].szTip), std::u16string_view(u"Rule line"));
  table[1].nIconId = 2262;
  table[2].nIconId = 2264;  // not on this dialog
  // The settings are passed twice: inside the facts for reading, and as the last argument for the
  // change to bOHP.
  UpdateComputedBalloons(dialog_.get(), table, {model, &dev_, &work, false, true, {}}, &dev_);
  EXPECT_TRUE(table[0].bShow);
  EXPECT_EQ(std::u16string(table[0].szTip), u"Rule line\r\n" + tip(91));
  EXPECT_TRUE(table[1].bShow);
  EXPECT_EQ(std::u16string(table[1].szTip), tip(303));
  EXPECT_FALSE(table[2].bShow);
  EXPECT_TRUE(table[3].bShow);
  EXPECT_EQ(dev_.bOHP, 0) << "transparency interleaving turned off";
  EXPECT_FALSE(ohp_interleave_allowed());
  // With collation on, the cause is gone. The allowed flag is expected to return by itself,
  // whereas bOHP is set again by the test, and the update must leave it alone.
  dev_.bCollate = 1;
  dev_.bOHP = 1;
  UpdateComputedBalloons(dialog_.get(), table, {model, &dev_, &work, false, true, {}}, &dev_);
  EXPECT_EQ(dev_.bOHP, 1);
  EXPECT_TRUE(ohp_interleave_allowed());

  // 2218 names a shared watermark only on an icon no rule has shown; its
  // user's own watermark in the shared mode it adds to the rules' lines.
  CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, dialog_.get(),
                  reinterpret_cast<HMENU>(intptr_t{2218}), nullptr, nullptr);
  for (const auto& [selected, shown, tip_text] :
       {std::tuple{0, true, std::u16string(u"Rule line")}, std::tuple{0, false, tip(185)},
        std::tuple{1, true, u"Rule line\r\n" + tip(184)}}) {
    SCOPED_TRACE(selected);
    // The previous case's items point at entries about to be replaced, so they are removed first.
    SendMessageW(watermarks, LB_RESETCONTENT, 0, 0);
    BalloonFacts f{model, &dev_, &work, false, true, {}};
    list_watermarks(f, 1, 1, selected, 0x20);
    std::vector<StopIconRec> icons(2);
    icons[0].nIconId = 2218;
    // Says whether a rule has shown the icon before the update. With entry 0, the shared one, this
    // makes the difference: shown keeps the rule's text unchanged, not shown gives slot 185.
    icons[0].bShow = shown ? 1 : 0;
    if (shown) platform::copy_to_fixed(std::span<char16_t>(icons[0].szTip), std::u16string_view(u"Rule line"));
    UpdateComputedBalloons(dialog_.get(), icons, f, &dev_);
    EXPECT_TRUE(icons[0].bShow);
    EXPECT_EQ(std::u16string(icons[0].szTip), tip_text);
  }
}


// The same checks through the DoConstraints export on a document sheet of the
// tarvin model on a real printer, whose spool set-up, advanced-features item
// and zoom decide the poster check.
class BuiltinChecksOnSheet : public SheetPrinterTest {
 protected:
  // The printer is opened before the dialog because the page data the dialog refers to belongs to
  // the sheet. The steps end with the bind call, which needs the combos and the page pointer in
  // place.
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // An ASSERT inside a helper only leaves the helper. This wrapper makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(open_printer());
    live_ = default_oemdev();
    doc_->doc.DevOpt.DisplayConstMsg = 1;
    // The name field holds a number cast to a pointer and not the address of a string. The item's
    // Sel is the advanced-features state, where 1 means off.
    host_items_[1].pName = reinterpret_cast<LPWSTR>(kCoreAdvPrintItemName);
    cp_.pDrvOptItems = host_items_;
    cp_.cDrvOptItems = 2;
    // The dialog procedure handles nothing itself; it returns true for WM_INITDIALOG and leaves
    // the other messages to the default handling.
    dialog_.reset(CreateDialogParamW(folder_module_.get(), MAKEINTRESOURCEW(100), nullptr,
                                     [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0));
    ASSERT_TRUE(dialog_);
    SetWindowLongPtrW(dialog_.get(), GWLP_ID, 101);
    add_layout_combos(dialog_.get());
    // DoConstraints is given the dialog and not the sheet, so the page data travels with the
    // window. It must be stored before the first call.
    SetWindowLongPtrW(dialog_.get(), DWLP_USER, reinterpret_cast<LONG_PTR>(&page_));
    // A first argument of 1 binds the items to the dialog; call() passes 0, which evaluates them.
    // Boxes from the binding are dropped so tests start with an empty record.
    ASSERT_EQ(DoConstraints(1, dialog_.get(), nullptr, 0, -1), kConstraintsBound);
    platform::clear_message_box_calls();
  }
  void TearDown() override {
    // The dialog holds a pointer to page_, so it is destroyed before the base class takes the
    // sheet down.
    dialog_.reset();
    platform::clear_message_box_calls();
    SheetPrinterTest::TearDown();
  }
  static ConstraintItem& item(std::string_view feature) {
    ConstraintItemTable& table = *uiproc_tables().constraint_items;
    const int at = find_constraint_item(table, feature);
    EXPECT_GE(at, 0) << feature;
    return table[static_cast<size_t>(at)];
  }
  static bool disabled(std::u16string_view key) {
    return IsOptionDisabled(item("Nup_op"), static_cast<size_t>(OptionKeyToIndex(key, item("Nup_op"))));
  }
  int call(WORD changed) { return DoConstraints(0, dialog_.get(), nullptr, changed, -1); }

  OPTITEM host_items_[2]{};
  UniqueHwnd dialog_;
};

TEST_F(BuiltinChecksOnSheet, PosterRefusedBySpoolSetUpAndZoom) {
  struct Row {
    const char* what;
    DWORD attributes;
    bool features_off;
    bool scale_auto;
    int slot;  // 0: accepted
  };
  // The same three reasons as in the direct layout test, but produced by their real sources: the
  // printer's attributes, the host's option item and the zoom field. The last row has none of them
  // and must be accepted.
  const Row rows[] = {
      {"raw-only printer", PRINTER_ATTRIBUTE_RAW_ONLY, false, true, 71},
      {"advanced features off", 0, true, true, 70},
      {"manual zoom", 0, false, false, 72},
      {"automatic zoom", 0, false, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NO_FATAL_FAILURE(set_attributes(r.attributes));
    host_items_[1].Sel = r.features_off ? 1 : 0;
    live_ = default_oemdev();
    live_.bScaleAuto = r.scale_auto;
    ASSERT_EQ(call(0), kConstraintsAccepted);
    // No poster is chosen yet, so the pass is accepted, but the options that would be refused are
    // already marked.
    EXPECT_EQ(disabled(u"3x3"), r.slot != 0) << "the first pass clears the flags, its flag step marks them again";
    platform::clear_message_box_calls();
    live_.bNup = 1;
    live_.nNup = static_cast<BYTE>(OptionIndexToValue(item("Nup_op"), OptionKeyToIndex(u"3x3", item("Nup_op"))));
    // Guards the set-up: the field must hold the option's value, 8 for 3x3, for the following
    // refusal to mean anything.
    ASSERT_EQ(live_.nNup, 8);
    if (!r.slot) {
      EXPECT_EQ(call(1025), kConstraintsAccepted);
      EXPECT_TRUE(boxes().empty());
      for (auto key : {u"2x2", u"3x3", u"4x4"}) EXPECT_FALSE(disabled(key)) << platform::to_utf8(key);
      continue;
    }
    EXPECT_EQ(call(1025), kConstraintsRefused);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(cst(r.slot)), std::u16string::npos) << platform::to_utf8(boxes()[0]);
    for (auto key : {u"2x2", u"3x3", u"4x4"}) EXPECT_TRUE(disabled(key)) << platform::to_utf8(key);
  }
  // The attributes belong to the printer and not to a row, so the last row's setting is replaced
  // with none.
  ASSERT_NO_FATAL_FAILURE(set_attributes(0));
}

TEST_F(BuiltinChecksOnSheet, NewBindingEdgeAsksOnlyWithStapleOn) {
  struct Row {
    const char* what;
    bool staple_on;
    std::vector<int> answers;
    int result;
    int staple_after;
  };
  const Row rows[] = {
      {"staple on, Yes", true, {IDYES}, kConstraintsAccepted, 4},
      {"staple on, No", true, {IDNO}, kConstraintsDeclined, 3},
      {"staple off: silently", false, {}, kConstraintsAccepted, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    live_ = default_oemdev();
    live_.nStapleMode = 3;
    live_.nBinding = 15;
    for (ConstraintItem& it : *uiproc_tables().constraint_items) it.nPending = -1;
    // Starts each row without a selection, so a mode 4 left by an accepted row cannot be mistaken
    // for this row's result.
    SendDlgItemMessageW(dialog_.get(), 1047, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ASSERT_EQ(call(0), kConstraintsAccepted);
    // The combo's state after the first pass is noted because a declined change must leave it as
    // it was, whatever that pass put there.
    const int shown_before = selected_staple(dialog_.get());
    platform::clear_message_box_calls();
    live_.bStaple = r.staple_on;
    live_.nBinding = 16;
    platform::queue_message_box_answers(r.answers);
    EXPECT_EQ(call(1046), r.result);
    EXPECT_EQ(live_.nStapleMode, r.staple_after);
    EXPECT_EQ(selected_staple(dialog_.get()), r.result == kConstraintsAccepted ? 4 : shown_before) << "the combo follows the field";
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), r.staple_on ? 1u : 0u);
    if (r.staple_on) {
      EXPECT_EQ(shown[0].rfind(chg(1).substr(0, 20), 0), 0u) << platform::to_utf8(shown[0]);
      EXPECT_NE(shown[0].find(chg(110)), std::u16string::npos) << platform::to_utf8(shown[0]);
      // The type also carries icon and default-button bits; the mask keeps the buttons, which must
      // be Yes and No for the queued answers to fit.
      EXPECT_EQ(platform::message_box_calls()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    }
  }
}


// Stands in for the sheet's real favourites: none shared, 30 private, nothing selected. An
// administrator then meets the private limit, slot 22, while another user gets slot 20.
FavouriteFacts thirty_private(HWND, SheetHandle) { return {0, 30, FavouriteEntryKind::None, false, 0}; }

// The pass fills the favourite rows from the sheet's favourite facts and the
// printer's administrator answer, and 2563 from the lock of its item.
TEST_F(BuiltinChecksOnSheet, PassFillsFavouriteAndOptionsBalloons) {
  for (int id : {1995, 2563})
    CreateWindowExW(0, WC_BUTTONW, u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 14, 14, dialog_.get(),
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  const FavouriteFactsSource kept = SetFavouriteFactsSource(thirty_private);
  ASSERT_EQ(call(0), kConstraintsAccepted);
  SetFavouriteFactsSource(kept);
  // Returns a copy of the record with this icon. The search result is used without a check, so the
  // id has to be in the table.
  const auto row = [](int id) {
    return *std::find_if(stop_icon_table().begin(), stop_icon_table().end(),
                         [id](const StopIconRec& r) { return r.nIconId == id; });
  };
  // Whether the account is an administrator depends on the printer, so the expected slot is chosen
  // from what the pass found out.
  const bool admin = constraint_call_facts().bPrinterAdmin;
  EXPECT_EQ(row(1995).bShow, 1);
  EXPECT_NE(std::u16string(row(1995).szTip).find(tip(admin ? 22 : 20)), std::u16string::npos)
      << platform::to_utf8(row(1995).szTip);
  EXPECT_NE(std::u16string(row(2563).szTip).find(tip(171)), std::u16string::npos) << platform::to_utf8(row(2563).szTip);
  // The icon table is shared by the tests, so its texts and flags are cleared again. The comma
  // joins both assignments into the loop's single statement.
  for (StopIconRec& r : stop_icon_table()) r.bShow = 0, r.szTip[0] = u'\0';
}

// The pass hands the computed balloons what the sheet and its dialog hold:
// the page work data with the device address, the sheet's device options,
// the watermark fit notice, the dialog's own controls and the item locks.
TEST_F(BuiltinChecksOnSheet, PassGivesTheComputedBalloonsTheSheetsFacts) {
  for (int id : {1154, 1548, 2216, 2222, 2260, 2563})
    CreateWindowExW(0, WC_BUTTONW, u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 14, 14, dialog_.get(),
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  HWND papers = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog_.get(),
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(1547)), nullptr, nullptr);
  ASSERT_TRUE(papers);
  const auto row = [](int id) -> StopIconRec& {
    return *std::find_if(stop_icon_table().begin(), stop_icon_table().end(),
                         [id](const StopIconRec& r) { return r.nIconId == id; });
  };
  // Both conditions count: text left in a record that is not shown does not satisfy it.
  const auto says = [&](int id, const std::u16string& text) {
    return row(id).bShow && std::u16string(row(id).szTip).find(text) != std::u16string::npos;
  };
  const auto pass = [&] {
    // Cleared before every call so that a text found afterwards was written by that call and not
    // by the one before.
    for (StopIconRec& r : stop_icon_table()) r.bShow = 0, r.szTip[0] = u'\0';
    EXPECT_EQ(call(0), kConstraintsAccepted);
  };
  ConstraintItemTable& table = *uiproc_tables().constraint_items;
  // These are references into the shared table, looked up by control id. The locks set through
  // them below are seen by the pass and have to be undone by hand.
  ConstraintItem& ohp = table[static_cast<size_t>(FindConstraintItem(table, 1214))];
  ConstraintItem& favourite = table[static_cast<size_t>(FindConstraintItem(table, 2555))];
  // An empty text would be found in any line, so the checks for these slots would pass or fail
  // without meaning.
  ASSERT_FALSE(tip(282).empty());
  ASSERT_FALSE(tip(292).empty());

  doc_->doc.DevOpt.Vistaweb = 0;
  // The first pass runs with nothing to report from the notice, the locks and the paper list. The
  // second changes them together, so each icon is seen in both states.
  watermark_fit_notice() = {};
  pass();
  EXPECT_TRUE(says(2222, tip(282))) << "no web utility and no address";
  EXPECT_FALSE(says(1548, tip(292)));
  EXPECT_FALSE(says(2216, u"7"));
  EXPECT_FALSE(says(2260, tip(41))) << "not the spreadsheet host, whatever the job control";
  EXPECT_TRUE(says(2563, tip(171)));
  EXPECT_TRUE(ohp_interleave_allowed());

  std::strcpy(doc_->doc.WorkData.szDeviceAddress, "192.0.2.7");
  doc_->doc.dwExcelJobCtrl = 1;
  // Ten entries is the number at which icon 1548 reports a full list; nine is still silent in the
  // balloon test.
  for (int i = 0; i < 10; ++i) SendMessageW(papers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"paper"));
  // Two different digits, so that finding both in the line of icon 2216 shows that each number of
  // the notice arrived.
  watermark_fit_notice() = {7, 9};
  ohp.bLocked = 1;
  favourite.bLocked = 1;
  pass();
  // The locks and the notice are shared state and are undone straight after the pass. The checks
  // below read the icon table, which already holds the result.
  ohp.bLocked = 0;
  favourite.bLocked = 0;
  watermark_fit_notice() = {};
  EXPECT_FALSE(says(2222, tip(282))) << "the device's address is known";
  EXPECT_TRUE(says(1548, tip(292))) << "the dialog's list of custom papers is full";
  EXPECT_TRUE(says(2216, u"7") && says(2216, u"9")) << platform::to_utf8(row(2216).szTip);
  EXPECT_FALSE(says(2260, tip(41)));
  EXPECT_TRUE(says(2563, tip(170))) << "the favourite's options are locked";
  EXPECT_FALSE(ohp_interleave_allowed()) << "the interleave item is locked";
  // The locked item made the pass turn this shared flag off, so it is switched on again for later
  // tests.
  ohp_interleave_allowed() = true;
  for (StopIconRec& r : stop_icon_table()) r.bShow = 0, r.szTip[0] = u'\0';
}

}  // namespace
