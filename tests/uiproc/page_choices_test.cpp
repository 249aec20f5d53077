// What a user chooses on each page of the real document sheet stays chosen:
// after leaving the page and coming back, and in a new sheet after OK;
// Default brings back what a fresh sheet showed. One row per page, its
// choices made through the page's controls as a user makes them; every
// control of the page is compared, not only the ones the row touches.
#include "document_sheet_fixture.h"
#include "page_state.h"

#include <common/credentials/credential_store.h>
#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/record_text.h>

#include <platform/controls.h>
#include <platform/devmode.h>
#include <platform/dialog.h>
#include <platform/driver_sheet.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using page_state::Move;

constexpr char16_t kPrinter[] = u"Choices Printer";

struct PageRow {
  const char* name;
  int tab;
  int page_id;
  std::vector<Move> moves;
  // Controls Default leaves as they are: the page does not count them among its defaults.
  std::set<int> not_defaulted = {};
};

const PageRow kPages[] = {
    {"Basic",
     0,
     100,
     {
         {Move::kPick, 1000, u"A4"},
         {Move::kPick, 1040, u"A5"},
         {Move::kClick, 1228},
         {Move::kSet, 1033, u"120"},
         {Move::kClick, 1023},
         {Move::kSet, 1011, u"3"},
         {Move::kCheck, 1014},
         {Move::kPick, 1006, u"Tray 2"},
         {Move::kPick, 1138, u"Hold Print"},
         {Move::kCheck, 1018},
         {Move::kCheck, 1193},
     }},
    {"Layout",
     1,
     101,
     {
         {Move::kCheck, 1779},
         {Move::kPick, 1025, u"4 Pages per Sheet"},
         {Move::kCheck, 1289},
         {Move::kCheck, 1290},
         {Move::kPick, 1286, u"2-Sided Printing"},
         {Move::kPick, 1046, u"Top Edge"},
         {Move::kCheck, 1288},
         {Move::kCheck, 1291},
     }},
    {"Finishing",
     2,
     110,
     {
         {Move::kCheck, 1026},
         {Move::kPick, 1047, u"2 Staples (Top)"},
         {Move::kCheck, 1029},
         {Move::kPick, 1050, u"2 Holes (Top)"},
         {Move::kCheck, 1182},
         {Move::kSet, 1184, u"5"},
         {Move::kPick, 1144, u"Face Up (Reverse Order)"},
         {Move::kPick, 2118, u"Alternate Orientation"},
     }},
    {"Cover Page",
     3,
     112,
     {
         {Move::kCheck, 1148},
         {Move::kPick, 1305, u"Print on Front Side"},
         {Move::kPick, 1311, u"Tray 2"},
         {Move::kCheck, 1150},
         {Move::kPick, 1314, u"Print on Both Sides"},
         {Move::kPick, 1316, u"Tray 3"},
         {Move::kCheck, 1149},
         {Move::kPick, 1317, u"Before Each Copy"},
         {Move::kPick, 1327, u"Tray 1"},
     }},
    {"Stamp",
     4,
     104,
     {
         {Move::kCheck, 2113},
         {Move::kCheck, 2114},
         {Move::kCheck, 1202},
         {Move::kPick, 2116, u"Setting 3"},
         {Move::kCheck, 1208},
         {Move::kCheck, 1164},
     }},
    {"Quality",
     5,
     2531,
     {
         {Move::kCheck, 2355},
         {Move::kPick, 2356, u"All"},
         {Move::kPick, 1028, u"Photo"},
         {Move::kPick, 1013, u"1200 dpi (Fine)"},
         {Move::kPick, 1307, u"Fine"},
         {Move::kCheck, 1009},
     }},
    {"Other",
     6,
     187,
     {
         {Move::kCheck, 1218},
         {Move::kSet, 1880, u"someone@example.com"},
     }},
    {"Initialize",
     7,
     161,
     {
         {Move::kCheck, 1866},
         {Move::kCheck, 1218},
     }},
};

class PageChoices : public DocumentSheetTest {
 protected:
  PageChoices() : DocumentSheetTest(kPrinter) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(install_every_option());
    platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
      return (box.type & MB_YESNO) ? IDYES : IDOK;
    });
    // The sheets show the Initialize page too, as a host adds it.
    before_show_ = add_initialize_page;
  }

  // The page of tab, made current.
  static HWND show_tab(HWND sheet, int tab, int page_id) {
    HWND page = nullptr;
    [&] {
      ASSERT_TRUE(script::select_index(script::find_control(sheet, kSheetTabId), tab));
      page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_TRUE(page);
      ASSERT_EQ(GetDlgCtrlID(page), page_id);
    }();
    return page;
  }

  // The user's settings stored as the print system stores what a document
  // sheet's OK gave.
  void store(const platform::DriverSheet& sheet) {
    std::vector<std::byte> devmode(sheet.devmode().begin(), sheet.devmode().end());
    PRINTER_INFO_9W mine{reinterpret_cast<DEVMODEW*>(devmode.data())};
    ASSERT_TRUE(SetPrinterW(printer_.get(), 9, reinterpret_cast<LPBYTE>(&mine), 0));
  }
};

