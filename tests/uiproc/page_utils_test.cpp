// The page utilities: the page-range normaliser, the commit of a pending
// settings import and the tab tooltips on a real property sheet with the
// model's titles, the authentication warning once per sheet, ClipTest's
// report from the debugger output with the keys held by the scripted
// keyboard, the list-width test and the nesting wait cursor.
#include "control_ids.h"
#include "recording_driver_ui.h"
#include "sheet_printer_fixture.h"

#include "windows/window_fixture.h"

#include <page_tables.h>
#include <page_utils.h>
#include <uiproc_tables.h>

#include <common/tables/devoption_table.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/memory.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using windows_test::bytes_of;
using windows_test::item;

// ---------------------------------------------------------------------------
// NormalizePageRanges

struct RangeCase {
  const char16_t* text;
  // 0 when the text was normalised, otherwise the code of the refusal. A refused text must stay
  // exactly as it was typed, so after repeats text in those cases.
  int expected;
  const char16_t* after;       // the text afterwards
  const char16_t* duplicates;  // the output text of result 5
  // The highest page number a text may name. It is separate from max_total, which limits how many
  // pages the ranges add up to.
  int32_t max_page = 9999;
  int32_t max_total = 9999;
};

TEST(PageRanges, NormalisesOrRefusesWithItsCode) {
  // In the first case 10-8 is turned round to 8-10, the parts are sorted, and 3 joins 4-5. In the
  // longer case of result 5, 1-10 shares 5-6 with the second part and 8-10 with the third, and 20
  // is given twice, which makes "5-6,8-10,20". With a total of 30, "1-30" just passes, while
  // "1-20,25-35" counts 20 + 11 = 31 pages and is refused.
  const RangeCase cases[] = {
      {u"10-8,3,4-5", 0, u"3-5,8-10", nullptr},
      {u"7,1-2,3,5-6", 0, u"1-3,5-7", nullptr},  // touching ranges merge
      {u"1,2,", 0, u"1-2", nullptr},             // a final comma is allowed
      {u"9999", 0, u"9999", nullptr},
      {u"1-3,3", 5, u"1-3,3", u"3"},
      {u"1-10,5-6,8-12,20,20", 5, u"1-10,5-6,8-12,20,20", u"5-6,8-10,20"},
      {u"", 2, u"", nullptr},
      {u"1000000000-1000000001", 3, u"1000000000-1000000001", nullptr, 2147483647, 2147483647},
      {u"10000", 6, u"10000", nullptr},
      {u"99999999999999999999999", 6, u"99999999999999999999999", nullptr, 2147483647, 2147483647},
      {u"4294967297", 6, u"4294967297", nullptr, 2147483647, 2147483647},  // wraps to 1 in 32 bits
      {u"05", 7, u"05", nullptr},
      {u"1-0", 7, u"1-0", nullptr},
      {u"3-", 8, u"3-", nullptr},
      {u"-3", 8, u"-3", nullptr},
      {u"1,a", 9, u"1,a", nullptr},
      {u"1 2", 9, u"1 2", nullptr},
      {u",1", 10, u",1", nullptr},
      {u"1,,2", 10, u"1,,2", nullptr},
      {u"1-2-3", 11, u"1-2-3", nullptr},
      {u"1--2", 11, u"1--2", nullptr},
      {u"1-31", 12, u"1-31", nullptr, 9999, 30},
      {u"1-30", 0, u"1-30", nullptr, 9999, 30},
      {u"1-20,25-35", 12, u"1-20,25-35", nullptr, 9999, 30},
      // The whole of the largest page range twice: named, never summed.
      {u"1-2147483647,2147483647-1", 5, u"1-2147483647,2147483647-1", u"1-2147483647", 2147483647, 2147483647},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.text));
    // The limits are shared by the whole program, so each case sets both, and the test puts the
    // defaults back after the loop.
    page_range_limits() = {c.max_page, c.max_total};
    std::array<char16_t, 512> text{};
    platform::copy_to_fixed(std::span<char16_t>(text), c.text);
    // A handle that is neither null nor real: the call has to overwrite it in every case, with
    // null when there are no duplicates to name.
    HGLOBAL duplicates = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(NormalizePageRanges(text.data(), &duplicates), c.expected);
    EXPECT_EQ(std::u16string(text.data()), c.after);
    // With result 5 the caller owns the memory block that holds the duplicates, and has to free it
    // after unlocking.
    if (c.duplicates) {
      ASSERT_NE(duplicates, nullptr);
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(duplicates))), c.duplicates);
      GlobalUnlock(duplicates);
      GlobalFree(duplicates);
    } else {
      EXPECT_EQ(duplicates, nullptr);
    }
  }
  page_range_limits() = {};
  // A null text counts as an empty one, and the place for the duplicates may be null too.
  EXPECT_EQ(NormalizePageRanges(nullptr, nullptr), 2);
}

