// The scripted user: reach, reading, help, text scripts and modal policies.
#include "window_fixture.h"

#include <platform/msgbox.h>
#include <platform/snapshot.h>

#include <unistd.h>

#include <filesystem>

namespace windows_test {
namespace {

namespace script = platform::script;

// Drives modal dialogs the way a user would and checks what the dialog, its controls and the
// scripting calls report back. A test first queues a callback or a text script, then run() opens
// the dialog, the queued step acts on it while it is open, and the code passed to EndDialog comes
// back as the result of run(). Queueing must come before run(), because run() blocks until the
// dialog has ended. One dialog procedure serves both the outer dialog and the one nested in it, so
// results travel from the inner dialog into the outer edit box. Window procedures log what they
// receive in static lists or through a global pointer, which the tests clear or set before they
// measure.
constexpr int kEdit = 600, kCombo = 601, kCheck = 602, kOpen = 603, kHiddenEdit = 604, kList = 605, kAsk = 606,
              kSecret = 607;

// Builds the same control set for the outer and the nested dialog. The ids are written as plain
// numbers in the text scripts, such as 601 for the combo box and 603 for the button that opens the
// nested dialog, so a change to the constants must be carried into those strings.
std::vector<platform::DialogItem> items() {
  return {
      item(u"Edit", kEdit, WS_TABSTOP | WS_BORDER, 5, 5, 80, 12, u"1"),
      item(u"ComboBox", kCombo, WS_TABSTOP | CBS_DROPDOWNLIST, 5, 20, 80, 60),
      item(u"Button", kCheck, WS_TABSTOP | BS_AUTOCHECKBOX, 5, 40, 80, 10, u"Staple"),
      item(u"Button", kOpen, WS_TABSTOP | BS_PUSHBUTTON, 5, 55, 50, 14, u"More..."),
      item(u"Edit", kHiddenEdit, WS_TABSTOP, 5, 75, 80, 12),
      item(u"ListBox", kList, WS_TABSTOP | LBS_NOTIFY, 90, 5, 80, 40),
      item(u"Button", kAsk, WS_TABSTOP | BS_PUSHBUTTON, 90, 55, 50, 14, u"Ask"),
      item(u"Edit", kSecret, WS_TABSTOP | WS_BORDER | ES_PASSWORD, 90, 75, 80, 12),
      item(u"Button", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 100, 50, 14, u"OK"),
      item(u"Button", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 145, 100, 50, 14, u"Cancel"),
  };
}

// The notifications the combo box sent, in order.
std::vector<WORD>& combo_notes() {
  // The list lives as long as the process and is shared by the outer and nested dialogs. A test
  // that compares it has to clear it just before the actions it wants to see.
  static std::vector<WORD> notes;
  return notes;
}

// Fills the controls, opens a nested dialog from kOpen, asks a Yes/No question
// from kAsk (its answer into the edit), ends with the button's id (OK: the
// combo selection plus 10 as well).
INT_PTR CALLBACK scripted_dialog(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  // This only records and then falls through. Combo box notification codes are not zero while
  // BN_CLICKED is, so the same message does not enter the button switch below.
  if (msg == WM_COMMAND && LOWORD(wp) == kCombo) combo_notes().push_back(HIWORD(wp));
  if (msg == WM_INITDIALOG) {
    // The combo box has no sort style, so the order here fixes the indexes: None is 0, Top Left is
    // 1 and Two Left is 2. The expected dialog results depend on them.
    for (const char16_t* s : {u"None", u"Top Left", u"Two Left"})
      SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 0, 0);
    // One entry gives index 0 something to name, so a refused deselect is about the disabled list
    // and not about a missing item.
    SendDlgItemMessageW(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 1"));
    // The control stays in the dialog but out of sight, which lets a test tell "exists but cannot
    // be reached" from "no such id".
    ShowWindow(GetDlgItem(dlg, kHiddenEdit), SW_HIDE);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    switch (LOWORD(wp)) {
      // The offset keeps an OK result apart from IDCANCEL, which is 2: with Two Left selected the
      // dialog ends with 10 + 2 = 12, with nothing changed it ends with 10.
      case IDOK: EndDialog(dlg, 10 + SendDlgItemMessageW(dlg, kCombo, CB_GETCURSEL, 0, 0)); return TRUE;
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      // The nested dialog runs on this same procedure, and the call does not return until it has
      // ended. A script therefore has to queue what the nested dialog should do before it clicks
      // this button. The template bytes are a local here, so the outer dialog's bytes_ stays
      // untouched.
      case kOpen: {
        auto t = dialog(items());
        auto bytes = bytes_of(t);
        const INT_PTR r = DialogBoxIndirectParamW(nullptr, as_template(bytes), dlg, scripted_dialog, 0);
        // The nested result becomes text a script can read: 12 after OK with the third entry, 2
        // after Cancel.
        SetDlgItemInt(dlg, kEdit, static_cast<UINT>(r), TRUE);
        return TRUE;
      }
      case kAsk:
        // The box's answer is written as its number, so Yes reads as 6 and No as 7. It overwrites
        // whatever the edit held, including a nested dialog's result.
        SetDlgItemInt(dlg, kEdit, static_cast<UINT>(MessageBoxW(dlg, u"Staple?", u"Question", MB_YESNO)), TRUE);
        return TRUE;
      // Clicks on the check box and on controls the tests add themselves end up here and are left
      // to the default handling.
      default: return FALSE;
    }
  }
  return FALSE;
}

// Holds the template for the dialog under test and opens it. Tests that need a modeless dialog
// fill bytes_ themselves and create the window without run().
class Scripts : public WindowTest {
 protected:
  // Blocks until the dialog has ended and returns its end code. It can be called repeatedly in one
  // test, since each call rebuilds the template. A dialog that its script leaves open still ends,
  // with IDCANCEL, so a failed ASSERT inside a callback does not hang the run.
  INT_PTR run() {
    bytes_ = bytes_of(dialog(items()));
    return DialogBoxIndirectParamW(nullptr, as_template(bytes_), nullptr, scripted_dialog, 0);
  }
  std::vector<std::byte> bytes_;
};

// Refusals come in three kinds, each with its own code: the control is hidden or disabled, the id
// does not exist, or the control is reachable but lacks the wanted entry.
TEST_F(Scripts, UsersCannotReachHiddenOrDisabledControls) {
  script::queue_dialog_script([](const script::ModalDialog& d) {
    EnableWindow(GetDlgItem(d.dialog, kCheck), FALSE);
    EnableWindow(GetDlgItem(d.dialog, kList), FALSE);
    // The actions run while this array is being initialised, in row order. The loop below only
    // inspects the stored results, so both controls must already be disabled at this point.
    const struct {
      const char* name;
      Status status;
    } rows[] = {
        {"deselect in disabled", script::deselect_index(GetDlgItem(d.dialog, kList), 0)},
        {"type into hidden", script::type_text(d.dialog, kHiddenEdit, u"x")},
        {"click disabled", script::click(d.dialog, kCheck)},
        {"check disabled", script::set_check(d.dialog, kCheck, BST_CHECKED)},
        {"focus hidden", script::focus(GetDlgItem(d.dialog, kHiddenEdit))},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.name);
      ASSERT_FALSE(r.status);
      EXPECT_EQ(r.status.error().code, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    }
    // A refusal must also leave no trace: the box is still unchecked and the hidden edit still
    // empty.
    EXPECT_EQ(IsDlgButtonChecked(d.dialog, kCheck), BST_UNCHECKED);
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kHiddenEdit)), u"");
    auto missing = script::click(d.dialog, 9999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, HRESULT_FROM_WIN32(ERROR_CONTROL_ID_NOT_FOUND));
    // The combo box is visible and enabled, so the only thing wrong is the text, and the code
    // differs from that of an unreachable control.
    auto absent = script::select_text(d.dialog, kCombo, u"Saddle");
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().code, HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  // A dialog left open would give IDCANCEL as well, so it is the check on the click above that
  // proves the button worked.
  EXPECT_EQ(run(), IDCANCEL);
}

// The mouse buttons a window of its program's own class got, with where.
std::vector<std::string>& presses() {
  static std::vector<std::string> seen;
  return seen;
}
// Logs the position from the message, which is relative to the window's own client area, and then
// lets the default procedure handle the message too.
LRESULT CALLBACK pressed_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
    presses().push_back((msg == WM_LBUTTONDOWN ? "down " : "up ") + std::to_string(GET_X_LPARAM(lp)) + " " +
                        std::to_string(GET_Y_LPARAM(lp)));
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A window of its program's own class, not a control, is clicked as the
// mouse clicks: pressed and released at its centre.
TEST_F(Scripts, ClickPressesAWindowOfAnOwnClassAtItsCentre) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = pressed_proc;
  wc.lpszClassName = u"TestPressedWindow";
  // Registering a name twice fails, which is why the test unregisters the class at its end, once
  // the dialog and its child window are gone.
  ASSERT_NE(RegisterClassExW(&wc), 0);
  presses().clear();
  script::queue_dialog_script([](const script::ModalDialog& d) {
    // The window is 40 wide and 20 high, so its centre is 20, 10 in its own coordinates. Its place
    // in the dialog, 10, 150, must not show up in the logged numbers.
    HWND w = CreateWindowExW(0, u"TestPressedWindow", nullptr, WS_CHILD | WS_VISIBLE, 10, 150, 40, 20, d.dialog,
                             reinterpret_cast<HMENU>(700), nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_TRUE(script::click(d.dialog, 700));
    EXPECT_EQ(presses(), (std::vector<std::string>{"down 20 10", "up 20 10"}));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run(), IDCANCEL);
  UnregisterClassW(u"TestPressedWindow", nullptr);
}

// Reads the dialog back through the script calls after each action. A state is a snapshot taken at
// the call, so it has to be fetched again once something else has been clicked.
TEST_F(Scripts, StateAndItemsReadWhatTheUserSees) {
  script::queue_dialog_script([](const script::ModalDialog& d) {
    EXPECT_EQ(d.caption, u"Test dialog");
    EXPECT_EQ(script::items(GetDlgItem(d.dialog, kCombo)),
              (std::vector<std::u16string>{u"None", u"Top Left", u"Two Left"}));
    // The lower-case text finds "Two Left", so the match ignores case. Selecting also gives the
    // combo box the focus, which the next check relies on.
    ASSERT_TRUE(script::select_text(d.dialog, kCombo, u"two left"));
    auto st = script::state(GetDlgItem(d.dialog, kCombo));
    EXPECT_TRUE(st.exists && st.visible && st.enabled && st.focused);
    EXPECT_EQ(st.selection, 2);
    EXPECT_EQ(st.class_name, u"ComboBox");
    EXPECT_EQ(st.text, u"Two Left");
    ASSERT_TRUE(script::set_check(d.dialog, kCheck, BST_CHECKED));
    EXPECT_FALSE(script::state(GetDlgItem(d.dialog, kCombo)).focused) << "the click took the focus";
    st = script::state(GetDlgItem(d.dialog, kCheck));
    EXPECT_EQ(st.check, BST_CHECKED);
    EXPECT_EQ(st.text, u"Staple");
    EXPECT_FALSE(script::state(GetDlgItem(d.dialog, kHiddenEdit)).visible);
    // A null window is a valid question with the answer "does not exist", not an error.
    EXPECT_FALSE(script::state(nullptr).exists);
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  // Index 2 was selected by text, so OK ends the dialog with 10 + 2.
  EXPECT_EQ(run(), 12);
}

// Uses a modeless dialog so the test can act on it directly, with no queued callback. Both
// requests are aimed at a child control, and the log shows that the dialog receives them along
// with that control's id.
TEST_F(Scripts, HelpAndContextMenuReachTheDialog) {
  bytes_ = bytes_of(dialog(items()));
  Recorder rec;
  g_recorder = &rec;
  HWND dlg = CreateDialogIndirectParamW(nullptr, as_template(bytes_), nullptr, recording_proc, 0);
  ShowWindow(dlg, SW_SHOW);
  ASSERT_TRUE(script::help(GetDlgItem(dlg, kCheck)));
  ASSERT_TRUE(script::context_menu(GetDlgItem(dlg, kEdit)));
  EXPECT_EQ(rec.log.starting("HELP"), (std::vector<std::string>{"HELP 602"}));
  EXPECT_EQ(rec.log.starting("CONTEXTMENU"), (std::vector<std::string>{"CONTEXTMENU 600"}));
  DestroyWindow(dlg);
}

// What a dialog does later (it posts to itself) when help is asked, the
// context menu key pressed or a list's selection changed, and the key
// strokes that reach the dialog window itself.
MessageLog* g_posted = nullptr;
INT_PTR CALLBACK posting_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Without a log there is nowhere to write, so the message is left to the default handling.
  if (!g_posted) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_HELP:
      g_posted->add(std::string("help, size ") +
                    (reinterpret_cast<const HELPINFO*>(lp)->cbSize == sizeof(HELPINFO) ? "right" : "wrong"));
      // The direct answer is logged first and the posted one only when the message queue is
      // processed. Seeing "posted 1" in the log therefore proves that the action waited for the
      // queue.
      PostMessageW(dlg, WM_APP, 1, 0);
      return TRUE;
    case WM_CONTEXTMENU: PostMessageW(dlg, WM_APP, 2, 0); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == 608 && HIWORD(wp) == LBN_SELCHANGE) PostMessageW(dlg, WM_APP, 3, 0);
      // Logs the cancel without destroying the window, so the key release that follows Escape
      // still has a window to reach.
      if (LOWORD(wp) == IDCANCEL) g_posted->add("cancel");
      return TRUE;
    case WM_APP: g_posted->add("posted " + std::to_string(wp)); return TRUE;
    // Returning FALSE lets the default handling continue, so logging the key changes nothing else.
    case WM_KEYUP: g_posted->add("key up " + std::to_string(wp)); return FALSE;
    default: return FALSE;
  }
}

// An action returns once what the dialog posted in answer has run, so the
// next step sees it; a key stroke with no focus goes to the active window,
// down and up, as the keyboard sends it.
TEST_F(Scripts, ActionsReturnOnceWhatTheDialogPostedHasRun) {
  MessageLog log;
  g_posted = &log;
  bytes_ = bytes_of(dialog(items()));
  HWND dlg = CreateDialogIndirectParamW(nullptr, as_template(bytes_), nullptr, posting_proc, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  HWND multi = CreateWindowExW(0, u"ListBox", nullptr, WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_MULTIPLESEL, 10, 150,
                               80, 40, dlg, reinterpret_cast<HMENU>(608), nullptr, nullptr);
  ASSERT_TRUE(multi);
  SendMessageW(multi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 1"));
  // Gives the deselect row something to undo. The selection change this causes posts a message as
  // well, and the clear at the start of each row drops its entry.
  ASSERT_TRUE(script::select_index(multi, 0));
  const struct {
    const char* name;
    // Each action is stored as a function and not called here, so it runs inside the loop after
    // the log has been cleared.
    std::function<Status()> act;
    std::vector<std::string> seen;
  } rows[] = {
      {"help", [&] { return script::help(GetDlgItem(dlg, kCheck)); }, {"help, size right", "posted 1"}},
      {"context menu", [&] { return script::context_menu(GetDlgItem(dlg, kEdit)); }, {"posted 2"}},
      {"deselect", [&] { return script::deselect_index(multi, 0); }, {"posted 3"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    log.clear();
    ASSERT_TRUE(r.act());
    EXPECT_EQ(log.lines, r.seen);
  }
  // With no control holding the focus, the key has to find the dialog through the active window.
  SetFocus(nullptr);
  log.clear();
  ASSERT_TRUE(script::press_key(nullptr, VK_ESCAPE));
  // The press arrives as the dialog's cancel command and the release as a plain key message, so
  // both halves of the stroke are seen, in that order.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"cancel", "key up " + std::to_string(VK_ESCAPE)}));
  DestroyWindow(dlg);
  // The log is a local of this test, so the global must not keep pointing to it afterwards.
  g_posted = nullptr;
}

// The dialog block is queued when the script reaches it and runs when "click 603" opens the nested
// dialog. Inside, index 2 is selected and OK ends it with 12, which the outer procedure writes
// into edit 600. The RETURN key then presses the outer default button with Top Left, index 1,
// selected, giving 11.
TEST_F(Scripts, TextScriptsDriveNestedModalDialogs) {
  std::string out;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    const auto s = script::run_script(d.dialog,
                                      "# choose, open the nested dialog, read back\n"
                                      "select 601 \"Top Left\"\n"
                                      "check 602 on\n"
                                      "dialog\n"
                                      "  select 601 2\n"
                                      "  set 600 \"abc\"\n"
                                      "  read 600\n"
                                      "  click 1\n"
                                      "end\n"
                                      "click 603\n"
                                      "read 600\n"
                                      "wait 50\n"
                                      "key 600 RETURN\n",
                                      out);
    EXPECT_TRUE(s) << (s ? "" : s.error().message);
  });
  EXPECT_EQ(run(), 11);
  // The first line was read inside the nested dialog and the second in the outer one, so both
  // write to the same output in the order they ran.
  EXPECT_EQ(out, "600: abc\n600: 12\n");
  const auto records = script::modal_records();
  // Records are added as dialogs end, so the nested one comes first although it opened last.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].result, 12);
  EXPECT_EQ(records[1].result, 11);
}

// Splits the script into several runs on one open dialog, so the state of the list between the
// steps can be checked. The list stays open from one run_script call to the next.
TEST_F(Scripts, TextScriptsOpenMoveInAndCloseADropDownList) {
  std::string out;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND combo = GetDlgItem(d.dialog, kCombo);
    auto s = script::run_script(d.dialog, "drop 601\nhover 601 2\n", out);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "the open list follows the mouse";
    // Drops the notifications from opening and hovering, so that the comparison below covers the
    // close alone.
    combo_notes().clear();
    s = script::run_script(d.dialog, "close 601 ok\n", out);
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(combo_notes(), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(script::text(combo), u"Two Left");
    combo_notes().clear();
    s = script::run_script(d.dialog, "drop 601\nhover 601 1\nclose 601 cancel\n", out);
    ASSERT_TRUE(s) << s.error().message;
    // This comparison covers the whole sequence, so it also shows that hovering sends no
    // notification of its own.
    EXPECT_EQ(combo_notes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  // The accepted entry was index 2, and the mouse then rested on index 1 before the cancel. A
  // result of 11 and not 12 shows that the cancel did not restore the earlier entry.
  EXPECT_EQ(run(), 11) << "Escape kept the entry the mouse rested on, as the list's own cancel does";
}

TEST_F(Scripts, TextScriptErrorsNameTheLineAndUnusedBlocksAreTakenBack) {
  // The rows share one dialog and their effects add up. The row for a closed list has to stay
  // ahead of those that use "drop 601", because they leave the list open.
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } rows[] = {
      {"unknown command", "click 600\njump 600\n", "script line 2: cannot read \"jump\""},
      {"missing control", "click 4242", "script line 1: no control with id 4242"},
      {"bad key", "key 600 NOPE", "script line 1: unknown key"},
      {"open block", "dialog\nclick 1\n", "script line 1: \"dialog\" without \"end\""},
      {"stray end", "end", "script line 1: \"end\" without \"dialog\""},
      {"unterminated text", "type 600 \"abc", "script line 1: unterminated text"},
      {"unused block", "dialog\nclick 1\nend\nclick 602\n", "script: a dialog block was never used"},
      {"unknown answer", "answer maybe", "script line 1: answer takes yes, no, ok or cancel"},
      {"answer without a word", "answer", "script line 1: answer takes"},
      {"unused answer", "answer no\nclick 602\n", "script: an answer was never used"},
      {"hover on a closed list", "hover 601 1", "script line 1: "},
      {"hover without index", "drop 601\nhover 601 two\n", "script line 2: hover takes an item index"},
      {"close without answer", "close 601 maybe", "script line 1: close takes ok or cancel"},
      {"hover past the items", "drop 601\nhover 601 9\n", "script line 2: "},
      {"hover before the items", "drop 601\nhover 601 -1\n", "script line 2: script: no item -1 in the combo box"},
      {"too many arguments", "click 600 601", "script line 1: cannot read \"click\" with 2 arguments"},
  };
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    for (const auto& r : rows) {
      SCOPED_TRACE(r.name);
      std::string out;
      auto s = script::run_script(d.dialog, r.text, out);
      ASSERT_FALSE(s);
      EXPECT_NE(s.error().message.find(r.message), std::string::npos) << s.error().message;
    }
    ASSERT_TRUE(script::close_up(GetDlgItem(d.dialog, kCombo), false)) << "the rows left the list open";
    // The unused block did not stay queued for a later dialog: this one
    // opens with nothing to run and ends by the default rule.
    EXPECT_TRUE(script::click(d.dialog, kOpen));
    // The nested dialog ended with IDCANCEL, which is 2. Had the unused block stayed queued, its
    // "click 1" would have ended the dialog with 10.
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kEdit)), u"2");
    // Nor did the unused answer: the box gets its default button.
    EXPECT_TRUE(script::click(d.dialog, kAsk));
    // Yes is the default button and reads as 6. A leftover "answer no" would have shown 7.
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kEdit)), u"6");
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run(), IDCANCEL);
  const auto records = script::modal_records();
  // One record is for the nested dialog and one for the outer. The message box adds none.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].ended_by_default);
  EXPECT_FALSE(records[0].scripted);
}