// All pages in one sheet, as a user goes through them; what each page shows
// when the user leaves it for good is what a new sheet shows after OK.
TEST_F(PageChoices, StayAcrossActivationsNewSheetsAndDefault) {
  std::vector<page_state::State> last(std::size(kPages));
  INT_PTR result = 0;
  auto first = open_sheet_on(
      kPages[0].tab, kPages[0].page_id,
      [&](HWND sheet, HWND) {
        for (const PageRow& row : kPages) {
          SCOPED_TRACE(row.name);
          HWND page = nullptr;
          ASSERT_NO_FATAL_FAILURE(page = show_tab(sheet, row.tab, row.page_id));
          EXPECT_EQ(GetFocus(), script::find_control(sheet, kSheetTabId)) << "activation focuses the tab control";
          // What the page shows of the sheet's defaults (the test root's
          // user settings need not be those).
          ASSERT_TRUE(script::click(page, 1032));
          const page_state::State defaults = page_state::capture(page);
          ASSERT_NO_FATAL_FAILURE(page_state::make(page, row.moves));
          const page_state::State chosen = page_state::capture(page);
          ASSERT_NO_FATAL_FAILURE(page_state::expect_moves_shown(chosen, row.moves));
          const OEMDEV kept = sheet_page::record_of(page);
          ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
          EXPECT_EQ(page_state::differences(chosen, page_state::capture(page)), "") << "after coming back";
          EXPECT_EQ(std::memcmp(&kept, &sheet_page::record_of(page), sizeof kept), 0) << "coming back changed the record";

          // Default shows the defaults again, and the record holds them:
          // coming back once more shows the same. It takes the focus to
          // its button, wherever the focus was.
          SetFocus(script::find_control(sheet, kSheetTabId));
          SendMessageW(page, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 1032)));
          EXPECT_EQ(GetFocus(), GetDlgItem(page, 1032)) << "Default has the focus";
          EXPECT_EQ(page_state::differences(defaults, page_state::capture(page), row.not_defaulted), "")
              << "after Default";
          ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
          EXPECT_EQ(page_state::differences(defaults, page_state::capture(page), row.not_defaulted), "")
              << "coming back after Default";

          ASSERT_NO_FATAL_FAILURE(page_state::make(page, row.moves));
          EXPECT_EQ(page_state::differences(chosen, page_state::capture(page)), "") << "chosen again";
        }
        // Later pages' choices may change what earlier ones show (rules tie
        // them): what each shows now is what the user leaves.
        for (size_t i = 0; i < std::size(kPages); ++i) {
          HWND page = nullptr;
          ASSERT_NO_FATAL_FAILURE(page = show_tab(sheet, kPages[i].tab, kPages[i].page_id));
          last[i] = page_state::capture(page);
        }
        ASSERT_TRUE(script::click(sheet, IDOK));
      },
      &result);
  ASSERT_TRUE(first);
  ASSERT_EQ(result, 1);
  ASSERT_NO_FATAL_FAILURE(store(*first));
  first.reset();
  open_sheet_on(kPages[0].tab, kPages[0].page_id, [&](HWND sheet, HWND) {
    for (size_t i = 0; i < std::size(kPages); ++i) {
      SCOPED_TRACE(kPages[i].name);
      HWND page = nullptr;
      ASSERT_NO_FATAL_FAILURE(page = show_tab(sheet, kPages[i].tab, kPages[i].page_id));
      EXPECT_EQ(page_state::differences(last[i], page_state::capture(page)), "") << "in a new sheet";
    }
  });
}

