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
};

class PageChoices : public DocumentSheetTest {
 protected:
  PageChoices() : DocumentSheetTest(kPrinter) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    // Every option installed, so that no choice of a row is refused for a
    // missing unit.
    DevOption devoption{};
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&devoption), sizeof devoption,
                    &needed);
    for (int i : {1, 2, 3, 4, 5, 6, 7, 9}) devoption.Option[i].set(1);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&devoption),
                              sizeof devoption),
              static_cast<DWORD>(ERROR_SUCCESS));
    platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
      return (box.type & MB_YESNO) ? IDYES : IDOK;
    });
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

// F1 on any control of a page finds the control in the page's help table.
TEST_F(PageChoices, EveryControlIsInItsPagesHelpTable) {
  open_sheet_on(kPages[0].tab, kPages[0].page_id, [&](HWND sheet, HWND) {
    for (const PageRow& row : kPages) {
      SCOPED_TRACE(row.name);
      HWND page = nullptr;
      ASSERT_NO_FATAL_FAILURE(page = show_tab(sheet, row.tab, row.page_id));
      // The OHP mode label, a hairline on this template, is not in the
      // Cover page's table.
      page_state::expect_every_control_in_help_table(page, row.page_id == 112 ? std::set<int>{1319} : std::set<int>{});
    }
    ASSERT_TRUE(script::click(sheet, IDCANCEL));
  });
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
