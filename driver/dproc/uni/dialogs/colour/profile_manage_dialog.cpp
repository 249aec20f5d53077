/*
 * Lets the user choose which colour profiles the driver offers, by moving rows between a list of
 * what the printer holds and the driver's own list, or by making rows by hand. On opening, the
 * sheet's cached lists are copied into working lists, and the printer's lists are loaded beside
 * them. From then on the driver list view is the store for the current tab: edits are written into
 * its cells, and the cells are read back into the working list on a tab change or on OK. OK copies
 * the working lists over the cached ones and writes them out, while Cancel puts back the one
 * record field changed on opening. Programmatic changes also raise notifications, so the order of
 * calls matters wherever a row is selected or an edit is filled.
 */
#include "profile_manage_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "page_tables.h"
#include "printer_profiles.h"
#include "profile_lists.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "sheet_objects.h"
#include "uiproc_sheet.h"
#include "single_texts.h"
#include "text_utilities.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>

namespace {

static_assert(IDC_PROFILE_FILE_EDIT == IDC_PROFILE_FILE_EDIT && IDC_PROFILE_DRIVER == IDC_PROFILE_DRIVER &&
              IDC_PROFILE_AVAILABLE == IDC_PROFILE_AVAILABLE);


// The most rows the driver list may hold. The buttons are greyed at this limit and their handlers
// test it again before adding.
constexpr int kMaxDriverRows = 10;
// The longest file or profile name, in characters, that the edits accept by typing.
constexpr int kNameChars = 40;
constexpr int kRowHeight = 16;
constexpr int kIconSide = 16;
constexpr int kMinColumn = 50;
constexpr uint16_t kEditHints = 2286, kListHints = 2287;
constexpr WORD kHelpContext = 6900;
constexpr int kRowImage = 188, kRowMask = 189;

constexpr HelpIdPair kHelpMap[] = {{1532, 6910}, {1533, 6910}, {1534, 6920}, {1535, 6925}, {1536, 6930},
                                   {1537, 6915}, {1538, 6915}, {1540, 6935}, {1542, 6945}, {1543, 6945},
                                   {1544, 6950}, {1545, 6950}, {1621, 6955}, {1640, 6955}, {1624, 6955},
                                   {0, 0}};

// A row's item data: whether the printer holds it (bit 0), and the location
// id it was made with (above), which a location text naming no location of
// the model keeps.
LPARAM row_data(bool printer, DWORD id) { return static_cast<LPARAM>((static_cast<uint64_t>(id) << 1) | (printer ? 1 : 0)); }
// The flag sits below the id, so location 3 held by the printer is packed as (3 << 1) | 1 = 7.
// Here 7 & 1 gives true, and row_id gets 3 back from 7 >> 1.
bool printer_row(LPARAM data) { return (data & 1) != 0; }
DWORD row_id(LPARAM data) { return static_cast<DWORD>(static_cast<uint64_t>(data) >> 1); }

// State of one open dialog, attached in on_init once the sheet is known to have its work data and
// record. The sheet handle and the tooltip come from the base.
struct ProfileDialog : settings_dialog::Base {
  UniqueImageList images;
  // The icon drawn beside rows the printer holds. It may be null or have no picture in it, and the
  // rows then show without an icon.
  bool stop_hidden = true;  // the location's stop icon at opening
  int locations = 0;        // entries of the location list
  // 0 is the RGB source tab and 1 the destination tab. It must still name the old tab while that
  // tab's rows are being stored, so it changes after the tab control has switched.
  int tab = 0;
  bool filling = false;     // the edits are being set, not typed into
  // The record's location from before on_init overwrote it with the model's default; on_cancel
  // writes it back.
  DWORD saved_src_type = 0;
  ProfileDialog() = default;
  // The destructor frees lists that belong to the sheet's work data, so a copy of this object
  // would run the same release a second time.
  ProfileDialog(const ProfileDialog&) = delete;
  ProfileDialog& operator=(const ProfileDialog&) = delete;
  // The working and printer profile lists are the dialog's: they go with it.
  ~ProfileDialog() {
    if (PageWorkData* w = Sheet_GetWorkData(sheet)) {
      free_held_rows(w->pWorkRgbProfiles, w->cWorkRgbProfiles);
      free_held_rows(w->pWorkSimProfiles, w->cWorkSimProfiles);
      free_held_rows(w->pWorkDestProfiles, w->cWorkDestProfiles);
      FreePrinterProfileLists(*w);
    }
  }
};

// The working and printer lists of a tab.
struct TabLists {
  // The working members are references into the sheet's work data, so setting the count through
  // this struct changes the sheet itself. The printer members are plain copies, since they are
  // just read.
  PrnProfileInfo*& work;
  DWORD& work_count;
  PrnProfileInfo* printer;
  DWORD printer_count;
};
// Tab 1 gives the destination lists, and every other value the RGB source lists. The simulation
// lists are not reachable from here.
TabLists lists_of(PageWorkData& w, int tab) {
  if (tab == 1) return {w.pWorkDestProfiles, w.cWorkDestProfiles, w.pPrnDestProfiles, w.cPrnDestProfiles};
  return {w.pWorkRgbProfiles, w.cWorkRgbProfiles, w.pPrnRgbProfiles, w.cPrnRgbProfiles};
}
std::span<const PrnProfileInfo> printer_rows(const TabLists& l) {
  return l.printer ? std::span<const PrnProfileInfo>(l.printer, l.printer_count) : std::span<const PrnProfileInfo>();
}
// The count is cut to kProfileListRows, the size the working arrays are allocated with, so a walk
// cannot leave the array. A null list gives an empty span.
std::span<const PrnProfileInfo> work_rows(const TabLists& l) {
  return l.work ? std::span<const PrnProfileInfo>(l.work, std::min<DWORD>(l.work_count, kProfileListRows))
                : std::span<const PrnProfileInfo>();
}

HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Reads at most 80 characters, which with the terminator fill the buffer of 81, then cuts the
// result to max_chars. With the limit of 40, a text of 50 characters set by code comes back as its
// first 40.
std::u16string control_text(HWND dialog, int id, int max_chars) {
  char16_t text[kNameChars * 2 + 1] = {};
  GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
  std::u16string out(platform::from_fixed(std::span<const char16_t>(text)));
  if (out.size() > static_cast<size_t>(max_chars)) out.resize(static_cast<size_t>(max_chars));
  return out;
}
int row_count(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
// The search starts before the first row (-1) and returns -1 when nothing is selected, so callers
// test for a negative row.
int selected_row(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::u16string cell(HWND list, int row, int column) { return ListViewText(list, row, column, kNameChars * 2 + 1); }
// The text is taken by value because the list view structure wants a writable pointer.
void set_cell(HWND list, int row, int column, std::u16string text) {
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = text.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}
// The structure starts zeroed, so a row that cannot be read gives 0: location id 0 and not held by
// the printer.
LPARAM data_of(HWND list, int row) {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return it.lParam;
}
void set_data(HWND list, int row, LPARAM data) {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  it.lParam = data;
  SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}
// Selection and focus are changed together. The list reports the change before this call returns,
// so selecting a driver row has already run on_driver_selected and filled the edits when the next
// line of the caller runs.
void set_selected(HWND list, int row, bool selected) {
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  it.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}
// Row -1 applies the state to every row. The focus mark is left where it is, since it is not in
// the mask.
void clear_selection(HWND list) {
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
}

std::u16string location_name(DWORD id) {
  char16_t name[64] = {};
  GetProfileLocationName(id, name, std::size(name));
  return std::u16string(platform::from_fixed(std::span<const char16_t>(name)));
}
// The id of the location with that display name (without case).
std::optional<DWORD> location_by_name(std::u16string_view name) {
  // The first entry wins when two share a display name. Finding none is no error:
  // StoreDriverProfiles then uses the id kept in the row's data.
  const ModelInfo* model = uiproc_model_info();
  for (const OptionWideTextItem& row : table_rows(model ? model->pProf_Location.get() : nullptr))
    if (lstrcmpiW(std::u16string(platform::from_fixed(row.szDisplay)).c_str(), std::u16string(name).c_str()) == 0)
      return static_cast<DWORD>(row.head.nValue);
  return std::nullopt;
}

// Adds the row at the end and returns its index, or a negative number when the insertion fails.
// The cells are set by the index the list returns and not by the one asked for, so they reach the
// right row wherever the list placed it.
int append_row(HWND list, std::u16string file, const std::u16string& profile, const std::u16string& location,
               LPARAM data) {
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = row_count(list);
  it.pszText = file.data();
  it.lParam = data;
  const auto row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  if (row < 0) return row;
  set_cell(list, row, 1, profile);
  set_cell(list, row, 2, location);
  return row;
}
int append_profile(HWND list, const PrnProfileInfo& p, bool printer) {
  return append_row(list, read_wide_field(p.szDownloadName), read_wide_field(p.szProfileName),
                    location_name(p.dwSrcType.get()), row_data(printer, p.dwSrcType.get()));
}

// A profile is identified by its location id and its file name without case; the profile name does
// not count. So "A.icc" and "a.icc" at location 3 are the same profile, but "A.icc" at locations 3
// and 4 are two.
bool same_profile(const PrnProfileInfo& a, const PrnProfileInfo& b) {
  return a.dwSrcType.get() == b.dwSrcType.get() &&
         lstrcmpiW(read_wide_field(a.szDownloadName).c_str(), read_wide_field(b.szDownloadName).c_str()) == 0;
}

int text_width(HWND list, const std::u16string& text) {
  return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// The room a caption or cell text needs beyond its own width: this header
// pads its captions and the rows indent their texts on both sides.
int text_padding() { return 2 * (LOWORD(GetDialogBaseUnits()) / 4) + 8; }

// With a horizontal base unit of 8 the padding is 2 * (8 / 4) + 8 = 12, so a caption 60 pixels
// wide needs 72. The header's bitmap margin is not included and the callers add it.
int caption_width(HWND list, int column) {
  const auto& columns = list_columns(ColumnList::Profiles);
  return text_width(list, std::u16string(platform::from_fixed(std::span<const char16_t>(columns[static_cast<size_t>(column)].szText)))) +
         text_padding();
}

void fit_columns(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  // The captions are the starting minimum. Their padding is taken off because it is added again
  // below, and column 0 also gives up the icon's width, since a caption has no icon beside it.
  int widest[2] = {caption_width(list, 0) - text_padding() - kIconSide, caption_width(list, 1) - text_padding()};
  for (int row = 0, rows = row_count(list); row < rows; ++row)
    for (int c = 0; c < 2; ++c) {
      const std::u16string text = cell(list, row, c);
      widest[c] = std::max(widest[c], static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                                    reinterpret_cast<LPARAM>(text.c_str()))));
    }
  // With a margin of 6, a padding of 12 and a longest file name of 100, column 0 becomes 100 + 6 +
  // 16 + 12 = 134. If the names are shorter than a caption of 60, it becomes 44 + 6 + 16 + 12 =
  // 78, just enough for the caption.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, std::max(kMinColumn, widest[0] + margin + kIconSide + text_padding()));
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, std::max(kMinColumn, widest[1] + margin + text_padding()));
}

// Shows the printer's profiles that are not in the working list, so a profile is not offered again
// once the driver has it. The working list must be up to date first, because the rows of the
// driver list view are not looked at.
void fill_available(HWND dialog, const ProfileDialog& s) {
  HWND list = item(dialog, IDC_PROFILE_AVAILABLE);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  PageWorkData* w = Sheet_GetWorkData(s.sheet);
  if (!w) return;
  const TabLists l = lists_of(*w, s.tab);
  const auto work = work_rows(l);
  for (const PrnProfileInfo& p : printer_rows(l))
    if (std::none_of(work.begin(), work.end(), [&](const PrnProfileInfo& r) { return same_profile(p, r); }))
      append_profile(list, p, true);
  fit_columns(list);
}

// Rebuilds the driver rows from the working list and marks those the printer also holds. The mark
// later decides whether the file name can be edited and whether a removed row returns to the
// available list.
void fill_driver(HWND dialog, ProfileDialog& s) {
  HWND list = item(dialog, IDC_PROFILE_DRIVER);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  if (PageWorkData* w = Sheet_GetWorkData(s.sheet)) {
    const TabLists l = lists_of(*w, s.tab);
    const auto printer = printer_rows(l);
    for (const PrnProfileInfo& p : work_rows(l))
      append_profile(list, p,
                     std::any_of(printer.begin(), printer.end(), [&](const PrnProfileInfo& r) { return same_profile(p, r); }));
  }
  // Setting the text of an edit raises its change notification at once. The flag tells
  // on_edit_changed that this is not typing, so that it does not write the text back into a row.
  s.filling = true;
  SetDlgItemTextW(dialog, IDC_PROFILE_FILE_EDIT, u"");
  SetDlgItemTextW(dialog, IDC_PROF_EDIT, u"");
  s.filling = false;
  fit_columns(list);
}

// The driver list into the tab's working list.
void StoreDriverProfiles(HWND dialog, const ProfileDialog& s) {
  PageWorkData* w = Sheet_GetWorkData(s.sheet);
  if (!w) return;
  TabLists l = lists_of(*w, s.tab);
  // There is no working array when memory ran out on opening, and then nothing is stored.
  if (!l.work) return;
  HWND list = item(dialog, IDC_PROFILE_DRIVER);
  const int rows = std::min(row_count(list), static_cast<int>(kProfileListRows));
  for (int row = 0; row < rows; ++row) {
    // The slot is reset before it is filled, so a row made by hand does not inherit the colour
    // space of the profile that was stored there before.
    PrnProfileInfo& p = l.work[row];
    p = PrnProfileInfo{};
    write_wide_field(p.szDownloadName, cell(list, row, 0));
    write_wide_field(p.szProfileName, cell(list, row, 1));
    // The name in the cell decides the location. When it matches no location of the model, the id
    // in the row's data is kept: data of 11 gives 11 >> 1 = 5.
    p.dwSrcType = location_by_name(cell(list, row, 2)).value_or(row_id(data_of(list, row)));
    // A row the printer holds keeps the colour space it reported.
    for (const PrnProfileInfo& r : printer_rows(l))
      if (same_profile(p, r)) p.nColorSpace = r.nColorSpace.get();
  }
  // Clears the slots behind the last row, so profiles removed from the list do not linger. With 3
  // rows in an array of 12, slots 3 to 11 are emptied.
  for (int row = rows; row < static_cast<int>(kProfileListRows); ++row) l.work[row] = PrnProfileInfo{};
  l.work_count = static_cast<DWORD>(rows);
}

// Only a visible control is enabled, by its own style: the dialog itself is
// still hidden while it opens.
// Whether the constraint pass shows the location's stop icon (a hidden one
// is shrunk to nothing, not made invisible).
bool stop_shown() {
  // An entry with id 0 ends the table. An icon that is not listed counts as not shown. The answer
  // is that of the latest constraint pass, so on_init runs the pass before it asks.
  for (const StopIconRec& row : stop_icon_table()) {
    if (row.nIconId == 0) break;
    if (row.nIconId == IDC_PROFILE_STOP_ICON) return row.bShow != 0;
  }
  return false;
}

// Sets the state of the controls from the two lists and their selections. It also turns on again
// what check_edit turned off, so it must not be the last call while the edited row is invalid.
void update_states(HWND dialog, const ProfileDialog& s) {
  HWND available = item(dialog, IDC_PROFILE_AVAILABLE), driver = item(dialog, IDC_PROFILE_DRIVER);
  const int drivers = row_count(driver), availables = row_count(available);
  const int driver_sel = selected_row(driver);
  // The file name and the location can be changed only in a row made by hand, since for the others
  // the printer fixes both. The profile name can be changed in either kind.
  const bool by_hand = driver_sel >= 0 && !printer_row(data_of(driver, driver_sel));
  EnableDlgItemIfVisible(dialog, IDC_ADD_SEL, selected_row(available) >= 0 && drivers < kMaxDriverRows);
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_NEW, drivers < kMaxDriverRows);
  // All available rows must fit, or the button is off: 7 driver rows and 3 available make 10 and
  // are allowed, 7 and 4 make 11 and are not.
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_ADD_ALL, availables > 0 && drivers + availables <= kMaxDriverRows);
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_REMOVE, driver_sel >= 0);
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_FILE_LABEL, by_hand);
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_FILE_EDIT, by_hand);
  // The location can be chosen when there are at least two to choose from and the stop icon is
  // shown neither now nor at opening.
  const bool location = by_hand && s.stop_hidden && !stop_shown() && s.locations >= 2;
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_LOCATION_LABEL, location);
  EnableDlgItemIfVisible(dialog, IDC_PROFILE_LOCATION, location);
  EnableDlgItemIfVisible(dialog, IDC_PROF_LABEL, driver_sel >= 0);
  EnableDlgItemIfVisible(dialog, IDC_PROF_EDIT, driver_sel >= 0);
  for (int id : {IDC_PROFILE_AVAILABLE, IDC_PROFILE_DRIVER, IDC_PROFILE_TAB, IDOK})
    EnableDlgItemIfVisible(dialog, id, true);
  // This comes last so that it overrides everything enabled above. The tabs and OK are left out,
  // so a user who cannot edit can still look at both tabs and close the dialog.
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id :
         {IDC_AVAILABLE_LABEL, IDC_PROFILE_AVAILABLE, IDC_ADD_SEL, IDC_PROFILE_ADD_ALL, IDC_PROFILE_REMOVE,
          IDC_DRIVER_LABEL, IDC_PROFILE_DRIVER, IDC_PROFILE_NEW, IDC_EDIT_GROUP, IDC_PROFILE_FILE_LABEL,
          IDC_PROFILE_FILE_EDIT, IDC_PROF_LABEL, IDC_PROF_EDIT, IDC_PROFILE_LOCATION_LABEL, IDC_PROFILE_LOCATION})
      EnableWindow(item(dialog, id), FALSE);
}

