/*
 * Runs the form overlay controls of a property page on the sheet's record, in a layout chosen by
 * OverlayKind: 0 lists registered device forms, 1 lists host form files, and 2 replaces the check
 * boxes with a switch and a choice of actions. Overlay_Init hides what the layout lacks and
 * prepares the device slots; Overlay_Activate then fills the controls from the record.
 * Overlay_Command routes changes to handlers that give RunChangeCycle functions to read, store and
 * restore a field. List entries carry raw pointers to the sheet's form nodes, so a list must be
 * refilled whenever its nodes move or go.
 */
#include "stamp_overlays.h"

#include "constraint_items.h"
#include "control_visibility.h"
#include "dev_overlay_slots.h"
#include "easyset_ctrl.h"
#include "form_files.h"
#include "form_lists.h"
#include "hint_panel.h"
#include "index_lists.h"
#include "message_boxes.h"
#include "page_spine.h"
#include "page_utils.h"
#include "sheet_lists.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/owner_draw.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kPageId = 104;
constexpr int kOverlay = 1205, kOverlayIcon = 1219, kOverlayList = 1326, kCreate = 1276, kCreateIcon = 2533;
constexpr int kInfo = 1279, kSwitch = 3103, kSwitchIcon = 3105, kSwitchCombo = 3104, kSides = 3106;
constexpr int kSidesInfo = 3107;
constexpr int kDevOverlayDialog = 3108, kHostInfoDialog = 119, kDevInfoDialog = 195;
// Compared with nOverlay_Switch_op, which change_switch_row fills from the nValue of the chosen
// Overlay_Switch row, so these must agree with that table.
constexpr BYTE kHostCreate = 0, kHostPrint = 1, kDevicePrint = 2;
// Overlay_Init hides this group unless overlays are on and the kind is 2.
constexpr int kDeviceControls[] = {kSwitchIcon, kSwitch, kSwitchCombo, kSides, kSidesInfo};
constexpr size_t kOvlFnameChars = 40;

// Pointers looked up afresh for each call; record and work belong to the sheet and can be null, so
// a function that is not called behind a check has to test them itself.
struct State {
  SheetHandle sheet;
  OEMDEV* record;
  PageWorkData* work;
};
State state_of(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  return {sheet, Sheet_GetOEMDev(sheet), Sheet_GetWorkData(sheet)};
}

const ModelInfo* model() { return uiproc_model_info(); }
// A missing model counts as one without overlays: Overlay_Init then hides the controls and
// Overlay_EnablePass does nothing.
bool overlays_on() { return model() && model()->fsOverlay != 0; }

void show(HWND page, int id, bool on) {
  if (HWND w = GetDlgItem(page, id)) ShowWindow(w, on ? SW_SHOW : SW_HIDE);
}
void enable(HWND page, int id, bool on) {
  if (HWND w = GetDlgItem(page, id)) EnableWindow(w, on ? TRUE : FALSE);
}
// The enable pass turns controls on through this function and off through enable.
void enable_if_visible(HWND page, int id, bool on) {
  if (HWND w = GetDlgItem(page, id)) EnableWindowIfVisible(w, on ? TRUE : FALSE);
}
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

int entries(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0)); }

// A feature without an entry, or a table that is not loaded, counts as unlocked.
bool locked(std::string_view feature) {
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  const int at = items ? find_constraint_item(*items, feature) : -1;
  return at >= 0 && (*items)[static_cast<size_t>(at)].bLocked;
}