// "state ID" prints what the user sees of a control; "snapshot NAME" (the
// testing library's run_script) writes the window the script acts on and
// takes plain names only, and needs a folder.
TEST_F(Scripts, TextScriptsPrintStatesAndTakeSnapshots) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("script-snapshots-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    std::string out;
    ASSERT_TRUE(script::run_script(d.dialog, "check 602 on\nstate 602\nsnapshot whole\n", out, folder));
    // "check" prints nothing, so the output starts with the state line. A button has no selection,
    // which is shown as -1.
    EXPECT_EQ(out,
              "state 602: exists 1, visible 1, enabled 1, check 1, selection -1, text \"Staple\"\n"
              "snapshot whole.png\n");
    EXPECT_EQ(std::filesystem::file_size(folder / "whole.png") > 0, true);
    // Covers a step out of the folder, a missing name, a path with a subfolder and the parent
    // folder itself.
    for (const char* bad : {"snapshot ../x", "snapshot", "snapshot a/b", "snapshot .."}) {
      std::string o;
      EXPECT_FALSE(script::run_script(d.dialog, bad, o, folder)) << bad;
    }
    std::string o;
    EXPECT_FALSE(script::run_script(d.dialog, "snapshot x", o)) << "the plain runner has no snapshot";
    EXPECT_FALSE(script::run_script(d.dialog, "snapshot x", o, std::filesystem::path())) << "no folder";
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run(), IDCANCEL);
  // This is where "../x" would have landed, one level above the snapshot folder, so the file's
  // absence shows that the refusal happened before anything was written.
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "x.png"));
  std::filesystem::remove_all(folder);
}

