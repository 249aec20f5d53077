// Combo boxes: the OS's order of CBN_* for each way of choosing, the extended
// keyboard, the "ComboLBox" list, owner drawing and the edit styles.
#include "window_fixture.h"

#include <set>

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kList = 500, kDrop = 501, kSimple = 502, kOwner = 503, kButton = 504;

// A closed drop-down combo box: its field (a line of its font and two
// pixels) and the edges round it.
int closed_height(HWND combo) {
  return static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
}

std::string cbn(int id, WORD code) { return "COMMAND " + std::to_string(id) + " " + std::to_string(code); }

class Combos : public RecordedDialog {
 protected:
  void SetUp() override {
    RecordedDialog::SetUp();
    rec_.measure_height = 20;
    open({
        item(u"ComboBox", kList, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 5, 5, 80, 60),
        item(u"ComboBox", kDrop, WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 90, 5, 80, 60),
        item(u"ComboBox", kSimple, WS_TABSTOP | CBS_SIMPLE, 5, 30, 80, 50),
        item(u"ComboBox", kOwner, WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 90, 30, 80, 60),
        item(u"Button", kButton, WS_TABSTOP | BS_PUSHBUTTON, 90, 100, 50, 14, u"Go"),
    });
    for (int id : {kList, kDrop, kSimple, kOwner})
      for (const char16_t* s : {u"Letter", u"Legal", u"A4", u"A5"})
        SendMessageW(ctl(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(ctl(kList), CB_SETCURSEL, 0, 0);
    platform::pump_messages();
    rec_.log.clear();
  }
  LRESULT cursel(int id) const { return SendMessageW(ctl(id), CB_GETCURSEL, 0, 0); }
};

TEST_F(Combos, MousePickSendsDropDownSelEndOkCloseUpSelChange) {
  LRESULT sel_at_endok = -2, dropped_at_endok = -2;
  rec_.on_command = [&](HWND, WPARAM wp, LPARAM lp) {
    if (HIWORD(wp) == CBN_SELENDOK) {
      sel_at_endok = SendMessageW(reinterpret_cast<HWND>(lp), CB_GETCURSEL, 0, 0);
      dropped_at_endok = SendMessageW(reinterpret_cast<HWND>(lp), CB_GETDROPPEDSTATE, 0, 0);
    }
  };
  ASSERT_EQ(GetFocus(), ctl(kList));
  ASSERT_TRUE(script::select_index(dlg_, kList, 2));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELENDOK),
                                                          cbn(kList, CBN_CLOSEUP), cbn(kList, CBN_SELCHANGE)}));
  EXPECT_EQ(sel_at_endok, 2);
  EXPECT_EQ(dropped_at_endok, TRUE);
  EXPECT_EQ(cursel(kList), 2);
  EXPECT_EQ(script::text(ctl(kList)), u"A4");
  EXPECT_FALSE(SendMessageW(ctl(kList), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(script::select_text(dlg_, kList, u"legal"));
  EXPECT_EQ(cursel(kList), 1);
  auto s = script::select_index(dlg_, kList, 4);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_INVALID_INDEX));
}

TEST_F(Combos, EscapeAfterHoveringKeepsTheHoveredItemUnlessTheDialogPutsItBack) {
  ASSERT_TRUE(script::drop_down(ctl(kList)));
  ASSERT_TRUE(script::hover_item(ctl(kList), 3));
  EXPECT_EQ(cursel(kList), 3) << "the open list follows the mouse";
  ASSERT_TRUE(script::close_up(ctl(kList), false));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELENDCANCEL),
                                                          cbn(kList, CBN_CLOSEUP)}));
  EXPECT_EQ(cursel(kList), 3);

  // A dialog that remembers the selection at CBN_DROPDOWN and posts it back
  // at CBN_SELENDCANCEL; the script's pump runs the posted message.
  SendMessageW(ctl(kList), CB_SETCURSEL, 0, 0);
  LRESULT remembered = -1;
  rec_.on_command = [&](HWND, WPARAM wp, LPARAM lp) {
    auto combo = reinterpret_cast<HWND>(lp);
    if (HIWORD(wp) == CBN_DROPDOWN) remembered = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (HIWORD(wp) == CBN_SELENDCANCEL && remembered >= 0) PostMessageW(combo, CB_SETCURSEL, remembered, 0);
  };
  ASSERT_TRUE(script::drop_down(ctl(kList)));
  ASSERT_TRUE(script::hover_item(ctl(kList), 2));
  ASSERT_TRUE(script::close_up(ctl(kList), false));
  EXPECT_EQ(cursel(kList), 0);
  // Hovering and Enter take the hovered item.
  rec_.log.clear();
  ASSERT_TRUE(script::drop_down(ctl(kList)));
  ASSERT_TRUE(script::hover_item(ctl(kList), 2));
  ASSERT_TRUE(script::close_up(ctl(kList), true));
  EXPECT_EQ(cursel(kList), 2);
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELENDOK),
                                                          cbn(kList, CBN_CLOSEUP)}));
}

