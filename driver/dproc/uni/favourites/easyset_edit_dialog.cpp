// The favourite edit dialog (template 168): every favourite of the sheet as
// the dialog's own copy, edited there and stored together at OK; the sheet's
// list and the store change only when all of it is written.
#include "easyset_dialogs.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_texts.h"
#include "easyset_ctrl.h"
#include "easyset_file_dialog.h"
#include "easyset_summary.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "modal_dialogs.h"
#include "page_tables.h"
#include "paper_preview.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "uiproc_sheet.h"
#include "sheet_objects.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"

#include <common/records/record_text.h>
#include <common/ui/driver_help.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/format.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// A label carries the topic of the field it names. The {0, 0} pair ends the table, so new pairs go
// in front of it.
constexpr HelpIdPair kEditHelp[] = {
    {IDC_EDIT_EASY_LIST_LABEL, 9650}, {IDC_EDIT_EASY_LIST, 9650},    {IDC_EDIT_EASY_COUNT, 9660},       {IDC_EDIT_EASY_UP, 9670},
    {IDC_EDIT_EASY_DOWN, 9680},      {IDC_EDIT_EASY_DELETE, 9690},  {IDC_EDIT_EASY_IMPORT, 9700},      {IDC_EDIT_EASY_EXPORT, 9710},
    {IDC_SAVE_EASY_NAME_LABEL, 9720}, {IDC_SAVE_EASY_NAME, 9720},    {IDC_SAVE_EASY_ICON_BOX, 9740},     {IDC_SAVE_EASY_ICON_LIST, 9740},
    {IDC_SAVE_EASY_SHARING, 9750},   {IDC_SAVE_EASY_COMMENT_LABEL, 9730}, {IDC_SAVE_EASY_COMMENT, 9730}, {IDC_EDIT_EASY_OPTION, 9760},
    {IDC_EDIT_EASY_SHOW_SETTING, 9770}, {IDC_SUMMARY_TABS, 9780},   {IDC_PAGE_TEXT, static_cast<DWORD>(-1)},
    {IDC_PREVIEW, static_cast<DWORD>(-1)},           {0, 0},
};
constexpr DWORD kEditHelpButton = 9645;
constexpr int kNameLimit = 30;
constexpr int kCommentLimit = 255;
// The room the count text reports: an administrator's whole list, another
// user's private favourites.
constexpr int kAdminRoom = 50;
constexpr int kUserRoom = 20;
// Sharing needs room on the other side.
constexpr size_t kSharedMax = 30;
constexpr size_t kPrivateMax = 20;
constexpr int kCaptionSlot = 1;
constexpr int kInUseHead = 4;
constexpr int kStoreFailed = 244;

using UniqueEntry = std::unique_ptr<EasySetEditEntry>;

// ok is set when both names were read; without it the user does not count as an administrator and
// on_ok stores nothing.
struct Names {
  char16_t printer[1024] = {};
  char16_t driver[260] = {};
  bool ok = false;
};

// What the open dialog keeps, in the dialog's own window.
struct EditState : settings_dialog::Base {
  // Kept so that the destructor can take the window out of t_edit_dialogs.
  HWND dialog = nullptr;
  // The row whose node the fields show, -1 for none. It can differ from the list box's selection
  // between a click and the posted kEditEasySelectMsg; commit_entry writes to this row, not to the
  // selected one.
  int current = -1;
  bool admin = false;
  bool expanded = false;
  bool filling = false;  // rows are being added: their drawing selects nothing
  Names names;
  EditState() = default;
  EditState(const EditState&) = delete;
  EditState& operator=(const EditState&) = delete;
  ~EditState();
};

// The open edit dialogs on the thread that runs them: the constraint pass
// asks any dialog for its favourite facts, and another dialog's user data
// holds another kind of state, so a window's state is only read as an edit
// dialog's when the window is one of these.
thread_local std::set<HWND> t_edit_dialogs;

// Null before on_init has registered the window and again once its state is gone, which is why the
// helpers test the result.
EditState* state_of(HWND dialog) {
  return t_edit_dialogs.contains(dialog) ? settings_dialog::StateOf<EditState>(dialog) : nullptr;
}

// The dialog's end, OK or Cancel: the preview parsed favourites into the live
// record, which gets back the copy taken at opening. The list's rows go after
// this; their entries need no state.
EditState::~EditState() {
  settings_dialog::RestoreCopy(sheet);
  FreeEasySummaryTable();
  // Leaves the set together with the state, so a message that arrives later finds null and not a
  // stale pointer.
  t_edit_dialogs.erase(dialog);
}

LRESULT list_msg(HWND dialog, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendDlgItemMessageW(dialog, IDC_EDIT_EASY_LIST, msg, wparam, lparam);
}
// LB_ERR is -1 and becomes 0, so loops over the rows simply do not run.
int row_count(HWND dialog) { return static_cast<int>(std::max<LRESULT>(0, list_msg(dialog, LB_GETCOUNT))); }
// Null for a negative row, for a row past the end and for a row whose item data is not set yet.
EasySetEditEntry* entry_at(HWND dialog, int row) {
  if (row < 0) return nullptr;
  const LRESULT data = list_msg(dialog, LB_GETITEMDATA, static_cast<WPARAM>(row));
  return data == LB_ERR ? nullptr : reinterpret_cast<EasySetEditEntry*>(data);
}
// Goes by the state's row and not by the list box's selection, so it still gives the entry being
// left while a new row is already highlighted.
EasySetEditEntry* current_entry(HWND dialog) {
  const EditState* s = state_of(dialog);
  return s ? entry_at(dialog, s->current) : nullptr;
}

