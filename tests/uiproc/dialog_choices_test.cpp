// The settings dialogs the document pages open, each opened from its page's
// button in the real sheet and used as a user does: Cancel puts back every
// field, OK keeps the choices (the dialog shows them when it opens again),
// Default shows the defaults. One row per dialog, the choices made through
// its controls; every control of the dialog is compared, not only the ones
// the row touches.
#include "page_dialog_fixture.h"
#include "page_state.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/msgbox.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace script = platform::script;
using page_dialog::Opener;
using page_state::Move;

constexpr char16_t kPrinter[] = u"Dialog Choices Printer";

struct DialogRow {
  const char* name;
  Opener opener;
  int dialog;
  std::u16string_view caption;  // the model's text, not the template's
  std::vector<Move> moves;
  bool default_takes_focus = true;  // where its description says so
  bool has_default = true;
  // Controls Default leaves as they are.
  std::set<int> not_defaulted = {};
  // What opens the dialog instead of the button: a choice on the page.
  std::vector<Move> open_with = {};
  // Choices on the page that make its button usable.
  std::vector<Move> page_moves = {};
  // The model's FeatureSetting values the dialog needs; empty: as shipped.
  std::vector<std::pair<std::string, std::string>> model = {};
  // Controls that show what the session before left in the sheet's work
  // data rather than in the record, which Cancel puts back: the balloons of
  // a dialog that runs no rule pass as it opens, a mode kept for the sheet.
  std::set<int> carried_over = {};
  // The device library's dialog hook hears the dialog's messages.
  bool device_hook = false;
};

const DialogRow kDialogs[] = {
    {"user settings",
     {0, 100, 0, 1285},
     131,
     u"User Settings",
     {{Move::kClick, 1416}, {Move::kSet, 1417, u"Quarterly report"}},
     false},
    {"automatic tray media",
     {0, 100, 0, 1898},
     164,
     u"Paper Settings",
     {{Move::kPick, 1003, u"Recycled"}, {Move::kPick, 1091, u"Yellow"}, {Move::kPick, 1094, u"Pre-punched"}},
     false},
    {"paper source",
     {0, 100, 0, 1287},
     130,
     u"Paper Source Settings",
     {{Move::kPick, 1003, u"Heavyweight"}, {Move::kPick, 1091, u"Blue"}, {Move::kPick, 1094, u"Pre-punched"}},
     false,
     false},
    {"N-up style",
     {1, 101, 1779, 1124},
     116,
     u"Layout Details",
     {{Move::kPick, 1025, u"4 Pages per Sheet"},
      {Move::kPick, 1405, u"Upper Left, Down"},
      {Move::kCheck, 1837},
      {Move::kPick, 1578, u"Dividing Line"}}},
    {"binding margin",
     {1, 101, 1288, 1052},
     117,
     u"Binding Margin",
     {{Move::kClick, 1240}, {Move::kSet, 1362, u"12"}, {Move::kClick, 1243}}},
    {"image shift",
     {1, 101, 1291, 1212},
     135,
     u"Image Shift",
     {{Move::kClick, 1240}, {Move::kSet, 1258, u"5.0"}, {Move::kSet, 1269, u"-3.0"}}},
    {"print position", {1, 101, 0, 1204}, 163, u"Print Position", {{Move::kClick, 1894}}},
    {"tab image shift", {1, 101, 2306, 2307}, 2322, u"Tab Paper Shift", {{Move::kSet, 2325, u"14.0"}}},
    {"date, time and page number",
     {4, 104, 2113, 2115},
     191,
     u"Date/Time and Page Numbers",
     {{Move::kCheck, 2237},
      {Move::kPick, 2238, u"First Page Only"},
      {Move::kCheck, 2239},
      {Move::kSet, 2240, u"3"},
      {Move::kPick, 1051, u"First Page"}},
     false},
    {"header and footer",
     {4, 104, 1202, 1162},
     185,
     u"Header/Footer",
     {{Move::kPick, 2244, u"Setting 3"},
      {Move::kPick, 2253, u"First Page Only"},
      {Move::kPick, 2565, u"Left"},
      {Move::kPick, 2567, u"Right"},
      {Move::kUncheck, 2248}},
     false},
    {"copy protection",
     {4, 104, 1164, 1166},
     198,
     u"Copy Protection",
     {{Move::kPick, 2129, u"Confidential"}, {Move::kPick, 2155, u"Pattern 4"}}},
    {"watermark",
     {4, 104, 1208, 1255},
     111,
     u"Watermark",
     {{Move::kClick, 1602},
      {Move::kSet, 1677, u"Quarterly"},
      {Move::kSet, 1678, u"DRAFT Q3"},
      {Move::kPick, 1352, u"Bold"},
      {Move::kSet, 1689, u"48"},
      {Move::kPick, 1692, u"Square"},
      {Move::kSet, 1344, u"30"},
      {Move::kCheck, 1056},
      {Move::kCheck, 1234},
      {Move::kPick, 1350, u"Liberation Serif"},
      {Move::kKey, 1697, {}, VK_NEXT},
      {Move::kKey, 1696, {}, VK_HOME},
      {Move::kKey, 1675, {}, VK_PRIOR}},
     false,
     false,
     {},
     {},
     {},
     {},
     {1581}},
    {"overlay information",
     {4, 104, 0, 1279},
     119,
     u"Overlay",
     {}},
    {"brightness", {5, 2531, 0, 1295}, 197, u"Color Adjustment", {{Move::kSet, 1453, u"10"}}},
    {"custom paper size",
     {0, 100, 0, 0},
     151,
     u"Custom Paper Size",
     {{Move::kClick, 1240}, {Move::kSet, 1336, u"200.0"}, {Move::kSet, 1337, u"250.0"}},
     true,
     true,
     {},
     {{Move::kPick, 1000, u"Custom Size"}},
     {},
     {},
     {},
     true},
    {"booklet",
     {1, 101, 0, 1128},
     134,
     u"Booklet Details",
     {{Move::kPick, 1590, u"Right Binding"}, {Move::kCheck, 1406}},
     true,
     true,
     {},
     {},
     {{Move::kPick, 1286, u"Booklet"}},
     {},
     {1608}},
    {"perfect binding",
     {2, 110, 2304, 2305},
     2308,
     u"Perfect Binding",
     {{Move::kPick, 2311, u"Print First Page on Cover"},
      {Move::kPick, 2313, u"Tray 2"},
      {Move::kCheck, 2314},
      {Move::kCheck, 2315}},
     true,
     true,
     {},
     {},
     {},
     {{"PerfectBinding", "Enable"}}},
};

