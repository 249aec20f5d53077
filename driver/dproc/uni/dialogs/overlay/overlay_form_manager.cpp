/*
 * Runs the dialog that manages overlay forms in two lists: forms found on the device but not
 * registered, and forms registered with the driver. Opening merges the device's answer into the
 * sheet's form list and gives each row its own copy of a node. Commands and edits change those
 * copies, and OK rebuilds the sheet's list from them, while Cancel leaves that list's registered
 * forms and puts the record's location back. After a change the selected driver entry is
 * validated, and an invalid one locks the rest of the dialog until it is corrected.
 */
#include "overlay_form_manager.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "device_acquisition.h"
#include "devproc_binding.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "form_lists.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "page_tables.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "uiproc_sheet.h"
#include "sheet_lists.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/records/device_query_records.h>
#include <common/records/form_list_limits.h>
#include <common/records/option_rows.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/codepage.h>
#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

// These limits count characters, those of the next line ANSI bytes. A form name of 31 double-byte
// characters takes 62 bytes and fits its 63, but 40 such characters in a file name need 80 bytes
// and put_ansi cuts them to 40.
constexpr int kFileChars = 40, kFormChars = 31;
constexpr int kFileBytes = 40, kFormBytes = 63;  // the node's fields, NUL aside
constexpr int kRowHeight = 16, kIconSide = 16, kMinColumn = 50;
constexpr uint16_t kHintOpened = 2516, kHintEdited = 2517;
constexpr uint16_t kStatusImage = 188, kStatusMask = 189;
constexpr ULONG_PTR kHelpContext = 4190;

constexpr HelpIdPair kHelpMap[] = {{1562, 4300}, {1563, 4300}, {1564, 4310}, {1565, 4320}, {1566, 4330},
                                   {1567, 4340}, {1568, 4340}, {1569, 4350}, {1570, 4260}, {1571, 4380},
                                   {1572, 4380}, {1573, 4360}, {1574, 4360}, {1617, 4370}, {1643, 4370},
                                   {1619, 4370}, {1015, kNoHelp}, {1016, kNoHelp}, {1069, kNoHelp}, {0, 0}};
// What an entry being corrected holds still: everything but the entry.
constexpr int kLockedWhileInvalid[] = {IDC_ADD_SELECTED,   IDC_FORM_ADD_ALL, IDC_FORM_REMOVE, IDC_FORM_NEW, IDOK,
                                       IDC_FORM_AVAILABLE, IDC_FORM_DRIVER};

// Keys and defaults are matched by index, so the two arrays keep the same order and length.
// OvlMgr_FitColumns and draw_row count to 3 on their own and have to change along with a new
// column.
constexpr const char* kColumnKeys[] = {"OvlForm_FileNameList", "OvlForm_FormNameList", "OvlForm_LocationList"};
constexpr const char16_t* kColumnDefaults[] = {u"File Name", u"Overlay Name", u"Location"};

// The state of one open dialog, attached in OvlMgr_OnInitDialog. The list rows point at nodes
// owned here, so the state has to last as long as the rows are read, and copying it is ruled out.
struct OvlMgr : settings_dialog::Base {
  int template_id = kOvlMgrTemplate;
  bool location_locked = false;  // a constraint fixed the location as the dialog opened
  // The last result of entry_valid. While it is false the controls in kLockedWhileInvalid are
  // disabled and OvlMgr_OnOK refuses.
  bool valid = true;
  int writing = 0;               // the dialog writes an edit itself: no change to handle
  DWORD found_src_type = 0;      // the record's location as found, put back by Cancel
  UniqueHBitmap status_image;
  UniqueHBitmap status_mask;
  // The form node of each row of both lists (a row's item data points at
  // it); a row's node goes when the row is deleted, the rest with the dialog.
  std::vector<std::unique_ptr<DevFormNode>> row_nodes;
  OvlMgr() = default;
  OvlMgr(const OvlMgr&) = delete;
  OvlMgr& operator=(const OvlMgr&) = delete;
  // Forms only seen on the device do not outlive the dialog, whatever ended it.
  ~OvlMgr() {
    // OvlMgr_OnOK writes the available rows back too, so they are taken out here after an OK as
    // well as after a Cancel. A registered form stays even when it is also on the device.
    if (DevFormList* list = Sheet_DevFormList(sheet))
      std::erase_if(list->nodes, [](const DevFormNode& n) { return n.bOnDevice && !n.bRegistered; });
  }
};


// Without a model the span is empty, so the loops over it find nothing and need no check of their
// own.
std::span<const OptionWideTextItem> locations() {
  const ModelInfo* m = uiproc_model_info();
  return m ? table_rows(m->pOvlForm_Location.get()) : std::span<const OptionWideTextItem>();
}

std::u16string display_of(const OptionWideTextItem& row) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
}

DWORD default_location(SheetHandle sheet) {
  const OEMDEV* def = Sheet_GetDefaultOEMDev(sheet);
  return def ? def->dwOvlSrcType.get() : 0;
}

