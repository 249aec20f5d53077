// The document pages' parts: the e-mail address rules, the page and dialog
// tables against dialogres's templates, the dialog table's rows opened from
// their pages in the real sheet, the version lines and the Version page on
// a test sheet, and the desktop shell's image name.
#include "page_dialog_fixture.h"
#include "page_state.h"
#include "sheet_printer_fixture.h"
#include "support/deliverable.h"
#include "support/fake_devapiclient/fake_devapiclient.h"

#include <email_address.h>
#include <other_page.h>
#include <page_spine.h>
#include <single_texts.h>
#include <ui_text_tables.h>
#include <version_pages.h>
#include <version_texts.h>

#include <common/host/system_version.h>
#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/script.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class CodePage : public ::testing::Test {
 protected:
  void TearDown() override { platform::set_ansi_code_page(1252); }
};

TEST_F(CodePage, EmailAddressCheck) {
  const std::u16string kana = u"\u3042";
  const struct {
    UINT code_page;
    std::u16string address;
    bool valid;
  } rows[] = {
      {1252, u"", true},
      {1252, u"a@b", true},
      {1252, u"someone@example.com", true},
      {1252, u"@ab", false},
      {1252, u"ab@", false},
      {1252, u"a@b@c", false},
      {1252, u"ab", false},
      {1252, u"a\u00e9@b", true},  // one byte in 1252
      {932, u"a" + kana + u"@b", false},
      {932, u"a@b", true},
      // Only the first 128 bytes count: the at sign beyond them is not seen.
      {1252, std::u16string(128, u'a') + u"@b", false},
      {1252, std::u16string(126, u'a') + u"@b", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.address) + " in " + std::to_string(row.code_page));
    platform::set_ansi_code_page(row.code_page);
    EXPECT_EQ(IsValidEmailAddress(row.address), row.valid);
  }
}

TEST_F(CodePage, EmailCutKeepsWholeCharacters) {
  const std::string lead = "\x82\xa0";  // one double-byte character of 932
  const struct {
    UINT code_page;
    std::string bytes;
    size_t cut;
  } rows[] = {
      {932, std::string(130, 'a'), 128},
      {932, std::string(127, 'a') + lead + "a", 127},
      {932, std::string(126, 'a') + lead + lead, 128},
      {932, lead + std::string(127, 'a'), 128},  // the walk starts at the first byte
      {932, std::string(1, 'a') + lead + std::string(125, 'a') + lead, 128},
      {932, std::string(1, 'a') + lead + std::string(124, 'a') + lead + "a", 127},
      {1252, std::string(127, 'a') + lead, 128},  // no lead bytes in 1252
      {932, std::string(20, 'a'), 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes.size());
    platform::set_ansi_code_page(row.code_page);
    EXPECT_EQ(EmailCutLength(row.bytes, kEmailAddressBytes), row.cut);
  }
  // Each end of 932's two lead-byte ranges, and the bytes just outside them.
  platform::set_ansi_code_page(932);
  for (const auto& [byte, lead] : std::initializer_list<std::pair<unsigned char, bool>>{
           {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false}, {0xE0, true}, {0xFC, true},
           {0xFD, false}}) {
    SCOPED_TRACE(static_cast<int>(byte));
    const std::string bytes = std::string(127, 'a') + static_cast<char>(byte) + "\x40";
    EXPECT_EQ(EmailCutLength(bytes, kEmailAddressBytes), lead ? 127u : 128u);
  }
}

TEST(HostImage, DesktopShellByImageName) {
  EXPECT_TRUE(is_explorer_image_name(u"explorer.exe"));
  EXPECT_TRUE(is_explorer_image_name(u"C:\\Windows\\EXPLORER.EXE"));
  EXPECT_TRUE(is_explorer_image_name(u"/tmp/testbin/Explorer.Exe"));
  EXPECT_FALSE(is_explorer_image_name(u"explorer"));
  EXPECT_FALSE(is_explorer_image_name(u"explorer.exe.bak"));
  EXPECT_FALSE(is_explorer_image_name(u"iexplorer.exe"));
  EXPECT_FALSE(IsHostExplorer()) << "the test program is not the shell";
}

