// The tarvin 6275's own constraint rules, compiled with its model data: every
// rule names constraint items, option keywords and message slots the driver
// has, and one row per rule group runs the constraint pass over the model's
// items bound to a settings record.
#include "constraint_state.h"
#include "support/temp_root.h"

#include <builtin_state.h>
#include <constraint_engine.h>
#include <constraint_items.h>
#include <message_tables.h>
#include <module_startup.h>
#include <page_tables.h>
#include <uiproc_tables.h>

#include <common/modeldata/constraint_file.h>
#include <common/records/devoption_record.h>
#include <common/tables/default_oemdev.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns the engine's UTF-16 names into UTF-8 for trace and failure messages.
std::string utf8(std::u16string_view s) { return platform::to_utf8(std::u16string(s)); }

// Starts the module on the model's driver directory and gives the tests short ways to write a
// setting, run a pass and read the outcome. The items, rules and message tables are the module's
// own and shared; the settings records and the page window belong to the fixture. A test opens a
// page, resets the settings, sets its values and then runs a pass.
class TarvinRules : public testing_support::RootTest {
 protected:
  void SetUp() override {
    keep_builtin_state();
    module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(module_);
    // Attaching is what fills the tables, so the rule count and the index can be checked only
    // after it. Both checks are fatal, as the tests index by rule number.
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    ASSERT_GT(rules().rule_count(), 0) << "the model's rule file was refused";
    ASSERT_NE(uiproc_tables().rule_index, nullptr);
  }
  void TearDown() override {
    // The window goes first, while the module is still attached. The call facts and the message
    // box log live outside the fixture and would otherwise carry over into the next test.
    dialog_.reset();
    constraint_call_facts() = {};
    platform::clear_message_box_calls();
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }

  // These three return references to the live tables, so a lock or a field set through items() is
  // what the engine itself sees.
  static const ConstraintSet& rules() { return uiproc_tables().constraints; }
  static ConstraintItemTable& items() { return *uiproc_tables().constraint_items; }
  static const RuleIndex& index() { return *uiproc_tables().rule_index; }

  // The first item of feature; fails the test for none.
  static ConstraintItem& item(std::string_view feature) {
    // The empty option asks for the feature alone. The model is passed along because an item's
    // feature name can depend on it.
    const int at = FindItemByFeature(items(), uiproc_model_info(), platform::to_utf16(std::string(feature)), u"");
    EXPECT_GE(at, 0) << feature;
    // Lets the function return a reference after a failed lookup, so the test records the failure
    // and goes on. The object is static and shared by later failed lookups.
    static ConstraintItem none;
    return at < 0 ? none : items()[static_cast<size_t>(at)];
  }
  // Gives the option's position in the item's list, which is what the disabled marks are kept by.
  // It is not the value stored in the record; value_of makes that step.
  static int32_t option_index(std::string_view feature, std::string_view key) {
    const int32_t index = OptionKeyToIndex(platform::to_utf16(std::string(key)), item(feature));
    EXPECT_NE(index, UNKNOWN_OPTION) << feature << " " << key;
    return index;
  }
  // Goes from keyword to index to stored value. Numeric settings take the same path, so "1500" for
  // UserPaper_Width is written as a key too.
  static int32_t value_of(std::string_view feature, std::string_view key) {
    return OptionIndexToValue(item(feature), option_index(feature, key));
  }

