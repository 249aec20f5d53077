// Common controls through their messages and the scripted user: list view
// notifications, sorting and owner drawing; up-down deltas and buddies;
// trackbar moves; tab selection; tooltip records; image lists.
#include "window_fixture.h"

#include <platform/common_controls.h>
#include <platform/progress_bar.h>

#include <set>

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kLv = 301, kSpinEdit = 302, kSpin = 303, kTrack = 304, kTab = 305, kOwnerLv = 306;
constexpr int kOwnerCombo = 307, kOwnerButton = 308, kOwnerStatic = 309, kOwnerList = 310;

struct Notes {
  MessageLog log;
  bool refuse_changing = false;
  bool refuse_delta = false;
  bool refuse_tab = false;
  int delta_override = 0;
};
Notes* g_notes = nullptr;

INT_PTR CALLBACK notes_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // A dialog answers WM_NOTIFY through DWLP_MSGRESULT.
  auto answer = [dlg](bool v) {
    SetWindowLongPtrW(dlg, DWLP_MSGRESULT, v ? TRUE : FALSE);
    return TRUE;
  };
  Notes* n = g_notes;
  if (!n) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lp);
      const std::string id = std::to_string(h->idFrom);
      if (h->code == LVN_ITEMCHANGING || h->code == LVN_ITEMCHANGED) {
        const auto* v = reinterpret_cast<const NMLISTVIEW*>(lp);
        n->log.add(std::string(h->code == LVN_ITEMCHANGING ? "CHANGING " : "CHANGED ") + std::to_string(v->iItem) + " " +
                   std::to_string(v->uOldState & 0xFFFF) + "->" + std::to_string(v->uNewState & 0xFFFF));
        return answer(h->code == LVN_ITEMCHANGING && n->refuse_changing);
      }
      if (h->code == NM_CLICK) n->log.add("CLICK " + id);
      if (h->code == LVN_DELETEITEM) {
        const auto* v = reinterpret_cast<const NMLISTVIEW*>(lp);
        n->log.add("DELETE " + std::to_string(v->iItem) + " " + std::to_string(v->lParam));
      }
      if (h->code == LVN_COLUMNCLICK)
        n->log.add("COLUMN " + std::to_string(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem));
      if (h->code == LVN_KEYDOWN) n->log.add("KEY " + std::to_string(reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey));
      if (h->code == UDN_DELTAPOS) {
        auto* u = reinterpret_cast<NMUPDOWN*>(lp);
        n->log.add("DELTAPOS " + std::to_string(u->iPos) + " " + std::to_string(u->iDelta));
        if (n->delta_override) u->iDelta = n->delta_override;
        return answer(n->refuse_delta);
      }
      if (h->code == TCN_SELCHANGING) {
        n->log.add("SELCHANGING");
        return answer(n->refuse_tab);
      }
      if (h->code == TCN_SELCHANGE) n->log.add("SELCHANGE");
      return FALSE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      n->log.add(std::string(msg == WM_VSCROLL ? "VSCROLL " : "HSCROLL ") + std::to_string(LOWORD(wp)) + " " +
                 std::to_string(HIWORD(wp)));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (m->CtlType == ODT_LISTVIEW) m->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // The control's font is in the context, as the control's own text.
      const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(d->hwndItem, WM_GETFONT, 0, 0));
      n->log.add("FONT " + std::to_string(d->CtlID) + (GetCurrentObject(d->hDC, OBJ_FONT) == font ? " own" : " other"));
      n->log.add("DRAW " + std::to_string(d->itemID) + " " + std::to_string(d->rcItem.bottom - d->rcItem.top) + " " +
                 std::to_string(d->itemData));
      return TRUE;
    }
    default: return FALSE;
  }
}

// Tabs "One" and "Two" at the end of tab.
void add_tabs(HWND tab) {
  for (auto s : {u"One", u"Two"}) {
    TCITEMW ti{};
    ti.mask = TCIF_TEXT;
    std::u16string t = s;
    ti.pszText = t.data();
    SendMessageW(tab, TCM_INSERTITEMW, 5, reinterpret_cast<LPARAM>(&ti));
  }
}

class CommonControls : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_notes = &notes_;
    bytes_ = bytes_of(dialog({
        item(WC_LISTVIEWW, kLv, WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 5, 5, 120, 60),
        item(u"Edit", kSpinEdit, WS_TABSTOP | WS_BORDER, 130, 5, 40, 12),
        item(UPDOWN_CLASSW, kSpin, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 10, 12),
        item(TRACKBAR_CLASSW, kTrack, WS_TABSTOP, 130, 25, 60, 18),
        item(WC_TABCONTROLW, kTab, WS_TABSTOP, 130, 50, 60, 20),
        item(WC_LISTVIEWW, kOwnerLv, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL, 5, 70, 120, 40),
        item(u"ComboBox", kOwnerCombo, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 130, 75, 60, 60),
        item(u"Button", kOwnerButton, BS_OWNERDRAW, 130, 95, 40, 14),
        item(u"Static", kOwnerStatic, SS_OWNERDRAW, 175, 95, 20, 14),
        item(u"ListBox", kOwnerList, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 5, 115, 60, 30),
    }));
    dlg_ = CreateDialogIndirectParamW(nullptr, as_template(bytes_), nullptr, notes_proc, 0);
    ASSERT_TRUE(dlg_);
    ShowWindow(dlg_, SW_SHOW);
    platform::pump_messages();
  }
  void TearDown() override {
    if (IsWindow(dlg_)) DestroyWindow(dlg_);
    g_notes = nullptr;
    WindowTest::TearDown();
  }
  HWND ctl(int id) const { return GetDlgItem(dlg_, id); }
  void add_rows(HWND lv, std::vector<std::pair<std::u16string, LPARAM>> rows) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.cx = 80;
    std::u16string name = u"Name";
    c.pszText = name.data();
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&c));
    SendMessageW(lv, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&c));
    for (auto& [text, data] : rows) {
      LVITEMW it{};
      it.mask = LVIF_TEXT | LVIF_PARAM;
      it.iItem = 1000;
      it.pszText = text.data();
      it.lParam = data;
      SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
  }
  Notes notes_;
  std::vector<std::byte> bytes_;
  HWND dlg_ = nullptr;
};

TEST_F(CommonControls, ListViewItemsSubitemsStateAndNotificationOrder) {
  HWND lv = ctl(kLv);
  add_rows(lv, {{u"Tray 1", 11}, {u"Tray 2", 22}, {u"Tray 3", 33}});
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 3);
  LVITEMW sub{};
  sub.iSubItem = 1;
  std::u16string a4 = u"A4";
  sub.pszText = a4.data();
  ASSERT_TRUE(SendMessageW(lv, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub)));
  WCHAR buf[32] = {};
  LVITEMW get{};
  get.iSubItem = 1;
  get.pszText = buf;
  get.cchTextMax = 32;
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get)), 2);
  EXPECT_EQ(std::u16string_view(buf), u"A4");
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0), 2);
  WCHAR heading[16] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = heading;
  column.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string_view(heading), u"Name");
  EXPECT_EQ(column.cx, 80);

  // A click selects: the old selection goes first, then the new item gets
  // selection and focus, each change asked for and told.
  ASSERT_TRUE(script::select_index(lv, 0));
  notes_.log.clear();
  ASSERT_TRUE(script::select_index(lv, 2));
  EXPECT_EQ(notes_.log.lines,
            (std::vector<std::string>{"CHANGING 0 3->1", "CHANGED 0 3->1", "CHANGING 0 1->0", "CHANGED 0 1->0",
                                      "CHANGING 2 0->3", "CHANGED 2 0->3", "CLICK 301"}));
  EXPECT_EQ(script::state(lv).selection, 2);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  LVITEMW data{};
  data.mask = LVIF_PARAM;
  data.iItem = 2;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(data.lParam, 33);

  // A refused change leaves the state as it was.
  notes_.refuse_changing = true;
  ASSERT_TRUE(script::select_index(lv, 1));
  EXPECT_EQ(script::state(lv).selection, 2);
  notes_.refuse_changing = false;

  // Sorting by item data through the callback, descending.
  ASSERT_TRUE(SendMessageW(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) {
                             return static_cast<int>(b - a);
                           })));
  EXPECT_EQ(script::items(lv), (std::vector<std::u16string>{u"Tray 3", u"Tray 2", u"Tray 1"}));
  LVFINDINFOW f{};
  f.flags = LVFI_PARAM;
  f.lParam = 11;
  EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)), 2);
  // By the label, in any case, whatever its subitems say.
  const std::u16string label = u"tray 2";
  f.flags = LVFI_STRING;
  f.psz = label.c_str();
  EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)), 1);
  // Check boxes are state images 1 and 2.
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
  notes_.log.clear();
  EXPECT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(notes_.log.starting("DELETE"), (std::vector<std::string>{"DELETE 0 33"})) << "the owner frees its data";
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 2);
}

