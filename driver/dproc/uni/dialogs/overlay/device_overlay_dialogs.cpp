/*
 * Runs two dialogs: one edits the record's DevOvlInfo, with an overlay number, colour, placement
 * and density for the front and the back, and the other lists the overlays to sort and pick from.
 * DevOvlInfo_ChooseFile opens the second from the first, and the number travels both ways in the
 * work data's nDevOvlFileNo. The list order is saved per printer under HKEY_CURRENT_USER as a
 * permutation of 1 to 100. stored_order loads it and fills DevOvlOrderPos, which must happen
 * before the file list is sorted back to its stored order.
 */
#include "device_overlay_dialogs.h"

#include "constraint_engine.h"
#include "constraint_eval.h"
#include "control_ids.h"
#include "device_overlay_slots.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "easyset_ctrl.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_tables.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/host/basic_conversions.h>
#include <common/host/user_key.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/format.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/registry.h>
#include <platform/resources.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr char16_t kOrderKey[] = u"DevOvlDevFile";
constexpr char16_t kOrderValue[] = u"Order";
// Three digits are enough for the largest density, 100.
constexpr int kDensityMin = 20, kDensityMax = 100, kDensityDigits = 3;
constexpr int kRowHeight = 16;

// Reading and writing both build their path here, so they meet at the same key; no usable printer
// handle or no user key path gives nullopt.
std::optional<std::u16string> order_key_path(SheetHandle sheet) {
  const HANDLE printer = Sheet_GetPrinter(sheet);
  if (!printer || printer == INVALID_HANDLE_VALUE) return std::nullopt;
  auto path = printer_user_key_path(printer);
  if (!path) return std::nullopt;
  return *path + u"\\" + kOrderKey;
}

// Gives the identity order, 1 at index 0 up to 100 at index 99.
void default_order(std::span<DWORD, kDevOvlOrderCount> order) {
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<DWORD>(i + 1);
}

// The model's name row of an overlay number, or null: the model's table may
// list fewer numbers than the printer has.
const OptionItem* name_row(int number) {
  for (const OptionItem& row : option_name::DevOvlSurfaceSelName_1) {
    // A row with an empty keyword ends the table, even if the array has more rows behind it.
    if (row.head.szKeyword[0] == '\0') break;
    if (row.head.nValue == number) return &row;
  }
  return nullptr;
}

// Overlay numbers start at 1 and slots at 0, so number 7 is slots[6]. A number outside the slots,
// or a sheet without slot data, gives null, which callers must test.
const DevOverlayRow* slot_of(SheetHandle sheet, int number) {
  if (number < 1 || number > static_cast<int>(kDevOverlaySlots)) return nullptr;
  const DevOverlayRow* slots = Sheet_DevOverlaySlots(sheet);
  return slots ? &slots[number - 1] : nullptr;
}

// Taking the array by reference keeps its length in the type, so the span covers exactly the fixed
// field.
std::u16string text_of(const WCHAR (&field)[kDevOverlayTextChars]) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(field)));
}

// Stored order, each number's position recorded in the work data.
std::array<DWORD, kDevOvlOrderCount> stored_order(SheetHandle sheet) {
  std::array<DWORD, kDevOvlOrderCount> order{};
  // The result can be ignored because a failed read still leaves the order 1 to 100. The array is
  // a permutation either way, which keeps the index order[i] - 1 below within bounds; an order
  // starting 3, 1, 2 sets positions [2] = 0, [0] = 1 and [1] = 2.
  ReadDevOvlOrder(sheet, order);
  if (PageWorkData* work = Sheet_GetWorkData(sheet))
    for (size_t i = 0; i < order.size(); ++i) work->DevOvlOrderPos[order[i] - 1] = static_cast<DWORD>(i);
  return order;
}

std::u16string dialog_text(const DispStringItem* table_begin, size_t count, std::string_view keyword) {
  if (const DispStringItem* row = find_disp_string(std::span<const DispStringItem>(table_begin, count), keyword))
    return std::u16string(platform::from_fixed(std::span<const char16_t>(row->szText)));
  // An unknown keyword gives an empty text, not an error.
  return {};
}

void owner_changed(HWND dialog) { Dialog_MarkSheetChanged(dialog); }
void mark_favourite_changed(HWND dialog, OEMDEV* record) {
  // The page that opened the dialog is its parent; without one there is nothing to mark.
  if (HWND page = GetParent(dialog)) MarkEasySetModified(page, record);
}

// ============================================================================
// 3108: the device overlay dialog
// ============================================================================

constexpr ULONG_PTR kInfoHelp = 13300;

// Pairs of control and help numbers, closed by {0, 0}; a new pair must go before that end mark.
constexpr HelpIdPair kInfoHelpMap[] = {
    {3109, 13310}, {3110, 13310}, {3111, 13320}, {3112, 13330}, {3114, 13330}, {3115, 13340}, {3116, 13340},
    {3117, 13350}, {3118, 13360}, {3119, 13360}, {3120, 13370}, {3121, 13370}, {3122, 13370}, {3123, 13370},
    {3124, 13380}, {3125, 13380}, {3113, 13400}, {3126, 13400}, {3127, 13410}, {3128, 13410}, {3129, 13420},
    {3130, 13430}, {3131, 13430}, {3132, 13440}, {3133, 13440}, {3134, 13440}, {3135, 13440}, {3136, 13450},
    {3137, 13450}, {3138, 13460}, {3139, 13470}, {3140, 13470}, {1032, 9510}, {0, 0}};

// These follow the front print box in DevOvlInfo_UpdateControls.
constexpr int kFrontControls[] = {3115, 3116, 3117, 3118, 3119, 3120, 3121, 3122, 3123, 3124, 3125};
// These need the back print box checked and the same-as-front box clear.
constexpr int kBackControls[] = {3127, 3128, 3129, 3130, 3131, 3132, 3133, 3134, 3135, 3136, 3137};
// Switched off on a monochrome printer, whatever the check boxes say.
constexpr int kColorControls[] = {3118, 3119, 3130, 3131};
// The row order must match the texts array in DevOvlInfo_ShowOverlayInfo, which fills the same
// rows by index.
constexpr const char* kInfoRowKeys[] = {"DevOvlName",  "DevOvlPaper", "DevOvlOrientation",
                                        "DevOvlColor", "DevOvlResolution", "DevOvlDate"};

enum class Kind { Number, Color, Placement };
// One side's control numbers in a bundle, so that show_side and write_density serve front and back
// alike.
struct SideCombos {
  int number, color, placement, density, spin;
};
constexpr SideCombos kFront{IDC_FRONT_NUMBER, IDC_FRONT_COLOR, IDC_FRONT_PLACEMENT, IDC_FRONT_DENSITY, IDC_FRONT_SPIN};
constexpr SideCombos kBack{IDC_BACK_NUMBER, IDC_BACK_COLOR, IDC_BACK_PLACEMENT, IDC_BACK_DENSITY, IDC_BACK_SPIN};

