/*
 * Edits the header and footer fields of the sheet's live OEMDEV record. Each combo or check box
 * change is stored at once, put to the constraint engine and taken back when it declines; OK reads
 * the controls into the record once more. The detail list is derived data: show_details rebuilds
 * it from the device settings of dev_hf_settings(), the page work data and the chosen setting.
 * Combos must be filled by fill_all before show_record can select in them, and update_controls
 * runs last, because it only disables.
 */
#include "header_footer_dialog.h"

#include "balloons.h"
#include "colour_swatches.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "device_header_footer.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "message_boxes.h"
#include "modal_dialogs.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_utils.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "share_number_dialog.h"
#include "stamp_page.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

namespace {

constexpr WORD kHelpContext = 4600;
constexpr int kItemHeight = 16;
// Limit for a setting's name in the combo; the star in front is not counted.
constexpr size_t kNameChars = 47;
constexpr int kStopIcons[] = {2283, 2284, IDC_COLOUR_ICON, IDC_HEADER_POS_ICON, IDC_FOOTER_POS_ICON};
// The owner-drawn combos. item_height gives them one row height, and draw uses the list after it
// has dealt with the two that need drawing of their own.
constexpr int kCombos[] = {IDC_SETTING, IDC_HEADER_FOOTER_PAGES, IDC_HEADER_FOOTER_COLOUR, IDC_HEADER_POS,
                           IDC_FOOTER_POS};
// Disabled by update_controls when the sheet's document settings may not be edited.
constexpr int kLocked[] = {2243, 2244, 2245, 2246, 2247, 2248, 2249, 2250, 2252, 2253, 2254,
                           2255, 2564, 2565, 2566, 2567, 2582, 1032};
// Pairs of control id and help context, closed by {0, 0}, which has to stay last.
constexpr HelpIdPair kHelpMap[] = {
    {185, 4600},  {2243, 4690}, {2244, 4610}, {2245, 4610}, {2246, 4620}, {2247, 4630}, {2283, 4630},
    {2248, 4640}, {2284, 4640}, {2249, 4650}, {2250, 4650}, {2251, 4660}, {2252, 4670}, {2253, 4670},
    {2254, 4680}, {2255, 4680}, {2285, 4680}, {2564, 4682}, {2565, 4682}, {2566, 4684}, {2567, 4684},
    {2582, 4685}, {1032, 9510}, {0, 0}};

// The detail list's rows, top to bottom.
constexpr const char* kDetailRows[] = {"HFE_Detail_String", "HFE_Detail_DateTime", "HFE_Detail_SerialNum",
                                       "HFE_Detail_JobNum", "HFE_Detail_UserName"};
// Where each flag row reads its side's flag (user name, date and time,
// distribution number, job number).
constexpr int kDateTimeFlag = 1, kSerialFlag = 2, kJobFlag = 3, kUserFlag = 0;

struct HeaderFooterDialog : settings_dialog::Base {
  // Set once show_details has inserted the list's columns. The list is rebuilt many times, but
  // clearing its rows leaves the columns in place, so a second insertion would double them.
  bool columns = false;
};

bool declined(int r) { return !settings_dialog::Accepted(r); }

std::u16string display_of(const OptionItem* row) {
  return row ? std::u16string(platform::from_fixed(std::span<const char16_t>(row->szDisplay))) : std::u16string();
}

// --- the device setting combo ------------------------------------------------

// The row's text, with a star where the device registered the setting.
std::u16string setting_text(const OptionDeviceItem& row) {
  // The view takes mutable bytes, hence the const_cast; only display() is called on it.
  std::u16string name = OptionRowView(reinterpret_cast<std::byte*>(const_cast<OptionDeviceItem*>(&row))).display();
  // The cut comes before the star is added, so a name of 47 characters with a star takes 48.
  name = name.substr(0, platform::wide_prefix_length(name, kNameChars));
  return row.bDevice ? u"*" + name : name;
}

void fill_settings(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_SETTING);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const OptionDeviceItem& row : option_name::HFE_SelectDevSetting) {
    // An empty keyword ends the rows in use; entries behind it are not offered.
    if (row.item.szKeyword[0] == '\0') break;
    const std::u16string text = setting_text(row);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The item data is the address of the table's own row, which setting_row and draw read back.
    // The loop variable must therefore stay a reference, as the address of a copy would be invalid
    // once the loop goes on. A negative result is an error code and no position.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
}

