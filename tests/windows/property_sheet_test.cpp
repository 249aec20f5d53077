// Property sheets: the page notifications in the OS's order with their
// result handling, the sheet messages, and the common property-sheet host
// that UI plug-ins add their pages through.
#include "window_fixture.h"

#include <platform/propsheet.h>
#include <platform/snapshot.h>

#include <cstdlib>
#include <filesystem>

namespace windows_test {
namespace {

namespace script = platform::script;

// A module handle of the test's own templates.
HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(0x7E570000);
constexpr WORD kPage1 = 100, kPage2 = 101;
constexpr int kName = 201, kCheck = 202, kOther = 301;

struct PageLog {
  MessageLog log;
  bool refuse_apply = false;  // page 1 answers PSNRET_INVALID
  HANDLE host = nullptr;      // set: page 2 reports its result on apply
  PFNCOMPROPSHEET host_fn = nullptr;
};
PageLog* g_pages = nullptr;

INT_PTR CALLBACK page_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  PageLog* p = g_pages;
  if (!p) return FALSE;
  if (msg == WM_INITDIALOG) {
    const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lp);
    SetWindowLongPtrW(dlg, DWLP_USER, psp->lParam);
    p->log.add("INIT " + std::to_string(psp->lParam));
    return TRUE;
  }
  const int page = static_cast<int>(GetWindowLongPtrW(dlg, DWLP_USER));
  if (msg == WM_COMMAND && LOWORD(wp) == kCheck && HIWORD(wp) == BN_CLICKED) {
    SendMessageW(GetParent(dlg), PSM_CHANGED, reinterpret_cast<WPARAM>(dlg), 0);
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<const PSHNOTIFY*>(lp);
  const std::string who = std::to_string(page) + " ";
  // Pages answer the sheet that told them (PropSheet_Changed on hwndFrom).
  if (n->hdr.hwndFrom != GetParent(dlg)) p->log.add(who + "told by another window");
  LONG_PTR result = 0;
  switch (n->hdr.code) {
    case PSN_SETACTIVE: p->log.add(who + "SETACTIVE"); break;
    case PSN_KILLACTIVE:
      p->log.add(who + "KILLACTIVE");
      // Page 1 will not be left while its name is empty.
      if (page == kPage1 && GetWindowTextLengthW(GetDlgItem(dlg, kName)) == 0) result = TRUE;
      break;
    case PSN_APPLY:
      p->log.add(who + "APPLY " + std::to_string(n->lParam));
      if (page == kPage1 && p->refuse_apply) result = PSNRET_INVALID;
      if (page == kPage2 && p->host) p->host_fn(p->host, CPSFUNC_SET_RESULT, 0, 1);
      break;
    case PSN_RESET: p->log.add(who + "RESET"); break;
    case PSN_QUERYCANCEL: p->log.add(who + "QUERYCANCEL"); break;
    case PSN_HELP: p->log.add(who + "HELP"); break;
    default: return FALSE;
  }
  SetWindowLongPtrW(dlg, DWLP_MSGRESULT, result);
  return TRUE;
}

class PropertySheets : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_pages = &pages_;
    auto p1 = dialog({item(u"Edit", kName, WS_TABSTOP | WS_BORDER, 10, 10, 80, 12),
                      item(u"Button", kCheck, WS_TABSTOP | BS_AUTOCHECKBOX, 10, 30, 80, 10, u"Changed")},
                     WS_CHILD | DS_CONTROL | DS_SETFONT);
    p1.title = u"First";
    p1.cx = 150;
    p1.cy = 80;
    auto p2 = dialog({item(u"Button", kOther, WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 80, 10, u"Other")},
                     WS_POPUP | WS_CAPTION | DS_SETFONT);
    p2.title = u"Second";
    p2.cx = 120;
    p2.cy = 60;
    platform::register_dialog_template(kModule, kPage1, bytes_of(p1));
    platform::register_dialog_template(kModule, kPage2, bytes_of(p2));
  }
  void TearDown() override {
    platform::unregister_dialog_templates(kModule);
    g_pages = nullptr;
    WindowTest::TearDown();
  }
  static HPROPSHEETPAGE make_page(WORD id, DWORD flags = 0, LPCWSTR title = nullptr) {
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = flags | (title ? PSP_USETITLE : 0);
    psp.hInstance = kModule;
    psp.pszTemplate = MAKEINTRESOURCEW(id);
    psp.pszTitle = title;
    psp.pfnDlgProc = page_proc;
    psp.lParam = id;
    return CreatePropertySheetPageW(&psp);
  }
  INT_PTR run(std::vector<HPROPSHEETPAGE> pages, DWORD flags = 0) {
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = flags;
    h.pszCaption = u"Printing Preferences";
    h.nPages = static_cast<UINT>(pages.size());
    h.phpage = pages.data();
    return PropertySheetW(&h);
  }
  PageLog pages_;
  std::vector<std::byte> page_dialog_;
};