// The focus has to move before the control is disabled: a disabled window that keeps it receives
// no keys, and the keyboard would seem dead.
void enable(HWND dialog, int id, bool on) {
  HWND control = GetDlgItem(dialog, id);
  if (!on && GetFocus() == control) {
    // A button losing its enabled state with the focus hands the focus on.
    SendMessageW(control, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SetFocusDlgItem(dialog, IDC_EDIT_EASY_LIST);
  }
  EnableWindow(control, on ? TRUE : FALSE);
}

struct Counts {
  size_t shared = 0, own = 0;
};
// Counts from the rows on each call, so unsaved deletions, imports and changes of sharing are
// included at once.
Counts count_entries(HWND dialog) {
  Counts c;
  for (int i = 0, n = row_count(dialog); i < n; ++i)
    if (const EasySetEditEntry* e = entry_at(dialog, i); e && e->pNode) ++(e->pNode->bPrivate ? c.own : c.shared);
  return c;
}

// The entry gets a clone, so edits do not reach the source node. Null means that the clone failed;
// settings may be null in a valid entry when the favourite's body cannot be read. The record is a
// private copy of the live one and has to exist before the settings, which are read over it.
UniqueEntry make_entry(const EasySetNode* node, bool current, SheetHandle sheet) {
  auto entry = std::make_unique<EasySetEditEntry>();
  entry->pNode = EasySet_Clone(node);
  if (!entry->pNode) return nullptr;
  entry->bCurrent = current ? TRUE : FALSE;
  const OEMDEV* live = Sheet_GetOEMDev(sheet);
  entry->record = std::make_unique<OEMDEV>(live ? *live : OEMDEV{});
  entry->settings = CreateSettingsForSummary(Sheet_GetPrinter(sheet), entry->pNode, entry->record.get());
  return entry;
}

// The row shows the node's name; the entry is its item data.
int add_row(HWND dialog, UniqueEntry entry, int at) {
  // A position of -1 appends the row, as LB_INSERTSTRING defines it. If the insertion fails, entry
  // still owns its object and frees it on return.
  const std::u16string name = platform::read_wide_field(entry->pNode->header.szName);
  const LRESULT row = list_msg(dialog, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.c_str()));
  if (row < 0) return -1;
  // From here the row is the owner, and WM_DELETEITEM frees the entry.
  list_msg(dialog, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(entry.release()));
  return static_cast<int>(row);
}

// Setting the name text makes the edit control send EN_CHANGE, so on_name_changed runs in the
// middle of this function and writes the name into the current entry. The caller must therefore
// have set s->current to this entry's row first, or another favourite would be renamed.
void show_entry(HWND dialog, const EasySetEditEntry* entry) {
  const EasySetNode* node = entry ? entry->pNode : nullptr;
  SetDlgItemTextW(dialog, IDC_SAVE_EASY_NAME,
                  node ? platform::read_wide_field(node->header.szName).c_str() : u"");
  SetDlgItemTextW(dialog, IDC_SAVE_EASY_COMMENT,
                  node ? platform::read_wide_field(node->header.szComment).c_str() : u"");
  // Without a node the boxes and the icon keep their last state; update_fields disables them.
  if (!node) return;
  CheckDlgButton(dialog, IDC_SAVE_EASY_ICON_BOX, node->header.wIconOn.get() ? BST_CHECKED : BST_UNCHECKED);
  const int at = GetEasySetIconPos(node->header.wIconNo.get());
  if (at >= 0) SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  CheckDlgButton(dialog, IDC_SAVE_EASY_SHARING, node->bPrivate ? BST_UNCHECKED : BST_CHECKED);
}

// Works out from the current node, the user and the counts which controls may be used. The Default
// can be neither edited nor shared or unshared; another favourite is editable for an
// administrator, or for any user when it is private.
void update_fields(HWND dialog) {
  const EditState* s = state_of(dialog);
  if (!s) return;
  const Counts c = count_entries(dialog);
  const EasySetEditEntry* entry = current_entry(dialog);
  const EasySetNode* node = entry ? entry->pNode : nullptr;
  bool editable = false, can_share = false;
  if (node && !node->header.wDefault.get()) {
    editable = s->admin || node->bPrivate;
    // Changing the kind moves the favourite to the other side, so that side is the one tested. An
    // administrator can share a private favourite while there are 29 shared ones, but not at 30;
    // the way back closes at 20 private ones.
    can_share = node->bPrivate ? s->admin && c.shared < kSharedMax : s->admin && c.own < kPrivateMax;
  }
  const bool icons = GetEasySetIconCount() > 0;
  for (int id : {IDC_SAVE_EASY_NAME, IDC_SAVE_EASY_COMMENT, IDC_EDIT_EASY_DELETE, IDC_EDIT_EASY_OPTION})
    enable(dialog, id, editable);
  enable(dialog, IDC_SAVE_EASY_ICON_BOX, editable && icons);
  enable(dialog, IDC_SAVE_EASY_ICON_LIST, editable && icons && node && node->header.wIconOn.get());
  enable(dialog, IDC_SAVE_EASY_SHARING, can_share);
  // Import and Export commit the current entry first, which an empty name would refuse, so both
  // are closed while the field is empty.
  const bool named = GetWindowTextLengthW(GetDlgItem(dialog, IDC_SAVE_EASY_NAME)) > 0;
  enable(dialog, IDC_EDIT_EASY_IMPORT, named && c.own < kPrivateMax);
  enable(dialog, IDC_EDIT_EASY_EXPORT, named && node && editable);
}

