// Edits: what typing and setting text tell the dialog, limits, selection,
// read-only, password, number-only and multi-line forms.
#include "window_fixture.h"

#include <algorithm>

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kEdit = 300, kLimited = 301, kReadOnly = 302, kPassword = 303, kNumber = 304, kMulti = 305,
              kUpper = 306, kButton = 307;

const std::string kUpdate = std::to_string(EN_UPDATE);
const std::string kChange = std::to_string(EN_CHANGE);

class Edits : public RecordedDialog {
 protected:
  void SetUp() override {
    RecordedDialog::SetUp();
    open({
        item(u"Edit", kEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 5, 5, 80, 12),
        item(u"Edit", kLimited, WS_TABSTOP | WS_BORDER, 5, 20, 80, 12),
        item(u"Edit", kReadOnly, WS_TABSTOP | ES_READONLY, 5, 35, 80, 12, u"fixed"),
        item(u"Edit", kPassword, WS_TABSTOP | ES_PASSWORD, 5, 50, 80, 12),
        item(u"Edit", kNumber, WS_TABSTOP | ES_NUMBER, 5, 65, 80, 12),
        item(u"Edit", kMulti, WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 90, 5, 80, 40),
        item(u"Edit", kUpper, WS_TABSTOP | ES_UPPERCASE, 90, 50, 80, 12),
        item(u"Button", kButton, WS_TABSTOP | BS_PUSHBUTTON, 90, 70, 40, 14, u"Go"),
        item(u"Button", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 100, 50, 14, u"OK"),
    });
    rec_.log.clear();
  }
  std::u16string text(int id) const { return script::text(ctl(id)); }
  std::string line(int id, const std::string& code) const { return "COMMAND " + std::to_string(id) + " " + code; }
};

TEST_F(Edits, TypingSendsUpdateThenChangeForEachCharacter) {
  // The dialog gave the first edit the focus when it opened.
  ASSERT_EQ(GetFocus(), ctl(kEdit));
  ASSERT_TRUE(script::type_text(dlg_, kEdit, u"ab"));
  EXPECT_EQ(text(kEdit), u"ab");
  EXPECT_EQ(commands_of(kEdit), (std::vector<std::string>{line(kEdit, kUpdate), line(kEdit, kChange),
                                                          line(kEdit, kUpdate), line(kEdit, kChange)}));
  EXPECT_TRUE(SendMessageW(ctl(kEdit), EM_GETMODIFY, 0, 0));
  // Backspace and Delete edit at the caret; each change is told the same way.
  rec_.log.clear();
  ASSERT_TRUE(script::press_key(dlg_, kEdit, VK_BACK));
  EXPECT_EQ(text(kEdit), u"a");
  ASSERT_TRUE(script::press_key(nullptr, VK_HOME));
  ASSERT_TRUE(script::press_key(nullptr, VK_DELETE));
  EXPECT_EQ(text(kEdit), u"");
  EXPECT_EQ(commands_of(kEdit).size(), 4u);
  // A character beyond the basic plane comes as two WM_CHARs and goes into
  // the text as one keystroke: no notification ever sees half of it, and a
  // second half alone is no character.
  rec_.log.clear();
  ASSERT_TRUE(script::type_text(dlg_, kEdit, u"A\U0001F600B"));
  EXPECT_EQ(text(kEdit), u"A\U0001F600B");
  EXPECT_EQ(commands_of(kEdit).size(), 6u);
  ASSERT_TRUE(script::type_text(dlg_, kEdit, std::u16string(1, char16_t{0xDE00})));
  EXPECT_EQ(text(kEdit), u"A\U0001F600B");
}