// The arrows of each spin stop where its edit's bounds are (the model's
// limits in the unit the dialog opens in: the binding margins and image
// shifts in hundredths of an inch, the custom paper size in thousandths).
struct SpinBounds {
  const char* dialog;  // the row's name
  int spin, low, high;
};
constexpr SpinBounds kSpins[] = {
    {"binding margin", 1364, 0, 196},       {"binding margin", 1367, 0, 196},
    {"image shift", 1256, -196, 196},       {"image shift", 1259, -196, 196},
    {"image shift", 1266, -196, 196},       {"image shift", 1649, -196, 196},
    {"tab image shift", 2326, 100, 150},    {"date, time and page number", 1376, 1, 9999},
    {"date, time and page number", 1378, 1, 9999},
    {"watermark", 1346, -180, 180},         {"watermark", 1349, 7, 200},
    {"watermark", 1444, -100, 100},         {"watermark", 1448, -100, 100},
    {"brightness", 1454, -15, 15},          {"custom paper size", 1338, 3544, 12598},
    {"custom paper size", 1339, 5473, 47244}, {"perfect binding", 2320, 10, 300},
};

// What F1 on a control and the Help button of each dialog show: the
// button's help topic, and the controls of each topic of its item help
// (kNone: a control that has no help of its own).
constexpr DWORD kNone = page_state::kNoTopic;
struct DialogHelp {
  int dialog;
  DWORD button;
  std::vector<page_state::HelpTopic> items;
};
const DialogHelp kDialogHelp[] = {
    {131, 1290, {{1295, {1085, 1088}}, {1300, {1413, 1414, 1416, 1417}}, {1310, {1420, 2027, 1422}}, {1320, {1418}},
                 {9510, {1032}}, {kNone, {1015, 1016, 1069}}}},
    {164, 1560, {{1600, {1844, 1845}}, {1610, {1005, 1003}}, {1620, {1084, 1086}}, {1630, {1089, 1091}},
                 {1640, {1097, 1094}}, {9510, {1032}}}},
    {130, 1500, {{1510, {1844, 1845}}, {1520, {1846, 1848}}, {1530, {1005, 1003}}, {1570, {1084, 1086}},
                 {1535, {1089, 1091}}, {1540, {1097, 1094}}, {1550, {1899}}}},
    {116, 2200, {{2230, {1112, 1022, 1025}}, {2240, {1580}}, {2210, {1404, 1405}}, {2220, {1407, 1837, 1578}},
                 {kNone, {1235, 1069}}, {9510, {1032}}}},
    {117, 2290, {{2340, {1410, 1591, 1242, 1243}}, {2300, {1343, 1362, 1364, 1347}},
                 {2310, {1345, 1399, 1365, 1367, 1348}}, {2320, {1423}}, {2330, {1409, 1240, 1241}}, {kNone, {1069}},
                 {9510, {1032}}}},
    {135, 2390, {{2400, {1262}}, {2410, {1257, 1258, 1259, 1260}}, {2420, {1261, 1269, 1256, 1270}},
                 {2430, {1425, 1263}}, {2440, {1264, 1265, 1266, 1267}}, {2450, {1268, 1363, 1649, 1386}},
                 {2460, {1409, 1240, 1241}}, {kNone, {1069}}, {9510, {1032}}}},
    {163, 9300, {{9310, {1891, 1892, 1893, 1894}}, {9510, {1032}}}},
    {2322, 12430, {{12440, {2324, 2325, 2326, 2327}}, {9510, {1032}}}},
    {191, 4400, {{4410, {2237}}, {4420, {2058, 2059, 2060}}, {4430, {1041, 2238}}, {4440, {2063, 2064}},
                 {4450, {2065, 2066}}, {4460, {2239}}, {4470, {1604, 2240, 1376, 1390}},
                 {4480, {1606, 2241, 1378, 1392, 2548, 2549, 2550}}, {4490, {2077, 1051}}, {4500, {2079, 2080}},
                 {4510, {2081, 2082}}, {9510, {1032}}}},
    {185, 4600, {{4600, {185}}, {4690, {2243}}, {4610, {2244, 2245}}, {4620, {2246}}, {4630, {2247, 2283}},
                 {4640, {2248, 2284}}, {4650, {2249, 2250}}, {4660, {2251}}, {4670, {2252, 2253}},
                 {4680, {2254, 2255, 2285}}, {4682, {2564, 2565}}, {4684, {2566, 2567}}, {4685, {2582}},
                 {9510, {1032}}}},
    {198, 4700, {{4731, {2367, 2129}}, {4920, {2154, 2155}}, {9510, {1032}}, {kNone, {1069}}}},
    {111, 5000, {{5010, {1681, 1679, 1680}}, {5020, {1677}}, {5030, {1678}}, {5040, {1602}}, {5050, {1684}},
                 {5060, {1693}}, {5070, {1443, 1447, 1697, 1696, 1342}}, {5080, {1344}}, {5090, {1350}}, {5100, {1352}},
                 {5110, {1689}}, {5120, {1692}}, {5130, {1675}}, {5140, {1581}}, {5150, {1056}}, {5160, {1054}},
                 {5170, {1234}}, {9510, {1032}}}},
    {119, 4010, {{4052, {2122, 1326}}, {4022, {2123}}, {4100, {1435, 1436}}, {4070, {1278}}, {4060, {1277}},
                 {4030, {1271, 1272}}, {4040, {1274, 1275}}, {4142, {1143}}, {4144, {1210}}, {4130, {1032}},
                 {kNone, {1069}}, {4110, {1437}}, {4120, {1438}}}},
    {197, 6150, {{6201, {2357, 2363, 2358, 2362, 2359, 2360, 2361, 2366}},
                 {6200, {1452, 1733, 1456, 2364, 1457, 1453, 1454, 1455}},
                 {6210, {1458, 1734, 1462, 2365, 1463, 1459, 1460, 1461}}, {9510, {1032}}}},
    {151, 1190, {{1200, {1379, 1336, 1338, 1273}}, {1210, {1380, 1337, 1339, 1411}}, {1220, {1409, 1240, 1241}},
                 {kNone, {1069}}, {9510, {1032}}}},
    {134, 2800, {{2810, {1608, 1586, 1590}}, {2820, {1406}}, {kNone, {1235, 1069}}, {9510, {1032}}}},
    {2308, 12370, {{12380, {2310, 2311}}, {12390, {2312, 2313}}, {12400, {2314}}, {12410, {2315}},
                   {12420, {2316, 2318, 2319, 2320, 2321}}, {9510, {1032}}}},
};