// The page dialog table's invariants: one row per template, each with its
// procedure; a template no row names opens nothing and answers as Cancel.
TEST(PageDialogs, OneRowPerTemplateAndOthersAnswerCancel) {
  platform::script::clear_dialog_scripts();
  EXPECT_EQ(OpenPageDialog(nullptr, 9999), IDCANCEL);
  EXPECT_TRUE(platform::script::modal_records().empty());
  std::set<int> ids;
  for (const PageDialogRow& row : page_dialog_table()) {
    EXPECT_TRUE(ids.insert(row.nTemplateId).second) << row.nTemplateId;
    EXPECT_TRUE(row.pfnProc) << row.nTemplateId;
  }
}

// The table's rows driven from the real sheet: each row's dialog opens from
// its page's button (or the page choice that opens it, or the button of the
// dialog it belongs to), its procedure gives it the model's caption (a row
// bound to another dialog's procedure shows that one's), leaving it with
// Cancel (Close for the version dialog) changes no setting, and where a row
// names a change made in the dialog, Cancel drops it and OK stores it. The
// rows are grouped by the model and device they need, one sheet per group;
// between them they open every template of the table.
class PageDialogRows : public PageDialogTest {
 protected:
  PageDialogRows() : PageDialogTest(u"Page Dialog Rows Printer") {}
  void TearDown() override {
    device_ = UniqueHModule();
    PageDialogTest::TearDown();
  }

  // The device-login stand-in at the device's address, asked on its own.
  void link_device() {
    const std::filesystem::path link = root_.driver_dir() / "devapiclient.so";
    std::filesystem::create_symlink(FAKE_DEVAPICLIENT, link);
    device_ = UniqueHModule(LoadLibraryW(platform::to_utf16(link.string()).c_str()));
    ASSERT_TRUE(device_.get());
    GetProcAddressAs<FakeDevApiResetFn>(device_.get(), "FakeDevApi_Reset")();
    ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) {
      d.CustomAcquisition = 2;
      d.AutoAcquisition = 1;
      write_wide_field(d.IPAddress, u"127.0.0.1");
    }));
  }

  UniqueHModule device_;
};