LRESULT sheet_msg(HWND sheet, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(sheet, msg, wp, lp); }

TEST_F(PropertySheets, TwoPagesThroughActivateChangeRefusedKillActiveAndApply) {
  std::vector<std::string> seen;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND sheet = d.dialog;
    EXPECT_EQ(d.caption, u"Printing Preferences");
    HWND tab = reinterpret_cast<HWND>(sheet_msg(sheet, PSM_GETTABCONTROL));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab, script::find_control(sheet, kSheetTabId));
    EXPECT_EQ(script::items(tab), (std::vector<std::u16string>{u"Basics", u"Second"}));
    HWND page1 = reinterpret_cast<HWND>(sheet_msg(sheet, PSM_GETCURRENTPAGEHWND));
    EXPECT_EQ(GetParent(page1), sheet);
    EXPECT_EQ(GetWindowLongPtrW(page1, GWLP_ID), kPage1) << "a page carries its template id";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, kApplyNowId)));

    // A change on the page enables Apply.
    ASSERT_TRUE(script::click(sheet, kCheck));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, kApplyNowId)));

    // Page 1 refuses to be left while its name is empty: the tab stays.
    ASSERT_TRUE(script::select_index(tab, 1));
    EXPECT_EQ(sheet_msg(sheet, PSM_GETCURRENTPAGEHWND), reinterpret_cast<LRESULT>(page1));
    EXPECT_EQ(script::state(tab).selection, 0);
    EXPECT_EQ(sheet_msg(sheet, PSM_INDEXTOHWND, 1), 0);  // page 2 not made yet

    ASSERT_TRUE(script::type_text(sheet, kName, u"Ann"));
    ASSERT_TRUE(script::select_index(tab, 1));
    HWND page2 = reinterpret_cast<HWND>(sheet_msg(sheet, PSM_GETCURRENTPAGEHWND));
    EXPECT_NE(page2, page1);
    EXPECT_FALSE(IsWindowVisible(page1));
    EXPECT_TRUE(IsWindowVisible(page2));
    EXPECT_EQ(script::state(tab).selection, 1);
    // Controls of the shown page are reachable by id from the sheet.
    EXPECT_TRUE(script::visible(script::find_control(sheet, kOther)));
    // The sheet draws: the tab of the shown page and the page over the face.
    auto picture = platform::render_window(sheet);
    ASSERT_TRUE(picture);
    if (const char* keep = std::getenv("PRINTHOST_SNAPSHOT_DIR")) {
      EXPECT_TRUE(platform::save_png(*picture, std::filesystem::path(keep) / "property_sheet.png"));
    }

    // Apply: kill-active on the current page, then apply on every page made.
    pages_.log.clear();
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    seen = pages_.log.lines;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, kApplyNowId)));

    // OK with page 1 refusing its changes: page 1 comes back, the sheet stays.
    pages_.log.clear();
    pages_.refuse_apply = true;
    EXPECT_TRUE(sheet_msg(sheet, PSM_PRESSBUTTON, PSBTN_OK));
    platform::pump_messages();
    EXPECT_EQ(pages_.log.lines,
              (std::vector<std::string>{"101 KILLACTIVE", "100 APPLY 1", "100 SETACTIVE"}));
    EXPECT_TRUE(IsWindow(sheet));
    EXPECT_EQ(sheet_msg(sheet, PSM_GETCURRENTPAGEHWND), reinterpret_cast<LRESULT>(page1));
    pages_.refuse_apply = false;
    pages_.log.clear();
    ASSERT_TRUE(script::click(sheet, IDOK));
  });
  const INT_PTR r = run({make_page(kPage1, 0, u"Basics"), make_page(kPage2)});
  EXPECT_EQ(r, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"101 KILLACTIVE", "100 APPLY 0", "101 APPLY 0"}));
  EXPECT_EQ(pages_.log.lines, (std::vector<std::string>{"100 KILLACTIVE", "100 APPLY 1", "101 APPLY 1"}));
  const auto records = script::modal_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].ended_by_default);
}