// The ANSI form of text cut to max_bytes on a whole character, into field.
template <size_t N>
void put_ansi(char (&field)[N], std::u16string_view text, size_t max_bytes) {
  const std::string ansi = platform::wide_to_mb(text);
  // The limit is the smaller of the caller's and the field's size less one, so the cleared field
  // keeps a NUL behind the text even when max_bytes equals N.
  const size_t n = platform::ansi_prefix_length(ansi, std::min(max_bytes, N - 1));
  std::memset(field, 0, N);
  std::memcpy(field, ansi.data(), n);
}
template <size_t N>
std::u16string wide_of(const char (&field)[N]) {
  return platform::mb_to_wide(read_ansi_field(std::span<const char>(field)));
}

// --- rows ---------------------------------------------------------------------

HWND list_of(HWND dialog, int id) { return GetDlgItem(dialog, id); }
int rows(HWND dialog, int id) {
  HWND list = list_of(dialog, id);
  return list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}
// Searching from -1 starts before the first row. The result is -1 when nothing is selected or the
// list is absent, and node_at accepts that value and returns null.
int selected_row(HWND dialog, int id) {
  HWND list = list_of(dialog, id);
  return list ? static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
}
// The node belongs to the dialog's row_nodes and is freed when its row is deleted, so a caller
// that deletes the row takes a copy first.
DevFormNode* node_at(HWND dialog, int id, int row) {
  HWND list = list_of(dialog, id);
  if (!list || row < 0) return nullptr;
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<DevFormNode*>(item.lParam);
}
std::u16string row_text(HWND list, int row, int column) { return ListViewText(list, row, column, 260); }
void set_row_text(HWND list, int row, int column, const std::u16string& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
// The list reports the change before the message returns, so selecting a driver row runs
// OvlMgr_OnItemChanged and loads the edits. A negative row, such as a failed append_row gives, is
// ignored.
void select_row(HWND dialog, int id, int row) {
  HWND list = list_of(dialog, id);
  if (!list || row < 0) return;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}
void clear_selection(HWND dialog, int id) {
  HWND list = list_of(dialog, id);
  if (!list) return;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  // Row -1 addresses the whole list. Just the selected bit is in the mask, so the focused row
  // stays focused.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

// Appends a row for node, which the dialog keeps while the row lasts; its
// index, or -1 with node freed.
int append_row(HWND dialog, int id, std::unique_ptr<DevFormNode> node) {
  HWND list = list_of(dialog, id);
  OvlMgr* d = settings_dialog::StateOf<OvlMgr>(dialog);
  if (!list || !node || !d) return -1;
  const std::u16string file = wide_of(node->szFname);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = rows(dialog, id);
  item.pszText = const_cast<LPWSTR>(file.c_str());
  item.lParam = reinterpret_cast<LPARAM>(node.get());
  // The row is inserted with the raw pointer while node still owns the object. Moving the
  // unique_ptr into row_nodes, or growing that vector later, does not move the node itself, so the
  // row's pointer stays good.
  const auto at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // Nothing has reached row_nodes yet, so the node is freed on return and no row refers to it.
  if (at < 0) return -1;
  const DevFormNode& kept = *d->row_nodes.emplace_back(std::move(node));
  set_row_text(list, at, 1, wide_of(kept.szFormName));
  set_row_text(list, at, 2, GetOvlLocationText(kept.dwSrcType));
  return at;
}
std::unique_ptr<DevFormNode> copy_of(const DevFormNode* node) {
  return node ? std::make_unique<DevFormNode>(*node) : nullptr;
}
// The list answers the deletion with LVN_DELETEITEM, and on_notify then frees the row's node.
void delete_row(HWND dialog, int id, int row) {
  if (HWND list = list_of(dialog, id)) SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
}

// --- columns ------------------------------------------------------------------

int bitmap_margin(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
}
int text_width(HWND list, const std::u16string& text) {
  return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}
std::u16string heading(size_t column) {
  // A missing row and a row with an empty text both fall back to the built-in English heading.
  if (const DispStringItem* row = find_disp_string(ui_text::Dlg_ManageOvlForm, kColumnKeys[column]))
    if (row->szText[0] != u'\0') return std::u16string(platform::from_fixed(std::span<const char16_t>(row->szText)));
  return kColumnDefaults[column];
}

void build_columns(HWND dialog, int id) {
  HWND list = list_of(dialog, id);
  if (!list) return;
  const int margin = bitmap_margin(list);
  for (size_t c = 0; c < std::size(kColumnKeys); ++c) {
    std::u16string text = heading(c);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = text_width(list, text) + 2 * margin;
    column.pszText = text.data();
    column.iSubItem = static_cast<int>(c);
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
}

void OvlMgr_FitColumns(HWND dialog, int id) {
  HWND list = list_of(dialog, id);
  if (!list) return;
  const int margin = bitmap_margin(list);
  // The location column too: its texts are the model's, of any length.
  for (int c = 0; c < 3; ++c) {
    // The heading counts as a text of its column: it must not be cut either.
    int widest = text_width(list, heading(static_cast<size_t>(c)));
    for (int row = 0; row < rows(dialog, id); ++row) widest = std::max(widest, text_width(list, row_text(list, row, c)));
    // The margin counts on both sides, and the first column adds room for the icon. With a widest
    // text of 30 and a margin of 6, column 0 becomes 30 + 12 + 16 = 58, while another column gets
    // 42 and is raised to the minimum of 50.
    int width = widest + 2 * margin + (c == 0 ? kIconSide : 0);
    width = std::max(width, kMinColumn);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(width, 0));
  }
}

// --- edits and the location combo -------------------------------------------

std::u16string edit_text(HWND dialog, int id, size_t max_chars) {
  char16_t text[260] = {};
  // The count passed includes the NUL: a limit of 40 asks for 41, and the buffer's 260 is the
  // upper bound.
  GetDlgItemTextW(dialog, id, text, static_cast<int>(std::min(std::size(text), max_chars + 1)));
  return std::u16string(platform::from_fixed(std::span<const char16_t>(text)));
}
// Setting the text makes the edit send its change notifications before the call returns. The
// raised counter makes on_command ignore them; otherwise loading a row's texts would be handled as
// typing and written back to the node.
void write_edit(HWND dialog, OvlMgr& d, int id, const std::u16string& text) {
  ++d.writing;
  SetDlgItemTextW(dialog, id, text.c_str());
  --d.writing;
}

int location_count(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_GETCOUNT, 0, 0));
}
// Without a matching entry the index stays -1, which clears the combo box's selection. Setting the
// selection by message sends no CBN_SELCHANGE, so OvlMgr_OnLocationChange does not run.
void select_location(HWND dialog, DWORD value) {
  int at = -1;
  for (int i = 0; i < location_count(dialog) && at < 0; ++i)
    if (static_cast<DWORD>(SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
        value)
      at = i;
  SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// --- enabling and validation ------------------------------------------------------

void OvlMgr_UpdateControls(HWND dialog, const OvlMgr& d) {
  const int driver = selected_row(dialog, IDC_FORM_DRIVER);
  const DevFormNode* node = node_at(dialog, IDC_FORM_DRIVER, driver);
  // A form that is on the device keeps its file name and location, which identify it there; its
  // form name can still be edited.
  const bool file_editable = driver >= 0 && node && !node->bOnDevice;
  EnableDlgItem(dialog, IDC_ADD_SELECTED, selected_row(dialog, IDC_FORM_AVAILABLE) >= 0);
  EnableDlgItem(dialog, IDC_FORM_NEW, true);
  EnableDlgItem(dialog, IDC_FORM_ADD_ALL, rows(dialog, IDC_FORM_AVAILABLE) > 0);
  EnableDlgItem(dialog, IDC_FORM_REMOVE, driver >= 0);
  EnableDlgItem(dialog, IDC_FORM_FILE_LABEL, file_editable);
  EnableDlgItem(dialog, IDC_FORM_FILE_EDIT, file_editable);
  EnableDlgItem(dialog, IDC_FORM_LABEL, driver >= 0);
  EnableDlgItem(dialog, IDC_FORM_EDIT, driver >= 0);
  // Choosing needs at least two locations, and a location fixed by a constraint stays locked
  // whichever row is selected.
  const bool location = !d.location_locked && location_count(dialog) >= 2 && file_editable;
  EnableDlgItem(dialog, IDC_FORM_LOCATION_LABEL, location);
  EnableDlgItem(dialog, IDC_FORM_LOCATION, location);
  // Comes last so that it overrides what the selection enabled above.
  if (!d.valid)
    for (int id : kLockedWhileInvalid) EnableDlgItem(dialog, id, false);
}

// Judges the selected driver row by the text in the file edit; with no row selected there is
// nothing to correct and the result is true. The 8.3 check applies just to models whose file name
// setting is 2.
bool entry_valid(HWND dialog) {
  if (selected_row(dialog, IDC_FORM_DRIVER) < 0) return true;
  const std::u16string file = edit_text(dialog, IDC_FORM_FILE_EDIT, 259);
  if (file.empty()) return false;
  if (!CheckDupFormFileName(dialog)) return false;
  const ModelInfo* m = uiproc_model_info();
  if (m && m->fsPrinterOverlay_FileName == 2 && !IsValid83FileName(file.c_str())) return false;
  return true;
}

void OvlMgr_ValidateEntry(HWND dialog, OvlMgr& d) {
  d.valid = entry_valid(dialog);
  // The whole set is enabled before OvlMgr_UpdateControls switches off what the selection does not
  // allow. That function does not enable OK or the two lists, so without this loop they would stay
  // locked once the entry is corrected.
  if (d.valid)
    for (int id : kLockedWhileInvalid) EnableDlgItem(dialog, id, true);
  OvlMgr_UpdateControls(dialog, d);
  hint_panel::DispHintControl(dialog, d.sheet, kHintEdited);
}

void OvlMgr_OnEntryEdited(HWND dialog, OvlMgr& d) { OvlMgr_ValidateEntry(dialog, d); }

// --- opening --------------------------------------------------------------------

// The forms the device holds, merged into the sheet's list: a form listed
// already is marked as on the device, another one is added unregistered. A
// device that does not answer (within the question's bound) is told.
void ask_device(HWND dialog, OvlMgr& d, DevFormList& list) {
  PageWorkData* work = Sheet_GetWorkData(d.sheet);
  const auto& calls = devproc_calls();
  // The query functions are bound at run time and may be absent; the dialog then works on the
  // sheet's list alone, with no message.
  if (!work || !calls.MIB_IsModelOK || !calls.MIB_OverlayRequest) return;
  // The sheet's device address, as every other device query of the sheet
  // asks it (the manual one when the user gave it).
  Sheet_UpdateDeviceAddress(nullptr, d.sheet);
  std::string address(read_ansi_field(work->szDeviceAddress));
  if (address.empty() || !calls.MIB_IsModelOK(address.data())) return;
  MIB_OverlayInfo* info = calls.MIB_OverlayRequest(address.data(), 1);
  if (!info) {
    ShowDeviceNotAnswered(dialog);
    return;
  }
  const DWORD default_source = default_location(d.sheet);
  // A null item array counts as no items, and a count above kFormListMax is held to it.
  const DWORD count = info->pItems ? std::min<DWORD>(info->nCount, kFormListMax) : 0;
  for (DWORD i = 0; i < count; ++i) {
    const MIB_OverlayItem& item = info->pItems[i];
    const std::string_view keyword = read_ansi_field(item.szLocation);
    // A location keyword that matches no row of the model's table leaves the default location in
    // place.
    DWORD source = default_source;
    for (const OptionWideTextItem& row : locations())
      if (read_ansi_field(row.head.szKeyword) == keyword) {
        source = static_cast<DWORD>(row.head.nValue);
        break;
      }
    const std::string file(read_ansi_field(item.szFileName));
    // File name and location together identify a form, so the same file at another location is a
    // separate entry. A form found in the list keeps the name it has there; the device's name goes
    // to a newly added one.
    DevFormNode* node = FindDevFormItem(&list, file.c_str(), source);
    if (!node) {
      node = AddDevFormItem(&list, file.c_str(), source);
      if (!node) continue;
      const std::string_view name = read_ansi_field(item.szName);
      const size_t n = platform::ansi_prefix_length(name, sizeof node->szFormName - 1);
      std::memset(node->szFormName, 0, sizeof node->szFormName);
      std::memcpy(node->szFormName, name.data(), n);
    }
    node->bOnDevice = 1;
  }
  // The answer is given back through the same binding that made it, after the texts needed from it
  // have been copied.
  if (calls.MIB_FreeOverlayInfo) calls.MIB_FreeOverlayInfo(info);
}

// Rows get copies, so the sheet's list is left alone until OK. A registered form goes to the
// driver list even if the device holds it too, and a node that is neither registered nor on the
// device is not shown.
void OvlMgr_FillLists(HWND dialog, OvlMgr& d, const DevFormList& list) {
  for (int id : {IDC_FORM_AVAILABLE, IDC_FORM_DRIVER})
    if (HWND w = list_of(dialog, id)) SendMessageW(w, LVM_DELETEALLITEMS, 0, 0);
  for (const DevFormNode& node : list.nodes) {
    if (node.bRegistered)
      append_row(dialog, IDC_FORM_DRIVER, copy_of(&node));
    else if (node.bOnDevice)
      append_row(dialog, IDC_FORM_AVAILABLE, copy_of(&node));
  }
  write_edit(dialog, d, IDC_FORM_FILE_EDIT, u"");
  write_edit(dialog, d, IDC_FORM_EDIT, u"");
  OvlMgr_FitColumns(dialog, IDC_FORM_AVAILABLE);
  OvlMgr_FitColumns(dialog, IDC_FORM_DRIVER);
}

BOOL OvlMgr_OnInitDialog(HWND dialog, LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  DevFormList* list = Sheet_DevFormList(sheet);
  if (!record || !list) {
    // Ends the dialog before any state is attached; without a record or a form list there is
    // nothing to manage.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  OvlMgr& d = *settings_dialog::Attach<OvlMgr>(dialog);
  d.sheet = sheet;
  d.template_id = OvlMgrTemplateId();
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  HMODULE images = imageres_module();
  d.status_image = UniqueHBitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(kStatusImage)) : nullptr);
  d.status_mask = UniqueHBitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(kStatusMask)) : nullptr);
  settings_dialog::Steps(dialog, d, {.texts = ui_text::Dlg_ManageOvlForm.data(), .opening_pass = false});
  // Saved before the next line replaces it, for OvlMgr_OnCancel to put back. The constraints then
  // run on the default location, and a visible stop icon afterwards means they have fixed it.
  d.found_src_type = record->dwOvlSrcType.get();
  record->dwOvlSrcType = default_location(d.sheet);
  DoConstraints(0, dialog, d.tooltip, 0, -1);
  d.location_locked = !IsStopIconHidden(IDC_LOCATION_STOP, stop_icon_table());

  build_columns(dialog, IDC_FORM_AVAILABLE);
  build_columns(dialog, IDC_FORM_DRIVER);
  SendDlgItemMessageW(dialog, IDC_FORM_FILE_EDIT, EM_LIMITTEXT, kFileChars, 0);
  SendDlgItemMessageW(dialog, IDC_FORM_EDIT, EM_LIMITTEXT, kFormChars, 0);

  // The device is asked before the lists are filled, since the filling reads the flags this call
  // sets.
  ask_device(dialog, d, *list);
  OvlMgr_FillLists(dialog, d, *list);

  for (const OptionWideTextItem& row : locations()) {
    const std::u16string text = display_of(row);
    const LRESULT at =
        SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The value goes to the index the combo box returned, not to the loop's position, so the two
    // stay paired if the box orders its entries itself.
    if (at >= 0)
      SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_SETITEMDATA, static_cast<WPARAM>(at),
                          static_cast<LPARAM>(row.head.nValue));
  }
  // Has to follow the filling above, as select_location searches the items' data.
  select_location(dialog, record->dwOvlSrcType.get());
  OvlMgr_UpdateControls(dialog, d);
  hint_panel::DispHintControl(dialog, d.sheet, kHintOpened);
  return TRUE;
}

