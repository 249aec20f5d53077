// The profile page of the colour adjustment set (template 189): the RGB
// source and destination profiles of the object being edited, from the
// model's built-in profiles and the printer's own.
#include "balloons.h"
#include "colour_adjust_frame.h"
#include "constraint_engine.h"
#include "constraint_eval.h"
#include "constraint_items.h"
#include "control_ids.h"
#include "devproc_binding.h"
#include "dlg_preproc.h"
#include "hint_panel.h"
#include "option_combo.h"
#include "option_name_row.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_tables.h"
#include "uiproc_tables.h"

#include <common/records/option_rows.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace {

// Fills the page's combo boxes with built-in and printer profiles and keeps a profile's number and
// its record in step in the sheet's OEMDEV. The window procedure near the end routes the messages:
// a refresh fills the lists and then selects the stored values, a user's choice runs through a
// change cycle that can put it back, and an apply writes the selections out again. Lists must be
// filled before an item is read, because fill_list leaves in the work area the count that tells
// row pointers from printer numbers. Edits made on the page reach the OEMDEV in per-object mode;
// the simulation controls take part in all of this although they are kept hidden.
constexpr int kStops[] = {IDC_SIM_STOP, IDC_RGB_STOP, IDC_DEST_STOP, IDC_PAPER_STOP, IDC_GRAY_STOP};
// The page offers source and destination profiles only.
constexpr int kSimulationBlock[] = {IDC_SEPARATOR,   IDC_SIM_STOP,  IDC_SIM_LABEL,  IDC_SIM_LIST, IDC_PAPER_STOP,
                                    IDC_PAPER_CHECK, IDC_GRAY_STOP, IDC_GRAY_LABEL, IDC_GRAY_LIST};
// Handed to ColAdj_DisableAll when the document cannot be edited. A new input control has to be
// added here too, or it would stay usable in that state.
constexpr int kInputs[] = {IDC_RGB_LABEL, IDC_RGB_LIST,    IDC_DEST_LABEL, IDC_DEST_LIST, IDC_SIM_LABEL,
                           IDC_SIM_LIST,  IDC_PAPER_CHECK, IDC_GRAY_LABEL, IDC_GRAY_LIST, IDC_DEFAULT};
// The owner-drawn lists for which WM_MEASUREITEM gets a height.
constexpr int kCombos[] = {IDC_RGB_LIST, IDC_DEST_LIST, IDC_SIM_LIST, IDC_GRAY_LIST};

// A label and its list share one help topic; the pair of zeros closes the table.
constexpr HelpIdPair kHelp[] = {{IDC_RGB_LABEL, 6330},
                                {IDC_RGB_LIST, 6330},
                                {IDC_DEST_LABEL, 6331},
                                {IDC_DEST_LIST, 6331},
                                {IDC_SIM_LABEL, 6332},
                                {IDC_SIM_LIST, 6332},
                                {IDC_PAPER_CHECK, 6333},
                                {IDC_GRAY_LABEL, 6334},
                                {IDC_GRAY_LIST, 6334},
                                {IDC_DEFAULT, 9510},
                                {0, 0}};

// The enumerator values index kLists in list_of, so both must keep the same order.
enum class Kind { Rgb, Dest, Sim };

// A profile list: its control, built-in rows, the first number of the
// printer's profiles, the sheet's list of them and the work area's count of
// built-in items.
struct ProfileList {
  Kind kind;
  int control;
  std::span<const ProfileOptionItem> rows;
  // Values from this number up mean a printer profile, values below it a built-in row. With 256,
  // value 258 is the printer's row 2, counted from 0.
  int first_printer_number;
  std::span<const PrnProfileInfo> (*printer)(SheetHandle);
  // A pointer to member, so that one set of functions can serve the three counters in the work
  // area.
  DWORD PageWorkData::*builtin;
};