TEST(PageRanges, ALongTextStaysWithinItsBuffer) {
  // 102 pages two apart: 509 characters, already normal.
  std::u16string text;
  // 102 numbers of four digits and 101 commas make 408 + 101 = 509 characters. The step of two
  // keeps neighbours from touching, so nothing merges and the text must come back unchanged at
  // full length.
  for (int i = 0; i < 102; ++i) {
    if (!text.empty()) text += u',';
    text += platform::to_utf16(std::to_string(1000 + i * 2));
  }
  ASSERT_EQ(text.size(), 509u);
  std::array<char16_t, 513> buffer{};
  // One character past the 512 that the routine may use. It must still be there afterwards, which
  // shows that writing the text back did not run over the end.
  buffer[512] = u'#';
  platform::copy_to_fixed(std::span<char16_t>(buffer.data(), 512), text);
  EXPECT_EQ(NormalizePageRanges(buffer.data(), nullptr), 0);
  EXPECT_EQ(std::u16string(buffer.data()), text);
  EXPECT_EQ(buffer[512], u'#');
}

// ---------------------------------------------------------------------------
// Sheet-level routines over the compiled model.

const HINSTANCE kPages = reinterpret_cast<HINSTANCE>(0x7A00);
// The template ids of the three pages. page_proc logs the page window's own id, so they turn up
// again in entries such as "INIT 902".
constexpr WORD kPageBasic = 901, kPageLayout = 902, kPageExtra = 903;

// What page_proc saw during a sheet, kept so that a test can look at it after PropertySheetW has
// returned and the windows are gone.
struct PageRun {
  std::vector<std::string> log;
  // The sheet's rectangle on the screen when PSN_APPLY came, the last moment at which the page can
  // still measure it.
  RECT sheet_at_apply{};
  DWORD pending_at_init = 0;
};
// page_proc is a plain callback, and the page's lParam already carries the sheet context, so the
// log is reached through this pointer. SetUp points it at the fixture's run_. It must be set
// whenever a sheet runs, because page_proc does not test it for null.
PageRun* g_run = nullptr;

// A page that runs the page utilities at its WM_INITDIALOG as the document
// pages do.
INT_PTR page_proc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // For a property page the lparam of WM_INITDIALOG is its PROPSHEETPAGEW, whose own lParam is
      // the sheet context that run_sheet put there. The utilities get at the sheet's settings this
      // way.
      const auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lparam);
      SetWindowLongPtrW(page, DWLP_USER, lparam);
      CommitPendingImport(page, wparam, lparam);
      CreateTabToolTips(page);
      CheckAuthOnPageInit(page, wparam, const_cast<PROPSHEETPAGEW*>(psp));
      g_run->log.push_back("INIT " + std::to_string(GetWindowLongPtrW(page, GWLP_ID)));
      return TRUE;
    }
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lparam)->code == PSN_APPLY) {
        g_run->log.push_back("APPLY");
        GetWindowRect(GetParent(page), &g_run->sheet_at_apply);
      }
      return FALSE;
  }
  return FALSE;
}

class SheetUtilities : public SheetPrinterTest {
 protected:
  // Dialog scripts and recorded message boxes belong to the platform and not to the test, so
  // whatever an earlier test left is cleared before a sheet can pick it up.
  void SetUp() override {
    SheetPrinterTest::SetUp();
    platform::script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    g_run = &run_;
    for (WORD id : {kPageBasic, kPageLayout, kPageExtra}) {
      auto t = windows_test::dialog({item(u"Static", 100, 0, 5, 5, 80, 10, u"page")}, WS_CHILD | DS_CONTROL | DS_SETFONT);
      t.cx = 160;
      t.cy = 90;
      platform::register_dialog_template(kPages, id, bytes_of(t));
    }
  }
  void TearDown() override {
    platform::unregister_dialog_templates(kPages);
    platform::script::clear_dialog_scripts();
    g_run = nullptr;
    SheetPrinterTest::TearDown();
  }

  // The titles of the model's first two tab rows and one the table lacks.
  std::u16string title(size_t row) {
    return std::u16string(platform::from_fixed(std::span<const char16_t>(sheet_tab_table()[row].szTitle)));
  }