struct InfoDialog : settings_dialog::Base {
  // SetDlgItemTextW makes an edit send EN_CHANGE before it returns, and on_density_typed leaves at
  // once while this is above 0. Being a count, it allows nested writes, each taking back its own
  // step.
  int writing = 0;  // the dialog writes a control itself
  // Found out once at opening and applied at each DevOvlInfo_UpdateControls.
  bool mono = false;
};

OEMDEV* record_of(const InfoDialog& d) { return Sheet_GetOEMDev(d.sheet); }
DevOvlSettings* settings_of(const InfoDialog& d) {
  OEMDEV* r = record_of(d);
  // Points into the sheet's record, so writes through it change the settings directly; null when
  // the sheet has no record.
  return r ? &r->DevOvlInfo : nullptr;
}

// The two number combos are absent because their items come from the stored order, not from a
// fixed table. An unlisted control gives an empty span, which fill_options treats as no rows.
std::span<const OptionItem> rows_of(int id) {
  switch (id) {
    case IDC_FRONT_COLOR: return option_name::DevOvlSurfaceSelColor;
    case IDC_FRONT_PLACEMENT: return option_name::DevOvlSurfaceSelPlacement;
    case IDC_BACK_COLOR: return option_name::DevOvlBackSelColor;
    case IDC_BACK_PLACEMENT: return option_name::DevOvlBackSelPlacement;
    case IDC_DEV_OVERLAY_INFO_PAGES: return option_name::DevOvlPages;
    default: return {};
  }
}

// Links a control to the byte it edits, so one handler can serve many controls. DevOvlInfo_OnOK
// dereferences the result untested, so a control added to its list needs a case here as well.
BYTE* field_of(DevOvlSettings& s, int id) {
  switch (id) {
    case IDC_FRONT_PRINT: return &s.bDevOvlSurfacePrint;
    case IDC_FRONT_NUMBER: return &s.DevOvlSurface.nDevOvlNo;
    case IDC_FRONT_COLOR: return &s.DevOvlSurface.nDevOvlColor;
    case IDC_FRONT_DENSITY: return &s.DevOvlSurface.nDevOvlDensity;
    case IDC_FRONT_PLACEMENT: return &s.DevOvlSurface.nDevOvlPlacement;
    case IDC_BACK_PRINT: return &s.bDevOvlBackPrint;
    case IDC_BACK_NUMBER: return &s.DevOvlBack.nDevOvlNo;
    case IDC_BACK_COLOR: return &s.DevOvlBack.nDevOvlColor;
    case IDC_BACK_DENSITY: return &s.DevOvlBack.nDevOvlDensity;
    case IDC_BACK_PLACEMENT: return &s.DevOvlBack.nDevOvlPlacement;
    case IDC_SAME_SURFACE: return &s.bDevOvlSameSurface;
    case IDC_DEV_OVERLAY_INFO_PAGES: return &s.nDevOvlPages;
    default: return nullptr;
  }
}

void fill_options(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : rows_of(id)) {
    // The tables end at an empty keyword, so padding rows do not become choices.
    if (row.head.szKeyword[0] == '\0') break;
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.szDisplay));
    // The option's value travels as item data, because a row's index need not equal its value; a
    // failed insert returns a negative index and gets no data.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(row.head.nValue));
  }
}

// Item i is the i-th number of the stored order that has a name row; its
// data the number.
void DevOvlInfo_FillNumberChoices(HWND dialog, const InfoDialog& d) {
  // One read serves both combos, and it also refreshes the positions in the work data.
  const auto order = stored_order(d.sheet);
  for (int id : {IDC_FRONT_NUMBER, IDC_BACK_NUMBER}) {
    HWND combo = GetDlgItem(dialog, id);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (DWORD number : order) {
      const OptionItem* row = name_row(static_cast<int>(number));
      // Numbers the model does not name are left out, so a combo index says nothing about the
      // overlay number; the item data does.
      if (!row) continue;
      const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row->szDisplay));
      if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(number));
    }
  }
}


// Turns the edit's text into a density, or nullopt when it is empty, holds a non-digit or lies
// outside 20 to 100. "85" goes through 8 to 85 and is accepted, while "19" and "101" are refused.
std::optional<int> density_in(HWND dialog, int id) {
  char16_t text[16] = {};
  GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
  if (text[0] == u'\0') return std::nullopt;
  int value = 0;
  for (const char16_t* c = text; *c; ++c) {
    if (*c < u'0' || *c > u'9') return std::nullopt;
    value = value * 10 + (*c - u'0');
    // Stops long before a run of digits could overflow the int.
    if (value > 1000) return std::nullopt;
  }
  if (value < kDensityMin || value > kDensityMax) return std::nullopt;
  return value;
}