TEST_F(Combos, KeyboardWithAndWithoutTheExtendedInterface) {
  // Closed list, default interface: arrows choose at once; F4 opens.
  ASSERT_TRUE(script::press_key(dlg_, kList, VK_DOWN));
  EXPECT_EQ(cursel(kList), 1);
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_SELENDOK), cbn(kList, CBN_SELCHANGE)}));
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(nullptr, VK_F4));
  ASSERT_TRUE(script::press_key(nullptr, VK_F4));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELENDOK),
                                                          cbn(kList, CBN_CLOSEUP)}));
  // Enter in the open list closes it with the item chosen there, and is not
  // the dialog's.
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(nullptr, VK_F4));
  ASSERT_TRUE(script::press_key(nullptr, VK_DOWN));
  ASSERT_TRUE(script::press_key(nullptr, VK_RETURN));
  EXPECT_FALSE(SendMessageW(ctl(kList), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(cursel(kList), 2);
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELCHANGE),
                                                          cbn(kList, CBN_SELENDOK), cbn(kList, CBN_CLOSEUP)}));
  EXPECT_TRUE(rec_.log.starting("COMMAND 1 ").empty());
  SendMessageW(ctl(kList), CB_SETCURSEL, 1, 0);
  // Extended: F4 does nothing, Down opens, arrows move in the open list and
  // Enter closes.
  EXPECT_EQ(SendMessageW(ctl(kList), CB_SETEXTENDEDUI, TRUE, 0), CB_OKAY);
  EXPECT_TRUE(SendMessageW(ctl(kList), CB_GETEXTENDEDUI, 0, 0));
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(nullptr, VK_F4));
  EXPECT_TRUE(commands_of(kList).empty());
  ASSERT_TRUE(script::press_key(nullptr, VK_DOWN));
  ASSERT_TRUE(script::press_key(nullptr, VK_DOWN));
  EXPECT_EQ(cursel(kList), 2);
  ASSERT_TRUE(script::press_key(nullptr, VK_RETURN));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELCHANGE),
                                                          cbn(kList, CBN_SELENDOK), cbn(kList, CBN_CLOSEUP)}));
  EXPECT_TRUE(rec_.log.starting("COMMAND 1 ").empty()) << "Enter closed the list, not the dialog";
}

TEST_F(Combos, ClosingByMessageAndByLosingTheFocus) {
  SendMessageW(ctl(kList), CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(ctl(kList), CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(ctl(kList), CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_DROPDOWN), cbn(kList, CBN_SELENDCANCEL),
                                                          cbn(kList, CBN_CLOSEUP)}));
  SendMessageW(ctl(kList), CB_SHOWDROPDOWN, TRUE, 0);
  rec_.log.clear();
  ASSERT_TRUE(script::click(dlg_, kButton));
  EXPECT_EQ(rec_.log.lines, (std::vector<std::string>{cbn(kList, CBN_SELENDCANCEL), cbn(kList, CBN_CLOSEUP),
                                                      cbn(kList, CBN_KILLFOCUS), "COMMAND 504 0"}));
}