// --- commands -------------------------------------------------------------------

// After a row left the list id: the row now at its place selected (the last
// one past the end) and the list focused, or OK focused when it is empty.
void select_after_leaving(HWND dialog, int id, int row) {
  const int count = rows(dialog, id);
  if (count == 0) {
    SetFocus(GetDlgItem(dialog, IDOK));
    return;
  }
  SetFocus(list_of(dialog, id));
  // When row 2 of three rows leaves, two remain and min(2, 1) selects row 1. When row 0 leaves,
  // the row that moved up to 0 is selected.
  select_row(dialog, id, std::min(row, count - 1));
}

// Moves available row to the end of the driver list, registered; its new
// index, or -1.
int move_to_driver(HWND dialog, int row) {
  // A copy is taken because deleting the row frees the original. The new row gets this copy, with
  // its registered flag set.
  std::unique_ptr<DevFormNode> node = copy_of(node_at(dialog, IDC_FORM_AVAILABLE, row));
  if (!node) return -1;
  node->bRegistered = 1;
  delete_row(dialog, IDC_FORM_AVAILABLE, row);
  return append_row(dialog, IDC_FORM_DRIVER, std::move(node));
}

void OvlMgr_AddSelected(HWND dialog, OvlMgr& d) {
  // Cleared first so that the moved row ends up as the selected one, whose texts the edits then
  // show and the validation at the end judges.
  clear_selection(dialog, IDC_FORM_DRIVER);
  const int row = selected_row(dialog, IDC_FORM_AVAILABLE);
  if (row < 0) return;
  const int at = move_to_driver(dialog, row);
  if (at < 0) return;
  select_row(dialog, IDC_FORM_DRIVER, at);
  OvlMgr_FitColumns(dialog, IDC_FORM_DRIVER);
  select_after_leaving(dialog, IDC_FORM_AVAILABLE, row);
  OvlMgr_OnEntryEdited(dialog, d);
}