// Cuts after the last separator of either kind, so "C:\Forms/a.frm" gives "a.frm"; a path without
// a separator comes back whole.
std::u16string file_part(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The display text of the model's location row whose nValue equals the source; empty when there is
// no model or no such row.
std::u16string location_text(DWORD source) {
  const ModelInfo* m = model();
  if (!m) return {};
  for (const OptionWideTextItem& row : table_rows(m->pOvlForm_Location.get()))
    if (static_cast<DWORD>(row.head.nValue) == source)
      return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return {};
}

// --- the list ------------------------------------------------------------------

void* node_at(HWND page, int index) {
  // Callers pass LB_GETCURSEL's answer straight in, so -1 for no selection has to end here as
  // null, like an index past the end.
  if (index < 0 || index >= entries(page)) return nullptr;
  const LRESULT data = SendDlgItemMessageW(page, kOverlayList, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<void*>(data);
}

void enable_pass(HWND page);

// A position past the entries goes back to the first one (none when the list
// is empty), as a change of the page.
void select_list_entry(HWND page) {
  OEMDEV* r = state_of(page).record;
  if (!r) return;
  const int count = entries(page);
  // With two entries a stored 2 becomes 0; with none a stored 0 becomes -1. A stored -1 is below
  // any count and stays, so an empty list does not mark the page changed again.
  if (r->nFormListPos.get() >= count) {
    r->nFormListPos = static_cast<int16_t>(count > 0 ? 0 : -1);
    Page_MarkChanged(page, true);
    enable_pass(page);
    InvalidateRect(page, nullptr, FALSE);
  }
  // A position of -1 clears the selection.
  SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, static_cast<WPARAM>(r->nFormListPos.get()), 0);
}

void set_ovl_fname(OEMDEV& r, std::u16string_view name) {
  // The whole field is cleared first so that no tail of a longer former name stays in the record.
  std::fill(std::begin(r.szOvlFname_PS), std::end(r.szOvlFname_PS), Le<char16_t>{});
  write_wide_field(r.szOvlFname_PS, name.substr(0, platform::wide_prefix_length(name, kOvlFnameChars)));
}

// Copies the list box selection into the record. Host forms are found again by position alone, so
// only kind 0 goes on to store the form's file name and source. Without a selection the record
// keeps what it has.
void store_list_selection(HWND page) {
  const State s = state_of(page);
  if (!s.record) return;
  const auto at = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0));
  if (at < 0) return;
  s.record->nFormListPos = static_cast<int16_t>(at);
  if (OverlayKind() != 0) return;
  if (const auto* node = static_cast<const DevFormNode*>(node_at(page, at))) {
    set_ovl_fname(*s.record, platform::mb_to_wide(platform::from_fixed(std::span<const char>(node->szFname))));
    s.record->dwOvlSrcType = node->dwSrcType;
  } else {
    // An entry without a node leaves no name to store, and the source goes back to the one in the
    // default record.
    set_ovl_fname(*s.record, u"");
    if (const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet)) s.record->dwOvlSrcType = d->dwOvlSrcType;
  }
}

// Overlay on with a list of forms: no position becomes the first form.
void take_first_form(HWND page) {
  OEMDEV* r = state_of(page).record;
  if (!r || entries(page) == 0) return;
  if (r->nFormListPos.get() == -1) {
    r->nFormListPos = 0;
    SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, 0, 0);
  }
  // Runs for a position that was already set too, so that with device forms the stored name and
  // source follow the selected entry.
  store_list_selection(page);
}