  // The settings a row starts from: the model's defaults, bound.
  void reset_settings() {
    // Both records are filled before bind() runs, because some bindings depend on the values in
    // the record.
    dev_ = default_oemdev();
    options_ = default_devoption();
    bind();
  }
  void bind() {
    // Points each item's field into dev_ and options_. The items keep these pointers, so both
    // records must stay in place while passes run. The page window is handed over as well, and so
    // has to be opened before this call.
    BindConstraintFields(uiproc_model_info(), dialog_.get(), 0, &items(), &dev_, &options_, nullptr,
                         uiproc_devoption_table());
  }
  // Writes feature = key into the bound record, as a page does before it
  // calls the engine.
  void set(std::string_view feature, std::string_view key) {
    ConstraintItem& it = item(feature);
    // The fatal check leaves set() but not the test that called it, so a row goes on with the
    // setting unwritten.
    ASSERT_NE(it.pField, nullptr) << feature << " is not bound";
    WriteItemValue(it, it.pField, value_of(feature, key));
    // Rebinding after each write makes the order of a row's settings count: a media type set after
    // the tray goes to the field that belongs to that tray.
    bind();  // some bindings follow the record (media by tray, colour by object)
  }
  // Reads through the item's bound field, so it sees what the engine wrote to the record.
  int32_t get(std::string_view feature) { return ReadItemValue(item(feature).pField, item(feature)); }

  // A page of plain controls: one per item the page shows, and its balloon.
  void open_page(int32_t page) {
    // Replaces the window of the row before, whose child controls go with it.
    dialog_.reset(CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                  nullptr, nullptr));
    ASSERT_TRUE(dialog_);
    // pass() hands the engine a window and no page number, so the page id is stored as the
    // window's own id.
    SetWindowLongPtrW(dialog_.get(), GWLP_ID, page);
    std::set<int32_t> made;
    auto make = [&](LPCWSTR cls, int32_t id, DWORD style) {
      // Ids of 0 or less mean no control. A repeated id is made once: MediaType and its tray
      // variants all use 1003, and the buttons of one feature share a balloon.
      if (id <= 0 || !made.insert(id).second) return;
      // For a child window the menu argument carries the control id, hence the cast.
      CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 20, 20, dialog_.get(),
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    for (const ConstraintItem& it : items()) {
      // An empty feature name marks the end of the items in use.
      if (it.feature.empty()) break;
      if (std::find(it.nPageIds.begin(), it.nPageIds.end(), page) == it.nPageIds.end()) continue;
      switch (it.nType) {
        case kCombo: make(WC_COMBOBOXW, it.nCtrlId, CBS_DROPDOWNLIST); break;
        case kList: make(WC_LISTBOXW, it.nCtrlId, 0); break;
        case kRadio: make(WC_BUTTONW, it.nCtrlId, BS_RADIOBUTTON); break;
        case kEdit: make(WC_EDITW, it.nCtrlId, 0); break;
        case kCheck: make(WC_BUTTONW, it.nCtrlId, BS_CHECKBOX); break;
        default: make(WC_STATICW, it.nCtrlId, 0); break;
      }
      // The balloon icon is made right after its control, on the same page. An item without one
      // has id 0 and is skipped.
      make(WC_STATICW, it.nStopIconId, 0);
    }
  }

  // What one pass leaves behind of the one before: nothing.
  void reset_pass_state() {
    // The items outlive a row of the table, so the marks of the row before have to be cleared
    // before the next first pass.
    ResetConstraintPassState(items());
  }
  // changed is the id of the control the user has just altered, or 0 for the pass a page makes
  // when it opens.
  int pass(int32_t changed) { return EvalConstraints(uiproc_rule_tables(), dialog_.get(), changed); }

  // Returns the hints now listed for the page, in the engine's order. The list can be longer than
  // what is in use, so nHints sets the end. A page without a record or a list gives an empty
  // result, which equals a row that expects no hints.
  std::vector<int32_t> hint_ids(int32_t page) const {
    for (const HintPageRec& r : hint_page_table())
      if (r.nPageId == page && r.hHintList) return {r.hHintList->begin(), r.hHintList->begin() + r.nHints};
    return {};
  }
  // Finds the live balloon record of an icon, with its show flag and tip text, or nullptr.
  static const StopIconRec* balloon(int32_t icon) {
    for (const StopIconRec& b : stop_icon_table())
      if (b.nIconId == icon) return &b;
    return nullptr;
  }

