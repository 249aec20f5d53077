// The constraint pass on a test dialog: a small rule file compiled by vpdc,
// attached with the compiled model (its message tables, balloons and hint
// rows), and items of our own for a combo, a list box, a radio pair, a
// numeric edit, a check box, their companions and two balloons.
#include "constraint_state.h"
#include "support/temp_root.h"

#include <builtin_state.h>
#include <constraint_engine.h>
#include <constraint_items.h>
#include <message_tables.h>
#include <module_startup.h>
#include <page_tables.h>
#include <paper_lists.h>
#include <uiproc_tables.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The numbers in the rule comments are positions in the compiled table. The fifteen rules here are
// 0 to 14, and SetUp appends 15 and 16, so a rule added in the middle shifts the later numbers and
// breaks the rule count check. The numbers after chgmsg, cstmsg and tooltip are slots of the
// message tables, some of which SetUp fills with known texts.
constexpr const char* kRules = R"(format: constraints
version: Ver_Cst "1"

# 0, 1: transparencies are neither stapled nor punched; one line for both
rule: change
target: Staple_op
value: Staple_op = Off
when: MediaType == OHP
chgmsg: 5
lock: 0
tooltip: 7

rule: change
target: HolePunch_op
value: HolePunch_op = Off
when: MediaType == OHP
chgmsg: 5
tooltip: 8
tooltip: 8

# 2: many copies are collated
rule: change
target: Collate
value: Collate = CollateON
when: Copies > 9
chgmsg: 6

# 3, 4: labels print portrait, one copy
rule: change
target: Orientation
value: Orientation = Portrait
when: MediaType == Labels
chgmsg: 8

rule: change
target: Copies
value: Copies = 1
when: MediaType == Labels
chgmsg: 9

# 5: a feature no item has
rule: change
target: Staple_op
value: Staple_op = Off
when: NoSuchFeature == Anything or MediaType == Plain
chgmsg: 10

# 6: tokens without the end token
rule: change
target: HolePunch_op
value: HolePunch_op = Off
cond: MediaType == Plain
tokens: 0
chgmsg: 11

# 7: a printer setting
rule: change
target: OutputTray
value: OutputTray = Tray2
when: MediaType == OHP

# 8, 9: device options
rule: change
target: OpInTray3
value: OpInTray3 = NotInstalled
when: OpHolePunch == NotInstalled
lock: 0

rule: change
target: HolePunch_op
value: HolePunch_op = Off
when: OpHolePunch == NotInstalled
lock: 0

# 10: labels never take two staples
rule: prohibit
target: Staple_op
value: Staple_op = TwoStaplesLeft
when: MediaType == Labels
cstmsg: 3
tooltip: 9

# 11: no user papers or forms for transparencies
rule: prohibit
target: PaperSize
value: PaperSize = UserPaper
when: MediaType == OHP
cstmsg: 4

# 12: user papers and server forms take no single staple
rule: prohibit
target: Staple_op
value: Staple_op = OneStapleLeftTop
when: PaperSize == UserPaper
cstmsg: 12

# 13: no A5 for labels
rule: prohibit
target: PaperSize
value: PaperSize = A5
when: MediaType == Labels
cstmsg: 3

# 14: hints, one repeated, one past the table
rule: notice
when: MediaType == OHP
hint: 4
hint: 4
hint: 999
hint: 5
)";

OptionItem row(const char* keyword, int32_t value) {
  OptionItem o{};
  // The record starts zeroed and the copy stops one character short, so the keyword stays
  // terminated. A row with an empty keyword ends a list.
  std::strncpy(o.head.szKeyword, keyword, sizeof o.head.szKeyword - 1);
  o.head.nValue = value;
  return o;
}

void set_text(MsgTable table, size_t slot, std::u16string_view text) {
  MsgStrTable* t = message_table(table);
  // The tables belong to the attached module, so this works only after the attach in SetUp. A
  // failed assertion returns from this helper alone.
  ASSERT_NE(t, nullptr);
  platform::copy_to_fixed(std::span<char16_t>(t->slot[slot]), text);
}

// Page 100 of the property sheet, made of plain windows.
constexpr int32_t kPage = 100;
// These ids serve both GetDlgItem and FindConstraintItem, so they must differ from one another and
// from the two balloon ids taken out of the model.
enum : int32_t {
  kStaple = 1047,
  kStapleCompanion = 2230,
  kPunch = 1050,
  kMedia = 1500,
  kPortrait = 1020,
  kLandscape = 1023,
  kOrientationCompanion = 1063,
  kCopies = 1011,
  kCopiesCompanion = 1064,
  kCollate = 1014,
  kOutputTray = 1179,
  kPaper = 1000,
  kOpPunch = 1700,
  kOpTray3 = 1701,
};