// Checks the edited row; while it cannot be kept only the edits are usable.
bool check_edit(HWND dialog, const ProfileDialog& s) {
  const bool valid = ValidateProfileEdit(dialog);
  if (valid) {
    update_states(dialog, s);
  } else {
    // With the lists and tabs off, the selection cannot leave the row that has to be corrected.
    // The edits keep the state they have, and Cancel is not touched.
    for (int id : {IDC_ADD_SEL, IDC_PROFILE_ADD_ALL, IDC_PROFILE_REMOVE, IDC_PROFILE_NEW, IDOK, IDC_PROFILE_AVAILABLE,
                   IDC_PROFILE_DRIVER, IDC_PROFILE_TAB})
      EnableWindow(item(dialog, id), FALSE);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kEditHints);
  return valid;
}

// Selects by id; an id not in the list leaves the combo box with no choice. Setting the choice by
// code sends no selection notice, so on_location_chosen does not run.
void select_location(HWND dialog, DWORD id) {
  HWND combo = item(dialog, IDC_PROFILE_LOCATION);
  const auto n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == id) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void fill_locations(HWND dialog, ProfileDialog& s, DWORD current) {
  HWND combo = item(dialog, IDC_PROFILE_LOCATION);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const ModelInfo* model = uiproc_model_info();
  for (const OptionWideTextItem& row : table_rows(model ? model->pProf_Location.get() : nullptr)) {
    const std::u16string name(platform::from_fixed(row.szDisplay));
    // The id is attached at the index the combo box returns, which holds even if the box sorts its
    // entries. An entry that cannot be added is skipped.
    const auto at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at < 0) continue;
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(row.head.nValue));
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), kRowHeight);
  }
  // Counted from the combo box and not from the table, so skipped entries do not make
  // update_states believe there is a choice.
  s.locations = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  select_location(dialog, current);
}

