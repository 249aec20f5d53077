// Property sheets: pages made from records, the sheet dialog with its tab
// control and buttons, and the page notifications in the OS's order.
#include "classic_draw.h"
#include "dialog_internal.h"

#include <platform/handle_table.h>

#include <platform/propsheet.h>
#include <platform/system.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace platform::win {
namespace {

// A property page behind its handle. It lives in the table from CreatePropertySheetPageW to
// DestroyPropertySheetPage, and its record must not be resized meanwhile, because callbacks and
// the page's dialog are given a pointer into it.
struct Page {
  std::vector<unsigned char> record;  // the caller's record, at least 104 bytes
  DialogTemplate tmpl;
  std::u16string title;
  // Stays 0 for a template given by pointer or by name. set_active looks up only nonzero ids, so
  // such a page cannot be the target of a jump.
  WORD template_id = 0;
  PROPSHEETPAGEW& psp() { return *reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

// Lookups hand out shared pointers, so a page in use outlives its removal from the table.
HandleTable<Page, HPROPSHEETPAGE>& pages() {
  static auto* t = new HandleTable<Page, HPROPSHEETPAGE>(kHandleRangeSheetPages, ERROR_INVALID_HANDLE);
  return *t;
}

std::shared_ptr<Page> page_of(HPROPSHEETPAGE h) { return pages().find(h); }

INT_PTR CALLBACK empty_page_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The state of one open sheet. pages, windows and changed run in parallel: one index means the
// same page in all three, so they must grow together. A null window marks a page not created yet.
struct Sheet {
  PROPSHEETHEADERW header{};
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<HWND> windows;
  std::vector<bool> changed;
  // A change told by a window that is no page (a page's own dialog, which the
  // sheet owns): Apply comes on for it until Apply or a page's unchanged.
  bool unowned_change = false;
  int start = 0;
  // Stays -1 until a page has accepted PSN_SETACTIVE.
  int current = -1;
  HWND dlg = nullptr;
  HWND tab = nullptr;
  bool modeless = false;
  // Set by the first successful apply and not reset, so a sheet cancelled after Apply still
  // reports 1.
  bool applied = false;
  INT_PTR result = 0;
  bool ended = false;
};

// Null until WM_INITDIALOG has stored the pointer and again after WM_NCDESTROY has cleared it.
Sheet* sheet_of(HWND dlg) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(dlg, DWLP_USER)); }

// Sends one notification to page i and returns the answer its dialog procedure left in
// DWLP_MSGRESULT. A page with no window is not asked and counts as answering 0.
LONG_PTR notify_page(Sheet& s, int i, UINT code, LPARAM lparam) {
  HWND page = s.windows[static_cast<size_t>(i)];
  if (!page) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.dlg;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lparam;
  // Cleared first, or the answer to an earlier notification would be read as the answer to this
  // one when the page does not handle it.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  // The handler may have destroyed the page, in which case there is no answer left to read.
  return IsWindow(page) ? GetWindowLongPtrW(page, DWLP_MSGRESULT) : 0;
}

// Where a page goes, in the sheet's client coordinates: the tab control's window rectangle, moved
// from screen to client and then shrunk by TCM_ADJUSTRECT to the area below the tabs.
RECT display_rect(const Sheet& s) {
  RECT r{};
  GetWindowRect(s.tab, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(s.dlg, &tl);
  ScreenToClient(s.dlg, &br);
  r = RECT{tl.x, tl.y, br.x, br.y};
  SendMessageW(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Creates the window of page i on first need and leaves it hidden; one that exists is kept. False
// means the handle is gone, the page's callback refused, or the dialog could not be made.
bool create_page(Sheet& s, int i) {
  if (s.windows[static_cast<size_t>(i)]) return true;
  auto p = page_of(s.pages[static_cast<size_t>(i)]);
  if (!p) return false;
  // A copy, so the style changes below do not alter the page's stored template.
  auto t = p->tmpl;
  PROPSHEETPAGEW& psp = p->psp();
  if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback && !psp.pfnCallback(nullptr, PSPCB_CREATE, &psp)) return false;
  // A page is a child dialog whatever its template says.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_BORDER | WS_VISIBLE |
                         WS_DISABLED | DS_CENTER)) |
            WS_CHILD | DS_CONTROL;
  t.ex_style &= ~(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE);
  // The page's WM_INITDIALOG gets the stored record as its lParam, not the caller's structure,
  // which may be long gone by now.
  HWND page = create_dialog_from(t, psp.hInstance, s.dlg, psp.pfnDlgProc ? psp.pfnDlgProc : &empty_page_proc,
                                 reinterpret_cast<LPARAM>(&psp), p->template_id);
  if (!page) return false;
  const RECT r = display_rect(s);
  // After the tab control in z-order: the tab order runs tab, page, buttons.
  SetWindowPos(page, s.tab, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  s.windows[static_cast<size_t>(i)] = page;
  return true;
}

// Makes page i current without asking any page. Its window must exist already; the callers create
// it first.
void show_only(Sheet& s, int i) {
  const int old = s.current;
  s.current = i;
  SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  // The old page may have no window, and showing the current page again must not hide it first.
  if (old >= 0 && old != i && s.windows[static_cast<size_t>(old)]) ShowWindow(s.windows[static_cast<size_t>(old)], SW_HIDE);
  ShowWindow(s.windows[static_cast<size_t>(i)], SW_SHOW);
  if (HWND help = GetDlgItem(s.dlg, IDHELP)) {
    auto p = page_of(s.pages[static_cast<size_t>(i)]);
    EnableWindow(help, p && (p->psp().dwFlags & PSP_HASHELP));
  }
}

// The id comes from a page's answer. With no match, the -1 ends the loop in set_active.
int index_of_template(const Sheet& s, LONG_PTR id) {
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (auto p = page_of(s.pages[i]); p && p->template_id == id) return static_cast<int>(i);
  return -1;
}

// PSN_SETACTIVE on page i and on: -1 passes on to the next page, a template
// id to that page. Answers the page that became current, or -1.
int set_active(Sheet& s, int i) {
  // Stops pages that send each other round: if page 0 answers with the id of page 2 and page 2
  // with that of page 0, the second visit to page 0 ends the search with -1.
  std::set<int> tried;
  while (i >= 0 && i < static_cast<int>(s.pages.size()) && !tried.count(i)) {
    tried.insert(i);
    if (!create_page(s, i)) {
      // A page that cannot be created is passed over like one that answered -1.
      ++i;
      continue;
    }
    const LONG_PTR r = notify_page(s, i, PSN_SETACTIVE, 0);
    if (r == 0) {
      show_only(s, i);
      return i;
    }
    i = r == -1 ? i + 1 : index_of_template(s, r);
  }
  return -1;
}

// Asks the current page whether it may be left; a nonzero answer refuses. With no current page
// there is nobody to ask.
bool kill_active(Sheet& s) {
  if (s.current < 0) return true;
  return notify_page(s, s.current, PSN_KILLACTIVE, 0) == FALSE;
}

// Changes the page by program: the current page must agree first, then a new one must accept.
bool change_page(Sheet& s, int i) {
  if (i == s.current) return true;
  if (!kill_active(s)) return false;
  const int old = s.current;
  if (set_active(s, i) < 0) {
    // No page accepted, so the tab control is set back to the page still showing.
    if (old >= 0) SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(old), 0);
    return false;
  }
  return true;
}

void refresh_apply(Sheet& s) {
  const bool any = s.unowned_change || std::find(s.changed.begin(), s.changed.end(), true) != s.changed.end();
  if (HWND apply = GetDlgItem(s.dlg, kApplyNowId)) EnableWindow(apply, any);
}

// Used by OK and Apply. The current page is asked with PSN_KILLACTIVE, then each created page gets
// PSN_APPLY in order, and the first refusal stops the round. Pages before it have applied by then,
// but the changed flags stay set. Pages never created have nothing to apply and are not told.
bool apply(Sheet& s, bool ok) {
  if (!kill_active(s)) return false;
  for (size_t i = 0; i < s.windows.size(); ++i) {
    if (!s.windows[i]) continue;
    const LONG_PTR r = notify_page(s, static_cast<int>(i), PSN_APPLY, ok ? TRUE : FALSE);
    if (r == PSNRET_INVALID) {
      // The refusing page is brought to the front so the user can correct it. If neither it nor a
      // page it leads to accepts activation, it is shown regardless.
      if (static_cast<int>(i) != s.current && set_active(s, static_cast<int>(i)) < 0) show_only(s, static_cast<int>(i));
      return false;
    }
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  s.applied = true;
  std::fill(s.changed.begin(), s.changed.end(), false);
  s.unowned_change = false;
  refresh_apply(s);
  return true;
}

// For a modeless sheet, DestroyWindow leads to WM_NCDESTROY, which deletes the Sheet. The fields
// are therefore set first, and nothing may touch s after this returns.
void end_sheet(Sheet& s) {
  s.ended = true;
  s.result = s.applied ? 1 : 0;
  if (s.modeless)
    DestroyWindow(s.dlg);
  else
    EndDialog(s.dlg, s.result);
}

void add_tab(Sheet& s, int at) {
  auto p = page_of(s.pages[static_cast<size_t>(at)]);
  // A local copy, because TCITEMW takes a pointer to writable text; it lives until the message has
  // been handled.
  std::u16string title = p ? p->title : u"";
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = title.data();
  SendMessageW(s.tab, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

void lay_out(Sheet& s) {
  // The largest page, in pixels of its own font's units, sets the tab's
  // display area.
  int w = 0, h = 0;
  for (auto hp : s.pages)
    if (auto p = page_of(hp)) {
      const SIZE units = dialog_base_units(p->tmpl);
      // Template sizes are in dialog units, a quarter of the base width and an eighth of the base
      // height: a cx of 200 with a base width of 6 gives 300 pixels.
      w = std::max<int>(w, MulDiv(p->tmpl.cx, units.cx, 4));
      h = std::max<int>(h, MulDiv(p->tmpl.cy, units.cy, 8));
    }
  w = std::max(w, 150);
  h = std::max(h, 80);
  RECT tab{0, 0, w, h};
  // TRUE asks the reverse question: which window rectangle gives this display area. The result can
  // start at negative coordinates, so the next step moves its corner to 7,7.
  SendMessageW(s.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  OffsetRect(&tab, 7 - tab.left, 7 - tab.top);
  MoveWindow(s.tab, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);
  constexpr int bw = 75, bh = 23, gap = 6;
  int x = tab.right;
  const int y = tab.bottom + 7;
  // Placed from right to left, which reads OK, Cancel, Apply, Help on screen. The first visible
  // button starts 75 pixels left of the tab control's right edge, the next 156.
  for (int id : {IDHELP, kApplyNowId, IDCANCEL, IDOK}) {
    HWND b = GetDlgItem(s.dlg, id);
    // Skipped buttons leave no gap. The button's own style bit is tested because IsWindowVisible
    // also asks about the sheet, which is not shown yet at this point.
    if (!b || !(GetWindowLongPtrW(b, GWL_STYLE) & WS_VISIBLE)) continue;
    x -= bw;
    MoveWindow(b, x, y, bw, bh, FALSE);
    x -= gap;
  }
  RECT frame{0, 0, tab.right + 7, y + bh + 7};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(s.dlg, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(s.dlg, GWL_EXSTYLE)));
  SetWindowPos(s.dlg, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// How a dialog procedure returns a value: the value goes to DWLP_MSGRESULT, and TRUE says the
// message was handled.
LONG_PTR answer(HWND dlg, LONG_PTR v) {
  SetWindowLongPtrW(dlg, DWLP_MSGRESULT, v);
  return TRUE;
}

int index_of_page(const Sheet& s, HPROPSHEETPAGE h) {
  auto it = std::find(s.pages.begin(), s.pages.end(), h);
  return it == s.pages.end() ? -1 : static_cast<int>(it - s.pages.begin());
}

// Serves both kinds of sheet. Messages that come before WM_INITDIALOG or after WM_NCDESTROY find
// no Sheet and get the default handling.
INT_PTR CALLBACK sheet_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<Sheet*>(lparam);
    SetWindowLongPtrW(dlg, DWLP_USER, lparam);
    s->dlg = dlg;
    s->tab = GetDlgItem(dlg, kSheetTabId);
    SendMessageW(s->tab, WM_SETFONT, SendMessageW(dlg, WM_GETFONT, 0, 0), 0);
    // The font and the tabs go in before lay_out measures the tab control, and pages are created
    // only afterwards, since display_rect needs its final place.
    for (int i = 0; i < static_cast<int>(s->pages.size()); ++i) add_tab(*s, i);
    lay_out(*s);
    if ((s->header.dwFlags & PSH_USECALLBACK) && s->header.pfnCallback) s->header.pfnCallback(dlg, PSCB_INITIALIZED, 0);
    // Creates the pages marked PSP_PREMATURE now, still hidden; having a window, they get
    // PSN_APPLY and PSN_RESET even if the user never opens them.
    for (size_t i = 0; i < s->pages.size(); ++i)
      if (auto p = page_of(s->pages[i]); p && (p->psp().dwFlags & PSP_PREMATURE)) create_page(*s, static_cast<int>(i));
    // When no page from the start page on accepts, the search begins again at the first.
    if (set_active(*s, s->start) < 0) set_active(*s, 0);
    return TRUE;
  }
  Sheet* s = sheet_of(dlg);
  if (!s) return FALSE;
  switch (msg) {
    case WM_NCDESTROY:
      SetWindowLongPtrW(dlg, DWLP_USER, 0);
      // A modeless sheet has no waiting caller, so its pages and the Sheet itself end here. A
      // modal one is still in use by PropertySheetW, which frees both.
      if (s->modeless) {
        for (auto h : s->pages) DestroyPropertySheetPage(h);
        delete s;
      }
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wparam)) {
        case IDOK:
          if (apply(*s, true)) end_sheet(*s);
          return TRUE;
        case kApplyNowId: apply(*s, false); return TRUE;
        case IDCANCEL:
          // A nonzero answer from the current page keeps the sheet open. Otherwise every created
          // page hears PSN_RESET before the sheet ends.
          if (s->current >= 0 && notify_page(*s, s->current, PSN_QUERYCANCEL, 0)) return TRUE;
          for (size_t i = 0; i < s->windows.size(); ++i)
            if (s->windows[i]) notify_page(*s, static_cast<int>(i), PSN_RESET, 0);
          end_sheet(*s);
          return TRUE;
        case IDHELP:
          if (s->current >= 0) notify_page(*s, s->current, PSN_HELP, 0);
          return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lparam);
      if (!h || h->hwndFrom != s->tab) return FALSE;
      // TRUE forbids the change, so the tab control stays where it is. TCN_SELCHANGE then follows
      // only a permitted change and need not ask the old page again.
      if (h->code == TCN_SELCHANGING) return answer(dlg, kill_active(*s) ? FALSE : TRUE);
      if (h->code == TCN_SELCHANGE) {
        const int want = static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
        const int old = s->current;
        // The tab control has already moved; with no page accepting, its selection goes back to
        // the old page.
        if (set_active(*s, want) < 0 && old >= 0) SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(old), 0);
        return answer(dlg, 0);
      }
      return FALSE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      const auto it = std::find(s->windows.begin(), s->windows.end(), reinterpret_cast<HWND>(wparam));
      if (it != s->windows.end()) s->changed[static_cast<size_t>(it - s->windows.begin())] = msg == PSM_CHANGED;
      else if (msg == PSM_CHANGED && wparam) s->unowned_change = true;
      // A page reporting itself unchanged also withdraws a change told by a window that is no
      // page.
      if (msg == PSM_UNCHANGED) s->unowned_change = false;
      refresh_apply(*s);
      return answer(dlg, TRUE);
    }
    case PSM_GETTABCONTROL: return answer(dlg, reinterpret_cast<LONG_PTR>(s->tab));
    case PSM_GETCURRENTPAGEHWND:
      return answer(dlg, s->current >= 0 ? reinterpret_cast<LONG_PTR>(s->windows[static_cast<size_t>(s->current)]) : 0);
    case PSM_PRESSBUTTON: {
      int id = 0;
      switch (static_cast<int>(wparam)) {
        case PSBTN_OK: id = IDOK; break;
        case PSBTN_APPLYNOW: id = kApplyNowId; break;
        case PSBTN_CANCEL: id = IDCANCEL; break;
        case PSBTN_HELP: id = IDHELP; break;
        default: return answer(dlg, FALSE);
      }
      // Pressed as the user would, after the caller's handler has returned.
      HWND b = GetDlgItem(dlg, id);
      // A disabled button cannot be pressed, so PSBTN_APPLYNOW answers FALSE while nothing has
      // changed.
      if (!b || !IsWindowEnabled(b)) return answer(dlg, FALSE);
      PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(b));
      return answer(dlg, TRUE);
    }
    case PSM_SETCURSEL: {
      int i = static_cast<int>(wparam);
      // A page handle takes precedence over the index. An unknown handle gives -1 and the answer
      // FALSE.
      if (lparam) i = index_of_page(*s, reinterpret_cast<HPROPSHEETPAGE>(lparam));
      return answer(dlg, i >= 0 && change_page(*s, i));
    }
    case PSM_ADDPAGE:
    case PSM_INSERTPAGE: {
      auto h = reinterpret_cast<HPROPSHEETPAGE>(lparam);
      if (!page_of(h)) return answer(dlg, FALSE);
      int at = static_cast<int>(s->pages.size());
      // The new page goes after the given index: 0 puts it at 1. An index past the end appends, as
      // PSM_ADDPAGE does.
      if (msg == PSM_INSERTPAGE && wparam < s->pages.size()) at = static_cast<int>(wparam) + 1;
      s->pages.insert(s->pages.begin() + at, h);
      s->windows.insert(s->windows.begin() + at, nullptr);
      s->changed.insert(s->changed.begin() + at, false);
      // Keeps current on the same page: with page 2 current, an insertion at 1 makes it 3.
      if (s->current >= at) ++s->current;
      add_tab(*s, at);
      return answer(dlg, TRUE);
    }
    case PSM_INDEXTOHWND:
      // Also 0 for a page whose window has not been created.
      return answer(dlg, wparam < s->windows.size() ? reinterpret_cast<LONG_PTR>(s->windows[wparam]) : 0);
    default: return FALSE;
  }
}