void write_density(HWND dialog, InfoDialog& d, const SideCombos& side, int value) {
  // Marks the change as the dialog's own, so the EN_CHANGE it causes is not taken for typing.
  ++d.writing;
  SetDlgItemTextW(dialog, side.density, platform::formatw(u"%d", value).c_str());
  // The up-down is moved too, so its next step starts from the value shown.
  SendDlgItemMessageW(dialog, side.spin, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
  --d.writing;
}

void show_side(HWND dialog, InfoDialog& d, const SideCombos& side, const DevOvlSide& s) {
  SelectComboValue(dialog, side.number, s.nDevOvlNo);
  SelectComboValue(dialog, side.color, s.nDevOvlColor);
  SelectComboValue(dialog, side.placement, s.nDevOvlPlacement);
  write_density(dialog, d, side, s.nDevOvlDensity);
}

// The six texts of the chosen overlays: column 1 the front's, 2 the back's.
void DevOvlInfo_ShowOverlayInfo(HWND dialog, const InfoDialog& d) {
  HWND list = GetDlgItem(dialog, IDC_INFO_LIST);
  const DevOvlSettings* s = settings_of(d);
  // Both the list and the record are needed; without either the texts stay as they are.
  if (!list || !s) return;
  const int numbers[] = {s->DevOvlSurface.nDevOvlNo, s->DevOvlBack.nDevOvlNo};
  for (int c = 0; c < 2; ++c) {
    const DevOverlayRow* slot = slot_of(d.sheet, numbers[c]);
    // An overlay without a slot gets six empty texts, which clears what the previous choice left
    // in the column.
    const std::u16string texts[] = {
        slot ? text_of(slot->szName) : u"",        slot ? text_of(slot->szPaper) : u"",
        slot ? text_of(slot->szOrientation) : u"", slot ? text_of(slot->szColor) : u"",
        slot ? text_of(slot->szResolution) : u"",  slot ? text_of(slot->szDate) : u""};
    for (int row = 0; row < 6; ++row) {
      LVITEMW item{};
      // Column 0 holds the row labels, so the front goes to column 1 and the back to column 2.
      item.iSubItem = c + 1;
      // The cast only satisfies the structure's type: setting a text reads the string and does not
      // write to it.
      item.pszText = const_cast<LPWSTR>(texts[row].c_str());
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
  }
  InvalidateRect(list, nullptr, TRUE);
}

void DevOvlInfo_BuildInfoList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_INFO_LIST);
  if (!list) return;
  RECT client{};
  GetClientRect(list, &client);
  // Three equal columns after 3 pixels are set aside: a client width of 303 gives 100 each. The
  // lower bound keeps a very narrow list from getting a negative width.
  const int width = std::max<int>(0, (client.right - client.left - 3) / 3);
  const std::u16string headings[] = {u"", GetDevOvlInfoText("DevOvlSurface"), GetDevOvlInfoText("DevOvlBack")};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(headings[c].c_str());
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // The rows must exist before DevOvlInfo_ShowOverlayInfo runs, since that sets texts on rows and
  // inserts none.
  for (int row = 0; row < 6; ++row) {
    const std::u16string label = GetDevOvlInfoText(kInfoRowKeys[row]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(label.c_str());
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
}

// Enabling goes through the constraint item table instead of straight to EnableWindow, as the
// forced disabling in DevOvlInfo_UpdateControls does.
void enable_if_free(HWND dialog, int id, bool on) {
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  ShowCtrlIfNotFixed(dialog, kDevOvlInfoTemplate, id, items, on ? 1 : 0);
}

void DevOvlInfo_UpdateControls(HWND dialog, const InfoDialog& d) {
  // The check boxes decide here, not the record, so callers must bring the boxes up to date first.
  const bool front = IsDlgItemChecked(dialog, IDC_FRONT_PRINT), back = IsDlgItemChecked(dialog, IDC_BACK_PRINT);
  const bool same = IsDlgItemChecked(dialog, IDC_SAME_SURFACE);
  enable_if_free(dialog, IDC_FRONT_PRINT, true);
  enable_if_free(dialog, IDC_BACK_PRINT, true);
  for (int id : kFrontControls) enable_if_free(dialog, id, front);
  // With the back printing as a copy of the front, its own controls are off, since the front's
  // values are copied over them.
  for (int id : kBackControls) enable_if_free(dialog, id, back && !same);
  enable_if_free(dialog, IDC_SAME_SURFACE, back);
  // The page choice concerns either side, so one printing side is enough.
  for (int id : {3139, IDC_DEV_OVERLAY_INFO_PAGES}) enable_if_free(dialog, id, front || back);
  // Comes after the general enabling and overrides it. The two ranges pass over 3112 and 3113,
  // which keep their state in a read-only document.
  if (!Sheet_CanEditDocument(d.sheet)) {
    for (int id = 3109; id <= 3111; ++id) EnableWindow(GetDlgItem(dialog, id), FALSE);
    for (int id = 3114; id <= 3140; ++id) EnableWindow(GetDlgItem(dialog, id), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_DEFAULT), FALSE);
  }
  // Also placed after the enabling, which would otherwise switch the colour controls back on with
  // their side.
  if (d.mono)
    for (int id : kColorControls) EnableWindow(GetDlgItem(dialog, id), FALSE);
  InvalidateRect(GetDlgItem(dialog, IDC_INFO_LIST), nullptr, TRUE);
}

// Copies the whole side in one go: number, colour, density and placement.
void copy_front_to_back(DevOvlSettings& s) { s.DevOvlBack = s.DevOvlSurface; }

// Carries the record to the controls and changes no setting. The combos must be filled beforehand,
// because values are selected among existing items.
void show_all(HWND dialog, InfoDialog& d) {
  const DevOvlSettings* s = settings_of(d);
  if (!s) return;
  CheckDlgButton(dialog, IDC_FRONT_PRINT, s->bDevOvlSurfacePrint ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_BACK_PRINT, s->bDevOvlBackPrint ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SAME_SURFACE, s->bDevOvlSameSurface ? BST_CHECKED : BST_UNCHECKED);
  show_side(dialog, d, kFront, s->DevOvlSurface);
  show_side(dialog, d, kBack, s->DevOvlBack);
  SelectComboValue(dialog, IDC_DEV_OVERLAY_INFO_PAGES, s->nDevOvlPages);
  DevOvlInfo_ShowOverlayInfo(dialog, d);
}


BOOL DevOvlInfo_OnInitDialog(HWND dialog, LPARAM lparam) {
  // The work data is needed for the overlay order and for choosing a file, so the dialog closes as
  // cancelled before any state is set up.
  if (!Sheet_GetWorkData(reinterpret_cast<SheetHandle>(lparam))) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  InfoDialog* state = settings_dialog::Begin<InfoDialog>(dialog, lparam,
                                                         {.texts = ui_text::Dlg_DevOverlayInfo.data(),
                                                          .stop_icon_rects = false,
                                                          .stop_icon_tips = false,
                                                          .opening_pass = false});
  if (!state) return TRUE;
  InfoDialog& d = *state;
  {
    // The printer counts as monochrome only when its handle is valid, its name can be read and the
    // driver check agrees; if any of these fails, the colour controls stay available.
    WCHAR name[260] = {};
    const HANDLE printer = Sheet_GetPrinter(d.sheet);
    d.mono = printer && printer != INVALID_HANDLE_VALUE && GetPrinterNameByHandle(printer, name, 260) &&
             IsMonoDriverPrinter(printer, name);
  }
  for (const SideCombos& side : {kFront, kBack}) {
    // The edit's length and the up-down's range are set before show_all writes the first density.
    SendDlgItemMessageW(dialog, side.density, EM_LIMITTEXT, kDensityDigits, 0);
    SendDlgItemMessageW(dialog, side.spin, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, side.spin, UDM_SETRANGE32, kDensityMin, kDensityMax);
  }
  DevOvlInfo_BuildInfoList(dialog);
  // Filling comes before show_all, which could select nothing in an empty combo.
  DevOvlInfo_FillNumberChoices(dialog, d);
  for (int id : {IDC_FRONT_COLOR, IDC_FRONT_PLACEMENT, IDC_BACK_COLOR, IDC_BACK_PLACEMENT, IDC_DEV_OVERLAY_INFO_PAGES})
    fill_options(dialog, id);
  show_all(dialog, d);
  DoConstraints(0, dialog, d.tooltip, 0, -1);
  // Follows the rules pass and reads the check boxes that show_all has set.
  DevOvlInfo_UpdateControls(dialog, d);
  ShowWindow(GetDlgItem(dialog, IDC_GET_INFO), SW_HIDE);
  hint_panel::DispHintControl(dialog, d.sheet, kDevOvlInfoTemplate);
  return TRUE;
}

// A check box: stored, checked by the rules, undone when declined.
void on_check(HWND dialog, InfoDialog& d, int id) {
  DevOvlSettings* s = settings_of(d);
  BYTE* field = s ? field_of(*s, id) : nullptr;
  if (!field) return;
  // The new state is written before the rules run, so the old one is kept for putting back both
  // the record and the box.
  const BYTE before = *field;
  *field = IsDlgItemChecked(dialog, id) ? 1 : 0;
  if (ConstraintsUndo(DoConstraints(0, dialog, d.tooltip, static_cast<WORD>(id), -1))) {
    *field = before;
    CheckDlgButton(dialog, id, before ? BST_CHECKED : BST_UNCHECKED);
  }
  hint_panel::DispHintControl(dialog, d.sheet, kDevOvlInfoTemplate);
  // Compared after a possible undo, so a refused click does not mark the sheet as changed.
  if (*field != before) owner_changed(dialog);
  // Copies at the moment the box goes from off to on. Clearing it later leaves the back with the
  // copied values as a starting point.
  if (id == IDC_SAME_SURFACE && *field && !before) {
    copy_front_to_back(*s);
    show_side(dialog, d, kBack, s->DevOvlBack);
    DevOvlInfo_ShowOverlayInfo(dialog, d);
  }
  // Runs after a refusal too, since the box may have gone back to its former state.
  DevOvlInfo_UpdateControls(dialog, d);
}

void on_combo(HWND dialog, InfoDialog& d, int id) {
  DevOvlSettings* s = settings_of(d);
  BYTE* field = s ? field_of(*s, id) : nullptr;
  const std::optional<int> value = SelectedComboValue(dialog, id);
  // A combo with no selection, or a control without a field, changes nothing.
  if (!field || !value) return;
  const BYTE before = *field;
  *field = static_cast<BYTE>(*value);
  if (ConstraintsUndo(DoConstraints(0, dialog, d.tooltip, static_cast<WORD>(id), -1))) {
    *field = before;
    SelectComboValue(dialog, id, before);
  }
  // Covers both picking the same item again and an undone choice.
  if (*field == before) return;
  const bool front = id == IDC_FRONT_NUMBER || id == IDC_FRONT_COLOR || id == IDC_FRONT_PLACEMENT;
  // The whole side is copied, but one combo on the back is enough to update: a new front colour,
  // for instance, reselects just the back colour.
  if (front && s->bDevOvlSameSurface) {
    copy_front_to_back(*s);
    const int back = id == IDC_FRONT_NUMBER  ? IDC_BACK_NUMBER
                     : id == IDC_FRONT_COLOR ? IDC_BACK_COLOR
                                             : IDC_BACK_PLACEMENT;
    SelectComboValue(dialog, back, *field_of(*s, back));
  }
  // Reached for real changes only, because unchanged and refused choices have returned above.
  mark_favourite_changed(dialog, record_of(d));
  // Colour, placement and pages do not alter the overlays' own texts, so the list is refilled for
  // a new number alone.
  if (id == IDC_FRONT_NUMBER || id == IDC_BACK_NUMBER) DevOvlInfo_ShowOverlayInfo(dialog, d);
  DevOvlInfo_UpdateControls(dialog, d);
}

void on_density_typed(HWND dialog, InfoDialog& d, int id) {
  // Ignores the change notifications caused by write_density and by the filter below.
  if (d.writing) return;
  char16_t text[16] = {};
  GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
  // The filter may rewrite the edit, and that would call this handler again.
  ++d.writing;
  FilterNumericEdit(dialog, id, text, false, false);
  --d.writing;
  // The front's density goes into the record while typing; the back's typed value is stored by
  // DevOvlInfo_OnOK.
  if (id != IDC_FRONT_DENSITY) return;
  DevOvlSettings* s = settings_of(d);
  const std::optional<int> value = density_in(dialog, id);
  // An unfinished entry is not stored: on the way to "100", the texts "1" and "10" leave the
  // record alone.
  if (!s || !value) return;
  s->DevOvlSurface.nDevOvlDensity = static_cast<BYTE>(*value);
  // Keeps the back's field and its edit in step with each valid front value.
  if (s->bDevOvlSameSurface) {
    s->DevOvlBack.nDevOvlDensity = static_cast<BYTE>(*value);
    write_density(dialog, d, kBack, *value);
  }
}

void on_density_left(HWND dialog, InfoDialog& d, int id) {
  if (d.writing) return;
  // A declined value keeps the user in the edit by handing the focus back.
  if (DoConstraints(0, dialog, d.tooltip, static_cast<WORD>(id), -1) == kConstraintsDeclined)
    SetFocus(GetDlgItem(dialog, id));
}

void DevOvlInfo_ChooseFile(HWND dialog, InfoDialog& d, bool front) {
  DevOvlSettings* s = settings_of(d);
  PageWorkData* work = Sheet_GetWorkData(d.sheet);
  if (!s || !work) return;
  DevOvlSide& side = front ? s->DevOvlSurface : s->DevOvlBack;
  // Tells the file dialog which row to select at opening; it returns the choice in the same field.
  work->nDevOvlFileNo = side.nDevOvlNo;
  // Any other result leaves the side's number as it was.
  if (OpenPageDialog(dialog, kDevOvlFileTemplate) != IDOK) return;
  // Checked before narrowing to a byte, since a row that could not be read gives 0.
  if (work->nDevOvlFileNo >= 1 && work->nDevOvlFileNo <= kDevOverlaySlots)
    side.nDevOvlNo = static_cast<BYTE>(work->nDevOvlFileNo);
  if (front && s->bDevOvlSameSurface) copy_front_to_back(*s);
  // The order may have changed: both combos again.
  DevOvlInfo_FillNumberChoices(dialog, d);
  // Refilling emptied both combos, so both selections are restored, including that of the side not
  // being edited.
  SelectComboValue(dialog, IDC_FRONT_NUMBER, s->DevOvlSurface.nDevOvlNo);
  SelectComboValue(dialog, IDC_BACK_NUMBER, s->DevOvlBack.nDevOvlNo);
  DevOvlInfo_ShowOverlayInfo(dialog, d);
  mark_favourite_changed(dialog, record_of(d));
  DevOvlInfo_UpdateControls(dialog, d);
}

void DevOvlInfo_Refresh(HWND dialog, InfoDialog& d) {
  DWORD needed = 0;
  BOOL shown = FALSE;
  if (FetchDevOverlayList(dialog, d.sheet, &needed, &shown)) {
    DevOvlInfo_ShowOverlayInfo(dialog, d);
    // The number items take their names from the slots when drawn, so new names need a repaint and
    // no refill.
    InvalidateRect(GetDlgItem(dialog, IDC_FRONT_NUMBER), nullptr, TRUE);
    InvalidateRect(GetDlgItem(dialog, IDC_BACK_NUMBER), nullptr, TRUE);
  } else if (!shown) {
    // Appears only when the fetch failed and did not report showing a message itself.
    MsgStrBox(dialog, 7, 154, 0, MB_OK | MB_ICONWARNING, 0, 0);
  }
}

void DevOvlInfo_OnDefault(HWND dialog, InfoDialog& d) {
  OEMDEV* r = record_of(d);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(d.sheet);
  if (!r || !def) return;
  // Must be taken before the copy below, after which the two blocks would be equal.
  const bool changed = std::memcmp(&r->DevOvlInfo, &def->DevOvlInfo, sizeof r->DevOvlInfo) != 0;
  r->DevOvlInfo = def->DevOvlInfo;
  // Brings the back in line when the defaults ask for the same overlay on both sides.
  if (r->DevOvlInfo.bDevOvlSameSurface) copy_front_to_back(r->DevOvlInfo);
  show_all(dialog, d);
  DoConstraints(0, dialog, d.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, d.sheet, kDevOvlInfoTemplate);
  // Pressing Default with the default settings already in place does not mark the sheet.
  if (changed) owner_changed(dialog);
  DevOvlInfo_UpdateControls(dialog, d);
}

// OK's checks, in the order the user reads the dialog: the first control
// that fails gets the focus and the dialog stays.
// False while a value the user can reach is missing or refused.
bool DevOvlInfo_OnOK(HWND dialog, InfoDialog& d) {
  DevOvlSettings* s = settings_of(d);
  if (!s) return false;
  // The back is mirrored before the checks so that the rules see matching sides while the front is
  // examined.
  if (s->bDevOvlSameSurface) copy_front_to_back(*s);
  // At least one side has to print, or OK is refused with a warning.
  if (!IsDlgItemChecked(dialog, IDC_FRONT_PRINT) && !IsDlgItemChecked(dialog, IDC_BACK_PRINT)) {
    MsgStrBox(dialog, 7, 296, 0, MB_OK | MB_ICONWARNING, 0, 0);
    return false;
  }
  const int order[] = {IDC_FRONT_PRINT,     IDC_FRONT_NUMBER,   IDC_FRONT_COLOR,  IDC_FRONT_DENSITY,
                       IDC_FRONT_PLACEMENT, IDC_BACK_PRINT,     IDC_BACK_NUMBER,  IDC_BACK_COLOR,
                       IDC_BACK_DENSITY,    IDC_BACK_PLACEMENT, IDC_SAME_SURFACE, IDC_DEV_OVERLAY_INFO_PAGES};
  // Takes each control's value into the record again, then runs the rules for it. Fields stored
  // before a failure keep their new values, as only the closing is refused.
  for (int id : order) {
    BYTE* field = field_of(*s, id);
    // A control the user cannot reach holds nothing up: its field stays.
    HWND w = GetDlgItem(dialog, id);
    // Visible and enabled are both required. With the back not printing, for example, its disabled
    // and empty density edit passes, and the stored density stays.
    const bool reachable = w && IsWindowVisible(w) && IsWindowEnabled(w);
    bool ok = true;
    if (id == IDC_FRONT_PRINT || id == IDC_BACK_PRINT || id == IDC_SAME_SURFACE) {
      *field = IsDlgItemChecked(dialog, id) ? 1 : 0;
    } else if (id == IDC_FRONT_DENSITY || id == IDC_BACK_DENSITY) {
      const std::optional<int> value = density_in(dialog, id);
      // A valid value is stored even from a disabled control; being out of reach merely excuses a
      // missing one.
      if (value)
        *field = static_cast<BYTE>(*value);
      else
        ok = !reachable;
    } else {
      const std::optional<int> value = SelectedComboValue(dialog, id);
      if (value)
        *field = static_cast<BYTE>(*value);
      else
        ok = !reachable;
    }
    // The rules are asked only about controls the user could correct.
    if (ok && reachable && ConstraintsUndo(DoConstraints(0, dialog, d.tooltip, static_cast<WORD>(id), -1))) ok = false;
    if (!ok) {
      // The focus shows the user which control to correct.
      SetFocus(w);
      return false;
    }
  }
  // The loop has filled the back from its own controls, so the front is copied over it once more.
  if (s->bDevOvlSameSurface) copy_front_to_back(*s);
  return true;
}

void info_command(HWND dialog, InfoDialog& d, int id, int code) {
  switch (id) {
    case IDC_FRONT_DENSITY:
    case IDC_BACK_DENSITY:
      // Typing is handled at each change, while the rules wait until the edit loses the focus, so
      // half-typed numbers are not judged.
      if (code == EN_CHANGE) on_density_typed(dialog, d, id);
      if (code == EN_KILLFOCUS) on_density_left(dialog, d, id);
      return;
    case IDC_FRONT_NUMBER:
    case IDC_FRONT_COLOR:
    case IDC_FRONT_PLACEMENT:
    case IDC_BACK_NUMBER:
    case IDC_BACK_COLOR:
    case IDC_BACK_PLACEMENT:
    case IDC_DEV_OVERLAY_INFO_PAGES:
      // Sent when the user settles on an item; selecting one from code does not send it, so
      // reselecting in on_combo does not call the handler again.
      if (code == CBN_SELENDOK) on_combo(dialog, d, id);
      return;
    default: break;
  }
  // The shared commands come first, and a true result means the command has been dealt with.
  if (settings_dialog::Command(
          dialog, d, id, code, IDC_DEFAULT, kInfoHelp, [&] { DevOvlInfo_OnDefault(dialog, d); },
          [&] { return DevOvlInfo_OnOK(dialog, d); }))
    return;
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_FRONT_PRINT:
    case IDC_BACK_PRINT:
    case IDC_SAME_SURFACE: on_check(dialog, d, id); return;
    case IDC_FRONT_FILE: DevOvlInfo_ChooseFile(dialog, d, true); return;
    case IDC_BACK_FILE: DevOvlInfo_ChooseFile(dialog, d, false); return;
    case IDC_GET_INFO: DevOvlInfo_Refresh(dialog, d); return;
    default: return;
  }
}