// The keys a user moves through a list view with: each is told to the
// parent first; the arrows, Home and End move the selection within the
// rows; Space turns the focused row's check box.
TEST_F(CommonControls, ListViewKeysMoveTheSelectionAndTellTheParent) {
  HWND lv = ctl(kLv);
  add_rows(lv, {{u"Tray 1", 1}, {u"Tray 2", 2}, {u"Tray 3", 3}, {u"Tray 4", 4}});
  ASSERT_TRUE(script::select_index(lv, 1));
  const struct {
    int key;
    int selected;
  } moves[] = {{VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 3}, {VK_UP, 2}, {VK_HOME, 0},
               {VK_UP, 0},   {VK_END, 3},  {VK_HOME, 0}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.key);
    notes_.log.clear();
    ASSERT_TRUE(script::press_key(lv, m.key));
    ASSERT_FALSE(notes_.log.lines.empty());
    EXPECT_EQ(notes_.log.lines.front(), "KEY " + std::to_string(m.key));
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), m.selected);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), m.selected);
  }
  const auto check_of = [lv](int row) {
    return (SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12;
  };
  ASSERT_TRUE(script::press_key(lv, VK_SPACE));
  EXPECT_EQ(check_of(0), 0) << "no check boxes, nothing to turn";
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  ASSERT_TRUE(script::press_key(lv, VK_SPACE));
  EXPECT_EQ(check_of(0), 2);
  EXPECT_EQ(check_of(1), 1);
  ASSERT_TRUE(script::press_key(lv, VK_SPACE));
  EXPECT_EQ(check_of(0), 1);
}

// A click on a column heading reaches the list's parent as LVN_COLUMNCLICK
// naming the column (a list sorts by it); with LVS_NOSORTHEADER the
// headings do not press.
TEST_F(CommonControls, ColumnHeadingClicksReachTheParent) {
  HWND lv = ctl(kLv);
  add_rows(lv, {{u"Tray 1", 1}});
  notes_.log.clear();
  ASSERT_TRUE(script::click_column(lv, 1));
  ASSERT_TRUE(script::click_column(lv, 0));
  EXPECT_EQ(notes_.log.starting("COLUMN"), (std::vector<std::string>{"COLUMN 1", "COLUMN 0"}));
  SetWindowLongPtrW(lv, GWL_STYLE, GetWindowLongPtrW(lv, GWL_STYLE) | LVS_NOSORTHEADER);
  notes_.log.clear();
  ASSERT_TRUE(script::click_column(lv, 1));
  EXPECT_TRUE(notes_.log.starting("COLUMN").empty());
}

// A list without LVS_SINGLESEL keeps several rows selected: Ctrl+click adds
// a row and takes it away again, and setting a row's state leaves the
// others alone; a single-selection list keeps the last one.
TEST_F(CommonControls, ListViewsKeepSeveralSelectionsOrOne) {
  const auto selected = [](HWND lv, int row) {
    return SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
  };
  HWND multi = ctl(kLv);
  HWND single = ctl(kOwnerLv);
  add_rows(multi, {{u"a", 1}, {u"b", 2}, {u"c", 3}});
  add_rows(single, {{u"a", 1}, {u"b", 2}, {u"c", 3}});
  ASSERT_TRUE(script::select_index(multi, 0));
  RECT r{};
  r.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(multi, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)));
  const LPARAM third = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
  for (bool want : {true, false}) {
    SendMessageW(multi, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, third);
    SendMessageW(multi, WM_LBUTTONUP, MK_CONTROL, third);
    EXPECT_TRUE(selected(multi, 0));
    EXPECT_EQ(selected(multi, 2), want);
  }
  LVITEMW on{};
  on.stateMask = LVIS_SELECTED;
  on.state = LVIS_SELECTED;
  for (HWND lv : {multi, single})
    for (WPARAM row : {0, 1}) SendMessageW(lv, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&on));
  EXPECT_TRUE(selected(multi, 0) && selected(multi, 1));
  EXPECT_FALSE(selected(single, 0));
  EXPECT_TRUE(selected(single, 1));
}

// A click on a row's check box turns it, on and off again.
TEST_F(CommonControls, ListViewCheckBoxesTurnWhenClicked) {
  HWND lv = ctl(kLv);
  add_rows(lv, {{u"Tray 1", 1}, {u"Tray 2", 2}});
  const WPARAM ex = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  RECT row{};
  row.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  const LPARAM on_box = MAKELPARAM(row.left + 3, (row.top + row.bottom) / 2);
  for (UINT want : {2u, 1u}) {
    SendMessageW(lv, WM_LBUTTONDOWN, MK_LBUTTON, on_box);
    SendMessageW(lv, WM_LBUTTONUP, 0, on_box);
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(want)));
  }
}

TEST_F(CommonControls, OwnerDrawnListViewRowsAreMeasuredAndDrawnByTheOwner) {
  HWND lv = ctl(kOwnerLv);
  add_rows(lv, {{u"a", 5}, {u"b", 6}});
  notes_.log.clear();
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
  EXPECT_EQ(notes_.log.starting("DRAW"), (std::vector<std::string>{"DRAW 0 16 5", "DRAW 1 16 6"}));
}

// Row heights and tab widths are kept between paints; a new font or a new
// tab text must still reach them.
TEST_F(CommonControls, RowHeightsAndTabWidthsFollowFontAndText) {
  HWND lv = ctl(kLv);
  add_rows(lv, {{u"Tray 1", 1}, {u"Tray 2", 2}});
  const auto row_height = [lv] {
    RECT r{};
    r.left = LVIR_BOUNDS;
    EXPECT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    return r.bottom - r.top;
  };
  HWND tab = ctl(kTab);
  add_tabs(tab);
  const auto second_tab_left = [tab] {
    RECT r{};
    EXPECT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    return r.left;
  };
  UpdateWindow(dlg_);
  const LONG small_row = row_height(), small_left = second_tab_left();

  TCITEMW longer{};
  longer.mask = TCIF_TEXT;
  std::u16string text = u"One, and a longer name";
  longer.pszText = text.data();
  ASSERT_TRUE(SendMessageW(tab, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&longer)));
  const LONG longer_left = second_tab_left();
  EXPECT_GT(longer_left, small_left + 40);

  UniqueHFont big(CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Liberation Sans"));
  SendMessageW(lv, WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), TRUE);
  SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), TRUE);
  EXPECT_GE(row_height(), small_row + 15);
  EXPECT_GT(second_tab_left(), longer_left + 40);
  SendMessageW(lv, WM_SETFONT, 0, TRUE);
  SendMessageW(tab, WM_SETFONT, 0, TRUE);
  EXPECT_EQ(row_height(), small_row);
  EXPECT_EQ(second_tab_left(), longer_left);
}

