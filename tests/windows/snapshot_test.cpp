// A dialog with every kind of control, drawn as classic controls and written
// to a PNG. Set PRINTHOST_SNAPSHOT_DIR to keep the picture for a look.
#include "window_fixture.h"

#include "support/snapshot_file.h"

#include <platform/common_controls.h>
#include <platform/resources.h>
#include <platform/snapshot.h>

#include <algorithm>

namespace windows_test {
namespace {

enum : int {
  kPush = 101, kDefault, kCheck, kRadio1, kRadio2, kGroup, kLabel, kLine, kEdit, kList, kCombo, kListView, kSpinEdit,
  kSpin, kTrack, kTab, kOwner, kIcon
};

INT_PTR CALLBACK every_control_proc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_DRAWITEM) {
    // An owner-drawn button: a red disc on white.
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    FillRect(d->hDC, &d->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    UniqueHBrush red(CreateSolidBrush(RGB(200, 0, 0)));
    HGDIOBJ old = SelectObject(d->hDC, red.get());
    Ellipse(d->hDC, d->rcItem.left + 2, d->rcItem.top + 2, d->rcItem.right - 2, d->rcItem.bottom - 2);
    SelectObject(d->hDC, old);
    (void)dlg;
    return TRUE;
  }
  return FALSE;
}

class Snapshots : public WindowTest {};

TEST_F(Snapshots, DialogWithEveryControlKind) {
  auto t = dialog({
      item(u"Button", kGroup, BS_GROUPBOX, 5, 4, 110, 62, u"Options"),
      item(u"Button", kCheck, WS_TABSTOP | BS_AUTOCHECKBOX, 12, 16, 90, 10, u"Collate"),
      item(u"Button", kRadio1, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 30, 90, 10, u"Portrait"),
      item(u"Button", kRadio2, BS_AUTORADIOBUTTON, 12, 42, 90, 10, u"Landscape"),
      item(u"Static", kLabel, SS_LEFT, 122, 6, 60, 9, u"&Copies:"),
      item(u"Edit", kSpinEdit, WS_TABSTOP | WS_BORDER | ES_NUMBER, 122, 16, 40, 13),
      item(u"msctls_updown32", kSpin, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 10, 13),
      item(u"Edit", kEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 122, 34, 90, 13, u"Document name"),
      item(u"ComboBox", kCombo, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 122, 52, 90, 60),
      item(u"ListBox", kList, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 5, 72, 70, 40),
      item(u"SysListView32", kListView, WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 80, 72,
           132, 40),
      item(u"msctls_trackbar32", kTrack, WS_TABSTOP | TBS_AUTOTICKS, 5, 116, 110, 18),
      item(u"SysTabControl32", kTab, WS_TABSTOP, 122, 116, 90, 24),
      item(u"Static", kLine, SS_ETCHEDHORZ, 5, 146, 207, 1),
      item(u"Static", kIcon, SS_ICON, 5, 150, 20, 20),
      item(u"Button", kOwner, BS_OWNERDRAW, 30, 152, 16, 14),
      item(u"Button", kDefault, WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 152, 50, 14, u"OK"),
      item(u"Button", kPush, WS_TABSTOP | BS_PUSHBUTTON, 164, 152, 50, 14, u"Cancel"),
  });
  t.cx = 220;
  t.cy = 172;
  t.title = u"Every control";
  const auto bytes = bytes_of(t);
  HWND dlg = CreateDialogIndirectParamW(nullptr, as_template(bytes), nullptr, every_control_proc, 0);
  ASSERT_TRUE(dlg);
  // Fill the controls as a page would.
  SendDlgItemMessageW(dlg, kSpin, UDM_SETRANGE32, 1, 999);
  SendDlgItemMessageW(dlg, kSpin, UDM_SETPOS32, 0, 2);
  CheckDlgButton(dlg, kCheck, BST_CHECKED);
  CheckRadioButton(dlg, kRadio1, kRadio2, kRadio1);
  for (auto s : {u"Letter", u"A4", u"Legal"}) {
    SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 1, 0);
  SendDlgItemMessageW(dlg, kList, LB_SETCURSEL, 2, 0);
  HWND lv = GetDlgItem(dlg, kListView);
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  const std::u16string cols[] = {u"Tray", u"Paper"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.cx = i ? 110 : 80;
    c.pszText = const_cast<LPWSTR>(cols[i].c_str());
    SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  const std::u16string rows[][2] = {{u"Tray 1", u"A4"}, {u"Tray 2", u"Letter"}};
  for (int i = 0; i < 2; ++i) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = const_cast<LPWSTR>(rows[i][0].c_str());
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    it.iSubItem = 1;
    it.pszText = const_cast<LPWSTR>(rows[i][1].c_str());
    SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  LVITEMW st{};
  st.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK;
  st.state = LVIS_SELECTED | LVIS_FOCUSED | INDEXTOSTATEIMAGEMASK(2);
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_STATEIMAGEMASK),
            static_cast<LRESULT>(LVIS_SELECTED | INDEXTOSTATEIMAGEMASK(2)));
  SendDlgItemMessageW(dlg, kTrack, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  SendDlgItemMessageW(dlg, kTrack, TBM_SETPOS, TRUE, 3);
  for (auto s : {u"Basic", u"Layout"}) {
    TCITEMW ti{};
    ti.mask = TCIF_TEXT;
    std::u16string text = s;
    ti.pszText = text.data();
    SendDlgItemMessageW(dlg, kTab, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&ti));
  }
  SendDlgItemMessageW(dlg, kIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_EXCLAMATION)), 0);
  // A tracked tooltip over the dialog.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dlg, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  std::u16string tip_text = u"Number of copies";
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = dlg;
  ti.uId = 1;
  ti.lpszText = tip_text.data();
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 200);
  RECT er{};
  GetWindowRect(GetDlgItem(dlg, kSpinEdit), &er);
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(er.left), static_cast<WORD>(er.bottom + 2)));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  ShowWindow(dlg, SW_SHOW);
  platform::pump_messages();
  SetFocus(GetDlgItem(dlg, kEdit));

  auto pixels = platform::render_window(dlg);
  ASSERT_TRUE(pixels) << pixels.error().message;
  RECT wr{};
  GetWindowRect(dlg, &wr);
  EXPECT_EQ(pixels->width, wr.right - wr.left);
  // Spot checks: the caption is the active caption colour, the list view's
  // background white, the owner-drawn disc red, the face the 3D face colour.
  auto at_control = [&](int id, int dx, int dy) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    return pixels->at(r.left - wr.left + dx, r.top - wr.top + dy);
  };
  EXPECT_EQ(pixels->at(pixels->width / 2, 10), 0x0A246Au);
  EXPECT_EQ(at_control(kOwner, 8, 7), 0xC80000u);
  EXPECT_EQ(at_control(kDefault, 0, 0), 0x000000u);  // the default button's dark frame
  RECT lvr{};
  GetClientRect(lv, &lvr);
  EXPECT_EQ(at_control(kListView, lvr.right - 3, lvr.bottom - 3), 0xFFFFFFu);
  EXPECT_EQ(pixels->at(6, pixels->height - 6), 0xD4D0C8u);
  // The close box at the caption's right end shows its black cross.
  int cross = 0;
  for (int y = 4; y < 18; ++y)
    for (int x = pixels->width - 24; x < pixels->width - 6; ++x) cross += pixels->at(x, y) == 0x000000u;
  EXPECT_GE(cross, 10);
  EXPECT_EQ(platform::script::text(GetDlgItem(dlg, kSpinEdit)), u"2");
  // The tooltip shows over the dialog in its info colour.
  auto state = platform::tooltip_state(tip);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->tracking);
  EXPECT_EQ(state->max_width, 200);
  RECT tr{};
  GetWindowRect(tip, &tr);
  EXPECT_EQ(pixels->at(tr.left - wr.left + 2, tr.top - wr.top + 2), 0xFFFFE1u);

  testing_support::write_snapshot(*pixels, "every_control");
  DestroyWindow(dlg);
}