class DialogChoices : public PageDialogTest {
 protected:
  DialogChoices() : PageDialogTest(kPrinter) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PageDialogTest::SetUp());
    // The finisher and hole punch installed, for the finishing dialogs.
    ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) {
      d.Option[5].set(1);
      d.Option[6].set(1);
    }));
  }

  // Runs body in the dialog that button opens on page; true when it opened.
  static bool in_dialog(HWND page, const DialogRow& row, const std::function<void(HWND dialog)>& body) {
    bool opened = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      EXPECT_EQ(d.template_id, row.dialog);
      if (d.template_id != row.dialog) return;
      opened = true;
      body(d.dialog);
    });
    if (row.open_with.empty()) {
      EXPECT_TRUE(script::click(page, row.opener.button)) << row.opener.button;
    } else {
      page_state::make(page, row.open_with);
    }
    script::clear_dialog_scripts();
    return opened;
  }

  // The model with these FeatureSetting values (none: as shipped).
  void use_features(const std::vector<std::pair<std::string, std::string>>& values) {
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      set_values(text, values);
    }));
  }

  // F1 on any control hands the viewer the dialog's whole item help table;
  // the Help button opens the dialog's own topic.
  static void expect_help(HWND dialog, const DialogRow& row) {
    const auto* help = std::find_if(std::begin(kDialogHelp), std::end(kDialogHelp),
                                    [&](const DialogHelp& h) { return h.dialog == row.dialog; });
    ASSERT_NE(help, std::end(kDialogHelp));
    page_state::expect_help_topics(dialog, help->items, {}, /*every_control_named=*/false);
    ASSERT_NO_FATAL_FAILURE(page_state::expect_help_button(dialog, help->button));
  }

  // The three openings of one dialog on the page (see the file's head).
  void run_row(HWND page, const DialogRow& row) {
    if (row.opener.enabling_check) ASSERT_TRUE(script::set_check(page, row.opener.enabling_check, BST_CHECKED));
    ASSERT_NO_FATAL_FAILURE(page_state::make(page, row.page_moves));
    const OEMDEV& r = sheet_page::record_of(page);
    const OEMDEV before = r;
    page_state::State opening, defaults, chosen;
    const auto hook_heard = [&] {
      return devproc_->get<FakeDevprocDlgMessagesFn>("FakeDevproc_DlgMessages")(static_cast<UINT>(row.dialog),
                                                                               WM_INITDIALOG);
    };
    const int heard_before = hook_heard();
    ASSERT_TRUE(in_dialog(page, row, [&](HWND dialog) {
      if (row.device_hook) EXPECT_GT(hook_heard(), heard_before) << "the device library's hook heard the opening";
      EXPECT_EQ(platform::to_utf8(script::text(dialog)), platform::to_utf8(row.caption)) << "the model's caption";
      opening = page_state::capture(dialog);
      expect_help(dialog, row);
      for (const SpinBounds& spin : kSpins) {
        if (std::string_view(spin.dialog) != row.name) continue;
        int low = 0, high = 0;
        SendDlgItemMessageW(dialog, spin.spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                            reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, spin.low) << "spin " << spin.spin;
        EXPECT_EQ(high, spin.high) << "spin " << spin.spin;
      }
      if (row.has_default) {
        // The template says "Default": the caption every dialog shares is the model's.
        EXPECT_EQ(platform::to_utf8(script::text(GetDlgItem(dialog, 1032))), "Restore Defaults");
        // The focus elsewhere first: Default takes it to its button.
        SetFocus(GetDlgItem(dialog, IDOK));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1032)));
        if (row.default_takes_focus) EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1032)) << "Default has the focus";
        defaults = page_state::capture(dialog);
      }
      ASSERT_NO_FATAL_FAILURE(page_state::make(dialog, row.moves));
      chosen = page_state::capture(dialog);
      ASSERT_NO_FATAL_FAILURE(page_state::expect_moves_shown(chosen, row.moves));
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    }));
    EXPECT_TRUE(std::memcmp(&before, &r, sizeof before) == 0) << "Cancel put back every field";

    ASSERT_TRUE(in_dialog(page, row, [&](HWND dialog) {
      EXPECT_EQ(page_state::differences(opening, page_state::capture(dialog), row.carried_over), "")
          << "opened again after Cancel";
      if (row.has_default) ASSERT_TRUE(script::click(dialog, 1032));
      ASSERT_NO_FATAL_FAILURE(page_state::make(dialog, row.moves));
      EXPECT_EQ(page_state::differences(chosen, page_state::capture(dialog)), "") << "chosen again";
      ASSERT_TRUE(script::click(dialog, IDOK));
    }));
    const OEMDEV after_ok = r;
    ASSERT_TRUE(in_dialog(page, row, [&](HWND dialog) {
      EXPECT_EQ(page_state::differences(chosen, page_state::capture(dialog), row.carried_over), "")
          << "opened again after OK";
      if (row.has_default) {
        ASSERT_TRUE(script::click(dialog, 1032));
        EXPECT_EQ(page_state::differences(defaults, page_state::capture(dialog), row.not_defaulted), "")
            << "after Default";
      }
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    }));
    EXPECT_TRUE(std::memcmp(&after_ok, &r, sizeof after_ok) == 0) << "Cancel after Default put back what OK kept";
  }
};