  // Declared before the window, so it is destroyed after it. Fixture members outlive TearDown,
  // which keeps the module loaded while it detaches.
  UniqueHModule module_;
  UniqueHwnd dialog_;
  // The bound items point into this record and the next one.
  OEMDEV dev_{};
  DevOption options_{};
};

// Names the message table that an action's argument is a slot of. CST_ACT_LOCK is not listed
// because its argument stands for no text.
const std::map<int32_t, MsgTable> kSlotTables = {{CST_ACT_CHGMSG, MsgTable::ChgMessageStr},
                                                  {CST_ACT_CSTMSG, MsgTable::CstMessageStr},
                                                  {CST_ACT_STOPICON, MsgTable::ToolChipStr},
                                                  {CST_ACT_EVAL, MsgTable::HintStr}};

// The actions each kind of rule takes effect with.
const std::map<int32_t, std::set<int32_t>> kKindActions = {
    {CST_KIND_CHANGE, {CST_ACT_CHGMSG, CST_ACT_LOCK, CST_ACT_STOPICON}},
    {CST_KIND_PROHIBIT, {CST_ACT_CSTMSG, CST_ACT_STOPICON}},
    {CST_KIND_NOTICE, {CST_ACT_EVAL}},
};

// Checks the compiled rules against the tables without running a pass. rules().rules and
// index().rules run in parallel: entry n holds the item numbers the index found for the features
// of rule n, with a negative number where it found none.
TEST_F(TarvinRules, EveryRuleNamesItemsOptionsAndTextsTheDriverHas) {
  // A feature without a field on this model never holds and takes no value.
  reset_settings();
  // Pages with a hint record, needed below to tell whether a notice can be shown anywhere.
  std::set<int32_t> hint_pages;
  for (const HintPageRec& r : hint_page_table())
    if (r.nPageId) hint_pages.insert(r.nPageId);
  for (int32_t n = 0; n < rules().rule_count(); ++n) {
    SCOPED_TRACE("rule " + std::to_string(n));
    const ConstraintRule& rule = rules().rules[static_cast<size_t>(n)];
    const RuleIndexEntry& entry = index().rules[static_cast<size_t>(n)];
    // Fatal, because kKindActions.at() further down throws for a kind that is not in the map.
    ASSERT_TRUE(kKindActions.count(rule.nKind)) << rule.nKind;
    ASSERT_EQ(entry.conds.size(), rule.conds.size());
    ASSERT_FALSE(rule.conds.empty());
    for (size_t c = 0; c < rule.conds.size(); ++c) {
      const std::string feature = utf8(rule.conds[c].feature()), key = utf8(rule.conds[c].option());
      SCOPED_TRACE("condition " + feature + " " + key);
      // The item number is used as an index on the next line, so a negative one has to stop the
      // test.
      ASSERT_GE(entry.conds[c], 0) << "no item has the feature";
      const ConstraintItem& it = items()[static_cast<size_t>(entry.conds[c])];
      EXPECT_NE(it.pField, nullptr) << "the feature has no field on this model";
      ASSERT_FALSE(key.empty());
      const int32_t index = OptionKeyToIndex(rule.conds[c].option(), it);
      ASSERT_NE(index, UNKNOWN_OPTION) << "the key is not an option of the item";
      // The index has to lead on to a stored value, since a condition is compared with what the
      // record holds.
      EXPECT_NE(OptionIndexToValue(it, index), NO_OPTION_LIST);
    }
    // A notice has conditions and a hint but no target, so its target entry is not looked at.
    if (rule.nKind != CST_KIND_NOTICE) {
      // The feature comes from TargetA and the option from TargetB. Each names a feature, and they
      // must agree, or the option would be looked up in the wrong item's list.
      const std::string feature = utf8(rule.TargetA.feature()), key = utf8(rule.TargetB.option());
      SCOPED_TRACE("target " + feature + " = " + key);
      ASSERT_GE(entry.target, 0) << "no item has the feature";
      EXPECT_EQ(rule.TargetB.feature(), rule.TargetA.feature()) << "the value names another feature";
      const ConstraintItem& target = items()[static_cast<size_t>(entry.target)];
      EXPECT_EQ(target.bDevOption, 0) << "a device option is set on the printer sheet alone";
      // A change rule writes to the target and needs its field. A prohibiting rule marks an option
      // as unavailable, which takes a list but no field.
      if (rule.nKind == CST_KIND_CHANGE) EXPECT_NE(target.pField, nullptr) << "the target has no field on this model";
      const int32_t index = OptionKeyToIndex(rule.TargetB.option(), target);
      ASSERT_NE(index, UNKNOWN_OPTION) << "the value is not an option of the target";
      EXPECT_NE(OptionIndexToValue(target, index), NO_OPTION_LIST);
    }
    // Gathers the action codes of the rule, so the checks at the end can ask whether the one that
    // explains it to the user is among them.
    std::set<int32_t> codes;
    for (const ConstraintAction& a : rule.actions) {
      const int32_t code = a.nCode, slot = a.nArg;
      codes.insert(code);
      SCOPED_TRACE("action " + std::to_string(code) + " " + std::to_string(slot));
      EXPECT_TRUE(kKindActions.at(rule.nKind).count(code)) << "the action does nothing in this kind of rule";
      auto table = kSlotTables.find(code);
      // Actions without a text, such as the lock, have no slot to check.
      if (table == kSlotTables.end()) continue;
      // Slots 0 and 1 are the captions and headings the engine puts around the lines.
      EXPECT_GE(slot, 2);
      EXPECT_FALSE(message_text(message_table(table->second), static_cast<size_t>(slot)).empty()) << "no text";
      // A change rule shows its line on the balloon of the target, so the target's icon must have
      // a balloon record.
      if (code == CST_ACT_STOPICON && rule.nKind == CST_KIND_CHANGE) {
        const int32_t icon = items()[static_cast<size_t>(entry.target)].nStopIconId;
        EXPECT_NE(balloon(icon), nullptr) << "the target has no balloon to show the line on";
      }
      if (code == CST_ACT_EVAL) {
        // The page a hint appears on follows from the first condition's item. One page with a hint
        // record is enough.
        const auto& pages = items()[static_cast<size_t>(entry.conds[0])].nPageIds;
        EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](int32_t p) { return hint_pages.count(p) != 0; }))
            << "no page of the first condition shows hints";
      }
    }
    // Every change the user is asked about and every refusal says why.
    if (rule.nKind == CST_KIND_CHANGE) EXPECT_TRUE(codes.count(CST_ACT_CHGMSG));
    if (rule.nKind == CST_KIND_PROHIBIT) EXPECT_TRUE(codes.count(CST_ACT_CSTMSG));
    if (rule.nKind == CST_KIND_NOTICE) EXPECT_TRUE(codes.count(CST_ACT_EVAL));
  }
}

