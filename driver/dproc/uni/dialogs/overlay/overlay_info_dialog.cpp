/*
 * Runs the dialog for choosing the overlay form a job uses and on which pages it prints. One set
 * of handlers serves two templates: the host kind, whose list rows carry HostFormNode pointers,
 * and the device kind, whose rows carry DevFormNode pointers; host() tells them apart. Dispatch
 * gets the handlers through kProcedure: on_init fills the controls from the sheet's live record,
 * and on_command routes each later choice. Handlers share the sheet's work data, which holds the
 * chosen node and a flag for changed lists. Imports and deletions are saved at once, so on_cancel
 * can take back choices but not list changes.
 */
#include "overlay_info_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "dialog_dispatch.h"
#include "dl_manager.h"
#include "dialog_texts.h"
#include "form_files.h"
#include "form_lists.h"
#include "hint_panel.h"
#include "control_visibility.h"
#include "overlay_form_import.h"
#include "index_lists.h"
#include "message_boxes.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_tables.h"
#include "settings_dialog.h"
#include "sheet_lists.h"
#include "stamp_overlays.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The same numbers as kOvlMgrTemplate and kOvlMgrTemplate2 in overlay_form_manager.h; both places
// have to change together.
constexpr int kManageTemplate = 127, kManageTemplate2 = 194;
// The table value that marks the user-defined paper row, which paper_name uses as a fallback and
// does not match by size.
constexpr int32_t kUserDefinedPaper = 256;
constexpr ULONG_PTR kHelpContext = 4010;

// Pairs of control id and help topic. The pair of zeros ends the table and has to stay last.
constexpr HelpIdPair kHelpMap[] = {{2122, 4052}, {1326, 4052}, {2123, 4022}, {1435, 4100}, {1436, 4100},
                                   {1278, 4070}, {1277, 4060}, {1271, 4030}, {1272, 4030}, {1274, 4040},
                                   {1275, 4040}, {1143, 4142}, {1210, 4144}, {1032, 4130}, {1069, static_cast<DWORD>(-1)},
                                   {1437, 4110}, {1438, 4120}, {0, 0}};
// Controls on_init disables when the document may not be edited. An id the shown template lacks
// does no harm, as GetDlgItem then gives null and EnableWindow just fails.
constexpr int kLockList[] = {2122, 1326, 1435, 1436, 1437, 1438, 1278, 1277, 2123, 1271, 1272, 1274, 1275, 1032};
// Controls that mean something only while the list has an entry; list_rule switches them together.
constexpr int kListRule[] = {IDC_SELECT_GROUP,
                             IDC_OVERLAY_INFORMATION_LIST,
                             IDC_OVERLAY_INFORMATION_DELETE,
                             IDC_PAGES_LABEL,
                             IDC_OVERLAY_INFORMATION_PAGES,
                             IDC_PLACEMENT_LABEL,
                             IDC_OVERLAY_INFORMATION_PLACEMENT};
// Order matters: the index picks the key here, the default below and the value in
// OverlayFormDetails, so a new row has to go in at the same place in each.
constexpr const char* kDetailKeys[] = {"OvlInfo_FormName", "OvlInfo_FileName",    "OvlInfo_Folder",
                                       "OvlInfo_Paper",    "OvlInfo_Orientation", "OvlInfo_Color",
                                       "OvlInfo_Resolution"};
constexpr const char16_t* kDetailDefaults[] = {u"Overlay Name:", u"File Name:",    u"Folder:",     u"Paper Size:",
                                               u"Orientation:",  u"Color:",        u"Resolution:"};
static_assert(std::size(kDetailKeys) == std::size(kDetailDefaults));

// One dialog's state. The template is fixed in on_init, before the texts are set, and decides how
// the list's item data may be cast.
struct Dialog : settings_dialog::Base {
  int template_id = kOverlayInfoHostTemplate;
};

bool host(const Dialog& d) { return d.template_id == kOverlayInfoHostTemplate; }
// Goes by the model, not by an open dialog: kind 0 gets the device template, any other value the
// host one.
int template_for_kind() { return OverlayKind() == 0 ? kOverlayInfoDeviceTemplate : kOverlayInfoHostTemplate; }

