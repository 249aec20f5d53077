/*
 * Runs the overlay controls of page 104, keeping the sheet's OEMDEV record, the list of forms and
 * the switch in step. What OverlayKind() returns selects the behaviour: 0 lists the device's
 * registered forms, other values list the host's form files, and 2 replaces the check boxes with a
 * switch and a combo box. Overlay_Init hides the unused controls and prepares the slots, then
 * Overlay_Activate fills the lists and shows the record's values. After that Overlay_Command
 * passes each user change through RunChangeCycle into the record, and Overlay_EnablePass sets the
 * controls to match. List and combo items carry pointers to nodes and table rows, so those must
 * outlive the items.
 */
#include "stamp_overlays.h"

#include "constraint_items.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "device_overlay_slots.h"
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
constexpr int kDevOverlayDialog = 3108, kHostInfoDialog = 119, kDevInfoDialog = 195;
// Values of nOverlay_Switch_op, as the rows of the switch combo box store them. They have a
// meaning here only when OverlayKind() is 2.
constexpr BYTE kHostCreate = 0, kHostPrint = 1, kDevicePrint = 2;
// Overlay_Init hides this whole group unless OverlayKind() is 2. The list of forms is not in it,
// because each kind uses that list.
constexpr int kDeviceControls[] = {IDC_SWITCH_ICON, IDC_SWITCH, IDC_SWITCH_COMBO, IDC_SIDES, IDC_SIDES_INFO};
constexpr size_t kOvlFnameChars = 40;

// A view of what the sheet holds for the page, looked up afresh at each call. The pointers are
// borrowed and can be null, so callers test the ones they use.
struct State {
  SheetHandle sheet;
  OEMDEV* record;
  PageWorkData* work;
};
State state_of(HWND page) {
  const SheetHandle sheet = page_sheet(page);
  return {sheet, Sheet_GetOEMDev(sheet), Sheet_GetWorkData(sheet)};
}

// Without model information overlays count as off, which hides the controls in Overlay_Init and
// makes Overlay_EnablePass return at once.
bool overlays_on() { return uiproc_model_info() && uiproc_model_info()->fsOverlay != 0; }

void show(HWND page, int id, bool on) {
  if (HWND w = GetDlgItem(page, id)) ShowWindow(w, on ? SW_SHOW : SW_HIDE);
}
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

int entries(HWND page) {
  return static_cast<int>(SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_GETCOUNT, 0, 0));
}

// A feature counts as locked only when the constraint table exists, has an entry for it and that
// entry is locked. A missing table or an unknown name gives false, so the control stays usable.
bool locked(std::string_view feature) {
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  const int at = items ? find_constraint_item(*items, feature) : -1;
  return at >= 0 && (*items)[static_cast<size_t>(at)].bLocked;
}

// Takes what follows the last slash of either sort: "C:\forms\a.frm" gives "a.frm". A path without
// a slash comes back whole, and one that ends in a slash gives an empty string.
std::u16string file_part(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// Looks the source number up in the model's own table and takes the first row that matches. No
// model or no match gives empty text, which callers print as it is.
std::u16string location_text(DWORD source) {
  const ModelInfo* m = uiproc_model_info();
  if (!m) return {};
  for (const OptionWideTextItem& row : table_rows(m->pOvlForm_Location.get()))
    if (static_cast<DWORD>(row.head.nValue) == source)
      return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return {};
}

// --- the list ------------------------------------------------------------------

void* node_at(HWND page, int index) {
  // The range test comes first, so a cleared selection (-1) gives null instead of a message with a
  // huge index. The pointer is a HostFormNode or a DevFormNode depending on OverlayKind(), and the
  // caller must cast to the right one.
  if (index < 0 || index >= entries(page)) return nullptr;
  const LRESULT data =
      SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<void*>(data);
}

void enable_pass(HWND page);

// A position past the entries goes back to the first one (none when the list
// is empty), as a change of the page.
void select_list_entry(HWND page) {
  OEMDEV* r = state_of(page).record;
  if (!r) return;
  const int count = entries(page);
  // With 3 entries, position 5 becomes 0. With none, position 0 becomes -1. A position of -1 is
  // below every count, so it passes through and means that no form is chosen.
  if (r->nFormListPos.get() >= count) {
    r->nFormListPos = static_cast<int16_t>(count > 0 ? 0 : -1);
    Page_MarkChanged(page, true);
    enable_pass(page);
    InvalidateRect(page, nullptr, FALSE);
  }
  // Position -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so setting the
  // selection from here does not start another change cycle.
  SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL, static_cast<WPARAM>(r->nFormListPos.get()), 0);
}