// Scripts saved with either line end read the same; "focus" moves the
// focus as a click would, and "wait" moves the UI clock, firing the timers
// it passes (a balloon or a delayed check the user waits for).
TEST_F(Scripts, TextScriptsFocusWaitAndReadEitherLineEnd) {
  // The timer callback is a plain function pointer and its lambda cannot capture, so the list has
  // to be static. That also means it must be emptied at the start.
  static std::vector<ULONGLONG> fired;
  fired.clear();
  script::queue_dialog_script([](const script::ModalDialog& d) {
    const struct {
      const char* text;
      int focus;
    } rows[] = {
        {"focus 605\n", kList},
        {"focus 600\r\nset 600 \"crlf\"\r\nfocus 602\r\n", kCheck},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.text);
      std::string out;
      auto s = script::run_script(d.dialog, r.text, out);
      ASSERT_TRUE(s) << s.error().message;
      EXPECT_EQ(GetFocus(), GetDlgItem(d.dialog, r.focus));
    }
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kEdit)), u"crlf");
    // The callback notes the UI clock at the moment it fires, not just that it fired, which allows
    // exact times to be compared below.
    SetTimer(d.dialog, 9, 100, [](HWND, UINT, UINT_PTR, DWORD) { fired.push_back(platform::ui_clock()); });
    const ULONGLONG start = platform::ui_clock();
    std::string out;
    auto s = script::run_script(d.dialog, "wait 250\r\n", out);
    ASSERT_TRUE(s) << s.error().message;
    KillTimer(d.dialog, 9);
    EXPECT_EQ(platform::ui_clock(), start + 250);
    // A 100 ms timer passes two due times within 250 ms, at 100 and 200. The third would be at
    // 300, beyond the wait. The clock shows each due time during the callback and not the end of
    // the wait.
    EXPECT_EQ(fired, (std::vector<ULONGLONG>{start + 100, start + 200}));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run(), IDCANCEL);
}