// A text row that is missing or empty falls back to the built-in English label, so a line of the
// details is not left without a caption.
std::u16string detail_label(size_t i) {
  if (const DispStringItem* row = find_disp_string(ui_text::Dlg_OverlayInfo, kDetailKeys[i]))
    if (row->szText[0] != u'\0') return std::u16string(platform::from_fixed(std::span<const char16_t>(row->szText)));
  return kDetailDefaults[i];
}

// The display name of the model's paper of that size; the user-defined
// paper's name when no standard paper has it.
std::u16string paper_name(int32_t width, int32_t height) {
  const ModelInfo* m = uiproc_model_info();
  if (!m) return {};
  std::u16string user_defined;
  for (const PaperInfo& paper : table_rows(m->pPaperInfo.get())) {
    const std::u16string name(platform::from_fixed(std::span<const char16_t>(paper.szDisplay)));
    // Remembered but not compared by size, so a standard paper later in the table can still win.
    if (paper.head.nValue == kUserDefinedPaper) {
      user_defined = name;
      continue;
    }
    // Both sides must match exactly and in this order; a sheet with width and length swapped does
    // not count as the same paper.
    if (paper.nWidth == width && paper.nLength == height) return name;
  }
  return user_defined;
}

void owner_changed(HWND dialog) { Dialog_MarkSheetChanged(dialog); }

// Records that a form list was changed from this dialog. on_init clears the flag and on_cancel
// reads it.
void set_forms_changed(const Dialog& d) {
  if (PageWorkData* work = Sheet_GetWorkData(d.sheet)) work->bOvlFormsChanged = 1;
}

// The chosen form's node, kept in the sheet's work data and so not tied to this dialog's state.
// The pointer is untyped because it is a HostFormNode or a DevFormNode depending on the kind, and
// it is borrowed from the list.
void* info_item(const Dialog& d) {
  const PageWorkData* work = Sheet_GetWorkData(d.sheet);
  return work ? work->pOvlInfoItem : nullptr;
}
void set_info_item(const Dialog& d, void* node) {
  if (PageWorkData* work = Sheet_GetWorkData(d.sheet)) work->pOvlInfoItem = node;
}

int entries(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_GETCOUNT, 0, 0));
}
// Gives -1 (LB_ERR) when nothing is selected. That value goes into nFormListPos as it is, where it
// means no form.
int selected(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_GETCURSEL, 0, 0));
}
// The form node behind a row, or null for an index outside the list, so callers may pass the
// result of selected() unchecked.
void* node_at(HWND dialog, int index) {
  if (index < 0 || index >= entries(dialog)) return nullptr;
  const LRESULT data =
      SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<void*>(data);
}
// Compares addresses and does not read the node. A null or unknown node gives -1, which as an
// argument of LB_SETCURSEL clears the selection.
int index_of(HWND dialog, const void* node) {
  for (int i = 0; node && i < entries(dialog); ++i)
    if (node_at(dialog, i) == node) return i;
  return -1;
}

// Does nothing for the device kind, because OverlayFormDetails reads the item as a HostFormNode.
// The text is emptied first, so having no chosen item leaves it blank.
void write_details(HWND dialog, const Dialog& d) {
  if (!host(d)) return;
  SetDlgItemTextW(dialog, IDC_OVERLAY_INFORMATION_DETAILS, u"");
  if (const void* item = info_item(d))
    SetDlgItemTextW(dialog, IDC_OVERLAY_INFORMATION_DETAILS, OverlayFormDetails(item).c_str());
}

// Rows of a table of the record's choices, with the value as item data.
void fill_combo(HWND dialog, int id, std::span<const OptionItem> rows) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : rows) {
    // An empty keyword ends the rows, even when the span is longer.
    if (row.head.szKeyword[0] == '\0') break;
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    // The value goes to the index CB_ADDSTRING returned, not to a running count, so it stays with
    // its text even if the combo sorts its rows.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(row.head.nValue));
  }
}

// Switches the dependent controls by whether the list has entries. Disabling is unconditional,
// while enabling goes through EnableWindowIfVisible. Run it after anything that changes the number
// of rows.
void list_rule(HWND dialog) {
  const bool any = entries(dialog) > 0;
  for (int id : kListRule)
    if (HWND w = GetDlgItem(dialog, id)) {
      if (any)
        EnableWindowIfVisible(w, TRUE);
      else
        EnableWindow(w, FALSE);
    }
}