TEST_F(Edits, SetTextNotifiesSingleLineEditsOnly) {
  SetDlgItemTextW(dlg_, kEdit, u"new");
  SetDlgItemTextW(dlg_, kMulti, u"one\r\ntwo");
  EXPECT_EQ(rec_.log.lines, (std::vector<std::string>{line(kEdit, kUpdate), line(kEdit, kChange)}));
  EXPECT_FALSE(SendMessageW(ctl(kEdit), EM_GETMODIFY, 0, 0));
  EXPECT_EQ(SendMessageW(ctl(kMulti), EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(ctl(kMulti), EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageW(ctl(kMulti), EM_LINELENGTH, 6, 0), 3);
}

TEST_F(Edits, LimitStopsTypingAndCutsReplacements) {
  EXPECT_EQ(SendMessageW(ctl(kLimited), EM_GETLIMITTEXT, 0, 0), 32767) << "before any limit is set";
  SendMessageW(ctl(kLimited), EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(ctl(kLimited), EM_GETLIMITTEXT, 0, 0), 3);
  ASSERT_TRUE(script::type_text(dlg_, kLimited, u"abcd"));
  EXPECT_EQ(text(kLimited), u"abc");
  const auto cmds = commands_of(kLimited);
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.back(), line(kLimited, std::to_string(EN_MAXTEXT)));
  // Typing over a selection counts what the selection frees.
  SendMessageW(ctl(kLimited), EM_SETSEL, 1, 2);
  ASSERT_TRUE(script::type_text(dlg_, kLimited, u"X"));
  EXPECT_EQ(text(kLimited), u"aXc");
  SendMessageW(ctl(kLimited), EM_SETSEL, 3, 3);
  SendMessageW(ctl(kLimited), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"zz"));
  EXPECT_EQ(text(kLimited), u"aXc");
  SendMessageW(ctl(kLimited), EM_SETSEL, 0, 1);
  SendMessageW(ctl(kLimited), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"12345"));
  EXPECT_EQ(text(kLimited), u"1Xc");
  // A program may set a longer text than the user may type.
  SetDlgItemTextW(dlg_, kLimited, u"longer text");
  EXPECT_EQ(text(kLimited), u"longer text");
  DWORD a = 0, b = 0;
  SendMessageW(ctl(kLimited), EM_SETSEL, 2, -1);
  EXPECT_EQ(SendMessageW(ctl(kLimited), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b)),
            MAKELONG(2, 11));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 11u);
}

// Tab stops belong to multi-line edits; the text after a tab starts at the
// next stop (in dialog units of the edit's dialog).
TEST_F(Edits, TabStopsPlaceTheTextAfterATab) {
  int stop = 8;  // wider than "a"
  EXPECT_EQ(SendMessageW(ctl(kEdit), EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), FALSE);
  EXPECT_EQ(SendMessageW(ctl(kMulti), EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), TRUE);
  SetWindowTextW(ctl(kMulti), u"a\tb");
  // The rightmost dark column: the end of "b".
  auto right_edge = [&] {
    auto pixels = platform::render_window(ctl(kMulti));
    EXPECT_TRUE(pixels);
    int edge = -1;
    for (int y = 0; pixels && y < pixels->height; ++y)
      for (int x = 0; x < pixels->width; ++x)
        if ((pixels->at(x, y) & 0xFF) < 0x60 && ((pixels->at(x, y) >> 8) & 0xFF) < 0x60) edge = std::max(edge, x);
    return edge;
  };
  const int near_stop = right_edge();
  stop = 40;
  ASSERT_EQ(SendMessageW(ctl(kMulti), EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)), TRUE);
  const int far_stop = right_edge();
  RECT forty{0, 0, 40, 0}, eight{0, 0, 8, 0};
  MapDialogRect(dlg_, &forty);
  MapDialogRect(dlg_, &eight);
  EXPECT_GT(near_stop, 0);
  EXPECT_EQ(far_stop - near_stop, (forty.right - forty.left) - (eight.right - eight.left));
}