// Builds the sheet's own dialog in memory. The order of the items is the tab order, and the size
// given here is provisional: lay_out replaces it once the pages are measured.
std::vector<std::byte> sheet_template(const Sheet& s) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER | WS_CLIPCHILDREN;
  t.ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  t.cx = 200;
  t.cy = 150;
  std::u16string caption;
  // A caption given as a resource id is not loaded, which leaves the caption empty apart from the
  // suffix.
  if (s.header.pszCaption && !IS_INTRESOURCE(s.header.pszCaption)) caption = s.header.pszCaption;
  if (s.header.dwFlags & PSH_PROPTITLE) caption += u" Properties";
  t.title = caption;
  t.point_size = 8;
  t.face = u"MS Shell Dlg";
  auto item = [&](std::u16string_view cls, int id, DWORD style, std::u16string_view text) {
    DialogItem i;
    i.class_name = TemplateName::of(cls);
    i.id = static_cast<DWORD>(id);
    i.style = WS_CHILD | style;
    i.cx = 50;
    i.cy = 14;
    i.title = TemplateName::of(text);
    t.items.push_back(std::move(i));
  };
  item(WC_TABCONTROLW, kSheetTabId, WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, u"");
  item(WC_BUTTONW, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, u"OK");
  item(WC_BUTTONW, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, u"Cancel");
  // With PSH_NOAPPLYNOW the button exists but is hidden, and lay_out gives it no room. It starts
  // disabled until refresh_apply finds a change.
  item(WC_BUTTONW, kApplyNowId,
       (s.header.dwFlags & PSH_NOAPPLYNOW ? 0 : WS_VISIBLE) | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, u"&Apply");
  if (s.header.dwFlags & PSH_HASHELP) item(WC_BUTTONW, IDHELP, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, u"Help");
  auto bytes = write_dialog_template(t);
  return bytes ? *bytes : std::vector<std::byte>{};
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