TEST_F(Combos, TheListIsAComboLBoxWindow) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(ctl(kList), &info));
  WCHAR cls[32];
  GetClassNameW(info.hwndList, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"ComboLBox");
  // The open list is a popup; as the owner of a popup must be a top-level
  // window, the dialog owns it.
  EXPECT_EQ(GetWindow(info.hwndList, GW_OWNER), dlg_);
  EXPECT_EQ(info.hwndItem, ctl(kList));
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  RECT combo, dropped;
  GetWindowRect(ctl(kList), &combo);
  EXPECT_EQ(combo.bottom - combo.top, closed_height(ctl(kList)));
  SendMessageW(ctl(kList), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.top, combo.bottom);
  ASSERT_TRUE(script::drop_down(ctl(kList)));
  RECT list;
  GetWindowRect(info.hwndList, &list);
  EXPECT_TRUE(EqualRect(&list, &dropped));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  // The open list is the topmost list window, where a search by class finds it.
  EXPECT_EQ(FindWindowW(u"comboLBox", nullptr), info.hwndList);
  ASSERT_TRUE(script::close_up(ctl(kList), false));

  ASSERT_TRUE(GetComboBoxInfo(ctl(kDrop), &info));
  EXPECT_EQ(GetDlgCtrlID(info.hwndItem), kComboEditId);
  ASSERT_TRUE(GetComboBoxInfo(ctl(kSimple), &info));
  EXPECT_TRUE(IsChild(ctl(kSimple), info.hwndList));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(info.hwndCombo, ctl(kSimple));
  info.cbSize = 3;
  SetLastError(0);
  EXPECT_FALSE(GetComboBoxInfo(ctl(kList), &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  info.cbSize = sizeof info;
  SetLastError(0);
  EXPECT_FALSE(GetComboBoxInfo(ctl(kButton), &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Combos, SizingTallerSetsTheListsHeightAndKeepsTheClosedOne) {
  RECT combo, dropped;
  // Taller than closed: the closed height stays, the rest is the list's.
  for (const int id : {kList, kDrop}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(MoveWindow(ctl(id), 10, 40, 120, 240, TRUE));
    GetWindowRect(ctl(id), &combo);
    EXPECT_EQ(combo.bottom - combo.top, closed_height(ctl(kList)));
    EXPECT_EQ(combo.right - combo.left, 120);
    SendMessageW(ctl(id), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.top, combo.bottom);
    EXPECT_EQ(dropped.bottom - dropped.top, 240 - closed_height(ctl(kList)));
  }
  // At most the closed height: taken as given, the list unchanged.
  ASSERT_TRUE(MoveWindow(ctl(kList), 10, 40, 120, 19, TRUE));
  GetWindowRect(ctl(kList), &combo);
  EXPECT_EQ(combo.bottom - combo.top, 19);
  SendMessageW(ctl(kList), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 240 - closed_height(ctl(kList)));
  // A simple combo box shows its list inside: it takes any height.
  ASSERT_TRUE(MoveWindow(ctl(kSimple), 5, 30, 80, 90, TRUE));
  GetWindowRect(ctl(kSimple), &combo);
  EXPECT_EQ(combo.bottom - combo.top, 90);
}

TEST_F(Combos, EditStylesReportTypingAndShowTheItemAfterSelChange) {
  ASSERT_TRUE(script::type_text(dlg_, kDrop, u"Le"));
  EXPECT_EQ(commands_of(kDrop),
            (std::vector<std::string>{cbn(kDrop, CBN_SETFOCUS), cbn(kDrop, CBN_EDITUPDATE), cbn(kDrop, CBN_EDITCHANGE),
                                      cbn(kDrop, CBN_EDITUPDATE), cbn(kDrop, CBN_EDITCHANGE)}));
  // Showing the chosen item in the edit is not typing: no edit notices.
  const auto edit_notices = [&] {
    std::vector<std::string> seen;
    for (const auto& l : commands_of(kDrop))
      if (l == cbn(kDrop, CBN_EDITUPDATE) || l == cbn(kDrop, CBN_EDITCHANGE)) seen.push_back(l);
    return seen;
  };
  rec_.log.clear();
  SendMessageW(ctl(kDrop), CB_SETCURSEL, 1, 0);
  EXPECT_EQ(script::text(ctl(kDrop)), u"Legal");
  EXPECT_EQ(edit_notices(), std::vector<std::string>{});
  ASSERT_TRUE(script::replace_text(dlg_, kDrop, u"zz"));
  EXPECT_EQ(cursel(kDrop), CB_ERR) << "no item starts with what was typed";
  std::u16string text_at_selchange;
  rec_.on_command = [&](HWND, WPARAM wp, LPARAM lp) {
    if (HIWORD(wp) == CBN_SELCHANGE) text_at_selchange = script::text(reinterpret_cast<HWND>(lp));
  };
  ASSERT_TRUE(script::select_index(dlg_, kDrop, 3));
  // The edit still shows the old text while CBN_SELCHANGE is handled.
  EXPECT_EQ(text_at_selchange, u"zz");
  EXPECT_EQ(script::text(ctl(kDrop)), u"A5");
  rec_.log.clear();
  ASSERT_TRUE(script::select_index(dlg_, kDrop, 2));
  EXPECT_EQ(edit_notices(), std::vector<std::string>{});
  EXPECT_EQ(SendMessageW(ctl(kList), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")), CB_ERR);
  // A click in a simple combo box's list.
  rec_.log.clear();
  ASSERT_TRUE(script::select_index(dlg_, kSimple, 1));
  std::vector<std::string> choice;
  for (const auto& l : commands_of(kSimple))
    if (l == cbn(kSimple, CBN_SELENDOK) || l == cbn(kSimple, CBN_SELCHANGE)) choice.push_back(l);
  EXPECT_EQ(choice, (std::vector<std::string>{cbn(kSimple, CBN_SELENDOK), cbn(kSimple, CBN_SELCHANGE)}));
  EXPECT_EQ(script::text(ctl(kSimple)), u"Legal");
}

// Out of range, CB_SETCURSEL clears the selection and fails; the field's
// height (item -1) is apart from the items' and sets the closed height.
TEST_F(Combos, SelectionAndHeightRequests) {
  HWND combo = ctl(kDrop);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 4, 0), CB_ERR);
  EXPECT_EQ(cursel(kDrop), CB_ERR);
  EXPECT_EQ(script::text(combo), u"");
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR) << "even though it worked";
  const LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 256), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), item);
  RECT w{};
  GetWindowRect(combo, &w);
  EXPECT_EQ(w.bottom - w.top, closed_height(combo));
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 255), 0);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 256), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 255);
  // Emptied, the combo box shows no text either.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(script::text(combo), u"");
}