// The table is static, so the returned reference stays valid for the whole run; change_profile
// relies on this when its callbacks capture the list by reference.
const ProfileList& list_of(Kind kind) {
  static const ProfileList kLists[] = {
      {Kind::Rgb, IDC_RGB_LIST, option_name::ColAdj_RGBProf, 256, Sheet_RgbProfiles, &PageWorkData::cColAdjRgbBuiltin},
      {Kind::Dest, IDC_DEST_LIST, option_name::ColAdj_DestinationProf, 128, Sheet_DestProfiles,
       &PageWorkData::cColAdjDestBuiltin},
      {Kind::Sim, IDC_SIM_LIST, option_name::ColAdj_SimulationProf, 128, Sheet_SimProfiles,
       &PageWorkData::cColAdjSimBuiltin},
  };
  return kLists[static_cast<size_t>(kind)];
}

// An option table is closed by a row with an empty keyword, so walks over the rows must stop there
// and not treat it as a choice.
bool ends(const ProfileOptionItem& row) { return row.item.szKeyword[0] == '\0'; }

std::u16string display_of(const ProfileOptionItem& row) {
  return read_wide_field(std::span<const Le<char16_t>>(row.item.szDisplay));
}

// Hidden rows are found as well, unlike in fill_list, so a stored value whose row is not offered
// still gets its profile name. Returns null when no row has the value.
const ProfileOptionItem* builtin_row(const ProfileList& list, int value) {
  for (const ProfileOptionItem& row : list.rows) {
    if (ends(row)) break;
    if (row.item.nValue.get() == value) return &row;
  }
  return nullptr;
}

// The value and record fields of an object (1 photo, 2 figure, else text).
struct ProfileField {
  Le<int16_t>* value;
  ProfileEntry* record;
};
// Hands out pointers into the given OEMDEV, valid as long as that structure is. The simulation
// profile has a single field pair, so the object number makes no difference for it.
ProfileField field_of(OEMDEV& r, Kind kind, int object) {
  switch (kind) {
    case Kind::Rgb:
      if (object == 1) return {&r.nImageRGBColor, &r.ImageRGBSc};
      if (object == 2) return {&r.nGraphicsRGBColor, &r.GraphRGBSc};
      return {&r.nCharRGBColor, &r.CharRGBSc};
    case Kind::Dest:
      if (object == 1) return {&r.nImageDestColor, &r.ImageDestSc};
      if (object == 2) return {&r.nGraphDestColor, &r.GraphDestSc};
      return {&r.nCharDestColor, &r.CharDestSc};
    case Kind::Sim: break;
  }
  return {&r.nSimProfileMode, &r.SimProfile};
}

// Writes a value and rebuilds its record: the printer's row for a printer
// number (an empty record when the sheet's list has no such row), else the
// built-in row's display text as the profile name.
void store_profile(SheetHandle sheet, Kind kind, int object, int value) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  const ProfileList& list = list_of(kind);
  const ProfileField f = field_of(*r, kind, object);
  f.value->set(static_cast<int16_t>(value));
  // Clearing first means that a value without a matching row leaves an empty record, not the name
  // of the profile chosen before.
  std::memset(static_cast<void*>(f.record), 0, sizeof *f.record);
  if (value >= list.first_printer_number) {
    const auto rows = list.printer(sheet);
    const size_t at = static_cast<size_t>(value - list.first_printer_number);
    // The number may outlive the printer's list: with 256 as first number and two rows, value 258
    // gives index 2, which fails the test. The value stays 258 and the record stays empty.
    if (at < rows.size()) *f.record = rows[at];
    return;
  }
  if (const ProfileOptionItem* row = builtin_row(list, value)) {
    std::u16string name = display_of(*row);
    // Cut to one character less than the field, which leaves room for the terminating zero.
    if (name.size() > std::size(f.record->szProfileName) - 1) name.resize(std::size(f.record->szProfileName) - 1);
    write_wide_field(f.record->szProfileName, name);
  }
}

// Match types other than 1 and 2 count as text, so the result is always 0, 1 or 2.
int object_of(const OEMDEV& r) {
  const int type = r.ColorAdjustMFP.nMatchType;
  return type == 1 || type == 2 ? type : 0;
}