  // Runs a sheet of the three pages over context; script runs once the
  // sheet is up (when the sheet stays open long enough).
  INT_PTR run_sheet(SheetContext* context, std::function<void(HWND)> script) {
    // Held in a member because the pages are given pointers into these strings. The first two
    // captions equal the model's titles, which is how a tab finds its tooltip; "Extra" has no row
    // in the table.
    titles_ = {title(0), title(1), u"Extra"};
    std::vector<HPROPSHEETPAGE> pages;
    const WORD ids[] = {kPageBasic, kPageLayout, kPageExtra};
    for (size_t i = 0; i < 3; ++i) {
      PROPSHEETPAGEW psp{};
      psp.dwSize = sizeof psp;
      psp.dwFlags = PSP_USETITLE;
      psp.hInstance = kPages;
      psp.pszTemplate = MAKEINTRESOURCEW(ids[i]);
      psp.pszTitle = titles_[i].c_str();
      psp.pfnDlgProc = page_proc;
      // All three pages carry the same context, so what one page notes in it, such as that the
      // authentication was checked, is seen by the other two.
      psp.lParam = reinterpret_cast<LPARAM>(context);
      pages.push_back(CreatePropertySheetPageW(&psp));
    }
    // The queued function refers to the script parameter, so it may run only while PropertySheetW
    // below has not returned. Without a script nothing is queued.
    if (script)
      platform::script::queue_dialog_script([&](const platform::script::ModalDialog& d) { script(d.dialog); });
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.pszCaption = u"Printing Preferences";
    h.nPages = static_cast<UINT>(pages.size());
    h.phpage = pages.data();
    return PropertySheetW(&h);
  }

  // The DevOption's "DevUserAuthentication" set to option.
  void select_auth(DevOption& d, std::string_view option) {
    // Both tables end with a row whose keyword is empty. A feature's position in the table is also
    // its place in d.Option, and the position of the option among the feature's options is the
    // value stored there.
    const DevOptFeature* features = uiproc_devoption_table();
    ASSERT_TRUE(features);
    for (size_t i = 0; features[i].head.szKeyword[0]; ++i) {
      if (platform::from_fixed(std::span<const char>(features[i].head.szKeyword)) != "DevUserAuthentication")
        continue;
      const OptionItem* options = features[i].pOptions.get();
      for (size_t j = 0; options && options[j].head.szKeyword[0]; ++j)
        if (platform::from_fixed(std::span<const char>(options[j].head.szKeyword)) == option) {
          d.Option[i].set(static_cast<uint32_t>(j));
          // The choice is read back through the driver's own test. A fatal failure in here only
          // leaves this function, so callers that must not go on wrap the call in
          // ASSERT_NO_FATAL_FAILURE.
          ASSERT_TRUE(IsDevOptionSelected(d, features, "DevUserAuthentication", option));
          return;
        }
    }
    FAIL() << "the model has no option " << option;
  }

  PageRun run_;
  std::vector<std::u16string> titles_;
};

TEST_F(SheetUtilities, APendingImportIsCommittedOutOfSightOnADocumentSheet) {
  // The host's own items take the imported settings.
  HostDocumentItems items(model());
  RecordingDriverUI host;
  doc_->doc.pDriverUI = &host;
  // These are the items the commit writes to. The settings put into live_ below, landscape and
  // four copies, must show up in them.
  cp_.pDrvOptItems = items.items;
  cp_.cDrvOptItems = HostDocumentItems::kCount;
  live_.nOrientation = 2;
  live_.nCopies = 4;
  set_import_pending(live_, 1);
  // No script closes this sheet: the page has to press OK itself once it has committed the import.
  const INT_PTR result = run_sheet(doc_.get(), nullptr);
  // The flag is cleared by the commit, so that opening the sheet again does not import a second
  // time.
  EXPECT_EQ(get_import_pending(live_), 0u);
  EXPECT_EQ(items.selected_text(HostDocumentItems::kOrientation), u"Landscape");
  EXPECT_EQ(items.items[HostDocumentItems::kCopies].Sel, 4);
  EXPECT_FALSE(host.calls.empty());
  EXPECT_EQ(result, 1) << "the page reported itself changed and OK applied it";
  ASSERT_FALSE(run_.log.empty());
  EXPECT_EQ(run_.log.back(), "APPLY");
  // By the time the changes are applied the sheet has been shrunk to one pixel in the corner of
  // the screen, so the user does not see it come and go.
  EXPECT_EQ(run_.sheet_at_apply.left, 0);
  EXPECT_EQ(run_.sheet_at_apply.top, 0);
  EXPECT_EQ(run_.sheet_at_apply.right - run_.sheet_at_apply.left, 1);
  EXPECT_EQ(run_.sheet_at_apply.bottom - run_.sheet_at_apply.top, 1);
}