void update_up_down(HWND dialog) {
  const LRESULT sel = list_msg(dialog, LB_GETCURSEL);
  const int n = row_count(dialog);
  // An entry without a name cannot be moved; with no current entry the empty field does not count
  // against the move.
  const bool named = GetWindowTextLengthW(GetDlgItem(dialog, IDC_SAVE_EASY_NAME)) > 0 || !current_entry(dialog);
  enable(dialog, IDC_EDIT_EASY_UP, named && sel > 0);
  enable(dialog, IDC_EDIT_EASY_DOWN, named && sel >= 0 && sel < n - 1);
}

void update_count(HWND dialog) {
  const EditState* s = state_of(dialog);
  if (!s) return;
  const Counts c = count_entries(dialog);
  // With 4 shared and 6 private favourites an administrator reads 50 - 10 = 40, another user 20 -
  // 6 = 14, because shared ones do not use up his room.
  const int room = s->admin ? kAdminRoom - static_cast<int>(c.shared + c.own) : kUserRoom - static_cast<int>(c.own);
  const DispStringItem* row = find_disp_string(ui_text::Dlg_EditEasySet, "EditEasy_Num");
  const std::u16string format(row ? platform::from_fixed(std::span<const char16_t>(row->szText)) : u"");
  // The text is model data: only a format taking the one number is used.
  auto text = platform::format(std::u16string_view(format), room);
  // When the format does not accept the number, the text is shown unformatted.
  SetDlgItemTextW(dialog, IDC_EDIT_EASY_COUNT, text ? text->c_str() : format.c_str());
}

// DrawPaperPreview is given the sheet and no record, so the favourite is parsed into the sheet's
// live record before the repaint. The live record therefore holds the previewed favourite while
// the dialog is open; ~EditState puts the real settings back.
void preview(HWND dialog) {
  const EditState* s = state_of(dialog);
  const EasySetEditEntry* entry = current_entry(dialog);
  if (s && entry) EasySet_ParseInto(s->sheet, entry->pNode, Sheet_GetOEMDev(s->sheet));
  InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), nullptr, TRUE);
}

// Skipped while the summary is hidden; set_expanded calls it on opening, so the list is brought up
// to date then.
void refill_summary(HWND dialog) {
  const EditState* s = state_of(dialog);
  if (!s || !s->expanded) return;
  const EasySetEditEntry* entry = current_entry(dialog);
  EditEasySet_FillSummary(dialog, s->sheet, entry ? entry->settings.get() : nullptr);
}

void hint(HWND dialog) {
  if (const EditState* s = state_of(dialog)) hint_panel::DispHintControl(dialog, s->sheet, kEditEasySetTemplate);
}

void constraints(HWND dialog, WORD control) {
  if (const EditState* s = state_of(dialog)) DoConstraints(0, dialog, s->tooltip, control, -1);
}

// The current entry's fields into its node; false, the selection back on
// the current row, when the name is empty or taken by an entry of its kind.
bool commit_entry(HWND dialog) {
  // Called before the current row is left, before an import or export and at OK. With no current
  // entry there is nothing to check and it succeeds.
  EditState* s = state_of(dialog);
  EasySetEditEntry* entry = current_entry(dialog);
  if (!s || !entry) return true;
  const std::u16string name = DlgItemText(dialog, IDC_SAVE_EASY_NAME, 31);
  hint(dialog);
  // An empty name is refused without a message; the focus on the name field is the only sign.
  bool ok = !name.empty();
  if (ok) {
    for (int i = 0, n = row_count(dialog); i < n && ok; ++i) {
      const EasySetEditEntry* other = entry_at(dialog, i);
      if (i == s->current || !other || !other->pNode) continue;
      // Names have to be unique within one kind, so a private favourite may carry the name of a
      // shared one.
      if ((other->pNode->bPrivate != 0) != (entry->pNode->bPrivate != 0)) continue;
      if (platform::read_wide_field(other->pNode->header.szName) != name) continue;
      MsgStrBoxStr(dialog, kCaptionSlot, kInUseHead, kEditEasyInUseText, MB_OK | MB_ICONWARNING, name.c_str(),
                   nullptr);
      ok = false;
    }
  }
  if (!ok) {
    // Brings the highlight back to the row whose text is still in the fields, so that the list and
    // the fields agree again.
    list_msg(dialog, LB_SETCURSEL, static_cast<WPARAM>(s->current));
    SetFocusDlgItem(dialog, IDC_SAVE_EASY_NAME);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
    return false;
  }
  EasySetNode* node = entry->pNode;
  // Kept to undo the changes below if the body cannot be rebuilt, so that header and body stay a
  // matching pair.
  const SettingHeader before = node->header;
  platform::write_wide_field(node->header.szName, u"");
  platform::write_wide_field(node->header.szName, name);
  const std::u16string comment = DlgItemText(dialog, IDC_SAVE_EASY_COMMENT, kCommentLimit);
  platform::write_wide_field(node->header.szComment, u"");
  platform::write_wide_field(node->header.szComment, comment);
  node->header.wIconOn = IsDlgItemChecked(dialog, IDC_SAVE_EASY_ICON_BOX) ? 1 : 0;
  LRESULT at = SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETCURSEL, 0, 0);
  // With nothing selected the first offered icon is taken.
  if (at < 0) at = 0;
  char16_t digits[8] = {};
  // Fewer than 8 characters leaves room for the terminator in digits. An error length of -1 passes
  // this test, but the read then returns an error too and fails the second one.
  if (SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < 8 &&
      SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETLBTEXT, static_cast<WPARAM>(at),
                          reinterpret_cast<LPARAM>(digits)) > 0) {
    WORD icon = 0;
    // The icon number is read from the entry's text, because the combo lists the offered icons and
    // a position is not a number. "056" runs through 0 and 5 to 56.
    for (const char16_t* c = digits; *c >= u'0' && *c <= u'9'; ++c) icon = static_cast<WORD>(icon * 10 + (*c - u'0'));
    node->header.wIconNo = icon;
  }
  // The rebuild may hand back another node, so node must not be used after it succeeds and callers
  // read entry->pNode afresh. If it fails the old node stays with its old header, and the commit
  // still counts as passed.
  if (EasySetNode* rebuilt = EasySet_RebuildBody(node, nullptr))
    entry->pNode = rebuilt;
  else
    node->header = before;
  return true;
}