PageWorkData* work_of(SheetHandle sheet) { return Sheet_GetWorkData(sheet); }

// Counts the built-in items really in the combo, not the rows of the table, since hidden rows are
// left out.
size_t builtin_count(SheetHandle sheet, const ProfileList& list) {
  const PageWorkData* work = work_of(sheet);
  return work ? work->*list.builtin : 0;
}

// An item's value: its built-in row's value, or its printer number.
std::optional<int> item_value(HWND page, SheetHandle sheet, const ProfileList& list, int index) {
  HWND combo = GetDlgItem(page, list.control);
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  if (index < 0 || index >= count) return std::nullopt;
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (static_cast<size_t>(index) < builtin_count(sheet, list))
    return data ? std::optional<int>(reinterpret_cast<const ProfileOptionItem*>(data)->item.nValue.get()) : std::nullopt;
  return static_cast<int>(data);
}

void fill_list(HWND page, SheetHandle sheet, const ProfileList& list) {
  HWND combo = GetDlgItem(page, list.control);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  DWORD builtin = 0;
  for (const ProfileOptionItem& row : list.rows) {
    if (ends(row)) break;
    // Skipping hidden rows makes item indexes differ from row indexes: if row 1 is hidden, row 2
    // becomes item 1. That is why the item keeps a pointer to its row.
    if (row.bHidden) continue;
    const std::u16string text = display_of(row);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0) continue;
    // The combo keeps the address of the table row, not a copy, so the option tables must outlive
    // the list's contents.
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
    // Counted after a successful add, so the total matches the items in the combo even if one
    // could not be added.
    ++builtin;
  }
  // Stored before the standby return below, because item_value and draw need the count in that
  // case too.
  if (PageWorkData* work = work_of(sheet)) work->*list.builtin = builtin;
  // On standby the list holds the built-in profiles alone.
  if (Sheet_IsStandby(sheet)) return;
  const auto rows = list.printer(sheet);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::u16string text;
    FormatProfileDisplayName(rows[i], uiproc_model_info(), text);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0)
      SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                   static_cast<LPARAM>(list.first_printer_number + static_cast<int>(i)));
  }
}

// The item of the field's value in per-object mode (none: the first item,
// stored as if chosen); the first item in all-objects mode; nothing
// otherwise.
void select_current(HWND page, SheetHandle sheet, const ProfileList& list) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  HWND combo = GetDlgItem(page, list.control);
  // Cleared first, so that the early returns below leave the list without a selection.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (!r) return;
  const int mode = r->ColorAdjustMFP.nMatchSettings;
  if (mode == 0) {
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return;
  }
  if (mode != 1) return;
  const int value = field_of(*r, list.kind, object_of(*r)).value->get();
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (item_value(page, sheet, list, i) == value) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // Storing the first item keeps the record equal to what the list shows. An empty list has no
  // item 0, and the field is then left alone.
  if (const auto first = item_value(page, sheet, list, 0)) store_profile(sheet, list.kind, object_of(*r), *first);
}