void setup_columns(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // Without this style the captions no longer act as push buttons.
  if (header)
    SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~static_cast<LONG_PTR>(HDS_BUTTONS));
  const int margin = header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0;
  const auto& columns = list_columns(ColumnList::Profiles);
  // The first two widths are provisional, as fit_columns sets them again whenever the rows change.
  for (int c = 0; c < 3; ++c) {
    std::u16string caption(platform::from_fixed(std::span<const char16_t>(columns[static_cast<size_t>(c)].szText)));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = caption_width(list, c) + 2 * margin;
    // The location column is never fitted again: room for every location.
    if (c == 2) {
      const ModelInfo* model = uiproc_model_info();
      for (const OptionWideTextItem& row : table_rows(model ? model->pProf_Location.get() : nullptr))
        column.cx = std::max(column.cx, text_width(list, std::u16string(platform::from_fixed(row.szDisplay))) +
                                            text_padding());
    }
    column.pszText = caption.data();
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
}

void setup_tabs(HWND dialog) {
  const auto& kinds = list_columns(ColumnList::ProfileKinds);
  // The simulation kind (the middle one) has no tab.
  int at = 0;
  // Kind 0 becomes tab 0 and kind 2 becomes tab 1. This order must match lists_of, which takes tab
  // 1 for the destination lists.
  for (size_t k : {size_t{0}, size_t{2}}) {
    std::u16string caption(platform::from_fixed(std::span<const char16_t>(kinds[k].szText)));
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = caption.data();
    SendDlgItemMessageW(dialog, IDC_PROFILE_TAB, TCM_INSERTITEMW, static_cast<WPARAM>(at++),
                        reinterpret_cast<LPARAM>(&tab));
  }
}