void select_row(HWND dialog, int row);

// A selection the user made (or the dialog made for him).
void on_selected(HWND dialog) {
  // Leaves one row for another: the old entry is committed, then current moves and everything that
  // depends on it is refreshed.
  EditState* s = state_of(dialog);
  if (!s) return;
  const LRESULT sel = list_msg(dialog, LB_GETCURSEL);
  // The same selection can be posted more than once, by the list's notification and by each
  // repaint of the row; repeats end here.
  if (sel < 0 || sel == s->current) return;
  // The commit has to come before current changes, as it writes the fields into the row that
  // current names. When it refuses, it has already put the selection back.
  if (s->current >= 0 && !commit_entry(dialog)) return;
  s->current = static_cast<int>(sel);
  // The constraint pass asks for the selection through EditEasySet_Facts, so current is set before
  // it. The update functions follow it, so that their enabling and disabling has the last word.
  constraints(dialog, IDC_EDIT_EASY_LIST);
  show_entry(dialog, current_entry(dialog));
  update_up_down(dialog);
  update_fields(dialog);
  preview(dialog);
  hint(dialog);
  refill_summary(dialog);
}

void select_row(HWND dialog, int row) {
  // LB_SETCURSEL sends no LBN_SELCHANGE, hence the direct call of on_selected.
  list_msg(dialog, LB_SETCURSEL, static_cast<WPARAM>(row));
  on_selected(dialog);
}

// Collapsed: the summary hidden and OK, Cancel and Help on the row of the
// toggle; expanded: the summary shown and the buttons below it.
void set_expanded(HWND dialog, bool expanded) {
  // The positions derive from the toggle and the summary tabs, which are not moved here, so
  // repeated toggling does not make the buttons drift.
  EditState* s = state_of(dialog);
  if (!s) return;
  s->expanded = expanded;
  const auto rect_in_dialog = [&](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // A RECT is mapped as two points, from screen to dialog coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT toggle = rect_in_dialog(IDC_EDIT_EASY_SHOW_SETTING);
  const RECT tabs = rect_in_dialog(IDC_SUMMARY_TABS);
  // With the toggle at 300 to 323, the tabs ending at 500 and buttons 23 high, the buttons sit at
  // 300 when collapsed. Expanded, they run from 505 to 528.
  const int top = expanded ? tabs.bottom + 5 : toggle.top;
  int bottom = top;
  for (int id : {IDOK, IDCANCEL, IDHELP}) {
    const RECT r = rect_in_dialog(id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bottom = top + (r.bottom - r.top);
  }
  ShowDlgItem(dialog, IDC_SUMMARY_TABS, expanded ? TRUE : FALSE);
  ShowDlgItem(dialog, IDC_SUMMARY_LIST, expanded ? TRUE : FALSE);
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // The height of caption and borders, needed because SetWindowPos takes the outer size while the
  // layout gives a client height.
  const int frame = (window.bottom - window.top) - (client.bottom - client.top);
  // Leaves 12 pixels below the lowest control: in the example above the client area is 335 high
  // when collapsed and 540 when expanded.
  const int client_bottom = (expanded ? bottom : toggle.bottom) + 12;
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, client_bottom + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const DispStringItem* row =
      find_disp_string(ui_text::Dlg_EditEasySet, expanded ? "EditEasy_HideSetting" : "EditEasy_ShowSetting");
  // Without a text in the table the button keeps its present label.
  if (row && row->szText[0]) SetDlgItemTextW(dialog, IDC_EDIT_EASY_SHOW_SETTING, row->szText);
  if (expanded) refill_summary(dialog);
}

void fill_icons(HWND dialog) {
  if (GetEasySetIconCount() > 0) {
    FillEasySetIconCombo(dialog, IDC_SAVE_EASY_ICON_LIST);
    // Gives the combo a selection from the start, which show_entry then replaces with the
    // favourite's own icon.
    SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_SETCURSEL, 0, 0);
  } else {
    EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_BOX), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_LIST), FALSE);
  }
}

Names names_of(SheetHandle sheet) {
  Names n;
  // A sheet on standby is not asked for its printer; the names then stay empty and ok stays false.
  const HANDLE printer = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetPrinter(sheet) : nullptr;
  n.ok = printer && printer != INVALID_HANDLE_VALUE && GetPrinterNameByHandle(printer, n.printer, 1024) &&
         GetDriverNameByHandle(printer, n.driver);
  return n;
}

// Null without a sheet, on standby or without work data. on_init then shows an empty dialog, and
// on_ok refuses to store.
EasySetList* list_of(SheetHandle sheet) {
  if (!sheet || Sheet_IsStandby(sheet)) return nullptr;
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  return work ? easyset_list(*work) : nullptr;
}