TEST_F(PropertySheets, OpeningLogAndCancelResetsEveryPageMade) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    ASSERT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run({make_page(kPage1), make_page(kPage2)}), 0);
  EXPECT_EQ(pages_.log.lines, (std::vector<std::string>{"INIT 100", "100 SETACTIVE", "100 QUERYCANCEL", "100 RESET"}));
}

// The tabs' display area holds the largest page whole; each page shown lies
// in it; OK, Cancel and Apply stand in that order in one row below the tabs,
// apart, ending at the tabs' right edge, all inside the sheet.
TEST_F(PropertySheets, TheSheetHoldsItsLargestPageAndRowsItsButtonsBelowTheTabs) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND sheet = d.dialog;
    HWND tab = reinterpret_cast<HWND>(sheet_msg(sheet, PSM_GETTABCONTROL));
    ASSERT_TRUE(tab);
    RECT tabs{}, c{};
    GetWindowRect(tab, &tabs);
    GetClientRect(sheet, &c);
    POINT tl{0, 0};
    ClientToScreen(sheet, &tl);
    const RECT client{tl.x, tl.y, tl.x + c.right, tl.y + c.bottom};
    RECT area = tabs;
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    auto inside = [](const RECT& inner, const RECT& outer) {
      return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
             inner.bottom <= outer.bottom;
    };
    for (int i : {1, 0}) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(sheet_msg(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i)));
      HWND shown = reinterpret_cast<HWND>(sheet_msg(sheet, PSM_GETCURRENTPAGEHWND));
      RECT page{};
      GetWindowRect(shown, &page);
      if (i == 0) {  // the larger page's template, 150 by 80 units of its font
        RECT whole{0, 0, 150, 80};
        ASSERT_TRUE(MapDialogRect(shown, &whole));
        EXPECT_GE(area.right - area.left, whole.right);
        EXPECT_GE(area.bottom - area.top, whole.bottom);
      }
      EXPECT_TRUE(inside(page, area)) << "page " << page.left << "," << page.top << "-" << page.right << ","
                                      << page.bottom << " area " << area.left << "," << area.top << "-"
                                      << area.right << "," << area.bottom;
    }
    RECT last{};
    for (int id : {IDOK, IDCANCEL, kApplyNowId}) {
      SCOPED_TRACE(id);
      RECT b{};
      GetWindowRect(GetDlgItem(sheet, id), &b);
      EXPECT_GE(b.top, tabs.bottom);
      EXPECT_TRUE(inside(b, client));
      if (id != IDOK) {
        EXPECT_EQ(b.top, last.top);
        EXPECT_GT(b.left, last.right) << "buttons apart, in order";
      }
      last = b;
    }
    EXPECT_EQ(last.right, tabs.right);
    EXPECT_TRUE(inside(tabs, client));
    ASSERT_TRUE(script::click(sheet, IDCANCEL));
  });
  // Opened on the smaller page: the area is sized before any page shows.
  PROPSHEETHEADERW h{};
  std::vector<HPROPSHEETPAGE> pages{make_page(kPage1), make_page(kPage2)};
  h.dwSize = sizeof h;
  h.pszCaption = u"Sheet";
  h.nPages = 2;
  h.nStartPage = 1;
  h.phpage = pages.data();
  EXPECT_EQ(PropertySheetW(&h), 0);
}