// The info list's rows: a side's column on the window colour while that
// side prints, the rest on the button face.
void draw_info_row(HWND dialog, const DRAWITEMSTRUCT& item) {
  HWND list = item.hwndItem;
  // Indexed by column: the label column is fixed to false, then come the front and the back.
  const bool sides[] = {false, IsDlgItemChecked(dialog, IDC_FRONT_PRINT), IsDlgItemChecked(dialog, IDC_BACK_PRINT)};
  const bool enabled = IsWindowEnabled(list);
  int x = item.rcItem.left;
  SetBkMode(item.hDC, TRANSPARENT);
  for (int c = 0; c < 3; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    RECT cell{x, item.rcItem.top, x + width, item.rcItem.bottom};
    // The window colour needs both a printing side and an enabled list, so a read-only dialog
    // looks grey throughout.
    FillRect(item.hDC, &cell, GetSysColorBrush(sides[c] && enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    char16_t text[kDevOverlayTextChars] = {};
    LVITEMW get{};
    get.iSubItem = c;
    // The list copies the text into this buffer, up to the size given, which matches the length of
    // the overlay text fields.
    get.pszText = text;
    get.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(list, LVM_GETITEMTEXTW, item.itemID, reinterpret_cast<LPARAM>(&get));
    SetTextColor(item.hDC, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT t{cell.left + 4, cell.top, cell.right - 2, cell.bottom};
    DrawTextW(item.hDC, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += width;
  }
  RECT rest{x, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
  // Paints what is left of the row beyond the third column, where no cell does.
  if (rest.right > rest.left) FillRect(item.hDC, &rest, GetSysColorBrush(COLOR_BTNFACE));
}

// A number item: the model row's icon and the device's name of the number.
void draw_number_item(const InfoDialog& d, const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // The item data is the overlay number put there by DevOvlInfo_FillNumberChoices.
    const int number = static_cast<int>(item.itemData);
    const OptionItem* row = name_row(number);
    const DevOverlayRow* slot = slot_of(d.sheet, number);
    std::u16string text;
    // The device's name wins whenever a slot exists, even an empty name; the model's own text
    // serves numbers without a slot.
    if (slot)
      text = text_of(slot->szName);
    else if (row)
      text = std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay)));
    DrawItemIconText(&item, row ? row->head.wIconId : 0, text.c_str());
  });
}