// Rules travel from text through vpdc into the driver directory, from there into the module's
// tables at attach, and then into a rule index built over this fixture's own items. pass() runs
// the engine on the result. The fields are plain integers in fields_, so a test sets a setting
// through field(), runs a pass, and reads the field and the control separately.
class ConstraintPass : public testing_support::RootTest {
 public:  // the scenario rows reach into the fixture
  void SetUp() override {
    keep_builtin_state();
    std::string rules = kRules;
    // 15: a hundred and one hint ids.
    rules += "\nrule: notice\nwhen: Copies == 55\n";
    // 100 to 200 inclusive makes 101 ids, one more than the hundred that a page's hint list is
    // expected to keep.
    for (int id = 100; id <= 200; ++id) rules += "hint: " + std::to_string(id) + "\n";
    // 16: an inert rule never holds.
    rules += "rule: inert\ntarget: Copies\nvalue: Copies = 5\nwhen: MediaType == Plain\nlock: 0\ntooltip: 7\n";
    // The compiled file has to exist before the module is attached, because the attach is what
    // fills the constraint tables.
    compile(rules);
    module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
    ASSERT_TRUE(module_);
    ProcessAttachDetach(module_.get(), DLL_PROCESS_ATTACH);
    // Fifteen rules from kRules and the two added above. A rule dropped on the way would otherwise
    // surface as a puzzling scenario failure.
    ASSERT_EQ(uiproc_tables().constraints.rule_count(), 17);

    for (auto [table, caption] : {std::pair{MsgTable::ChgMessageStr, u"Change Settings"},
                                  std::pair{MsgTable::CstMessageStr, u"Settings Not Possible"}})
      set_text(table, 0, caption);
    // The doubled backslash puts the two characters backslash and n into the slot. In the finished
    // message they come out as a space and a line break, as the expected texts in the scenarios
    // show. Slot 1 is the heading and the later slots are single lines.
    set_text(MsgTable::ChgMessageStr, 1, u"These settings change:\\n");
    set_text(MsgTable::ChgMessageStr, 5, u"Finishing is turned off.");
    set_text(MsgTable::ChgMessageStr, 6, u"Collate is turned on.");
    set_text(MsgTable::CstMessageStr, 1, u"Not possible:\\n");
    set_text(MsgTable::CstMessageStr, 3, u"Labels take no two staples.");
    set_text(MsgTable::ToolChipStr, 1, u"Changed:\\n");
    set_text(MsgTable::ToolChipStr, 7, u"No staples on transparencies.");
    set_text(MsgTable::ToolChipStr, 8, u"No punching on transparencies.");
    set_text(MsgTable::ToolChipStr, 9, u"Labels: one staple only.");

    // The order counts: nDevOptIndex 1 in the scenarios means features_[1], OpInTray3. The third
    // element stays zeroed as the end.
    std::strncpy(features_[0].head.szKeyword, "OpHolePunch", 31);
    std::strncpy(features_[1].head.szKeyword, "OpInTray3", 31);
    // The balloon ids come from the model's stop icon table and must be read before
    // build_dialog(), which creates windows with these ids and stores them in the items.
    balloon_a_ = stop_icon_table()[0].nIconId;
    balloon_b_ = stop_icon_table()[1].nIconId;
    build_dialog();
    // The index is built over the item table, so the items have to be complete first.
    index_ = BuildRuleIndex(uiproc_tables().constraints, uiproc_tables().constraints.rule_count(), &items_,
                            uiproc_model_info());
    ASSERT_NE(index_, nullptr);
    tip_window_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, dialog_.get(), nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(tip_window_, nullptr);
    // Just the first balloon record gets a tooltip window. This is why a scenario that shows two
    // balloons still counts one tool.
    stop_icon_table()[0].hToolTip = tip_window_;
  }
  void TearDown() override {
    // The tooltip window is owned by the dialog and goes down with it, so the record drops its
    // handle before the dialog is destroyed.
    stop_icon_table()[0].hToolTip = nullptr;
    dialog_.reset();
    constraint_call_facts() = {};
    platform::clear_message_box_calls();
    ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH);
  }

  void compile(const std::string& rules) {
    const auto source = root_.path() / "rules.vpds";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before vpdc opens it.
    std::ofstream(source) << rules;
    const auto target = root_.driver_dir() / "psuiplug.VPD";
    const std::string cmd = (testing_support::build_bin_dir() / "vpdc").string() + " compile -o '" +
                            target.string() + "' '" + source.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // Creates one control and, when a feature is named, the item that goes with it. Companions and
  // balloons are passed with an empty feature: they exist as windows that a pass can enable,
  // disable or show, but they carry no setting.
  void add(LPCWSTR cls, int32_t id, std::string feature, std::string option, int32_t type, OptionRows rows,
           int32_t balloon, std::vector<int32_t> companions, bool printer = false) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    // The plain radio and check box styles do not toggle by themselves, so a check mark seen in a
    // test was put there by start() or by the pass.
    if (cls == WC_BUTTONW) style |= type == kRadio ? BS_RADIOBUTTON : BS_CHECKBOX;
    ASSERT_NE(CreateWindowExW(0, cls, u"", style, 0, 0, 20, 20, dialog_.get(),
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr),
              nullptr);
    if (feature.empty()) return;
    ConstraintItem item;
    item.nCtrlId = id;
    item.nPageIds[0] = kPage;
    item.nType = type;
    item.feature = std::move(feature);
    item.option = std::move(option);
    item.options = rows;
    item.nStopIconId = balloon;
    for (size_t i = 0; i < companions.size(); ++i) item.nCompanionIds[i] = companions[i];
    // All fields of the fixture are 32-bit integers, so a narrower width here would write just
    // part of one.
    item.nWidth = kWidthInt32;
    item.bPrinterSheet = printer;
    items_.push_back(std::move(item));
  }
  // Each row's item data points at its OptionItem, which links a list position to a value. The
  // text "x" plays no part. The pointers are kept by the control, so the rows have to outlive the
  // dialog's use of them.
  void fill(int32_t id, std::span<const OptionItem> rows, bool list = false) {
    for (const OptionItem& r : rows) {
      if (!r.head.szKeyword[0]) break;
      const LRESULT at = SendMessageW(window(id), list ? LB_ADDSTRING : CB_ADDSTRING, 0,
                                      reinterpret_cast<LPARAM>(u"x"));
      SendMessageW(window(id), list ? LB_SETITEMDATA : CB_SETITEMDATA, static_cast<WPARAM>(at),
                   reinterpret_cast<LPARAM>(&r));
    }
  }

  void build_dialog() {
    dialog_.reset(CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr));
    ASSERT_TRUE(dialog_);
    // The window is no real property page, so it is given the page's id. Items carry the same
    // number in nPageIds and the hint record is found by it.
    SetWindowLongPtrW(dialog_.get(), GWLP_ID, kPage);
    // The last element stays zeroed to end the list, hence one row fewer than the array holds.
    for (size_t i = 0; i < std::size(papers_) - 1; ++i) {
      const struct {
        const char* keyword;
        int32_t id;
      } rows[] = {{"A4", 9}, {"UserPaper", 256}, {"CustomPaper", 513}, {"Form", 0x1001}, {"A5", 11}};
      papers_[i].item = row(rows[i].keyword, rows[i].id);
      papers_[i].dwWidth = 2000;
      papers_[i].dwLength = 3000;
    }
    add(WC_COMBOBOXW, kStaple, "Staple_op", "", kCombo, OptionRows::of(staples_), balloon_a_, {kStapleCompanion});
    add(WC_STATICW, kStapleCompanion, "", "", 0, {}, 0, {});
    add(WC_COMBOBOXW, kPunch, "HolePunch_op", "", kCombo, OptionRows::of(punches_), balloon_b_, {});
    add(WC_LISTBOXW, kMedia, "MediaType", "", kList, OptionRows::of(media_), 0, {});
    add(WC_BUTTONW, kPortrait, "Orientation", "Portrait", kRadio, OptionRows::of(orientation_), 0,
        {kOrientationCompanion});
    add(WC_BUTTONW, kLandscape, "Orientation", "Landscape", kRadio, OptionRows::of(orientation_), 0,
        {kOrientationCompanion});
    add(WC_STATICW, kOrientationCompanion, "", "", 0, {}, 0, {});
    add(WC_EDITW, kCopies, "Copies", "", kEdit, {}, 0, {kCopiesCompanion});
    add(WC_STATICW, kCopiesCompanion, "", "", 0, {}, 0, {});
    add(WC_BUTTONW, kCollate, "Collate", "", kCheck, OptionRows::of(collate_), 0, {});
    add(WC_COMBOBOXW, kOutputTray, "OutputTray", "", kCombo, OptionRows::of(trays_), 0, {}, true);
    // The paper rows are larger than an OptionItem, so the size of PaperListRow is passed as the
    // step from one row to the next. Without it the second value would be read from the middle of
    // the first row.
    add(WC_COMBOBOXW, kPaper, "PaperSize", "", kCombo, {reinterpret_cast<const std::byte*>(papers_), sizeof(PaperListRow)},
        0, {});
    add(WC_COMBOBOXW, kOpPunch, "OpHolePunch", "", kCombo, OptionRows::of(installed_), 0, {});
    add(WC_COMBOBOXW, kOpTray3, "OpInTray3", "", kCombo, OptionRows::of(installed_), 0, {});
    add(WC_STATICW, balloon_a_, "", "", 0, {}, 0, {});
    add(WC_STATICW, balloon_b_, "", "", 0, {}, 0, {});
    items_.emplace_back();  // the end item
    // Item i gets fields_[i], and the end item gets none. The array has 32 elements, so the
    // fixture can hold at most 32 items before the end item.
    for (size_t i = 0; i + 1 < items_.size(); ++i) items_[i].pField = reinterpret_cast<std::byte*>(&fields_[i]);
    // Sharing the field makes a change of orientation visible to both buttons. The slot that
    // belonged to Landscape is unused from here on, so tests read the orientation through
    // field(kPortrait).
    item(kLandscape).pField = item(kPortrait).pField;  // one setting, two buttons
    fill(kStaple, staples_);
    fill(kPunch, punches_);
    fill(kMedia, media_, true);
    fill(kOutputTray, trays_);
    fill(kOpPunch, installed_);
    fill(kOpTray3, installed_);
  }

  int32_t at(int32_t control) const { return FindConstraintItem(items_, control); }
  ConstraintItem& item(int32_t control) { return items_[static_cast<size_t>(at(control))]; }
  int32_t& field(int32_t control) { return fields_[static_cast<size_t>(at(control))]; }
  HWND window(int32_t control) const { return GetDlgItem(dialog_.get(), control); }
  bool enabled(int32_t control) const { return IsWindowEnabled(window(control)) != FALSE; }
  LRESULT selection(int32_t control) const { return SendMessageW(window(control), CB_GETCURSEL, 0, 0); }
  // An unknown id yields a zeroed record, not a null, so a check can read it without a crash.
  const StopIconRec& balloon(int32_t icon) const {
    for (const StopIconRec& b : stop_icon_table())
      if (b.nIconId == icon) return b;
    static StopIconRec none{};
    return none;
  }
  const HintPageRec& hints() const {
    for (const HintPageRec& r : hint_page_table())
      if (r.nPageId == kPage) return r;
    static HintPageRec none{};
    return none;
  }
  std::vector<int32_t> hint_ids() const {
    const HintPageRec& r = hints();
    if (!r.hHintList) return {};
    // Copies the first nHints ids, because the count in the record, not the length of the list,
    // says how many are in use.
    return {r.hHintList->begin(), r.hHintList->begin() + r.nHints};
  }

  // The settings and controls every row starts from: a single staple,
  // punching, plain paper, landscape, one copy, not collated.
  void start() {
    const std::map<int32_t, int32_t> values = {{kStaple, 1},  {kPunch, 1},  {kMedia, 1},  {kPortrait, 2},
                                               {kLandscape, 2}, {kCopies, 1}, {kCollate, 0}, {kOutputTray, 0},
                                               {kPaper, 9},   {kOpPunch, 1}, {kOpTray3, 1}};
    for (auto [control, value] : values) field(control) = value;
    // Index 1 suits the other four combos, and the output tray is then moved to index 0.
    // Selections are set apart from the fields because nothing but a pass links the two, and some
    // scenarios test exactly that they differ.
    for (int32_t id : {kStaple, kPunch, kOutputTray, kOpPunch, kOpTray3})
      SendMessageW(window(id), CB_SETCURSEL, 1, 0);
    SendMessageW(window(kOutputTray), CB_SETCURSEL, 0, 0);
    SendMessageW(window(kMedia), LB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog_.get(), kLandscape, BST_CHECKED);
    CheckDlgButton(dialog_.get(), kPortrait, BST_UNCHECKED);
    SetDlgItemInt(dialog_.get(), kCopies, 1, TRUE);
    CheckDlgButton(dialog_.get(), kCollate, BST_UNCHECKED);
    // A lock from the previous row leaves controls and companions disabled, and resetting the
    // state of the items is not relied on to enable the windows again.
    for (HWND child = GetWindow(dialog_.get(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      EnableWindow(child, TRUE);
    ResetConstraintPassState(items_);
  }
  // The argument is the control the user changed, or 0 for an opening pass, which asks no
  // questions.
  int pass(int32_t changed) {
    const RuleTables tables{&uiproc_tables().constraints, index_.get(), &items_, features_};
    return EvalConstraints(tables, dialog_.get(), changed);
  }

  UniqueHModule module_;
  UniqueHwnd dialog_;
  HWND tip_window_ = nullptr;
  int32_t balloon_a_ = 0, balloon_b_ = 0;
  ConstraintItemTable items_;
  std::unique_ptr<RuleIndex> index_;
  int32_t fields_[32]{};
  DevOptFeature features_[3]{};
  // The items and the controls point into these arrays, so they are members and live as long as
  // the fixture. Each ends in a row with an empty keyword.
  const OptionItem staples_[4] = {row("Off", 0), row("OneStapleLeftTop", 1), row("TwoStaplesLeft", 2), row("", 0)};
  const OptionItem punches_[3] = {row("Off", 0), row("Punch2", 1), row("", 0)};
  const OptionItem media_[4] = {row("Plain", 1), row("OHP", 2), row("Labels", 3), row("", 0)};
  const OptionItem orientation_[3] = {row("Portrait", 1), row("Landscape", 2), row("", 0)};
  const OptionItem collate_[3] = {row("CollateOFF", 0), row("CollateON", 1), row("", 0)};
  const OptionItem trays_[3] = {row("Auto", 0), row("Tray2", 2), row("", 0)};
  const OptionItem installed_[3] = {row("NotInstalled", 0), row("Installed", 1), row("", 0)};
  PaperListRow papers_[6]{};
};

// The fixed-setting list: entries as the sheet's 260 bytes hold them.
std::vector<std::byte> fixed_list(uint32_t count, std::vector<std::pair<std::string, std::string>> entries) {
  std::vector<std::byte> list(kFixSettingListSize);
  std::memcpy(list.data(), &count, sizeof count);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(list.data() + 4 + i * 64, entries[i].first.data(), entries[i].first.size());
    std::memcpy(list.data() + 4 + i * 64 + 32, entries[i].second.data(), entries[i].second.size());
  }
  return list;
}

TEST_F(ConstraintPass, Scenarios) {
  // Kept outside the rows so that the bytes a setup fills in last through the pass that follows
  // it.
  std::vector<std::byte> fixed;
  const struct Case {
    const char* name;
    std::function<void(ConstraintPass&)> setup;
    int32_t changed;
    std::vector<int> answers;
    int result;
    std::function<void(ConstraintPass&)> check;
  } cases[] = {
      {"initial pass: silent changes, fixed settings, locks, balloons, hints",
       [&](ConstraintPass& t) {
         // Value 2 is OHP, so rules 0, 1, 7, 11 and 14 all have their condition met.
         t.field(kMedia) = 2;
         // The count says more than the 260 bytes hold: only four entries are read.
         fixed = fixed_list(1000, {{"collate", "CollateON"}, {}, {}, {"OutputTray", ""}});
         constraint_call_facts().fixed_list = fixed;
         constraint_call_facts().bPaperListsLoaded = true;
       },
       0, {}, kConstraintsAccepted,
       [](ConstraintPass& t) {
         EXPECT_TRUE(platform::message_box_calls().empty()) << "a first pass asks nothing";
         EXPECT_EQ(t.field(kStaple), 0);
         EXPECT_EQ(t.selection(kStaple), 0);
         EXPECT_EQ(t.field(kPunch), 0);
         EXPECT_EQ(t.selection(kPunch), 0);
         EXPECT_EQ(t.field(kOutputTray), 0) << "a change rule setting a fixed feature does not hold";
         EXPECT_EQ(t.field(kCollate), 1) << "the fixed setting is written";
         EXPECT_EQ(IsDlgButtonChecked(t.dialog_.get(), kCollate), BST_CHECKED);
         EXPECT_TRUE(t.item(kCollate).bLocked);
         EXPECT_FALSE(t.enabled(kCollate));
         EXPECT_TRUE(t.item(kOutputTray).bLocked) << "an entry without option only locks";
         EXPECT_FALSE(t.enabled(kOutputTray));
         EXPECT_TRUE(t.item(kStaple).bLocked);
         EXPECT_FALSE(t.enabled(kStaple));
         EXPECT_FALSE(t.enabled(kStapleCompanion));
         EXPECT_FALSE(t.item(kPunch).bLocked) << "a balloon without lock";
         EXPECT_TRUE(t.enabled(kPunch));
         const StopIconRec& a = t.balloon(t.balloon_a_);
         EXPECT_EQ(a.bShow, 1);
         EXPECT_EQ(a.byHeadings & 1, 1);
         EXPECT_EQ(std::u16string(a.szTip), u"Changed: \nNo staples on transparencies.");
         EXPECT_EQ(t.balloon(t.balloon_b_).bShow, 1);
         // Rule 1 lists tooltip 8 twice and the line appears once.
         EXPECT_EQ(std::u16string(t.balloon(t.balloon_b_).szTip), u"Changed: \nNo punching on transparencies.");
         EXPECT_EQ(SendMessageW(t.tip_window_, TTM_GETTOOLCOUNT, 0, 0), 1);
         char16_t shown[256] = {};
         TTTOOLINFOW tool{};
         tool.cbSize = sizeof tool;
         // The tooltip control finds a tool by window and id together, so this also checks which
         // pair the pass registered: the balloon's window and its icon id.
         tool.hwnd = t.window(t.balloon_a_);
         tool.uId = static_cast<UINT_PTR>(t.balloon_a_);
         tool.lpszText = shown;
         SendMessageW(t.tip_window_, TTM_GETTEXTW, std::size(shown), reinterpret_cast<LPARAM>(&tool));
         EXPECT_EQ(std::u16string(shown), u"Changed: \nNo staples on transparencies.");
         EXPECT_EQ(t.hints().bHasHints, 1);
         EXPECT_EQ(t.hint_ids(), (std::vector<int32_t>{4, 5})) << "each id once, 999 skipped";
         // Rule 11 names UserPaper alone, which is row 256. With the paper lists loaded it must
         // reach 513 and 0x1001 as well, while A4 at index 0 stays available.
         for (int32_t v : {256, 513, 0x1001}) {
           SCOPED_TRACE(v);
           size_t i = 0;
           while (t.item(kPaper).options.value(i) != v) ++i;
           EXPECT_TRUE(IsOptionDisabled(t.item(kPaper), i)) << "every user paper and server form";
         }
         EXPECT_FALSE(IsOptionDisabled(t.item(kPaper), 0));
       }},
      {"a change already at the rule's value",
       [](ConstraintPass& t) { t.field(kMedia) = 2, t.field(kStaple) = 0, t.field(kPunch) = 0, t.field(kOutputTray) = 2; },
       kMedia, {}, kConstraintsAccepted,
       [](ConstraintPass& t) {
         // Rules 0, 1 and 7 hold, but the fields already contain 0, 0 and 2, so there is nothing
         // to ask. The combo deliberately still shows index 1, which proves the pass left it
         // alone.
         EXPECT_TRUE(platform::message_box_calls().empty());
         EXPECT_EQ(t.item(kStaple).nPending, -1);
         EXPECT_EQ(t.selection(kStaple), 1) << "nothing written to the control";
       }},
      {"DisplayConstMsg 0",
       [](ConstraintPass& t) { t.field(kMedia) = 2, constraint_call_facts().nDisplayConstMsg = 0; }, kMedia, {},
       kConstraintsAccepted,
       [](ConstraintPass& t) {
         // The question is dropped but the changes are not: fields and controls end as they would
         // after Yes.
         EXPECT_TRUE(platform::message_box_calls().empty());
         EXPECT_EQ(t.field(kStaple), 0);
         EXPECT_EQ(t.selection(kStaple), 0);
         EXPECT_EQ(t.field(kPunch), 0);
       }},
      {"one slot used by two rules: one line; Yes",
       [](ConstraintPass& t) { t.field(kMedia) = 2; }, kMedia, {IDYES}, kConstraintsAccepted,
       [](ConstraintPass& t) {
         const auto calls = platform::message_box_calls();
         ASSERT_EQ(calls.size(), 1u);
         EXPECT_EQ(calls[0].caption, u"Change Settings");
         // Rules 0 and 1 share slot 5 and give one line. Rule 7 changes the output tray in the
         // same pass but has no chgmsg, so it adds nothing to the text.
         EXPECT_EQ(calls[0].text, u"These settings change: \nFinishing is turned off.");
         EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
         EXPECT_EQ(t.field(kStaple), 0);
         EXPECT_EQ(t.field(kPunch), 0);
         EXPECT_TRUE(t.item(kStaple).bLocked);
       }},
      {"only the rules of the changed control", [](ConstraintPass& t) { t.field(kMedia) = 2, t.field(kCopies) = 12; }, kCopies, {IDYES},
       kConstraintsAccepted,
       [](ConstraintPass& t) {
         const auto calls = platform::message_box_calls();
         ASSERT_EQ(calls.size(), 1u);
         // Copies is 12, above the 9 in rule 2. The material is OHP too, yet the staple rule
         // depends on MediaType, which is not the changed control.
         EXPECT_EQ(calls[0].text, u"These settings change: \nCollate is turned on.");
         EXPECT_EQ(t.field(kCollate), 1);
         EXPECT_EQ(IsDlgButtonChecked(t.dialog_.get(), kCollate), BST_CHECKED);
         EXPECT_EQ(t.field(kStaple), 1) << "not a rule of Copies";
       }},
      {"No: nothing written, locks and hints as before",
       [](ConstraintPass& t) {
         // A first pass on plain paper settles the state that answering No must leave in place: no
         // lock, no hints, no balloon.
         ASSERT_EQ(t.pass(0), kConstraintsAccepted);
         ASSERT_FALSE(t.item(kStaple).bLocked);
         t.field(kMedia) = 2;
       },
       kMedia, {IDNO}, kConstraintsDeclined,
       [](ConstraintPass& t) {
         EXPECT_EQ(platform::message_box_calls().size(), 1u);
         EXPECT_EQ(t.field(kStaple), 1);
         EXPECT_EQ(t.field(kPunch), 1);
         EXPECT_EQ(t.field(kOutputTray), 0);
         // The proposed values wait in nPending until the answer. After No they must be back at
         // -1, or a later pass could find a value that was turned down.
         EXPECT_EQ(t.item(kStaple).nPending, -1);
         EXPECT_EQ(t.item(kPunch).nPending, -1);
         EXPECT_FALSE(t.item(kStaple).bLocked);
         EXPECT_TRUE(t.enabled(kStaple));
         EXPECT_TRUE(t.hint_ids().empty());
         EXPECT_EQ(t.balloon(t.balloon_a_).bShow, 0);
       }},
      {"a prohibited option: the warning, refused, still disabled",
       [](ConstraintPass& t) {
         // Value 3 is Labels. Rule 3 turns the orientation from 2 to 1, and rule 10 disables
         // staple index 2, the option that the changed control then asks for.
         t.field(kMedia) = 3;
         ASSERT_EQ(t.pass(0), kConstraintsAccepted);
         ASSERT_TRUE(IsOptionDisabled(t.item(kStaple), 2));
         EXPECT_EQ(t.field(kPortrait), 1) << "labels print portrait";
         EXPECT_EQ(IsDlgButtonChecked(t.dialog_.get(), kPortrait), BST_CHECKED);
         EXPECT_EQ(IsDlgButtonChecked(t.dialog_.get(), kLandscape), BST_UNCHECKED);
         const ProhibitionTipNode* tip = FindProhibitionTip(kStaple, 2);
         ASSERT_NE(tip, nullptr);
         EXPECT_EQ(std::u16string(tip->szText.data()), u"Labels: one staple only.");
         ASSERT_EQ(t.pass(0), kConstraintsAccepted);
         // The tip is looked up again because a pass rewrites the tips, so the pointer from before
         // it must not be used. The unchanged text also shows that a second pass does not append
         // the line twice.
         tip = FindProhibitionTip(kStaple, 2);
         ASSERT_NE(tip, nullptr);
         EXPECT_EQ(std::u16string(tip->szText.data()), u"Labels: one staple only.") << "each pass writes its tips afresh";
         t.field(kStaple) = 2;
       },
       kStaple, {}, kConstraintsRefused,
       [](ConstraintPass& t) {
         const auto calls = platform::message_box_calls();
         ASSERT_EQ(calls.size(), 1u);
         EXPECT_EQ(calls[0].caption, u"Settings Not Possible");
         EXPECT_EQ(calls[0].text, u"Not possible: \nLabels take no two staples.");
         // The mask leaves just the icon bits. No answer is queued, since this box informs and the
         // result is a refusal in any case.
         EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONWARNING);
         EXPECT_TRUE(IsOptionDisabled(t.item(kStaple), 2));
       }},
      {"an allowed option of the same control", [](ConstraintPass& t) { t.field(kMedia) = 3; ASSERT_EQ(t.pass(0), kConstraintsAccepted); t.field(kStaple) = 0; },
       kStaple, {}, kConstraintsAccepted,
       [](ConstraintPass&) { EXPECT_TRUE(platform::message_box_calls().empty()); }},
      {"a rule without its end token, a rule over a feature with no item",
       [](ConstraintPass&) {}, 0, {}, kConstraintsAccepted,
       [](ConstraintPass& t) {
         // Rule 6 would match plain paper but lacks its end token, so it does not hold. Rule 5 has
         // a second half that is true, yet the unknown feature in its first half keeps the whole
         // rule from holding.
         EXPECT_EQ(t.field(kPunch), 1);
         EXPECT_EQ(t.field(kStaple), 1);
         EXPECT_EQ(t.field(kCopies), 1) << "nor does an inert rule";
         EXPECT_FALSE(t.item(kCopies).bLocked);
         EXPECT_TRUE(t.enabled(kCopiesCompanion));
       }},
      {"a hundred and one hint ids", [](ConstraintPass& t) { t.field(kCopies) = 55; }, 0, {}, kConstraintsAccepted,
       [](ConstraintPass& t) {
         const std::vector<int32_t> ids = t.hint_ids();
         // The list stops at 100 entries and keeps the earliest ones, so id 200 is the one left
         // out.
         ASSERT_EQ(ids.size(), 100u);
         EXPECT_EQ(ids.front(), 100);
         EXPECT_EQ(ids.back(), 199);
       }},
      {"a device option index: fields only, only its rules lock",
       [](ConstraintPass& t) {
         t.field(kOpPunch) = 0;
         constraint_call_facts().nDevOptIndex = 1;
       },
       0, {}, kConstraintsAccepted,
       [](ConstraintPass& t) {
         // Rules 8 and 9 both hold once OpHolePunch is 0. With a device option index set, both
         // write their fields while the combos keep index 1, and just the rule aimed at OpInTray3,
         // entry 1 of features_, may lock its target.
         EXPECT_EQ(t.field(kOpTray3), 0);
         EXPECT_EQ(t.selection(kOpTray3), 1) << "no control updated";
         EXPECT_EQ(t.field(kPunch), 0);
         EXPECT_EQ(t.selection(kPunch), 1);
         EXPECT_TRUE(t.item(kOpTray3).bLocked);
         EXPECT_FALSE(t.enabled(kOpTray3));
         EXPECT_FALSE(t.item(kPunch).bLocked) << "a rule of another feature";
       }},
      {"without a device option index both lock", [](ConstraintPass& t) { t.field(kOpPunch) = 0; }, 0, {},
       kConstraintsAccepted,
       [](ConstraintPass& t) {
         // The counterpart of the row before: the same two rules now also move the combo and lock
         // both targets.
         EXPECT_EQ(t.selection(kPunch), 0);
         EXPECT_TRUE(t.item(kOpTray3).bLocked);
         EXPECT_TRUE(t.item(kPunch).bLocked);
       }},
      {"a printer sheet: only printer settings",
       [](ConstraintPass& t) { t.field(kMedia) = 2, constraint_call_facts().bPrinterSheet = true; }, 0, {},
       kConstraintsAccepted,
       [](ConstraintPass& t) {
         // OutputTray is the one item added with the printer flag, so rule 7 applies while rules 0
         // and 1, which hold as well, leave staple and punch alone.
         EXPECT_EQ(t.field(kOutputTray), 2);
         EXPECT_EQ(t.field(kStaple), 1);
         EXPECT_EQ(t.field(kPunch), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: start() puts the common settings back, and the row's setup then departs
    // from them. The other way round the setup would be wiped.
    start();
    c.setup(*this);
    // Some setups run passes of their own, so the recorded boxes are cleared after the setup and
    // the answers are queued last, for the pass under test.
    platform::clear_message_box_calls();
    platform::queue_message_box_answers(c.answers);
    EXPECT_EQ(pass(c.changed), c.result);
    c.check(*this);
  }
}

// A rule that prohibits one paper size leaves the user papers and server
// forms alone; only a rule about user paper reaches them all.
TEST_F(ConstraintPass, APaperRuleDisablesOnlyItsOwnPaper) {
  const struct {
    const char* name;
    int32_t media;
    bool a5;
    bool user_papers;
  } cases[] = {{"plain paper", 1, false, false}, {"labels: no A5", 3, true, false}, {"transparencies", 2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    field(kMedia) = c.media;
    constraint_call_facts().bPaperListsLoaded = true;
    EXPECT_EQ(pass(0), kConstraintsAccepted);
    const ConstraintItem& paper = item(kPaper);
    for (size_t i = 0; i < paper.options.count(); ++i) {
      const int32_t v = paper.options.value(i);
      SCOPED_TRACE(v);
      // Row 11 is A5 and follows the labels rule; row 9 is A4 and is expected free throughout; the
      // remaining rows follow the user paper rule. For labels this gives 11 disabled and 256 free,
      // for transparencies the reverse.
      EXPECT_EQ(IsOptionDisabled(paper, i), v == 11 ? c.a5 : v != 9 && c.user_papers);
    }
  }
}

// Rule 12 names UserPaper, whose value is 256. A sheet on 513 or 0x1001 does not match that
// directly and is tried again as a user paper, but just when the paper lists are loaded. 514 is in
// no list and so gets no second try, while 256 matches at once without the lists.
TEST_F(ConstraintPass, UserPapersAndServerFormsTakeTheSecondTry) {
  const struct {
    int32_t paper;
    bool lists;
    bool disabled;
  } cases[] = {{513, true, true}, {0x1001, true, true}, {514, true, false}, {513, false, false}, {256, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paper << (c.lists ? " with lists" : ""));
    start();
    field(kPaper) = c.paper;
    constraint_call_facts().bPaperListsLoaded = c.lists;
    EXPECT_EQ(pass(0), kConstraintsAccepted);
    // Index 1 is OneStapleLeftTop, the option that rule 12 prohibits.
    EXPECT_EQ(IsOptionDisabled(item(kStaple), 1), c.disabled);
  }
}

}  // namespace