// A page that will not be left keeps the sheet where it is: PSM_SETCURSEL
// says so.
TEST_F(PropertySheets, SetCurSelFailsWhenThePageWillNotBeLeft) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND page1 = reinterpret_cast<HWND>(sheet_msg(d.dialog, PSM_GETCURRENTPAGEHWND));
    EXPECT_FALSE(sheet_msg(d.dialog, PSM_SETCURSEL, 1)) << "the name is empty";
    EXPECT_EQ(sheet_msg(d.dialog, PSM_GETCURRENTPAGEHWND), reinterpret_cast<LRESULT>(page1));
    ASSERT_TRUE(script::type_text(d.dialog, kName, u"Ann"));
    EXPECT_TRUE(sheet_msg(d.dialog, PSM_SETCURSEL, 1));
    EXPECT_NE(sheet_msg(d.dialog, PSM_GETCURRENTPAGEHWND), reinterpret_cast<LRESULT>(page1));
    ASSERT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run({make_page(kPage1), make_page(kPage2)}), 0);
}

// A page's dialog is owned by the sheet, not by the page, and tells the sheet
// of a change naming itself: Apply comes on all the same, and goes off again
// with Apply or when a page takes its changes back.
TEST_F(PropertySheets, AChangeToldByAPagesDialogEnablesApply) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND sheet = d.dialog;
    HWND page1 = reinterpret_cast<HWND>(sheet_msg(sheet, PSM_GETCURRENTPAGEHWND));
    HWND apply = GetDlgItem(sheet, kApplyNowId);
    const auto tell_from_dialog = [&](UINT msg) {
      script::queue_dialog_script([&, msg](const script::ModalDialog& inner) {
        EXPECT_EQ(GetParent(inner.dialog), sheet) << "owned by the sheet";
        sheet_msg(GetParent(inner.dialog), msg, reinterpret_cast<WPARAM>(inner.dialog));
        EndDialog(inner.dialog, IDOK);
      });
      DialogBoxIndirectParamW(kModule, as_template(page_dialog_), page1,
                              [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
    };
    ASSERT_TRUE(script::type_text(sheet, kName, u"Ann"));  // else page 1 refuses Apply
    tell_from_dialog(PSM_CHANGED);
    EXPECT_TRUE(IsWindowEnabled(apply));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    EXPECT_FALSE(IsWindowEnabled(apply));
    tell_from_dialog(PSM_CHANGED);
    EXPECT_TRUE(IsWindowEnabled(apply));
    sheet_msg(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page1));
    EXPECT_FALSE(IsWindowEnabled(apply));
    ASSERT_TRUE(script::click(sheet, IDCANCEL));
  });
  page_dialog_ = bytes_of(dialog({item(u"Button", IDOK, WS_TABSTOP, 10, 10, 40, 12, u"OK")}));
  EXPECT_EQ(run({make_page(kPage1), make_page(kPage2)}), 1) << "applied once";
}

// A modeless sheet comes back as its window at once and lives until that
// window goes; its pages go with it, and only pages that asked for it
// (PSP_USEREFPARENT) count on their parent's reference.
TEST_F(PropertySheets, ModelessSheetsLiveUntilTheirWindowGoesAndReleaseTheirPages) {
  UINT counted = 5, uncounted = 5;
  auto page = [&](WORD id, DWORD flags, UINT* ref) {
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.dwFlags = flags;
    psp.hInstance = kModule;
    psp.pszTemplate = MAKEINTRESOURCEW(id);
    psp.pfnDlgProc = page_proc;
    psp.lParam = id;
    psp.pcRefParent = ref;
    return CreatePropertySheetPageW(&psp);
  };
  std::vector<HPROPSHEETPAGE> pages{page(kPage1, PSP_USEREFPARENT, &counted), page(kPage2, 0, &uncounted)};
  EXPECT_EQ(counted, 6u);
  EXPECT_EQ(uncounted, 5u);
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_MODELESS;
  h.pszCaption = u"Sheet";
  h.nPages = 2;
  h.phpage = pages.data();
  HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&h));
  ASSERT_TRUE(IsWindow(sheet));
  EXPECT_TRUE(IsWindowVisible(sheet));
  EXPECT_EQ(pages_.log.lines, (std::vector<std::string>{"INIT 100", "100 SETACTIVE"}));
  EXPECT_EQ(counted, 6u);
  ASSERT_TRUE(script::type_text(sheet, kName, u"Ann"));
  ASSERT_TRUE(script::click(sheet, IDOK));
  EXPECT_FALSE(IsWindow(sheet));
  EXPECT_EQ(counted, 5u);
  EXPECT_EQ(uncounted, 5u);
}