// A three-state box is clicked round to any of its three states, from
// whichever it shows; a two-state box cannot show the third and says so.
TEST_F(Scripts, TextScriptsSetEachStateOfAThreeStateBox) {
  script::queue_dialog_script([](const script::ModalDialog& d) {
    ASSERT_TRUE(CreateWindowExW(0, u"Button", u"Duplex", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, 10, 150,
                                80, 14, d.dialog, reinterpret_cast<HMENU>(608), nullptr, nullptr));
    // The order of the steps matters, as each starts from the state the one before left. An
    // automatic three-state box goes from off to on to indeterminate and back to off, so the first
    // step needs two clicks, the fourth one, and the last none, because the box is already off.
    const struct {
      const char* line;
      UINT check;
    } steps[] = {
        {"check 608 indeterminate", BST_INDETERMINATE}, {"check 608 on", BST_CHECKED},
        {"check 608 indeterminate", BST_INDETERMINATE}, {"check 608 off", BST_UNCHECKED},
        {"check 608 on", BST_CHECKED},                  {"check 608 off", BST_UNCHECKED},
        {"check 608 off", BST_UNCHECKED},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.line);
      std::string out;
      auto s = script::run_script(d.dialog, step.line, out);
      ASSERT_TRUE(s) << s.error().message;
      EXPECT_EQ(IsDlgButtonChecked(d.dialog, 608), step.check);
    }
    // The first line is well formed but asks a two-state box for a state it lacks, so it fails
    // when carried out. The second has a word the command does not know.
    const struct {
      const char* line;
      const char* message;
    } refused[] = {
        {"check 602 indeterminate", "script line 1: script: the button did not take the state"},
        {"check 608 half", "script line 1: check takes on, off or indeterminate"},
    };
    for (const auto& r : refused) {
      SCOPED_TRACE(r.line);
      std::string out;
      auto s = script::run_script(d.dialog, r.line, out);
      ASSERT_FALSE(s);
      EXPECT_NE(s.error().message.find(r.message), std::string::npos) << s.error().message;
    }
    // The last successful step left the box off, so a single stray click would show here.
    EXPECT_EQ(IsDlgButtonChecked(d.dialog, 608), BST_UNCHECKED) << "an unreadable line clicks nothing";
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run(), IDCANCEL);
}