// A character typed into a drop-down list picks the next item starting with
// it: at once when closed, in the list (which stays open) when open.
TEST_F(Combos, TypingInADropDownListPicksAnItem) {
  ASSERT_TRUE(script::type_text(ctl(kList), u"a"));
  EXPECT_EQ(cursel(kList), 2);
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_SELENDOK), cbn(kList, CBN_SELCHANGE)}));
  ASSERT_TRUE(script::drop_down(ctl(kList)));
  rec_.log.clear();
  ASSERT_TRUE(script::type_text(ctl(kList), u"a"));
  EXPECT_EQ(cursel(kList), 3);
  EXPECT_TRUE(SendMessageW(ctl(kList), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_SELCHANGE)}));
  // Typed in, the open list still closes on a pick with the mouse.
  rec_.log.clear();
  ASSERT_TRUE(script::select_index(dlg_, kList, 1));
  EXPECT_FALSE(SendMessageW(ctl(kList), CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_SELENDOK), cbn(kList, CBN_CLOSEUP),
                                                          cbn(kList, CBN_SELCHANGE)}));
}

// What is typed into the edit picks the first item it starts only while the
// list is open; an empty edit has no item. A chosen item's text is selected
// in the edit that has the focus, to be typed over.
TEST_F(Combos, TypingInTheEditFollowsTheListOnlyWhileOpen) {
  HWND combo = ctl(kDrop);
  ASSERT_TRUE(script::type_text(combo, u"Le"));
  EXPECT_EQ(cursel(kDrop), CB_ERR) << "the list is closed";
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(script::replace_text(combo, u"A"));
  EXPECT_EQ(cursel(kDrop), 2);
  ASSERT_TRUE(script::press_key(nullptr, VK_ESCAPE));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "Escape in the edit closes the list";
  ASSERT_TRUE(script::replace_text(combo, u""));
  EXPECT_EQ(cursel(kDrop), CB_ERR);
  ASSERT_TRUE(script::press_key(nullptr, VK_DOWN));
  EXPECT_EQ(script::text(combo), u"Letter");
  EXPECT_EQ(SendMessageW(combo, CB_GETEDITSEL, 0, 0), MAKELPARAM(0, 6));
  // Enter in the edit closes the open list, and is not the dialog's.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(nullptr, VK_RETURN));
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(rec_.log.starting("COMMAND 1 ").empty());
}