// A template given by pointer into ordinary memory, whose size nobody knows:
// the page reads it as far as its own counts go.
TEST_F(PropertySheets, PageFromTemplateInMemory) {
  auto t = dialog({item(u"Button", kOther, WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 80, 10, u"Other")},
                  WS_CHILD | DS_CONTROL | DS_SETFONT);
  t.title = u"In memory";
  const auto bytes = bytes_of(t);
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.dwFlags = PSP_DLGINDIRECT;
  psp.pResource = as_template(bytes);
  psp.pfnDlgProc = page_proc;
  psp.lParam = kPage2;
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
  ASSERT_TRUE(page);
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND tab = reinterpret_cast<HWND>(sheet_msg(d.dialog, PSM_GETTABCONTROL));
    EXPECT_EQ(script::items(tab), (std::vector<std::u16string>{u"In memory"}));
    EXPECT_TRUE(script::visible(script::find_control(d.dialog, kOther)));
    ASSERT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run({page}), 0);
  EXPECT_EQ(pages_.log.lines, (std::vector<std::string>{"INIT 101", "101 SETACTIVE", "101 QUERYCANCEL", "101 RESET"}));
}

TEST_F(PropertySheets, StartPageHelpAndBadInput) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND help = GetDlgItem(d.dialog, IDHELP);
    ASSERT_TRUE(help);
    EXPECT_TRUE(IsWindowEnabled(help));  // the page has PSP_HASHELP
    ASSERT_TRUE(script::click(d.dialog, IDHELP));
    ASSERT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  PROPSHEETHEADERW h{};
  std::vector<HPROPSHEETPAGE> pages{make_page(kPage1), make_page(kPage2, PSP_HASHELP)};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_HASHELP;
  h.pszCaption = u"Sheet";
  h.nPages = 2;
  h.nStartPage = 1;
  h.phpage = pages.data();
  EXPECT_EQ(PropertySheetW(&h), 0);
  EXPECT_EQ(pages_.log.lines,
            (std::vector<std::string>{"INIT 101", "101 SETACTIVE", "101 HELP", "101 QUERYCANCEL", "101 RESET"}));
  // A page whose template is missing, a header without pages.
  EXPECT_EQ(make_page(999), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(run({}), -1);
}

// A UI plug-in as the driver host calls it: it inserts a group as the first
// child of its own node, adds its pages there and makes the group the start.
struct PluginLog {
  std::vector<std::string> reasons;
  HANDLE group = nullptr;
  HANDLE self = nullptr;
  PFNCOMPROPSHEET fn = nullptr;
  LRESULT last_result = -1;
  std::vector<LPARAM> inits;  // lParamInit at each call
  bool unicode = true;        // every call said PSUIINFO_UNICODE
};
PluginLog* g_plugin = nullptr;