// Follows the same three modes as select_current, but on an ordinary option combo whose value has
// no profile record to rebuild.
void select_gray(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  SendDlgItemMessageW(page, IDC_GRAY_LIST, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (!r) return;
  const int mode = r->ColorAdjustMFP.nMatchSettings;
  if (mode == 0) {
    SendDlgItemMessageW(page, IDC_GRAY_LIST, CB_SETCURSEL, 0, 0);
    return;
  }
  // The test order matters: SelectOptionValue runs in per-object mode alone, and a successful
  // selection ends the function. What remains below is the case of a stored value that is not in
  // the list.
  if (mode != 1 || SelectOptionValue(page, IDC_GRAY_LIST, r->nSimCMYKGray.get())) return;
  SendDlgItemMessageW(page, IDC_GRAY_LIST, CB_SETCURSEL, 0, 0);
  if (const OptionItem* row = SelectedOptionRow(page, IDC_GRAY_LIST))
    r->nSimCMYKGray.set(static_cast<int16_t>(row->head.nValue));
}

// Brings the controls in line with the OEMDEV. Without an OEMDEV the lists end up with no
// selection and the paper box unchecked.
void select_all(HWND page, SheetHandle sheet) {
  for (Kind kind : {Kind::Rgb, Kind::Dest, Kind::Sim}) select_current(page, sheet, list_of(kind));
  select_gray(page, sheet);
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  CheckDlgButton(page, IDC_PAPER_CHECK, r && r->bMatchPaperColor ? BST_CHECKED : BST_UNCHECKED);
}

// The answer to ColAdjMsg_Refresh. The lists are filled before select_all, which finds the stored
// value by comparing it with the items' data.
void refresh(HWND page, SheetHandle sheet) {
  ColAdj_SetTexts(page, kColAdjProfilePage);
  hint_panel::DispHintControl(page, sheet, kColAdjProfilePage);
  for (Kind kind : {Kind::Rgb, Kind::Dest, Kind::Sim}) fill_list(page, sheet, list_of(kind));
  FillOptionCombo(page, IDC_GRAY_LIST, option_name::ColAdj_Simu_CMYKGray);
  select_all(page, sheet);
}

// Match settings 1 is the mode in which the page's values can be changed; a missing OEMDEV counts
// as not per-object.
bool per_object(SheetHandle sheet) {
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  return r && r->ColorAdjustMFP.nMatchSettings == 1;
}

// The page's changes show no hints.
ChangeOptions change_options(HWND page, SheetHandle sheet) {
  ChangeOptions options = ColAdj_ChangeOptions(page, sheet);
  options.bHints = false;
  return options;
}

// A choice, per-object mode only: value and record kept, the new choice
// stored and checked, both put back on a refusal.
void change_profile(HWND page, SheetHandle sheet, const ProfileList& list) {
  // The record still holds the old choice at this point while the combo already shows the new one;
  // the cycle below depends on that difference.
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const int at = static_cast<int>(SendDlgItemMessageW(page, list.control, CB_GETCURSEL, 0, 0));
  const auto value = item_value(page, sheet, list, at);
  if (!r || !value) return;
  const int object = object_of(*r);
  const ProfileField f = field_of(*r, list.kind, object);
  // The chosen value and the old record are captured by copy before the cycle starts. The cycle
  // itself carries just a number, so the old record has to travel in the undo callback, which puts
  // it back as it was without looking the profile up again. It then reselects, since the combo
  // still shows the refused choice.
  const ChangeField cycle{[f] { return static_cast<int64_t>(f.value->get()); },
                          [sheet, &list, object, chosen = *value] { store_profile(sheet, list.kind, object, chosen); },
                          [f, old_record = *f.record, page, sheet, &list](int64_t old_value) {
                            f.value->set(static_cast<int16_t>(old_value));
                            *f.record = old_record;
                            select_current(page, sheet, list);
                          }};
  RunChangeCycle(page, kColAdjProfilePage, static_cast<WORD>(list.control), cycle, change_options(page, sheet));
}

// Handles the two settings without a profile record. A control other than the paper check is taken
// to be the gray list, which is what on_command passes.
void change_plain(HWND page, SheetHandle sheet, int control) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return;
  if (control == IDC_PAPER_CHECK) {
    const ChangeField cycle{
        [r] { return static_cast<int64_t>(r->bMatchPaperColor); },
        [r, page] { r->bMatchPaperColor = IsDlgButtonChecked(page, IDC_PAPER_CHECK) == BST_CHECKED ? 1 : 0; },
        [r, page](int64_t old) {
          r->bMatchPaperColor = static_cast<BYTE>(old);
          // The box already shows the new state, so undoing the field alone would leave the two
          // different.
          CheckDlgButton(page, IDC_PAPER_CHECK, old ? BST_CHECKED : BST_UNCHECKED);
        }};
    RunChangeCycle(page, kColAdjProfilePage, IDC_PAPER_CHECK, cycle, change_options(page, sheet));
    return;
  }
  const ChangeField cycle{[r] { return static_cast<int64_t>(r->nSimCMYKGray.get()); },
                          [r, page] {
                            const OptionItem* row = SelectedOptionRow(page, IDC_GRAY_LIST);
                            // With nothing selected the field is left untouched and the callback
                            // reports that no value was stored.
                            if (!row) return false;
                            r->nSimCMYKGray.set(static_cast<int16_t>(row->head.nValue));
                            return true;
                          },
                          [r, page](int64_t old) {
                            r->nSimCMYKGray.set(static_cast<int16_t>(old));
                            SelectOptionValue(page, IDC_GRAY_LIST, static_cast<int32_t>(old));
                          }};
  RunChangeCycle(page, kColAdjProfilePage, IDC_GRAY_LIST, cycle, change_options(page, sheet));
}