// One sheet for the dialogs of each page, the page left at the end as OK
// found it.
TEST_F(DialogChoices, CancelRestoresOkKeepsDefaultResets) {
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDYES : IDOK; });
  const auto same_group = [](const DialogRow& a, const DialogRow& b) {
    return a.opener.tab == b.opener.tab && a.model == b.model;
  };
  for (size_t at = 0; at < std::size(kDialogs);) {
    const DialogRow& first = kDialogs[at];
    if (!first.model.empty()) ASSERT_NO_FATAL_FAILURE(use_features(first.model));
    open_sheet_on(first.opener.tab, first.opener.page_template, [&](HWND, HWND page) {
      for (; at < std::size(kDialogs) && same_group(kDialogs[at], first); ++at) {
        SCOPED_TRACE(kDialogs[at].name);
        ASSERT_NO_FATAL_FAILURE(run_row(page, kDialogs[at]));
      }
    });
    while (at < std::size(kDialogs) && same_group(kDialogs[at], first)) ++at;
  }
}

// A field of the settings record, by name, for the tables below.
struct Field {
  const char* name;
  size_t offset;
  size_t size;
};
#define FIELD(member) Field{#member, offsetof(OEMDEV, member), sizeof(OEMDEV::member)}

struct DefaultRow {
  const char* name;
  Opener opener;
  int dialog;
  std::vector<std::pair<std::string, std::string>> model;  // FeatureSetting values; empty: as shipped
  std::vector<Field> fields;                                // what Default takes from the defaults
  std::function<void(OEMDEV&)> away;                        // those fields away from their defaults
  std::vector<Move> unlock;  // makes the test rule's condition false
  int locked;                // the control the test rule locks
  std::vector<Move> page_moves = {};  // choices on the page that make its button usable
};