// The focused edit shows its caret, one pixel wide, after its text; an
// edit without the focus shows none.
TEST_F(Edits, OnlyTheFocusedEditShowsItsCaretAfterItsText) {
  SetWindowTextW(ctl(kEdit), u"ab");
  ASSERT_TRUE(script::focus(ctl(kButton)));
  const auto unfocused = platform::render_window(ctl(kEdit));
  ASSERT_TRUE(script::focus(ctl(kEdit)));
  const auto focused = platform::render_window(ctl(kEdit));
  ASSERT_TRUE(unfocused && focused);
  std::vector<int> columns;  // where the two differ
  int ink = -1;              // the rightmost dark column of the text
  for (int y = 0; y < focused->height; ++y)
    for (int x = 0; x < focused->width; ++x) {
      const uint32_t p = unfocused->at(x, y);
      const bool inside = x >= 4 && x < focused->width - 4 && y >= 4 && y < focused->height - 4;  // not the border
      if (inside && (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60) ink = std::max(ink, x);
      if (focused->at(x, y) != p && std::find(columns.begin(), columns.end(), x) == columns.end()) columns.push_back(x);
    }
  ASSERT_GE(ink, 4) << "the text shows";
  ASSERT_EQ(columns.size(), 1u) << "a caret one pixel wide";
  EXPECT_GT(columns[0], ink) << "after the text";
}

TEST_F(Edits, ReadOnlyPasswordNumberAndCaseForms) {
  ASSERT_TRUE(script::type_text(dlg_, kReadOnly, u"x"));
  EXPECT_EQ(text(kReadOnly), u"fixed");
  EXPECT_TRUE(script::replace_text(dlg_, kPassword, u"s3cret"));
  char16_t typed[16] = {};
  GetWindowTextW(ctl(kPassword), typed, 16);
  EXPECT_EQ(std::u16string_view(typed), u"s3cret");
  EXPECT_EQ(text(kPassword), std::u16string(6, u'\u25CF')) << "a script reads the mask";
  EXPECT_EQ(SendMessageW(ctl(kPassword), EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
  SendMessageW(ctl(kPassword), EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_FALSE(GetWindowLongPtrW(ctl(kPassword), GWL_STYLE) & ES_PASSWORD);
  ASSERT_TRUE(script::type_text(dlg_, kNumber, u"1a2-39"));
  EXPECT_EQ(text(kNumber), u"1239");
  ASSERT_TRUE(script::type_text(dlg_, kUpper, u"abc"));
  EXPECT_EQ(text(kUpper), u"ABC");
  SendMessageW(ctl(kReadOnly), EM_SETREADONLY, FALSE, 0);
  ASSERT_TRUE(script::replace_text(dlg_, kReadOnly, u"free"));
  EXPECT_EQ(text(kReadOnly), u"free");
}

TEST_F(Edits, LeavingAnEditTellsKillFocusBeforeTheClick) {
  ASSERT_TRUE(script::type_text(dlg_, kEdit, u"1"));
  rec_.log.clear();
  ASSERT_TRUE(script::click(dlg_, kButton));
  EXPECT_EQ(rec_.log.lines, (std::vector<std::string>{line(kEdit, std::to_string(EN_KILLFOCUS)), "COMMAND 307 0"}));
}

TEST_F(Edits, EnterBelongsToMultiLineEditsThatWantIt) {
  ASSERT_TRUE(script::type_text(dlg_, kMulti, u"a"));
  ASSERT_TRUE(script::press_key(nullptr, VK_RETURN));
  ASSERT_TRUE(script::type_text(dlg_, kMulti, u"b"));
  EXPECT_EQ(text(kMulti), u"a\r\nb");
  EXPECT_TRUE(rec_.log.starting("COMMAND 1 ").empty());
  // In a single-line edit Enter is the dialog's: the default button.
  ASSERT_TRUE(script::press_key(dlg_, kEdit, VK_RETURN));
  EXPECT_EQ(rec_.log.starting("COMMAND 1 "), (std::vector<std::string>{"COMMAND 1 0"}));
  EXPECT_EQ(text(kEdit), u"");
}

TEST_F(Edits, KeysInAPlainEditReachWhereTheOsSendsThem) {
  // Arrows are the edit's own (they move the caret, never the focus); Enter
  // is the dialog's default button; neither goes anywhere else.
  const struct {
    const char* name;
    int vk;
    DWORD caret;                    // after the key, from the end of "abc"
    std::vector<std::string> dialog;  // commands the dialog receives
  } rows[] = {
      {"left", VK_LEFT, 2, {}},
      {"right at the end", VK_RIGHT, 3, {}},
      {"up", VK_UP, 3, {}},
      {"down", VK_DOWN, 3, {}},
      {"home", VK_HOME, 0, {}},
      {"enter", VK_RETURN, 3, {"COMMAND 1 0"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetWindowTextW(ctl(kEdit), u"abc");
    ASSERT_TRUE(script::press_key(dlg_, kEdit, VK_END));
    rec_.log.clear();
    ASSERT_TRUE(script::press_key(nullptr, r.vk));
    EXPECT_EQ(GetFocus(), ctl(kEdit));
    DWORD start = 0, end = 0;
    SendMessageW(ctl(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, r.caret);
    EXPECT_EQ(rec_.log.starting("COMMAND "), r.dialog);
    EXPECT_EQ(text(kEdit), u"abc");
  }
  // From the start, Right moves on by one character.
  ASSERT_TRUE(script::press_key(nullptr, VK_HOME));
  ASSERT_TRUE(script::press_key(nullptr, VK_RIGHT));
  EXPECT_EQ(SendMessageW(ctl(kEdit), EM_GETSEL, 0, 0), MAKELRESULT(1, 1));
}

DWORD caret(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return end;
}

// Backspace at the start, Delete at the end and arrows at either end of the
// text change nothing and tell nothing.
TEST_F(Edits, KeysAtTheEndsOfTheTextChangeNothing) {
  HWND edit = ctl(kEdit);
  SetWindowTextW(edit, u"a b");
  ASSERT_TRUE(script::focus(edit));
  rec_.log.clear();
  const struct {
    int vk;
    DWORD caret;
  } steps[] = {{VK_HOME, 0}, {VK_BACK, 0}, {VK_LEFT, 0}, {VK_END, 3}, {VK_DELETE, 3}, {VK_RIGHT, 3}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.vk);
    ASSERT_TRUE(script::press_key(nullptr, step.vk));
    EXPECT_EQ(caret(edit), step.caret);
  }
  EXPECT_EQ(text(kEdit), u"a b");
  EXPECT_TRUE(commands_of(kEdit).empty());
}

// In a multi-line edit a line break (CR LF) goes as one character, and the
// line messages count in lines of it.
TEST_F(Edits, LineBreaksOfMultiLineEdits) {
  HWND edit = ctl(kMulti);
  ASSERT_TRUE(script::focus(edit));
  SetWindowTextW(edit, u"one\r\nthree");
  SendMessageW(edit, EM_SETSEL, 5, 5);
  ASSERT_TRUE(script::press_key(nullptr, VK_BACK));
  EXPECT_EQ(text(kMulti), u"onethree");
  SetWindowTextW(edit, u"one\r\nthree");
  SendMessageW(edit, EM_SETSEL, 3, 3);
  ASSERT_TRUE(script::press_key(nullptr, VK_DELETE));
  EXPECT_EQ(text(kMulti), u"onethree");
  SetWindowTextW(edit, u"one\r\nthree");
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 5, 0), 5) << "the first character of the second line";
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 2, 0), -1);
  SendMessageW(edit, EM_SETSEL, 7, 7);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 5) << "the caret's line";
  EXPECT_EQ(SendMessageW(ctl(kEdit), EM_GETLINECOUNT, 0, 0), 1);
  // A single-line edit is one line, whatever it holds.
  SetWindowTextW(ctl(kEdit), u"ab\r\ncd");
  EXPECT_EQ(SendMessageW(ctl(kEdit), EM_LINEINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessageW(ctl(kEdit), EM_LINELENGTH, 0, 0), 6);
  SetWindowTextW(edit, u"");
  ASSERT_TRUE(script::type_text(edit, u"a\tb c"));
  EXPECT_EQ(text(kMulti), u"a\tb c");
}

// EM_SETSEL takes its ends in either order (-1 for the end of the text);
// WM_CLEAR takes the selection out unless read-only; new text and a click
// put the caret at the start and at the end; EM_REPLACESEL puts in what fits.
TEST_F(Edits, SelectionAndReplacingByMessage) {
  HWND edit = ctl(kEdit);
  SetWindowTextW(edit, u"abc");
  SendMessageW(edit, EM_SETSEL, 2, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 2));
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(text(kEdit), u"c");
  SendMessageW(ctl(kReadOnly), EM_SETSEL, 0, -1);
  SendMessageW(ctl(kReadOnly), WM_CLEAR, 0, 0);
  EXPECT_EQ(text(kReadOnly), u"fixed");
  SendMessageW(edit, EM_SETSEL, 0, 1);
  SetWindowTextW(edit, u"abc");
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 0));
  SendMessageW(edit, EM_SETSEL, 0, 1);
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(3, 3));
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"12345"));
  EXPECT_EQ(text(kEdit), u"abc12");
}