// The modifiers a window of its program's own class saw held at each key
// stroke it got, e.g. "Q shift control".
std::vector<std::string>& strokes() {
  static std::vector<std::string> seen;
  return seen;
}
LRESULT CALLBACK stroke_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Asks the dialog's keyboard handling to pass every key to this window, so that none is taken
  // for navigation or a shortcut.
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  // A key pressed with Alt arrives as a system key message, so both kinds have to be caught or the
  // Alt rows would log nothing.
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    std::string s(1, static_cast<char>(wp));
    // The high bit of the state means the key is down. The modifiers are appended in a fixed
    // order, whatever order they were pressed in, and the expected strings follow it.
    if (GetKeyState(VK_SHIFT) & 0x8000) s += " shift";
    if (GetKeyState(VK_CONTROL) & 0x8000) s += " control";
    if (GetKeyState(VK_MENU) & 0x8000) s += " alt";
    strokes().push_back(s);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A modifier is held for its stroke only: a Ctrl+Q left holding Ctrl would
// turn the user's next plain key into a shortcut.
TEST_F(Scripts, KeyStrokesHoldTheirModifiersForTheStrokeOnly) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = stroke_proc;
  wc.lpszClassName = u"TestStrokeWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  strokes().clear();
  script::queue_dialog_script([](const script::ModalDialog& d) {
    ASSERT_TRUE(CreateWindowExW(0, u"TestStrokeWindow", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 150, 40, 20,
                                d.dialog, reinterpret_cast<HMENU>(701), nullptr, nullptr));
    // Plain strokes stand after modified ones on purpose: a modifier still held from the row
    // before would appear in the text logged for them.
    const struct {
      script::Modifiers mods;
      const char* seen;
    } rows[] = {
        {{.control = true}, "Q control"},
        {{}, "Q"},
        {{.shift = true}, "Q shift"},
        {{.alt = true}, "Q alt"},
        {{.shift = true, .control = true, .alt = true}, "Q shift control alt"},
        {{}, "Q"},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.seen);
      strokes().clear();
      ASSERT_TRUE(script::press_key(d.dialog, 701, 'Q', r.mods));
      EXPECT_EQ(strokes(), (std::vector<std::string>{r.seen}));
      // Checks the general and the left-hand codes, since a key could be released under one and
      // still count as held under the other. The letter itself is included too.
      for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_LCONTROL, VK_LMENU, int{'Q'}})
        EXPECT_EQ(GetKeyState(vk) & 0x8000, 0) << "key " << vk << " still down after the stroke";
    }
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(run(), IDCANCEL);
  UnregisterClassW(u"TestStrokeWindow", nullptr);
}