// The image list keeps its own copy of the pictures, so both bitmaps can be deleted on return. If
// either cannot be loaded, the list is returned empty.
UniqueImageList row_images() {
  UniqueImageList list(ImageList_Create(kIconSide, kIconSide, ILC_COLOR24 | ILC_MASK, 1, 0));
  if (!list) return list;
  HMODULE resources = imageres_module();
  UniqueHBitmap image(resources ? LoadBitmapW(resources, MAKEINTRESOURCEW(kRowImage)) : nullptr);
  UniqueHBitmap mask(resources ? LoadBitmapW(resources, MAKEINTRESOURCEW(kRowMask)) : nullptr);
  if (image.get() && mask.get()) ImageList_Add(list.get(), image.get(), mask.get());
  return list;
}

// A 12-row copy of a cached list into a working slot; the slot empty when
// memory runs out.
void copy_rows(const PrnProfileInfo* rows, DWORD count, PrnProfileInfo*& slot, DWORD& copied) {
  // The count is zero unless rows are really copied. If there is no source list but memory is
  // available, the slot still receives an array, so that rows added in the dialog have somewhere
  // to be stored.
  copied = 0;
  HeldRows<PrnProfileInfo> out = make_held_rows<PrnProfileInfo>(kProfileListRows);
  if (out && rows) {
    copied = std::min(count, kProfileListRows);
    std::copy_n(rows, copied, out.get());
  }
  hold_rows(slot, std::move(out));
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  PageWorkData* w = Sheet_GetWorkData(sheet);
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  // Without work data or a record there is nothing to edit. The dialog ends before any state is
  // attached, so no lists have to be freed.
  if (!w || !record) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  ProfileDialog& s = *settings_dialog::Attach<ProfileDialog>(dialog);
  s.sheet = sheet;
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_ManageProfile.data(), .opening_pass = false});

  // New rows start at the model's default location; Cancel puts the
  // record's own back.
  s.saved_src_type = record->dwProfSrcType.get();
  if (const OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet)) record->dwProfSrcType = def->dwProfSrcType.get();

  // Runs after the location was changed, so the constraints are worked out with the default
  // location. The stop icon's state can be read only after this pass.
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  s.stop_hidden = !stop_shown();

  setup_tabs(dialog);
  setup_columns(item(dialog, IDC_PROFILE_AVAILABLE));
  setup_columns(item(dialog, IDC_PROFILE_DRIVER));
  s.images = row_images();

  // The dialog works on copies, so Cancel has no profile list to restore.
  copy_rows(w->pRgbProfiles, w->cRgbProfiles, w->pWorkRgbProfiles, w->cWorkRgbProfiles);
  copy_rows(w->pSimProfiles, w->cSimProfiles, w->pWorkSimProfiles, w->cWorkSimProfiles);
  copy_rows(w->pDestProfiles, w->cDestProfiles, w->pWorkDestProfiles, w->cWorkDestProfiles);

  // The printer's lists must be there before the two fills below, because each fill compares them
  // with the working list.
  LoadPrinterProfileLists(dialog, s.sheet);

  // This limits typing only; text set by code can be longer, and control_text cuts it when it is
  // read.
  for (int id : {IDC_PROFILE_FILE_EDIT, IDC_PROF_EDIT}) SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, kNameChars, 0);
  fill_available(dialog, s);
  fill_driver(dialog, s);
  // Must run before update_states, which needs the number of locations counted here.
  fill_locations(dialog, s, record->dwProfSrcType.get());
  update_states(dialog, s);
  hint_panel::DispHintControl(dialog, s.sheet, kListHints);
  return TRUE;
}