void set_ovl_fname(OEMDEV& r, std::u16string_view name) {
  // The whole field is cleared before the name goes in, so no tail of a longer earlier name stays
  // behind the new one. change_list copies and restores this field as raw bytes.
  std::fill(std::begin(r.szOvlFname_PS), std::end(r.szOvlFname_PS), Le<char16_t>{});
  write_wide_field(r.szOvlFname_PS, name.substr(0, platform::wide_prefix_length(name, kOvlFnameChars)));
}

// Copies the list box's selection into the record, so the selection must be set before this is
// called. With nothing selected the record stays as it was.
void store_list_selection(HWND page) {
  const State s = state_of(page);
  if (!s.record) return;
  const auto at = static_cast<int>(SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_GETCURSEL, 0, 0));
  if (at < 0) return;
  s.record->nFormListPos = static_cast<int16_t>(at);
  // Only device forms are also recorded by name and source. For host forms the position alone
  // identifies the form.
  if (OverlayKind() != 0) return;
  if (const auto* node = static_cast<const DevFormNode*>(node_at(page, at))) {
    set_ovl_fname(*s.record, platform::mb_to_wide(platform::from_fixed(std::span<const char>(node->szFname))));
    s.record->dwOvlSrcType = node->dwSrcType;
  } else {
    // An entry without a node must not keep the previous form's name, so the name is emptied and
    // the source goes back to the sheet's default.
    set_ovl_fname(*s.record, u"");
    if (const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet)) s.record->dwOvlSrcType = d->dwOvlSrcType;
  }
}

// Overlay on with a list of forms: no position becomes the first form.
void take_first_form(HWND page) {
  OEMDEV* r = state_of(page).record;
  if (!r || entries(page) == 0) return;
  // The list box is moved along with the record because store_list_selection reads the selection
  // back from it. A position other than -1 is left alone, and then the form already selected in
  // the list is stored.
  if (r->nFormListPos.get() == -1) {
    r->nFormListPos = 0;
    SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL, 0, 0);
  }
  store_list_selection(page);
}