TEST_F(PageDialogRows, EachOpensFromItsPageAndCancelChangesNothing) {
  namespace script = platform::script;
  using page_state::Move;
  struct Row {
    int tab;
    int page_template;
    int dialog;
    std::u16string_view caption;
    int enabling_check = 0;  // 0: the button needs none
    int button = 0;          // 0: choosing pick in pick_combo opens the dialog
    // A change that Cancel drops and OK stores; empty: none is tried.
    std::vector<Move> change = {};
    // A choice on the page that makes the button usable (or opens the dialog).
    int pick_combo = 0;
    std::u16string_view pick = {};
    // The dialog whose button inner_button opens this one (0: the page's).
    int outer = 0;
    int inner_button = 0;
    int close = IDCANCEL;
    // The button is always hidden: only the page's command for it opens the dialog.
    bool hidden = false;
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> model;  // FeatureSetting values; empty: as shipped
    bool device = false;
    bool initialize_page = false;
    std::vector<Row> rows;
  } groups[] = {
      {"as shipped",
       {},
       false,
       true,
       {
           {0, 100, 131, u"User Settings", 0, 1285,
            {{Move::kClick, 1416}, {Move::kSet, 1417, u"Quarterly report"}}},
           {0, 100, 164, u"Paper Settings", 0, 1898, {{Move::kPick, 1003, u"Recycled"}}},
           {0, 100, 130, u"Paper Source Settings", 0, 1287, {{Move::kPick, 1091, u"Blue"}}},
           {0, 100, 2171, u"Authentication Settings", 0, 2170},
           {0, 100, 151, u"Custom Paper Size", 0, 0, {{Move::kClick, 1240}, {Move::kSet, 1336, u"200.0"}}, 1000,
            u"Custom Size"},
           {1, 101, 117, u"Binding Margin", 1288, 1052, {{Move::kClick, 1240}, {Move::kSet, 1362, u"12"}}},
           {1, 101, 135, u"Image Shift", 1291, 1212, {{Move::kClick, 1240}, {Move::kSet, 1258, u"5.0"}}},
           {1, 101, 2322, u"Tab Paper Shift", 2306, 2307, {{Move::kSet, 2325, u"14.0"}}},
           {1, 101, 116, u"Layout Details", 1779, 1124, {{Move::kPick, 1025, u"4 Pages per Sheet"}}},
           {1, 101, 163, u"Print Position", 0, 1204, {{Move::kClick, 1894}}},
           {1, 101, 134, u"Booklet Details", 0, 1128, {{Move::kPick, 1590, u"Right Binding"}}, 1286, u"Booklet"},
           {4, 104, 111, u"Watermark", 1208, 1255},
           {4, 104, 191, u"Date/Time and Page Numbers", 2113, 2115, {{Move::kCheck, 2237}}},
           {4, 104, 185, u"Header/Footer", 1202, 1162, {{Move::kPick, 2244, u"Setting 3"}}},
           {4, 104, 198, u"Copy Protection", 1164, 1166, {{Move::kPick, 2155, u"Pattern 4"}}},
           {4, 104, 119, u"Overlay", 0, 1279},
           {5, 2531, 197, u"Color Adjustment", 0, 1295, {{Move::kSet, 1453, u"10"}}},
           {5, 2531, 129, u"Image Color Management", 0, 1007, {{Move::kClick, 1360}}, 1028, u"ICM"},
           {6, 187, 186, u"About", 0, 1865, {}, 0, {}, 0, 0, 2265},
           {7, 161, 158, u"User Authentication Settings", 1866, 1867,
            {{Move::kCheck, 1872}, {Move::kSet, 1874, u"alice"}}},
           {7, 161, 160, u"Department Code Settings", 0, 1220, {{Move::kSet, 1870, u"Sales"}}, 0, {}, 0, 0, IDCANCEL,
            true},
           {7, 161, 159, u"E-mail Notification", 1218, 1233, {{Move::kSet, 1880, u"someone@example.com"}}},
       }},
      {"second dialogs, device forms",
       {{"PerfectBinding", "Enable"},
        {"CopyProtect_DlgType", "TYPE1"},
        {"DateTimePage_DlgType", "TYPE1"},
        {"HeaderFooterNumber", "Number"},
        {"Overlay_DlgType", "PrinterOverlay"}},
       false,
       false,
       {
           {2, 110, 2308, u"Perfect Binding", 2304, 2305, {{Move::kCheck, 2314}}},
           {4, 104, 2124, u"Copy Protection", 1164, 1166},
           {4, 104, 2055, u"Date/Time and Page Numbers", 2113, 2115},
           {4, 104, 193, u"Numbering", 2338, 2339, {{Move::kPick, 1706, u"Watermark"}}},
           {4, 104, 195, u"Overlay", 0, 1279},
           {4, 104, 127, u"Manage Overlay Forms", 0, 1279, {}, 0, {}, 195, 1143},
       }},
      {"second form manager",
       {{"Overlay_DlgType", "PrinterOverlay"}, {"PrinterOverlay_MgrType", "TYPE2"}},
       false,
       false,
       {{4, 104, 194, u"Manage Overlay Forms", 0, 1279, {}, 0, {}, 195, 1143}}},
      {"host and device forms",
       {{"Overlay_DlgType", "SoftAndPrinter2Overlay"}},
       true,
       false,
       {
           {4, 104, 3108, u"Printer Overlays", 3103, 3107, {}, 3104, u"Print with a Form Stored on the Printer"},
           {4, 104, 3141, u"Overlays on the Printer", 3103, 3107, {}, 3104, u"Print with a Form Stored on the Printer",
            3108, 3117},
       }},
  };
  // The finisher and its hole punch, for the finishing page's dialog.
  ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) {
    d.Option[5].set(1);
    d.Option[6].set(1);
  }));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  // F1 on each dialog's controls opens the topics its description gives.
  using page_state::HelpTopic;
  using page_state::kNoTopic;
  const std::vector<HelpTopic> overlay_help = {
      {4052, {2122, 1326}}, {4022, {2123}},       {4100, {1435, 1436}}, {4070, {1278}},    {4060, {1277}},
      {4030, {1271, 1272}}, {4040, {1274, 1275}}, {4142, {1143}},       {4144, {1210}},    {4130, {1032}},
      {kNoTopic, {1069}},   {4110, {1437}},       {4120, {1438}}};
  const std::vector<HelpTopic> form_manager_help = {
      {4300, {1562, 1563}}, {4310, {1564}},       {4320, {1565}},       {4330, {1566}},
      {4340, {1567, 1568}}, {4350, {1569}},       {4260, {1570}},       {4380, {1571, 1572}},
      {4360, {1573, 1574}}, {4370, {1617, 1643, 1619}}, {kNoTopic, {1015, 1016, 1069}}};
  const std::vector<HelpTopic> date_time_help = {
      {4410, {2237}}, {4420, {2058, 2059, 2060}}, {4430, {1041, 2238}}, {4440, {2063, 2064}}, {4450, {2065, 2066}},
      {4460, {2239}}, {4470, {1604, 2240, 1376, 1390}}, {4480, {1606, 2241, 1378, 1392, 2548, 2549, 2550}},
      {4490, {2077, 1051}}, {4500, {2079, 2080}}, {4510, {2081, 2082}}, {9510, {1032}}};
  const std::map<int, std::vector<HelpTopic>> dialog_help = {
      {131, {{1295, {1085, 1088}}, {1300, {1413, 1414, 1416, 1417}}, {1310, {1420, 2027, 1422}}, {1320, {1418}},
             {9510, {1032}}, {kNoTopic, {1015, 1016, 1069}}}},
      {164, {{1600, {1844, 1845}}, {1610, {1005, 1003}}, {1620, {1084, 1086}}, {1630, {1089, 1091}},
             {1640, {1097, 1094}}, {9510, {1032}}}},
      {130, {{1510, {1844, 1845}}, {1520, {1846, 1848}}, {1530, {1005, 1003}}, {1570, {1084, 1086}},
             {1535, {1089, 1091}}, {1540, {1097, 1094}}, {1550, {1899}}}},
      {2171, {{13010, {1871, 1872}}, {13020, {1873, 1874}}, {13030, {2173, 2028}}, {13040, {2174}},
              {13050, {1876, 1870}}, {13060, {2176, 2029}}, {13070, {2177}}, {9510, {1032}}}},
      {151, {{1200, {1379, 1336, 1338, 1273}}, {1210, {1380, 1337, 1339, 1411}}, {1220, {1409, 1240, 1241}},
             {kNoTopic, {1069}}, {9510, {1032}}}},
      {117, {{2340, {1410, 1591, 1242, 1243}}, {2300, {1343, 1362, 1364, 1347}}, {2310, {1345, 1399, 1365, 1367, 1348}},
             {2320, {1423}}, {2330, {1409, 1240, 1241}}, {kNoTopic, {1069}}, {9510, {1032}}}},
      {135, {{2400, {1262}}, {2410, {1257, 1258, 1259, 1260}}, {2420, {1261, 1269, 1256, 1270}}, {2430, {1425, 1263}},
             {2440, {1264, 1265, 1266, 1267}}, {2450, {1268, 1363, 1649, 1386}}, {2460, {1409, 1240, 1241}},
             {kNoTopic, {1069}}, {9510, {1032}}}},
      {2322, {{12440, {2324, 2325, 2326, 2327}}, {9510, {1032}}}},
      {116, {{2230, {1112, 1022, 1025}}, {2240, {1580}}, {2210, {1404, 1405}}, {2220, {1407, 1837, 1578}},
             {kNoTopic, {1235, 1069}}, {9510, {1032}}}},
      {163, {{9310, {1891, 1892, 1893, 1894}}, {9510, {1032}}}},
      {134, {{2810, {1608, 1586, 1590}}, {2820, {1406}}, {kNoTopic, {1235, 1069}}, {9510, {1032}}}},
      {111, {{5010, {1681, 1679, 1680}}, {5020, {1677}}, {5030, {1678}}, {5040, {1602}}, {5050, {1684}}, {5060, {1693}},
             {5070, {1443, 1447, 1697, 1696, 1342}}, {5080, {1344}}, {5090, {1350}}, {5100, {1352}}, {5110, {1689}},
             {5120, {1692}}, {5130, {1675}}, {5140, {1581}}, {5150, {1056}}, {5160, {1054}}, {5170, {1234}},
             {9510, {1032}}}},
      {191, date_time_help},
      {2055, date_time_help},
      {185, {{4600, {185}}, {4690, {2243}}, {4610, {2244, 2245}}, {4620, {2246}}, {4630, {2247, 2283}},
             {4640, {2248, 2284}}, {4650, {2249, 2250}}, {4660, {2251}}, {4670, {2252, 2253}},
             {4680, {2254, 2255, 2285}}, {4682, {2564, 2565}}, {4684, {2566, 2567}}, {4685, {2582}}, {9510, {1032}}}},
      {198, {{4731, {2367, 2129}}, {4920, {2154, 2155}}, {9510, {1032}}, {kNoTopic, {1069}}}},
      {119, overlay_help},
      {195, overlay_help},
      {197, {{6201, {2357, 2363, 2358, 2362, 2359, 2360, 2361, 2366}},
             {6200, {1452, 1733, 1456, 2364, 1457, 1453, 1454, 1455}},
             {6210, {1458, 1734, 1462, 2365, 1463, 1459, 1460, 1461}}, {9510, {1032}}}},
      {129, {{6525, {1464, 1381}}, {6530, {1355}}, {6535, {1356}}, {6540, {1357}}, {6545, {1382}}, {6550, {1358}},
             {6555, {1359}}, {6560, {1360}}, {6565, {1361}}, {9510, {1032}}}},
      {158, {{13100, {1871, 1872}}, {13110, {1873, 1874}}, {13120, {1340, 2028}}, {9510, {1032}}}},
      {160, {{13150, {1876, 1870}}, {13160, {1340, 2029}}, {9510, {1032}}}},
      {159, {{13180, {1879, 1880}}, {9510, {1032}}}},
      {2308, {{12380, {2310, 2311}}, {12390, {2312, 2313}}, {12400, {2314}}, {12410, {2315}},
              {12420, {2316, 2318, 2319, 2320, 2321}}, {9510, {1032}}}},
      {193, {{5450, {1705, 1706}}, {5460, {1710, 1708}}, {5470, {1717, 1039}}, {5480, {1712, 1714, 1715, 1716}},
             {9510, {1032}}}},
      {127, form_manager_help},
      {194, form_manager_help},
      {3108, {{13310, {3109, 3110}}, {13320, {3111}}, {13330, {3112, 3114}}, {13340, {3115, 3116}}, {13350, {3117}},
              {13360, {3118, 3119}}, {13370, {3120, 3121, 3122, 3123}}, {13380, {3124, 3125}}, {13400, {3113, 3126}},
              {13410, {3127, 3128}}, {13420, {3129}}, {13430, {3130, 3131}}, {13440, {3132, 3133, 3134, 3135}},
              {13450, {3136, 3137}}, {13460, {3138}}, {13470, {3139, 3140}}, {9510, {1032}}}},
      {3141, {{13490, {3142, 3143}}}},
  };
  std::set<int> helped;
  std::set<int> opened_rows;
  for (const auto& group : groups) {
    SCOPED_TRACE(group.name);
    if (!group.model.empty())
      ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) { set_values(text, group.model); }));
    if (group.device) ASSERT_NO_FATAL_FAILURE(link_device());
    before_show_ = group.initialize_page ? add_initialize_page : std::function<void(platform::DriverSheet&)>{};
    const Row& first = group.rows.front();
    open_sheet_on(first.tab, first.page_template, [&](HWND sheet, HWND) {
      for (const Row& row : group.rows) {
        SCOPED_TRACE(row.dialog);
        ASSERT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), row.tab));
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_EQ(GetDlgCtrlID(page), row.page_template);
        OEMDEV& r = sheet_page::record_of(page);
        if (row.enabling_check && IsDlgButtonChecked(page, row.enabling_check) != BST_CHECKED)
          ASSERT_TRUE(script::click(page, row.enabling_check));
        if (row.pick_combo && row.button)
          ASSERT_TRUE(script::select_text(GetDlgItem(page, row.pick_combo), row.pick));
        // Opens the row's dialog from the page and runs in_row in it; the
        // outer dialog, if any, then ends with Cancel.
        const auto from_page = [&](const std::function<void(HWND dialog)>& in_row) {
          std::vector<int> opened;
          script::set_dialog_policy([&](const script::ModalDialog& d) {
            opened.push_back(d.template_id);
            if (row.outer && opened.size() == 1) {
              ASSERT_TRUE(script::click(d.dialog, row.inner_button));
              if (IsWindow(d.dialog)) EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
              return;
            }
            if (opened.size() == (row.outer ? 2u : 1u)) in_row(d.dialog);
          });
          if (row.hidden) {
            EXPECT_FALSE(script::visible(GetDlgItem(page, row.button)));
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, row.button)));
          } else if (row.button) {
            ASSERT_TRUE(script::enabled(GetDlgItem(page, row.button))) << row.button;
            ASSERT_TRUE(script::click(page, row.button));
          } else {
            ASSERT_TRUE(script::select_text(GetDlgItem(page, row.pick_combo), row.pick));
          }
          script::set_dialog_policy({});
          const std::vector<int> wanted =
              row.outer ? std::vector<int>{row.outer, row.dialog} : std::vector<int>{row.dialog};
          EXPECT_EQ(opened, wanted);
          if (!opened.empty() && opened.back() == row.dialog) opened_rows.insert(row.dialog);
        };
        const auto before = std::make_unique<OEMDEV>(r);
        std::u16string caption;
        ASSERT_NO_FATAL_FAILURE(from_page([&](HWND dialog) {
          caption = script::text(dialog);
          page_state::expect_item_heights_as_answered(dialog);
          if (const auto it = dialog_help.find(row.dialog); it != dialog_help.end()) {
            page_state::expect_help_topics(dialog, it->second, {}, /*every_control_named=*/false);
            helped.insert(row.dialog);
          }
          page_state::make(dialog, row.change);
          EXPECT_TRUE(script::click(dialog, row.close));
        }));
        EXPECT_EQ(platform::to_utf8(caption), platform::to_utf8(row.caption));
        EXPECT_TRUE(page_dialog::same_bytes(r, *before)) << "Cancel changed the record";
        if (row.change.empty()) continue;
        ASSERT_NO_FATAL_FAILURE(from_page([&](HWND dialog) {
          page_state::make(dialog, row.change);
          EXPECT_TRUE(script::click(dialog, IDOK));
        }));
        EXPECT_FALSE(page_dialog::same_bytes(r, *before)) << "OK stored the change";
      }
    });
  }
  std::set<int> table;
  for (const PageDialogRow& row : page_dialog_table()) table.insert(row.nTemplateId);
  EXPECT_EQ(opened_rows, table) << "every row of the table opened from its page";
  std::set<int> with_help;
  for (const auto& [id, topics] : dialog_help) with_help.insert(id);
  EXPECT_EQ(helped, with_help) << "every dialog's help was tried";
}