// Gives the focus to the row that took the place of one just taken out. After row 4 of 5 rows (0
// to 4) is gone, 4 remain and row 3 is selected. An empty list passes the focus to OK.
void focus_row(HWND dialog, HWND list, int row) {
  const int rows = row_count(list);
  if (rows == 0) {
    SetFocus(item(dialog, IDOK));
    return;
  }
  row = std::min(row, rows - 1);
  SetFocus(list);
  set_selected(list, row, true);
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Moves available row `row` to the end of the driver list, selected.
void move_to_driver(HWND dialog, int row) {
  // The texts and the data are read before the row is deleted, since afterwards the same index
  // names the next row. The old driver selection is cleared so that the moved row alone is
  // selected.
  HWND available = item(dialog, IDC_PROFILE_AVAILABLE), driver = item(dialog, IDC_PROFILE_DRIVER);
  const std::u16string file = cell(available, row, 0), profile = cell(available, row, 1),
                       location = cell(available, row, 2);
  const LPARAM data = data_of(available, row);
  SendMessageW(available, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  clear_selection(driver);
  const int at = append_row(driver, file, profile, location, row_data(true, row_id(data)));
  if (at < 0) return;
  set_selected(driver, at, true);
  SendMessageW(driver, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
}

void on_add_selected(HWND dialog, ProfileDialog& s) {
  HWND available = item(dialog, IDC_PROFILE_AVAILABLE), driver = item(dialog, IDC_PROFILE_DRIVER);
  clear_selection(driver);
  const int row = selected_row(available);
  // Tested here as well as in update_states, so the handler does not depend on the button having
  // been greyed in time.
  if (row < 0 || row_count(driver) >= kMaxDriverRows) return;
  move_to_driver(dialog, row);
  fit_columns(driver);
  fit_columns(available);
  if (row_count(available) == 0)
    SetFocus(item(dialog, IDOK));
  else
    focus_row(dialog, available, row);
  update_states(dialog, s);
}

void on_add_all(HWND dialog, ProfileDialog& s) {
  HWND available = item(dialog, IDC_PROFILE_AVAILABLE), driver = item(dialog, IDC_PROFILE_DRIVER);
  // It is all or nothing: if the available rows do not all fit, none is moved. Otherwise row 0 is
  // moved again and again, because each move brings the next row up to index 0.
  if (row_count(driver) + row_count(available) > kMaxDriverRows) return;
  // Drawing is held back while each move changes both lists. Turning it on again does not repaint
  // what was missed, so both lists are invalidated afterwards.
  SendMessageW(available, WM_SETREDRAW, FALSE, 0);
  SendMessageW(driver, WM_SETREDRAW, FALSE, 0);
  while (row_count(available) > 0) move_to_driver(dialog, 0);
  SendMessageW(available, WM_SETREDRAW, TRUE, 0);
  SendMessageW(driver, WM_SETREDRAW, TRUE, 0);
  fit_columns(driver);
  fit_columns(available);
  InvalidateRect(available, nullptr, TRUE);
  InvalidateRect(driver, nullptr, TRUE);
  SetFocus(item(dialog, IDOK));
  update_states(dialog, s);
}

void on_remove(HWND dialog, ProfileDialog& s) {
  HWND available = item(dialog, IDC_PROFILE_AVAILABLE), driver = item(dialog, IDC_PROFILE_DRIVER);
  clear_selection(available);
  const int row = selected_row(driver);
  if (row < 0) return;
  const std::u16string file = cell(driver, row, 0), profile = cell(driver, row, 1), location = cell(driver, row, 2);
  // The question shows the file and profile names. Any answer but Yes, a box that could not be
  // shown included, leaves the row in place.
  if (MsgStrBoxStr(dialog, 5, 6, 325, MB_YESNO | MB_ICONQUESTION, file.c_str(), profile.c_str()) != IDYES) return;
  const LPARAM data = data_of(driver, row);
  SendMessageW(driver, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  s.filling = true;
  SetDlgItemTextW(dialog, IDC_PROFILE_FILE_EDIT, u"");
  SetDlgItemTextW(dialog, IDC_PROF_EDIT, u"");
  s.filling = false;
  // A profile the printer holds becomes available again. A row made by hand exists nowhere else
  // and is gone.
  if (printer_row(data)) {
    const int at = append_row(available, file, profile, location, data);
    if (at >= 0) {
      set_selected(available, at, true);
      SendMessageW(available, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
    }
    fit_columns(available);
  }
  fit_columns(driver);
  focus_row(dialog, driver, row);
  update_states(dialog, s);
}

void on_new(HWND dialog, ProfileDialog& s) {
  HWND driver = item(dialog, IDC_PROFILE_DRIVER);
  if (row_count(driver) >= kMaxDriverRows) return;
  const OEMDEV* record = Sheet_GetOEMDev(s.sheet);
  // The record holds the model's default location while the dialog is open, because on_init put it
  // there.
  const DWORD id = record ? record->dwProfSrcType.get() : 0;
  select_location(dialog, id);
  clear_selection(driver);
  const int at = append_row(driver, u"", u"", location_name(id), row_data(false, id));
  if (at < 0) return;
  set_selected(driver, at, true);
  SendMessageW(driver, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
  // The new row has an empty file name and so fails the check, which turns off the lists, the tabs
  // and OK until a valid name is typed. Selecting the row has already enabled the edits.
  check_edit(dialog, s);
  SetFocus(item(dialog, IDC_PROFILE_FILE_EDIT));
  hint_panel::DispHintControl(dialog, s.sheet, kEditHints);
}

// A driver row became selected: its texts into the edits.
void on_driver_selected(HWND dialog, ProfileDialog& s, int row) {
  HWND driver = item(dialog, IDC_PROFILE_DRIVER);
  s.filling = true;
  SetDlgItemTextW(dialog, IDC_PROFILE_FILE_EDIT, cell(driver, row, 0).c_str());
  SetDlgItemTextW(dialog, IDC_PROF_EDIT, cell(driver, row, 1).c_str());
  s.filling = false;
  const std::u16string location = cell(driver, row, 2);
  HWND combo = item(dialog, IDC_PROFILE_LOCATION);
  int match = -1;
  const auto n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // The location is found by the text in the cell, without case. With no match the index stays -1
  // and the combo box shows no choice, though the row keeps its own text and id.
  for (int i = 0; i < n && match < 0; ++i) {
    char16_t text[64] = {};
    // Fetching an entry's text takes no buffer size, so its length is checked first. 63 characters
    // and the terminator fit the 64 places; longer entries are passed over.
    if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(std::size(text))) continue;
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (lstrcmpiW(text, location.c_str()) == 0) match = i;
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(match), 0);
  update_states(dialog, s);
}

void on_edit_changed(HWND dialog, ProfileDialog& s, int edit) {
  if (s.filling) return;
  HWND driver = item(dialog, IDC_PROFILE_DRIVER);
  const int row = selected_row(driver);
  if (row < 0) return;
  // What is typed goes straight into the selected row, so StoreDriverProfiles needs to read
  // nothing but the list.
  set_cell(driver, row, edit == IDC_PROFILE_FILE_EDIT ? 0 : 1, control_text(dialog, edit, kNameChars));
  fit_columns(driver);
  clear_selection(item(dialog, IDC_PROFILE_AVAILABLE));
  // The check has to come last. Writing the cell and clearing the selection both bring item
  // notices that run update_states, which would enable the buttons again for an invalid name.
  check_edit(dialog, s);
}

void on_location_chosen(HWND dialog, ProfileDialog& s) {
  HWND driver = item(dialog, IDC_PROFILE_DRIVER), combo = item(dialog, IDC_PROFILE_LOCATION);
  const int row = selected_row(driver);
  const auto at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // Needs both a selected row and a chosen entry, and without either one nothing changes.
  if (row < 0 || at < 0) return;
  const auto id = static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  set_cell(driver, row, 2, location_name(id));
  // The text and the id are changed together, and the printer mark is kept. A row made by hand at
  // location 3 has data 6; choosing location 5 makes it 10.
  set_data(driver, row, row_data(printer_row(data_of(driver, row)), id));
  clear_selection(item(dialog, IDC_PROFILE_AVAILABLE));
  check_edit(dialog, s);
}

// The working lists replace the sheet's cached RGB source and destination
// lists, which are written to the user's registry.
bool on_ok(HWND dialog, ProfileDialog& s) {
  PageWorkData* w = Sheet_GetWorkData(s.sheet);
  if (!w) return false;
  // Stores the tab on show. Rows edited on the other tab were stored when the user left it.
  StoreDriverProfiles(dialog, s);
  // Copies one working list over the cached one, which is allocated first if the sheet had none.
  // If that fails, the count is set to 0 so that nobody reads through the null list. The whole
  // array is cleared before copying, which leaves no old rows behind the new count.
  const auto take = [](PrnProfileInfo*& cached, DWORD& cached_count, const PrnProfileInfo* work, DWORD work_count) {
    if (!cached) hold_rows(cached, make_held_rows<PrnProfileInfo>(kProfileListRows));
    if (!cached) {
      cached_count = 0;
      return;
    }
    const DWORD n = work ? std::min(work_count, kProfileListRows) : 0;
    std::fill_n(cached, kProfileListRows, PrnProfileInfo{});
    if (n) std::copy_n(work, n, cached);
    cached_count = n;
  };
  take(w->pRgbProfiles, w->cRgbProfiles, w->pWorkRgbProfiles, w->cWorkRgbProfiles);
  take(w->pDestProfiles, w->cDestProfiles, w->pWorkDestProfiles, w->cWorkDestProfiles);
  HANDLE printer = Sheet_GetPrinter(s.sheet);
  // An empty list is written too, with a count of 0, so removing every profile lasts beyond this
  // dialog.
  if (w->pRgbProfiles) WriteRGBSourceProfList(printer, {w->pRgbProfiles, w->cRgbProfiles});
  if (w->pDestProfiles) WriteDestinationProfList(printer, {w->pDestProfiles, w->cDestProfiles});
  return true;
}

void on_cancel(const ProfileDialog& s) {
  if (OEMDEV* record = Sheet_GetOEMDev(s.sheet)) record->dwProfSrcType = s.saved_src_type;
}

void on_command(HWND dialog, ProfileDialog& s, int id, int code) {
  switch (id) {
    case IDC_ADD_SEL:
      if (code == BN_CLICKED) on_add_selected(dialog, s);
      return;
    case IDC_PROFILE_ADD_ALL:
      if (code == BN_CLICKED) on_add_all(dialog, s);
      return;
    case IDC_PROFILE_REMOVE:
      if (code == BN_CLICKED) on_remove(dialog, s);
      return;
    case IDC_PROFILE_NEW:
      if (code == BN_CLICKED) on_new(dialog, s);
      return;
    case IDC_PROFILE_FILE_EDIT:
    case IDC_PROF_EDIT:
      // The typed text is checked at the update notice, which comes before the edit redraws. The
      // change notice that follows copies the text into the row.
      if (code == EN_UPDATE && !s.filling) edit_rule::CheckTyping(dialog, id, kNameChars);
      if (code == EN_CHANGE) on_edit_changed(dialog, s, id);
      return;
    case IDC_PROFILE_LOCATION:
      if (code == CBN_SELCHANGE) on_location_chosen(dialog, s);
      return;
    default:
      // Cancel puts back the location the dialog changed as it opened.
      settings_dialog::Tail(
          dialog, id, code, settings_dialog::kNoDefault, kHelpContext, [] {}, [&] { return on_ok(dialog, s); },
          [&] { on_cancel(s); });
      return;
  }
}

INT_PTR on_notify(HWND dialog, ProfileDialog& s, const NMHDR& n, LPARAM lparam) {
  if (n.idFrom == static_cast<UINT_PTR>(IDC_PROFILE_TAB)) {
    if (n.code == TCN_SELCHANGING) {
      // The tab may not be left while the edited row is invalid. The rows are stored at this point
      // because s.tab still names the tab they belong to.
      const BOOL refuse = ValidateProfileEdit(dialog) ? FALSE : TRUE;
      if (!refuse) StoreDriverProfiles(dialog, s);
      // A dialog procedure hands back a notification's result through this slot, and TRUE in it
      // keeps the present tab.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, refuse);
      return TRUE;
    }
    if (n.code == TCN_SELCHANGE) {
      // The control gives -1 when no tab is selected, which is taken as tab 0.
      s.tab = std::max(0, static_cast<int>(SendDlgItemMessageW(dialog, IDC_PROFILE_TAB, TCM_GETCURSEL, 0, 0)));
      fill_available(dialog, s);
      fill_driver(dialog, s);
      SetFocus(dialog);
      update_states(dialog, s);
    }
    return FALSE;
  }
  if (n.code != LVN_ITEMCHANGED) return FALSE;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
  if (n.idFrom == static_cast<UINT_PTR>(IDC_PROFILE_DRIVER)) {
    // Only a row that has just become selected loads the edits. Other changes, such as a lost
    // selection or a new cell text, refresh the control states; reloading the edits on those would
    // disturb the typing.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
      on_driver_selected(dialog, s, change->iItem);
    else
      update_states(dialog, s);
  } else if (n.idFrom == static_cast<UINT_PTR>(IDC_PROFILE_AVAILABLE)) {
    update_states(dialog, s);
  }
  return FALSE;
}

void draw_row(HWND dialog, const ProfileDialog& s, const DRAWITEMSTRUCT& d) {
  HWND list = d.hwndItem;
  // An item number of -1 means there is no row to draw, as in an empty list.
  if (d.itemID == static_cast<UINT>(-1)) return;
  const bool enabled = IsWindowEnabled(list) != FALSE;
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  const int back = selected ? (enabled ? COLOR_HIGHLIGHT : COLOR_INACTIVECAPTION) : (enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  RECT client{};
  GetClientRect(list, &client);
  RECT row = d.rcItem;
  // The background reaches the right edge of the list even when the columns end before it.
  row.right = std::max(row.right, client.right);
  UniqueHBrush brush(CreateSolidBrush(GetSysColor(back)));
  FillRect(d.hDC, &row, brush.get());
  const int id = static_cast<int>(d.CtlID);
  // Every row of the available list comes from the printer, so its mark is not asked for; in the
  // driver list the mark decides.
  const bool icon = id == IDC_PROFILE_AVAILABLE || printer_row(data_of(list, static_cast<int>(d.itemID)));
  // The icon is centred in the row's height: a row of 20 pixels puts it (20 - 16) / 2 = 2 pixels
  // down.
  if (icon && s.images)
    ImageList_Draw(s.images.get(), 0, d.hDC, d.rcItem.left, d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - kIconSide) / 2,
                   ILD_TRANSPARENT);
  SetTextColor(d.hDC, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int old_mode = SetBkMode(d.hDC, TRANSPARENT);
  const int indent = LOWORD(GetDialogBaseUnits()) / 4;
  int left = d.rcItem.left;
  for (int c = 0; c < 3; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    // Column 0 leaves room for the icon in every row, so the names line up whether or not an icon
    // is drawn. With an indent of 2, its text starts 16 + 2 = 18 pixels from the row's left edge.
    RECT area{left + (c == 0 ? kIconSide : 0) + indent, d.rcItem.top, left + width, d.rcItem.bottom};
    const std::u16string text = cell(list, static_cast<int>(d.itemID), c);
    DrawTextW(d.hDC, text.c_str(), -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    left += width;
  }
  SetBkMode(d.hDC, old_mode);
  if ((d.itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(d.hDC, &row);
  (void)dialog;
}

bool draw(HWND dialog, ProfileDialog& s, const DRAWITEMSTRUCT& d) {
  if (d.CtlID == static_cast<UINT>(IDC_PROFILE_STOP_ICON))
    return DrawStopInfoIcon(dialog, IDC_PROFILE_STOP_ICON, &d, stop_icon_table());
  if (d.CtlID == static_cast<UINT>(IDC_HINT_ICON)) {
    DrawHintIcon(d);
    return true;
  }
  if (d.CtlID != static_cast<UINT>(IDC_PROFILE_AVAILABLE) && d.CtlID != static_cast<UINT>(IDC_PROFILE_DRIVER))
    return false;
  draw_row(dialog, s, d);
  return true;
}

// The lists ask while they are made, before the dialog has its state.
UINT row_height(const MEASUREITEMSTRUCT& m) {
  // Any control other than the two lists gets 0.
  return m.CtlID == static_cast<UINT>(IDC_PROFILE_AVAILABLE) || m.CtlID == static_cast<UINT>(IDC_PROFILE_DRIVER)
             ? kRowHeight
             : 0;
}

INT_PTR other(HWND dialog, ProfileDialog& s, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<const NMHDR*>(lparam);
  return n ? on_notify(dialog, s, *n, lparam) : FALSE;
}

constexpr settings_dialog::Procedure<ProfileDialog> kProcedure{
    .hook = kManageProfileTemplate, .preproc = true, .init = on_init, .measure = row_height, .command = on_command,
    .draw = draw, .help = kHelpMap, .other = other};

}  // namespace

// Decides whether the selected driver row can be kept, and is asked after each edit and before the
// tab changes. It reads the file name from the edit, not from the row's cell.
bool ValidateProfileEdit(HWND dialog) {
  HWND driver = item(dialog, IDC_PROFILE_DRIVER);
  // With no driver row selected nothing is being edited, so the empty edits count as valid.
  // Otherwise an untouched dialog could not change tabs.
  if (!driver || selected_row(driver) < 0) return true;
  const std::u16string name = control_text(dialog, IDC_PROFILE_FILE_EDIT, kNameChars);
  if (name.empty()) return false;
  if (!CheckDupProfileFileName(dialog)) return false;
  const ModelInfo* model = uiproc_model_info();
  // When the model's setting is 2, the name must also fit the 8.3 form: "colour.icc" does, while
  // "longprofile.icc" has 11 characters before the dot. Without a model this test is left out.
  if (model && model->fsColorProfile_FileName == 2 && !IsValid83FileName(name.c_str())) return false;
  return true;
}

INT_PTR ManageProfileDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}
