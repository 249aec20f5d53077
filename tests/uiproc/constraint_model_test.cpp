// The tarvin 6275's own constraint rules, compiled with its model data: every
// rule names constraint items, option keywords and message slots the driver
// has, and one row per rule group runs the constraint pass over the model's
// items bound to a settings record.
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

std::string utf8(std::u16string_view s) { return platform::to_utf8(std::u16string(s)); }

class TarvinRules : public testing_support::RootTest {
 protected:
  void SetUp() override {
    keep_builtin_state();
    module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(module_);
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    ASSERT_GT(rules().rule_count(), 0) << "the model's rule file was refused";
    ASSERT_NE(uiproc_tables().rule_index, nullptr);
  }
  void TearDown() override {
    dialog_.reset();
    constraint_call_facts() = {};
    platform::clear_message_box_calls();
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }

  static const ConstraintSet& rules() { return uiproc_tables().constraints; }
  static ConstraintItemTable& items() { return *uiproc_tables().constraint_items; }
  static const RuleIndex& index() { return *uiproc_tables().rule_index; }

  // The first item of feature; fails the test for none.
  static ConstraintItem& item(std::string_view feature) {
    const int at = FindItemByFeature(items(), uiproc_model_info(), platform::to_utf16(std::string(feature)), u"");
    EXPECT_GE(at, 0) << feature;
    static ConstraintItem none;
    return at < 0 ? none : items()[static_cast<size_t>(at)];
  }
  static int32_t option_index(std::string_view feature, std::string_view key) {
    const int32_t index = OptionKeyToIndex(platform::to_utf16(std::string(key)), item(feature));
    EXPECT_NE(index, UNKNOWN_OPTION) << feature << " " << key;
    return index;
  }
  static int32_t value_of(std::string_view feature, std::string_view key) {
    return OptionIndexToValue(item(feature), option_index(feature, key));
  }

  // The settings a row starts from: the model's defaults, bound.
  void reset_settings() {
    dev_ = default_oemdev();
    options_ = default_devoption();
    bind();
  }
  void bind() {
    BindConstraintFields(uiproc_model_info(), dialog_.get(), 0, &items(), &dev_, &options_, nullptr,
                         uiproc_devoption_table());
  }
  // Writes feature = key into the bound record, as a page does before it
  // calls the engine.
  void set(std::string_view feature, std::string_view key) {
    ConstraintItem& it = item(feature);
    ASSERT_NE(it.pField, nullptr) << feature << " is not bound";
    WriteItemValue(it, it.pField, value_of(feature, key));
    bind();  // some bindings follow the record (media by tray, colour by object)
  }
  int32_t get(std::string_view feature) { return ReadItemValue(item(feature).pField, item(feature)); }

  // A page of plain controls: one per item the page shows, and its balloon.
  void open_page(int32_t page) {
    dialog_.reset(CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                  nullptr, nullptr));
    ASSERT_TRUE(dialog_);
    SetWindowLongPtrW(dialog_.get(), GWLP_ID, page);
    std::set<int32_t> made;
    auto make = [&](LPCWSTR cls, int32_t id, DWORD style) {
      if (id <= 0 || !made.insert(id).second) return;
      CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 20, 20, dialog_.get(),
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    for (const ConstraintItem& it : items()) {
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
      make(WC_STATICW, it.nStopIconId, 0);
    }
  }

  // What one pass leaves behind of the one before: nothing.
  void reset_pass_state() {
    for (ConstraintItem& it : items()) {
      it.nPending = -1;
      it.bLocked = 0;
      it.option_disabled.clear();
    }
    for (StopIconRec& b : stop_icon_table()) {
      if (b.nIconId == 0) break;
      b.bShow = 0, b.byHeadings = 0, b.szTip[0] = u'\0';
    }
    ResetPageHints();
    FreeProhibitionTips();
    constraint_call_facts() = {};
    constraint_call_facts().nDisplayConstMsg = 1;
    platform::clear_message_box_calls();
  }
  int pass(int32_t changed) { return EvalConstraints(uiproc_rule_tables(), dialog_.get(), changed); }