// F1 (and the context menu key) on each control of a page opens the topic
// the page's description gives it.
TEST_F(PageChoices, EveryControlOpensItsHelpTopic) {
  using page_state::HelpTopic;
  using page_state::kNoTopic;
  // Every page's tail: the favourites, the preview and Default; the texts
  // and icons without a topic.
  const auto tail = [](std::vector<HelpTopic> topics, DWORD summary_label = 1235) {
    topics.insert(topics.end(), {{9510, {1032}},
                                 {9520, {1201}},
                                 {9570, {1131, 1132}},
                                 {9580, {1133}},
                                 {9590, {1134}},
                                 {11000, {1130}},
                                 {kNoTopic, {1199, summary_label, 1123, 1069, 1135, 1074, 1015, 1016}}});
    return topics;
  };
  const struct {
    int tab;
    int page_id;
    std::vector<HelpTopic> topics;
    // Controls the page's table leaves out.
    std::set<int> except = {};
  } pages[] = {
      {0, 100, tail({{1010, {1063, 1211}}, {1020, {1020}}, {1030, {1023}}, {1040, {1001, 1000}},
                     {1050, {1141, 1036, 1040}}, {1060, {1178, 1115, 1227, 1228, 1033, 1206, 1067}},
                     {1070, {1110, 1008, 1006}}, {1080, {1005, 1003, 1108}}, {1090, {1064, 1011, 1012, 1126}},
                     {1100, {1111, 1203, 1014}}, {1110, {1140, 1136, 1138}}, {1130, {1285}}, {1132, {2170, 2504}},
                     {1135, {1195, 1193}}, {1136, {1196, 1194}}, {1140, {1145, 1018, 2242}}, {1150, {1287}},
                     {1160, {1898}}})},
      {1, 101, tail({{2010, {1112, 1296, 1031}}, {2020, {1025}}, {2025, {1779}}, {2030, {1124, 1125}},
                     {2040, {1289}}, {2050, {1290, 2279}}, {2060, {1065, 1113, 1286}},
                     {2500, {2211, 1294, 1147, 1035}}, {2510, {1128}}, {2520, {1049, 1046, 2223}},
                     {2530, {1288, 2224}}, {2532, {1052}}, {2540, {2212, 1291}}, {2542, {1212}}, {2550, {1204}},
                     {2555, {1230}}, {12350, {2306}}, {12360, {2307}}})},
      {2, 110, tail({{12190, {1026, 1047}}, {12200, {1029, 1050}}, {12210, {1780}}, {12215, {1781}},
                     {12220, {1037, 1053}}, {12240, {1044}}, {12250, {1182}}, {12260, {1021, 1184, 1185}},
                     {12270, {1186}}, {12280, {1177, 1179}}, {12290, {1142, 1144}}, {12300, {1183}},
                     {12310, {1055}}, {12320, {2117, 2118}}, {12330, {2304}}, {12340, {2305}}})},
      {3, 112, tail({{3010, {1148, 1217, 1305}}, {3020, {1308, 1151, 1311}}, {3030, {1150, 1152, 1314}},
                     {3040, {1315, 1153, 1316}}, {3050, {1149, 1158, 1317}}, {3060, {1156, 1160, 1327}},
                     {3070, {1214, 1154, 1320}}, {3080, {1321, 1155, 1322}}}),
       {1319}},  // the OHP mode label, a hairline on this template
      // The Stamp page's table also keeps the topics of detail controls
      // other templates carry.
      {4, 104, tail({{5010, {1208, 1280}}, {5350, {1255}}, {5360, {1202, 2116}}, {5362, {1162}},
                     {5370, {1164, 2191}}, {5372, {1166}}, {5390, {2113}}, {5392, {2114}}, {5394, {2115}},
                     {5380, {1205}}, {4020, {1219, 1326}}, {4050, {1276}}, {5381, {3103, 3104}}, {4080, {1279, 1210}},
                     {5382, {3107}}, {5030, {1056}}, {5040, {1054}}, {5050, {1234}}, {4030, {1271, 1272}},
                     {4040, {1274, 1275}}})},
      // This model's quality page is the monochrome one.
      {5, 2531, tail({{6010, {1292, 1060, 1061}}, {6500, {1832, 1833, 2280}}, {6510, {1834, 1835}},
                      {6081, {2354, 2355, 2356}}, {6020, {1295}}, {6030, {1117, 1019, 1028}}, {6040, {1119, 1007}},
                      {6050, {1165, 1297, 1013}}, {6082, {1167, 1009}}, {6061, {2257, 2256}}, {6062, {2259, 2258}},
                      {6070, {1168, 1310}}, {6080, {1299, 1300, 2544}}, {6090, {1301}}, {6100, {1129}},
                      {6110, {1304, 1307}}, {6120, {2213, 1298}}, {6086, {2347, 2346, 2348}}},
                     1236)},
      {6, 187, tail({{9230, {1865}}, {9210, {2263, 2264}}, {9220, {2261, 2262}}, {13060, {2501, 1218}},
                     {1330, {1880}}, {9240, {2527, 2528}}, {9250, {2592, 2591}}})},
      // The Initialize page, which a host adds after the plug-in's pages.
      {7, 161, tail({{13010, {1866}}, {13020, {1867}}, {13030, {1229}}, {13040, {1220}},
                     {13050, {1868, 1875, 1869}}, {13060, {1218}}, {13070, {1233}}, {13080, {1865}}}),
       {2501}},  // the e-mail label, which only the Other page's table names
  };
  open_sheet_on(0, 100, [&](HWND sheet, HWND) {
    for (const auto& row : pages) {
      SCOPED_TRACE(row.page_id);
      HWND page = nullptr;
      ASSERT_NO_FATAL_FAILURE(page = show_tab(sheet, row.tab, row.page_id));
      page_state::expect_help_topics(page, row.topics, row.except);
    }
    ASSERT_TRUE(script::click(sheet, IDCANCEL));
  });
}