// Copies the caller's record and reads its template at once, so a bad template fails here and not
// when the page is first shown.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW in) {
  if (!in || in->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<Page>();
  // A shorter, older record is padded with zeros to the full structure, so its absent fields read
  // as unset. A longer one keeps its extra bytes for the page's own use.
  p->record.assign(std::max<size_t>(in->dwSize, sizeof(PROPSHEETPAGEW)), 0);
  std::memcpy(p->record.data(), in, in->dwSize);
  PROPSHEETPAGEW& psp = p->psp();
  // The page keeps the template as read here. One given by pointer has no
  // known size: only its own counts and terminators bound it, so its bytes
  // cannot be copied beforehand.
  std::optional<std::vector<std::byte>> found;
  std::span<const std::byte> bytes;
  if (psp.dwFlags & PSP_DLGINDIRECT) {
    if (!psp.pResource) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    bytes = template_span(psp.pResource);
  } else {
    // Holds the bytes that the span refers to, so it must live until the template has been parsed.
    found = platform::find_dialog_template(psp.hInstance, psp.pszTemplate);
    if (!found) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    bytes = *found;
    if (IS_INTRESOURCE(psp.pszTemplate)) p->template_id = resource_id_of(psp.pszTemplate);
  }
  auto t = platform::parse_dialog_template(bytes);
  if (!t) {
    SetLastError(t.error().win32_code());
    return nullptr;
  }
  p->tmpl = std::move(*t);
  // The tab shows the record's title, else the template's caption.
  p->title = p->tmpl.title;
  if ((psp.dwFlags & PSP_USETITLE) && psp.pszTitle && !IS_INTRESOURCE(psp.pszTitle)) p->title = psp.pszTitle;
  // Counted and announced only after every check has passed, so the error returns above have
  // nothing to undo. DestroyPropertySheetPage reverses both.
  if ((psp.dwFlags & PSP_USEREFPARENT) && psp.pcRefParent) ++*psp.pcRefParent;
  if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback) psp.pfnCallback(nullptr, PSPCB_ADDREF, &psp);
  return pages().add(std::move(p));
}