// The page table: the Stamp page is shown on 190 and says 104; every page
// names its text section.
TEST(PageTable, StampPageReportsItsOwnId) {
  const DocumentPageRow* stamp = find_document_page(104);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->nTemplateId, 190);
  EXPECT_STREQ(stamp->pszProc, "Prc_DocWOProc");
  EXPECT_FALSE(find_document_page(190));
  const DocumentPageRow* other = find_document_page(187);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->bPaperListsFirst);
  EXPECT_EQ(other->nLogoPage, 1);
  const DocumentPageRow* initialize = find_document_page(161);
  ASSERT_TRUE(initialize);
  EXPECT_TRUE(initialize->bPaperListsFirst);
  EXPECT_EQ(initialize->nLogoPage, 6);
  EXPECT_EQ(document_page_table().size(), 9u);
}

class PageTemplates : public testing_support::RootTest {};

INT_PTR CALLBACK inert(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// Every control id of the Other page's tables is on its template (1135 is on
// the other pages only), and every template the page dialogs open exists.
TEST_F(PageTemplates, TablesNameControlsOfTheTemplates) {
  testing_support::Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(187), nullptr, inert, 0);
  ASSERT_TRUE(page);
  const std::set<int> elsewhere = {1135};
  auto on_page = [&](int id) {
    if (elsewhere.count(id)) return;
    EXPECT_TRUE(GetDlgItem(page, id)) << "control " << id << " is not on template 187";
  };
  const PageSpec& spec = other_page_spec();
  for (int id : spec.ReadOnly) on_page(id);
  for (const PageHelpPair& pair : spec.Help)
    if (pair.nCtrlId) on_page(pair.nCtrlId);
  for (const ClipTestRow& row : spec.ClipTest) on_page(row.nCtrlId);
  for (const HidingRow& row : spec.Hiding) on_page(row.nCtrlId);
  for (const ItemHeightRow& row : spec.ItemHeights) on_page(row.nCtrlId);
  EXPECT_EQ(spec.Help.back().nCtrlId, 0) << "the help table ends with control 0";
  DestroyWindow(page);
  for (const int id : {106, 186}) {
    HWND version = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(id), nullptr, inert, 0);
    ASSERT_TRUE(version) << id;
    for (int control : {1224, 1225, 1226, 1170, 2227, 1171, 1172, 1174, 1176})
      EXPECT_TRUE(GetDlgItem(version, control)) << control << " on " << id;
    EXPECT_EQ(GetDlgItem(version, 2265) != nullptr, id == 186);
    DestroyWindow(version);
  }
  for (const PageDialogRow& row : page_dialog_table())
    EXPECT_TRUE(FindResourceW(dialogres.module(), MAKEINTRESOURCEW(row.nTemplateId), RT_DIALOG)) << row.nTemplateId;
}