LONG plugin_ui(PPROPSHEETUI_INFO info, LPARAM lparam) {
  PluginLog& p = *g_plugin;
  p.reasons.push_back(std::to_string(info->Reason));
  p.inits.push_back(info->lParamInit);
  p.unicode = p.unicode && (info->Flags & PSUIINFO_UNICODE);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      p.self = info->hComPropSheet;
      p.fn = info->pfnComPropSheet;
      INSERTPSUIPAGE_INFO ins{};
      ins.cbSize = sizeof ins;
      ins.Type = PSUIPAGEINSERT_GROUP_PARENT;
      ins.Mode = INSPSUIPAGE_MODE_FIRST_CHILD;
      p.group = reinterpret_cast<HANDLE>(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_INSERT_PSUIPAGEW,
                                                               reinterpret_cast<LPARAM>(info->hComPropSheet),
                                                               reinterpret_cast<LPARAM>(&ins)));
      for (WORD id : {kPage1, kPage2}) {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.dwFlags = PSP_HASHELP;
        psp.hInstance = kModule;
        psp.pszTemplate = MAKEINTRESOURCEW(id);
        psp.pfnDlgProc = page_proc;
        psp.lParam = id;
        HPROPSHEETPAGE h = CreatePropertySheetPageW(&psp);
        info->Result = static_cast<ULONG_PTR>(info->pfnComPropSheet(p.group, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                                    reinterpret_cast<LPARAM>(h), 0));
      }
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, reinterpret_cast<LPARAM>(p.group), 0);
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lparam)->pTitle = u"OEM UI Page";
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      p.last_result = reinterpret_cast<PSETRESULT_INFO>(lparam)->Result;
      info->Result = static_cast<ULONG_PTR>(p.last_result);
      return 1;
    default: return 1;
  }
}