bool info_draw(HWND dialog, InfoDialog& d, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_INFO_LIST: draw_info_row(dialog, item); return true;
    case IDC_FRONT_NUMBER:
    case IDC_BACK_NUMBER: draw_number_item(d, item); return true;
    case IDC_FRONT_COLOR:
    case IDC_FRONT_PLACEMENT:
    case IDC_BACK_COLOR:
    case IDC_BACK_PLACEMENT:
    case IDC_DEV_OVERLAY_INFO_PAGES: DrawOwnerComboItem(nullptr, &item); return true;
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    // False tells the caller that this item was not drawn here.
    default: return false;
  }
}

// ============================================================================
// 3141: the overlay file dialog
// ============================================================================

constexpr ULONG_PTR kFileHelp = 13480;
constexpr HelpIdPair kFileHelpMap[] = {{3142, 13490}, {3143, 13490}, {0, 0}};
// The order in which these are added fixes their places in the image list: 0 for ascending and 1
// for descending, as show_sort_mark uses them.
constexpr uint16_t kAscendingIcon = 1092, kDescendingIcon = 1091;
constexpr size_t kCompareChars = 128;

struct FileColumn {
  const char* keyword;
  int fmt;
  int width;  // 0: the rest of the list
};
// A column's place here is the column number that cell_text switches on, so the two must change
// together. The last entry's 0 is replaced by fit_last_column.
constexpr FileColumn kFileColumns[] = {
    {"DevOvlDevListNO", LVCFMT_CENTER, 35},        {"DevOvlDevListName", LVCFMT_LEFT, 100},
    {"DevOvlDevListPaper", LVCFMT_LEFT, 100},      {"DevOvlDevListOrientation", LVCFMT_LEFT, 100},
    {"DevOvlDevListColor", LVCFMT_LEFT, 80},       {"DevOvlDevListResolution", LVCFMT_LEFT, 80},
    {"DevOvlDevListDate", LVCFMT_LEFT, 0},
};