void refresh(HWND dialog) { InvalidateRect(dialog, nullptr, FALSE); }

void after_change(HWND dialog) {
  owner_changed(dialog);
  list_rule(dialog);
  refresh(dialog);
}

// The tab stop that lines the values up behind the widest label.
void set_tab_stop(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_OVERLAY_INFORMATION_DETAILS);
  if (!edit) return;
  UniqueScreenDC dc(GetDC(nullptr));
  if (!dc.get()) return;
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0));
  // The edit's own font has to be selected, or the labels would be measured in the DC's default
  // font. Declared after dc, so it is destroyed before the DC goes.
  std::unique_ptr<SelectedObject> selected_font;
  if (font) selected_font = std::make_unique<SelectedObject>(dc.get(), font);
  LONG widest = 0;
  for (size_t i = 0; i < std::size(kDetailKeys); ++i) {
    const std::u16string label = detail_label(i);
    SIZE size{};
    if (GetTextExtentPoint32W(dc.get(), label.c_str(), static_cast<int>(label.size()), &size))
      widest = std::max(widest, size.cx);
  }
  // Four dialog units across, mapped to pixels, give the horizontal base unit needed to turn a
  // pixel width back into dialog units.
  RECT unit{0, 0, 4, 8};
  MapDialogRect(dialog, &unit);
  const LONG base = unit.right > 0 ? unit.right : 1;
  // Tab stops are counted in dialog units. With a widest label of 90 pixels and a base of 6, 90 *
  // 4 / 6 is 60, and the gap of 4 puts the stop at 64.
  INT stop = static_cast<INT>(widest * 4 / base + 4);
  SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

// The page's form check, on the user's key only: the record must point at
// a form file that still reads.
void check_form(HWND dialog, const Dialog& d) {
  OEMDEV* r = Sheet_GetOEMDev(d.sheet);
  HostFormList* list = Sheet_HostFormList(d.sheet);
  if (!r || !list) return;
  // The record counts forms from 0 and the row reader from 1: position 2 asks for row 3, and
  // position -1 asks for row 0.
  const std::u16string path = ReadHostFormRow(list, r->nFormListPos.get() + 1);
  FormFileHeader header{};
  if (path.empty() || !ReadFormFileHeader(path.c_str(), &header)) {
    // Kept to compare with afterwards, so the sheet is marked changed only if the repair altered
    // something.
    const BYTE overlay = r->bOverlay;
    const int16_t position = r->nFormListPos.get();
    // With no forms left the overlay is switched off and the position becomes -1. Otherwise the
    // choice falls back to the first form, and a position already 0 stays as it is.
    if (list->nodes.empty()) {
      r->bOverlay = 0;
      r->nFormListPos = -1;
    } else if (position != 0) {
      r->nFormListPos = 0;
    }
    if (overlay != r->bOverlay || position != r->nFormListPos.get()) owner_changed(dialog);
  }
  SaveHostFormList(list);
}