// A kind met again after another keeps only its last run: the model's rules
// of one kind lie together, so every rule is iterated.
TEST_F(TarvinRules, EachKindIsOneRunTheIndexKeepsWhole) {
  std::map<int32_t, int32_t> counts;
  for (const ConstraintRule& rule : rules().rules) ++counts[rule.nKind];
  for (int32_t kind : {CST_KIND_CHANGE, CST_KIND_PROHIBIT, CST_KIND_NOTICE}) {
    SCOPED_TRACE(kind);
    const RuleGroup& group = index().group(kind);
    EXPECT_GT(counts[kind], 0);
    EXPECT_EQ(group.count, counts[kind]);
    // Each rule in the run has the kind and the run is as long as the total, so no rule of the
    // kind lies outside it.
    for (int32_t n = group.first; n < group.first + group.count; ++n)
      EXPECT_EQ(rules().rules[static_cast<size_t>(n)].nKind, kind);
  }
}

// One row per rule group: settings in (the model's defaults otherwise), a
// page's first pass, then the user's change and its pass; the settings,
// locks, unavailable options, hints, balloons and boxes that come out.
using Settings = std::vector<std::pair<const char*, const char*>>;
// One scenario with its expected outcome. Rows name just the fields they need. An empty hints or
// boxes means that none may appear, as these two are compared whole; the settings, locks, options
// and balloons are checked for the features listed and no others.
struct GroupRow {
  const char* name;
  int32_t page = 0;
  Settings settings;  // before the page's first pass
  Settings change;    // the user's change, then a pass for changed (none: 0)
  // The id of the altered control. With 0 the row ends after the first pass and change is not
  // applied.
  int32_t changed = 0;
  // One answer for each box that asks something. A refusal shows a box as well, but its rows queue
  // no answer.
  std::vector<int> answers;
  // What the user's pass must return. Rows without a change keep this value.
  int result = kConstraintsAccepted;
  Settings after;  // the settings the passes leave
  // Locks are read from the item's flag and not from the window's controls.
  std::vector<const char*> locked, unlocked;
  Settings disabled, available;
  std::vector<int32_t> hints;  // of the page
  Settings balloons;           // a feature whose balloon shows, and a line of its tip
  std::vector<std::u16string> boxes;  // caption, then text, of each box shown
};

