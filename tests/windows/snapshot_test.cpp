// A dialog with every kind of control, drawn as classic controls and written
// to a PNG. Set PRINTHOST_SNAPSHOT_DIR to keep the picture for a look.
#include "window_fixture.h"

#include "support/snapshot_file.h"

#include <platform/common_controls.h>
#include <platform/resources.h>
#include <platform/snapshot.h>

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