// The test rules: each locks a control of one dialog while another of its
// choices is at its default.
constexpr char kLockRules[] = R"(format: constraints
version: Ver_Cst "1"
rule: change
target: HFE_FooterPosition
value: HFE_FooterPosition = HFE_FooterCenter
when: HFE_HeaderPosition == HFE_HeaderCenter
chgmsg: 10
lock: 0

rule: change
target: NME_PagetoPrint
value: NME_PagetoPrint = NME_PTP_AllPages
when: NME_Type == NME_Type_Stamp
chgmsg: 10
lock: 0

rule: change
target: Nup_op
value: Nup_op = 2up
when: NupStyle == LeftToRight
chgmsg: 10
lock: 0

rule: change
target: BookletBorder
value: BookletBorder = BookletBorderOff
when: BookletBinding == BookletLeft
chgmsg: 10
lock: 0

rule: change
target: BindShift_Mode
value: BindShift_Mode = BindShift_Parallel
when: BindShift_Unit == BindShift_Inch
chgmsg: 10
lock: 0

rule: change
target: ImgShiftPrn_Unit
value: ImgShiftPrn_Unit = ImgShiftPrn_Inch
when: ImgShiftPrn_FrontH == 0
chgmsg: 10
lock: 0

rule: change
target: PrintPosition
value: PrintPosition = PrnPos_TopEdge
when: PrintPosition == PrnPos_TopEdge
chgmsg: 10
lock: 0