TEST_F(SheetUtilities, APendingImportStaysOnAPrinterSheetAndWithoutTheFlagNothingHappens) {
  auto printer_sheet = std::make_unique<SheetContext>();
  printer_sheet->byBuilt = 1;
  printer_sheet->byKind = kSheetPrinter;
  // The flag is set in the printer sheet's own settings. It must survive the run, since only a
  // document sheet commits an import.
  set_import_pending(printer_sheet->prn.OEMDev, 1);
  bool shown = false;
  EXPECT_EQ(run_sheet(printer_sheet.get(), [&](HWND sheet) { shown = IsWindowVisible(sheet) != FALSE; }), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(get_import_pending(printer_sheet->prn.OEMDev), 1u);
  EXPECT_EQ(std::count(run_.log.begin(), run_.log.end(), "APPLY"), 0);

  // Both halves of the test log into the same run_, so it is emptied before the document sheet
  // runs without the flag.
  run_.log.clear();
  EXPECT_EQ(run_sheet(doc_.get(), nullptr), 0) << "no import waits: the sheet stays until closed";
  EXPECT_EQ(std::count(run_.log.begin(), run_.log.end(), "APPLY"), 0);
}

TEST_F(SheetUtilities, TabsCaptionedWithTheModelsTitlesGetItsTooltipsOnce) {
  // Tabs are matched by caption, so empty titles would make the checks below meaningless.
  ASSERT_FALSE(title(0).empty());
  ASSERT_FALSE(title(1).empty());
  run_sheet(doc_.get(), [&](HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    auto tip = reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tip);
    // Every page initialises; only the first made the tooltip window.
    SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
    SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0)), tip);
    const auto state = platform::tooltip_state(tip);
    ASSERT_TRUE(state);
    // A tooltip breaks its text into lines only when it has a maximum width, and the model's tips
    // contain line breaks.
    EXPECT_EQ(state->max_width, 1024);
    EXPECT_EQ(state->delay_initial, 0);
    EXPECT_EQ(state->delay_autopop, 30000);
    // The sheet has three tabs but only two tools. Each tool belongs to the tab control, has the
    // tab's index as its id and covers that tab's rectangle.
    ASSERT_EQ(state->tools.size(), 2u) << "the tab without a row has no tool";
    for (UINT_PTR i = 0; i < 2; ++i) {
      const auto& tool = state->tools[i];
      EXPECT_EQ(tool.hwnd, tab);
      EXPECT_EQ(tool.id, i);
      RECT r{};
      SendMessageW(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
      EXPECT_TRUE(EqualRect(&tool.rect, &r));
      EXPECT_EQ(tool.text, platform::from_fixed(std::span<const char16_t>(sheet_tab_table()[i].szTip)));
    }
    EXPECT_EQ(state->tools[0].text,
              u"Paper size, output size, orientation, paper source and copies.\r\nOutput method and user settings.");
    // The sheet is modal: Cancel ends it and lets run_sheet return.
    EXPECT_TRUE(platform::script::click(sheet, IDCANCEL));
  });
}

TEST_F(SheetUtilities, TheAuthenticationWarningShowsOncePerSheetWhenCredentialsAreMissing) {
  const struct {
    const char* option;
    BYTE user_type;
    const char16_t* name;
    bool warned;
  } cases[] = {
      {"DevUserAuthentic_Engin", 2, u"", true},    // no credential kind chosen
      {"DevUserAuthentic_Engin", 1, u"", true},    // a named user without a name
      {"DevUserAuthentic_GeneralSV", 3, u"ann", true},
      {"DevUserAuthentic_Engin", 1, u"ann", false},
      {"DevUserAuthentic_Engin", 0, u"", false},  // the public user
      {"DevUserAuthentic_Dis", 2, u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " type " + std::to_string(c.user_type));
    // Each case needs a new context, because the mark that the check was done stays in it and
    // would silence the next case.
    auto sheet = std::make_unique<SheetContext>();
    sheet->byBuilt = 1;
    sheet->byKind = kSheetDocument;
    OEMUIPSPARAM ps{};
    OEMDEV dev{};
    ps.pOEMDM = &dev;
    sheet->doc.pOEMUIPSParam = &ps;
    ASSERT_NO_FATAL_FAILURE(select_auth(sheet->doc.DevOpt, c.option));
    dev.byUserType = c.user_type;
    platform::write_wide_field(dev.szUserName, c.name);
    PROPSHEETPAGEW page{};
    page.lParam = reinterpret_cast<LPARAM>(sheet.get());
    platform::clear_message_box_calls();
    // Every message box is answered with OK at once, so the test does not wait for a user. The
    // policy is taken away again after the two calls.
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
    CheckAuthOnPageInit(nullptr, 0, &page);
    // The second call stands for another page of the same sheet and must stay silent. No window is
    // needed: the check gets at the sheet through the page's lParam alone.
    CheckAuthOnPageInit(nullptr, 0, &page);
    platform::set_message_box_policy({});
    const auto calls = platform::message_box_calls();
    ASSERT_EQ(calls.size(), c.warned ? 1u : 0u) << "at most once per sheet";
    // The mark is set even where no warning was due, so the later pages of the sheet do not repeat
    // the check.
    EXPECT_EQ(sheet->doc.WorkData.bAuthChecked, 1u) << "remembered whatever the outcome";
    if (c.warned) {
      EXPECT_EQ(calls[0].caption, u"Notice");
      EXPECT_NE(calls[0].text.find(u"User authentication is on"), std::u16string::npos);
      EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONWARNING);
    }
  }
}

