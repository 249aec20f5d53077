// Scripted users: what tests and `printhost sheet` do to dialogs.
//
// Every action acts as a user would, through the control's own input
// messages, so the dialog procedure sees the notifications the OS sends for
// that action (a combo selection: CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP,
// CBN_SELCHANGE). A user cannot reach a hidden or disabled control: such an
// action fails with ERROR_ACCESS_DENIED and changes nothing. Every action
// pumps the calling thread's queue before it returns (the clock stands
// still), so what the dialog posted has run.
//
// Modal dialogs: a test queues one script per modal dialog it expects, in the
// order the dialogs open (a dialog takes its script when it is created, before
// WM_INITDIALOG). The script runs once the dialog is initialised, shown and
// its queue is empty, and may open nested modal dialogs (which take the next
// scripts). A dialog without a script is handled by the policy, if one is
// set; when nothing is left to act and the dialog is still open, its loop
// ends it with IDCANCEL (see dialog.h).
#pragma once

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/result.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

// A control by id: the first window with that id below root, depth first in
// z-order (children of child dialogs included), preferring visible ones.
HWND find_control(HWND root, int id);

// Actions.
Status click(HWND control);
// Clicks a check box or radio button until it has the state (a radio button
// cannot be unchecked by a click: ERROR_NOT_SUPPORTED).
Status set_check(HWND control, UINT state);
// Picks an item of a list box or combo box as a user does with the mouse.
Status select_index(HWND control, int index);
// The same by the item's text (exact, case-insensitive).
Status select_text(HWND control, std::u16string_view text);
// Takes an item of a multiple-selection list box out of the selection.
Status deselect_index(HWND control, int index);
// Gives the control the focus (a click into an edit: no text selected).
Status focus(HWND control);
// Types characters at the caret of the focused control, replacing its
// selection: the control gets the focus first (as a click into it).
Status type_text(HWND control, std::u16string_view text);
// Selects all of the control's text and types the new text over it.
Status replace_text(HWND control, std::u16string_view text);
// A key stroke: key down, the character it types, key up, delivered to the
// focus window (control gets the focus first unless it is null) through the
// dialog keyboard of its dialog. Modifiers are held around the stroke.
struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};
Status press_key(HWND control, int vk, Modifiers mods = {});
// A combo box's list as a user opens, moves in and closes it.
Status drop_down(HWND combo);
Status hover_item(HWND combo, int index);
Status close_up(HWND combo, bool accept);
// A click on a report list view's column heading (its header item column),
// as the mouse makes it: the list tells its parent LVN_COLUMNCLICK unless it
// has LVS_NOSORTHEADER.
Status click_column(HWND list, int column);
// Help (F1 on the control: WM_HELP) and the context menu key (WM_CONTEXTMENU).
Status help(HWND control);
Status context_menu(HWND control);

// The same actions by id below a root window; a missing id fails with
// ERROR_CONTROL_ID_NOT_FOUND.
Status click(HWND root, int id);
Status set_check(HWND root, int id, UINT state);
Status select_index(HWND root, int id, int index);
Status select_text(HWND root, int id, std::u16string_view text);
Status type_text(HWND root, int id, std::u16string_view text);
Status replace_text(HWND root, int id, std::u16string_view text);
Status press_key(HWND root, int id, int vk, Modifiers mods = {});

// Reading.
struct ControlState {
  bool exists = false;
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  UINT check = 0;      // BST_* of buttons
  int selection = -1;  // selected item of lists and combo boxes
  std::u16string class_name;
  std::u16string text;
};
ControlState state(HWND control);
// A control's text; a masked edit (ES_PASSWORD) gives its mask character
// once for each character, never the text.
std::u16string text(HWND control);
std::vector<std::u16string> items(HWND control);
bool enabled(HWND control);
bool visible(HWND control);

// Modal dialogs.
struct ModalDialog {
  HWND dialog = nullptr;
  WORD template_id = 0;  // 0 when the template came from memory
  std::u16string caption;
};
using DialogScript = std::function<void(const ModalDialog&)>;
void queue_dialog_script(DialogScript script);
// For modal dialogs without a queued script; an empty policy removes it.
void set_dialog_policy(DialogScript policy);

struct ModalRecord {
  WORD template_id = 0;
  std::u16string caption;
  INT_PTR result = 0;
  bool scripted = false;         // a script or the policy acted on it
  bool ended_by_default = false; // nobody ended it: the loop closed it (WM_CLOSE, its own Cancel)
};
// Every modal dialog that ended since the last clear, in the order they ended.
std::vector<ModalRecord> modal_records();
// Forgets queued scripts, the policy and the records.
void clear_dialog_scripts();

// Text scripts, one command a line ('#' starts a comment):
//   click ID | check ID on|off|indeterminate | select ID INDEX | select ID "TEXT"
//   type ID "TEXT" | set ID "TEXT" | key ID NAME | focus ID | wait MS
//   read ID (writes "ID: TEXT" to the output; a masked edit's mask characters)
//   state ID (writes "state ID: exists 1, visible 1, enabled 1, check 0,
//                    selection -1, text "TEXT"")
//   snapshot NAME    NAME.png of the page or dialog the script acts on, in
//                    the snapshot folder (the run_script of snapshot.h;
//                    an unknown command here)
//   answer yes|no|ok|cancel   the answer of the next message box shown (in
//                    the order the lines run; an answer no box took when the
//                    script ends is taken back and fails the script)
//   drop ID | hover ID INDEX | close ID ok|cancel   a combo box's list opened,
//                    an item under the mouse in it, the list closed with
//                    Enter or Escape
//   column ID INDEX  a click on the list view's column heading INDEX
//   dialog ... end   the lines between form the script of the next modal
//                    dialog (blocks nest)
// Key names: RETURN ESCAPE TAB SPACE BACK DELETE UP DOWN LEFT RIGHT HOME END
// PRIOR NEXT F1 F4, or one letter or digit. Stops at the first failing line;
// the error names the line.
Status run_script(HWND root, std::string_view text, std::string& output);
// Commands a caller adds to the text form, by name: each gets the window the
// script (or its dialog block) acts on, the line's arguments and the output.
using ScriptCommand = std::function<Status(HWND root, const std::vector<std::string>& args, std::string& output)>;
using ScriptCommands = std::map<std::string, ScriptCommand, std::less<>>;
Status run_script(HWND root, std::string_view text, std::string& output, const ScriptCommands& extra);

// A script for dialogs that are yet to open, with no window to act on: its
// top level holds only `dialog ... end` blocks and `answer` lines, which are
// queued before body runs (the code that opens the dialogs) and taken back
// after it, failing as run_script does when one was never used or a block's
// line failed. Output as run_script.
Status run_dialog_script(std::string_view text, std::string& output, const std::function<void()>& body);

}  // namespace platform::script