rule: change
target: PBCoverTriming
value: PBCoverTriming = PBCoverTrimingOff
when: PBCoverMode == Cover_Blank
chgmsg: 10
lock: 0
)";

const DefaultRow kDefaultRows[] = {
    {"header and footer",
     {4, 104, 1202, 1162},
     185,
     {},
     {FIELD(nHFE_DevSetting), FIELD(bHFE_PrintHeader), FIELD(bHFE_PrintFooter), FIELD(dwHFE_StartNumber),
      FIELD(bHFE_Digit), FIELD(nHFE_PagetoPrint), FIELD(nHFE_TextColor), FIELD(nHFE_HeaderPos),
      FIELD(nHFE_FooterPos)},
     [](OEMDEV& r) {
       r.nHFE_DevSetting.set(4);
       r.bHFE_PrintHeader = 0;
       r.bHFE_PrintFooter = 0;
       r.dwHFE_StartNumber.set(17);
       r.bHFE_Digit = 3;
       r.nHFE_PagetoPrint = 1;
       r.nHFE_TextColor.set(2);
       r.nHFE_HeaderPos = 0;
       r.nHFE_FooterPos = 2;
     },
     {{Move::kPick, 2565, u"Left"}},
     2567},
    {"numbering",
     {4, 104, 2338, 2339},
     193,
     {{"HeaderFooterNumber", "Number"}, {"NumberDlg_Type", "Enable"}, {"NumberDlg_Color", "Enable"}},
     {FIELD(nNumberingType), FIELD(nNumberingColor), FIELD(nNumberingMode), FIELD(nNumberingStartNum),
      FIELD(nNumberingDensity)},
     [](OEMDEV& r) {
       r.nNumberingType = 1;
       r.nNumberingColor = 2;
       r.nNumberingMode = 1;
       r.nNumberingStartNum.set(25);
       r.nNumberingDensity = 1;
     },
     {{Move::kPick, 1706, u"Watermark"}},
     1708},
    {"N-up style",
     {1, 101, 1779, 1124},
     116,
     {},
     {FIELD(nNup), FIELD(nPageLayout), FIELD(nPosterMarginLine), FIELD(bNupBorder_ui), FIELD(bPageBorder)},
     [](OEMDEV& r) {
       r.nNup = 2;
       r.nPageLayout = 4;
       r.nPosterMarginLine = 1;
       r.bNupBorder_ui = 1;
       r.bPageBorder = 0;
     },
     {},
     1025},
    {"booklet",
     {1, 101, 0, 1128},
     134,
     {},
     {FIELD(nBookletOrder), FIELD(bBookletBorder)},
     [](OEMDEV& r) {
       r.nBookletOrder = 2;
       r.bBookletBorder = 1;
     },
     {},
     1406,
     {{Move::kPick, 1286, u"Booklet"}}},
    {"binding margin",
     {1, 101, 1288, 1052},
     117,
     {},
     {FIELD(nBindingMode), FIELD(bBindingSame), FIELD(nBindingUp), FIELD(nBindingDown), FIELD(byBindingUnit)},
     [](OEMDEV& r) {
       r.nBindingMode = 1;
       r.bBindingSame = 0;
       r.nBindingUp.set(50);
       r.nBindingDown.set(30);
       r.byBindingUnit = 0;
     },
     {},
     1242},
    {"image shift",
     {1, 101, 1291, 1212},
     135,
     {},
     {FIELD(nFrontImgShiftX), FIELD(nFrontImgShiftY), FIELD(nBackImgShiftX), FIELD(nBackImgShiftY),
      FIELD(byImageShiftUnit)},
     [](OEMDEV& r) {
       r.nFrontImgShiftX.set(20);
       r.nFrontImgShiftY.set(-10);
       r.nBackImgShiftX.set(15);
       r.nBackImgShiftY.set(5);
       r.byImageShiftUnit = 0;
     },
     {},
     1241},
    {"print position",
     {1, 101, 0, 1204},
     163,
     {},
     {FIELD(nPrintPosition)},
     [](OEMDEV& r) { r.nPrintPosition = 2; },
     {},
     1892},
    {"perfect binding",
     {2, 110, 2304, 2305},
     2308,
     {{"PerfectBinding", "Enable"}},
     {FIELD(nCoverMode), FIELD(nCoverTray), FIELD(bCoverDuplex), FIELD(bCoverTrim), FIELD(nSpinWidth_mm)},
     [](OEMDEV& r) {
       r.nCoverMode = 2;
       r.nCoverTray = 2;
       r.bCoverDuplex = 1;
       r.bCoverTrim = 1;
       r.nSpinWidth_mm.set(150);
     },
     {},
     2315},
};