uint32_t rgb_of(int colour_index) {
  const COLORREF c = GetSysColor(colour_index);
  return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c);
}

LRESULT CALLBACK plain_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

// A white window of the given style, 60 x 100 at (20, 20).
class FramedWindows : public Snapshots {
 protected:
  void SetUp() override {
    Snapshots::SetUp();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plain_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"SnapshotPlain";
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  void TearDown() override {
    Snapshots::TearDown();
    EXPECT_TRUE(UnregisterClassW(u"SnapshotPlain", nullptr));
  }
  HWND make(DWORD style, DWORD ex = 0, HWND owner = nullptr, RECT at = {20, 20, 80, 120}) {
    return CreateWindowExW(ex, u"SnapshotPlain", u"", WS_POPUP | WS_VISIBLE | style, at.left, at.top,
                           at.right - at.left, at.bottom - at.top, owner, nullptr, nullptr, nullptr);
  }
};

// Each frame style keeps its own width and colour on all four sides, with the
// window's client right inside it.
TEST_F(FramedWindows, FrameByStyle) {
  const struct {
    const char* name;
    DWORD style, ex;
    int ring;  // the frame's innermost ring, counted from the outer edge
    int colour;
  } cases[] = {
      {"thin border", WS_BORDER, 0, 0, COLOR_WINDOWFRAME},
      {"sizing frame", WS_THICKFRAME, 0, 3, COLOR_ACTIVEBORDER},
      {"dialog frame", WS_DLGFRAME, 0, 2, COLOR_3DFACE},
      {"modal frame", 0, WS_EX_DLGMODALFRAME, 2, COLOR_3DFACE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = make(c.style, c.ex);
    ASSERT_TRUE(w);
    const auto p = platform::render_window(w);
    ASSERT_TRUE(p) << p.error().message;
    ASSERT_EQ(p->width, 60);
    ASSERT_EQ(p->height, 100);
    const int r = c.ring;
    for (POINT q : {POINT{r, 50}, POINT{59 - r, 50}, POINT{30, r}, POINT{30, 99 - r}})
      EXPECT_EQ(p->at(q.x, q.y), rgb_of(c.colour)) << q.x << "," << q.y;
    if (c.style & WS_THICKFRAME) EXPECT_EQ(p->at(r - 1, 50), rgb_of(c.colour));  // two rings wide
    if (r > 0) {  // the wide frames stand raised: dark along the bottom and right
      EXPECT_EQ(p->at(59, 50), rgb_of(COLOR_3DDKSHADOW));
      EXPECT_EQ(p->at(30, 99), rgb_of(COLOR_3DDKSHADOW));
    }
    EXPECT_EQ(p->at(r + 1, 50), rgb_of(COLOR_WINDOW));
    EXPECT_EQ(p->at(58 - r, 98 - r), rgb_of(COLOR_WINDOW));
    DestroyWindow(w);
  }
}

// A caption band of the caption height across the top, inside the frame,
// with the window's title at its left end.
TEST_F(FramedWindows, CaptionShowsTheTitleAtItsLeft) {
  const int ring = GetSystemMetrics(SM_CXDLGFRAME), band = GetSystemMetrics(SM_CYCAPTION);
  for (const char16_t* title : {u"MMMMMM", u""}) {
    SCOPED_TRACE(platform::to_utf8(title));
    HWND w = make(WS_CAPTION);
    ASSERT_TRUE(w);
    SetWindowTextW(w, title);
    const auto p = platform::render_window(w);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->at(30, ring), rgb_of(COLOR_ACTIVECAPTION));
    EXPECT_EQ(p->at(56, ring + band - 2), rgb_of(COLOR_ACTIVECAPTION));
    EXPECT_EQ(p->at(30, ring + band), rgb_of(COLOR_WINDOW));
    int lettered = 0, leftmost = 60;
    for (int y = ring; y < ring + band - 1; ++y)
      for (int x = ring; x < 60 - ring; ++x)
        if (p->at(x, y) == rgb_of(COLOR_CAPTIONTEXT)) ++lettered, leftmost = std::min(leftmost, x);
    if (*title) {
      EXPECT_GT(lettered, 20);
      EXPECT_GE(leftmost, ring + 4);
      EXPECT_LE(leftmost, ring + 8);
    } else {
      EXPECT_EQ(lettered, 0);
    }
    DestroyWindow(w);
  }
}

// Both scroll bars: each runs from its arrow button to the other's, leaving
// the corner between them; the thumb sits where the position says.
TEST_F(FramedWindows, ScrollBarsWithArrowsAndThumb) {
  HWND w = make(WS_VSCROLL | WS_HSCROLL);
  ASSERT_TRUE(w);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 90, 0};
  SetScrollInfo(w, SB_VERT, &si, FALSE);
  const auto p = platform::render_window(w);
  ASSERT_TRUE(p) << p.error().message;
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  const int x = 60 - sb / 2 - 1;  // down the middle of the vertical bar
  const int y = 100 - sb / 2 - 1;  // along the middle of the horizontal one
  // A raised button shows its dark shadow along its bottom and right.
  const uint32_t shadow = rgb_of(COLOR_3DDKSHADOW), bare = rgb_of(COLOR_SCROLLBAR);
  ASSERT_NE(shadow, bare);
  const struct {
    const char* what;
    POINT at;
    uint32_t colour;
  } spots[] = {
      {"up arrow", {x, sb - 1}, shadow},
      {"track below it", {x, sb + 1}, bare},
      {"above the thumb", {x, 100 - 2 * sb - 8 - 1}, bare},
      {"thumb at the far end", {x, 100 - 2 * sb - 1}, shadow},
      {"down arrow, short of the corner", {x, 100 - sb - 1}, shadow},
      {"left arrow", {sb - 1, y}, shadow},
      {"horizontal track, no thumb without a page", {sb + 1, y}, bare},
      {"right arrow, short of the corner", {60 - sb - 1, y}, shadow},
      {"client", {60 - sb - 2, 100 - sb - 2}, rgb_of(COLOR_WINDOW)},
  };
  for (const auto& s : spots) EXPECT_EQ(p->at(s.at.x, s.at.y), s.colour) << s.what;
  DestroyWindow(w);
}