BOOL on_init(HWND dialog, LPARAM lparam) {
  // The sheet handle arrives in lparam. The work data is checked before the state is set up, since
  // the rest of the function writes through it.
  PageWorkData* work = Sheet_GetWorkData(reinterpret_cast<SheetHandle>(lparam));
  if (!work) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  Dialog* state = settings_dialog::Begin<Dialog>(dialog, lparam, [&](Dialog& d) {
    // Set inside the callback so that the template is known before Steps runs and before host() is
    // first asked.
    d.template_id = template_for_kind();
    settings_dialog::Steps(dialog, d, {.texts = ui_text::Dlg_OverlayInfo.data(), .opening_pass = false});
  });
  if (!state) return TRUE;
  Dialog& d = *state;
  const OEMDEV* live = Sheet_GetOEMDev(d.sheet);
  // Each opening starts with a clean flag; a change made in an earlier session must not turn this
  // one's Cancel into OK.
  work->bOvlFormsChanged = 0;
  if (host(d)) {
    set_tab_stop(dialog);
    check_form(dialog, d);
  }
  FillOverlayList(dialog, IDC_OVERLAY_INFORMATION_LIST, d.sheet);
  // The selection is found through the node in the work data, not through nFormListPos, and is
  // empty when that node is not in the list.
  SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL,
                      static_cast<WPARAM>(index_of(dialog, info_item(d))), 0);
  fill_combo(dialog, IDC_OVERLAY_INFORMATION_PAGES, option_name::Ovl_Pages);
  SelectComboValue(dialog, IDC_OVERLAY_INFORMATION_PAGES, live->nOverlay);
  if (host(d)) {
    fill_combo(dialog, IDC_OVERLAY_INFORMATION_PLACEMENT, option_name::Ovl_Placement);
    SelectComboValue(dialog, IDC_OVERLAY_INFORMATION_PLACEMENT, live->nFormLaying);
    write_details(dialog, d);
  } else {
    // Steps was told to leave out its opening pass; the device kind calls DoConstraints itself
    // here, once the pages combo has its rows and value.
    if (!IsInstalledDLManagerImpl()) EnableWindow(GetDlgItem(dialog, IDC_DOWNLOAD), FALSE);
    DoConstraints(0, dialog, d.tooltip, 0, -1);
  }
  list_rule(dialog);
  // Has to come after list_rule, which could otherwise enable controls again that a locked
  // document must keep disabled.
  if (!Sheet_CanEditDocument(d.sheet))
    for (int id : kLockList) EnableWindow(GetDlgItem(dialog, id), FALSE);
  // A model without the download flag loses the button and its icon altogether; with no model
  // information both stay as the template has them.
  const ModelInfo* m = uiproc_model_info();
  if (m && !m->fsPrinterOverlay_DLMgr)
    for (int id : {IDC_DOWNLOAD, IDC_DOWNLOAD_ICON}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  return TRUE;
}

// A page or placement choice, checked by the constraint engine.
void change_combo(HWND dialog, Dialog& d, int id, BYTE OEMDEV::*field) {
  OEMDEV* r = Sheet_GetOEMDev(d.sheet);
  const std::optional<int> value = SelectedComboValue(dialog, id);
  if (!r || !value) return;
  const BYTE before = r->*field;
  // The new value goes into the record before the check, because DoConstraints is given the
  // control id but not the value. If nOverlay goes from 1 to 2 and the engine wants that undone,
  // both the record and the combo return to 1 and the sheet is not marked.
  r->*field = static_cast<BYTE>(*value);
  const int result = DoConstraints(0, dialog, d.tooltip, static_cast<WORD>(id), -1);
  if (ConstraintsUndo(result)) {
    r->*field = before;
    SelectComboValue(dialog, id, before);
  }
  if (r->*field != before) owner_changed(dialog);
  // Runs after the constraints so that an empty list has the last word on which controls are
  // enabled.
  list_rule(dialog);
  refresh(dialog);
}

// A combo the user cannot reach does not hold OK up: its field stays.
bool reachable(HWND dialog, int id) {
  // A control the template does not have counts as unreachable too.
  HWND w = GetDlgItem(dialog, id);
  return w && IsWindowVisible(w) && IsWindowEnabled(w);
}

bool on_ok(HWND dialog, Dialog& d) {
  OEMDEV* r = Sheet_GetOEMDev(d.sheet);
  if (!r) return false;
  const std::optional<int> pages = SelectedComboValue(dialog, IDC_OVERLAY_INFORMATION_PAGES);
  const std::optional<int> placement = SelectedComboValue(dialog, IDC_OVERLAY_INFORMATION_PLACEMENT);
  // Refused before the first write, so a false result leaves the record untouched. Placement is
  // asked for in the host kind only.
  if ((!pages && reachable(dialog, IDC_OVERLAY_INFORMATION_PAGES)) ||
      (host(d) && !placement && reachable(dialog, IDC_OVERLAY_INFORMATION_PLACEMENT)))
    return false;
  // This is where a plain click in the list reaches the record; until then it changes only the
  // work data.
  r->nFormListPos = static_cast<int16_t>(selected(dialog));
  if (pages) r->nOverlay = static_cast<BYTE>(*pages);
  if (host(d) && placement) r->nFormLaying = static_cast<BYTE>(*placement);
  return true;
}