// Default takes each field the dialog lists from the sheet's defaults and
// shows it, then runs the rule pass: a rule that holds again at the defaults
// locks its control again.
TEST_F(DialogChoices, DefaultResetsItsFieldsAndRunsTheRulePass) {
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDYES : IDOK; });
  ASSERT_NO_FATAL_FAILURE(use_rules(kLockRules));
  for (const DefaultRow& row : kDefaultRows) {
    SCOPED_TRACE(row.name);
    if (!row.model.empty()) {
      ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
        set_values(text, row.model);
      }));
    }
    open_sheet_on(row.opener.tab, row.opener.page_template, [&](HWND, HWND page) {
      OEMDEV& r = sheet_page::record_of(page);
      if (row.opener.enabling_check) ASSERT_TRUE(script::set_check(page, row.opener.enabling_check, BST_CHECKED));
      ASSERT_NO_FATAL_FAILURE(page_state::make(page, row.page_moves));
      row.away(r);
      ASSERT_TRUE(in_dialog(page, DialogRow{row.name, row.opener, row.dialog, {}, {}}, [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(page_state::make(dialog, row.unlock));
        EXPECT_TRUE(script::enabled(GetDlgItem(dialog, row.locked))) << "the rule does not hold";
        const page_state::State before = page_state::capture(dialog);
        ASSERT_TRUE(script::click(dialog, 1032));
        const OEMDEV& d = sheet_document_context(sheet_page::sheet_of(page))->DefaultOEMDev;
        for (const Field& f : row.fields) {
          EXPECT_EQ(std::memcmp(reinterpret_cast<const std::byte*>(&r) + f.offset,
                                reinterpret_cast<const std::byte*>(&d) + f.offset, f.size),
                    0)
              << f.name;
        }
        EXPECT_FALSE(script::enabled(GetDlgItem(dialog, row.locked))) << "the rule pass ran";
        EXPECT_NE(page_state::differences(before, page_state::capture(dialog)), "") << "the dialog shows the defaults";
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      }));
    });
  }
}

}  // namespace