// A popup the window owns that reaches past it (a tip, say) widens the
// picture: the window keeps its place, the popup lies over it and over the
// screen beside it, and the rest is desktop.
TEST_F(FramedWindows, OwnedPopupBeyondTheWindowWidensThePicture) {
  HWND w = make(WS_BORDER);
  ASSERT_TRUE(w);
  HWND tip = make(WS_BORDER, 0, w, {60, 30, 120, 50});
  ASSERT_TRUE(tip);
  const auto p = platform::render_window(w);
  ASSERT_TRUE(p) << p.error().message;
  ASSERT_EQ(p->width, 100);
  ASSERT_EQ(p->height, 100);
  EXPECT_EQ(p->at(0, 50), rgb_of(COLOR_WINDOWFRAME));  // the window's own left border
  EXPECT_EQ(p->at(10, 50), rgb_of(COLOR_WINDOW));
  EXPECT_EQ(p->at(40, 20), rgb_of(COLOR_WINDOWFRAME));  // the popup's left border, over the window
  EXPECT_EQ(p->at(90, 20), rgb_of(COLOR_WINDOW));
  EXPECT_EQ(p->at(99, 20), rgb_of(COLOR_WINDOWFRAME));
  EXPECT_EQ(p->at(90, 60) & 0xFFFFFFu, rgb_of(COLOR_DESKTOP));
  DestroyWindow(tip);
  DestroyWindow(w);
}