// Answers form one queue shared by all dialogs, taken in the order queued. "no" is queued first
// and "yes" inside the nested dialog, whose box takes "no" and reads 7. The outer box then takes
// "yes" and reads 6. With the queue empty, the default gives 6 again.
TEST_F(Scripts, TextScriptsAnswerTheNextMessageBoxesInOrder) {
  // The list of calls is kept beyond a single test, and the comparison at the end is on the whole
  // list.
  platform::clear_message_box_calls();
  std::string out;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    const auto s = script::run_script(d.dialog,
                                      "answer no\n"
                                      "dialog\n"
                                      "  answer yes\n"
                                      "  click 606\n"
                                      "  read 600\n"
                                      "  click 2\n"
                                      "end\n"
                                      "click 603\n"  // the nested dialog's box takes the first answer queued
                                      "click 606\n"  // and this one the one queued inside
                                      "read 600\n"
                                      "click 606\n"  // nothing queued: the default button
                                      "read 600\n"
                                      "answer ok\n"
                                      "answer cancel\n"
                                      "click 606\n"
                                      "click 606\n"
                                      "read 600\n",
                                      out);
    EXPECT_TRUE(s) << (s ? "" : s.error().message);
  });
  run();
  EXPECT_EQ(out, "600: 7\n600: 6\n600: 6\n600: 2\n");
  std::vector<int> answers;
  for (const auto& call : platform::message_box_calls()) {
    EXPECT_EQ(call.caption, u"Question");
    answers.push_back(call.answer);
  }
  // The fourth answer can be checked only here: the fifth box overwrote the edit before the script
  // read it. Ok and cancel are passed on as given, although a Yes/No box offers neither.
  EXPECT_EQ(answers, (std::vector<int>{IDNO, IDYES, IDYES, IDOK, IDCANCEL}));
}