TEST_F(SheetUtilities, TheSecondPageOfASheetShowsNoWarning) {
  select_auth(doc_->doc.DevOpt, "DevUserAuthentic_Engin");
  live_.byUserType = 2;
  platform::clear_message_box_calls();
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  run_sheet(doc_.get(), [&](HWND sheet) {
    // A page is made when it is first selected. The log entry for 902 proves that the second page
    // did run the check, so the single message box is not just the result of one page having
    // started.
    SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
    SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
    EXPECT_TRUE(platform::script::click(sheet, IDCANCEL));
  });
  platform::set_message_box_policy({});
  EXPECT_EQ(std::count(run_.log.begin(), run_.log.end(), "INIT 902"), 1);
  EXPECT_EQ(platform::message_box_calls().size(), 1u);
}

// The warning is the model's text alone. A dialog's stand-by context has no
// device options to ask, a sheet without its settings no user to check, and
// a page whose sheet holds no context has no import to commit: none of them
// does anything.
TEST_F(SheetUtilities, TheWarningIsTheModelsTextAndNoSheetHasNothingToDo) {
  select_auth(doc_->doc.DevOpt, "DevUserAuthentic_Engin");
  live_.byUserType = 2;
  platform::clear_message_box_calls();
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  // This is the one call of the three that may warn: its sheet has the device option, the settings
  // and no credentials. The two after it each lack something the check needs, and the count of 1
  // below covers all three.
  CheckAuthOnPageInit(nullptr, 0, &page_);
  auto standby = std::make_unique<StandbySheetContext>();
  PROPSHEETPAGEW standby_page{};
  standby_page.lParam = reinterpret_cast<LPARAM>(standby.get());
  CheckAuthOnPageInit(nullptr, 0, &standby_page);
  auto bare = std::make_unique<SheetContext>();  // its settings not yet handed over
  bare->byBuilt = 1;
  bare->byKind = kSheetDocument;
  // The option is switched on here too, so that the device option does not end the check early and
  // the sheet is left alone only for want of its settings.
  ASSERT_NO_FATAL_FAILURE(select_auth(bare->doc.DevOpt, "DevUserAuthentic_Engin"));
  PROPSHEETPAGEW bare_page{};
  bare_page.lParam = reinterpret_cast<LPARAM>(bare.get());
  CheckAuthOnPageInit(nullptr, 0, &bare_page);
  platform::set_message_box_policy({});
  const auto calls = platform::message_box_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text,
            u"User authentication is on at the printer. Enter a user name and password in the user authentication "
            u"settings.");

  PROPSHEETPAGEW empty{};
  // The page window is null as well, so the commit has to return before it uses the window, both
  // for a page without a context and for no page at all.
  CommitPendingImport(nullptr, 0, reinterpret_cast<LPARAM>(&empty));
  CommitPendingImport(nullptr, 0, 0);
}

// ---------------------------------------------------------------------------
// ClipTest