// The lines of 2227: a label whose key the model data did not fill gives no
// line; the Version page's own rows, never filled, give all three.
TEST(VersionText, LinesFollowTheLabelTable) {
  auto table = ui_text::Dlg_VersionInfo;
  auto find = [&](const char* key) -> DispStringItem& {
    for (auto& row : table)
      if (std::string_view(row.szKeyword) == key) return row;
    throw std::runtime_error("no row");
  };
  const auto set = [&](const char* key, std::u16string_view text) {
    platform::copy_to_fixed(std::span(find(key).szText), text);
  };
  set("Version_Core", u"Core");
  set("Version_Sub", u"Setup engine");
  set("Version_VPD", u"Model data");
  const std::u16string model = std::u16string(u"6.6.6.6.") + version_texts().szCst;
  size_t longest = 0;
  EXPECT_EQ(VersionLines(table.data(), true, &longest),
            u"Core\t: 2.03.73-X08-01\r\nSetup engine\t: 1.0.0\r\nModel data\t: " + model);
  EXPECT_EQ(longest, 12u);
  set("Version_VPD", u"");
  EXPECT_EQ(VersionLines(table.data(), true, &longest), u"Core\t: 2.03.73-X08-01\r\nSetup engine\t: 1.0.0");
  EXPECT_EQ(VersionLines(table.data(), false, &longest),
            u"Core\t: 2.03.73-X08-01\r\nSetup engine\t: 1.0.0\r\n\t: " + model)
      << "a row present but empty still counts where the rows are the page's own";
  // A label of one character is a label.
  set("Version_Sub", u"S");
  EXPECT_EQ(VersionLines(table.data(), true, &longest), u"Core\t: 2.03.73-X08-01\r\nS\t: 1.0.0");
  // Labels all empty, as on the page: the tab stop sits at the left edge.
  set("Version_Core", u"");
  set("Version_Sub", u"");
  VersionLines(table.data(), false, &longest);
  EXPECT_EQ(longest, 0u);
  // The whole is held to 289 characters.
  set("Version_Core", std::u16string(47, u'x'));
  set("Version_Sub", std::u16string(47, u'y'));
  set("Version_VPD", std::u16string(47, u'z'));
  EXPECT_LE(VersionLines(table.data(), true, nullptr).size(), kVersionLinesChars);
}