void on_init(HWND dialog, LPARAM lparam) {
  // The copy is taken before anything else: the preview parses the
  // selected favourite into the live record, and the copy puts it back when
  // the dialog closes, OK or Cancel.
  EditState* s = settings_dialog::Begin<EditState>(dialog, lparam, [&](EditState& state) {
    state.dialog = dialog;
    // The helpers called below reach the state through state_of, which finds nothing until the
    // window is in the set.
    t_edit_dialogs.insert(dialog);
    state.names = names_of(state.sheet);
    state.admin = state.names.ok && IsPrinterAdmin(state.names.printer);
  });
  if (!s) return;
  const SheetHandle sheet = s->sheet;

  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_EditEasySet.data());
  CreateSummaryTabs(GetDlgItem(dialog, IDC_SUMMARY_TABS));
  CreateSummaryColumns(GetDlgItem(dialog, IDC_SUMMARY_LIST));
  set_expanded(dialog, false);
  CreateStopIconTips(dialog, stop_icon_table());
  settings_dialog::CreateOwnTooltip(dialog, *s);
  StoreStopIconRect(dialog, stop_icon_table());
  edit_rule::SetLimit(dialog, IDC_SAVE_EASY_NAME, kNameLimit);
  edit_rule::SetLimit(dialog, IDC_SAVE_EASY_COMMENT, kCommentLimit);

  s->filling = true;
  const EasySetList* list = list_of(sheet);
  // Rows are appended in list order; on_ok later reads the rows from top to bottom, so their order
  // becomes the stored order.
  for (const EasySetNode* n = list ? list->pHead : nullptr; n; n = n->pNext) {
    auto entry = make_entry(n, n == list->pCurrent, sheet);
    // A favourite left out here would be deleted from the store at OK.
    if (!entry || add_row(dialog, std::move(entry), -1) < 0) {
      s->filling = false;
      // Ending as Cancel leaves the store and the sheet's list as they were; the rows already
      // added free their entries when the list box goes.
      EndDialog(dialog, IDCANCEL);
      return;
    }
  }
  s->filling = false;
  fill_icons(dialog);

  // Falls back to the top row when no favourite is the sheet's current one.
  int first = 0;
  for (int i = 0, n = row_count(dialog); i < n; ++i)
    if (const EasySetEditEntry* e = entry_at(dialog, i); e && e->bCurrent) {
      first = i;
      break;
    }
  if (row_count(dialog) > 0) {
    // Set before the selection and before show_entry: the repaint then sees no difference to
    // report, and the name written into the field belongs to the right entry.
    s->current = first;
    list_msg(dialog, LB_SETCURSEL, static_cast<WPARAM>(first));
    show_entry(dialog, current_entry(dialog));
  }
  DoConstraints(0, dialog, s->tooltip, 0, -1);
  update_up_down(dialog);
  update_fields(dialog);
  update_count(dialog);
  preview(dialog);
  hint(dialog);
  // Loaded before the first possible refill and released in ~EditState.
  LoadEasySummaryTable();
  refill_summary(dialog);
  SetFocusDlgItem(dialog, IDC_PAGE_TEXT);
}

// Runs on each change of the name field, typed or set by the dialog. The name goes straight into
// the node, because the list's owner-draw reads it there and not from the row's string. The
// favourite's body is left alone until commit_entry rebuilds it.
void on_name_changed(HWND dialog) {
  const std::u16string name = DlgItemText(dialog, IDC_SAVE_EASY_NAME, 31);
  if (EasySetEditEntry* entry = current_entry(dialog)) {
    platform::write_wide_field(entry->pNode->header.szName, u"");
    platform::write_wide_field(entry->pNode->header.szName, name);
    InvalidateRect(GetDlgItem(dialog, IDC_EDIT_EASY_LIST), nullptr, TRUE);
  }
  const bool named = !name.empty();
  // While the name is empty the user can neither go to another row nor press OK; Cancel stays
  // open.
  EnableWindow(GetDlgItem(dialog, IDC_EDIT_EASY_LIST), named ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDOK), named ? TRUE : FALSE);
  update_up_down(dialog);
  update_fields(dialog);
}

void move_row(HWND dialog, int by) {
  EditState* s = state_of(dialog);
  const LRESULT sel = list_msg(dialog, LB_GETCURSEL);
  const int n = row_count(dialog);
  // A move past either end does nothing.
  if (!s || sel < 0 || sel + by < 0 || sel + by >= n) return;
  // The entry is taken off the row first, so deleting the row keeps it.
  const LRESULT data = list_msg(dialog, LB_GETITEMDATA, static_cast<WPARAM>(sel));
  // WM_DELETEITEM then receives a null entry and frees nothing.
  list_msg(dialog, LB_SETITEMDATA, static_cast<WPARAM>(sel), 0);
  list_msg(dialog, LB_DELETESTRING, static_cast<WPARAM>(sel));
  auto* entry = reinterpret_cast<EasySetEditEntry*>(data);
  // The target holds in both directions although the row is already gone. Moving B in A B C down
  // deletes row 1 and inserts at 2, giving A C B; moving it up inserts at 0, giving B A C.
  const int to = static_cast<int>(sel) + by;
  // The inserted row briefly has no entry and current may name the wrong row, so drawing must not
  // post a selection until both are set.
  s->filling = true;
  const std::u16string name = platform::read_wide_field(entry->pNode->header.szName);
  list_msg(dialog, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(name.c_str()));
  list_msg(dialog, LB_SETITEMDATA, static_cast<WPARAM>(to), data);
  // The same entry stays current under its new number, so the fields need neither a commit nor a
  // refresh.
  if (s->current == sel) s->current = to;
  list_msg(dialog, LB_SETCURSEL, static_cast<WPARAM>(to));
  s->filling = false;
  update_up_down(dialog);
}