// Owners draw their items with the font the control was given.
TEST_F(CommonControls, OwnerDrawnItemsGetTheControlsFont) {
  add_rows(ctl(kOwnerLv), {{u"a", 5}});
  SendDlgItemMessageW(dlg_, kOwnerCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Photo"));
  SendDlgItemMessageW(dlg_, kOwnerCombo, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(dlg_, kOwnerList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Text"));
  UniqueHFont big(CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Liberation Serif"));
  const int ids[] = {kOwnerLv, kOwnerCombo, kOwnerButton, kOwnerStatic, kOwnerList};
  for (int id : ids) SendDlgItemMessageW(dlg_, id, WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), FALSE);
  notes_.log.clear();
  for (int id : ids) {
    InvalidateRect(ctl(id), nullptr, TRUE);
    UpdateWindow(ctl(id));
  }
  std::vector<std::string> expected;
  for (int id : ids) expected.push_back("FONT " + std::to_string(id) + " own");
  EXPECT_EQ(notes_.log.starting("FONT"), expected);
}

TEST_F(CommonControls, UpDownAsksWithDeltaPosAndShowsInItsBuddy) {
  HWND spin = ctl(kSpin);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), ctl(kSpinEdit));
  SendMessageW(spin, UDM_SETRANGE32, 1, 999);
  SendMessageW(spin, UDM_SETPOS32, 0, 998);
  EXPECT_EQ(script::text(ctl(kSpinEdit)), u"998");
  notes_.log.clear();
  ASSERT_TRUE(script::click(spin));
  EXPECT_EQ(notes_.log.lines, (std::vector<std::string>{"DELTAPOS 998 1", "VSCROLL 4 999", "VSCROLL 8 999"}));
  EXPECT_EQ(script::text(ctl(kSpinEdit)), u"999");
  // At the top it stays (no UDS_WRAP); a refused delta changes nothing; the
  // parent may change the delta.
  ASSERT_TRUE(script::click(spin));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 999);
  notes_.refuse_delta = true;
  SendMessageW(spin, UDM_SETPOS32, 0, 5);
  ASSERT_TRUE(script::click(spin));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5);
  notes_.refuse_delta = false;
  notes_.delta_override = 10;
  ASSERT_TRUE(script::click(spin));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 15);
  // The position is read back from what the user typed in the buddy.
  ASSERT_TRUE(script::replace_text(dlg_, kSpinEdit, u"1,234"));
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 15);
  EXPECT_TRUE(error);  // beyond the range
  ASSERT_TRUE(script::replace_text(dlg_, kSpinEdit, u"42"));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 42);
  EXPECT_FALSE(error);
  // The 16-bit form answers the error in its high word.
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS, 0, 0), MAKELONG(42, 0));
  ASSERT_TRUE(script::replace_text(dlg_, kSpinEdit, u"x"));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS, 0, 0), MAKELONG(42, 1));
}

// Without UDS_SETBUDDYINT an up-down moves without writing into its buddy,
// and reads its own position, not the buddy's text.
TEST_F(CommonControls, UpDownWithoutSetBuddyIntLeavesItsBuddyAlone) {
  // The buddy holds a number in the range, which the up-down must not take.
  HWND edit = CreateWindowExW(0, u"Edit", u"7", WS_CHILD | WS_VISIBLE, 0, 60, 40, 16, dlg_, nullptr, nullptr, nullptr);
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 40, 60, 12, 16, dlg_, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(edit && spin);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, 0, 10);
  SendMessageW(spin, UDM_SETPOS32, 0, 4);
  ASSERT_TRUE(script::click(spin));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5);
  EXPECT_EQ(script::text(edit), u"7");
  DestroyWindow(spin);
  DestroyWindow(edit);
}

// With UDS_ARROWKEYS the up and down keys in the buddy move the up-down as
// its arrows do (asking the parent first); the buddy still types, and once
// the up-down lets go of it or goes, its keys are its own again.
TEST_F(CommonControls, UpDownTakesTheArrowKeysOfItsBuddy) {
  HWND spin = ctl(kSpin);
  HWND edit = ctl(kSpinEdit);
  const LONG_PTR own_proc = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  SendMessageW(spin, UDM_SETRANGE32, 1, 999);
  SendMessageW(spin, UDM_SETPOS32, 0, 7);
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 7);  // not asked to
  SetWindowLongW(spin, GWL_STYLE, GetWindowLongW(spin, GWL_STYLE) | UDS_ARROWKEYS);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  notes_.log.clear();
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  ASSERT_TRUE(script::press_key(edit, VK_DOWN));
  EXPECT_EQ(notes_.log.starting("DELTAPOS"),
            (std::vector<std::string>{"DELTAPOS 7 1", "DELTAPOS 8 1", "DELTAPOS 9 -1"}));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 8);
  EXPECT_EQ(script::text(edit), u"8");
  ASSERT_TRUE(script::press_key(edit, VK_END));
  ASSERT_TRUE(script::press_key(edit, '5'));
  EXPECT_EQ(script::text(edit), u"85");
  // Another buddy: the edit's keys are its own. Aligned to a buddy, the
  // up-down stays where it is when it lets go of it.
  RECT placed{}, after{};
  GetWindowRect(spin, &placed);
  SendMessageW(spin, UDM_SETBUDDY, 0, 0);
  GetWindowRect(spin, &after);
  EXPECT_TRUE(EqualRect(&placed, &after));
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 8);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  DestroyWindow(spin);
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  ASSERT_TRUE(script::press_key(edit, VK_END));
  ASSERT_TRUE(script::press_key(edit, '6'));
  EXPECT_EQ(script::text(edit), u"86");  // the buddy shows 8 again when taken back
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), own_proc) << "the buddy has its procedure back";
}

// A new up-down runs from 100 at the bottom to 0 at the top, as the OS's
// does: its up arrow steps toward 0.
TEST_F(CommonControls, ANewUpDownRunsFrom100DownTo0) {
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 60, 60, 20, 20, dlg_, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(spin);
  int lo = -1, hi = -1;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 0);
  SendMessageW(spin, UDM_SETPOS32, 0, 50);
  notes_.log.clear();
  SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 49);
  SendMessageW(spin, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 50);
  EXPECT_EQ(notes_.log.starting("DELTAPOS"), (std::vector<std::string>{"DELTAPOS 50 -1", "DELTAPOS 49 1"}));
  DestroyWindow(spin);
}

// Each half of an up-down is a raised button with its arrow; a disabled
// up-down shows its arrows greyed.
TEST_F(CommonControls, UpDownDrawsTwoRaisedArrowButtons) {
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  for (DWORD horz : {DWORD{0}, DWORD{UDS_HORZ}}) {
    SCOPED_TRACE(horz);
    HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | horz, 60, 60, 24, 24, dlg_, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(spin);
    const RECT halves[] = {horz ? RECT{0, 0, 12, 24} : RECT{0, 0, 24, 12},
                           horz ? RECT{12, 0, 24, 24} : RECT{0, 12, 24, 24}};
    const auto colours = [&](const RECT& r, int inset) {
      std::set<uint32_t> seen;
      auto p = platform::render_window(spin);
      EXPECT_TRUE(p);
      if (!p) return seen;
      for (int y = r.top + inset; y < r.bottom - inset; ++y)
        for (int x = r.left + inset; x < r.right - inset; ++x) seen.insert(p->at(x, y) & 0xFFFFFFu);
      return seen;
    };
    for (const RECT& half : halves) {
      const auto whole = colours(half, 0);
      EXPECT_TRUE(whole.count(rgb(COLOR_3DHIGHLIGHT)) && whole.count(rgb(COLOR_3DSHADOW))) << "a raised edge";
      EXPECT_TRUE(colours(half, 2).count(rgb(COLOR_BTNTEXT))) << "an arrow";
    }
    EnableWindow(spin, FALSE);
    for (const RECT& half : halves) {
      const auto inside = colours(half, 2);
      EXPECT_TRUE(inside.count(rgb(COLOR_GRAYTEXT)));
      EXPECT_FALSE(inside.count(rgb(COLOR_BTNTEXT)));
    }
    DestroyWindow(spin);
  }
}

// An acceleration table makes each step its first increment, clamped at
// the range's end; UDM_GETACCEL gives the table back.
TEST_F(CommonControls, UpDownStepsByItsFirstAcceleration) {
  HWND spin = ctl(kSpin);
  HWND edit = ctl(kSpinEdit);
  SetWindowLongW(spin, GWL_STYLE, GetWindowLongW(spin, GWL_STYLE) | UDS_ARROWKEYS);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-15), 15);
  SendMessageW(spin, UDM_SETPOS32, 0, 5);
  EXPECT_FALSE(SendMessageW(spin, UDM_SETACCEL, 0, 0));
  const UDACCEL accel[] = {{0, 5}, {2, 10}};
  ASSERT_TRUE(SendMessageW(spin, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accel)));
  UDACCEL back[2] = {};
  EXPECT_EQ(SendMessageW(spin, UDM_GETACCEL, 2, reinterpret_cast<LPARAM>(back)), 2);
  EXPECT_EQ(back[1].nInc, 10u);
  notes_.log.clear();
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 10);
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  ASSERT_TRUE(script::press_key(edit, VK_UP));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 15);
  ASSERT_TRUE(script::press_key(edit, VK_DOWN));
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 10);
  EXPECT_EQ(script::text(edit), u"10");
  EXPECT_EQ(notes_.log.starting("DELTAPOS").front(), "DELTAPOS 5 5");
}