class ClipTest : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // Held keys and debugger output are kept by the platform across tests. A key left down could
    // switch ClipTest on, and old lines would upset the counts.
    platform::release_all_keys();
    platform::clear_debug_output();
    auto t = windows_test::dialog({
        item(u"Button", 10, BS_PUSHBUTTON, 5, 5, 150, 14, u"&Save && Close"),
        item(u"Button", 11, BS_PUSHBUTTON, 5, 25, 20, 14, u"A much too long caption"),
        item(u"Button", 12, BS_AUTOCHECKBOX, 5, 45, 20, 14, u"Hidden caption"),
        item(u"ComboBox", 13, CBS_DROPDOWNLIST, 5, 65, 60, 60),
    });
    bytes_ = bytes_of(t);
    dialog_.reset(CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), nullptr,
                                             [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; },
                                             0));
    ASSERT_TRUE(dialog_.get());
    // The dialog must be on the screen, since a control inside a hidden window counts as hidden
    // and would be left out of the report. Control 12 is then hidden on purpose.
    ShowWindow(dialog_.get(), SW_SHOW);
    ShowWindow(item_window(12), SW_HIDE);
    for (const char16_t* s : {u"A4", u"A long paper size name for a narrow list"})
      SendMessageW(item_window(13), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  void TearDown() override {
    dialog_ = {};
    platform::release_all_keys();
    SheetPrinterTest::TearDown();
  }
  HWND item_window(int id) { return GetDlgItem(dialog_.get(), id); }
  int width(int id) {
    RECT r{};
    GetWindowRect(item_window(id), &r);
    return r.right - r.left;
  }
  // Runs the report as a dialog would: the start line, the three buttons, the combo box and the
  // finish line. The output is cleared first, so the result holds the lines of this one run. The 5
  // given for the combo box comes back as MrgnAdd.
  std::vector<std::u16string> report(DWORD kind) {
    platform::clear_debug_output();
    ClipTest_Trace(u"Dlg_Test", 1);
    for (int id : {10, 11, 12}) ClipTest_CheckCtrl(dialog_.get(), id, 1, kind);
    ClipTest_CheckCombo(dialog_.get(), 13, u"PaperSize", 5, kind);
    ClipTest_Trace(u"Dlg_Test", 0);
    return platform::debug_output();
  }
  std::vector<std::byte> bytes_;
  UniqueHwnd dialog_;
};

TEST_F(ClipTest, ActiveOnlyWithTheThreeLeftKeysAndThePrinterValue) {
  open_printer();
  const DWORD kind = 3;
  ASSERT_EQ(SetPrinterDataW(printer_.get(), u"ClipTest", REG_DWORD, reinterpret_cast<const BYTE*>(&kind), sizeof kind),
            static_cast<DWORD>(ERROR_SUCCESS));
  const int keys[] = {VK_LCONTROL, VK_LSHIFT, VK_LMENU};
  // Each round holds two of the three keys, so every key is shown to be needed by itself.
  for (int missing : keys) {
    platform::release_all_keys();
    for (int k : keys)
      if (k != missing) platform::set_key_state(k, true);
    EXPECT_EQ(ClipTest_IsActive(nullptr, printer_.get()), 0u) << "key " << missing << " not held";
  }
  platform::release_all_keys();
  for (int k : {VK_RCONTROL, VK_LSHIFT, VK_LMENU}) platform::set_key_state(k, true);
  EXPECT_EQ(ClipTest_IsActive(nullptr, printer_.get()), 0u) << "the right Ctrl is not the left one";
  // The right Ctrl is still down here: a further key does no harm once the three left ones are
  // held. The answer is the printer's value itself, which is also the kind of report to write.
  platform::set_key_state(VK_LCONTROL, true);
  EXPECT_EQ(ClipTest_IsActive(nullptr, printer_.get()), 3u);
  // The keys stay held, so only the missing value can make the answer 0.
  ASSERT_EQ(DeletePrinterDataW(printer_.get(), u"ClipTest"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(ClipTest_IsActive(nullptr, printer_.get()), 0u) << "no printer value";
}

TEST_F(ClipTest, ReportLinesByKind) {
  const std::u16string start = u"********** Dlg_Test Start  ********************\n";
  const std::u16string finish = u"********** Dlg_Test Finish ********************\n";
  // The width a text may take is 95% of what the margins leave, or 4 pixels less than it if that
  // is smaller. For a control of 40 with a margin of 10, 30 are left: 95% gives 28, 4 less gives
  // 26, so 26 counts.
  const auto display = [](int ctrl, int margin, int extra) {
    const int available = ctrl - margin - extra;
    return std::min(static_cast<int>(available * 0.95), available - 4);
  };
  const std::u16string ok_button = u"Ok      \"Save & Close\"";
  const std::u16string long_button = u"Check!! \"A much too long caption\"";
  const std::u16string a4 = u"Ok        PaperSize -- \"A4\"";
  const std::u16string long_item = u"Check!!   PaperSize -- \"A long paper size name for a narrow list\"";

  auto lines = report(1);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], start);
  EXPECT_EQ(lines[1], ok_button + u"\n");
  EXPECT_EQ(lines[2], long_button + u"\n");
  EXPECT_EQ(lines[3], a4 + u"\n") << "the hidden check box is left out";
  EXPECT_EQ(lines[4], long_item + u"\n");
  EXPECT_EQ(lines[5], finish);

  // Kind 2 keeps only the lines that need a look, between the start and finish lines. Kinds 3 and
  // 4 repeat kinds 1 and 2 with the measurements added to the texts that are too long.
  lines = report(2);
  EXPECT_EQ(lines, (std::vector<std::u16string>{start, long_button + u"\n", long_item + u"\n", finish}));

  for (DWORD kind : {3u, 4u}) {
    SCOPED_TRACE(kind);
    lines = report(kind);
    ASSERT_EQ(lines.size(), kind == 3 ? 6u : 4u);
    // With every line reported, the long button comes after the one that fits; with only the
    // failures it comes straight after the start line. The combo box's long item moves up in the
    // same way, from 4 to 2.
    const std::u16string& button = lines[kind == 3 ? 2 : 1];
    const std::u16string prefix = long_button + u"        #[DisplayWidth: ";
    ASSERT_EQ(button.substr(0, prefix.size()), prefix);
    const std::string details = platform::to_utf8(button.substr(prefix.size()));
    int shown = 0, chars = 0, ctrl = 0, margin = 0, extra = 0;
    ASSERT_EQ(std::sscanf(details.c_str(), "%d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#\n", &shown, &chars,
                          &ctrl, &margin, &extra),
              5)
        << details;
    EXPECT_EQ(ctrl, width(11));
    EXPECT_EQ(margin, 10);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(shown, display(ctrl, 10, 0));
    EXPECT_GT(chars, shown);
    const std::u16string& item_line = lines[kind == 3 ? 4 : 2];
    EXPECT_NE(item_line.find(u"Mrgn: 23, MrgnAdd: 5]#\n"), std::u16string::npos) << platform::to_utf8(item_line);
    // Equal positions mean that the number after the first "Ctrl: " is the combo box's width. The
    // comma keeps a longer number that starts with the same digits from passing.
    EXPECT_EQ(item_line.find(u"Ctrl: " + platform::to_utf16(std::to_string(width(13))) + u","),
              item_line.find(u"Ctrl: "));
  }
}