// Removes the favourite from the dialog's rows; the store follows at OK, and Cancel still brings
// it back.
void on_delete(HWND dialog) {
  EditState* s = state_of(dialog);
  const EasySetEditEntry* entry = current_entry(dialog);
  if (!s || !entry) return;
  const std::u16string name = platform::read_wide_field(entry->pNode->header.szName);
  if (MsgStrBoxStr(dialog, kEditEasyDeleteCaption, kEditEasyDeleteHead, kEditEasyDeleteText,
                   MB_YESNO | MB_ICONQUESTION, name.c_str(), nullptr) != IDYES)
    return;
  const int at = s->current;
  list_msg(dialog, LB_DELETESTRING, static_cast<WPARAM>(at));  // frees the entry
  // Has to come before the fields are cleared: the EN_CHANGE of the emptied name would otherwise
  // write an empty name into the entry that has moved to this row. It also keeps select_row from
  // committing the deleted favourite.
  s->current = -1;
  // The resulting on_name_changed sees an empty name and disables the list and OK; both branches
  // below enable them again.
  SetDlgItemTextW(dialog, IDC_SAVE_EASY_NAME, u"");
  SetDlgItemTextW(dialog, IDC_SAVE_EASY_COMMENT, u"");
  constraints(dialog, IDC_EDIT_EASY_LIST);
  const int n = row_count(dialog);
  if (n == 0) {
    EnableWindow(GetDlgItem(dialog, IDC_EDIT_EASY_LIST), TRUE);
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    SetFocusDlgItem(dialog, IDOK);
  } else {
    EnableWindow(GetDlgItem(dialog, IDC_EDIT_EASY_LIST), TRUE);
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    SetFocusDlgItem(dialog, IDC_EDIT_EASY_LIST);
    // Selects the favourite that moved up into the gap, or the new last one: deleting row 4 of 5
    // rows counted from 0 leaves 4 rows and selects row 3.
    select_row(dialog, std::min(at, n - 1));
  }
  update_count(dialog);
  update_up_down(dialog);
  update_fields(dialog);
  // After select_row this repeats work already done; for an emptied list these calls are what
  // clears the preview and the summary.
  preview(dialog);
  hint(dialog);
  refill_summary(dialog);
}

void on_options(HWND dialog) {
  const EditState* s = state_of(dialog);
  EasySetEditEntry* entry = current_entry(dialog);
  if (!s || !entry || list_msg(dialog, LB_GETCURSEL) < 0) return;
  // Points into the node's header, so an OK in the options dialog changes the favourite's recall
  // selection directly, with nothing to copy back. The summary is not refilled, as it is built
  // with all recall items on whatever the selection says.
  EasySetOptParam param{s->sheet, entry->pNode->header.byRestore};
  if (ui_dialogs::MyDialogBox(dialogres_module(), dialog, kEasySetOptTemplate, &EasySetOptDlgProc,
                              reinterpret_cast<LPARAM>(&param)) == IDOK)
    preview(dialog);
}

void on_import(HWND dialog) {
  const EditState* s = state_of(dialog);
  // Selecting the imported row leaves the current one, so its fields have to pass the check before
  // the file is asked for.
  if (!s || !commit_entry(dialog)) return;
  EasySetNode* node = EasySetFile_Import(dialog, Sheet_GetPrinter(s->sheet), s->names.printer);
  if (!node) return;
  // An imported favourite comes in as the user's own and not as the default, whatever the flags of
  // the returned node were.
  node->bPrivate = TRUE;
  node->bDefault = FALSE;
  auto entry = make_entry(node, false, s->sheet);
  // make_entry has cloned the node, so this one is freed whether or not the entry was made.
  EasySet_FreeNode(node);
  if (!entry) return;
  const int row = add_row(dialog, std::move(entry), -1);
  if (row < 0) return;
  select_row(dialog, row);
  update_count(dialog);
}

void on_export(HWND dialog) {
  const EditState* s = state_of(dialog);
  // Committed first, so that the exported favourite holds what the fields show; the entry is
  // looked up afterwards because the commit may have replaced its node.
  if (!s || !commit_entry(dialog)) return;
  if (const EasySetEditEntry* entry = current_entry(dialog))
    EasySetFile_Export(dialog, Sheet_GetPrinter(s->sheet), s->names.printer, entry->pNode);
}

// The rows' copies as the sheet's new list, stored in one transaction with
// the order; on any failure neither the store nor the sheet's list changes.
bool on_ok(HWND dialog) {
  EditState* s = state_of(dialog);
  if (!s || !commit_entry(dialog)) return false;
  EasySetList* sheet_list = list_of(s->sheet);
  // Built completely from clones beside the sheet's list, so a failure halfway can be dropped
  // without touching either the sheet or the rows.
  EasySetList fresh;
  bool ok = sheet_list && s->names.ok;
  for (int i = 0, n = row_count(dialog); ok && i < n; ++i) {
    const EasySetEditEntry* entry = entry_at(dialog, i);
    EasySetNode* copy = entry ? EasySet_Clone(entry->pNode) : nullptr;
    ok = copy && EasySet_Append(&fresh, copy, copy->bPrivate);
    if (!ok) {
      // EasySet_Append takes the copy over when it succeeds; a refused copy still belongs to this
      // loop.
      EasySet_FreeNode(copy);
      break;
    }
    // Carries the sheet's current favourite over to its new copy. If its row was deleted, no copy
    // is marked here.
    if (entry->bCurrent) fresh.pCurrent = copy;
  }
  if (ok) {
    platform::StoreTransaction scope;
    // Each step runs when the one before it succeeded, and the commit is last. Shared favourites
    // are written for an administrator alone. The transaction's scope closes before the message
    // box below, so it is not held open while the user reads.
    ok = scope.status() == ERROR_SUCCESS && EasySet_SavePrivate(&fresh, s->names.printer, s->names.driver) &&
         (!s->admin || EasySet_SaveSharedByName(&fresh, s->names.printer)) &&
         EasySet_SaveOrder(&fresh, s->names.printer, s->names.driver) && scope.commit() == ERROR_SUCCESS;
  }
  if (!ok) {
    EasySet_FreeList(&fresh);
    MsgStrBox(dialog, kCaptionSlot, kStoreFailed, 0, MB_OK | MB_ICONWARNING, 0, 0);
    return false;
  }
  // The old nodes are freed after the commit and not earlier. The sheet keeps the same list object
  // and takes over the nodes of fresh, which must therefore not be freed afterwards.
  EasySet_FreeList(sheet_list);
  sheet_list->pHead = fresh.pHead;
  sheet_list->pTail = fresh.pTail;
  sheet_list->pCurrent = fresh.pCurrent;
  return true;
}