// The buddy shows the position in the base and grouping asked for, and is
// read back in them, its range's ends included; UDM_SETPOS32 and
// UDM_SETBASE answer what was there before.
TEST_F(CommonControls, UpDownShowsAndReadsItsPositionInTheBuddy) {
  HWND edit = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE, 0, 60, 60, 16, dlg_, nullptr, nullptr, nullptr);
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, 60, 60, 12, 16, dlg_,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit && spin);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-5000), 5000);
  SendMessageW(spin, UDM_SETPOS32, 0, 7);
  EXPECT_EQ(SendMessageW(spin, UDM_SETPOS32, 0, 0), 7);
  EXPECT_EQ(script::text(edit), u"0");
  SendMessageW(spin, UDM_SETPOS32, 0, -1234);
  EXPECT_EQ(script::text(edit), u"-1,234");
  SetWindowLongW(spin, GWL_STYLE, GetWindowLongW(spin, GWL_STYLE) | UDS_NOTHOUSANDS);
  SendMessageW(spin, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(script::text(edit), u"1234");
  BOOL error = TRUE;
  const struct {
    const char16_t* text;
    int pos;
  } ends[] = {{u"-5000", -5000}, {u"5000", 5000}};
  for (const auto& end : ends) {
    SetWindowTextW(edit, end.text);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), end.pos);
    EXPECT_FALSE(error) << "an end of the range is in it";
  }
  EXPECT_EQ(SendMessageW(spin, UDM_SETBASE, 8, 0), 0) << "only 10 and 16";
  EXPECT_EQ(SendMessageW(spin, UDM_SETBASE, 16, 0), 10);
  EXPECT_EQ(SendMessageW(spin, UDM_GETBASE, 0, 0), 16);
  EXPECT_EQ(script::text(edit), u"0x1388");
  SetWindowTextW(edit, u"0x10");
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 16);
  EXPECT_FALSE(error);
  DestroyWindow(spin);
  DestroyWindow(edit);
}

// The lower (or left) half steps down, the upper (or right) half and the
// up and right keys step up; with UDS_WRAP a step past an end comes round
// to the other; a disabled up-down does not move.
TEST_F(CommonControls, UpDownStepsByHalfKeyAndWrap) {
  for (DWORD horz : {DWORD{0}, DWORD{UDS_HORZ}}) {
    SCOPED_TRACE(horz);
    HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_WRAP | horz, 60, 60, 20, 20,
                                dlg_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(spin);
    SendMessageW(spin, UDM_SETRANGE32, 0, 3);
    SendMessageW(spin, UDM_SETPOS32, 0, 1);
    const auto pos = [&] { return SendMessageW(spin, UDM_GETPOS32, 0, 0); };
    const auto click = [&](int x, int y) {
      SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    const int low_x = horz ? 2 : 10, low_y = horz ? 10 : 17;
    click(low_x, low_y);
    EXPECT_EQ(pos(), 0);
    click(low_x, low_y);
    EXPECT_EQ(pos(), 3) << "wrapped to the top";
    SendMessageW(spin, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(pos(), 0) << "wrapped to the bottom";
    SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(pos(), 1);
    EnableWindow(spin, FALSE);
    SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(pos(), 1);
    DestroyWindow(spin);
  }
}

// UDS_ALIGNLEFT puts the arrows over the left end of the buddy, which
// gives them its room.
TEST_F(CommonControls, UpDownAlignedLeftTakesTheBuddysLeftEnd) {
  HWND edit = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE, 10, 60, 60, 16, dlg_, nullptr, nullptr, nullptr);
  HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_ALIGNLEFT, 100, 100, 12, 10, dlg_,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit && spin);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  RECT e{}, u{};
  GetWindowRect(edit, &e);
  GetWindowRect(spin, &u);
  POINT origin{0, 0};
  ClientToScreen(dlg_, &origin);
  EXPECT_EQ(u.left - origin.x, 10);
  EXPECT_EQ(u.right, e.left);
  EXPECT_EQ(e.right - e.left, 48);
  EXPECT_EQ(u.bottom - u.top, 16);
  DestroyWindow(spin);
  DestroyWindow(edit);
}

TEST_F(CommonControls, TrackbarMovesReachTheParentAsScrollCodes) {
  HWND tb = ctl(kTrack);
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendMessageW(tb, TBM_SETPOS, TRUE, 3);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 3);
  SendMessageW(tb, TBM_SETPOS, TRUE, 50);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 10);
  notes_.log.clear();
  ASSERT_TRUE(script::select_index(tb, 4));
  EXPECT_EQ(notes_.log.lines, (std::vector<std::string>{"HSCROLL 5 4", "HSCROLL 4 4", "HSCROLL 8 0"}));
  ASSERT_TRUE(script::press_key(tb, VK_RIGHT));
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 5);
  RECT thumb{}, channel{};
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ((thumb.left + thumb.right) / 2, channel.left + (channel.right - channel.left) / 2);
}

// Tick marks below the channel: every frequency step with TBS_AUTOTICKS,
// each one set alone, and none with TBS_NOTICKS.
TEST_F(CommonControls, TrackbarDrawsItsTicks) {
  HWND tb = CreateWindowExW(0, TRACKBAR_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 0, 60, 120, 30, dlg_,
                            nullptr, nullptr, nullptr);
  ASSERT_TRUE(tb);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageW(tb, TBM_SETTICFREQ, 25, 0);
  EXPECT_TRUE(SendMessageW(tb, TBM_SETTIC, 0, 10));
  EXPECT_FALSE(SendMessageW(tb, TBM_SETTIC, 0, 100)) << "the ends have their ticks";
  RECT channel{};
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // The values whose column shows a tick, of those that could have one.
  auto ticks = [&] {
    std::vector<int> shown;
    const auto pixels = platform::render_window(tb);
    EXPECT_TRUE(pixels);
    for (int v : {10, 25, 37, 50, 62, 75, 90}) {
      const int x = channel.left + MulDiv(v, channel.right - channel.left, 100);
      const uint32_t p = pixels ? pixels->at(x, pixels->height - 4) : 0xFFFFFF;
      if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60) shown.push_back(v);
    }
    return shown;
  };
  EXPECT_EQ(ticks(), (std::vector<int>{10, 25, 50, 75}));
  SetWindowLongW(tb, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(ticks(), (std::vector<int>{10}));
  SetWindowLongW(tb, GWL_STYLE, WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS | TBS_NOTICKS);
  EXPECT_EQ(ticks(), (std::vector<int>{}));
  DestroyWindow(tb);
}

// A new trackbar runs from 0 to 100, its thumb on a sunken channel.
TEST_F(CommonControls, ANewTrackbarRunsFrom0To100OnASunkenChannel) {
  HWND tb = CreateWindowExW(0, TRACKBAR_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 0, 60, 120, 30, dlg_, nullptr, nullptr,
                            nullptr);
  ASSERT_TRUE(tb);
  EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMAX, 0, 0), 100);
  SendMessageW(tb, TBM_SETPOS, TRUE, 100);
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  RECT ch{}, thumb{};
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const auto p = platform::render_window(tb);
  ASSERT_TRUE(p);
  // Along the channel left of the thumb: shadow above, light below.
  std::set<uint32_t> top, bottom;
  for (int x = ch.left + 2; x < thumb.left - 1; ++x) {
    top.insert(p->at(x, ch.top) & 0xFFFFFFu);
    bottom.insert(p->at(x, ch.bottom - 1) & 0xFFFFFFu);
  }
  EXPECT_EQ(top, std::set<uint32_t>{rgb(COLOR_3DSHADOW)});
  EXPECT_EQ(bottom, std::set<uint32_t>{rgb(COLOR_3DHIGHLIGHT)});
  DestroyWindow(tb);
}