// The captions and headings of the two boxes, for a change to confirm and for a refusal. The lines
// of the rules that apply follow the heading, separated by \r\n.
const std::u16string kChange = u"Settings Change";
const std::u16string kChangeHead = u"Changing this setting also changes the following: \n";
const std::u16string kConflict = u"Conflicting Settings";
const std::u16string kConflictHead = u"This setting cannot be used with the current settings: \n";
// Marks the output tray option and the hole punch as installed. Without them staple and punch are
// unavailable, and rows about other limits on finishing could not tell the reasons apart.
const Settings kFinisher = {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}};
// Puts the finisher first, so a row's own settings are written later and win over it.
Settings with_finisher(Settings more) {
  more.insert(more.begin(), kFinisher.begin(), kFinisher.end());
  return more;
}

// In the first row the user turns on Staple, control 1026, and two change rules apply. They are
// put in one box with two lines, and IDYES writes both OutputTray and Collate. The second row
// gives the same box IDNO and expects both to keep their old values. Some rows form pairs around a
// limit: a custom width of 1500 loses staple and punch, while 2100 with the same length keeps
// them. The page counts as well, as the Collate lock is checked on page 100.
const GroupRow kGroupRows[] = {
    {.name = "finishing sends output to the finisher tray, locked there, and collates",
     .page = 110,
     .settings = with_finisher({{"Collate", "CollateOFF"}}),
     .change = {{"Staple", "StapleOn"}},
     .changed = 1026,
     .answers = {IDYES},
     .after = {{"OutputTray", "StaplerMainTray"}, {"Collate", "CollateON"}, {"Staple", "StapleOn"}},
     .locked = {"OutputTray"},
     .available = {{"OutputTray", "StaplerMainTray"}, {"Staple", "StapleOn"}},
     .hints = {400},
     .balloons = {{"OutputTray", "finished output is delivered to the finisher tray."}},
     .boxes = {kChange, kChangeHead + u"The output tray is set to Finisher Tray.\r\nCollate is set to On."}},
    {.name = "declined: nothing written, no lock, no hint",
     .page = 110,
     .settings = with_finisher({{"Collate", "CollateOFF"}}),
     .change = {{"Staple", "StapleOn"}},
     .changed = 1026,
     .answers = {IDNO},
     .result = kConstraintsDeclined,
     .after = {{"OutputTray", "OutTrayDefault"}, {"Collate", "CollateOFF"}},
     .unlocked = {"OutputTray"},
     .boxes = {kChange, kChangeHead + u"The output tray is set to Finisher Tray.\r\nCollate is set to On."}},
    {.name = "collate is locked while stapling, on its own page",
     .page = 100,
     .settings = with_finisher({{"Staple", "StapleOn"}, {"Collate", "CollateOFF"}}),
     .after = {{"Collate", "CollateON"}, {"OutputTray", "StaplerMainTray"}},
     .locked = {"Collate"},
     .balloons = {{"Collate", "stapled copies are always collated."}}},
    {.name = "options not installed: their trays and box storage",
     .page = 100,
     .settings = {{"OpInTray3", "DisOpInTray3"}, {"OpHDD", "DisOpHDD"}, {"InTray", "InTray3"}},
     .disabled = {{"InTray", "InTray3"}, {"InTray", "InTrayLCT"}, {"JobRetention", "StoreJob"}},
     .available = {{"InTray", "InTray4"}, {"InTray", "InTray1"}, {"JobRetention", "PrintHold"}}},
    {.name = "options not installed: finisher, punch, inserter covers; what they had goes off silently",
     .page = 110,
     .settings = {{"Staple", "StapleOn"}, {"Folding", "FoldingOn"}},
     .after = {{"Staple", "StapleOff"}, {"Folding", "FoldingOff"}},
     .disabled = {{"Staple", "StapleOn"}, {"Folding", "FoldingOn"}, {"CenterStaple", "CenterStapleOn"},
                  {"OutputTray", "StaplerMainTray"}, {"HolePunch", "HolePunchOn"}, {"FrontCover_op", "Blank_FCover"},
                  {"BackCover_op", "Blank_BCover"}, {"FCoverTray", "FCover_LCT"}},
     .available = {{"FCoverTray", "FCover_Tray3"}, {"FrontCover_op", "Print_S_FCover"}}},
    {.name = "a missing duplex unit refuses 2-sided printing with the model's warning",
     .page = 101,
     .settings = {{"OpDuplex", "DisOpDuplex"}, {"DoubleSides", "Duplex"}},
     .change = {{"DoubleSides", "Duplex"}},
     .changed = 1286,
     .result = kConstraintsRefused,
     .disabled = {{"DoubleSides", "Duplex"}, {"DoubleSides", "Booklet"}},
     .available = {{"DoubleSides", "Simplex"}},
     .boxes = {kConflict, kConflictHead + u"The duplex unit is not installed."}},
    {.name = "transparencies, labels and envelopes: no duplex, staple or punch",
     .page = 100,
     .settings = with_finisher({{"Staple", "StapleOn"}, {"DoubleSides", "Duplex"}}),
     .change = {{"MediaType", "Labels"}},
     .changed = 1003,
     .answers = {IDYES},
     .after = {{"Staple", "StapleOff"}, {"DoubleSides", "Simplex"}},
     .disabled = {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}, {"DoubleSides", "Duplex"},
                  {"DoubleSides", "Booklet"}},
     .hints = {403},
     .boxes = {kChange, kChangeHead + u"Stapling is set to Off.\r\nPrinting is set to 1-sided."}},
    {.name = "envelope sizes take the bypass tray, locked there; no staple or punch",
     .page = 100,
     .settings = with_finisher({{"InTray", "InTray1"}}),
     .change = {{"PaperSize", "Envelope10"}},
     .changed = 1000,
     .answers = {IDYES},
     .after = {{"InTray", "InTrayManual"}},
     .locked = {"InTray"},
     .disabled = {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}},
     .balloons = {{"InTray", "envelopes are fed from the bypass tray."}},
     .boxes = {kChange, kChangeHead + u"The paper source is set to Bypass Tray."}},
    {.name = "small papers prohibit staple and punch",
     .page = 110,
     .settings = with_finisher({{"PaperSize", "A5"}}),
     .disabled = {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}}},
    {.name = "a custom size narrower than the finisher takes prohibits staple and punch",
     .page = 100,
     .settings = with_finisher(
         {{"PaperSize", "UserPaper"}, {"UserPaper_Width", "1500"}, {"UserPaper_Length", "2970"}}),
     .disabled = {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}},
     .hints = {404}},
    {.name = "a custom size within the finisher's range keeps them",
     .page = 100,
     .settings = with_finisher(
         {{"PaperSize", "UserPaper"}, {"UserPaper_Width", "2100"}, {"UserPaper_Length", "2970"}}),
     .available = {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}},
     .hints = {404}},
    {.name = "a booklet turns N-up off and keeps it off",
     .page = 101,
     .settings = {{"Nup", "NupOn"}, {"Nup_op", "4up"}},
     .change = {{"DoubleSides", "Booklet"}},
     .changed = 1286,
     .answers = {IDYES},
     .after = {{"Nup", "NupOff"}, {"DoubleSides", "Booklet"}},
     .locked = {"Nup"},
     .hints = {402},
     .balloons = {{"Nup", "booklet printing sets the page layout."}},
     .boxes = {kChange, kChangeHead + u"Pages per sheet is set to Off."}},
    {.name = "posters prohibit duplex, booklet and staple",
     .page = 101,
     .settings = with_finisher({{"Nup", "NupOn"}, {"Nup_op", "3x3"}, {"DoubleSides", "Duplex"}}),
     .after = {{"DoubleSides", "Simplex"}},
     .disabled = {{"DoubleSides", "Duplex"}, {"DoubleSides", "Booklet"}, {"Staple", "StapleOn"}},
     .hints = {405}},
    {.name = "transparency interleaving only on transparencies",
     .page = 112,
     .settings = {{"OHP_Interleave", "OHP_InterleaveOn"}},
     .after = {{"OHP_Interleave", "OHP_InterleaveOff"}},
     .disabled = {{"OHP_Interleave", "OHP_InterleaveOn"}}},
    {.name = "on transparencies interleaving stays",
     .page = 112,
     .settings = {{"MediaType", "OHP"}, {"OHP_Interleave", "OHP_InterleaveOn"}},
     .after = {{"OHP_Interleave", "OHP_InterleaveOn"}},
     .available = {{"OHP_Interleave", "OHP_InterleaveOn"}}},
    {.name = "the Adobe RGB source sets and locks photographic colour matching",
     .page = 2505,
     .settings = {{"ColAdj_RGBProf", "ColAdj_AdobeRGB1998"}, {"Img_RGBColorMatch", "Img_Vivid"}},
     .after = {{"Img_RGBColorMatch", "Img_Photographic"}},
     .locked = {"Img_RGBColorMatch"},
     .balloons = {{"Img_RGBColorMatch", "the Adobe RGB (1998) source is matched for photographs."}}},
    {.name = "a new RGB source asks once for the objects' colour matching",
     .page = 189,
     .settings = {{"Img_RGBColorMatch", "Img_Vivid"}, {"Text_RGBColorMatch", "Text_Vivid"}},
     .change = {{"ColAdj_RGBProf", "ColAdj_AdobeRGB1998"}},
     .changed = 2268,
     .answers = {IDYES},
     .after = {{"Img_RGBColorMatch", "Img_Photographic"}, {"Text_RGBColorMatch", "Text_Photographic"}},
     .boxes = {kChange, kChangeHead + u"Color matching is set to Photographic."}},
    {.name = "the Device RGB source leaves colour matching and gray treatment free",
     .page = 2505,
     .settings = {{"ColAdj_RGBProf", "ColAdj_DeviceRGB"}, {"Img_RGBColorMatch", "Img_Vivid"}},
     .after = {{"Img_RGBColorMatch", "Img_Vivid"}},
     .unlocked = {"Img_RGBColorMatch"},
     .available = {{"Img_RGBGray", "Img_BlackOnly"}}},
    {.name = "the Adobe RGB source refuses Black Only with the model's warning",
     .page = 2505,
     .settings = {{"ColAdj_RGBProf", "ColAdj_AdobeRGB1998"}, {"Img_RGBGray", "Img_4Color"}},
     .change = {{"Img_RGBGray", "Img_BlackOnly"}},
     .changed = 1335,
     .result = kConstraintsRefused,
     .disabled = {{"Img_RGBGray", "Img_BlackOnly"}},
     .available = {{"Img_RGBGray", "Img_BandG"}},
     .boxes = {kConflict, kConflictHead + u"Black Only cannot be used with the Adobe RGB (1998) source."}},
    {.name = "custom colour settings hint", .page = 2531, .settings = {{"ColorSetting", "Color_Custom"}}, .hints = {406}},
};