// Ctrl+A selects the whole text, to be typed over.
TEST_F(Edits, CtrlASelectsAllToTypeOver) {
  HWND edit = ctl(kEdit);
  SetWindowTextW(edit, u"abc");
  ASSERT_TRUE(script::focus(edit));
  SendMessageW(edit, WM_CHAR, 1, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(0, 3));
  ASSERT_TRUE(script::type_text(edit, u"x"));
  EXPECT_EQ(text(kEdit), u"x");
}

// What changes the edit's look shows at once: it asks to be painted again.
TEST_F(Edits, ChangesToTheLookAskForAPaint) {
  const struct {
    const char* name;
    int id;
    UINT msg;
    WPARAM wp;
  } rows[] = {
      {"a typed character", kEdit, WM_CHAR, 'x'},
      {"a new mask", kPassword, EM_SETPASSWORDCHAR, '*'},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    platform::pump_messages();
    RECT u{};
    ASSERT_FALSE(GetUpdateRect(ctl(r.id), &u, FALSE));
    SendMessageW(ctl(r.id), r.msg, r.wp, 0);
    EXPECT_TRUE(GetUpdateRect(ctl(r.id), &u, FALSE));
  }
}

// Read-only and the mask set by message; WM_SETTEXT clears the modified
// flag.
TEST_F(Edits, FormsSetByMessage) {
  SendMessageW(ctl(kEdit), EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongPtrW(ctl(kEdit), GWL_STYLE) & ES_READONLY);
  ASSERT_TRUE(script::type_text(ctl(kEdit), u"x"));
  EXPECT_EQ(text(kEdit), u"");
  EXPECT_EQ(SendMessageW(ctl(kMulti), EM_SETPASSWORDCHAR, '*', 0), 0);
  EXPECT_EQ(SendMessageW(ctl(kMulti), EM_GETPASSWORDCHAR, 0, 0), 0) << "multi-line edits show their text";
  EXPECT_FALSE(GetWindowLongPtrW(ctl(kMulti), GWL_STYLE) & ES_PASSWORD);
  ASSERT_TRUE(script::type_text(ctl(kPassword), u"a"));
  EXPECT_TRUE(SendMessageW(ctl(kPassword), EM_GETMODIFY, 0, 0));
  SetWindowTextW(ctl(kPassword), u"set");
  EXPECT_FALSE(SendMessageW(ctl(kPassword), EM_GETMODIFY, 0, 0));
  // Drawn, a character beyond the basic plane is one bullet like any other.
  SetFocus(nullptr);
  const auto picture = [&](const char16_t* t) {
    SetWindowTextW(ctl(kPassword), t);
    auto p = platform::render_window(ctl(kPassword));
    EXPECT_TRUE(p);
    return p ? p->argb : std::vector<uint32_t>{};
  };
  EXPECT_EQ(picture(u"a\U0001F600"), picture(u"ab"));
  EXPECT_NE(picture(u"abc"), picture(u"ab"));
}