// The Version page on a test sheet: its own rows leave the labels empty, the
// versions are there; painting centres the texts.
class VersionPage : public SheetPrinterTest {};

TEST_F(VersionPage, ShowsTheVersionsWithEmptyLabels) {
  ASSERT_NO_FATAL_FAILURE(open_printer(u"tarvin 6275"));
  testing_support::Deliverable dialogres("dialogres");
  ASSERT_TRUE(dialogres);
  // Notice lines as a model's version section would give them.
  const SingleTexts kept = single_texts();
  const char16_t* const kNotices[] = {u"First notice", u"Second notice", u"Third notice"};
  for (size_t i = 0; i < std::size(kNotices); ++i)
    platform::copy_to_fixed(std::span<char16_t>(single_texts().szNotice[i]), kNotices[i]);
  HWND page = CreateDialogParamW(dialogres.module(), MAKEINTRESOURCEW(106), nullptr,
                                 reinterpret_cast<DLGPROC>(&VersionPageProc), reinterpret_cast<LPARAM>(&page_));
  single_texts() = kept;
  ASSERT_TRUE(page);
  EXPECT_EQ(platform::script::text(GetDlgItem(page, 1225)), u"tarvin 6275");
  EXPECT_EQ(platform::script::text(GetDlgItem(page, 1170)), u"Version 1.2.6");
  const std::u16string model = std::u16string(u"6.6.6.6.") + version_texts().szCst;
  EXPECT_EQ(platform::script::text(GetDlgItem(page, 2227)),
            u"\t: 2.03.73-X08-01\r\n\t: 1.0.0\r\n\t: " + model);
  EXPECT_EQ(std::u16string(version_texts().szCst), u"5") << "the model's rule file says so";
  // The model's notice lines, each on its own line of the page in order.
  const int notices[] = {1171, 1172, 1174};
  for (size_t i = 0; i < std::size(notices); ++i)
    EXPECT_EQ(platform::script::text(GetDlgItem(page, notices[i])), kNotices[i]) << notices[i];
  // Away from the screen's corner, so that screen and page places differ.
  SetWindowPos(page, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const auto place = [&](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(page, id), &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT before = place(2227);
  ShowWindow(page, SW_SHOW);
  UpdateWindow(page);
  EXPECT_FALSE(platform::script::visible(GetDlgItem(page, 1224)));
  RECT client{};
  GetClientRect(page, &client);
  const RECT text = place(2227);
  EXPECT_LE(std::abs((text.left + text.right) - (client.left + client.right)), 1) << "centred";
  EXPECT_EQ(text.top, before.top) << "centring moves across only";
  // The driver information and the version lines have no entry.
  page_state::expect_help_topics(page, {{page_state::kNoTopic, {1224, 1225, 1226, 1170, 1171, 1172, 1174}}},
      {1176, 2227});
  // The sheet's Help button opens the page's own topic.
  platform::clear_help_calls();
  NMHDR help{nullptr, 0, static_cast<UINT>(PSN_HELP)};
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
  const auto calls = platform::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, 9000u);
  DestroyWindow(page);
}

}  // namespace