// Reading gives one mask character for each character typed. The text has six characters but seven
// bytes in UTF-8, because the accented letter takes two, so six dots show that characters are
// counted.
TEST_F(Scripts, MaskedEditsReadAsTheirMaskNeverTheirText) {
  std::string out;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    auto s = script::run_script(d.dialog, "type 607 \"s3cr\u00e9t\"\nread 607\n", out);
    ASSERT_TRUE(s) << s.error().message;
    HWND secret = GetDlgItem(d.dialog, kSecret);
    EXPECT_EQ(script::text(secret), u"\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
    EXPECT_EQ(script::state(secret).text, script::text(secret));
    char16_t real[16] = {};
    GetWindowTextW(secret, real, 16);
    EXPECT_EQ(std::u16string_view(real), u"s3cr\u00e9t") << "the dialog itself reads what was typed";
    // Shown in the clear, it reads as text again.
    SendMessageW(secret, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(script::text(secret), u"s3cr\u00e9t");
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  run();
  EXPECT_EQ(out, "607: \u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\n");
  // Guards the script's output as a whole: the typed text must not slip in through another line,
  // such as an echo of the "type" command.
  EXPECT_EQ(out.find("s3cr"), std::string::npos);
}

// Here the script is handed over together with a body that opens the dialogs. Outside a block only
// lines that wait for a later dialog make sense, such as "answer" and "dialog". Actions on
// controls belong inside a block.
TEST_F(Scripts, DialogScriptsActOnTheDialogsTheBodyOpens) {
  platform::clear_message_box_calls();
  std::string out;
  INT_PTR result = 0;
  auto s = script::run_dialog_script(
      "answer yes\n"
      "dialog\n"
      "  click 606\n"
      "  read 600\n"
      "  select 601 2\n"
      "  click 1\n"
      "end\n",
      out, [&] { result = run(); });
  ASSERT_TRUE(s) << s.error().message;
  // The block selected index 2 before OK, so the body's dialog ended with 12. The answer it read
  // first was Yes, 6.
  EXPECT_EQ(result, 12);
  EXPECT_EQ(out, "600: 6\n");
  ASSERT_EQ(platform::message_box_calls().size(), 1u);

  const struct {
    const char* name;
    const char* text;
    bool opens;  // the body opens the dialog
    const char* message;
  } rows[] = {
      {"an action with no dialog", "click 1\n", false, "script line 1: \"click\" needs a dialog"},
      {"a wait with no dialog", "wait 10\n", false, "script line 1: \"wait\" needs a dialog"},
      {"no dialog opened", "dialog\nclick 1\nend\n", false, "script: a dialog block was never used"},
      {"a second block unused", "dialog\nclick 1\nend\ndialog\nclick 1\nend\n", true, "a dialog block was never used"},
      {"a failing line in the block", "dialog\nclick 4242\nend\n", true, "script line 2: no control with id 4242"},
      {"an answer no box took", "answer no\ndialog\nclick 1\nend\n", true, "an answer was never used"},
      {"a wait for no time", "dialog\nwait\nend\n", true, "script line 2: wait takes a number of milliseconds"},
      {"a wait back in time", "dialog\nwait -5\nend\n", true, "script line 2: wait takes a number of milliseconds"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Tells a script refused before the body started from one that failed while or after the body
    // ran.
    bool ran = false;
    s = script::run_dialog_script(r.text, out, [&] {
      ran = true;
      if (r.opens) run();
    });
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().message.find(r.message), std::string::npos) << s.error().message;
    // The two rows that must not run the body are picked out by name, so renaming either one above
    // means changing it here too.
    EXPECT_EQ(ran, std::string_view(r.name) != "an action with no dialog" && std::string_view(r.name) != "a wait with no dialog")
        << "a script that cannot be read runs nothing";
  }
  // Nothing was left queued: a later dialog ends by the default rule.
  EXPECT_EQ(run(), IDCANCEL);
  EXPECT_TRUE(script::modal_records().back().ended_by_default);
}

// A queued script takes precedence and serves one dialog. Dialogs that find no script queued go to
// the policy, which stays in place for as many as follow.
TEST_F(Scripts, PolicyAnswersDialogsWithoutAQueuedScript) {
  int calls = 0;
  // The policy holds a reference to the local counter, so it has to be removed before the test
  // returns. Clearing the scripts at the end does that.
  script::set_dialog_policy([&](const script::ModalDialog& d) {
    ++calls;
    EndDialog(d.dialog, 99);
  });
  script::queue_dialog_script([](const script::ModalDialog& d) { EXPECT_TRUE(script::click(d.dialog, kOpen)); });
  EXPECT_EQ(run(), IDCANCEL);  // the first script left its dialog open
  EXPECT_EQ(calls, 1);         // the nested dialog went to the policy
  // No script is queued this time, so the outer dialog itself goes to the policy and ends with the
  // policy's 99.
  EXPECT_EQ(run(), 99);
  EXPECT_EQ(calls, 2);
  // Clearing the scripts drops the policy too: the next dialog ends by the
  // default rule.
  script::clear_dialog_scripts();
  EXPECT_EQ(run(), IDCANCEL);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace windows_test