// Enter is the list's only while it is open; a closed combo box leaves it to
// the dialog.
TEST_F(Combos, EnterInAClosedComboBoxIsTheDialogs) {
  ASSERT_TRUE(script::press_key(ctl(kList), VK_RETURN));
  EXPECT_EQ(rec_.log.starting("COMMAND 1 "), (std::vector<std::string>{"COMMAND 1 0"}));
}

// The focus going between a drop-down combo box and its edit stays within
// the combo box: nothing is told.
TEST_F(Combos, TheFocusWithinAComboBoxIsNotTold) {
  ASSERT_TRUE(script::focus(ctl(kDrop)));
  EXPECT_EQ(commands_of(kDrop), (std::vector<std::string>{cbn(kDrop, CBN_SETFOCUS)}));
  rec_.log.clear();
  SetFocus(ctl(kDrop));
  EXPECT_TRUE(commands_of(kDrop).empty());
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(ctl(kDrop), &info));
  EXPECT_EQ(GetFocus(), info.hwndItem);
  // The focus going on from the edit leaves the combo box: that is told.
  rec_.log.clear();
  ASSERT_TRUE(script::focus(ctl(kButton)));
  EXPECT_EQ(commands_of(kDrop), (std::vector<std::string>{cbn(kDrop, CBN_SELENDCANCEL), cbn(kDrop, CBN_KILLFOCUS)}));
}

// A disabled combo box does not open, and disabling an open one closes it.
TEST_F(Combos, DisabledComboBoxesStayClosed) {
  HWND combo = ctl(kList);
  SetFocus(ctl(kButton));  // so that nothing closes it but disabling
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  rec_.log.clear();
  EnableWindow(combo, FALSE);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(commands_of(kList), (std::vector<std::string>{cbn(kList, CBN_SELENDCANCEL), cbn(kList, CBN_CLOSEUP)}));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EnableWindow(combo, TRUE);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EnableWindow(combo, TRUE);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "enabling again leaves it open";
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// A drop-down list opens from a click anywhere; a drop-down combo box with an
// edit only from its button, from the button's first column on.
TEST_F(Combos, ClicksThatOpenTheList) {
  const auto opens = [&](int id, int x) {
    HWND combo = ctl(id);
    RECT c{};
    GetClientRect(combo, &c);
    SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, c.bottom / 2));
    SendMessageW(combo, WM_LBUTTONUP, 0, MAKELPARAM(x, c.bottom / 2));
    const bool open = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (open) SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    return open;
  };
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(ctl(kDrop), &info));
  EXPECT_TRUE(opens(kList, 1));
  EXPECT_FALSE(opens(kDrop, 1));
  EXPECT_FALSE(opens(kDrop, info.rcButton.left - 1));
  EXPECT_TRUE(opens(kDrop, info.rcButton.left));
}

// Only a simple combo box, whose list is always there, tells double clicks.
TEST_F(Combos, ADoubleClickInASimpleListIsTold) {
  for (int id : {kSimple, kList}) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(ctl(id), &info));
    SendMessageW(info.hwndList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
  }
  EXPECT_EQ(rec_.log.starting(cbn(kSimple, CBN_DBLCLK)).size(), 1u);
  EXPECT_TRUE(rec_.log.starting(cbn(kList, CBN_DBLCLK)).empty());
}

// However short the combo box was made, its list shows one item.
TEST_F(Combos, AShortComboBoxStillListsAnItem) {
  DestroyWindow(dlg_);
  open({item(u"ComboBox", kList, WS_TABSTOP | CBS_DROPDOWNLIST, 5, 5, 80, 8)});
  RECT dropped{};
  SendMessageW(ctl(kList), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, SendMessageW(ctl(kList), CB_GETITEMHEIGHT, 0, 0) + 2);
}