// Each kind of control has its own margin in the report: 10 for type 1, 18
// for types 3 to 5, none for the others. List boxes are reported as combos
// are; a hidden list is left out.
TEST_F(ClipTest, MarginsByControlTypeAndListBoxes) {
  const struct {
    int type;
    int margin;
  } types[] = {{0, 0}, {1, 10}, {2, 0}, {3, 18}, {4, 18}, {5, 18}, {6, 0}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    platform::clear_debug_output();
    // The same button is reported under every type. Its caption is too long each time, so kind 3
    // always adds the measurements the margin is read from.
    ClipTest_CheckCtrl(dialog_.get(), 11, t.type, 3);
    const auto lines = platform::debug_output();
    ASSERT_EQ(lines.size(), 1u);
    const std::u16string margin = u"Mrgn: " + platform::to_utf16(std::to_string(t.margin)) + u", ";
    EXPECT_NE(lines[0].find(margin), std::u16string::npos) << platform::to_utf8(lines[0]);
  }

  HWND list = CreateWindowExW(0, WC_LISTBOXW, u"", WS_CHILD | WS_VISIBLE, 5, 90, 200, 60, dialog_.get(),
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(14)), nullptr, nullptr);
  // Made without WS_VISIBLE, but with an entry that would be reported if the box were shown. The
  // single line expected below must therefore come from the list box.
  HWND hidden = CreateWindowExW(0, WC_COMBOBOXW, u"", WS_CHILD | CBS_DROPDOWNLIST, 5, 160, 200, 60, dialog_.get(),
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(15)), nullptr, nullptr);
  ASSERT_TRUE(list && hidden);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 1"));
  SendMessageW(hidden, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 2"));
  platform::clear_debug_output();
  ClipTest_CheckList(dialog_.get(), 14, u"InTray", 0, 1);
  ClipTest_CheckCombo(dialog_.get(), 15, u"InTray", 0, 1);
  EXPECT_EQ(platform::debug_output(), std::vector<std::u16string>{u"Ok        InTray -- \"Tray 1\"\n"});
}

// ---------------------------------------------------------------------------
// ComboItemFits