void on_command(HWND dialog, int id, WORD code) {
  EditState* s = state_of(dialog);
  if (!s) return;
  // Cancel puts back nothing of the record here: the destroy step does,
  // after OK as after Cancel.
  if (settings_dialog::Tail(
          dialog, id, code, settings_dialog::kNoDefault, kEditHelpButton, [] {}, [&] { return on_ok(dialog); },
          [&] { s->current = -1; }))
    return;
  switch (id) {
    case IDC_EDIT_EASY_LIST:
      // Posted so that the list box finishes its own message first: changing the row can open a
      // message box and move the selection back.
      if (code == LBN_SELCHANGE) PostMessageW(dialog, kEditEasySelectMsg, 0, 0);
      break;
    case IDC_SAVE_EASY_NAME:
      if (code == EN_CHANGE) on_name_changed(dialog);
      // An edit control sends EN_UPDATE before EN_CHANGE, so the typing check comes before the
      // name is copied into the node.
      if (code == EN_UPDATE) edit_rule::CheckTyping(dialog, IDC_SAVE_EASY_NAME, kNameLimit);
      break;
    case IDC_SAVE_EASY_COMMENT:
      if (code == EN_UPDATE) edit_rule::CheckTyping(dialog, IDC_SAVE_EASY_COMMENT, kCommentLimit);
      break;
    case IDC_SAVE_EASY_ICON_BOX:
      if (EasySetEditEntry* entry = current_entry(dialog)) {
        entry->pNode->header.wIconOn = IsDlgItemChecked(dialog, IDC_SAVE_EASY_ICON_BOX) ? 1 : 0;
        enable(dialog, IDC_SAVE_EASY_ICON_LIST, entry->pNode->header.wIconOn.get() != 0);
      }
      break;
    case IDC_SAVE_EASY_ICON_LIST:
      // Sent when the user accepts an entry, so moving through the open list does not change the
      // node.
      if (code == CBN_SELENDOK)
        if (EasySetEditEntry* entry = current_entry(dialog)) {
          const LRESULT at = SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETCURSEL, 0, 0);
          char16_t digits[8] = {};
          if (at >= 0 &&
              SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < 8 &&
              SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETLBTEXT, static_cast<WPARAM>(at),
                                  reinterpret_cast<LPARAM>(digits)) > 0) {
            // Same reading of the "%03d" text as in commit_entry; the node is changed at once so
            // that the repainted row shows the new icon.
            WORD icon = 0;
            for (const char16_t* c = digits; *c >= u'0' && *c <= u'9'; ++c)
              icon = static_cast<WORD>(icon * 10 + (*c - u'0'));
            entry->pNode->header.wIconNo = icon;
            InvalidateRect(GetDlgItem(dialog, IDC_EDIT_EASY_LIST), nullptr, TRUE);
          }
        }
      break;
    case IDC_SAVE_EASY_SHARING:
      if (EasySetEditEntry* entry = current_entry(dialog)) {
        // The box means shared, the flag private, hence the inversion. The favourite now belongs
        // to the other group of names; a clash there is noticed at the next commit_entry.
        entry->pNode->bPrivate = IsDlgItemChecked(dialog, IDC_SAVE_EASY_SHARING) ? FALSE : TRUE;
        InvalidateRect(GetDlgItem(dialog, IDC_EDIT_EASY_LIST), nullptr, TRUE);
        // The change of kind alters the counts and the selection's kind that the constraint pass
        // reads, as well as the room for further sharing and the count text.
        constraints(dialog, IDC_EDIT_EASY_LIST);
        update_up_down(dialog);
        update_fields(dialog);
        update_count(dialog);
      }
      break;
    case IDC_EDIT_EASY_OPTION: on_options(dialog); break;
    case IDC_EDIT_EASY_UP: move_row(dialog, -1); break;
    case IDC_EDIT_EASY_DOWN: move_row(dialog, 1); break;
    case IDC_EDIT_EASY_DELETE: on_delete(dialog); break;
    case IDC_EDIT_EASY_IMPORT: on_import(dialog); break;
    case IDC_EDIT_EASY_EXPORT: on_export(dialog); break;
    // Flips the stored state, which set_expanded then updates.
    case IDC_EDIT_EASY_SHOW_SETTING: set_expanded(dialog, !s->expanded); break;
    default: break;
  }
}