void fill_switch_combo(HWND page) {
  HWND combo = GetDlgItem(page, IDC_SWITCH_COMBO);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int rows = 0;
  for (const OptionItem& row : index_list::Overlay_Switch) {
    // Stops at the row with an empty keyword or after three rows, whichever comes first. The
    // counter is compared before it grows, so rows 0, 1 and 2 are added and a fourth ends the
    // loop.
    if (row.head.szKeyword[0] == '\0' || rows++ == 3) break;
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    // The item keeps the address of the table row. switch_row reads the value to store from it,
    // and Overlay_Draw reads the text.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

const OptionItem* switch_row(HWND page, int index) {
  const LRESULT data = SendDlgItemMessageW(page, IDC_SWITCH_COMBO, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return index < 0 || data == CB_ERR ? nullptr : reinterpret_cast<const OptionItem*>(data);
}

// Searches by value, not by row number, so the order of the table does not matter. When no row has
// the record's value, at stays -1 and the combo box shows no selection.
void select_switch(HWND page, const OEMDEV& r) {
  const auto count = static_cast<int>(SendDlgItemMessageW(page, IDC_SWITCH_COMBO, CB_GETCOUNT, 0, 0));
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (const OptionItem* row = switch_row(page, i); row && row->head.nValue == r.nOverlay_Switch_op) at = i;
  SendDlgItemMessageW(page, IDC_SWITCH_COMBO, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void write_sides(HWND page) {
  const State s = state_of(page);
  if (!s.record) return;
  SetDlgItemTextW(page, IDC_SIDES, DevOverlaySidesText(*s.record, Sheet_DevOverlaySlots(s.sheet)).c_str());
}

// The device's overlays asked for once per sheet, when the printer may be
// asked without the user's word.
void fetch_when_due(HWND page) {
  const State s = state_of(page);
  const DevOption* option = Sheet_GetDevOption(s.sheet);
  // The device is asked only when the switch is on and set to device printing, AutoAcquisition
  // allows it and no list has been acquired yet. These tests come before the wait cursor, so the
  // usual call returns without any sign to the user.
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

// Builds the three steps of a change for a check box: read the field, store the box's state, and
// put back both field and box when the change is refused. Callers here ignore the result and
// compare the field before and after, which also covers a refused change.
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

// Uses the record without a null test, as do the other change handlers. Overlay_Command must have
// checked it first.
void change_overlay(HWND page) {
  OEMDEV& r = *state_of(page).record;
  const BYTE before = r.bOverlay;
  change_check(page, IDC_OVERLAY, r.bOverlay);
  // Only a real step from off to on picks a form. A refused change leaves the field equal to
  // before, so the list selection is not touched.
  if (r.bOverlay != before && r.bOverlay) take_first_form(page);
  Overlay_EnablePass(page);
  InvalidateRect(page, nullptr, FALSE);
}

// The cycle follows the position alone, but storing a device form also writes its name and source.
// Those are saved first, so that a refusal can restore all three. If position 2 is changed to 4
// and refused, the record gets back 2 together with the old name and source.
void change_list(HWND page) {
  const State s = state_of(page);
  OEMDEV& r = *s.record;
  const bool device = OverlayKind() == 0;
  std::remove_reference_t<decltype(r.szOvlFname_PS)> kept_name;
  std::memcpy(kept_name, r.szOvlFname_PS, sizeof kept_name);
  const DWORD kept_source = r.dwOvlSrcType.get();
  const int16_t kept_pos = r.nFormListPos.get();
  bool refused = false;
  ChangeField f;
  f.get = [&r] { return static_cast<int64_t>(r.nFormListPos.get()); };
  f.store = [page] { store_list_selection(page); };
  // The saved name and the refused flag are captured by reference and live in this function, so
  // the callback must not be kept or run after it returns.
  f.restore = [page, &r, &kept_name, kept_source, device, &refused](int64_t kept) {
    refused = true;
    r.nFormListPos = static_cast<int16_t>(kept);
    if (device) {
      std::memcpy(r.szOvlFname_PS, kept_name, sizeof kept_name);
      r.dwOvlSrcType = kept_source;
    }
    SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL, static_cast<WPARAM>(kept), 0);
  };
  RunChangeCycle(page, kPageId, IDC_OVERLAY_INFORMATION_LIST, f, options());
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
  change_check(page, IDC_SWITCH, r.bOverlay_Switch);
  // Follow-up work is done only when the switch really changed. Printing with host forms needs a
  // form to be chosen, while printing with the device's overlays needs its list instead.
  if (r.bOverlay_Switch != before) {
    const int kind = OverlayKind();
    if (((kind == 1 && r.bOverlay) || (kind == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == kHostPrint)))
      take_first_form(page);
    if (kind == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == kDevicePrint) {
      // The fetch comes first, because write_sides builds its text from the slots that the fetch
      // may fill.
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
  f.store = [page, &r] {
    const auto at = static_cast<int>(SendDlgItemMessageW(page, IDC_SWITCH_COMBO, CB_GETCURSEL, 0, 0));
    // If the selected item has no row, the record keeps its value.
    if (const OptionItem* row = switch_row(page, at)) r.nOverlay_Switch_op = static_cast<BYTE>(row->head.nValue);
  };
  // The record is put back first, because select_switch finds the row to select from the record's
  // value.
  f.restore = [page, &r](int64_t kept) {
    r.nOverlay_Switch_op = static_cast<BYTE>(kept);
    select_switch(page, r);
  };
  const BYTE before = r.nOverlay_Switch_op;
  RunChangeCycle(page, kPageId, IDC_SWITCH_COMBO, f, options());
  // The fetch depends on the new choice, so it waits until the cycle has accepted or refused it.
  // The sides text is rewritten in both cases.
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
  if (kind == 2 && s.record->nOverlay_Switch_op == kDevicePrint) {
    // The dialog stores its choices on OK without telling the page.
    const DevOvlSettings before = s.record->DevOvlInfo;
    if (OpenPageDialog(page, kDevOverlayDialog) != IDOK) return;
    write_sides(page);
    if (std::memcmp(&before, &s.record->DevOvlInfo, sizeof before) != 0) Page_MarkChanged(page, true);
    return;
  }
  // The dialog gets its form through pOvlInfoItem. With nothing selected it gets the first form,
  // and null when there is none.
  const auto at = static_cast<int>(SendDlgItemMessageW(page, IDC_OVERLAY_INFORMATION_LIST, LB_GETCURSEL, 0, 0));
  void* item = node_at(page, at);
  s.work->pOvlInfoItem = item ? item : FirstOverlayNode(s.sheet);
  if (OpenPageDialog(page, kind == 0 ? kDevInfoDialog : kHostInfoDialog) != IDOK) return;
  // The list is rebuilt because its items point at nodes that the dialog may have changed. If no
  // entry is left, the overlay is switched off in both the box and the record.
  if (FillOverlayList(page, IDC_OVERLAY_INFORMATION_LIST, s.sheet) == 0) {
    check(page, IDC_OVERLAY, false);
    s.record->bOverlay = 0;
  }
  select_list_entry(page);
  // After the refill the same position can hold another form. For device forms the name and source
  // are therefore stored again from the entry now selected.
  if (kind != 0)
    Overlay_EnablePass(page);
  else
    store_list_selection(page);
  Page_ConstraintPass(page, kPageId);
  hint_panel::DispHintControl(page, s.sheet, kPageId);
  Page_MarkChanged(page, true);
  // Runs once more at the end, so that the controls match the record and locks as they stand after
  // the constraint pass.
  Overlay_EnablePass(page);
}

// --- the form check ---------------------------------------------------------------

// The form the record points at must still be a form file; else the first
// form takes its place, or the overlay goes off when none is left.
void check_form(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  HostFormList* list = Sheet_HostFormList(sheet);
  if (!r || !list) return;
  // Rows are asked for by position plus one: position 0 reads row 1, and -1 (no form) reads row 0.
  const std::u16string path = ReadHostFormRow(list, r->nFormListPos.get() + 1);
  FormFileHeader header{};
  if (path.empty() || !ReadFormFileHeader(path.c_str(), &header)) {
    // A copy of the whole record shows whether the repair altered anything. If the position was
    // already 0 and forms remain, nothing differs and the sheet is not told of a change.
    const OEMDEV before = *r;
    if (list->nodes.empty()) {
      r->bOverlay = 0;
      r->nFormListPos = -1;
      // The switch goes off only when it stands on host printing, the one choice that needs a form
      // file. Creating a form and device printing keep their setting.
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
  SaveHostFormList(list);
}

}  // namespace

// Makes the text of one list entry. The node must be of the type that belongs to kind, since the
// cast is not checked. A host form gives "a.frm (Letter)", or just "a.frm" when its header holds
// no name. A device form has its storage location added at the end.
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

// Refills the list box and returns the number of entries, which on_info uses to notice an empty
// list. Drawing is off during the fill, so the list does not flicker.
int FillOverlayList(HWND window, int list_id, SheetHandle sheet) {
  HWND list = GetDlgItem(window, list_id);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  auto add = [list](const void* node, int kind) {
    const std::u16string text = OverlayEntryText(node, kind);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The data is set at the index LB_ADDSTRING returned, which is right even if the list box
    // sorts its items. The item points at the sheet's own node, not a copy, so the list must be
    // filled again once nodes are replaced or removed.
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(node));
  };
  const int kind = OverlayKind();
  if (kind != 0) {
    if (HostFormList* forms = Sheet_HostFormList(sheet))
      for (const HostFormNode& node : forms->nodes) add(&node, kind);
  } else if (DevFormList* forms = Sheet_DevFormList(sheet)) {
    // Unregistered forms are left out, so a position counts list entries and not nodes. With A
    // unregistered and B registered after it, entry 0 is B in an unsorted list.
    for (const DevFormNode& node : forms->nodes)
      if (node.bRegistered) add(&node, kind);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// Applies the same test for registered forms as FillOverlayList, so it cannot return a form that
// the list leaves out.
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
  // Host forms are checked before Overlay_Activate shows the record, so the page opens with a
  // position and switches that are already repaired.
  if (kind != 0) check_form(page, sheet);
  if (!overlays_on()) {
    for (int id : {IDC_CREATE, IDC_CREATE_ICON, IDC_OVERLAY, IDC_OVERLAY_ICON, IDC_OVERLAY_INFORMATION_LIST, IDC_INFO})
      show(page, id, false);
    for (int id : kDeviceControls) show(page, id, false);
  } else if (kind == 0) {
    for (int id : {IDC_CREATE, IDC_CREATE_ICON}) show(page, id, false);
    for (int id : kDeviceControls) show(page, id, false);
  } else if (kind == 1) {
    for (int id : kDeviceControls) show(page, id, false);
  } else {
    // The switch and its choices stand where the check boxes and the button
    // of the host-only models stand: those choices are the switch's rows.
    for (int id : {IDC_OVERLAY, IDC_OVERLAY_ICON, IDC_CREATE, IDC_CREATE_ICON, IDC_INFO}) show(page, id, false);
  }
  PageWorkData* work = Sheet_GetWorkData(sheet);
  DevOverlayRow* slots = Sheet_DevOverlaySlots(sheet);
  if (!work || !slots) return;
  const DevOverlaySlots all(slots, kDevOverlaySlots);
  // Slots are set to their defaults before the list is read into them, so they hold defined values
  // even when no device list has been acquired.
  ResetDevOverlaySlots(all);
  if (work->bDevOverlayListAcquired && work->pDevOverlayList)
    BuildDevOverlaySlots(std::span<const BYTE>(work->pDevOverlayList, kSheetDevOverlayListBytes), all);
}

void Overlay_Activate(HWND page) {
  const State s = state_of(page);
  if (!s.record) return;
  // The list is filled before select_list_entry runs, because that function compares the stored
  // position with the number of entries. The combo box is likewise filled before its row is
  // selected.
  FillOverlayList(page, IDC_OVERLAY_INFORMATION_LIST, s.sheet);
  if (OverlayKind() == 2) {
    fill_switch_combo(page);
    check(page, IDC_SWITCH, s.record->bOverlay_Switch != 0);
    select_switch(page, *s.record);
    select_list_entry(page);
    write_sides(page);
  } else {
    check(page, IDC_CREATE, s.record->bCreateForm != 0);
    check(page, IDC_OVERLAY, s.record->bOverlay != 0);
    select_list_entry(page);
  }
}

// Sets the visibility and the enabled state of the controls from the record, the check boxes, the
// locks and the number of entries. It changes no record field, so it can be repeated after any
// change.
void Overlay_EnablePass(HWND page) {
  const State s = state_of(page);
  if (!s.record || !overlays_on()) return;
  const OEMDEV& r = *s.record;
  const int kind = OverlayKind();
  if (kind == 2) {
    if (r.bOverlay_Switch && !locked("Overlay_Switch_op"))
      EnableDlgItemIfVisible(page, IDC_SWITCH_COMBO, true);
    else
      EnableDlgItem(page, IDC_SWITCH_COMBO, false);
    const bool device = r.nOverlay_Switch_op == kDevicePrint;
    // The list and the sides text share one place, and only one of them shows. This is settled
    // before the enabling below, which goes through EnableDlgItemIfVisible.
    if (device) {
      show(page, IDC_OVERLAY_INFORMATION_LIST, false);
      RECT place{};
      GetWindowRect(GetDlgItem(page, IDC_OVERLAY_INFORMATION_LIST), &place);
      // GetWindowRect gives screen coordinates, while SetWindowPos on a child window needs those
      // of its parent. The rectangle is converted as two points, its top left and bottom right
      // corners.
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
      SetWindowPos(GetDlgItem(page, IDC_SIDES), nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER);
      show(page, IDC_SIDES, true);
    } else {
      show(page, IDC_SIDES, false);
      show(page, IDC_OVERLAY_INFORMATION_LIST, true);
    }
    const bool list_locked = locked("Overlay_op");
    const bool host_print = r.bOverlay_Switch && r.nOverlay_Switch_op == kHostPrint;
    if (host_print && !list_locked)
      EnableDlgItemIfVisible(page, IDC_OVERLAY_INFORMATION_LIST, true);
    else
      EnableDlgItem(page, IDC_OVERLAY_INFORMATION_LIST, false);
    if (r.bOverlay_Switch && device)
      EnableDlgItemIfVisible(page, IDC_SIDES, true);
    else
      EnableDlgItem(page, IDC_SIDES, false);
    // The button depends on the choice in the combo box and not on the switch, so it can be used
    // for either way of printing while the switch is still off.
    if (r.nOverlay_Switch_op != kHostCreate)
      EnableDlgItemIfVisible(page, IDC_SIDES_INFO, true);
    else
      EnableDlgItem(page, IDC_SIDES_INFO, false);
  } else {
    if (r.bOverlay)
      EnableDlgItemIfVisible(page, IDC_OVERLAY_INFORMATION_LIST, true);
    else
      EnableDlgItem(page, IDC_OVERLAY_INFORMATION_LIST, false);
  }
  EnableDlgItemIfVisible(page, IDC_CREATE, true);
  EnableDlgItemIfVisible(page, IDC_OVERLAY, true);
  // Creating a form and printing with one exclude each other, so a checked box disables the other.
  // The overlay box also needs at least one entry in the list.
  if (checked(page, IDC_OVERLAY))
    EnableDlgItem(page, IDC_CREATE, false);
  else
    EnableDlgItemIfVisible(page, IDC_CREATE, true);
  if (checked(page, IDC_CREATE) || entries(page) == 0)
    EnableDlgItem(page, IDC_OVERLAY, false);
  else
    EnableDlgItemIfVisible(page, IDC_OVERLAY, true);
  if (kind != 2) {
    // This has the last word over the earlier test of bOverlay: an empty list stays enabled even
    // with the overlay off.
    if (checked(page, IDC_OVERLAY) || entries(page) == 0)
      EnableDlgItemIfVisible(page, IDC_OVERLAY_INFORMATION_LIST, true);
    else
      EnableDlgItem(page, IDC_OVERLAY_INFORMATION_LIST, false);
    if (checked(page, IDC_CREATE))
      EnableDlgItem(page, IDC_INFO, false);
    else
      EnableDlgItemIfVisible(page, IDC_INFO, true);
  }
}

bool Overlay_Command(HWND page, int id, WORD code) {
  OEMDEV* r = state_of(page).record;
  // This test covers the handlers below, several of which use the record without looking again.
  if (!r) return false;
  switch (id) {
    // List and combo box messages are answered before the BN_CLICKED test, which would turn their
    // codes away. Codes that need no action still return true, as handled.
    case IDC_OVERLAY_INFORMATION_LIST:
      if (code == LBN_SELCHANGE) change_list(page);
      return true;
    case IDC_SWITCH_COMBO:
      if (code == CBN_SELENDOK) change_switch_row(page);
      return true;
    default: break;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_OVERLAY: change_overlay(page); return true;
    case IDC_CREATE:
      change_check(page, IDC_CREATE, r->bCreateForm);
      Overlay_EnablePass(page);
      InvalidateRect(page, nullptr, FALSE);
      return true;
    case IDC_SWITCH: change_switch(page); return true;
    case IDC_INFO:
    case IDC_SIDES_INFO: on_info(page); return true;
    default: return false;
  }
}

// Refuses to leave the page when the switch is set to print with a host form but there is none. A
// list that cannot be had counts as empty.
bool Overlay_LeaveRefused(HWND page) {
  const State s = state_of(page);
  if (!s.record || OverlayKind() != 2) return false;
  if (!s.record->bOverlay_Switch || s.record->nOverlay_Switch_op != kHostPrint) return false;
  const HostFormList* list = Sheet_HostFormList(s.sheet);
  if (list && !list->nodes.empty()) return false;
  MsgStrBox(page, 7, 295, 0, MB_OK | MB_ICONWARNING, 0, 0);
  // A dialog procedure gives its answer to a notification through DWLP_MSGRESULT. The true
  // returned here tells the caller that the answer has been set.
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
  // The copy stands to the left of ||, so it runs even when changed is already true. The other way
  // round, it would be skipped after the first difference.
  changed = Page_CopyDefault(r.bOverlay, d.bOverlay) || changed;
  // Tests the values just copied from the defaults, so it must come after them. The default
  // position is taken only when those settings print with a host form.
  if ((kind == 1 && r.bOverlay) || (kind == 2 && r.bOverlay_Switch && r.nOverlay_Switch_op == kHostPrint))
    changed = Page_CopyDefault(r.nFormListPos, d.nFormListPos) || changed;
  if (kind == 2) {
    check(page, IDC_SWITCH, r.bOverlay_Switch != 0);
    select_switch(page, r);
    select_list_entry(page);
    write_sides(page);
  } else if (kind == 1) {
    changed = Page_CopyDefault(r.nOverlay, d.nOverlay) || changed;
    changed = Page_CopyDefault(r.nFormLaying, d.nFormLaying) || changed;
    changed = Page_CopyDefault(r.bCreateForm, d.bCreateForm) || changed;
    check(page, IDC_OVERLAY, r.bOverlay != 0);
    select_list_entry(page);
    check(page, IDC_CREATE, r.bCreateForm != 0);
  } else {
    // Names that differ only in case do not count as a change, yet the field is still copied in
    // full.
    if (!platform::iequals(read_wide_field(r.szOvlFname_PS), read_wide_field(d.szOvlFname_PS))) changed = true;
    std::memcpy(r.szOvlFname_PS, d.szOvlFname_PS, sizeof r.szOvlFname_PS);
    changed = Page_CopyDefault(r.nOverlay, d.nOverlay) || changed;
    check(page, IDC_OVERLAY, r.bOverlay != 0);
    select_list_entry(page);
  }
  return changed;
}

bool Overlay_Draw(HWND, const DRAWITEMSTRUCT& item) {
  // Only the switch combo box is drawn here. False leaves other items to the caller.
  if (item.CtlID != static_cast<UINT>(IDC_SWITCH_COMBO)) return false;
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
    // An item without a row gets only its background and empty text.
    const std::u16string text =
        row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
    DrawItemIconText(&item, 0, text.c_str());
  });
  return true;
}

void Overlay_Destroy(HWND page) { FreeDevOverlaySlots(page_sheet(page)); }