class ComboFits : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::vector<platform::DialogItem> items;
    short y = 5;
    // The first four are the combo boxes that have an allowance of their own; 1400 is there as one
    // that is not checked at all.
    for (int id : {1350, 1053, 1144, 1179, 1400}) {
      // 1144's list has no scroll bar, and so more room.
      items.push_back(item(u"ComboBox", id, CBS_DROPDOWNLIST | (id == 1144 ? 0 : WS_VSCROLL), 5, y, 100, 60));
      y = static_cast<short>(y + 16);
    }
    bytes_ = bytes_of(windows_test::dialog(std::move(items)));
    dialog_.reset(CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), nullptr,
                                             [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; },
                                             0));
    ASSERT_TRUE(dialog_.get());
    ShowWindow(dialog_.get(), SW_SHOW);
  }
  void TearDown() override {
    dialog_ = {};
    WindowTest::TearDown();
  }
  HWND combo(int id) { return GetDlgItem(dialog_.get(), id); }
  // The drop-down list is a window of its own and not a child that GetDlgItem finds, so the combo
  // box is asked for it. The call needs cbSize filled in first.
  HWND list(int id) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo(id), &info);
    return info.hwndList;
  }
  int text_width(int id, std::u16string_view text) {
    HDC dc = GetDC(combo(id));
    // The width depends on the font, so the text is measured in the combo box's own and not in the
    // one a new device context starts with.
    SelectedObject font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo(id), WM_GETFONT, 0, 0)));
    SIZE s{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
    ReleaseDC(combo(id), dc);
    return s.cx;
  }
  int available(int id, int extra) {
    RECT r{};
    GetClientRect(list(id), &r);
    const bool scrolls = (GetWindowLongW(list(id), GWL_STYLE) & WS_VSCROLL) != 0;
    // The list's client width less 23 pixels and the combo's own allowance. A list without a
    // scroll bar gives back the width of one: if a scroll bar is 17 wide, only 6 are taken off.
    return r.right - (scrolls ? 23 : 23 - GetSystemMetrics(SM_CXVSCROLL)) - extra;
  }
  // The longest text of narrow letters that is at most width wide: within
  // a letter's few pixels of it.
  std::u16string text_of_width(int id, int width) {
    std::u16string text = u"A";
    while (text_width(id, text + u'i') <= width) text += u'i';
    return text;
  }
  std::vector<std::byte> bytes_;
  UniqueHwnd dialog_;
};

TEST_F(ComboFits, EachListedComboHasItsAllowance) {
  const struct {
    int id;
    int extra;
  } combos[] = {{1350, 0}, {1053, LOWORD(GetDialogBaseUnits()) + 32}, {1144, 20}, {1179, 20}};
  for (const auto& c : combos) {
    SCOPED_TRACE(c.id);
    const int room = available(c.id, c.extra);
    ASSERT_GT(room, 10);
    // When 5% of the room is less than 4 pixels, 4 are kept free; otherwise the whole room may be
    // used. A room of 50 gives 47 at 95%, a difference of 3, so the limit is 46. A room of 90
    // gives 85, a difference of 5, so the limit stays 90.
    const int limit = room - static_cast<int>(room * 0.95) < 4 ? room - 4 : room;
    const std::u16string fits = text_of_width(c.id, limit);
    ASSERT_FALSE(fits.empty());
    EXPECT_TRUE(ComboItemFits(combo(c.id), list(c.id), fits.c_str()));
    // A few pixels more than the limit are enough for at least one more narrow letter, which the
    // next line makes sure of. The two texts thus test the limit closely from both sides.
    const std::u16string wider = text_of_width(c.id, limit + 4);
    ASSERT_GT(text_width(c.id, wider), limit);
    EXPECT_FALSE(ComboItemFits(combo(c.id), list(c.id), wider.c_str()));
  }
}

TEST_F(ComboFits, OtherCombosHiddenCombosAndNoTextAlwaysFit) {
  const std::u16string huge(200, u'W');
  EXPECT_TRUE(ComboItemFits(combo(1400), list(1400), huge.c_str())) << "not a listed id";
  EXPECT_TRUE(ComboItemFits(combo(1350), list(1350), nullptr));
  // The same text does not fit in a listed combo box that is shown, so the other answers come from
  // the id and from hiding the box, not from the text.
  EXPECT_FALSE(ComboItemFits(combo(1350), list(1350), huge.c_str()));
  ShowWindow(combo(1350), SW_HIDE);
  EXPECT_TRUE(ComboItemFits(combo(1350), list(1350), huge.c_str()));
}

// ---------------------------------------------------------------------------
// The wait cursor

TEST(WaitCursorTest, NestsAndPutsBackTheCursorItReplaced) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  // A known cursor is set first, so that the test can tell that the one put back is the one that
  // was replaced.
  SetCursor(arrow);
  {
    WaitCursor cursor;
    cursor.begin();
    EXPECT_EQ(GetCursor(), wait);
    cursor.begin();
    cursor.end();
    EXPECT_EQ(GetCursor(), wait) << "an inner end keeps the hourglass";
    cursor.end();
    EXPECT_EQ(GetCursor(), arrow);
    // The count stops at 0. If it went to -1, the next begin would only bring it back to 0 and the
    // hourglass would fail to show.
    cursor.end();  // one end too many changes nothing
    EXPECT_EQ(cursor.nesting(), 0);
    EXPECT_EQ(GetCursor(), arrow);
    cursor.begin();
    // Two begins are left open on purpose: the end of the block destroys the object, which must
    // put the arrow back whatever the depth.
    cursor.begin();
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_EQ(GetCursor(), arrow) << "ended while begun";
}

}  // namespace