void fill_switch_combo(HWND page) {
  HWND combo = GetDlgItem(page, kSwitchCombo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int rows = 0;
  for (const OptionItem& row : index_list::Overlay_Switch) {
    // The table ends at an empty keyword or after three rows: rows++ == 3 is false for counts 0, 1
    // and 2 and stops at the fourth row.
    if (row.head.szKeyword[0] == '\0' || rows++ == 3) break;
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    // The item data is the address of the table row itself. switch_row and Overlay_Draw read it
    // back, so the table must outlive the combo box.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

// Null for no selection (-1) or when the combo box reports an error; change_switch_row then leaves
// the stored choice alone.
const OptionItem* switch_row(HWND page, int index) {
  const LRESULT data = SendDlgItemMessageW(page, kSwitchCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return index < 0 || data == CB_ERR ? nullptr : reinterpret_cast<const OptionItem*>(data);
}

// Looks for the row by its nValue, not by its place in the list. If no row carries the stored
// value, at stays -1 and the combo box shows no selection.
void select_switch(HWND page, const OEMDEV& r) {
  const auto count = static_cast<int>(SendDlgItemMessageW(page, kSwitchCombo, CB_GETCOUNT, 0, 0));
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (const OptionItem* row = switch_row(page, i); row && row->head.nValue == r.nOverlay_Switch_op) at = i;
  SendDlgItemMessageW(page, kSwitchCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Builds the text from the record and the device slots, so it has to be called again after either
// of them changes.
void write_sides(HWND page) {
  const State s = state_of(page);
  if (!s.record) return;
  SetDlgItemTextW(page, kSides, DevOverlaySidesText(*s.record, Sheet_DevOverlaySlots(s.sheet)).c_str());
}

// The device's overlays asked for once per sheet, when the printer may be
// asked without the user's word.
void fetch_when_due(HWND page) {
  const State s = state_of(page);
  const DevOption* option = Sheet_GetDevOption(s.sheet);
  // change_switch_row calls this for any new choice, so a turn to host printing ends in these
  // tests without a question to the device.
  if (!s.record || !s.work || !option || OverlayKind() != 2) return;
  if (!s.record->bOverlay_Switch || s.record->nOverlay_Switch_op != kDevicePrint) return;
  if (option->AutoAcquisition.get() == 0 || s.work->bDevOverlayListAcquired) return;
  WaitCursor wait;
  wait.begin();
  DWORD needed = 0;
  BOOL shown = FALSE;
  FetchDevOverlayList(page, s.sheet, &needed, &shown);  // a failure leaves the slots at their defaults
}

// --- the enable pass -------------------------------------------------------------

void enable_pass(HWND page) { Overlay_EnablePass(page); }

// --- changes ---------------------------------------------------------------------

ChangeOptions options() {
  ChangeOptions o;
  o.enable_pass = [](HWND page) { Overlay_EnablePass(page); };
  return o;
}

// Serves the check boxes whose field is a plain flag. The functions hold the field by reference
// and are valid only while the record is. Restore writes the kept value to both the field and the
// box, so the two cannot drift apart.
template <class Field>
int change_check(HWND page, int id, Field& field) {
  ChangeField f;
  f.get = [&field] { return static_cast<int64_t>(field); };
  f.store = [page, id, &field] { field = checked(page, id) ? 1 : 0; };
  f.restore = [page, id, &field](int64_t kept) {
    field = static_cast<BYTE>(kept);
    check(page, id, kept != 0);
  };
  return RunChangeCycle(page, kPageId, static_cast<WORD>(id), f, options());
}

void change_overlay(HWND page) {
  // The record is used unchecked here and in the other change handlers, because Overlay_Command
  // has already turned away a page without one.
  OEMDEV& r = *state_of(page).record;
  const BYTE before = r.bOverlay;
  change_check(page, kOverlay, r.bOverlay);
  // Compared after the cycle: a change that was taken back leaves the field at its former value,
  // and then no form is picked.
  if (r.bOverlay != before && r.bOverlay) take_first_form(page);
  Overlay_EnablePass(page);
  InvalidateRect(page, nullptr, FALSE);
}

void change_list(HWND page) {
  const State s = state_of(page);
  OEMDEV& r = *s.record;
  const bool device = OverlayKind() == 0;
  // Takes its type from the record's field, so the byte copies below always cover the whole name.
  std::remove_reference_t<decltype(r.szOvlFname_PS)> kept_name;
  std::memcpy(kept_name, r.szOvlFname_PS, sizeof kept_name);
  // The cycle hands back only the position it read through get. For device forms store also
  // overwrites the name and the source, so both are kept here for restore.
  const DWORD kept_source = r.dwOvlSrcType.get();
  const int16_t kept_pos = r.nFormListPos.get();
  // Set by restore, so that the name comparison after the cycle does not mark a change that was
  // taken back.
  bool refused = false;
  ChangeField f;
  f.get = [&r] { return static_cast<int64_t>(r.nFormListPos.get()); };
  f.store = [page] { store_list_selection(page); };
  f.restore = [page, &r, &kept_name, kept_source, device, &refused](int64_t kept) {
    refused = true;
    r.nFormListPos = static_cast<int16_t>(kept);
    if (device) {
      std::memcpy(r.szOvlFname_PS, kept_name, sizeof kept_name);
      r.dwOvlSrcType = kept_source;
    }
    SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, static_cast<WPARAM>(kept), 0);
  };
  RunChangeCycle(page, kPageId, kOverlayList, f, options());
  // A device form is known by its name: another name at the same place is a
  // change too.
  if (device && !refused && r.nFormListPos.get() == kept_pos &&
      !platform::iequals(read_wide_field(r.szOvlFname_PS), read_wide_field(kept_name)))
    Page_MarkChanged(page, true);
  InvalidateRect(page, nullptr, FALSE);
}

void change_switch(HWND page) {
  const State s = state_of(page);
  OEMDEV& r = *s.record;
  const BYTE before = r.bOverlay_Switch;
  change_check(page, kSwitch, r.bOverlay_Switch);
  // Acts only on a change that lasted. Turning the switch on needs either a form to print from the
  // host or the device's list, depending on the stored choice.
  if (r.bOverlay_Switch != before) {
    const int kind = OverlayKind();
    if (((kind == 1 && r.bOverlay) || (kind == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == kHostPrint)))
      take_first_form(page);
    if (kind == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == kDevicePrint) {
      // The fetch comes first because write_sides builds its text from the slots.
      fetch_when_due(page);
      write_sides(page);
    }
  }
  Overlay_EnablePass(page);
  InvalidateRect(page, nullptr, FALSE);
}

void change_switch_row(HWND page) {
  OEMDEV& r = *state_of(page).record;
  ChangeField f;
  f.get = [&r] { return static_cast<int64_t>(r.nOverlay_Switch_op); };
  // The item data of the selected row gives the new value; with no row selected the record keeps
  // its choice.
  f.store = [page, &r] {
    const auto at = static_cast<int>(SendDlgItemMessageW(page, kSwitchCombo, CB_GETCURSEL, 0, 0));
    if (const OptionItem* row = switch_row(page, at)) r.nOverlay_Switch_op = static_cast<BYTE>(row->head.nValue);
  };
  f.restore = [page, &r](int64_t kept) {
    r.nOverlay_Switch_op = static_cast<BYTE>(kept);
    select_switch(page, r);
  };
  const BYTE before = r.nOverlay_Switch_op;
  RunChangeCycle(page, kPageId, kSwitchCombo, f, options());
  // Fetched before write_sides, so the text already shows the slots the device filled.
  if (r.nOverlay_Switch_op != before) fetch_when_due(page);
  write_sides(page);
  Overlay_EnablePass(page);
  InvalidateRect(page, nullptr, FALSE);
}

// --- the information buttons -------------------------------------------------------

void on_info(HWND page) {
  const State s = state_of(page);
  if (!s.record || !s.work) return;
  const int kind = OverlayKind();
  // Device printing has a dialog of its own that does not touch the form list, so only the text of
  // the sides is written again.
  if (kind == 2 && s.record->nOverlay_Switch_op == kDevicePrint) {
    if (OpenPageDialog(page, kDevOverlayDialog) == IDOK) write_sides(page);
    return;
  }
  const auto at = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0));
  void* item = node_at(page, at);
  // Stored before the dialog opens. Without a selection the first form stands in, and with no
  // forms at all the item is null.
  s.work->pOvlInfoItem = item ? item : FirstOverlayNode(s.sheet);
  if (OpenPageDialog(page, kind == 0 ? kDevInfoDialog : kHostInfoDialog) != IDOK) return;
  // Refilling gives the entries pointers to the nodes as they stand after the dialog. With no
  // entry left there is nothing to lay over, so both the box and the record's flag go off.
  if (FillOverlayList(page, kOverlayList, s.sheet) == 0) {
    check(page, kOverlay, false);
    s.record->bOverlay = 0;
  }
  // Refilling dropped the selection, so it is set again from the record, with a position now past
  // the end moved to the first form.
  select_list_entry(page);
  // For host forms the position is enough. A device form may have changed at the same position, so
  // its name and source are stored again.
  if (kind != 0)
    Overlay_EnablePass(page);
  else
    store_list_selection(page);
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, s.sheet, kPageId);
  Page_MarkChanged(page, true);
  Overlay_EnablePass(page);
}

// --- the form check ---------------------------------------------------------------

// The form the record points at must still be a form file; else the first
// form takes its place, or the overlay goes off when none is left.
void check_form(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  HostFormList* list = Sheet_HostFormList(sheet);
  if (!r || !list) return;
  // Positions count from 0 and rows from 1: position 0 reads row 1, and -1 asks for row 0.
  const std::u16string path = ReadHostFormRow(list, r->nFormListPos.get() + 1);
  FormFileHeader header{};
  // A row without a path and a file whose header cannot be read are treated alike: the form is
  // gone.
  if (path.empty() || !ReadFormFileHeader(path.c_str(), &header)) {
    // Kept whole to tell a real change from none: a position that was 0 already and is set to 0
    // again sends nothing.
    const OEMDEV before = *r;
    if (list->nodes.empty()) {
      r->bOverlay = 0;
      r->nFormListPos = -1;
      // Host printing has nothing to print without a form, so the switch goes off with it; with
      // the other choices it stays as it was.
      if (r->bOverlay_Switch && r->nOverlay_Switch_op == kHostPrint) r->bOverlay_Switch = 0;
    } else {
      r->nFormListPos = 0;
    }
    // The page is still being made: the sheet does not know it yet and
    // would drop a change it sent now, so the change comes when it does.
    if (std::memcmp(&before, r, sizeof before) != 0) {
      PostMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      MarkEasySetModified(page, r);
    }
  }
  // Reached whether or not the form was still there, so the list is saved each time the check gets
  // this far.
  SaveHostFormList(list);
}

}  // namespace

// The kind alone decides how the node is read: 0 means a DevFormNode, anything else a
// HostFormNode. A host form reads "a.frm (Letter)", or "a.frm" when its header has no name; a
// device form has its location text added.
std::u16string OverlayEntryText(const void* node, int kind) {
  if (!node) return {};
  if (kind != 0) {
    const auto& host = *static_cast<const HostFormNode*>(node);
    const std::u16string file = file_part(host.szPath), name = FormFileHeaderName(host.header);
    return name.empty() ? file : platform::formatw(u"%s (%s)", file.c_str(), name.c_str());
  }
  const auto& dev = *static_cast<const DevFormNode*>(node);
  const std::u16string file = platform::mb_to_wide(platform::from_fixed(std::span<const char>(dev.szFname)));
  const std::u16string name = platform::mb_to_wide(platform::from_fixed(std::span<const char>(dev.szFormName)));
  const std::u16string where = location_text(dev.dwSrcType);
  return name.empty() ? platform::formatw(u"%s %s", file.c_str(), where.c_str())
                      : platform::formatw(u"%s (%s) %s", file.c_str(), name.c_str(), where.c_str());
}

int FillOverlayList(HWND window, int list_id, SheetHandle sheet) {
  HWND list = GetDlgItem(window, list_id);
  // Drawing is off while the entries are replaced and must be turned on again below, or the list
  // would stay unpainted.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  auto add = [list](const void* node, int kind) {
    const std::u16string text = OverlayEntryText(node, kind);
    // The text goes to the index the list box answers with, not a running count, since a sorted
    // list may put the entry elsewhere.
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(node));
  };
  const int kind = OverlayKind();
  if (kind != 0) {
    if (HostFormList* forms = Sheet_HostFormList(sheet))
      for (const HostFormNode& node : forms->nodes) add(&node, kind);
  } else if (DevFormList* forms = Sheet_DevFormList(sheet)) {
    // Unregistered forms are left out, so a list position is not an index into nodes; node_at has
    // to be used to get from one to the other.
    for (const DevFormNode& node : forms->nodes)
      if (node.bRegistered) add(&node, kind);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// Skips the same nodes as FillOverlayList, so it never answers with a form the list leaves out.
// Null when there is no list or no form in it qualifies.
void* FirstOverlayNode(SheetHandle sheet) {
  if (OverlayKind() != 0) {
    HostFormList* forms = Sheet_HostFormList(sheet);
    return forms && !forms->nodes.empty() ? &forms->nodes.front() : nullptr;
  }
  if (DevFormList* forms = Sheet_DevFormList(sheet))
    for (DevFormNode& node : forms->nodes)
      if (node.bRegistered) return &node;
  return nullptr;
}

void Overlay_Init(HWND page, SheetHandle sheet) {
  const int kind = OverlayKind();
  // Comes first so that a lost host form is already replaced in the record when Overlay_Activate
  // fills the controls from it.
  if (kind != 0) check_form(page, sheet);
  if (!overlays_on()) {
    for (int id : {kCreate, kCreateIcon, kOverlay, kOverlayIcon, kOverlayList, kInfo}) show(page, id, false);
    for (int id : kDeviceControls) show(page, id, false);
  } else if (kind == 0) {
    for (int id : {kCreate, kCreateIcon}) show(page, id, false);
    for (int id : kDeviceControls) show(page, id, false);
  } else if (kind == 1) {
    for (int id : kDeviceControls) show(page, id, false);
  } else {
    // The switch and its choices stand where the check boxes and the button
    // of the host-only models stand: those choices are the switch's rows.
    for (int id : {kOverlay, kOverlayIcon, kCreate, kCreateIcon, kInfo}) show(page, id, false);
  }
  PageWorkData* work = Sheet_GetWorkData(sheet);
  DevOverlayRow* slots = Sheet_DevOverlaySlots(sheet);
  if (!work || !slots) return;
  const DevOverlaySlots all(slots, kDevOverlaySlots);
  // Every slot starts from its default. Only a list fetched earlier for this sheet is then laid
  // over them, so a page made again shows it without asking the device a second time.
  ResetDevOverlaySlots(all);
  if (work->bDevOverlayListAcquired && work->pDevOverlayList)
    BuildDevOverlaySlots(std::span<const BYTE>(work->pDevOverlayList, kSheetDevOverlayListBytes), all);
}

void Overlay_Activate(HWND page) {
  const State s = state_of(page);
  if (!s.record) return;
  // Filled before select_list_entry, which measures the stored position against the number of
  // entries; on a list still empty it would reset a good position to -1.
  FillOverlayList(page, kOverlayList, s.sheet);
  if (OverlayKind() == 2) {
    // The rows have to be in place before select_switch searches them for the stored choice.
    fill_switch_combo(page);
    check(page, kSwitch, s.record->bOverlay_Switch != 0);
    select_switch(page, *s.record);
    select_list_entry(page);
    write_sides(page);
  } else {
    check(page, kCreate, s.record->bCreateForm != 0);
    check(page, kOverlay, s.record->bOverlay != 0);
    select_list_entry(page);
  }
}

void Overlay_EnablePass(HWND page) {
  const State s = state_of(page);
  if (!s.record || !overlays_on()) return;
  const OEMDEV& r = *s.record;
  const int kind = OverlayKind();
  if (kind == 2) {
    // The choice needs both the switch on and no constraint lock on the feature.
    if (r.bOverlay_Switch && !locked("Overlay_Switch_op"))
      enable_if_visible(page, kSwitchCombo, true);
    else
      enable(page, kSwitchCombo, false);
    const bool device = r.nOverlay_Switch_op == kDevicePrint;
    // The list and the text of the sides share one place on the page: device printing shows the
    // text, the other choices show the list.
    if (device) {
      show(page, kOverlayList, false);
      RECT place{};
      GetWindowRect(GetDlgItem(page, kOverlayList), &place);
      // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
      // parent's. Mapping two points converts both corners of the rectangle.
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
      SetWindowPos(GetDlgItem(page, kSides), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER);
      show(page, kSides, true);
    } else {
      show(page, kSides, false);
      show(page, kOverlayList, true);
    }
    const bool list_locked = locked("Overlay_op");
    // The list is of use only for printing a host form, so creating a form leaves it disabled even
    // with the switch on.
    const bool host_print = r.bOverlay_Switch && r.nOverlay_Switch_op == kHostPrint;
    if (host_print && !list_locked)
      enable_if_visible(page, kOverlayList, true);
    else
      enable(page, kOverlayList, false);
    if (r.bOverlay_Switch && device)
      enable_if_visible(page, kSides, true);
    else
      enable(page, kSides, false);
    // Follows the choice alone and not the switch, so information is available for both printing
    // choices while the switch is off.
    if (r.nOverlay_Switch_op != kHostCreate)
      enable_if_visible(page, kSidesInfo, true);
    else
      enable(page, kSidesInfo, false);
  } else {
    if (r.bOverlay)
      enable_if_visible(page, kOverlayList, true);
    else
      enable(page, kOverlayList, false);
  }
  enable_if_visible(page, kCreate, true);
  enable_if_visible(page, kOverlay, true);
  // Creating a form and laying one over exclude each other: while either box is ticked the other
  // is disabled. With overlay ticked and two forms listed, create goes off and overlay stays
  // usable.
  if (checked(page, kOverlay))
    enable(page, kCreate, false);
  else
    enable_if_visible(page, kCreate, true);
  // An empty list also disables the overlay box, as there is no form to choose.
  if (checked(page, kCreate) || entries(page) == 0)
    enable(page, kOverlay, false);
  else
    enable_if_visible(page, kOverlay, true);
  if (kind != 2) {
    if (checked(page, kOverlay) || entries(page) == 0)
      enable_if_visible(page, kOverlayList, true);
    else
      enable(page, kOverlayList, false);
    if (checked(page, kCreate))
      enable(page, kInfo, false);
    else
      enable_if_visible(page, kInfo, true);
  }
}

// True means the message belongs to one of these controls, even if nothing changed: the list and
// the combo box claim their other notifications as well, while a button claims only a click.
bool Overlay_Command(HWND page, int id, WORD code) {
  OEMDEV* r = state_of(page).record;
  if (!r) return false;
  switch (id) {
    case kOverlayList:
      if (code == LBN_SELCHANGE) change_list(page);
      return true;
    case kSwitchCombo:
      // CBN_SELENDOK comes when the user accepts a row, so moving through the open list does not
      // run the change cycle.
      if (code == CBN_SELENDOK) change_switch_row(page);
      return true;
    default: break;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kOverlay: change_overlay(page); return true;
    case kCreate:
      change_check(page, kCreate, r->bCreateForm);
      Overlay_EnablePass(page);
      InvalidateRect(page, nullptr, FALSE);
      return true;
    case kSwitch: change_switch(page); return true;
    case kInfo:
    // Both buttons share one handler, which picks the dialog from the kind and the stored choice.
    case kSidesInfo: on_info(page); return true;
    default: return false;
  }
}

// Keeps the user on the page only when the switch is on for host printing and there is no host
// form to print. A missing list counts as an empty one.
bool Overlay_LeaveRefused(HWND page) {
  const State s = state_of(page);
  if (!s.record || OverlayKind() != 2) return false;
  if (!s.record->bOverlay_Switch || s.record->nOverlay_Switch_op != kHostPrint) return false;
  const HostFormList* list = Sheet_HostFormList(s.sheet);
  if (list && !list->nodes.empty()) return false;
  MsgStrBox(page, 7, 295, 0, MB_OK | MB_ICONWARNING, 0, 0);
  // A dialog procedure answers a notification through DWLP_MSGRESULT; for PSN_KILLACTIVE a nonzero
  // value keeps the page active.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  return true;
}

bool Overlay_Default(HWND page, const OEMDEV& d) {
  const State s = state_of(page);
  if (!s.record) return false;
  OEMDEV& r = *s.record;
  const int kind = OverlayKind();
  bool changed = false;
  r.bOverlay_Switch = d.bOverlay_Switch;
  r.nOverlay_Switch_op = d.nOverlay_Switch_op;
  // The copy stands to the left of || so that it runs every time. The other way round, a change
  // already found would skip the copies after it.
  changed = Page_CopyDefault(r.bOverlay, d.bOverlay) || changed;
  // Tests the values just copied, not the former ones, so the flags must get their defaults before
  // this point. The position is taken over only where a host form will be used.
  if ((kind == 1 && r.bOverlay) || (kind == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == kHostPrint))
    changed = Page_CopyDefault(r.nFormListPos, d.nFormListPos) || changed;
  if (kind == 2) {
    check(page, kSwitch, r.bOverlay_Switch != 0);
    select_switch(page, r);
    // Runs after the position is copied, because it also corrects a default position that lies
    // past the forms now listed.
    select_list_entry(page);
    write_sides(page);
  } else if (kind == 1) {
    changed = Page_CopyDefault(r.nOverlay, d.nOverlay) || changed;
    changed = Page_CopyDefault(r.nFormLaying, d.nFormLaying) || changed;
    changed = Page_CopyDefault(r.bCreateForm, d.bCreateForm) || changed;
    check(page, kOverlay, r.bOverlay != 0);
    select_list_entry(page);
    check(page, kCreate, r.bCreateForm != 0);
  } else {
    // The comparison ignores letter case: a name that differs only in case is still copied, but
    // does not count as a change.
    if (!platform::iequals(read_wide_field(r.szOvlFname_PS), read_wide_field(d.szOvlFname_PS))) changed = true;
    std::memcpy(r.szOvlFname_PS, d.szOvlFname_PS, sizeof r.szOvlFname_PS);
    changed = Page_CopyDefault(r.nOverlay, d.nOverlay) || changed;
    check(page, kOverlay, r.bOverlay != 0);
    select_list_entry(page);
  }
  return changed;
}

bool Overlay_Draw(HWND, const DRAWITEMSTRUCT& item) {
  // False leaves the drawing of every other control to the caller.
  if (item.CtlID != static_cast<UINT>(kSwitchCombo)) return false;
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // This is the table row that fill_switch_combo stored; without one the item is drawn with
    // empty text.
    const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
    const std::u16string text =
        row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
    DrawItemIconText(&item, 0, text.c_str());
  });
  return true;
}

// Finds the sheet through the page, so it has to run while the page can still be traced to its
// sheet.
void Overlay_Destroy(HWND page) { FreeDevOverlaySlots(page_sheet(page)); }