// A drop-down list shows its selected item in its field, two pixels in from
// the field's sides.
TEST_F(Combos, TheFieldShowsTheSelectionInsideItsSides) {
  // The field is painted with the colours the dialog gives edits.
  rec_.colours = true;
  rec_.log.clear();
  InvalidateRect(ctl(kList), nullptr, TRUE);
  platform::pump_messages();
  EXPECT_FALSE(rec_.log.starting("CTLCOLOREDIT " + std::to_string(kList)).empty());
  rec_.colours = false;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(ctl(kList), &info));
  auto first = platform::drawn_texts(ctl(kList));
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u) << "the first item is shown as any other";
  EXPECT_EQ((*first)[0].text, u"Letter");
  // A long item is cut at the same distance from the right side.
  SendMessageW(ctl(kList), CB_SETCURSEL,
               SendMessageW(ctl(kList), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter Extra Transverse Long")), 0);
  auto texts = platform::drawn_texts(ctl(kList));
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), 1u);
  EXPECT_EQ((*texts)[0].text, u"Letter Extra Transverse Long");
  EXPECT_EQ((*texts)[0].cell.left, info.rcItem.left + 2);
  EXPECT_EQ((*texts)[0].shown.left, info.rcItem.left + 2);
  EXPECT_GT((*texts)[0].cell.right, info.rcItem.right);
  EXPECT_EQ((*texts)[0].shown.right, info.rcItem.right - 2);
}

// A combo box made outside a dialog template (no font comes after it) is
// as high as its closed form from the start, and the rest of the height it
// was made with is its list's; a simple combo box shows its list under its
// field.
TEST_F(Combos, AComboBoxMadeTallGivesTheRestToItsList) {
  for (const DWORD kind : {DWORD{CBS_DROPDOWNLIST}, DWORD{CBS_DROPDOWN}}) {
    SCOPED_TRACE(kind);
    HWND combo = CreateWindowExW(0, WC_COMBOBOXW, nullptr, WS_CHILD | WS_VISIBLE | kind, 10, 10, 100, 150, dlg_,
                                 reinterpret_cast<HMENU>(600), nullptr, nullptr);
    ASSERT_TRUE(combo);
    RECT w{}, dropped{};
    GetWindowRect(combo, &w);
    EXPECT_EQ(w.bottom - w.top, closed_height(combo));
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 150 - closed_height(combo));
    DestroyWindow(combo);
  }
  HWND simple = CreateWindowExW(0, WC_COMBOBOXW, nullptr, WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 10, 10, 100, 150, dlg_,
                                reinterpret_cast<HMENU>(600), nullptr, nullptr);
  ASSERT_TRUE(simple);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(simple, &info));
  RECT combo{}, list{};
  GetWindowRect(simple, &combo);
  GetWindowRect(info.hwndList, &list);
  EXPECT_EQ(combo.bottom - combo.top, 150);
  EXPECT_EQ(list.top - combo.top, closed_height(simple));
  EXPECT_EQ(list.bottom, combo.bottom);
  DestroyWindow(simple);
}

// A font given later sizes the field of a combo box that draws its field
// (and with it the closed height and the edit); an owner-drawn field keeps
// the height its owner measured.
TEST_F(Combos, ANewFontSizesTheFieldsTheComboBoxDraws) {
  const auto line_of = [](HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<LRESULT>(tm.tmHeight);
  };
  const auto field = [&](int id) { return SendMessageW(ctl(id), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0); };
  auto* dialog_font = reinterpret_cast<HFONT>(SendMessageW(dlg_, WM_GETFONT, 0, 0));
  const LRESULT margin = field(kList) - line_of(dialog_font);
  const LRESULT owner_field = field(kOwner);
  UniqueHFont big(CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Liberation Sans"));
  ASSERT_GT(line_of(big.get()), line_of(dialog_font));
  for (int id : {kList, kDrop, kOwner}) SendMessageW(ctl(id), WM_SETFONT, reinterpret_cast<WPARAM>(big.get()), FALSE);
  for (int id : {kList, kDrop}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(field(id), line_of(big.get()) + margin);
    RECT w{};
    GetWindowRect(ctl(id), &w);
    EXPECT_EQ(w.bottom - w.top, closed_height(ctl(id)));
  }
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(ctl(kDrop), &info));
  RECT edit{};
  GetClientRect(info.hwndItem, &edit);
  EXPECT_EQ(edit.bottom, field(kDrop)) << "the edit fills the field";
  EXPECT_EQ(field(kOwner), owner_field);
  for (int id : {kList, kDrop, kOwner}) SendMessageW(ctl(id), WM_SETFONT, reinterpret_cast<WPARAM>(dialog_font), FALSE);
}