void OvlMgr_AddAll(HWND dialog, OvlMgr& d) {
  clear_selection(dialog, IDC_FORM_DRIVER);
  HWND driver = list_of(dialog, IDC_FORM_DRIVER);
  SendMessageW(driver, WM_SETREDRAW, FALSE, 0);
  int last = -1;
  while (rows(dialog, IDC_FORM_AVAILABLE) > 0) {
    // Row 0 is taken again and again because the remaining rows move up after a deletion. A failed
    // move breaks the loop, which would otherwise not end while rows remain.
    const int at = move_to_driver(dialog, 0);
    if (at < 0) break;
    last = at;
  }
  SendMessageW(driver, WM_SETREDRAW, TRUE, 0);
  // Nothing was painted while redrawing was off, so the list is asked to paint itself afresh.
  InvalidateRect(driver, nullptr, TRUE);
  if (last >= 0) select_row(dialog, IDC_FORM_DRIVER, last);
  OvlMgr_FitColumns(dialog, IDC_FORM_DRIVER);
  if (rows(dialog, IDC_FORM_AVAILABLE) == 0) SetFocus(GetDlgItem(dialog, IDOK));
  OvlMgr_OnEntryEdited(dialog, d);
}

void OvlMgr_Remove(HWND dialog, OvlMgr& d) {
  const int row = selected_row(dialog, IDC_FORM_DRIVER);
  if (row < 0) return;
  const std::u16string file = edit_text(dialog, IDC_FORM_FILE_EDIT, kFileChars);
  const std::u16string form = edit_text(dialog, IDC_FORM_EDIT, kFormChars);
  // The edits mirror the selected row, so the question names the form by their texts. An answer
  // other than Yes changes nothing.
  if (MsgStrBoxStr(dialog, 5, 6, 310, MB_ICONQUESTION | MB_YESNO, file.c_str(), form.c_str()) != IDYES) return;
  // Copied before the deletion frees it. The copy decides what follows: a form on the device
  // returns to the available list unregistered, another one is dropped.
  std::unique_ptr<DevFormNode> node = copy_of(node_at(dialog, IDC_FORM_DRIVER, row));
  delete_row(dialog, IDC_FORM_DRIVER, row);
  write_edit(dialog, d, IDC_FORM_FILE_EDIT, u"");
  write_edit(dialog, d, IDC_FORM_EDIT, u"");
  if (node && node->bOnDevice) {
    node->bRegistered = 0;
    const int at = append_row(dialog, IDC_FORM_AVAILABLE, std::move(node));
    select_row(dialog, IDC_FORM_AVAILABLE, at);
    OvlMgr_FitColumns(dialog, IDC_FORM_AVAILABLE);
  }
  select_after_leaving(dialog, IDC_FORM_DRIVER, row);
  OvlMgr_OnEntryEdited(dialog, d);
}