// A sheet the user may only look at: each dialog he can still open shows its
// settings with nothing to change them by. Left enabled: OK, Cancel, Help,
// the hint, the stop icons, read-only texts and lists that only show.
TEST_F(DialogChoices, ReadOnlySheetLeavesNothingToChangeInItsDialogs) {
  platform::set_message_box_policy(
      [](const platform::MessageBoxCall& box) { return (box.type & MB_YESNO) ? IDYES : IDOK; });
  // Where a dialog's description leaves more: the colour adjustment's
  // Default; the buttons that open the dialogs showing the distribution
  // number, the date format, the device's forms and the pattern colours.
  const std::map<std::string_view, std::set<int>> also_enabled = {{"brightness", {1032}},
                                                                  {"header and footer", {2251}},
                                                                  {"second date and time", {2060}},
                                                                  {"device overlay", {1143}},
                                                                  {"tabbed copy protection", {2158, 2164}}};
  const auto for_viewing = [](HWND control) {
    const int id = GetDlgCtrlID(control);
    if (id == IDOK || id == IDCANCEL || id == IDHELP) return true;
    const std::u16string cls = script::state(control).class_name;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (cls == u"Static" || cls == u"SysListView32" || cls == u"SysHeader32" || cls == u"SysTabControl32" ||
        cls == u"#32770")  // a page of a tabbed dialog
      return true;
    if (cls == u"Button") return (style & BS_TYPEMASK) == BS_OWNERDRAW;  // the hint and stop icons
    if (cls == u"Edit") return (style & ES_READONLY) != 0;
    return false;
  };
  // The dialogs other models' settings open in place of these.
  std::vector<DialogRow> rows(std::begin(kDialogs), std::end(kDialogs));
  const auto variant = [&](const char* name, Opener opener, int dialog, std::vector<std::pair<std::string, std::string>> model) {
    DialogRow row{name, opener, dialog, {}, {}};
    row.model = std::move(model);
    rows.push_back(std::move(row));
  };
  variant("tabbed copy protection", {4, 104, 1164, 1166}, 2124, {{"CopyProtect_DlgType", "TYPE1"}});
  variant("second date and time", {4, 104, 2113, 2115}, 2055, {{"DateTimePage_DlgType", "TYPE1"}});
  variant("numbering", {4, 104, 2338, 2339}, 193, {{"HeaderFooterNumber", "Number"}});
  variant("device overlay", {4, 104, 0, 1279}, 195, {{"Overlay_DlgType", "PrinterOverlay"}});
  std::set<int> opened;
  for (const DialogRow& row : rows) {
    // A dialog a choice on the page opens cannot be opened here.
    if (!row.open_with.empty()) continue;
    SCOPED_TRACE(row.name);
    if (!row.model.empty()) ASSERT_NO_FATAL_FAILURE(use_features(row.model));
    open_sheet_on(row.opener.tab, row.opener.page_template, [&](HWND sheet, HWND page) {
      if (row.opener.enabling_check) ASSERT_TRUE(script::set_check(page, row.opener.enabling_check, BST_CHECKED));
      ASSERT_NO_FATAL_FAILURE(page_state::make(page, row.page_moves));
      ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
      if (!script::enabled(GetDlgItem(page, row.opener.button))) return;
      const auto more = also_enabled.find(row.name);
      in_dialog(page, row, [&](HWND dialog) {
        opened.insert(row.dialog);
        std::vector<HWND> children;
        EnumChildWindows(dialog, page_state::collect, reinterpret_cast<LPARAM>(&children));
        const auto expect_nothing_to_change = [&](int tab) {
          for (HWND c : children) {
            if (!IsWindowVisible(c) || !IsWindowEnabled(c) || for_viewing(c)) continue;
            if (more != also_enabled.end() && more->second.count(GetDlgCtrlID(c))) continue;
            ADD_FAILURE() << "control " << GetDlgCtrlID(c) << " (" << platform::to_utf8(script::state(c).class_name)
                          << ") is enabled, tab " << tab;
          }
        };
        expect_nothing_to_change(0);
        // Each page of a tabbed dialog in turn.
        const auto tabs = std::find_if(children.begin(), children.end(), [](HWND c) {
          return script::state(c).class_name == u"SysTabControl32";
        });
        if (tabs != children.end())
          for (int tab = 1; tab < static_cast<int>(SendMessageW(*tabs, TCM_GETITEMCOUNT, 0, 0)); ++tab) {
            ASSERT_TRUE(script::select_index(*tabs, tab));
            expect_nothing_to_change(tab);
          }
        EXPECT_TRUE(script::click(dialog, IDCANCEL));
      });
    });
  }
  EXPECT_GE(opened.size(), 10u) << "most dialogs still open to be looked at";
}