// Puts the object's three profiles, the paper check and the gray setting back to the model's
// defaults. Outside per-object mode no default is copied; the controls are still reselected and
// the page states updated.
void on_default(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const OEMDEV* def = Sheet_GetDefaultOEMDev(sheet, uiproc_model_info());
  bool changed = false;
  if (r && def && per_object(sheet)) {
    const int selected = ColAdj_SelectedObject(GetParent(page));
    const int object = selected == 0 || selected == 1 ? selected : 2;
    // A copy, because field_of takes a modifiable OEMDEV and the sheet's defaults are const.
    OEMDEV defaults = *def;
    for (Kind kind : {Kind::Rgb, Kind::Dest, Kind::Sim}) {
      const int wanted = field_of(defaults, kind, object).value->get();
      if (field_of(*r, kind, object).value->get() == wanted) continue;
      // Goes through store_profile, not a plain assignment, so the profile record is rebuilt for
      // the default value and does not keep the previous profile's name.
      store_profile(sheet, kind, object, wanted);
      changed = true;
    }
    if (r->bMatchPaperColor != defaults.bMatchPaperColor) {
      r->bMatchPaperColor = defaults.bMatchPaperColor;
      changed = true;
    }
    if (r->nSimCMYKGray.get() != defaults.nSimCMYKGray.get()) {
      r->nSimCMYKGray = defaults.nSimCMYKGray;
      changed = true;
    }
  }
  select_all(page, sheet);
  if (changed) {
    // Constraints run after all the fields are set, so they see the complete set of defaults and
    // not a half-changed one. They are skipped when nothing differed.
    DoConstraints(0, page, ColAdj_ToolTip(page), 0, -1);
    ColAdj_MarkChanged(page, sheet);
  }
  ColAdj_UpdatePageStates(GetParent(page), sheet);
}

// Copies the controls back into the OEMDEV in per-object mode. In other modes the lists show their
// first item merely as a display, and storing that would overwrite the object's own settings.
void apply(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r || !per_object(sheet)) return;
  const int object = object_of(*r);
  for (Kind kind : {Kind::Rgb, Kind::Dest, Kind::Sim}) {
    const ProfileList& list = list_of(kind);
    const int at = static_cast<int>(SendDlgItemMessageW(page, list.control, CB_GETCURSEL, 0, 0));
    // A list without a selection gives no value and leaves its field as it was.
    if (const auto value = item_value(page, sheet, list, at)) store_profile(sheet, kind, object, *value);
  }
  r->bMatchPaperColor = IsDlgButtonChecked(page, IDC_PAPER_CHECK) == BST_CHECKED ? 1 : 0;
  if (const OptionItem* row = SelectedOptionRow(page, IDC_GRAY_LIST))
    r->nSimCMYKGray.set(static_cast<int16_t>(row->head.nValue));
}