INT_PTR on_draw_item(HWND dialog, const DRAWITEMSTRUCT* item) {
  EditState* s = state_of(dialog);
  if (!item || !s) return FALSE;
  switch (item->CtlID) {
    case IDC_EDIT_EASY_LIST:
      DrawEasySetItem(dialog, item, kEasySetDrawEditEntry);
      // Catches a selected row that the state does not know yet. An item number of -1 means an
      // empty list. It is posted, not called, because on_selected changes controls and may open a
      // message box, which must not happen during drawing.
      if (!s->filling && static_cast<int>(item->itemID) >= 0 && (item->itemState & ODS_SELECTED) &&
          static_cast<int>(item->itemID) != s->current)
        PostMessageW(dialog, kEditEasySelectMsg, 0, 0);
      return TRUE;
    case IDC_SAVE_EASY_ICON_LIST: DrawEasySetIconItem(dialog, item); return TRUE;
    case IDC_PREVIEW:
      // With no current favourite the area is left unpainted, although the live record may still
      // hold the one previewed last.
      if (s->current >= 0) DrawPaperPreview(item->hDC, &item->rcItem, s->sheet);
      return TRUE;
    case IDC_HINT_ICON: DrawHintIcon(*item); return TRUE;
    case IDC_EDIT_EASY_SHARING_STOP:
    case IDC_EDIT_EASY_IMPORT_STOP:
      DrawStopInfoIcon(dialog, static_cast<int32_t>(item->CtlID), item, stop_icon_table());
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

EasySetEditEntry::~EasySetEditEntry() {
  // The lists are freed while settings still exists, since the members are destroyed after this
  // body. It is null when the favourite's body could not be read.
  if (settings) FreeSettingsLists(settings.get());
  EasySet_FreeNode(pNode);
}

std::unique_ptr<SettingData> CreateSettingsForSummary(HANDLE printer, const EasySetNode* node, OEMDEV* settings) {
  if (!node || !settings) return nullptr;
  // A local copy, so setting all the recall bytes to 1 does not alter the selection stored in the
  // node.
  EasySetRecord record{node->header, node->body};
  std::fill(std::begin(record.header.byRestore), std::end(record.header.byRestore), BYTE{1});
  return CreateSettingsFromEasySet(printer, record, settings);
}

// Returns false for another dialog's window and leaves facts untouched, so the caller can take its
// facts from elsewhere. The figures describe the edited rows, not the sheet's stored list.
bool EditEasySet_Facts(HWND dialog, FavouriteFacts* facts) {
  const EditState* s = state_of(dialog);
  if (!s || !facts) return false;
  const Counts c = count_entries(dialog);
  facts->nShared = static_cast<int32_t>(c.shared);
  facts->nPrivate = static_cast<int32_t>(c.own);
  const EasySetEditEntry* entry = current_entry(dialog);
  // Taken from the state's current row, so during a change of rows it is right once on_selected
  // has set current.
  facts->selected = !entry                  ? FavouriteEntryKind::None
                    : entry->pNode->bPrivate ? FavouriteEntryKind::Private
                                             : FavouriteEntryKind::Shared;
  facts->bDefault = entry && entry->pNode->header.wDefault.get() != 0;
  return true;
}

INT_PTR EditEasySetDlgProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG:
      on_init(dialog, lparam);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      on_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case kEditEasySelectMsg:
      on_selected(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (hdr && hdr->idFrom == static_cast<UINT_PTR>(IDC_SUMMARY_TABS) && hdr->code == TCN_SELCHANGE)
        refill_summary(dialog);
      return FALSE;
    }
    case WM_DRAWITEM: return on_draw_item(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_MEASUREITEM: {
      // Uses no dialog state, because the measuring messages of such controls arrive before
      // WM_INITDIALOG.
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (!item) return FALSE;
      if (item->CtlID != static_cast<UINT>(IDC_SAVE_EASY_ICON_LIST) &&
          item->CtlID != static_cast<UINT>(IDC_EDIT_EASY_LIST))
        return FALSE;
      // At least 18 pixels, the 16-pixel icon and one above and below; a taller height proposed by
      // the control is kept.
      item->itemHeight = std::max<UINT>(item->itemHeight, kEasySetIconCell + 2);
      return TRUE;
    }
    case WM_DELETEITEM: {
      const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lparam);
      // A row owns its entry: deleting the row frees it.
      if (item && item->CtlID == static_cast<UINT>(IDC_EDIT_EASY_LIST))
        UniqueEntry(reinterpret_cast<EasySetEditEntry*>(item->itemData)).reset();
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(msg, wparam, lparam, kEditHelp);
    // Ends the state, which restores the live record for OK and Cancel alike.
    case WM_DESTROY: settings_dialog::Detach<EditState>(dialog); return FALSE;
    default: return FALSE;
  }
}

void EasySetCtrl_OnEdit(HWND page) {
  const SheetHandle sheet = Sheet_FromDialog(page);
  if (ui_dialogs::MyDialogBox(dialogres_module(), page, kEditEasySetTemplate, &EditEasySetDlgProc,
                              reinterpret_cast<LPARAM>(sheet)) == IDOK) {
    EasySetList* list = list_of(sheet);
    // The dialog's end has already put the live record back, so this works on the user's settings
    // and not on the favourite previewed last.
    EasySetCtrl_SyncState(page, list, Sheet_GetOEMDev(sheet));
    EasySet_FindCurrent(sheet, list, FALSE);
    // The combo's item data are node pointers and OK has freed the old nodes, so it has to be
    // filled anew before its entries are used; the selection is then searched among the new
    // entries.
    EasySetCtrl_FillCombo(page, list);
    EasySetCtrl_SelectCurrent(page, list);
    EasySetCtrl_UpdateButtons(page, sheet);
  }
  // Repaints the page after Cancel as well as after OK.
  InvalidateRect(page, nullptr, TRUE);
}