void OvlMgr_New(HWND dialog, OvlMgr& d) {
  const OEMDEV* record = Sheet_GetOEMDev(d.sheet);
  auto node = std::make_unique<DevFormNode>();
  node->bRegistered = 1;
  node->bOnDevice = 0;
  node->dwSrcType = record ? record->dwOvlSrcType.get() : default_location(d.sheet);
  // Read out now because node is moved into append_row below and is null afterwards.
  const DWORD source = node->dwSrcType;
  clear_selection(dialog, IDC_FORM_DRIVER);
  const int at = append_row(dialog, IDC_FORM_DRIVER, std::move(node));
  if (at < 0) return;
  select_location(dialog, source);
  select_row(dialog, IDC_FORM_DRIVER, at);
  // The new row has an empty file name and selecting it empties the edit, so the entry starts as
  // invalid. The lists, the list buttons and OK stay locked until a valid name is typed.
  OvlMgr_ValidateEntry(dialog, d);
  SetFocus(GetDlgItem(dialog, IDC_FORM_FILE_EDIT));
  hint_panel::DispHintControl(dialog, d.sheet, kHintEdited);
}

// The edit's text without commas: a stored row is "file,form name,location",
// so a comma inside a name would split it.
std::u16string take_edit(HWND dialog, OvlMgr& d, int id, size_t max_chars) {
  std::u16string text = edit_text(dialog, id, max_chars);
  if (text.find(u',') == std::u16string::npos) return text;
  std::erase(text, u',');
  // Typing "A,B" leaves "AB" in the edit. write_edit keeps this correction from being handled as
  // another change, and the caret is then put at the end because replacing the text moves it to
  // the start.
  write_edit(dialog, d, id, text);
  SendDlgItemMessageW(dialog, id, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
  return text;
}

// Handles each change as it is typed: the node gets the ANSI form that OK will store, the row gets
// the text as shown, and the entry is validated again. Clearing the available list's selection
// also disables the button that adds from it.
void OvlMgr_OnFileNameChange(HWND dialog, OvlMgr& d) {
  const std::u16string text = take_edit(dialog, d, IDC_FORM_FILE_EDIT, kFileChars);
  clear_selection(dialog, IDC_FORM_AVAILABLE);
  const int row = selected_row(dialog, IDC_FORM_DRIVER);
  if (DevFormNode* node = node_at(dialog, IDC_FORM_DRIVER, row)) {
    put_ansi(node->szFname, text, kFileBytes);
    set_row_text(list_of(dialog, IDC_FORM_DRIVER), row, 0, text);
    OvlMgr_FitColumns(dialog, IDC_FORM_DRIVER);
  }
  OvlMgr_OnEntryEdited(dialog, d);
}

// Follows the same steps as the file name change, on the second column and with the larger byte
// limit.
void OvlMgr_OnFormNameChange(HWND dialog, OvlMgr& d) {
  const std::u16string text = take_edit(dialog, d, IDC_FORM_EDIT, kFormChars);
  clear_selection(dialog, IDC_FORM_AVAILABLE);
  const int row = selected_row(dialog, IDC_FORM_DRIVER);
  if (DevFormNode* node = node_at(dialog, IDC_FORM_DRIVER, row)) {
    put_ansi(node->szFormName, text, kFormBytes);
    set_row_text(list_of(dialog, IDC_FORM_DRIVER), row, 1, text);
    OvlMgr_FitColumns(dialog, IDC_FORM_DRIVER);
  }
  OvlMgr_OnEntryEdited(dialog, d);
}

void OvlMgr_OnLocationChange(HWND dialog, OvlMgr& d) {
  const auto at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_GETCURSEL, 0, 0));
  const int row = selected_row(dialog, IDC_FORM_DRIVER);
  DevFormNode* node = node_at(dialog, IDC_FORM_DRIVER, row);
  // The index is -1 while no location is chosen, and the node is null while no driver row is
  // selected.
  if (at < 0 || !node) return;
  const auto value =
      static_cast<DWORD>(SendDlgItemMessageW(dialog, IDC_FORM_LOCATION, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  node->dwSrcType = value;
  // The row's text is kept in step with the node because draw_row takes the location from the node
  // while OvlMgr_FitColumns measures the row's text.
  set_row_text(list_of(dialog, IDC_FORM_DRIVER), row, 2, GetOvlLocationText(value));
  OvlMgr_OnEntryEdited(dialog, d);
}

void OvlMgr_OnItemChanged(HWND dialog, OvlMgr& d, const NMLISTVIEW& change) {
  // Passes on just a change of the selected bit. From 0 to selected and focused the bit differs
  // and is handled; from selected to selected and focused it does not, and the edits are not
  // loaded again.
  if (!(change.uChanged & LVIF_STATE) || ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) == 0) return;
  // Loads the edits when a driver row becomes selected. A row losing its selection, or a change in
  // the available list, leaves their text alone and just updates the controls.
  if (change.hdr.idFrom == static_cast<UINT_PTR>(IDC_FORM_DRIVER) && (change.uNewState & LVIS_SELECTED)) {
    if (const DevFormNode* node = node_at(dialog, IDC_FORM_DRIVER, change.iItem)) {
      write_edit(dialog, d, IDC_FORM_FILE_EDIT, wide_of(node->szFname));
      write_edit(dialog, d, IDC_FORM_EDIT, wide_of(node->szFormName));
      if (location_count(dialog) > 0) select_location(dialog, node->dwSrcType);
    }
  }
  OvlMgr_UpdateControls(dialog, d);
}