// Sorts the notifications: the default button, a finished list choice and a click on the paper
// box. Others are dropped without effect.
void on_command(HWND page, SheetHandle sheet, int id, int code) {
  if (id == IDC_DEFAULT) {
    if (code == BN_CLICKED) on_default(page, sheet);
    return;
  }
  const bool list_choice =
      code == CBN_SELENDOK && (id == IDC_RGB_LIST || id == IDC_DEST_LIST || id == IDC_SIM_LIST || id == IDC_GRAY_LIST);
  const bool check = id == IDC_PAPER_CHECK && code == BN_CLICKED;
  if (!list_choice && !check) return;
  // In other modes the choice is not stored, but the page states are still updated below.
  if (per_object(sheet)) {
    if (id == IDC_RGB_LIST) change_profile(page, sheet, list_of(Kind::Rgb));
    else if (id == IDC_DEST_LIST) change_profile(page, sheet, list_of(Kind::Dest));
    else if (id == IDC_SIM_LIST) change_profile(page, sheet, list_of(Kind::Sim));
    else change_plain(page, sheet, id);
  }
  ColAdj_UpdatePageStates(GetParent(page), sheet);
}

// The background is painted before the icon and text, which would otherwise be covered.
void draw_text_item(const DRAWITEMSTRUCT& item, int icon, const std::u16string& text) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    DrawItemIconText(&item, icon, text.c_str());
  });
}

// Tells the window procedure whether the control was one of the page's own; false makes
// WM_DRAWITEM answer FALSE.
bool draw(HWND page, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  for (int stop : kStops)
    if (id == stop) return DrawStopInfoIcon(page, id, &item, stop_icon_table());
  if (id == IDC_GRAY_LIST) {
    ColAdj_DrawOptionItem(item);
    return true;
  }
  for (Kind kind : {Kind::Rgb, Kind::Dest, Kind::Sim}) {
    const ProfileList& list = list_of(kind);
    if (id != list.control) continue;
    const SheetHandle sheet = ColAdj_PageSheet(page);
    const int index = static_cast<int>(item.itemID);
    // Windows passes an itemID of -1 for a combo with no item to draw. It becomes a negative
    // index, takes this branch and is drawn as empty text, so the item data is not read as a row
    // pointer.
    if (index < 0 || static_cast<size_t>(index) >= builtin_count(sheet, list)) {
      // A printer's profile: its listed text, without icon.
      std::u16string text;
      const auto rows = list.printer(sheet);
      // Turns the printer number back into a row index: 258 less 256 is row 2. A number below the
      // first wraps round to a huge unsigned value and fails the size test that follows.
      const size_t at = static_cast<size_t>(item.itemData) - static_cast<size_t>(list.first_printer_number);
      if (index >= 0 && at < rows.size()) FormatProfileDisplayName(rows[at], uiproc_model_info(), text);
      draw_text_item(item, 0, text);
      return true;
    }
    const auto* row = reinterpret_cast<const ProfileOptionItem*>(item.itemData);
    // The row's icon appears when the constraint items rule its value out for this control;
    // otherwise the item is drawn with icon 0.
    const bool ruled_out = row && IsControlOptionDisabled(uiproc_tables().constraint_items.get(), id,
                                                          row->item.nValue.get());
    draw_text_item(item, ruled_out ? row->item.wIconId.get() : 0, row ? display_of(*row) : std::u16string());
    return true;
  }
  return false;
}

}  // namespace

void ColAdj_StoreRgbProfile(SheetHandle sheet, int object, int value) { store_profile(sheet, Kind::Rgb, object, value); }
void ColAdj_StoreDestProfile(SheetHandle sheet, int object, int value) {
  store_profile(sheet, Kind::Dest, object, value);
}
// The 0 is a filler for the object, which field_of does not look at for the simulation profile.
void ColAdj_StoreSimProfile(SheetHandle sheet, int value) { store_profile(sheet, Kind::Sim, 0, value); }