enum class SortState { Stored, Ascending, Descending };

// The sort marks of the list's header. The header keeps them only by handle:
// they are taken back from it before they go.
struct HeaderImages {
  HWND header = nullptr;
  UniqueImageList images;
  HeaderImages() = default;
  HeaderImages(const HeaderImages&) = delete;
  HeaderImages& operator=(const HeaderImages&) = delete;
  // A destructor's body runs before the members are destroyed, so the header lets go of the image
  // list before images frees it. IsWindow covers a header that went away with its dialog.
  ~HeaderImages() {
    if (header && IsWindow(header)) SendMessageW(header, HDM_SETIMAGELIST, 0, 0);
  }
};

struct FileDialog : settings_dialog::Base {
  // No column has this number, so the first click on any heading starts an ascending sort.
  int sort_column = -1;
  SortState state = SortState::Stored;
  HeaderImages header_images;
  std::array<DWORD, kDevOvlOrderCount> stored{};  // the order as read at opening
};

// The text of a number's column as the list shows it.
std::u16string cell_text(SheetHandle sheet, int number, int column) {
  // Padding to four characters makes the text comparison follow the numbers: "   9" sorts before "
  // 10", where plain "9" would come after "10".
  if (column == 0) return platform::formatw(u"%4d", number);
  const DevOverlayRow* slot = slot_of(sheet, number);
  // Numbers without a slot still get a row, with blanks beside the number.
  if (!slot) return {};
  switch (column) {
    case 1: return text_of(slot->szName);
    case 2: return text_of(slot->szPaper);
    case 3: return text_of(slot->szOrientation);
    case 4: return text_of(slot->szColor);
    case 5: return text_of(slot->szResolution);
    case 6: return text_of(slot->szDate);
    default: return {};
  }
}

std::u16string file_heading(size_t column) {
  return dialog_text(ui_text::Dlg_DevOvlDevFile.data(), ui_text::Dlg_DevOvlDevFile.size(),
                     kFileColumns[column].keyword);
}

void DevOvlFile_BuildColumns(HWND dialog, FileDialog& f) {
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  if (!list) return;
  for (size_t c = 0; c < std::size(kFileColumns); ++c) {
    // Not const, because the column structure asks for a writable pointer.
    std::u16string text = file_heading(c);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = kFileColumns[c].fmt;
    column.cx = kFileColumns[c].width;
    column.pszText = text.data();
    column.iSubItem = static_cast<int>(c);
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  f.header_images.images.reset(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0));
  HIMAGELIST marks = f.header_images.images.get();
  HMODULE images = imageres_module();
  for (uint16_t id : {kAscendingIcon, kDescendingIcon}) {
    UniqueHIcon icon(static_cast<HICON>(
        images ? LoadImageW(images, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0) : nullptr));
    if (marks && icon.get()) ImageList_AddIcon(marks, icon.get());
  }
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // Kept so that the destructor can detach the images again.
  f.header_images.header = header;
  if (header) SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(marks));
}

// The last column takes what the others leave of the list, at least its
// heading.
void fit_last_column(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  if (!list) return;
  constexpr int last = static_cast<int>(std::size(kFileColumns)) - 1;
  RECT client{};
  GetClientRect(list, &client);
  int used = 0;
  // The fixed columns add up to 495 (35, three of 100 and two of 80). A client width of 640
  // therefore leaves 145 for the date while the columns keep those widths.
  for (int c = 0; c < last; ++c) used += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  const std::u16string heading = file_heading(static_cast<size_t>(last));
  // The heading needs its text, three bitmap margins and 16 pixels, the width of a sort mark.
  // Where this exceeds the remaining space it wins, and the list may scroll sideways.
  const int need = static_cast<int>(
      SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(heading.c_str()))) + 3 * margin + 16;
  const int width = std::max<int>(need, client.right - client.left - used);
  SendMessageW(list, LVM_SETCOLUMNWIDTH, last, MAKELPARAM(width, 0));
}

// The row parameter holds the overlay number and moves with the row when the list is sorted, so a
// row index must be translated here. A failed query gives 0, which is no overlay number.
int row_number(HWND list, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return static_cast<int>(item.lParam);
}