// Each key moves the thumb its own step, clamped to the range, and tells the
// parent its code and then TB_ENDTRACK.
TEST_F(CommonControls, TrackbarKeysMoveByLinePageAndToTheEnds) {
  HWND tb = ctl(kTrack);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  EXPECT_EQ(SendMessageW(tb, TBM_SETLINESIZE, 0, 5), 1) << "the old line size";
  EXPECT_EQ(SendMessageW(tb, TBM_SETPAGESIZE, 0, 30), 20) << "the old page size";
  const struct {
    int from, vk, to;
    WORD code;
  } rows[] = {
      {50, VK_LEFT, 45, TB_LINEUP},   {50, VK_UP, 45, TB_LINEUP},      {50, VK_RIGHT, 55, TB_LINEDOWN},
      {50, VK_DOWN, 55, TB_LINEDOWN}, {50, VK_PRIOR, 20, TB_PAGEUP},   {50, VK_NEXT, 80, TB_PAGEDOWN},
      {50, VK_HOME, 0, TB_TOP},       {50, VK_END, 100, TB_BOTTOM},    {2, VK_LEFT, 0, TB_LINEUP},
      {90, VK_NEXT, 100, TB_PAGEDOWN},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.from) + " key " + std::to_string(r.vk));
    SendMessageW(tb, TBM_SETPOS, TRUE, r.from);
    notes_.log.clear();
    ASSERT_TRUE(script::press_key(tb, r.vk));
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), r.to);
    EXPECT_EQ(notes_.log.lines,
              (std::vector<std::string>{"HSCROLL " + std::to_string(r.code) + " 0", "HSCROLL 8 0"}));
  }
}

// A click beside the thumb pages toward the click; one on the thumb does not
// move it. A vertical trackbar pages the same way along its length.
TEST_F(CommonControls, TrackbarClicksBesideTheThumbPageTowardThem) {
  for (DWORD style : {DWORD{0}, DWORD{TBS_VERT}}) {
    SCOPED_TRACE(style);
    HWND tb = CreateWindowExW(0, TRACKBAR_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 60, 100, 100, dlg_,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(tb);
    SendMessageW(tb, TBM_SETPOS, TRUE, 50);
    RECT t{};
    SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
    const int cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
    const bool vert = style != 0;
    RECT ch{}, c{};
    SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    GetClientRect(tb, &c);
    EXPECT_EQ(vert ? ch.top - c.top : ch.left - c.left, vert ? c.bottom - ch.bottom : c.right - ch.right)
        << "the channel is centred along the length";
    const struct {
      POINT at;
      int to;
      const char* code;
    } rows[] = {
        {{cx, cy}, 50, nullptr},
        {vert ? POINT{cx, t.top - 3} : POINT{t.left - 3, cy}, 30, "2"},
        {vert ? POINT{cx, t.bottom + 3} : POINT{t.right + 3, cy}, 50, "3"},
    };
    for (const auto& r : rows) {
      notes_.log.clear();
      SendMessageW(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.at.x, r.at.y));
      SendMessageW(tb, WM_LBUTTONUP, 0, MAKELPARAM(r.at.x, r.at.y));
      EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), r.to) << r.at.x << "," << r.at.y;
      const std::string scroll = vert ? "VSCROLL " : "HSCROLL ";
      const std::vector<std::string> want =
          r.code ? std::vector<std::string>{scroll + r.code + " 0", scroll + "8 0"} : std::vector<std::string>{};
      EXPECT_EQ(notes_.log.lines, want);
    }
    DestroyWindow(tb);
  }
}

// The thumb goes to either end of the range, not past it; a range upside
// down holds the thumb at its minimum.
TEST_F(CommonControls, TrackbarReachesBothEndsOfItsRange) {
  HWND tb = ctl(kTrack);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(10, 20));
  ASSERT_TRUE(script::select_index(tb, 10));
  ASSERT_TRUE(script::select_index(tb, 20));
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 20);
  for (int bad : {9, 21}) {
    auto s = script::select_index(tb, bad);
    ASSERT_FALSE(s) << bad;
    EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_INVALID_INDEX));
  }
  RECT ch{}, t{}, c{};
  SendMessageW(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
  GetClientRect(tb, &c);
  EXPECT_EQ(ch.left - c.left, c.right - ch.right) << "the channel is centred";
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ((t.left + t.right) / 2, ch.right) << "at the maximum";
  SendMessageW(tb, TBM_SETPOS, TRUE, 10);
  SendMessageW(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ((t.left + t.right) / 2, ch.left) << "at the minimum";
  SendMessageW(tb, TBM_SETRANGEMIN, TRUE, 30);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 30);
  // A tick at either end is the end's own.
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  EXPECT_FALSE(SendMessageW(tb, TBM_SETTIC, 0, 0));
  EXPECT_FALSE(SendMessageW(tb, TBM_SETTIC, 0, 10));
  EXPECT_TRUE(SendMessageW(tb, TBM_SETTIC, 0, 1));
}

// Moving the thumb or the range from code repaints the trackbar only when
// the message's redraw flag asks for it.
TEST_F(CommonControls, TrackbarRepaintsOnlyWhenAsked) {
  HWND tb = ctl(kTrack);
  SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  const struct {
    const char* name;
    UINT msg;
    LPARAM value;
  } rows[] = {
      {"position", TBM_SETPOS, 5},
      {"range", TBM_SETRANGE, MAKELPARAM(0, 20)},
      {"minimum", TBM_SETRANGEMIN, 2},
      {"maximum", TBM_SETRANGEMAX, 30},
  };
  for (const auto& r : rows) {
    for (const BOOL redraw : {FALSE, TRUE}) {
      platform::pump_messages();
      RECT u;
      ASSERT_FALSE(GetUpdateRect(tb, &u, FALSE)) << r.name;
      SendMessageW(tb, r.msg, redraw, r.value);
      EXPECT_EQ(GetUpdateRect(tb, &u, FALSE), redraw) << r.name;
    }
  }
}

// A trackbar with the focus shows it (a dotted frame round its client
// area) and loses the frame with the focus.
TEST_F(CommonControls, TrackbarShowsItsFocus) {
  HWND tb = ctl(kTrack);
  SetFocus(ctl(kSpinEdit));
  const auto unfocused = platform::render_window(tb);
  ASSERT_TRUE(unfocused);
  SetFocus(tb);
  const auto focused = platform::render_window(tb);
  ASSERT_TRUE(focused);
  EXPECT_NE(focused->argb, unfocused->argb) << "no focus frame";
  SetFocus(ctl(kSpinEdit));
  const auto left = platform::render_window(tb);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->argb, unfocused->argb) << "the frame stayed";
}

// The selected tab stands out: its frame starts two pixels above the
// others'.
TEST_F(CommonControls, TheSelectedTabStandsOut) {
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_VISIBLE, 0, 60, 160, 60, dlg_, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(tab);
  add_tabs(tab);
  for (int sel : {0, 1}) {
    SCOPED_TRACE(sel);
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(sel), 0);
    const auto pixels = platform::render_window(tab);
    ASSERT_TRUE(pixels);
    const uint32_t face = pixels->at(pixels->width - 2, 0);
    int top[2] = {};
    for (int i : {0, 1}) {
      RECT r{};
      ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
      const int x = (r.left + r.right) / 2;
      while (top[i] < pixels->height && pixels->at(x, top[i]) == face) ++top[i];
    }
    EXPECT_EQ(top[sel] + 2, top[1 - sel]);
  }
  DestroyWindow(tab);
}