bool OvlMgr_OnOK(HWND dialog, OvlMgr& d) {
  // The entry is checked anew as well, so a stale flag alone cannot let an invalid name through.
  if (!d.valid || !entry_valid(dialog)) return false;
  DevFormList* list = Sheet_DevFormList(d.sheet);
  if (!list) return false;
  // Clearing the sheet's list does not touch the rows, whose nodes are separate copies. The list
  // is rebuilt from the available rows first and then the driver rows, so the driver list's order
  // is kept.
  list->nodes.clear();
  for (int id : {IDC_FORM_AVAILABLE, IDC_FORM_DRIVER})
    for (int row = 0; row < rows(dialog, id); ++row) {
      const DevFormNode* shown = node_at(dialog, id, row);
      if (!shown) continue;
      DevFormNode* node = AddDevFormItem(list, shown->szFname, shown->dwSrcType);
      if (!node) continue;
      std::memcpy(node->szFormName, shown->szFormName, sizeof node->szFormName);
      node->bOnDevice = shown->bOnDevice;
      node->bRegistered = shown->bRegistered;
      node->dwSrcType = shown->dwSrcType;
    }
  return true;
}

void OvlMgr_OnCancel(OvlMgr& d) {
  // The dialog set the record's location to the default as it opened; the
  // sheet's saved copy belongs to the dialog below, so put it back here.
  if (OEMDEV* record = Sheet_GetOEMDev(d.sheet)) record->dwOvlSrcType = d.found_src_type;
}