// The edit of a combo box takes the combo box's case styles.
TEST_F(Combos, CaseStylesReachTheEdit) {
  const struct {
    DWORD style;
    std::u16string_view shown;
  } cases[] = {{0, u"Letter A4"}, {CBS_LOWERCASE, u"letter a4"}, {CBS_UPPERCASE, u"LETTER A4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND combo = CreateWindowExW(0, WC_COMBOBOXW, nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | c.style, 10, 10, 100,
                                 80, dlg_, reinterpret_cast<HMENU>(600), nullptr, nullptr);
    ASSERT_TRUE(combo);
    ASSERT_TRUE(script::type_text(combo, u"Letter A4"));
    EXPECT_EQ(script::text(combo), c.shown);
    DestroyWindow(combo);
  }
}

// An owner may measure more than a field or an item can be: both stop at
// 255 pixels.
TEST_F(Combos, OwnerMeasuredHeightsStopAt255) {
  rec_.measure_height = 300;
  HWND combo = CreateWindowExW(0, WC_COMBOBOXW, nullptr,
                               WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10,
                               100, 80, dlg_, reinterpret_cast<HMENU>(600), nullptr, nullptr);
  ASSERT_TRUE(combo);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 255);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 255);
  DestroyWindow(combo);
}

// The field of a focused drop-down list shows its item as a selected row:
// highlight text on the highlight; without the focus, plain window text.
TEST_F(Combos, AFocusedFieldShowsItsItemHighlighted) {
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  HWND combo = ctl(kList);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  const auto field_colours = [&] {
    std::set<uint32_t> seen;
    RECT w{};
    GetWindowRect(combo, &w);
    POINT origin{0, 0};
    ClientToScreen(combo, &origin);
    auto p = platform::render_window(combo);
    EXPECT_TRUE(p);
    if (!p) return seen;
    // Inside the focus frame round the field.
    for (int y = info.rcItem.top + 1; y < info.rcItem.bottom - 1; ++y)
      for (int x = info.rcItem.left + 1; x < info.rcItem.right - 1; ++x)
        seen.insert(p->at(origin.x - w.left + x, origin.y - w.top + y) & 0xFFFFFFu);
    return seen;
  };
  ASSERT_TRUE(script::focus(combo));
  const auto focused = field_colours();
  EXPECT_TRUE(focused.count(rgb(COLOR_HIGHLIGHT)));
  EXPECT_TRUE(focused.count(rgb(COLOR_HIGHLIGHTTEXT)));
  EXPECT_FALSE(focused.count(rgb(COLOR_WINDOWTEXT)));
  ASSERT_TRUE(script::focus(ctl(kButton)));
  const auto plain = field_colours();
  EXPECT_TRUE(plain.count(rgb(COLOR_WINDOWTEXT)));
  EXPECT_FALSE(plain.count(rgb(COLOR_HIGHLIGHT)));
}

WNDPROC g_combo_prev = nullptr;
int g_ctlcolor_seen = 0;
LRESULT combo_subclass(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORLISTBOX) ++g_ctlcolor_seen;
  return CallWindowProcW(g_combo_prev, h, msg, wp, lp);
}