TEST_F(CommonControls, TabSelectionCanBeRefused) {
  HWND tab = ctl(kTab);
  for (auto s : {u"One", u"Two"}) {
    TCITEMW ti{};
    ti.mask = TCIF_TEXT | TCIF_PARAM;
    std::u16string t = s;
    ti.pszText = t.data();
    ti.lParam = 7;
    SendMessageW(tab, TCM_INSERTITEMW, 5, reinterpret_cast<LPARAM>(&ti));
  }
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  notes_.refuse_tab = true;
  ASSERT_TRUE(script::select_index(tab, 1));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  notes_.refuse_tab = false;
  ASSERT_TRUE(script::select_index(tab, 1));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(notes_.log.starting("SEL"), (std::vector<std::string>{"SELCHANGING", "SELCHANGING", "SELCHANGE"}));
  // And the first tab clicked back.
  ASSERT_TRUE(script::select_index(tab, 0));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  WCHAR buf[16] = {};
  TCITEMW get{};
  get.mask = TCIF_TEXT | TCIF_PARAM;
  get.pszText = buf;
  get.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(std::u16string_view(buf), u"Two");
  EXPECT_EQ(get.lParam, 7);
}

// Tabs put in at or before the selected one move the selection with its tab;
// a bad index changes nothing and says so; emptying the control leaves no
// selection.
TEST_F(CommonControls, TabSelectionFollowsItsTabAndRefusesBadIndexes) {
  HWND tab = ctl(kTab);
  add_tabs(tab);
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0) << "the old selection";
  TCITEMW ti{};
  ti.mask = TCIF_TEXT;
  std::u16string t = u"New";
  ti.pszText = t.data();
  EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&ti)), 1);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  SendMessageW(tab, TCM_INSERTITEMW, 3, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2) << "a tab after the selection";
  for (int bad : {-1, 4}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(bad), 0), -1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    RECT r{};
    EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&r)));
  }
  // The tabs stand side by side.
  RECT a{}, b{};
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a)));
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b)));
  EXPECT_EQ(a.right, b.left);
  EXPECT_LT(b.left, b.right);
  EXPECT_TRUE(SendMessageW(tab, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 0);
}

// A tab keeps the image and data it was given; one given none reads back no
// image and 0; no tab is read at a bad index.
TEST_F(CommonControls, TabsKeepTheirImageAndData) {
  HWND tab = ctl(kTab);
  add_tabs(tab);
  TCITEMW set{};
  set.mask = TCIF_IMAGE | TCIF_PARAM;
  set.iImage = 3;
  set.lParam = 42;
  ASSERT_TRUE(SendMessageW(tab, TCM_SETITEMW, 1, reinterpret_cast<LPARAM>(&set)));
  const struct {
    int index;
    int image;
    LPARAM param;
  } rows[] = {{0, -1, 0}, {1, 3, 42}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    TCITEMW get{};
    get.mask = TCIF_IMAGE | TCIF_PARAM;
    get.iImage = 99;
    get.lParam = 99;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(r.index), reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.iImage, r.image);
    EXPECT_EQ(get.lParam, r.param);
  }
  for (int bad : {-1, 2}) {
    TCITEMW get{};
    get.mask = TCIF_PARAM;
    EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&get))) << bad;
  }
}

// Every change of the tabs shows at the next paint; each tab shows its label.
TEST_F(CommonControls, TabChangesRepaintAndTabsShowTheirLabels) {
  HWND tab = ctl(kTab);
  TCITEMW ti{};
  ti.mask = TCIF_TEXT;
  std::u16string t = u"New";
  ti.pszText = t.data();
  const struct {
    const char* name;
    std::function<void()> change;
  } rows[] = {
      {"insert", [&] { SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ti)); }},
      {"insert another", [&] { SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&ti)); }},
      {"select", [&] { SendMessageW(tab, TCM_SETCURSEL, 1, 0); }},
      {"set text", [&] { SendMessageW(tab, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&ti)); }},
  };
  RECT r;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::pump_messages();
    ASSERT_FALSE(GetUpdateRect(tab, &r, FALSE));
    row.change();
    EXPECT_TRUE(GetUpdateRect(tab, &r, FALSE));
  }
  platform::pump_messages();
  const auto pixels = platform::render_window(tab);
  ASSERT_TRUE(pixels);
  const uint32_t face = pixels->at(pixels->width - 2, 0);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    RECT place{};
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&place)));
    bool label = false;
    for (int y = place.top + 3; y < place.bottom - 3; ++y)
      for (int x = place.left + 3; x < place.right - 3; ++x) label = label || pixels->at(x, y) != face;
    EXPECT_TRUE(label) << "nothing drawn inside the tab";
  }
}

// State bits change only under their mask, and come back under the asker's.
TEST_F(CommonControls, TabStateBitsChangeUnderTheirMask) {
  constexpr DWORD kPressed = 0x1, kLit = 0x2;  // the pressed and highlighted bits
  HWND tab = ctl(kTab);
  add_tabs(tab);
  TCITEMW set{};
  set.mask = TCIF_STATE;
  set.dwStateMask = kPressed | kLit;
  set.dwState = kPressed | kLit;
  ASSERT_TRUE(SendMessageW(tab, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)));
  set.dwStateMask = kLit;
  set.dwState = 0;
  ASSERT_TRUE(SendMessageW(tab, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)));
  TCITEMW get{};
  get.mask = TCIF_STATE;
  get.dwStateMask = kPressed | kLit;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.dwState, static_cast<DWORD>(kPressed));
  // A buffer of one character still gets its terminator.
  WCHAR buf[2] = {u'x', u'x'};
  get.mask = TCIF_TEXT;
  get.pszText = buf;
  get.cchTextMax = 1;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(buf[0], u'\0');
}

// The display area lies inside the window below the tabs, and the reverse
// gives back the window.
TEST_F(CommonControls, TabDisplayAreaAndWindowConvertBothWays) {
  HWND tab = ctl(kTab);
  add_tabs(tab);
  RECT tab0{};
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab0)));
  const RECT window{0, 0, 100, 80};
  RECT r = window;
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_GE(r.top, tab0.bottom);
  EXPECT_EQ(r.left - window.left, window.right - r.right) << "the side borders match";
  EXPECT_EQ(r.left - window.left, window.bottom - r.bottom);
  SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_TRUE(EqualRect(&r, &window));
}

// Arrow keys belong to the tab control: they move to the tab beside, asking
// the dialog as a click does, and stop at the ends; the selected tab clicked
// again tells nothing.
TEST_F(CommonControls, ArrowsMoveAlongTheTabsAndStopAtTheEnds) {
  HWND tab = ctl(kTab);
  add_tabs(tab);
  EXPECT_EQ(SendMessageW(tab, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
  ASSERT_TRUE(script::focus(tab));
  ASSERT_TRUE(script::press_key(dlg_, kTab, VK_LEFT));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(notes_.log.starting("SEL").empty());
  ASSERT_TRUE(script::press_key(dlg_, kTab, VK_RIGHT));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), tab);
  ASSERT_TRUE(script::press_key(dlg_, kTab, VK_RIGHT));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
  ASSERT_TRUE(script::select_index(tab, 1));
  EXPECT_EQ(notes_.log.starting("SEL"), (std::vector<std::string>{"SELCHANGING", "SELCHANGE"}));
}

// Only the selected tab of a focused control carries the focus frame.
TEST_F(CommonControls, OnlyTheSelectedTabOfAFocusedControlShowsFocus) {
  HWND tab = ctl(kTab);
  add_tabs(tab);
  RECT sel{}, other{};
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&sel)));
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&other)));
  auto pixels_in = [&](const RECT& r) {
    const auto p = platform::render_window(tab);
    std::vector<uint32_t> v;
    if (!p) return v;
    for (int y = r.top; y < r.bottom && y < p->height; ++y)
      for (int x = r.left; x < r.right && x < p->width; ++x) v.push_back(p->at(x, y));
    return v;
  };
  ASSERT_TRUE(script::focus(ctl(kSpinEdit)));
  const auto sel_unfocused = pixels_in(sel), other_unfocused = pixels_in(other);
  ASSERT_TRUE(script::focus(tab));
  EXPECT_NE(pixels_in(sel), sel_unfocused);
  EXPECT_EQ(pixels_in(other), other_unfocused);
}