// The same on the printer sheet's pages that have help tables.
TEST_F(PageChoices, PrinterSheetControlsOpenTheirHelpTopics) {
  using page_state::HelpTopic;
  using page_state::kNoTopic;
  const std::map<int, std::vector<HelpTopic>> pages = {
      {102,
       {{11100, {1200, 1104}}, {7020, {1329, 1078}}, {7030, {1079, 1081}}, {7040, {1120, 1062}},
        {7070, {1845, 1844}}, {7080, {1847}}, {7100, {1858}}, {7110, {2187, 2188}}, {7120, {1840, 1841}},
        {7130, {1842}}, {kNoTopic, {1015, 1016}}}},
      {107,
       {{8010, {1083}}, {8040, {2266}}, {8050, {1106}}, {8060, {1238}}, {8070, {1232}}, {11100, {1104, 1200}},
        {8075, {1864}}, {8080, {1863}}, {8082, {2189}}, {8084, {2190}}, {kNoTopic, {1015, 1016}}}},
  };
  std::set<int> seen;
  auto sheet = platform::DriverSheet::open(kPrinter, platform::DriverSheetKind::Printer);
  ASSERT_TRUE(sheet) << sheet.error().message;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND tabs = script::find_control(d.dialog, kSheetTabId);
    const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int tab = 0; tab < count; ++tab) {
      ASSERT_TRUE(script::select_index(tabs, tab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
      const auto it = pages.find(GetDlgCtrlID(page));
      if (it == pages.end()) continue;
      SCOPED_TRACE(it->first);
      seen.insert(it->first);
      page_state::expect_help_topics(page, it->second);
    }
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  (*sheet)->show(nullptr);
  EXPECT_EQ(seen, (std::set<int>{102, 107})) << "the pages with tables";
}

// A secure-print password typed in the user settings dialog stays while the
// user opens the other pages for the first time (each loads the sheet's
// lists), and OK stores it for the user.
TEST_F(PageChoices, CredentialsTypedStayWhileLaterPagesOpen) {
  INT_PTR result = 0;
  auto sheet_object = open_sheet_on(
      0, 100,
      [&](HWND sheet, HWND page) {
        const OEMDEV& r = sheet_page::record_of(page);
        ASSERT_EQ(r.wJobPasswordLen.get(), 0);
        bool opened = false;
        script::queue_dialog_script([&](const script::ModalDialog& d) {
          ASSERT_EQ(d.template_id, 131);
          opened = true;
          ASSERT_TRUE(script::replace_text(d.dialog, 2027, u"4711"));
          ASSERT_TRUE(script::click(d.dialog, IDOK));
        });
        ASSERT_TRUE(script::click(page, 1285));
        ASSERT_TRUE(opened);
        ASSERT_GT(r.wJobPasswordLen.get(), 0);
        const auto password = std::to_array(r.byJobPassword);
        for (size_t i = 1; i < std::size(kPages); ++i) {
          SCOPED_TRACE(kPages[i].name);
          ASSERT_NO_FATAL_FAILURE(show_tab(sheet, kPages[i].tab, kPages[i].page_id));
          EXPECT_GT(r.wJobPasswordLen.get(), 0);
          EXPECT_TRUE(std::equal(password.begin(), password.end(), r.byJobPassword)) << "the password stays";
        }
        ASSERT_TRUE(script::click(sheet, IDOK));
      },
      &result);
  ASSERT_TRUE(sheet_object);
  EXPECT_EQ(result, 1);
  UniqueHKey key;
  ASSERT_TRUE(SecReg_OpenSecurePrintKey(printer_.get(), key));
  BYTE stored[kShortPassBytes] = {};
  int16_t length = 0;
  ASSERT_TRUE(SecReg_ReadSecurePrintPass(key.get(), stored, &length));
  EXPECT_GT(length, 0) << "OK stored the password";
}

}  // namespace