const OptionDeviceItem* setting_row(HWND dialog, int index) {
  // CB_GETCURSEL gives -1 when nothing is selected, so selected_setting gets null in that case.
  if (index < 0) return nullptr;
  const LRESULT data = SendDlgItemMessageW(dialog, IDC_SETTING, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const OptionDeviceItem*>(data);
}

const OptionDeviceItem* selected_setting(HWND dialog) {
  return setting_row(dialog, static_cast<int>(SendDlgItemMessageW(dialog, IDC_SETTING, CB_GETCURSEL, 0, 0)));
}

// Selects the first entry whose row has value. With no such entry the position stays -1, which
// makes CB_SETCURSEL clear the selection; selected_value then reports nothing.
void select_setting(HWND dialog, int value) {
  const auto count = static_cast<int>(SendDlgItemMessageW(dialog, IDC_SETTING, CB_GETCOUNT, 0, 0));
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (const OptionDeviceItem* row = setting_row(dialog, i); row && row->item.nValue.get() == value) at = i;
  SendDlgItemMessageW(dialog, IDC_SETTING, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// --- the detail list ---------------------------------------------------------

// The "DateFormat"/"TimeFormat" row text of value without its enclosing
// characters; nothing when no row has the value.
std::optional<std::u16string> inner_text(std::span<const OptionItem> rows, int value) {
  for (const OptionItem& row : rows) {
    if (row.head.szKeyword[0] == '\0') break;
    if (row.head.nValue != value) continue;
    const std::u16string text = display_of(&row);
    // A row was found, so a text too short to strip gives an empty string and not nullopt, which
    // is kept for a value without a row.
    return text.size() < 2 ? std::u16string() : text.substr(1, text.size() - 2);
  }
  return std::nullopt;
}

// Gives the "off" text when the side does not print the date, and an empty cell when a format
// value has no row. A time format of 0 means the date alone: a date row "[YY/MM/DD]" then gives
// "YY/MM/DD". Otherwise the time follows after a blank.
std::u16string date_time_cell(const DevHFSetting& s, bool on) {
  if (!on) return GetHFEditText("HFE_Detail_OFF");
  const auto date = inner_text(option_name::DateFormat, s.nDateFormat);
  if (!date) return {};
  if (s.nTimeFormat == 0) return *date;
  const auto time = inner_text(option_name::TimeFormat, s.nTimeFormat);
  if (!time) return {};
  return *date + u" " + *time;
}

std::u16string on_off(bool on) { return GetHFEditText(on ? "HFE_Detail_ON" : "HFE_Detail_OFF"); }

// The five cells of one side.
std::array<std::u16string, 5> side_cells(const DevHFSetting& s, const WCHAR* text, const BYTE* flags) {
  // The cells must stand in the order of kDetailRows, which is not the order of the flags: the
  // user name's flag is the first byte but fills the last cell. text must have room for 128
  // characters, and flags must hold at least four bytes.
  return {std::u16string(platform::from_fixed(std::span<const char16_t>(text, 128))),
          date_time_cell(s, flags[kDateTimeFlag] != 0), on_off(flags[kSerialFlag] != 0), on_off(flags[kJobFlag] != 0),
          on_off(flags[kUserFlag] != 0)};
}

// The setting whose row of "HFE_SelectDevSetting" has the record's value,
// else the first.
const DevHFSetting& chosen_setting(int value) {
  size_t at = 0;
  // A row's position in the option table is also its index in dev_hf_settings(), so the loop stops
  // at the shorter of the two. If the rows had the values 10, 20 and 30, value 20 would give
  // setting 1, and value 99, found nowhere, setting 0.
  for (size_t i = 0; i < option_name::HFE_SelectDevSetting.size() && i < kDevHeaderFooterItems; ++i) {
    const OptionDeviceItem& row = option_name::HFE_SelectDevSetting[i];
    if (row.item.szKeyword[0] == '\0') break;
    if (row.item.nValue.get() == value) {
      at = i;
      break;
    }
  }
  return dev_hf_settings()[at];
}

// LVM_SETITEMTEXTW takes the row from wparam and only the column and text from the item, so the
// row must have been inserted before. The text is only read, which makes the const_cast harmless.
void set_cell(HWND list, int row, int column, const std::u16string& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Rebuilds the list in three steps: the columns on the first call only, then the five labelled
// rows, then the header and footer cells. A dialog without the list control is left alone.
void show_details(HWND dialog, HeaderFooterDialog& s) {
  HWND list = GetDlgItem(dialog, IDC_HEADER_FOOTER_DETAILS);
  if (!list) return;
  if (!s.columns) {
    RECT client{};
    GetClientRect(list, &client);
    // Three columns of equal width; integer division may leave up to two pixels free at the right
    // edge.
    const int width = (client.right - client.left) / 3;
    const char* heads[] = {"HFE_Detail_PrintItem", "HFE_Detail_Header", "HFE_Detail_Footer"};
    for (int c = 0; c < 3; ++c) {
      const std::u16string text = GetHFEditText(heads[c]);
      LVCOLUMNW column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      column.fmt = LVCFMT_LEFT;
      column.cx = width;
      column.pszText = const_cast<LPWSTR>(text.c_str());
      column.iSubItem = c;
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    s.columns = true;
  }
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Inserts the rows with their labels in column 0. This has to come before the set_cell calls,
  // which can only fill rows that exist.
  for (int r = 0; r < 5; ++r) {
    const std::u16string label = GetHFEditText(kDetailRows[r]);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = r;
    item.pszText = const_cast<LPWSTR>(label.c_str());
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const PageWorkData* work = Sheet_GetWorkData(s.sheet);
  const OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  std::array<std::u16string, 5> header{}, footer{};
  // Four outcomes: settings not acquired yet show "unknown" in every cell; an acquired state
  // without device settings leaves the cells empty; a chosen setting that is not valid shows "off"
  // throughout; a valid one shows its own texts and flags.
  if (!work || !work->bHeaderFooterAcquired) {
    header.fill(GetHFEditText("HFE_Detail_Unknown"));
    footer = header;
  } else if (!work->bNoDevHeaderFooter && d) {
    const DevHFSetting& setting = chosen_setting(d->nHFE_DevSetting.get());
    if (!setting.bValid) {
      header.fill(GetHFEditText("HFE_Detail_OFF"));
      footer = header;
    } else {
      header = side_cells(setting, setting.szHeader, setting.HeaderFlags);
      footer = side_cells(setting, setting.szFooter, setting.FooterFlags);
    }
  }
  for (int r = 0; r < 5; ++r) {
    // Column 0 holds the label, column 1 the header and column 2 the footer.
    set_cell(list, r, 1, header[static_cast<size_t>(r)]);
    set_cell(list, r, 2, footer[static_cast<size_t>(r)]);
  }
}

// --- showing and enabling ----------------------------------------------------

void show_start_number(HWND dialog, const OEMDEV& d) {
  SetDlgItemTextW(dialog, IDC_START_NUMBER, ShareNumberText(d.dwHFE_StartNumber.get(), d.bHFE_Digit != 0).c_str());
}

// Refills every combo, which loses the selections, so show_record has to follow.
void fill_all(HWND dialog) {
  fill_settings(dialog);
  FillOptionCombo(dialog, IDC_HEADER_FOOTER_PAGES, option_name::HFE_PagetoPrint);
  FillOptionCombo(dialog, IDC_HEADER_FOOTER_COLOUR, option_name::HFE_TextColor);
  FillOptionCombo(dialog, IDC_HEADER_POS, option_name::HFE_HeaderPosition);
  FillOptionCombo(dialog, IDC_FOOTER_POS, option_name::HFE_FooterPosition);
}

// Copies d into the controls. show_details fetches the sheet's live record for itself, so d must
// be that same record or the list and the combo would show different settings.
void show_record(HWND dialog, HeaderFooterDialog& s, const OEMDEV& d) {
  select_setting(dialog, d.nHFE_DevSetting.get());
  SelectOptionValue(dialog, IDC_HEADER_FOOTER_PAGES, d.nHFE_PagetoPrint);
  SelectOptionValue(dialog, IDC_HEADER_FOOTER_COLOUR, d.nHFE_TextColor.get());
  SelectOptionValue(dialog, IDC_HEADER_POS, d.nHFE_HeaderPos);
  SelectOptionValue(dialog, IDC_FOOTER_POS, d.nHFE_FooterPos);
  show_details(dialog, s);
  CheckDlgButton(dialog, IDC_PRINT_HEADER, d.bHFE_PrintHeader ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PRINT_FOOTER, d.bHFE_PrintFooter ? BST_CHECKED : BST_UNCHECKED);
  show_start_number(dialog, d);
}

// Only ever disables and never enables, so it must run after a constraint pass or any other step
// that may enable controls.
void update_controls(HWND dialog, const HeaderFooterDialog& s) {
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
  if (SheetPrinterIsMono(s.sheet))
    for (int id : {IDC_COLOUR_LABEL, IDC_HEADER_FOOTER_COLOUR}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void hide(HWND dialog, std::initializer_list<int> ids) {
  for (int id : ids) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

void hide_unused(HWND dialog) {
  hide(dialog, {IDC_HEADER_FOOTER_REFLECT, IDC_COLOUR_LABEL, IDC_HEADER_FOOTER_COLOUR, IDC_COLOUR_ICON});
  const ModelInfo* m = uiproc_model_info();
  // The position controls stay only where the model has the matching field set; without model data
  // both groups are hidden. Hidden combos keep their selection and are still read by on_ok.
  if (!m || !m->fsHeaderPosition) hide(dialog, {IDC_HEADER_POS_LABEL, IDC_HEADER_POS, IDC_HEADER_POS_ICON});
  if (!m || !m->fsFooterPosition) hide(dialog, {IDC_FOOTER_POS_LABEL, IDC_FOOTER_POS, IDC_FOOTER_POS_ICON});
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  HeaderFooterDialog* state = settings_dialog::Begin<HeaderFooterDialog>(dialog, lparam, [&](HeaderFooterDialog& s) {
    // opening_pass is off because the controls are still empty here; on_init makes the pass itself
    // once the record is shown.
    settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_HeaderFooterEdit.data(), .opening_pass = false});
    fill_all(dialog);
    show_record(dialog, s, *Sheet_GetOEMDev(s.sheet));
  });
  if (!state) return TRUE;
  HeaderFooterDialog& s = *state;
  // Control id 0 stands for no single control. The controls already show the record at this point,
  // and the disabling and hiding come after the pass so that they stand.
  DoConstraints(0, dialog, nullptr, 0, -1);
  update_controls(dialog, s);
  hide_unused(dialog);
  return TRUE;
}

// --- changes -----------------------------------------------------------------

// The field a combo stores, through get and set of its value.
struct ComboField {
  int (*get)(const OEMDEV&);
  void (*set)(OEMDEV&, int);
};

ComboField field_of(int combo) {
  switch (combo) {
    case IDC_SETTING:
      return {[](const OEMDEV& d) { return int{d.nHFE_DevSetting.get()}; },
              [](OEMDEV& d, int v) { d.nHFE_DevSetting.set(static_cast<int16_t>(v)); }};
    case IDC_HEADER_FOOTER_PAGES:
      return {[](const OEMDEV& d) { return int{d.nHFE_PagetoPrint}; },
              [](OEMDEV& d, int v) { d.nHFE_PagetoPrint = static_cast<BYTE>(v); }};
    case IDC_HEADER_FOOTER_COLOUR:
      return {[](const OEMDEV& d) { return int{d.nHFE_TextColor.get()}; },
              [](OEMDEV& d, int v) { d.nHFE_TextColor.set(static_cast<int16_t>(v)); }};
    case IDC_HEADER_POS:
      return {[](const OEMDEV& d) { return int{d.nHFE_HeaderPos}; },
              [](OEMDEV& d, int v) { d.nHFE_HeaderPos = static_cast<BYTE>(v); }};
    // Stands for the footer position combo, so a new combo needs a case of its own; without one
    // its value would go into nHFE_FooterPos.
    default:
      return {[](const OEMDEV& d) { return int{d.nHFE_FooterPos}; },
              [](OEMDEV& d, int v) { d.nHFE_FooterPos = static_cast<BYTE>(v); }};
  }
}

// The value of a combo's selected entry; nothing without a selection.
std::optional<int> selected_value(HWND dialog, int combo) {
  // This combo's item data points to OptionDeviceItem rows, so it cannot go through
  // SelectedOptionRow, which yields OptionItem rows.
  if (combo == IDC_SETTING) {
    const OptionDeviceItem* row = selected_setting(dialog);
    return row ? std::optional<int>(row->item.nValue.get()) : std::nullopt;
  }
  const OptionItem* row = SelectedOptionRow(dialog, combo);
  return row ? std::optional<int>(row->head.nValue) : std::nullopt;
}

void reselect(HWND dialog, int combo, int value) {
  if (combo == IDC_SETTING)
    select_setting(dialog, value);
  else
    SelectOptionValue(dialog, combo, value);
}

// Stores the choice, then asks the engine, and on a refusal restores both the field and the combo.
// Without a record or a selection nothing changes.
void on_choice(HWND dialog, HeaderFooterDialog& s, int combo) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const auto value = selected_value(dialog, combo);
  if (!d || !value) return;
  const ComboField f = field_of(combo);
  const int before = f.get(*d);
  // The record already holds the new value when DoConstraints runs, which is given the control's
  // id but not the value.
  f.set(*d, *value);
  if (declined(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(combo), -1))) {
    f.set(*d, before);
    reselect(dialog, combo, before);
  }
  // Placed after a possible restore, so the list shows the details of the setting that stands and
  // not of a refused one.
  if (combo == IDC_SETTING) show_details(dialog, s);
}

void on_check(HWND dialog, HeaderFooterDialog& s, int id) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  // The caller passes only the two box ids, so an id other than the header's means the footer.
  BYTE& field = id == IDC_PRINT_HEADER ? d->bHFE_PrintHeader : d->bHFE_PrintFooter;
  const BYTE before = field;
  field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
  if (declined(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(id), -1))) {
    field = before;
    CheckDlgButton(dialog, id, before ? BST_CHECKED : BST_UNCHECKED);
  }
}

void on_number_button(HWND dialog, HeaderFooterDialog& s) {
  // The number dialog gets only the sheet handle, so the caller's mark goes through the page work
  // data and must be written before the call.
  if (PageWorkData* work = Sheet_GetWorkData(s.sheet)) work->byShareNumberCaller = 2;
  const INT_PTR r = ui_dialogs::MyDialogBox(dialogres_module(), dialog, kShareNumberTemplate, ShareNumberDlgProc,
                                            reinterpret_cast<LPARAM>(s.sheet));
  // After any other result the shown number is left as it is.
  if (r == IDOK)
    if (const OEMDEV* d = Sheet_GetOEMDev(s.sheet)) show_start_number(dialog, *d);
}

void on_reflect(HWND dialog, HeaderFooterDialog& s) {
  BOOL ok = FALSE, shown = FALSE;
  {
    // The inner block ends the wait cursor's life before the combos are refilled or a message box
    // waits for the user.
    WaitCursor wait;
    wait.begin();
    DWORD needed = 0;
    ok = FetchDevHeaderFooter(dialog, s.sheet, &needed, &shown);
  }
  if (ok) {
    // After a successful fetch the combos are refilled, since the setting names and their stars
    // come from the rows. This clears the selections, and show_record restores them from the
    // record.
    fill_all(dialog);
    if (const OEMDEV* d = Sheet_GetOEMDev(s.sheet)) show_record(dialog, s, *d);
  } else if (!shown) {
    // Shown only when the fetch has not set shown, so that the user does not get two messages for
    // one failure.
    MsgStrBox(dialog, 7, 154, 0, MB_OK | MB_ICONWARNING, 0, 0);
  }
}

// Copies this dialog's fields one by one from the default record, shows them and then runs a full
// constraint pass, whose answer is not used: defaults are not taken back. update_controls runs
// even without a default record.
void on_default(HWND dialog, HeaderFooterDialog& s) {
  if (const auto [d, def] = settings_dialog::Defaults(dialog, s); d && def) {
    d->nHFE_DevSetting = def->nHFE_DevSetting;
    d->bHFE_PrintHeader = def->bHFE_PrintHeader;
    d->bHFE_PrintFooter = def->bHFE_PrintFooter;
    d->dwHFE_StartNumber = def->dwHFE_StartNumber;
    d->bHFE_Digit = def->bHFE_Digit;
    d->nHFE_PagetoPrint = def->nHFE_PagetoPrint;
    d->nHFE_TextColor = def->nHFE_TextColor;
    d->nHFE_HeaderPos = def->nHFE_HeaderPos;
    d->nHFE_FooterPos = def->nHFE_FooterPos;
    show_record(dialog, s, *d);
    DoConstraints(0, dialog, nullptr, 0, -1);
  }
  update_controls(dialog, s);
}

// A combo's entry into its field.
bool take(HWND dialog, OEMDEV& d, int combo) {
  const auto v = selected_value(dialog, combo);
  // With nothing selected the field keeps its value, and MissingChoiceAllowed decides whether OK
  // may go on.
  if (!v) return MissingChoiceAllowed(dialog, combo);
  field_of(combo).set(d, *v);
  return true;
}

// Reads the combos and boxes into the record and stops at the first combo that must have a choice
// but has none; fields read before it stay written. The start number is not read, because this
// dialog only displays it and the number dialog edits it. Without a record there is nothing to
// store and the result is true.
bool on_ok(HWND dialog, const HeaderFooterDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return true;
  if (!take(dialog, *d, IDC_SETTING)) return false;
  d->bHFE_PrintHeader = IsDlgButtonChecked(dialog, IDC_PRINT_HEADER) == BST_CHECKED ? 1 : 0;
  d->bHFE_PrintFooter = IsDlgButtonChecked(dialog, IDC_PRINT_FOOTER) == BST_CHECKED ? 1 : 0;
  for (int combo : {IDC_HEADER_FOOTER_PAGES, IDC_HEADER_FOOTER_COLOUR, IDC_HEADER_POS, IDC_FOOTER_POS})
    if (!take(dialog, *d, combo)) return false;
  return true;
}

void on_command(HWND dialog, HeaderFooterDialog& s, int id, int code) {
  switch (id) {
    case IDC_SETTING:
    case IDC_HEADER_FOOTER_PAGES:
    case IDC_HEADER_FOOTER_COLOUR:
    case IDC_HEADER_POS:
    case IDC_FOOTER_POS:
      // Sent when the user settles on an entry. CB_SETCURSEL, with which select_setting works,
      // does not send it, so showing the record does not come back here as a change.
      if (code != CBN_SELENDOK) return;
      on_choice(dialog, s, id);
      break;
    case IDC_PRINT_HEADER:
    case IDC_PRINT_FOOTER:
      if (code != BN_CLICKED) return;
      on_check(dialog, s, id);
      break;
    case IDC_NUMBER_BUTTON:
      if (code != BN_CLICKED) return;
      on_number_button(dialog, s);
      break;
    case IDC_HEADER_FOOTER_REFLECT:
      // hide_unused hides this button, and a command carrying its id is ignored while it is
      // hidden.
      if (code != BN_CLICKED || !IsWindowVisible(GetDlgItem(dialog, IDC_HEADER_FOOTER_REFLECT))) return;
      on_reflect(dialog, s);
      break;
    default:
      // The commands not handled above. update_controls is not needed here, as on_default calls it
      // itself.
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, kHelpContext, on_default, on_ok);
      return;
  }
  update_controls(dialog, s);
}

bool draw(HWND dialog, HeaderFooterDialog&, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  // The setting combo and the colour combo are also in kCombos, so both must be dealt with before
  // that test. For this one it is vital: its item data is an OptionDeviceItem and must not be read
  // as an OptionItem.
  if (id == IDC_SETTING) {
    DrawOwnerItem(&item, [&] {
      FillItemBackground(&item);
      const auto* row = reinterpret_cast<const OptionDeviceItem*>(item.itemData);
      // The temporary string lives until the call has returned, so its pointer stays valid while
      // the text is drawn.
      DrawItemIconText(&item, 0, row ? setting_text(*row).c_str() : u"");
    });
    return true;
  }
  if (id == IDC_HEADER_FOOTER_COLOUR) {
    const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
    // A missing row is drawn with bitmap 0 and an empty text.
    DrawColourItem(item, row ? ColourSwatchBitmap(row->head.nValue) : 0, display_of(row).c_str());
    return true;
  }
  if (std::find(std::begin(kCombos), std::end(kCombos), id) != std::end(kCombos)) {
    DrawOwnerItem(&item, [&] {
      FillItemBackground(&item);
      const auto* row = reinterpret_cast<const OptionItem*>(item.itemData);
      // The row's icon is used only when its dwFlags is not zero; otherwise, as for a missing row,
      // the icon is 0.
      DrawItemIconText(&item, row && row->head.dwFlags ? row->head.wIconId : 0, display_of(row).c_str());
    });
    return true;
  }
  for (int icon : kStopIcons)
    if (id == icon) return DrawStopInfoIcon(dialog, icon, &item, stop_icon_table());
  return false;
}

UINT item_height(const MEASUREITEMSTRUCT& item) {
  const bool combo = std::find(std::begin(kCombos), std::end(kCombos), static_cast<int>(item.CtlID)) != std::end(kCombos);
  // The combos get 16 pixels a row; 0 means that no height is set here for the control.
  return combo ? kItemHeight : 0;
}

constexpr settings_dialog::Procedure<HeaderFooterDialog> kProcedure{
    .hook = kHeaderFooterTemplate, .preproc = true, .init = on_init, .measure = item_height, .command = on_command,
    .draw = draw, .help = kHelpMap};

}  // namespace

// Finds a text of the dialog by its keyword, compared exactly and with regard to case. The table
// ends at an empty keyword, and an unknown keyword gives an empty text, so a missing label shows
// as a blank cell.
std::u16string GetHFEditText(std::string_view keyword) {
  for (const DispStringItem& row : ui_text::Dlg_HeaderFooterEdit) {
    if (row.szKeyword[0] == '\0') break;
    if (platform::from_fixed(std::span<const char>(row.szKeyword)) == keyword)
      return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szText)));
  }
  return {};
}

INT_PTR HeaderFooterDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