// The focus frame of the selected tab (drawn two pixels wider than its
// place at the sides and top, one at the bottom) keeps one clear pixel
// inside the tab's two-pixel raised edge, so neither hides the other.
TEST_F(CommonControls, TheFocusFrameKeepsClearOfTheSelectedTabsEdge) {
  HWND tab = ctl(kTab);
  add_tabs(tab);
  for (int sel : {0, 1}) {
    SCOPED_TRACE(sel);
    SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(sel), 0);
    RECT place{};
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&place)));
    ASSERT_TRUE(script::focus(ctl(kSpinEdit)));
    const auto unfocused = platform::render_window(tab);
    ASSERT_TRUE(script::focus(tab));
    const auto focused = platform::render_window(tab);
    ASSERT_TRUE(unfocused && focused);
    // The pixels the frame changed, as a box.
    RECT changed{focused->width, focused->height, -1, -1};
    for (int y = 0; y < focused->height; ++y)
      for (int x = 0; x < focused->width; ++x)
        if (focused->at(x, y) != unfocused->at(x, y)) {
          changed.left = std::min<LONG>(changed.left, x), changed.top = std::min<LONG>(changed.top, y);
          changed.right = std::max<LONG>(changed.right, x + 1), changed.bottom = std::max<LONG>(changed.bottom, y + 1);
        }
    const RECT drawn{place.left - 2, place.top - 2, place.right + 2, place.bottom + 1};
    EXPECT_EQ(changed.left, drawn.left + 3);
    EXPECT_EQ(changed.top, drawn.top + 3);
    EXPECT_EQ(changed.right, drawn.right - 3);
    EXPECT_EQ(changed.bottom, drawn.bottom - 3);
  }
}

TEST_F(CommonControls, TooltipRecordsToolsDelaysWidthAndShowsOnHover) {
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dlg_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  std::u16string text = u"Copies to print";
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = ctl(kSpinEdit);
  GetClientRect(ti.hwnd, &ti.rect);
  ti.lpszText = text.data();
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1024);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  std::u16string later = u"Copies\nto print";
  ti.lpszText = later.data();
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  auto st = platform::tooltip_state(tip);
  ASSERT_TRUE(st);
  ASSERT_EQ(st->tools.size(), 1u);
  EXPECT_EQ(st->tools[0].text, u"Copies\nto print");
  EXPECT_EQ(st->max_width, 1024);
  EXPECT_EQ(st->delay_initial, 0);
  EXPECT_EQ(st->delay_autopop, 30000);
  EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 30000);
  EXPECT_FALSE(IsWindowVisible(tip));
  ASSERT_TRUE(script::hover(ctl(kSpinEdit), POINT{3, 3}));
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(platform::tooltip_state(tip)->shown_tool, 0);
  ASSERT_TRUE(script::hover(ctl(kTrack), POINT{3, 3}));
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

// A progress bar holds its position within its range (a top below the
// bottom meets it), answers the old range, position and colour, and repaints
// on every change.
TEST_F(CommonControls, ProgressBarsHoldTheirPositionInTheirRange) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 150, 104, 14, dlg_, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(bar);
  auto range = [](int low, int high) { return MAKELPARAM(static_cast<WORD>(low), static_cast<WORD>(high)); };
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0) << "a new bar starts empty";
  const struct {
    const char* name;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    int pos;
  } steps[] = {
      {"a range that pulls the position in", PBM_SETRANGE, 0, range(10, 20), range(0, 100), 10},
      {"a position inside", PBM_SETPOS, 15, 0, 10, 15},
      {"a position past the top", PBM_SETPOS, 50, 0, 15, 20},
      {"a position below the bottom", PBM_SETPOS, 3, 0, 20, 10},
      {"a narrower range", PBM_SETRANGE, 0, range(12, 14), range(10, 20), 12},
      {"a top below the bottom", PBM_SETRANGE, 0, range(30, 5), range(12, 14), 30},
      {"a range below zero", PBM_SETRANGE, 0, range(-50, -10), range(30, 30), -10},
      {"a position below zero", PBM_SETPOS, static_cast<WPARAM>(-20), 0, -10, -20},
      {"a colour", PBM_SETBARCOLOR, 0, static_cast<LPARAM>(RGB(0, 128, 0)), static_cast<LRESULT>(CLR_DEFAULT), -20},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    platform::pump_messages();
    EXPECT_EQ(SendMessageW(bar, s.msg, s.wp, s.lp), s.answer);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), s.pos);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(bar, &u, FALSE)) << "repaints";
  }
  EXPECT_EQ(SendMessageW(bar, PBM_GETBARCOLOR, 0, 0), static_cast<LRESULT>(RGB(0, 128, 0)));
  DestroyWindow(bar);
}

// Inside its sunken frame a progress bar fills from the left the share of
// its width that the position has of the range, in its colour (the
// highlight colour by default), and the face colour fills the rest.
TEST_F(CommonControls, ProgressBarsFillTheirShareOfTheWidth) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 150, 104, 14, dlg_, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(bar);
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(100, 300));
  auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  const uint32_t highlight = rgb(GetSysColor(COLOR_HIGHLIGHT)), face = rgb(GetSysColor(COLOR_3DFACE));
  const uint32_t green = 0x008000;
  RECT client, window;
  GetClientRect(bar, &client);
  GetWindowRect(bar, &window);
  POINT origin{0, 0};
  ClientToScreen(bar, &origin);
  const int left = origin.x - window.left, y = origin.y - window.top + client.bottom / 2;
  const int inside = client.right - 4;  // within the frame's two pixels a side
  const struct {
    const char* name;
    int pos;
    COLORREF colour;
    uint32_t shown;
    int share;  // percent of the inside
  } rows[] = {
      {"full, in a colour set", 300, RGB(0, 128, 0), green, 100},
      {"a quarter, in the default colour", 150, CLR_DEFAULT, highlight, 25},
      {"empty", 100, CLR_DEFAULT, highlight, 0},
      {"a half", 200, CLR_DEFAULT, highlight, 50},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(r.colour));
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(r.pos), 0);
    const size_t dcs = platform::live_device_contexts();
    auto px = platform::render_window(bar);
    ASSERT_TRUE(px);
    EXPECT_EQ(platform::live_device_contexts(), dcs) << "painting gives its DC back";
    int filled = 0, blank = 0, other = 0;
    for (int x = left + 2; x < left + 2 + inside; ++x) {
      const uint32_t p = px->at(x, y);
      (p == r.shown ? filled : p == face ? blank : other)++;
    }
    EXPECT_NEAR(filled, inside * r.share / 100, 1);
    EXPECT_EQ(filled + blank, inside) << other << " pixels of another colour";
    // The frame's two columns are neither face nor bar.
    for (int x : {left, left + 1}) EXPECT_TRUE(px->at(x, y) != face && px->at(x, y) != r.shown) << x;
  }
  DestroyWindow(bar);
}

// TTDT_AUTOMATIC sets all three delays from one; a delay below zero is the
// default again, and zero is kept.
TEST_F(CommonControls, TooltipDelaysFollowTheAutomaticOneAndDefaults) {
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dlg_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  const struct {
    const char* name;
    WPARAM which;
    short value;
    int initial, autopop, reshow;
  } rows[] = {
      {"automatic", TTDT_AUTOMATIC, 200, 200, 2000, 40},
      {"initial zero", TTDT_INITIAL, 0, 0, 2000, 40},
      {"autopop zero", TTDT_AUTOPOP, 0, 0, 0, 40},
      {"reshow zero", TTDT_RESHOW, 0, 0, 0, 0},
      {"initial default", TTDT_INITIAL, -1, 500, 0, 0},
      {"autopop default", TTDT_AUTOPOP, -1, 500, 5000, 0},
      {"reshow default", TTDT_RESHOW, -1, 500, 5000, 100},
      {"automatic of zero", TTDT_AUTOMATIC, 0, 0, 0, 0},
      {"automatic default", TTDT_AUTOMATIC, -1, 500, 5000, 100},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SendMessageW(tip, TTM_SETDELAYTIME, r.which, MAKELPARAM(static_cast<WORD>(r.value), 0));
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), r.initial);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), r.autopop);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), r.reshow);
  }
  DestroyWindow(tip);
}