void on_command(HWND dialog, OvlMgr& d, int id, int code) {
  switch (id) {
    case IDC_FORM_FILE_EDIT:
    case IDC_FORM_EDIT:
      // Notifications caused by write_edit end here, before the typing rules and the change
      // handlers.
      if (d.writing) return;
      // EN_UPDATE comes before the edit is redrawn and EN_CHANGE after it, so the byte limit is
      // applied before the change handler reads the text.
      if (code == EN_UPDATE) edit_rule::CheckTyping(dialog, id, id == IDC_FORM_FILE_EDIT ? kFileBytes : kFormBytes);
      if (code == EN_CHANGE)
        id == IDC_FORM_FILE_EDIT ? OvlMgr_OnFileNameChange(dialog, d) : OvlMgr_OnFormNameChange(dialog, d);
      return;
    case IDC_FORM_LOCATION:
      if (code == CBN_SELCHANGE) OvlMgr_OnLocationChange(dialog, d);
      return;
    default:
      // The shared dialog handling sees other commands first and calls back into OvlMgr_OnOK and
      // OvlMgr_OnCancel. What it does not take goes on to the list buttons below.
      if (settings_dialog::Tail(
              dialog, id, code, settings_dialog::kNoDefault, kHelpContext, [] {},
              [&] { return OvlMgr_OnOK(dialog, d); }, [&] { OvlMgr_OnCancel(d); }))
        return;
      break;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_ADD_SELECTED: OvlMgr_AddSelected(dialog, d); return;
    case IDC_FORM_ADD_ALL: OvlMgr_AddAll(dialog, d); return;
    case IDC_FORM_REMOVE: OvlMgr_Remove(dialog, d); return;
    case IDC_FORM_NEW: OvlMgr_New(dialog, d); return;
    default: return;
  }
}

// --- drawing --------------------------------------------------------------------