TEST_F(Combos, OwnerDrawnCombosMeasureBeforeInitAndDrawTheirField) {
  // Measured while the dialog was built: the field (-1), then the items (0).
  // (SetUp cleared the log; the creation order is checked on a new dialog.)
  DestroyWindow(dlg_);
  rec_.log.clear();
  open({item(u"ComboBox", kOwner, WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 5, 5, 80, 60)});
  ASSERT_GE(rec_.log.lines.size(), 3u);
  EXPECT_EQ(rec_.log.lines[0], "MEASUREITEM 503 -1");
  EXPECT_EQ(rec_.log.lines[1], "MEASUREITEM 503 0");
  EXPECT_EQ(rec_.log.lines[2], "INITDIALOG");
  EXPECT_EQ(SendMessageW(ctl(kOwner), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  EXPECT_EQ(SendMessageW(ctl(kOwner), CB_GETITEMHEIGHT, 0, 0), 20);
  for (const char16_t* s : {u"one", u"two"}) SendMessageW(ctl(kOwner), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(ctl(kOwner), CB_SETITEMDATA, 1, 42);
  EXPECT_EQ(SendMessageW(ctl(kOwner), CB_GETITEMDATA, 1, 0), 42);
  SetFocus(nullptr);
  rec_.log.clear();
  UINT field_type = 0;
  rec_.on_draw = [&](const DRAWITEMSTRUCT& d) { field_type = d.CtlType; };
  SendMessageW(ctl(kOwner), CB_SETCURSEL, 1, 0);
  platform::pump_messages();
  rec_.on_draw = nullptr;
  EXPECT_EQ(field_type, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 503 1 " + std::to_string(ODA_DRAWENTIRE) + " " +
                                      std::to_string(ODS_COMBOBOXEDIT)}));
  // The field of the focused combo box shows the focus, until it opens.
  const auto field_draws = [&] {
    std::vector<std::string> out;
    for (const auto& l : rec_.log.starting("DRAWITEM 503 1 " + std::to_string(ODA_DRAWENTIRE) + " "))
      if (std::stoi(l.substr(l.rfind(' ') + 1)) & ODS_COMBOBOXEDIT) out.push_back(l);
    return out;
  };
  const std::string field = "DRAWITEM 503 1 " + std::to_string(ODA_DRAWENTIRE) + " ";
  SetFocus(ctl(kOwner));
  rec_.log.clear();
  InvalidateRect(ctl(kOwner), nullptr, TRUE);
  platform::pump_messages();
  EXPECT_EQ(field_draws(), (std::vector<std::string>{field + std::to_string(ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS)}));
  SendMessageW(ctl(kOwner), CB_SHOWDROPDOWN, TRUE, 0);
  rec_.log.clear();
  InvalidateRect(ctl(kOwner), nullptr, TRUE);
  platform::pump_messages();
  EXPECT_EQ(field_draws(), (std::vector<std::string>{field + std::to_string(ODS_COMBOBOXEDIT)}));
  SendMessageW(ctl(kOwner), CB_SHOWDROPDOWN, FALSE, 0);
  SetFocus(nullptr);
  // The open list paints its items for the combo box's owner and asks for
  // its colours through the combo box, where a subclass sees them.
  g_combo_prev = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(ctl(kOwner), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(combo_subclass)));
  g_ctlcolor_seen = 0;
  rec_.log.clear();
  HWND items_of = nullptr;
  rec_.on_draw = [&](const DRAWITEMSTRUCT& d) {
    if (!(d.itemState & ODS_COMBOBOXEDIT)) items_of = d.hwndItem;
  };
  ASSERT_TRUE(script::drop_down(ctl(kOwner)));
  rec_.on_draw = nullptr;
  EXPECT_EQ(items_of, ctl(kOwner)) << "the open list's items are drawn as the combo box's";
  EXPECT_GT(g_ctlcolor_seen, 0);
  EXPECT_FALSE(rec_.log.starting("CTLCOLORLISTBOX").empty());
  const auto items = rec_.log.starting("DRAWITEM 503 0 " + std::to_string(ODA_DRAWENTIRE));
  EXPECT_EQ(items.size(), 1u);
  ASSERT_TRUE(script::close_up(ctl(kOwner), false));
  SetWindowLongPtrW(ctl(kOwner), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_combo_prev));
  // Items with data are announced when they go with the dialog.
  rec_.log.clear();
  DestroyWindow(dlg_);
  EXPECT_EQ(rec_.log.starting("DELETEITEM"), (std::vector<std::string>{"DELETEITEM 503 1 42"}));
}

// The colours of a combo box's field and list are its parent's to choose; a
// combo box that stands alone has no one to ask and answers with no brush, so
// its parts keep the system's colours.
TEST_F(Combos, ColourRequestsOfTheFieldAndListGoToTheParentOrGetNoBrush) {
  HWND alone = CreateWindowExW(0, WC_COMBOBOXW, nullptr, WS_POPUP | CBS_DROPDOWN, 10, 10, 100, 150, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(alone);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(alone, &info));
  HDC dc = GetDC(alone);
  EXPECT_EQ(SendMessageW(alone, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(info.hwndItem)), 0);
  EXPECT_EQ(SendMessageW(alone, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(info.hwndList)),
            0);
  ReleaseDC(alone, dc);
  DestroyWindow(alone);
  rec_.colours = true;
  HDC cdc = GetDC(ctl(kDrop));
  SendMessageW(ctl(kDrop), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(cdc), 0);
  ReleaseDC(ctl(kDrop), cdc);
  EXPECT_FALSE(rec_.log.starting("CTLCOLOREDIT").empty()) << "the request reached the dialog";
}

}  // namespace
}  // namespace windows_test