// Resting the mouse shows only the tips of subclassed tools that are not
// tracked, just below the pointer; a text the tool asks for later, or names
// by a resource id, is kept as none.
TEST_F(CommonControls, HoverShowsSubclassedToolsBelowThePointer) {
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, dlg_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  std::u16string text = u"Tip";
  const struct {
    int id;
    UINT flags;
    LPWSTR text;
  } tools[] = {
      {kLv, TTF_SUBCLASS, text.data()},
      {kSpinEdit, 0, text.data()},
      {kTrack, TTF_SUBCLASS | TTF_TRACK, text.data()},
      {kTab, TTF_SUBCLASS, LPSTR_TEXTCALLBACKW},
      {kOwnerLv, TTF_SUBCLASS, MAKEINTRESOURCEW(77)},
  };
  for (const auto& t : tools) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = t.flags;
    ti.hwnd = ctl(t.id);
    GetClientRect(ti.hwnd, &ti.rect);
    ti.lpszText = t.text;
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  auto st = platform::tooltip_state(tip);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->tools[3].text, u"");
  EXPECT_EQ(st->tools[4].text, u"");
  const struct {
    int id;
    bool shows;
  } rows[] = {{kLv, true}, {kSpinEdit, false}, {kTrack, false}, {kTab, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(platform::script::hover(ctl(r.id), POINT{4, 5}));
    EXPECT_EQ(IsWindowVisible(tip) != FALSE, r.shows);
    if (!r.shows) continue;
    POINT pointer{4, 5};
    ClientToScreen(ctl(r.id), &pointer);
    RECT shown;
    GetWindowRect(tip, &shown);
    EXPECT_EQ(shown.left, pointer.x);
    EXPECT_GT(shown.top, pointer.y);
    EXPECT_LT(shown.top, pointer.y + 40);
  }
  DestroyWindow(tip);
}

// An image of a 2 x 1 image list drawn over white.
platform::Pixels image_over_white(HIMAGELIST il, int index = 0, UINT style = ILD_TRANSPARENT) {
  UniqueHBitmap target(CreateBitmap(2, 1, 1, 32, nullptr));
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  HGDIOBJ old = SelectObject(dc.get(), target.get());
  RECT r{0, 0, 2, 1};
  FillRect(dc.get(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(ImageList_Draw(il, index, dc.get(), 0, 0, style));
  SelectObject(dc.get(), old);
  return platform::bitmap_pixels(target.get());
}

TEST_F(CommonControls, ImageListsDrawMaskedImages) {
  HIMAGELIST il = ImageList_Create(2, 1, ILC_COLOR32 | ILC_MASK, 2, 2);
  ASSERT_TRUE(il);
  // Two cells: red with a blue (transparent) pixel, then green.
  UniqueHBitmap strip(CreateBitmap(4, 1, 1, 32, nullptr));
  {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), strip.get());
    SetPixel(dc.get(), 0, 0, RGB(255, 0, 0));
    SetPixel(dc.get(), 1, 0, RGB(0, 0, 255));
    SetPixel(dc.get(), 2, 0, RGB(0, 255, 0));
    SetPixel(dc.get(), 3, 0, RGB(0, 255, 0));
    SelectObject(dc.get(), old);
  }
  EXPECT_EQ(ImageList_AddMasked(il, strip.get(), RGB(0, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  const auto p = image_over_white(il);
  EXPECT_EQ(p.at(0, 0), 0xFF0000u);
  EXPECT_EQ(p.at(1, 0), 0xFFFFFFu);
  // Drawn plainly on the list's background colour, the transparent pixel takes it.
  ImageList_SetBkColor(il, RGB(0, 255, 0));
  const auto on_bk = image_over_white(il, 0, ILD_NORMAL);
  EXPECT_EQ(on_bk.at(0, 0), 0xFF0000u);
  EXPECT_EQ(on_bk.at(1, 0), 0x00FF00u);
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  EXPECT_FALSE(ImageList_Draw(il, 5, dc.get(), 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 1);
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
}

// A strip added with a mask strip of its own: each cell keeps its part of
// the mask, pixel for pixel (white in the mask shows what lies beneath).
TEST_F(CommonControls, ImageListsKeepEachCellsOwnMask) {
  HIMAGELIST il = ImageList_Create(2, 1, ILC_COLOR32 | ILC_MASK, 2, 2);
  ASSERT_TRUE(il);
  UniqueHBitmap strip(CreateBitmap(4, 1, 1, 32, nullptr));
  UniqueHBitmap mask(CreateBitmap(4, 1, 1, 1, nullptr));
  {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), strip.get());
    for (int x : {0, 1}) SetPixel(dc.get(), x, 0, RGB(255, 0, 0));
    for (int x : {2, 3}) SetPixel(dc.get(), x, 0, RGB(0, 255, 0));
    SelectObject(dc.get(), mask.get());
    // Cell 0 shows its left pixel, cell 1 its right one.
    for (int x : {0, 3}) SetPixel(dc.get(), x, 0, RGB(0, 0, 0));
    for (int x : {1, 2}) SetPixel(dc.get(), x, 0, RGB(255, 255, 255));
    SelectObject(dc.get(), old);
  }
  EXPECT_EQ(ImageList_Add(il, strip.get(), mask.get()), 0);
  ASSERT_EQ(ImageList_GetImageCount(il), 2);
  const struct {
    int cell;
    COLORREF left, right;
  } cases[] = {{0, 0xFF0000u, 0xFFFFFFu}, {1, 0xFFFFFFu, 0x00FF00u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    UniqueHBitmap target(CreateBitmap(2, 1, 1, 32, nullptr));
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), target.get());
    RECT r{0, 0, 2, 1};
    FillRect(dc.get(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(ImageList_Draw(il, c.cell, dc.get(), 0, 0, ILD_TRANSPARENT));
    SelectObject(dc.get(), old);
    const auto p = platform::bitmap_pixels(target.get());
    EXPECT_EQ(p.at(0, 0), c.left);
    EXPECT_EQ(p.at(1, 0), c.right);
  }
  // Replacing a cell gives it the new image and mask, in its place.
  UniqueHBitmap blue(CreateBitmap(2, 1, 1, 32, nullptr));
  UniqueHBitmap shown(CreateBitmap(2, 1, 1, 1, nullptr));
  {
    UniqueMemDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), blue.get());
    for (int x : {0, 1}) SetPixel(dc.get(), x, 0, RGB(0, 0, 255));
    SelectObject(dc.get(), shown.get());
    for (int x : {0, 1}) SetPixel(dc.get(), x, 0, RGB(0, 0, 0));
    SelectObject(dc.get(), old);
  }
  ASSERT_TRUE(ImageList_Replace(il, 0, blue.get(), shown.get()));
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  const auto p = image_over_white(il);
  EXPECT_EQ(p.at(0, 0), 0x0000FFu);
  EXPECT_EQ(p.at(1, 0), 0x0000FFu) << "the old mask is gone";
  EXPECT_FALSE(ImageList_Replace(il, 2, blue.get(), shown.get()));
  // An icon put at index -1 comes last, with its own mask.
  UniqueHBitmap half(CreateBitmap(2, 1, 1, 1, nullptr));
  {
    UniqueMemDC mdc(CreateCompatibleDC(nullptr));
    HGDIOBJ was = SelectObject(mdc.get(), half.get());
    SetPixel(mdc.get(), 0, 0, RGB(0, 0, 0));
    SetPixel(mdc.get(), 1, 0, RGB(255, 255, 255));
    SelectObject(mdc.get(), was);
  }
  ICONINFO ii{TRUE, 0, 0, half.get(), blue.get()};
  HICON icon = CreateIconIndirect(&ii);
  ASSERT_TRUE(icon);
  EXPECT_EQ(ImageList_ReplaceIcon(il, -1, icon), 2);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  DestroyIcon(icon);
  const auto q = image_over_white(il, 2);
  EXPECT_EQ(q.at(0, 0), 0x0000FFu);
  EXPECT_EQ(q.at(1, 0), 0xFFFFFFu);
  EXPECT_TRUE(ImageList_Destroy(il));
}

// Registering the common control classes takes a structure of the right
// size and refuses anything else.
TEST(CommonControlClasses, InitialisingChecksTheStructure) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&icc));
  for (const DWORD size : {DWORD{0}, DWORD{sizeof icc - 1}, DWORD{sizeof icc + 1}}) {
    icc.dwSize = size;
    SetLastError(0);
    EXPECT_FALSE(InitCommonControlsEx(&icc)) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << size;
  }
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
}  // namespace windows_test