void draw_row(HWND dialog, const OvlMgr& d, const DRAWITEMSTRUCT& item) {
  HWND list = item.hwndItem;
  const bool enabled = IsWindowEnabled(list);
  const bool selected = item.itemState & ODS_SELECTED;
  // A selected row in a disabled list gets the inactive caption colour, so the choice stays
  // visible while the entry is being corrected.
  const int back = selected ? (enabled ? COLOR_HIGHLIGHT : COLOR_INACTIVECAPTION) : (enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  RECT row = item.rcItem;
  FillRect(item.hDC, &row, GetSysColorBrush(back));
  const auto* node = reinterpret_cast<const DevFormNode*>(item.itemData);
  // Rows of the available list come from the device and show the icon; a driver row shows it just
  // when the device holds that form too.
  const bool icon = item.CtlID == static_cast<UINT>(IDC_FORM_AVAILABLE) || (node && node->bOnDevice);
  if (icon && d.status_image.get())
    BlitMasked(item.hDC, row.left + 1, row.top + (row.bottom - row.top - kIconSide) / 2, kIconSide, kIconSide,
               d.status_image.get(), d.status_mask.get());
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  RECT unit{0, 0, 1, 0};
  MapDialogRect(dialog, &unit);
  // A quarter of one horizontal dialog unit, but at least a pixel: with a unit of 2 pixels the
  // division gives 0 and the gap becomes 1.
  const int quarter = std::max<int>(1, unit.right / 4);
  int x = row.left;
  for (int c = 0; c < 3; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    // The first column leaves 18 pixels at the left even without an icon, so the file names line
    // up. A column at 0 with a width of 100 draws its text from 18 to 98.
    RECT cell{x + (c == 0 ? kIconSide + 2 : quarter), row.top, x + width - 2, row.bottom};
    const std::u16string text =
        c == 2 && node ? GetOvlLocationText(node->dwSrcType) : row_text(list, static_cast<int>(item.itemID), c);
    DrawTextW(item.hDC, text.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += width;
  }
  if ((item.itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(item.hDC, &row);
}

bool draw(HWND dialog, OvlMgr& d, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_FORM_AVAILABLE:
    case IDC_FORM_DRIVER: draw_row(dialog, d, item); return true;
    case IDC_FORM_LOCATION: DrawOwnerComboItem(nullptr, &item); return true;
    case IDC_LOCATION_STOP:
      DrawStopInfoIcon(dialog, static_cast<int32_t>(item.CtlID), &item, stop_icon_table());
      return true;
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    default: return false;
  }
}

INT_PTR on_notify(HWND dialog, OvlMgr& d, const NMHDR& hdr) {
  // Tested before the cast, since notifications from other controls need not carry an NMLISTVIEW.
  if (hdr.idFrom != static_cast<UINT_PTR>(IDC_FORM_AVAILABLE) && hdr.idFrom != static_cast<UINT_PTR>(IDC_FORM_DRIVER))
    return FALSE;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(hdr);
  switch (hdr.code) {
    case LVN_ITEMCHANGED: OvlMgr_OnItemChanged(dialog, d, change); return TRUE;
    case LVN_DELETEITEM: {
      const auto* node = reinterpret_cast<const DevFormNode*>(change.lParam);
      // Clearing a whole list also ends up here: LVN_DELETEALLITEMS falls to the default case, and
      // its FALSE makes the list report the rows one by one.
      std::erase_if(d.row_nodes, [&](const std::unique_ptr<DevFormNode>& kept) { return kept.get() == node; });
      return TRUE;
    }
    default: return FALSE;
  }
}

// Works from the control's id alone, because an owner-drawn combo box is measured before
// WM_INITDIALOG, when no state is attached yet.
UINT row_height(const MEASUREITEMSTRUCT& item) {
  const auto id = static_cast<int>(item.CtlID);
  return id == IDC_FORM_AVAILABLE || id == IDC_FORM_DRIVER || id == IDC_FORM_LOCATION ? kRowHeight : 0;
}

INT_PTR other(HWND dialog, OvlMgr& d, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_NOTIFY) return FALSE;
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  return hdr ? on_notify(dialog, d, *hdr) : FALSE;
}

// The hook knows the dialog by the template shown.
constexpr settings_dialog::Procedure<OvlMgr> kProcedure{
    .init = OvlMgr_OnInitDialog, .measure = row_height, .command = on_command, .draw = draw, .help = kHelpMap,
    .other = other};

}  // namespace

int OvlMgrTemplateId() {
  const ModelInfo* m = uiproc_model_info();
  return m && m->fsPrinterOverlay_MgrType == 2 ? kOvlMgrTemplate2 : kOvlMgrTemplate;
}

// An empty text for a value the model does not list, or without a model. The table's signed value
// is cast so that it compares with the DWORD a node holds.
std::u16string GetOvlLocationText(DWORD value) {
  for (const OptionWideTextItem& row : locations())
    if (static_cast<DWORD>(row.head.nValue) == value) return display_of(row);
  return {};
}

INT_PTR OvlMgrDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The shared table is constant, so a copy takes the template number, which depends on the
  // current model.
  auto steps = kProcedure;
  steps.hook = static_cast<UINT>(OvlMgrTemplateId());
  return settings_dialog::Dispatch(steps, dialog, message, wparam, lparam);
}