void on_cancel(HWND dialog, Dialog& d) {
  OEMDEV* r = Sheet_GetOEMDev(d.sheet);
  const OEMDEV* saved = Sheet_GetSavedOEMDev(d.sheet);
  const PageWorkData* work = Sheet_GetWorkData(d.sheet);
  if (!r || !saved || !work) {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  // Pages and placement go back to their saved values, but nFormListPos keeps what import or
  // delete stored, since the saved position could now point at another row.
  if (work->bOvlFormsChanged) {
    // The form list on disk changed: the page must list it again.
    r->nFormLaying = saved->nFormLaying;
    r->nOverlay = saved->nOverlay;
    EndDialog(dialog, IDOK);
    return;
  }
  settings_dialog::Cancel(dialog, d.sheet);
}

void on_default(HWND dialog, Dialog& d) {
  SetFocus(GetDlgItem(dialog, IDC_DEFAULT));
  OEMDEV* r = Sheet_GetOEMDev(d.sheet);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(d.sheet, uiproc_model_info());
  if (!r || !def) return;
  bool changed = Page_CopyDefault(r->nOverlay, def->nOverlay);
  // The call stands left of the || on purpose: the other way round, a change in nOverlay would
  // skip copying the placement default.
  changed = Page_CopyDefault(r->nFormLaying, def->nFormLaying) || changed;
  SelectComboValue(dialog, IDC_OVERLAY_INFORMATION_PAGES, r->nOverlay);
  SelectComboValue(dialog, IDC_OVERLAY_INFORMATION_PLACEMENT, r->nFormLaying);
  list_rule(dialog);
  if (changed) owner_changed(dialog);
  refresh(dialog);
}

void store_position(HWND dialog, const Dialog& d) {
  if (OEMDEV* r = Sheet_GetOEMDev(d.sheet)) r->nFormListPos = static_cast<int16_t>(selected(dialog));
}

// Makes a row the current one in the list, the record, the work data and the details. LB_SETCURSEL
// comes first because store_position reads the selection back from the list box.
void show_entry(HWND dialog, Dialog& d, int index) {
  SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  store_position(dialog, d);
  set_info_item(d, node_at(dialog, index));
  write_details(dialog, d);
}

void on_import(HWND dialog, Dialog& d) {
  HostFormList* list = Sheet_HostFormList(d.sheet);
  if (!list) return;
  std::u16string current_path, current_name, path;
  // The selected form's path and name are handed to the file chooser; with no selection both stay
  // empty.
  if (const auto* node = static_cast<const HostFormNode*>(node_at(dialog, selected(dialog)))) {
    current_path = node->szPath;
    current_name = FormFileHeaderName(node->header);
  }
  if (ChooseImportFormFile(dialog, d.sheet, current_path, current_name, path)) {
    set_forms_changed(d);
    int found = -1;
    // A file already listed is selected instead of being added twice. The comparison ignores case,
    // so C:\Forms\a.frm and c:\forms\A.FRM are one form.
    for (int i = 0; i < entries(dialog) && found < 0; ++i)
      if (const auto* node = static_cast<const HostFormNode*>(node_at(dialog, i));
          node && platform::iequals(node->szPath, path))
        found = i;
    if (found >= 0) {
      show_entry(dialog, d, found);
    } else if (AddHostFormItem(path.c_str(), list)) {
      FillOverlayList(dialog, IDC_OVERLAY_INFORMATION_LIST, d.sheet);
      // Relies on the added form being the last row after the list is filled again.
      show_entry(dialog, d, entries(dialog) - 1);
    }
    SaveHostFormList(list);
  }
  after_change(dialog);
}

void on_delete(HWND dialog, Dialog& d) {
  const int at = selected(dialog);
  void* node = node_at(dialog, at);
  if (at < 0 || !node) return;
  // Texts for the question, taken from the node while it is still in the list. The host kind cuts
  // the folder off the path; the device kind converts its stored names to wide text.
  std::u16string file, name;
  if (host(d)) {
    const auto* host_node = static_cast<const HostFormNode*>(node);
    const size_t slash = host_node->szPath.find_last_of(u"/\\");
    file = slash == std::u16string::npos ? host_node->szPath : host_node->szPath.substr(slash + 1);
    name = FormFileHeaderName(host_node->header);
  } else {
    const auto* dev_node = static_cast<const DevFormNode*>(node);
    file = platform::mb_to_wide(platform::from_fixed(std::span<const char>(dev_node->szFname)));
    name = platform::mb_to_wide(platform::from_fixed(std::span<const char>(dev_node->szFormName)));
  }
  if (MsgStrBoxStr(dialog, 5, 6, 310, MB_YESNO | MB_ICONQUESTION, file.c_str(), name.c_str()) == IDNO) return;
  // Set only after the user has agreed, so a declined deletion leaves Cancel working as usual.
  set_forms_changed(d);
  bool removed = false;
  if (host(d)) {
    HostFormList* list = Sheet_HostFormList(d.sheet);
    removed = list && RemoveHostFormItem(list, static_cast<HostFormNode*>(node));
    if (removed) SaveHostFormList(list);
  } else {
    DevFormList* list = Sheet_DevFormList(d.sheet);
    removed = list && RemoveDevFormItem(list, static_cast<DevFormNode*>(node));
    if (removed) SaveDevFormList(list);
  }
  // The row goes only if its node left the form list, which keeps list box and form list in step.
  if (removed) SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  if (entries(dialog) > 0) {
    // The first remaining form becomes the choice, whichever row was deleted. The work data is
    // pointed at it so that it does not keep the removed node.
    SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, IDC_OVERLAY_INFORMATION_LIST));
    set_info_item(d, node_at(dialog, 0));
    write_details(dialog, d);
  } else {
    if (host(d)) {
      SetDlgItemTextW(dialog, IDC_OVERLAY_INFORMATION_DETAILS, u"");
    } else if (OEMDEV* r = Sheet_GetOEMDev(d.sheet)) {
      // With the last device form gone, the record must not go on naming it: the file name is
      // cleared and the source type returns to the model's default.
      std::fill(std::begin(r->szOvlFname_PS), std::end(r->szOvlFname_PS), Le<char16_t>{});
      if (const OEMDEV* def = Sheet_GetDefaultOEMDev(d.sheet, uiproc_model_info()))
        r->dwOvlSrcType = def->dwOvlSrcType;
    }
    // Focus moves to a button that can bring in new forms, because after_change is about to
    // disable the list and the delete button, and a disabled control should not hold the focus.
    SetFocus(GetDlgItem(dialog, host(d) ? IDC_IMPORT : IDC_MANAGE));
    set_info_item(d, nullptr);
  }
  // Reads the selection set above: 0 while forms remain, -1 for an empty list.
  store_position(dialog, d);
  after_change(dialog);
}