TEST_F(PropertySheets, HostFunctionTableBuildsTheSheetAUiPluginAsksFor) {
  PluginLog plugin;
  g_plugin = &plugin;
  {
    platform::PropertySheetHost host;
    // The host's own page comes first; the plug-in's group follows it.
    PROPSHEETPAGEW own{};
    own.dwSize = sizeof own;
    own.hInstance = kModule;
    own.pszTemplate = MAKEINTRESOURCEW(kPage2);
    own.pfnDlgProc = page_proc;
    own.lParam = 7;
    auto fn = platform::PropertySheetHost::function_table();
    EXPECT_TRUE(fn(host.root(), CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&own), 0));
    auto ui = host.add_ui(&plugin_ui, 77);
    ASSERT_TRUE(ui);
    EXPECT_EQ(*ui, plugin.self);
    // Sheet handles carry bits above the low word.
    EXPECT_NE(reinterpret_cast<uintptr_t>(plugin.self) & 0xFFFF0000u, 0u);
    EXPECT_EQ(fn(plugin.self, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
    EXPECT_EQ(host.pages().size(), 3u);
    EXPECT_EQ(host.start_page(), 1);
    // The plug-in's pages by handle, as many as the caller has room for.
    HANDLE first[2] = {};
    EXPECT_EQ(fn(plugin.self, CPSFUNC_GET_HPSUIPAGES, reinterpret_cast<LPARAM>(first), 1), 1);
    EXPECT_NE(first[0], nullptr);
    EXPECT_EQ(first[1], nullptr);
    EXPECT_EQ(fn(plugin.self, CPSFUNC_GET_HPSUIPAGES, reinterpret_cast<LPARAM>(first), 0), 0);
    // Unknown functions and handles fail cleanly.
    EXPECT_EQ(fn(plugin.self, CPSFUNC_SET_DATABLOCK, 0, 0), 0);
    EXPECT_EQ(fn(reinterpret_cast<HANDLE>(0x1234), CPSFUNC_GET_PAGECOUNT, 0, 0), 0);

    pages_.host = plugin.self;
    pages_.host_fn = plugin.fn;
    std::u16string caption;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      caption = d.caption;
      HWND page = reinterpret_cast<HWND>(SendMessageW(d.dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
      EXPECT_EQ(GetWindowLongPtrW(page, DWLP_USER), kPage1);  // the group's first page opens
      ASSERT_TRUE(script::type_text(d.dialog, kName, u"x"));
      HWND tab = script::find_control(d.dialog, kSheetTabId);
      ASSERT_TRUE(script::select_index(tab, 2));
      ASSERT_TRUE(script::click(d.dialog, IDOK));
    });
    EXPECT_EQ(host.show(nullptr), 1);
    EXPECT_EQ(caption, u"OEM UI Page");
    EXPECT_EQ(plugin.last_result, 1);
    EXPECT_EQ(host.result(), 1);
  }
  // Initialised, asked for its header, told the result, destroyed.
  EXPECT_EQ(plugin.reasons, (std::vector<std::string>{"0", "1", "3", "2"}));
  // Each call carries the value the plug-in was added with, in Unicode.
  EXPECT_EQ(plugin.inits, (std::vector<LPARAM>{77, 77, 77, 77}));
  EXPECT_TRUE(plugin.unicode);
  g_plugin = nullptr;
}

TEST_F(PropertySheets, InsertByIndexPlacesThePageAmongTheCallersChildren) {
  platform::PropertySheetHost host;
  auto fn = platform::PropertySheetHost::function_table();
  auto page = [&](WORD id) {
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.hInstance = kModule;
    psp.pszTemplate = MAKEINTRESOURCEW(id);
    psp.pfnDlgProc = page_proc;
    return CreatePropertySheetPageW(&psp);
  };
  HPROPSHEETPAGE a = page(kPage1), b = page(kPage2), c = page(kPage1);
  const LONG_PTR added_a = fn(host.root(), CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(a), 0);
  const LONG_PTR added_b = fn(host.root(), CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(b), 0);
  ASSERT_TRUE(added_a && added_b);
  auto insert = [&](DWORD mode, LPARAM where, HPROPSHEETPAGE p) {
    INSERTPSUIPAGE_INFO ins{};
    ins.cbSize = sizeof ins;
    ins.Type = PSUIPAGEINSERT_HPROPSHEETPAGE;
    ins.Mode = static_cast<BYTE>(mode);
    ins.dwData1 = reinterpret_cast<ULONG_PTR>(p);
    return fn(host.root(), CPSFUNC_INSERT_PSUIPAGEW, where, reinterpret_cast<LPARAM>(&ins));
  };
  EXPECT_NE(insert(INSPSUIPAGE_MODE_INDEX, 1, c), 0);
  EXPECT_EQ(host.pages(), (std::vector<HPROPSHEETPAGE>{a, c, b}));
  // Before and after a page by its handle, first among the caller's
  // children; the caller's own node has no siblings to go beside.
  HPROPSHEETPAGE d = page(kPage2), e = page(kPage1), f = page(kPage2), g = page(kPage1);
  EXPECT_NE(insert(INSPSUIPAGE_MODE_BEFORE, added_b, d), 0);
  EXPECT_NE(insert(INSPSUIPAGE_MODE_AFTER, added_a, e), 0);
  EXPECT_NE(insert(INSPSUIPAGE_MODE_FIRST_CHILD, 0, f), 0);
  EXPECT_EQ(insert(INSPSUIPAGE_MODE_BEFORE, 0, g), 0);
  EXPECT_EQ(insert(INSPSUIPAGE_MODE_AFTER, 0, g), 0);
  EXPECT_EQ(host.pages(), (std::vector<HPROPSHEETPAGE>{f, a, e, c, d, b}));
  DestroyPropertySheetPage(g);
  // A node deleted takes its page out; the root and unknown handles stay.
  HPROPSHEETPAGE h = page(kPage2);
  ASSERT_TRUE(fn(host.root(), CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(h), 0));
  EXPECT_EQ(fn(host.root(), CPSFUNC_DELETE_HCOMPROPSHEET, added_a, 0), 1);
  EXPECT_EQ(host.pages(), (std::vector<HPROPSHEETPAGE>{f, e, c, d, b, h}));
  EXPECT_EQ(fn(host.root(), CPSFUNC_DELETE_HCOMPROPSHEET, reinterpret_cast<LPARAM>(host.root()), 0), 0);
  EXPECT_EQ(fn(host.root(), CPSFUNC_DELETE_HCOMPROPSHEET, 0x1234, 0), 0);
  EXPECT_EQ(host.pages().size(), 6u);
}

// A host with no pages shows no sheet.
TEST_F(PropertySheets, AHostWithoutPagesShowsNoSheet) {
  platform::PropertySheetHost host;
  SetLastError(0);
  EXPECT_EQ(host.show(nullptr), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(script::modal_records().empty());
}

}  // namespace
}  // namespace windows_test