// A multi-line edit without ES_WANTRETURN leaves Enter to the dialog; a
// lower-case edit turns what is typed to lower case.
TEST_F(Edits, EnterWithoutWantReturnAndLowerCase) {
  DestroyWindow(dlg_);
  open({item(u"Edit", kMulti, WS_TABSTOP | ES_MULTILINE, 5, 5, 80, 40),
        item(u"Edit", kUpper, WS_TABSTOP | ES_LOWERCASE, 5, 50, 80, 12)});
  rec_.log.clear();
  ASSERT_TRUE(script::type_text(ctl(kMulti), u"a"));
  ASSERT_TRUE(script::press_key(nullptr, VK_RETURN));
  EXPECT_EQ(text(kMulti), u"a");
  EXPECT_EQ(rec_.log.starting("COMMAND 1 "), (std::vector<std::string>{"COMMAND 1 0"}));
  ASSERT_TRUE(script::type_text(ctl(kUpper), u"AbC"));
  EXPECT_EQ(text(kUpper), u"abc");
}

// An edit the user can type in asks its dialog for edit colours; a read-only
// or disabled one is greyed as statics are, and asks for their colours.
TEST_F(Edits, ReadOnlyAndDisabledEditsAskForStaticColours) {
  EnableWindow(ctl(kNumber), FALSE);
  rec_.colours = true;
  rec_.log.clear();
  for (int id : {kEdit, kReadOnly, kNumber}) InvalidateRect(ctl(id), nullptr, TRUE);
  platform::pump_messages();
  const auto& l = rec_.log.lines;
  auto saw = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
  EXPECT_TRUE(saw("CTLCOLOREDIT 300"));
  EXPECT_TRUE(saw("CTLCOLORSTATIC 302")) << "enabled, read-only";
  EXPECT_TRUE(saw("CTLCOLORSTATIC 304")) << "disabled";
  EXPECT_FALSE(saw("CTLCOLOREDIT 302"));
  EXPECT_FALSE(saw("CTLCOLOREDIT 304"));
  EXPECT_FALSE(saw("CTLCOLORSTATIC 300"));
}

}  // namespace
}  // namespace windows_test