void on_manage(HWND dialog, Dialog& d) {
  const ModelInfo* m = uiproc_model_info();
  // Manager type 2 gets the template with the user's list alone; other types, and a missing model,
  // get the one with both lists.
  const int id = m && m->fsPrinterOverlay_MgrType == 2 ? kManageTemplate2 : kManageTemplate;
  if (OpenPageDialog(dialog, id) != IDOK) return;
  // The manager worked on the same open list, so the rows and their node pointers are built anew
  // before the chosen node is looked up.
  FillOverlayList(dialog, IDC_OVERLAY_INFORMATION_LIST, d.sheet);
  SendDlgItemMessageW(dialog, IDC_OVERLAY_INFORMATION_LIST, LB_SETCURSEL,
                      static_cast<WPARAM>(index_of(dialog, info_item(d))), 0);
  if (const OEMDEV* r = Sheet_GetOEMDev(d.sheet)) SelectComboValue(dialog, IDC_OVERLAY_INFORMATION_PAGES, r->nOverlay);
  // The manager leaves saving to its opener, so this is where its changes are written.
  if (DevFormList* list = Sheet_DevFormList(d.sheet)) SaveDevFormList(list);
  after_change(dialog);
}

void on_download(HWND dialog) {
  std::u16string refused;
  // The launcher fills in the text that the failure message then shows.
  if (!LaunchDLManager(&refused)) ShowDLManagerNotStarted(dialog, refused);
  refresh(dialog);
}