  std::vector<int32_t> hint_ids(int32_t page) const {
    for (const HintPageRec& r : hint_page_table())
      if (r.nPageId == page && r.hHintList) return {r.hHintList->begin(), r.hHintList->begin() + r.nHints};
    return {};
  }
  static const StopIconRec* balloon(int32_t icon) {
    for (const StopIconRec& b : stop_icon_table())
      if (b.nIconId == icon) return &b;
    return nullptr;
  }

  UniqueHModule module_;
  UniqueHwnd dialog_;
  OEMDEV dev_{};
  DevOption options_{};
};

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

TEST_F(TarvinRules, EveryRuleNamesItemsOptionsAndTextsTheDriverHas) {
  // A feature without a field on this model never holds and takes no value.
  reset_settings();
  std::set<int32_t> hint_pages;
  for (const HintPageRec& r : hint_page_table())
    if (r.nPageId) hint_pages.insert(r.nPageId);
  for (int32_t n = 0; n < rules().rule_count(); ++n) {
    SCOPED_TRACE("rule " + std::to_string(n));
    const ConstraintRule& rule = rules().rules[static_cast<size_t>(n)];
    const RuleIndexEntry& entry = index().rules[static_cast<size_t>(n)];
    ASSERT_TRUE(kKindActions.count(rule.nKind)) << rule.nKind;
    ASSERT_EQ(entry.conds.size(), rule.conds.size());
    ASSERT_FALSE(rule.conds.empty());
    for (size_t c = 0; c < rule.conds.size(); ++c) {
      const std::string feature = utf8(rule.conds[c].feature()), key = utf8(rule.conds[c].option());
      SCOPED_TRACE("condition " + feature + " " + key);
      ASSERT_GE(entry.conds[c], 0) << "no item has the feature";
      const ConstraintItem& it = items()[static_cast<size_t>(entry.conds[c])];
      EXPECT_NE(it.pField, nullptr) << "the feature has no field on this model";
      ASSERT_FALSE(key.empty());
      const int32_t index = OptionKeyToIndex(rule.conds[c].option(), it);
      ASSERT_NE(index, UNKNOWN_OPTION) << "the key is not an option of the item";
      EXPECT_NE(OptionIndexToValue(it, index), NO_OPTION_LIST);
    }
    if (rule.nKind != CST_KIND_NOTICE) {
      const std::string feature = utf8(rule.TargetA.feature()), key = utf8(rule.TargetB.option());
      SCOPED_TRACE("target " + feature + " = " + key);
      ASSERT_GE(entry.target, 0) << "no item has the feature";
      EXPECT_EQ(rule.TargetB.feature(), rule.TargetA.feature()) << "the value names another feature";
      const ConstraintItem& target = items()[static_cast<size_t>(entry.target)];
      EXPECT_EQ(target.bDevOption, 0) << "a device option is set on the printer sheet alone";
      if (rule.nKind == CST_KIND_CHANGE) EXPECT_NE(target.pField, nullptr) << "the target has no field on this model";
      const int32_t index = OptionKeyToIndex(rule.TargetB.option(), target);
      ASSERT_NE(index, UNKNOWN_OPTION) << "the value is not an option of the target";
      EXPECT_NE(OptionIndexToValue(target, index), NO_OPTION_LIST);
    }
    std::set<int32_t> codes;
    for (const ConstraintAction& a : rule.actions) {
      const int32_t code = a.nCode, slot = a.nArg;
      codes.insert(code);
      SCOPED_TRACE("action " + std::to_string(code) + " " + std::to_string(slot));
      EXPECT_TRUE(kKindActions.at(rule.nKind).count(code)) << "the action does nothing in this kind of rule";
      auto table = kSlotTables.find(code);
      if (table == kSlotTables.end()) continue;
      // Slots 0 and 1 are the captions and headings the engine puts around the lines.
      EXPECT_GE(slot, 2);
      EXPECT_FALSE(message_text(message_table(table->second), static_cast<size_t>(slot)).empty()) << "no text";
      if (code == CST_ACT_STOPICON && rule.nKind == CST_KIND_CHANGE) {
        const int32_t icon = items()[static_cast<size_t>(entry.target)].nStopIconId;
        EXPECT_NE(balloon(icon), nullptr) << "the target has no balloon to show the line on";
      }
      if (code == CST_ACT_EVAL) {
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
    for (int32_t n = group.first; n < group.first + group.count; ++n)
      EXPECT_EQ(rules().rules[static_cast<size_t>(n)].nKind, kind);
  }
}

// One row per rule group: settings in (the model's defaults otherwise), a
// page's first pass, then the user's change and its pass; the settings,
// locks, unavailable options, hints, balloons and boxes that come out.
using Settings = std::vector<std::pair<const char*, const char*>>;
struct GroupRow {
  const char* name;
  int32_t page;
  Settings settings;  // before the page's first pass
  Settings change;    // the user's change, then a pass for changed (none: 0)
  int32_t changed;
  std::vector<int> answers;
  int result;
  Settings after;     // the settings the passes leave
  std::vector<const char*> locked, unlocked;
  Settings disabled, available;
  std::vector<int32_t> hints;                // of the page
  std::vector<std::pair<const char*, const char*>> balloons;  // feature whose balloon shows, a line of its tip
  std::vector<std::u16string> boxes;         // caption, then text, of each box shown
};

const std::u16string kChange = u"Settings Change";
const std::u16string kChangeHead = u"Changing this setting also changes the following: \n";
const std::u16string kConflict = u"Conflicting Settings";
const std::u16string kConflictHead = u"This setting cannot be used with the current settings: \n";

const GroupRow kGroupRows[] = {
    {"finishing sends output to the finisher tray, locked there, and collates",
     110, {{"OpOutTray1", "EnaOpOutTray1"}, {"Collate", "CollateOFF"}},
     {{"Staple", "StapleOn"}}, 1026, {IDYES}, kConstraintsAccepted,
     {{"OutputTray", "StaplerMainTray"}, {"Collate", "CollateON"}, {"Staple", "StapleOn"}},
     {"OutputTray"}, {}, {}, {{"OutputTray", "StaplerMainTray"}, {"Staple", "StapleOn"}}, {400},
     {{"OutputTray", "finished output is delivered to the finisher tray."}},
     {kChange, kChangeHead + u"The output tray is set to Finisher Tray.\r\nCollate is set to On."}},
    {"declined: nothing written, no lock, no hint",
     110, {{"OpOutTray1", "EnaOpOutTray1"}, {"Collate", "CollateOFF"}},
     {{"Staple", "StapleOn"}}, 1026, {IDNO}, kConstraintsDeclined,
     {{"OutputTray", "OutTrayDefault"}, {"Collate", "CollateOFF"}}, {}, {"OutputTray"}, {}, {}, {}, {},
     {kChange, kChangeHead + u"The output tray is set to Finisher Tray.\r\nCollate is set to On."}},
    {"collate is locked while stapling, on its own page",
     100, {{"OpOutTray1", "EnaOpOutTray1"}, {"Staple", "StapleOn"}, {"Collate", "CollateOFF"}}, {}, 0, {},
     kConstraintsAccepted, {{"Collate", "CollateON"}, {"OutputTray", "StaplerMainTray"}}, {"Collate"}, {}, {}, {},
     {}, {{"Collate", "stapled copies are always collated."}}, {}},
    {"options not installed: their trays, the finisher, punch, inserter covers and box storage",
     100, {{"OpInTray3", "DisOpInTray3"}, {"OpHDD", "DisOpHDD"}, {"InTray", "InTray3"}}, {}, 0, {},
     kConstraintsAccepted, {}, {}, {},
     {{"InTray", "InTray3"}, {"InTray", "InTrayLCT"}, {"JobRetention", "StoreJob"}},
     {{"InTray", "InTray4"}, {"InTray", "InTray1"}, {"JobRetention", "PrintHold"}}, {}, {}, {}},
    {"options not installed on the finishing and cover pages; what they had goes off silently",
     110, {{"Staple", "StapleOn"}, {"Folding", "FoldingOn"}}, {}, 0, {}, kConstraintsAccepted,
     {{"Staple", "StapleOff"}, {"Folding", "FoldingOff"}}, {}, {},
     {{"Staple", "StapleOn"}, {"Folding", "FoldingOn"}, {"CenterStaple", "CenterStapleOn"},
      {"OutputTray", "StaplerMainTray"}, {"HolePunch", "HolePunchOn"}, {"FrontCover_op", "Blank_FCover"},
      {"BackCover_op", "Blank_BCover"}, {"FCoverTray", "FCover_LCT"}},
     {{"FCoverTray", "FCover_Tray3"}, {"FrontCover_op", "Print_S_FCover"}}, {}, {}, {}},
    {"a missing duplex unit refuses 2-sided printing with the model's warning",
     101, {{"OpDuplex", "DisOpDuplex"}, {"DoubleSides", "Duplex"}}, {{"DoubleSides", "Duplex"}}, 1286, {},
     kConstraintsRefused, {}, {}, {}, {{"DoubleSides", "Duplex"}, {"DoubleSides", "Booklet"}},
     {{"DoubleSides", "Simplex"}}, {}, {}, {kConflict, kConflictHead + u"The duplex unit is not installed."}},
    {"transparencies, labels and envelopes: no duplex, staple or punch",
     100, {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}, {"Staple", "StapleOn"},
           {"DoubleSides", "Duplex"}},
     {{"MediaType", "Labels"}}, 1003, {IDYES}, kConstraintsAccepted,
     {{"Staple", "StapleOff"}, {"DoubleSides", "Simplex"}}, {}, {},
     {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}, {"DoubleSides", "Duplex"}, {"DoubleSides", "Booklet"}},
     {}, {403}, {}, {kChange, kChangeHead + u"Stapling is set to Off.\r\nPrinting is set to 1-sided."}},
    {"envelope sizes take the bypass tray, locked there; no staple or punch",
     100, {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}, {"InTray", "InTray1"}}, {{"PaperSize", "Envelope10"}}, 1000, {IDYES}, kConstraintsAccepted,
     {{"InTray", "InTrayManual"}}, {"InTray"}, {},
     {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}}, {}, {}, {{"InTray", "envelopes are fed from the bypass tray."}},
     {kChange, kChangeHead + u"The paper source is set to Bypass Tray."}},
    {"small papers prohibit staple and punch",
     110, {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}, {"PaperSize", "A5"}}, {}, 0, {}, kConstraintsAccepted, {}, {}, {},
     {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}}, {}, {}, {}, {}},
    {"a custom size narrower than the finisher takes prohibits staple and punch",
     100, {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}, {"PaperSize", "UserPaper"},
           {"UserPaper_Width", "1500"}, {"UserPaper_Length", "2970"}},
     {}, 0, {}, kConstraintsAccepted, {}, {}, {}, {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}}, {}, {404},
     {}, {}},
    {"a custom size within the finisher's range keeps them",
     100, {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}, {"PaperSize", "UserPaper"},
           {"UserPaper_Width", "2100"}, {"UserPaper_Length", "2970"}},
     {}, 0, {}, kConstraintsAccepted, {}, {}, {}, {}, {{"Staple", "StapleOn"}, {"HolePunch", "HolePunchOn"}}, {404},
     {}, {}},
    {"a booklet turns N-up off and keeps it off",
     101, {{"Nup", "NupOn"}, {"Nup_op", "4up"}}, {{"DoubleSides", "Booklet"}}, 1286, {IDYES}, kConstraintsAccepted,
     {{"Nup", "NupOff"}, {"DoubleSides", "Booklet"}}, {"Nup"}, {}, {}, {}, {402},
     {{"Nup", "booklet printing sets the page layout."}}, {kChange, kChangeHead + u"Pages per sheet is set to Off."}},
    {"posters prohibit duplex, booklet and staple",
     101, {{"OpOutTray1", "EnaOpOutTray1"}, {"OpHolePunch", "EnaOpHolePunch"}, {"Nup", "NupOn"}, {"Nup_op", "3x3"}, {"DoubleSides", "Duplex"}}, {}, 0, {}, kConstraintsAccepted,
     {{"DoubleSides", "Simplex"}}, {}, {}, {{"DoubleSides", "Duplex"}, {"DoubleSides", "Booklet"}, {"Staple", "StapleOn"}},
     {}, {405}, {}, {}},
    {"transparency interleaving only on transparencies",
     112, {{"OHP_Interleave", "OHP_InterleaveOn"}}, {}, 0, {}, kConstraintsAccepted, {{"OHP_Interleave", "OHP_InterleaveOff"}},
     {}, {}, {{"OHP_Interleave", "OHP_InterleaveOn"}}, {}, {}, {}, {}},
    {"on transparencies interleaving stays",
     112, {{"MediaType", "OHP"}, {"OHP_Interleave", "OHP_InterleaveOn"}}, {}, 0, {}, kConstraintsAccepted,
     {{"OHP_Interleave", "OHP_InterleaveOn"}}, {}, {}, {}, {{"OHP_Interleave", "OHP_InterleaveOn"}}, {}, {}, {}},
    {"the Device RGB source fixes and locks colour matching",
     2505, {{"ColAdj_RGBProf", "ColAdj_DeviceRGB"}, {"Img_RGBColorMatch", "Img_Photographic"}},
     {}, 0, {}, kConstraintsAccepted, {{"Img_RGBColorMatch", "Img_Vivid"}}, {"Img_RGBColorMatch"}, {}, {}, {}, {},
     {{"Img_RGBColorMatch", "the Device RGB source is printed without color matching."}}, {}},
    {"the sRGB source leaves colour matching and gray treatment free",
     2505, {{"ColAdj_RGBProf", "ColAdj_sRGB"}, {"Img_RGBColorMatch", "Img_Photographic"}}, {}, 0, {},
     kConstraintsAccepted, {{"Img_RGBColorMatch", "Img_Photographic"}}, {}, {"Img_RGBColorMatch"}, {},
     {{"Img_RGBGray", "Img_BlackOnly"}}, {}, {}, {}},
    {"the Adobe RGB source refuses Black Only with the model's warning",
     2505, {{"ColAdj_RGBProf", "ColAdj_AdobeRGB1998"}, {"Img_RGBGray", "Img_4Color"}}, {{"Img_RGBGray", "Img_BlackOnly"}}, 1335,
     {}, kConstraintsRefused, {}, {}, {}, {{"Img_RGBGray", "Img_BlackOnly"}},
     {{"Img_RGBGray", "Img_BandG"}}, {}, {},
     {kConflict, kConflictHead + u"Black Only cannot be used with the Adobe RGB (1998) source."}},
    {"custom colour settings hint",
     2531, {{"ColorSetting", "Color_Custom"}}, {}, 0, {}, kConstraintsAccepted, {}, {}, {}, {}, {}, {406}, {}, {}},
};