// Runs the rows on one attached module, so each starts by setting up its page, records and items
// afresh. The outcome is read from the record, the items, the hint and balloon tables and the
// message box log.
TEST_F(TarvinRules, OneRowPerRuleGroup) {
  for (const GroupRow& row : kGroupRows) {
    SCOPED_TRACE(row.name);
    // Comes before reset_settings(), which binds the items with this window.
    open_page(row.page);
    reset_settings();
    reset_pass_state();
    // Written in the row's order, which matters where one setting decides the field of the next.
    for (auto [feature, key] : row.settings) set(feature, key);
    // The first pass may change settings without asking: with no finisher, Staple set to StapleOn
    // comes out as StapleOff.
    ASSERT_EQ(pass(0), kConstraintsAccepted);
    ASSERT_TRUE(platform::message_box_calls().empty()) << "a first pass asks nothing";
    int result = kConstraintsAccepted;
    if (row.changed) {
      // The new value goes into the record before the pass, so the engine judges the settings as
      // they would be after the change.
      for (auto [feature, key] : row.change) set(feature, key);
      // The boxes open inside the pass, so the answers have to be waiting before it starts.
      platform::queue_message_box_answers(row.answers);
      result = pass(row.changed);
    }
    EXPECT_EQ(result, row.result);
    // Compares stored values, not indexes. After a declined change it shows that the targets still
    // have what they had before.
    for (auto [feature, key] : row.after) EXPECT_EQ(get(feature), value_of(feature, key)) << feature << " " << key;
    for (const char* feature : row.locked) EXPECT_TRUE(item(feature).bLocked) << feature;
    for (const char* feature : row.unlocked) EXPECT_FALSE(item(feature).bLocked) << feature;
    // Disabled marks are kept by option index, so the keyword is turned into an index and not into
    // a value.
    for (auto [feature, key] : row.disabled)
      EXPECT_TRUE(IsOptionDisabled(item(feature), static_cast<size_t>(option_index(feature, key)))) << feature << " " << key;
    for (auto [feature, key] : row.available)
      EXPECT_FALSE(IsOptionDisabled(item(feature), static_cast<size_t>(option_index(feature, key)))) << feature << " " << key;
    // Compares ids and order, so a hint left over from the row before fails here too.
    EXPECT_EQ(hint_ids(row.page), row.hints);
    for (auto [feature, line] : row.balloons) {
      const StopIconRec* b = balloon(item(feature).nStopIconId);
      // Fatal, because the record is read on the next lines.
      ASSERT_NE(b, nullptr) << feature;
      EXPECT_TRUE(b->bShow) << feature;
      // Looks for the line inside the tip, since the tip can hold a heading or further lines
      // around it.
      EXPECT_NE(std::u16string(b->szTip).find(platform::to_utf16(line)), std::u16string::npos)
          << feature << ": " << utf8(b->szTip);
    }
    std::vector<std::u16string> boxes;
    // Each box adds two strings, its caption and its text, so a row that expects one box lists two
    // entries. An unexpected extra box makes the lists differ in length.
    for (const auto& call : platform::message_box_calls()) boxes.insert(boxes.end(), {call.caption, call.text});
    EXPECT_EQ(boxes, row.boxes);
  }
}

}  // namespace