void on_command(HWND dialog, Dialog& d, int id, int code) {
  switch (id) {
    // Cancel after the form list on disk changed ends with OK.
    case IDCANCEL: on_cancel(dialog, d); return;
    case IDC_OVERLAY_INFORMATION_LIST:
      if (code == LBN_SELCHANGE) {
        // The list box sends this notice for the user's choices but not for LB_SETCURSEL, which is
        // why show_entry and on_delete update the work data and details themselves.
        set_info_item(d, node_at(dialog, selected(dialog)));
        write_details(dialog, d);
      }
      return;
    case IDC_OVERLAY_INFORMATION_PAGES:
      if (code == CBN_SELENDOK) change_combo(dialog, d, IDC_OVERLAY_INFORMATION_PAGES, &OEMDEV::nOverlay);
      return;
    case IDC_OVERLAY_INFORMATION_PLACEMENT:
      if (code == CBN_SELENDOK) change_combo(dialog, d, IDC_OVERLAY_INFORMATION_PLACEMENT, &OEMDEV::nFormLaying);
      return;
    default: break;
  }
  // The shared handling gets the default and OK steps as callbacks. It comes after the switch
  // above, so Cancel and the list and combo notices do not reach it.
  if (settings_dialog::Command(
          dialog, d, id, code, IDC_DEFAULT, kHelpContext, [&] { on_default(dialog, d); },
          [&] { return on_ok(dialog, d); }))
    return;
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_IMPORT: on_import(dialog, d); return;
    case IDC_OVERLAY_INFORMATION_DELETE: on_delete(dialog, d); return;
    case IDC_MANAGE: on_manage(dialog, d); return;
    case IDC_DOWNLOAD: on_download(dialog); return;
    default: return;
  }
}

// Returns true once the item has been drawn here and false for controls this dialog does not draw.
bool draw(HWND dialog, Dialog&, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_MANAGE_ICON:
    case IDC_DOWNLOAD_ICON:
      DrawStopInfoIcon(dialog, static_cast<int32_t>(item.CtlID), &item, stop_icon_table());
      return true;
    case IDC_OVERLAY_INFORMATION_PAGES:
    case IDC_OVERLAY_INFORMATION_PLACEMENT: DrawOwnerComboItem(nullptr, &item); return true;
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    default: return false;
  }
}

// Both combos are owner-drawn and get rows of 16 pixels; 0 means this dialog has no height to give
// for the control.
UINT row_height(const MEASUREITEMSTRUCT& item) {
  const auto id = static_cast<int>(item.CtlID);
  return id == IDC_OVERLAY_INFORMATION_PAGES || id == IDC_OVERLAY_INFORMATION_PLACEMENT ? 16 : 0;
}

// The hook knows the dialog by the template shown.
constexpr settings_dialog::Procedure<Dialog> kProcedure{
    .init = on_init, .measure = row_height, .command = on_command, .draw = draw, .help = kHelpMap};

}  // namespace

// The item has to be a HostFormNode or null. Each line is label, tab and value; the tab runs to
// the stop set by set_tab_stop.
std::u16string OverlayFormDetails(const void* item) {
  if (!item) return {};
  const auto& node = *static_cast<const HostFormNode*>(item);
  FormFileHeader header{};
  // The header is read from the file again instead of taken from the node. If that fails it is
  // blanked, so a partly filled header cannot show, while file name and folder still appear.
  if (!ReadFormFileHeader(node.szPath.c_str(), &header)) header = FormFileHeader{};
  const std::u16string_view path = node.szPath;
  // C:\Forms\a.frm is cut at index 8 into folder C:\Forms and file a.frm; a path without a slash
  // is all file name and has an empty folder.
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string_view file = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::u16string_view folder = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
  const uint16_t orientation = header.wOrientation.get(), color = header.wKind.get();
  const std::u16string values[] = {
      FormFileHeaderName(header),
      std::u16string(file),
      std::u16string(folder),
      header.nPaperWidth.get() || header.nPaperHeight.get()
          ? paper_name(header.nPaperWidth.get(), header.nPaperHeight.get())
          : std::u16string(),
      orientation == 1 ? u"Portrait" : orientation == 2 ? u"Landscape" : u"",
      color == 1 ? u"Grayscale" : color == 2 ? u"Color" : u"",
  };
  std::u16string text;
  for (size_t i = 0; i < std::size(values); ++i) {
    text += detail_label(i) + u"\t" + values[i] + u"\r\n";
    // An empty line after the folder sets the file's details apart from the page's.
    if (i == 2) text += u"\r\n";
  }
  return text;
}

INT_PTR OverlayInfoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // A copy, because kProcedure is constant and the hook value depends on the model, so it is
  // filled in for each message.
  auto steps = kProcedure;
  steps.hook = static_cast<UINT>(template_for_kind());
  return settings_dialog::Dispatch(steps, dialog, message, wparam, lparam);
}