// Measuring and drawing the controls, the owner's drawing and closing the
// dialog borrow device contexts and give every one back.
TEST_F(Snapshots, DrawingAndClosingADialogLeavesNoDcBehind) {
  const size_t dcs = platform::live_device_contexts();
  const auto bytes = bytes_of(dialog({
      item(u"Button", kGroup, BS_GROUPBOX, 5, 4, 110, 62, u"Options"),
      item(u"Button", kPush, WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 12, 16, 50, 24, u"Print both sides"),
      item(u"Static", kLabel, SS_LEFT, 122, 6, 60, 9, u"Copies:"),
      item(u"ListBox", kList, WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 5, 72, 70, 40),
      item(u"Button", kOwner, WS_TABSTOP | BS_OWNERDRAW, 80, 72, 16, 14),
  }));
  HWND dlg = CreateDialogIndirectParamW(nullptr, as_template(bytes), nullptr, every_control_proc, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  SendDlgItemMessageW(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
  ASSERT_TRUE(platform::render_window(dlg));
  ASSERT_TRUE(platform::script::click(dlg, kOwner));
  ASSERT_TRUE(platform::script::click(dlg, kPush));
  platform::pump_messages();
  DestroyWindow(dlg);
  EXPECT_EQ(platform::live_device_contexts(), dcs);
}

}  // namespace
}  // namespace windows_test