void select_number(HWND list, int number) {
  const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    // Searched by number because the rows follow the stored order; when the number is not listed,
    // nothing gets selected.
    if (row_number(list, row) != number) continue;
    LVITEMW state{};
    // The mask names the bits to change and the state their new values, so both must carry them.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    return;
  }
}

BOOL DevOvlFile_OnInitDialog(HWND dialog, LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) {
    // Ends as cancelled, so DevOvlInfo_ChooseFile keeps its number.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  // Here the state is attached and filled step by step instead of through Begin; the sheet has to
  // be in it before the calls below use it.
  FileDialog& f = *settings_dialog::Attach<FileDialog>(dialog);
  f.sheet = sheet;
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_DevOvlDevFile.data());
  settings_dialog::CreateOwnTooltip(dialog, f);
  DevOvlFile_BuildColumns(dialog, f);
  // The list is fetched once for the work data, and later openings use what is there. The wait
  // cursor stands for the time this may take.
  if (!work->bDevOverlayListAcquired) {
    const HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    DWORD needed = 0;
    BOOL shown = FALSE;
    // A failed fetch leaves every number with its default texts: the user
    // can still choose any of them.
    static_cast<void>(FetchDevOverlayList(dialog, f.sheet, &needed, &shown));
    SetCursor(old);
  }
  // Kept for DevOvlFile_OnOK, and this call also records the positions that the Stored sort
  // compares.
  f.stored = stored_order(f.sheet);
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  int at = 0;
  for (DWORD number : f.stored) {
    if (!name_row(static_cast<int>(number))) continue;
    const std::u16string first = cell_text(f.sheet, static_cast<int>(number), 0);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Counts inserted rows instead of loop steps, so numbers passed over above leave no gaps in
    // the row indexes.
    item.iItem = at++;
    item.pszText = const_cast<LPWSTR>(first.c_str());
    item.lParam = static_cast<LPARAM>(number);
    const auto row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A failed insert returns a negative row, and its further columns are then skipped.
    for (int c = 1; row >= 0 && c < static_cast<int>(std::size(kFileColumns)); ++c) {
      const std::u16string text = cell_text(f.sheet, static_cast<int>(number), c);
      LVITEMW sub{};
      sub.iSubItem = c;
      sub.pszText = const_cast<LPWSTR>(text.c_str());
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
  }
  // Selects the number that DevOvlInfo_ChooseFile placed in the work data.
  select_number(list, static_cast<int>(work->nDevOvlFileNo));
  // Left until the rows are in, because a vertical scroll bar narrows the client area that this
  // measures.
  fit_last_column(dialog);
  if (!Sheet_CanEditDocument(f.sheet))
    for (int id : {3142, IDC_FILE_LIST}) EnableWindow(GetDlgItem(dialog, id), FALSE);
  return TRUE;
}

// Gives the comparison the sort state and the positions. It can live on the caller's stack, since
// the list finishes sorting before SendMessageW returns.
struct CompareContext {
  const FileDialog* f;
  const PageWorkData* work;
};

int CALLBACK DevOvlFile_CompareRows(LPARAM a, LPARAM b, LPARAM context) {
  const auto& c = *reinterpret_cast<const CompareContext*>(context);
  // LVM_SORTITEMS hands over the rows' parameters, which are the overlay numbers, not row indexes.
  const int na = static_cast<int>(a), nb = static_cast<int>(b);
  int result = 0;
  if (c.f->state == SortState::Stored) {
    // Looks up where each number stood in the stored order, guarding the index; a number out of
    // bounds counts as position 0.
    const auto pos = [&](int n) { return n >= 1 && n <= 100 ? c.work->DevOvlOrderPos[n - 1] : 0u; };
    result = pos(na) < pos(nb) ? -1 : pos(na) > pos(nb) ? 1 : 0;
  } else {
    const std::u16string ta = cell_text(c.f->sheet, na, c.f->sort_column).substr(0, kCompareChars);
    const std::u16string tb = cell_text(c.f->sheet, nb, c.f->sort_column).substr(0, kCompareChars);
    result = ta.compare(tb);
    result = result < 0 ? -1 : result > 0 ? 1 : 0;
    // Equal texts fall back to the number, so the result does not depend on how the rows stood
    // before.
    if (result == 0) result = na < nb ? -1 : na > nb ? 1 : 0;
    // The tie-break is reversed along with the text: overlays 3 and 7 of one name show 3 first
    // when ascending and 7 first when descending.
    if (c.f->state == SortState::Descending) result = -result;
  }
  return result;
}

void show_sort_mark(HWND dialog, const FileDialog& f) {
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  HWND header = list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr;
  if (!header) return;
  const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int c = 0; c < count; ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    // The present format is read first so that the heading's alignment survives the change.
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    item.mask = HDI_FORMAT | HDI_IMAGE;
    // The mark is cleared on each heading and set again on one at most, so a former sort column
    // loses its own.
    item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    if (c == f.sort_column && f.state != SortState::Stored) {
      item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
      item.iImage = f.state == SortState::Ascending ? 0 : 1;
    }
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
  }
}

void DevOvlFile_OnColumnClick(HWND dialog, FileDialog& f, int column) {
  if (column < 0 || column >= static_cast<int>(std::size(kFileColumns))) return;
  // Repeated clicks on one column go from ascending to descending to the stored order and round
  // again; another column starts at ascending.
  if (column == f.sort_column) {
    f.state = f.state == SortState::Ascending    ? SortState::Descending
              : f.state == SortState::Descending ? SortState::Stored
                                                 : SortState::Ascending;
  } else {
    f.sort_column = column;
    f.state = SortState::Ascending;
  }
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  CompareContext context{&f, Sheet_GetWorkData(f.sheet)};
  // Without the work data there are no positions to compare, so the rows stay as they are.
  if (!context.work) return;
  SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&DevOvlFile_CompareRows));
  show_sort_mark(dialog, f);
  // Sorting may carry the selected row out of view, so it is brought back.
  const auto selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (selected >= 0) SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
}

void DevOvlFile_OnOK(HWND dialog, FileDialog& f) {
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  PageWorkData* work = Sheet_GetWorkData(f.sheet);
  if (!list || !work) return;
  std::array<DWORD, kDevOvlOrderCount> order{};
  std::array<bool, kDevOvlOrderCount> placed{};
  size_t n = 0;
  const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // Takes the numbers in the order now shown, which means that a sort becomes the stored order on
  // OK.
  for (int row = 0; row < rows && n < order.size(); ++row) {
    const int number = row_number(list, row);
    // Drops the 0 of an unreadable row and any repeat, because ReadDevOvlOrder refuses an order
    // that has either.
    if (number < 1 || number > 100 || placed[static_cast<size_t>(number - 1)]) continue;
    placed[static_cast<size_t>(number - 1)] = true;
    order[n++] = static_cast<DWORD>(number);
  }
  // Numbers the list does not offer keep their stored order behind the
  // others: the stored order always holds all of them.
  for (DWORD number : f.stored)
    if (!placed[number - 1] && n < order.size()) {
      // If the list shows 2, 1 and the stored order was 1, 2, 3 and so on, the saved order is 2,
      // 1, 3 and onwards.
      placed[number - 1] = true;
      order[n++] = number;
    }
  const auto selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  // With no row selected, the number given at opening stays and OK returns it.
  if (selected >= 0) work->nDevOvlFileNo = static_cast<DWORD>(row_number(list, selected));
  // A failed write only loses the order, not the choice.
  static_cast<void>(WriteDevOvlOrder(f.sheet, order));
  EndDialog(dialog, IDOK);
}