// An unknown handle gives 0, the same as a page whose lParam is 0.
LPARAM platform::property_page_lparam(HPROPSHEETPAGE h) {
  const std::shared_ptr<Page> p = page_of(h);
  return p ? p->psp().lParam : 0;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE h) {
  // Taken out of the table before the callback runs, so a second destroy of the same handle from
  // there fails. The local pointer keeps the record alive until the end.
  std::shared_ptr<Page> owned = pages().remove(h);
  if (!owned) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  PROPSHEETPAGEW& psp = owned->psp();
  if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback) psp.pfnCallback(nullptr, PSPCB_RELEASE, &psp);
  // The count is not taken below zero.
  if ((psp.dwFlags & PSP_USEREFPARENT) && psp.pcRefParent && *psp.pcRefParent) --*psp.pcRefParent;
  return TRUE;
}

// Returns -1 on failure, the window handle for a modeless sheet, and for a modal one 1 if anything
// was applied, else 0.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (!header || header->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) + sizeof(void*) ||
      (header->dwFlags & PSH_WIZARD)) {
    SetLastError(header && (header->dwFlags & PSH_WIZARD) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto s = std::make_unique<Sheet>();
  // Fields beyond a shorter header keep the zeros they were initialized with, and a longer header
  // is cut to the known structure.
  std::memcpy(&s->header, header, std::min<size_t>(header->dwSize, sizeof(PROPSHEETHEADERW)));
  s->modeless = (header->dwFlags & PSH_MODELESS) != 0;
  // The sheet owns the pages it is given.
  for (UINT i = 0; i < header->nPages && header->phpage; ++i)
    if (page_of(header->phpage[i])) s->pages.push_back(header->phpage[i]);
  if (s->pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  s->windows.assign(s->pages.size(), nullptr);
  s->changed.assign(s->pages.size(), false);
  // A start index beyond the accepted pages leaves the first page as the start.
  if (header->nStartPage < s->pages.size()) {
    s->start = static_cast<int>(header->nStartPage);
  }
  const auto tmpl = sheet_template(*s);
  if (s->modeless) {
    // The window takes over the Sheet, so the unique pointer must let go before the dialog exists.
    Sheet* raw = s.release();
    HWND dlg = platform::create_dialog(tmpl, header->hInstance, header->hwndParent, &sheet_proc, reinterpret_cast<LPARAM>(raw));
    if (!dlg) {
      for (auto h : raw->pages) DestroyPropertySheetPage(h);
      delete raw;
      return -1;
    }
    // A modeless sheet lives until its window goes (WM_NCDESTROY frees it).
    ShowWindow(dlg, SW_SHOW);
    return reinterpret_cast<INT_PTR>(dlg);
  }
  const INT_PTR r = platform::dialog_box(tmpl, header->hInstance, header->hwndParent, &sheet_proc,
                                         reinterpret_cast<LPARAM>(s.get()));
  // Released only after the dialog has returned, because page windows hold pointers into these
  // records.
  for (auto h : s->pages) DestroyPropertySheetPage(h);
  if (r == -1) return -1;
  // A dialog ended by some other route than end_sheet still reports whether anything was applied.
  return s->ended ? s->result : (s->applied ? 1 : 0);
}