TEST_F(TarvinRules, OneRowPerRuleGroup) {
  for (const GroupRow& row : kGroupRows) {
    SCOPED_TRACE(row.name);
    open_page(row.page);
    reset_settings();
    reset_pass_state();
    for (auto [feature, key] : row.settings) set(feature, key);
    ASSERT_EQ(pass(0), kConstraintsAccepted);
    ASSERT_TRUE(platform::message_box_calls().empty()) << "a first pass asks nothing";
    int result = kConstraintsAccepted;
    if (row.changed) {
      for (auto [feature, key] : row.change) set(feature, key);
      platform::queue_message_box_answers(row.answers);
      result = pass(row.changed);
    }
    EXPECT_EQ(result, row.result);
    for (auto [feature, key] : row.after) EXPECT_EQ(get(feature), value_of(feature, key)) << feature << " " << key;
    for (const char* feature : row.locked) EXPECT_TRUE(item(feature).bLocked) << feature;
    for (const char* feature : row.unlocked) EXPECT_FALSE(item(feature).bLocked) << feature;
    for (auto [feature, key] : row.disabled)
      EXPECT_TRUE(IsOptionDisabled(item(feature), static_cast<size_t>(option_index(feature, key)))) << feature << " " << key;
    for (auto [feature, key] : row.available)
      EXPECT_FALSE(IsOptionDisabled(item(feature), static_cast<size_t>(option_index(feature, key)))) << feature << " " << key;
    EXPECT_EQ(hint_ids(row.page), row.hints);
    for (auto [feature, line] : row.balloons) {
      const StopIconRec* b = balloon(item(feature).nStopIconId);
      ASSERT_NE(b, nullptr) << feature;
      EXPECT_TRUE(b->bShow) << feature;
      EXPECT_NE(std::u16string(b->szTip).find(platform::to_utf16(line)), std::u16string::npos)
          << feature << ": " << utf8(b->szTip);
    }
    std::vector<std::u16string> boxes;
    for (const auto& call : platform::message_box_calls()) boxes.insert(boxes.end(), {call.caption, call.text});
    EXPECT_EQ(boxes, row.boxes);
  }
}

}  // namespace