void draw_file_row(const DRAWITEMSTRUCT& item) {
  HWND list = item.hwndItem;
  const bool enabled = IsWindowEnabled(list);
  const bool selected = item.itemState & ODS_SELECTED;
  RECT row = item.rcItem;
  // Four looks: a selected row is highlighted, or in the inactive caption colour when the list is
  // disabled; other rows take the window colour or the button face.
  FillRect(item.hDC, &row,
           GetSysColorBrush(selected ? (enabled ? COLOR_HIGHLIGHT : COLOR_INACTIVECAPTION)
                                     : (enabled ? COLOR_WINDOW : COLOR_BTNFACE)));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  int x = row.left;
  for (size_t c = 0; c < std::size(kFileColumns); ++c) {
    // Widths are asked for at each drawing, so columns the user has dragged are followed.
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    char16_t text[kDevOverlayTextChars] = {};
    LVITEMW get{};
    get.iSubItem = static_cast<int>(c);
    get.pszText = text;
    get.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(list, LVM_GETITEMTEXTW, item.itemID, reinterpret_cast<LPARAM>(&get));
    RECT t{x + 4, row.top, x + width - 2, row.bottom};
    const UINT align = kFileColumns[c].fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    DrawTextW(item.hDC, text, -1, &t, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += width;
  }
  // Drawn after the texts so that no cell covers it, and only while the list itself has the focus.
  if ((item.itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(item.hDC, &row);
}

// The rows are one height, whatever the control.
UINT info_row_height(const MEASUREITEMSTRUCT&) { return kRowHeight; }

constexpr settings_dialog::Procedure<InfoDialog> kInfoProcedure{
    .hook = kDevOvlInfoTemplate, .init = DevOvlInfo_OnInitDialog, .measure = info_row_height, .command = info_command,
    .draw = info_draw, .help = kInfoHelpMap};

UINT file_row_height(const MEASUREITEMSTRUCT& item) {
  // Other controls get 0, leaving the height to the caller.
  return item.CtlID == static_cast<UINT>(IDC_FILE_LIST) ? kRowHeight : 0;
}

bool file_draw(HWND, FileDialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID != static_cast<UINT>(IDC_FILE_LIST)) return false;
  draw_file_row(item);
  return true;
}

// The buttons answer FALSE for any other control, and the list's column
// heads sort it.
INT_PTR file_other(HWND dialog, FileDialog& f, UINT message, WPARAM wparam, LPARAM lparam) {
  // The file procedure has no command entry, so its buttons are handled here; OK goes through
  // DevOvlFile_OnOK, which closes the dialog itself.
  if (message == WM_COMMAND) {
    switch (LOWORD(wparam)) {
      case IDOK: DevOvlFile_OnOK(dialog, f); return TRUE;
      case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
      case IDHELP: ShowDriverHelp(dialog, HELP_CONTEXT, kFileHelp); return TRUE;
      default: return FALSE;
    }
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  // Checks the sender and the code before the cast below, which is valid for a column click.
  if (!hdr || hdr->idFrom != static_cast<UINT_PTR>(IDC_FILE_LIST) || hdr->code != LVN_COLUMNCLICK) return FALSE;
  DevOvlFile_OnColumnClick(dialog, f, reinterpret_cast<const NMLISTVIEW*>(hdr)->iSubItem);
  return TRUE;
}

constexpr settings_dialog::Procedure<FileDialog> kFileProcedure{
    .hook = kDevOvlFileTemplate, .init = DevOvlFile_OnInitDialog, .measure = file_row_height, .draw = file_draw,
    .help = kFileHelpMap, .other = file_other};

}  // namespace

BOOL ReadDevOvlOrder(SheetHandle sheet, std::span<DWORD, kDevOvlOrderCount> order) {
  // Filled in before anything can fail, so that each FALSE return still leaves the caller a usable
  // order.
  default_order(order);
  const auto path = order_key_path(sheet);
  if (!path) return FALSE;
  UniqueHKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return FALSE;
  // One byte more than the 400 expected: a longer value either does not fit or reports another
  // size, and both are refused.
  std::array<BYTE, kDevOvlOrderCount * sizeof(DWORD) + 1> bytes{};
  DWORD type = 0, size = static_cast<DWORD>(bytes.size());
  if (RegQueryValueExW(key.get(), kOrderValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return FALSE;
  if (type != REG_BINARY || size != kDevOvlOrderCount * sizeof(DWORD)) return FALSE;
  std::array<DWORD, kDevOvlOrderCount> read{};
  std::array<bool, kDevOvlOrderCount> seen{};
  for (size_t i = 0; i < read.size(); ++i) {
    DWORD v = 0;
    // Puts each number together from four bytes, lowest first, so 5, 0, 0, 0 reads as 5 and 0, 1,
    // 0, 0 as 256, which the check below refuses.
    for (size_t b = 0; b < 4; ++b) v |= static_cast<DWORD>(bytes[i * 4 + b]) << (8 * b);
    // The list is indexed by number: each of 1 to 100 exactly once.
    if (v < 1 || v > kDevOvlOrderCount || seen[v - 1]) return FALSE;
    seen[v - 1] = true;
    read[i] = v;
  }
  // Copied once the whole value has passed, so a bad entry near the end cannot leave a mixture of
  // stored and default order.
  std::copy(read.begin(), read.end(), order.begin());
  return TRUE;
}

BOOL WriteDevOvlOrder(SheetHandle sheet, std::span<const DWORD, kDevOvlOrderCount> order) {
  const auto path = order_key_path(sheet);
  if (!path) return FALSE;
  UniqueHKey key;
  // Creates the key when it is absent, so the first save needs no preparation.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  // Written lowest byte first, the layout ReadDevOvlOrder takes apart; the two must change
  // together.
  std::array<BYTE, kDevOvlOrderCount * sizeof(DWORD)> bytes{};
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<BYTE>(order[i] >> (8 * b));
  return RegSetValueExW(key.get(), kOrderValue, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
         ERROR_SUCCESS;
}

std::u16string GetDevOvlInfoText(std::string_view keyword) {
  return dialog_text(ui_text::Dlg_DevOverlayInfo.data(), ui_text::Dlg_DevOverlayInfo.size(), keyword);
}

INT_PTR DevOvlInfoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kInfoProcedure, dialog, message, wparam, lparam);
}

INT_PTR DevOvlFileDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kFileProcedure, dialog, message, wparam, lparam);
}