INT_PTR ColAdj_ProfileTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The device hook comes first: if it takes the message, its result is returned and none of the
  // page's own handling runs.
  if (INT_PTR result = 0; OfferToDeviceHook(kColAdjProfilePage, page, msg, wparam, lparam, &result)) return result;
  CmnDlgPreProc(page, msg, wparam, lparam);
  // Answered ahead of the sheet lookup, because Windows asks for the height of fixed owner-drawn
  // combos before WM_INITDIALOG, when the page is not yet registered.
  if (msg == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    if (!item || std::find(std::begin(kCombos), std::end(kCombos), static_cast<int>(item->CtlID)) == std::end(kCombos))
      return FALSE;
    item->itemHeight = 16;
    return TRUE;
  }
  if (msg == WM_INITDIALOG) {
    // The sheet handle arrives in lparam with this message alone; later messages get it back
    // through ColAdj_PageSheet. The lists are not filled here but on ColAdjMsg_Refresh.
    ColAdj_RegisterPage(page, reinterpret_cast<SheetHandle>(lparam), kColAdjProfilePage);
    StoreStopIconRect(page, stop_icon_table());
    for (int icon : kStops) RecreateStopIconTip(page, icon, stop_icon_table());
    DoConstraints(0, page, ColAdj_ToolTip(page), 0, -1);
    return TRUE;
  }
  const SheetHandle sheet = ColAdj_PageSheet(page);
  // Messages that arrive before the page is registered end here.
  if (!sheet) return FALSE;
  switch (msg) {
    case WM_COMMAND: on_command(page, sheet, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      return item && draw(page, *item) ? TRUE : FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(msg, wparam, lparam, kHelp);
    case ColAdjMsg_Refresh: refresh(page, sheet); return TRUE;
    case ColAdjMsg_Apply:
      apply(page, sheet);
      // A dialog procedure's return value just says that the message was handled; the sender reads
      // its answer, 1, from DWLP_MSGRESULT.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
      return TRUE;
    default: return FALSE;
  }
}

// Sets which controls are visible and enabled. The shown flag affects the stop icons alone; the
// enabling below is worked out on both showing and hiding.
void ColAdj_ShowProfilePage(HWND, SheetHandle sheet, bool shown) {
  HWND page = ColAdj_PageWindow(sheet, kColAdjProfilePage);
  if (!page) return;
  for (int stop : {IDC_RGB_STOP, IDC_DEST_STOP}) {
    // Called here outside WM_DRAWITEM, hence without a draw item.
    if (shown) DrawStopInfoIcon(page, stop, nullptr, stop_icon_table());
    else ShowWindow(GetDlgItem(page, stop), SW_HIDE);
  }
  const bool each = per_object(sheet);
  const ConstraintItemTable* items = uiproc_tables().constraint_items.get();
  // Labels follow their lists; a list stays disabled while the constraint
  // engine holds it.
  const struct {
    int label, control;
  } pairs[] = {{IDC_RGB_LABEL, IDC_RGB_LIST},
               {IDC_DEST_LABEL, IDC_DEST_LIST},
               {IDC_SIM_LABEL, IDC_SIM_LIST},
               {0, IDC_PAPER_CHECK},
               {IDC_GRAY_LABEL, IDC_GRAY_LIST}};
  for (const auto& p : pairs) {
    HWND control = GetDlgItem(page, p.control);
    // A control is enabled when three things hold: per-object mode, the visible style, and no
    // constraint fixing it.
    const bool on = each && ColAdj_HasVisibleStyle(control) && !IsCtrlFixed(kColAdjProfilePage, p.control, items);
    EnableWindow(control, on ? TRUE : FALSE);
    // The paper check has no label of its own and carries 0 in its place.
    if (p.label) EnableWindow(GetDlgItem(page, p.label), on ? TRUE : FALSE);
  }
  EnableWindow(GetDlgItem(page, IDC_DEFAULT), each ? TRUE : FALSE);
  // Repeated on each call, so the simulation controls are hidden whatever was done to them in
  // between.
  for (int id : kSimulationBlock) ShowWindow(GetDlgItem(page, id), SW_HIDE);
  // Comes last so that it overrides the enabling done above.
  if (!Sheet_CanEditDocument(sheet)) ColAdj_DisableAll(page, kInputs);
}
