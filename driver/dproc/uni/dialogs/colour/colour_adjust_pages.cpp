// The value pages of the colour adjustment set: matching (147), balance
// (148), others (149) and each object (162).
#include "balloons.h"
#include "colour_adjust_frame.h"
#include "colour_adjust_sample.h"
#include "constraint_engine.h"
#include "constraint_eval.h"
#include "constraint_items.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "dlg_preproc.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_tables.h"
#include "resource_libraries.h"
#include "text_utilities.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/option_rows.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <charconv>
#include <optional>
#include <string>

namespace {

// The one range for all slider rows: set_up_slider gives it to the track bar and spin,
// slider_value tests against it, and the range message quotes it. Its values fit the int8_t
// fields, so the casts on storing lose nothing. A wider range such as -10..10 would also need a
// higher text limit than the 2 characters set on the edits.
constexpr int kSliderMin = -9, kSliderMax = 9;
constexpr int kQualityColourPage = 105, kQualityMonoPage = 2531;

// One slider row: label, track bar, minimum and maximum labels, edit, spin,
// stop icon and sample button (0: none), the range message's slot and the
// member of the set it edits.
struct SliderRow {
  // Control ids on the page. A 0 in stop or sample marks a control the balance rows lack; their
  // table is drawn and commanded by code that does not look at these two.
  int label, track, min_label, max_label, edit, spin, stop, sample;
  int slot;
  // Maps a set to the address of the edited value, so one row table serves the all-objects, text
  // and photo groups alike. It dereferences the set's group pointer, so call it with a set that is
  // present.
  int8_t* (*field)(const ColAdjSet&);
  int image = 0, mask = 0;  // the sample's pictures
};

// The order is tied to kBrightness, kContrast and kChroma: matching_draw compares the row's index
// with them to choose which adjustment the sample shows. Reordering the rows without those
// constants would draw, say, contrast as brightness.
constexpr SliderRow kMatchRows[] = {
    {1452, 1733, 1456, 1457, 1453, 1454, 2231, 2024, 80, [](const ColAdjSet& s) { return &s.match->nBrightness; },
     485, 486},
    {1458, 1734, 1462, 1463, 1459, 1460, 2232, 2025, 81, [](const ColAdjSet& s) { return &s.match->nContrast; }, 489,
     490},
    {1470, 1472, 1474, 1476, 1478, 1479, 2233, 2026, 82, [](const ColAdjSet& s) { return &s.match->nSaturation; },
     487, 488},
};
// Indexes into kMatchRows, used for the apply order and for picking the sample's argument in
// matching_draw.
constexpr size_t kBrightness = 0, kContrast = 1, kChroma = 2;

// Top to bottom: yellow, magenta, cyan, black.
struct BalanceRow {
  // The embedded slider row lets set_up_slider, show_slider and store_slider work on balance rows
  // unchanged. picture is the owner-drawn control of the row and bitmap the resource that
  // balance_draw puts on it.
  SliderRow row;
  int picture, bitmap;
};
constexpr BalanceRow kBalanceRows[] = {
    {{1766, 1767, 1768, 1770, 1771, 1772, 0, 0, 83, [](const ColAdjSet& s) { return &s.balance->nYellow; }}, 1596,
     461},
    {{1759, 1760, 1764, 1765, 1761, 1762, 0, 0, 84, [](const ColAdjSet& s) { return &s.balance->nMagenta; }}, 1593,
     459},
    {{1754, 1755, 1774, 1775, 1756, 1757, 0, 0, 85, [](const ColAdjSet& s) { return &s.balance->nCyan; }}, 1778, 457},
    {{1481, 1483, 1484, 1485, 1487, 1488, 0, 0, 86, [](const ColAdjSet& s) { return &s.balance->nBlack; }}, 1598, 455},
};
// Apply checks cyan, magenta, yellow, black.
constexpr size_t kBalanceApplyOrder[] = {2, 1, 0, 3};

// What an ordinary sheet hides: the slider rows with their samples and stop
// icons (the track bars included: the matching page then offers the type
// alone).
constexpr int kStandbyOnly[] = {1452, 1453, 1454, 1455, 1456, 1457, 1458, 1459, 1460, 1461, 1470, 1472, 1474,
                                1476, 1478, 1479, 1480, 2024, 2025, 2026, 2231, 2232, 2233, 1733, 1734};



// What permission_rule disables when the document may not be edited. The stop icons and samples
// are not listed, so they are left as they are.
constexpr int kMatchingInputs[] = {IDC_TYPE_LABEL, IDC_TYPE_COMBO, 1452, 1733, 1456, 1457, 1453, 1454, 1458, 1734, 1462,
                                   1463, 1459, 1460, 1470, 1472, 1474, 1476, 1478, 1479, IDC_DEFAULT};
// IDC_DEFAULT must stay the last entry: ColAdj_ShowBalancePage disables the list without its last
// element, which is 24 of the 25 ids here, to keep the Default button out. An id appended after it
// would stay enabled and Default would be disabled instead.
constexpr int kBalanceInputs[] = {1766, 1767, 1768, 1770, 1771, 1772, 1759, 1760, 1764, 1765, 1761, 1762, 1754,
                                  1755, 1774, 1775, 1756, 1757, 1481, 1483, 1484, 1485, 1487, 1488, IDC_DEFAULT};
constexpr int kOthersInputs[] = {IDC_PURE_BLACK_LABEL, IDC_PURE_BLACK_COMBO, IDC_SCREEN_LABEL, IDC_SCREEN_COMBO,
                                 IDC_SMOOTH_LABEL,     IDC_SMOOTH_COMBO,     IDC_DEFAULT};
constexpr int kEachInputs[] = {IDC_EACH_MATCH_LABEL, IDC_EACH_MATCH_COMBO, IDC_EACH_SCREEN_LABEL, IDC_EACH_SCREEN_COMBO,
                               IDC_DEFAULT};

// Control and help id pairs, closed by the {0, 0} pair; new pairs go before it.
constexpr HelpIdPair kMatchingHelp[] = {{1452, 6200}, {1733, 6200}, {1453, 6200}, {1454, 6200}, {1458, 6210},
                                        {1734, 6210}, {1459, 6210}, {1460, 6210}, {IDC_DEFAULT, 9510}, {0, 0}};
constexpr HelpIdPair kDefaultOnlyHelp[] = {{IDC_DEFAULT, 9510}, {0, 0}};

std::u16string decimal(int v) { return platform::to_utf16(std::to_string(v)); }

// The whole text must be one decimal number. Empty text, a lone "-", "5a" and "+5" give no value,
// since from_chars takes no plus sign and the end must be the end of the text. Characters beyond
// ASCII become '?', which makes the parse fail instead of being cut down to some digit.
std::optional<int> number_in(HWND page, int edit) {
  char16_t text[16] = {};
  GetDlgItemTextW(page, edit, text, 16);
  std::string ascii;
  for (const char16_t* p = text; *p; ++p) ascii.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  int v = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (ascii.empty() || ec != std::errc{} || end != ascii.data() + ascii.size()) return std::nullopt;
  return v;
}

// Adds the range to number_in: "-9" gives -9, while "12" parses but gives no value. Storing, Apply
// and the type change all judge an edit through this function, so they agree on what is valid.
std::optional<int> slider_value(HWND page, const SliderRow& row) {
  const auto v = number_in(page, row.edit);
  if (!v || *v < kSliderMin || *v > kSliderMax) return std::nullopt;
  return v;
}

// The pointers in the result lead into the sheet's live record, so writing through them is the
// store itself. The result is empty without a record or when ColAdj_CurrentSet finds no groups for
// the present mode and object; callers must test it before calling a row's field.
std::optional<ColAdjSet> current_set(SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  return r ? ColAdj_CurrentSet(*r) : std::nullopt;
}

void set_up_slider(HWND page, const SliderRow& row) {
  HWND track = GetDlgItem(page, row.track);
  // TBM_SETRANGE packs both ends into 16-bit halves, where -9 travels as 0xFFF7. The two messages
  // after it state each end again as a full integer.
  SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(kSliderMin), static_cast<WORD>(kSliderMax)));
  SendMessageW(track, TBM_SETRANGEMIN, TRUE, kSliderMin);
  SendMessageW(track, TBM_SETRANGEMAX, TRUE, kSliderMax);
  SendMessageW(track, TBM_SETTICFREQ, 1, 0);
  SendMessageW(track, TBM_SETLINESIZE, 0, 1);
  SendMessageW(track, TBM_SETPAGESIZE, 0, 1);
  SendDlgItemMessageW(page, row.spin, UDM_SETRANGE32, static_cast<WPARAM>(kSliderMin), kSliderMax);
  // A single acceleration step of 1 from second 0: holding the arrow down keeps moving by one,
  // which suits a range of 19 values.
  UDACCEL accel{0, 1};
  SendDlgItemMessageW(page, row.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  // Two characters hold the longest valid entry, "-9". The limit binds what the user types, not
  // text set by the program, and it still lets "99" through, so the range test remains necessary.
  SendDlgItemMessageW(page, row.edit, EM_LIMITTEXT, 2, 0);
  SetDlgItemTextW(page, row.min_label, decimal(kSliderMin).c_str());
  // The plus sign is for the label alone; the edit shows positive values without it, because
  // number_in would refuse "+9".
  SetDlgItemTextW(page, row.max_label, (u"+" + decimal(kSliderMax)).c_str());
}

// The spin and the edit show the field (0 where no set applies); the edit's
// change notification moves the track bar.
void show_slider(HWND page, const SliderRow& row, const std::optional<ColAdjSet>& set) {
  // Setting the edit's text below sends EN_CHANGE to the page at once, so store_slider runs while
  // the page is being loaded. It writes back the number just read from the field, which is why a
  // load does not count as a change.
  const int v = set ? *row.field(*set) : 0;
  SendDlgItemMessageW(page, row.spin, UDM_SETPOS32, 0, v);
  SetDlgItemTextW(page, row.edit, decimal(v).c_str());
  SendDlgItemMessageW(page, row.track, TBM_SETPOS, TRUE, v);
}

// A number within -9..9 is stored and the track bar follows; anything else
// changes nothing. Whether the stored value changed.
bool store_slider(HWND page, const SliderRow& row, SheetHandle sheet) {
  // Half-typed text is expected here: on the way to "-5" the edit first holds "-", which gives no
  // value, so the field and the track bar keep their last valid state until the 5 arrives.
  const auto v = slider_value(page, row);
  if (!v) return false;
  bool changed = false;
  // Without a set there is nowhere to store, yet the track bar below still follows the number; the
  // function then reports no change.
  if (const auto set = current_set(sheet)) {
    changed = *row.field(*set) != *v;
    *row.field(*set) = static_cast<int8_t>(*v);
  }
  SendDlgItemMessageW(page, row.track, TBM_SETPOS, TRUE, *v);
  return changed;
}

// The slider edit's text, cut at the first character that is neither a
// digit nor '-'. False when it was cut: the field's change back came on its
// own and took the rest.
bool filter_edit(HWND page, int edit) {
  // The buffer takes 15 characters and the terminator, far more than the edit's limit of 2.
  char16_t text[16] = {};
  GetDlgItemTextW(page, edit, text, 16);
  // Empty text passes without filtering, so the user can clear the edit before typing a new
  // number; store_slider then finds no value and leaves the field alone.
  return !text[0] || FilterNumericEdit(page, edit, text, true, false) != 0;
}

// The range message of the first invalid edit (in order); its edit gets the
// focus. Whether all were valid.
template <class Rows>
bool check_sliders(HWND page, const Rows& rows) {
  // rows holds pointers, so the caller sets the order of the checks without copying rows. The
  // first failure ends the loop: one message appears even when several edits are invalid.
  for (const SliderRow* row : rows) {
    if (slider_value(page, *row)) continue;
    MsgStrBox(page, 1, 2, row->slot, MB_OK | MB_ICONWARNING, kSliderMin, kSliderMax);
    // Comes after the message box has closed, so that the focus ends on the edit to correct.
    SetFocusDlgItem(page, row->edit);
    return false;
  }
  return true;
}

// A dialog procedure hands a message's result back through DWLP_MSGRESULT, and the sender receives
// it when the procedure itself returns TRUE, as run_page does for ColAdjMsg_Apply.
void set_result(HWND page, LONG_PTR result) { SetWindowLongPtrW(page, DWLP_MSGRESULT, result); }

void refresh_hints(HWND page, SheetHandle sheet, int page_id) {
  hint_panel::DispHintControl(page, sheet, static_cast<uint16_t>(page_id));
}

// Control 0 is passed where no single control was changed, on page creation and after Default; the
// change cycle passes the control it was started for.
int run_constraints(HWND page, WORD control) { return DoConstraints(0, page, ColAdj_ToolTip(page), control, -1); }

const OEMDEV* default_record(SheetHandle sheet) { return Sheet_GetDefaultOEMDev(sheet, uiproc_model_info()); }

// The set of the default record matching the one the page edits: the
// all-objects set unless per-object mode, else the object selected in the
// frame's list (text or photo).
std::optional<ColAdjSet> default_set(HWND page, SheetHandle sheet, OEMDEV& def) {
  // Mode comes from the live record and not from def: def may stand at another nMatchSettings, and
  // its groups must match those the user is looking at.
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return std::nullopt;
  ColorAdjustSettings& a = def.ColorAdjustMFP;
  if (r->ColorAdjustMFP.nMatchSettings != 1) return ColAdjSet{&a.MatchAll, &a.BalanceAll, &a.OthersAll};
  // A figure or no selection gives no set, so Default then copies nothing. The returned pointers
  // lead into def, which the caller must keep alive while using them.
  switch (ColAdj_SelectedObject(GetParent(page))) {
    case 0: return ColAdjSet{&a.EachText.Match, &a.EachText.Balance, &a.EachText.Others};
    case 1: return ColAdjSet{&a.EachPhoto.Match, &a.EachPhoto.Balance, &a.EachPhoto.Others};
    default: return std::nullopt;
  }
}
// The page's set in the live record for the same object.
std::optional<ColAdjSet> live_default_target(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!r) return std::nullopt;
  // Passing the live record in place of the default one runs the same selection over it. Source
  // and target of a Default therefore name the same groups, one in each record.
  return default_set(page, sheet, *r);
}

// Callers join the results with |=, which evaluates its right side each time; a short-circuiting
// || would stop copying after the first field that differed.
template <class T>
bool copy_if_differs(T& field, const T& from) {
  if (field == from) return false;
  field = from;
  return true;
}

// Default's common end: the frame's radios and list, the reloaded page,
// and, after a change, the constraint pass, hints and notifications.
void finish_default(HWND page, SheetHandle sheet, int page_id, bool changed) {
  // Runs after every Default click, changed or not. With nothing copied, the reload still replaces
  // an invalid number left in an edit by the stored value.
  HWND frame = GetParent(page);
  ColAdj_ShowMatchSettingsRadio(frame, sheet);
  ColAdj_SelectMatchObject(frame, sheet);
  // Must come before ColAdj_UpdatePageStates: reloading the others page hides the smoothing
  // controls and leaves it to the show function to bring them back.
  SendMessageW(page, ColAdjMsg_Refresh, 0, 0);
  // The fields are already stored here, so the constraint pass sees the new values; hints and the
  // change notice follow it.
  if (changed) {
    run_constraints(page, 0);
    refresh_hints(page, sheet, page_id);
    ColAdj_MarkChanged(page, sheet);
  }
  ColAdj_UpdatePageStates(frame, sheet);
  InvalidateRect(page, nullptr, TRUE);
}

// A list choice (pages 149 and 162): store the row's value, check it, undo
// and reselect on a refusal, notify a real change.
template <class Field>
void change_list(HWND page, SheetHandle sheet, int page_id, int combo, Field& field) {
  // The cycle works on field by reference, so it must refer to the live record and not to a copy.
  // The three functions read the value, store the selected row's value, and restore an old value
  // together with the combo's selection.
  const ChangeField cycle{[&field] { return static_cast<int64_t>(field); },
                          [&field, page, combo] {
                            const OptionItem* row = SelectedOptionRow(page, combo);
                            // No selected row means there is nothing to store; false tells the
                            // cycle so, and the field keeps its value.
                            if (!row) return false;
                            field = static_cast<Field>(row->head.nValue);
                            return true;
                          },
                          [&field, page, combo](int64_t old) {
                            field = static_cast<Field>(old);
                            SelectOptionValue(page, combo, field);
                          }};
  RunChangeCycle(page, page_id, static_cast<WORD>(combo), cycle, ColAdj_ChangeOptions(page, sheet));
}

// Returns true even when the library, the bitmap or the memory DC is not to be had: the control
// belongs to this page, so the message counts as handled and the button stays unpainted.
bool draw_picture_button(const DRAWITEMSTRUCT& item, int bitmap_id) {
  HMODULE images = imageres_module();
  UniqueHBitmap bitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(static_cast<WORD>(bitmap_id))) : nullptr);
  BITMAP info{};
  if (!bitmap.get() || !GetObjectW(bitmap.get(), sizeof info, &info)) return true;
  UniqueMemDC source(CreateCompatibleDC(item.hDC));
  if (!source.get()) return true;
  // Declared after the DC and the bitmap, so it is destroyed before either of them. Keep this
  // order: a bitmap should not be deleted while it is selected into a DC.
  SelectedObject selected(source.get(), bitmap.get());
  const RECT& r = item.rcItem;
  // Centred across the button and aligned to its top: a picture 32 wide in a button 40 wide starts
  // 4 pixels from the left edge. Nothing is scaled.
  BitBlt(item.hDC, r.left + (r.right - r.left - info.bmWidth) / 2, r.top, info.bmWidth, info.bmHeight, source.get(), 0,
         0, SRCCOPY);
  return true;
}

// Sets the item height of the page's own option combos; for other controls it returns false and
// leaves the structure alone.
bool measure(LPARAM lparam, std::span<const int> combos) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
  if (!item) return false;
  for (int id : combos)
    if (static_cast<int>(item->CtlID) == id) {
      item->itemHeight = 16;
      return true;
    }
  return false;
}

// The messages every value page takes alike before its own: the device
// hook, the common pre-handler. Returns true with result set when the hook
// handled the message.
bool pre_handle(int template_id, HWND page, UINT msg, WPARAM wparam, LPARAM lparam, INT_PTR& result) {
  // The hook comes first and can end the message here, with its own result; CmnDlgPreProc and the
  // page's handling are then skipped.
  if (OfferToDeviceHook(static_cast<UINT>(template_id), page, msg, wparam, lparam, &result)) return true;
  CmnDlgPreProc(page, msg, wparam, lparam);
  return false;
}

// lparam of WM_INITDIALOG is the sheet handle passed when the page was created. Later messages do
// not carry it and get the sheet through ColAdj_PageSheet.
void init_page(HWND page, LPARAM lparam, int template_id) {
  ColAdj_RegisterPage(page, reinterpret_cast<SheetHandle>(lparam), template_id);
}

// ---------------------------------------------------------------------------
// 147: matching.

constexpr const SliderRow* kMatchApplyOrder[] = {&kMatchRows[kBrightness], &kMatchRows[kContrast],
                                                 &kMatchRows[kChroma]};

void matching_refresh(HWND page, SheetHandle sheet) {
  ColAdj_SetTexts(page, kColAdjMatchingPage);
  refresh_hints(page, sheet, kColAdjMatchingPage);
  // The list is refilled on each refresh and its selection cleared, so without a set the combo
  // stays blank. matching_apply then finds no selected row and leaves the type alone.
  FillOptionCombo(page, IDC_TYPE_COMBO, option_name::ColAdj_ColorMatchType);
  const auto set = current_set(sheet);
  SendDlgItemMessageW(page, IDC_TYPE_COMBO, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (set) SelectOptionValue(page, IDC_TYPE_COMBO, set->match->nType);
  for (const SliderRow& row : kMatchRows) {
    // The range goes in before the value: a track bar clips a position to the range it has at that
    // moment, so a field of -5 set against a range from 0 would show as 0.
    set_up_slider(page, row);
    show_slider(page, row, set);
  }
}

// Apply's checks, then the type (when one is selected) and the three values.
bool matching_apply(HWND page, SheetHandle sheet) {
  // All three edits are checked before anything is written, so a refused Apply leaves the record
  // as it was instead of half updated.
  if (!check_sliders(page, kMatchApplyOrder)) return false;
  const auto set = current_set(sheet);
  // Valid edits with no set to write to still count as success; otherwise a page without groups
  // would hold up the frame.
  if (!set) return true;
  if (const OptionItem* row = SelectedOptionRow(page, IDC_TYPE_COMBO))
    set->match->nType = static_cast<BYTE>(row->head.nValue);
  // The values can be dereferenced without a test because check_sliders has just accepted the same
  // edits.
  for (const SliderRow& row : kMatchRows) *row.field(*set) = static_cast<int8_t>(*slider_value(page, row));
  return true;
}

void matching_type_changed(HWND page, SheetHandle sheet) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  const auto set = current_set(sheet);
  if (!r || !set) return;
  // Read from the record, which still holds the former type although the combo already shows the
  // new choice; this is what the combo returns to on a refusal.
  const BYTE old = set->match->nType;
  const OptionItem* row = SelectedOptionRow(page, IDC_TYPE_COMBO);
  // A type is not accepted while a slider edit is invalid: the user gets the range message and the
  // combo goes back. The missing-row test comes first, so that case ends without a message.
  if (!row || !check_sliders(page, kMatchApplyOrder)) {
    SelectOptionValue(page, IDC_TYPE_COMBO, old);
    return;
  }
  BYTE& type = set->match->nType;
  // type refers to the live field, while row is the choice found above and is captured by value,
  // so the cycle stores that row without asking the combo again.
  const ChangeField cycle{[&type] { return static_cast<int64_t>(type); },
                          [&type, row] { type = static_cast<BYTE>(row->head.nValue); },
                          [&type, page](int64_t kept) {
                            type = static_cast<BYTE>(kept);
                            SelectOptionValue(page, IDC_TYPE_COMBO, type);
                          }};
  ChangeOptions options = ColAdj_ChangeOptions(page, sheet);
  // The rules name the matching type through the all-objects field: a
  // per-object value is lent to it for the check only.
  BYTE& all = r->ColorAdjustMFP.MatchAll.nType;
  // Compares addresses, not values: true when the page edits the text or photo group.
  const bool lend = set->match != &r->ColorAdjustMFP.MatchAll;
  // With the all-objects type at 0 and the text type just set to 2, the rules see 2 during the
  // pass and the field is 0 again afterwards. Anything the pass itself writes to the all-objects
  // type is dropped by that restore. The result is kept in a variable so that the restore comes
  // before the return.
  options.check = [page, &all, &type, lend](WORD control) {
    const BYTE all_before = all;
    if (lend) all = type;
    const int result = run_constraints(page, control);
    if (lend) all = all_before;
    return result;
  };
  // Has the cycle settle the enabled state through the frame's own rule, so the page's controls
  // and the frame's follow the new type together.
  options.enable_pass = [sheet](HWND p) { ColAdj_UpdatePageStates(GetParent(p), sheet); };
  RunChangeCycle(page, kColAdjMatchingPage, IDC_TYPE_COMBO, cycle, options);
}

void matching_default(HWND page, SheetHandle sheet) {
  SetFocusDlgItem(page, IDC_DEFAULT);
  bool changed = false;
  const OEMDEV* def_record = default_record(sheet);
  if (def_record) {
    // A working copy: the sheet's default record is const, while a ColAdjSet holds pointers to
    // non-const groups. It must outlive from, which points into it.
    OEMDEV def = *def_record;
    const auto from = default_set(page, sheet, def);
    const auto to = live_default_target(page, sheet);
    if (from && to) {
      changed |= copy_if_differs(to->match->nType, from->match->nType);
      changed |= copy_if_differs(to->match->nBrightness, from->match->nBrightness);
      changed |= copy_if_differs(to->match->nContrast, from->match->nContrast);
      changed |= copy_if_differs(to->match->nSaturation, from->match->nSaturation);
    }
  }
  finish_default(page, sheet, kColAdjMatchingPage, changed);
}

void matching_command(HWND page, SheetHandle sheet, int id, int code) {
  for (const SliderRow& row : kMatchRows)
    if (id == row.edit && code == EN_CHANGE) {
      // The sample is a whole picture: a keystroke refused, or one that
      // leaves the value as it was, draws none.
      if (filter_edit(page, id) && store_slider(page, row, sheet))
        InvalidateRect(GetDlgItem(page, row.sample), nullptr, TRUE);
      return;
    }
  // CBN_SELENDOK reports a choice confirmed by the user. Selecting a row by message, as the
  // refresh and the undo do, sends no such notice and so does not start another change cycle.
  if (id == IDC_TYPE_COMBO && code == CBN_SELENDOK) matching_type_changed(page, sheet);
  if (id == IDC_DEFAULT && code == BN_CLICKED) matching_default(page, sheet);
}

// A track bar moved: the spin and the edit follow, and the field is stored
// from the edit.
template <class Rows>
bool on_track(HWND page, const Rows& rows, HWND track) {
  for (const SliderRow& row : rows) {
    if (GetDlgItem(page, row.track) != track) continue;
    // The track bar is the source here and the field follows by way of the edit: the new text
    // raises EN_CHANGE, whose handler stores the value. For that reason nothing is written to the
    // record in this function.
    const int pos = static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0));
    SendDlgItemMessageW(page, row.spin, UDM_SETPOS32, 0, pos);
    SetDlgItemTextW(page, row.edit, decimal(pos).c_str());
    return true;
  }
  return false;
}

bool matching_draw(HWND page, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  if (id == IDC_TYPE_COMBO) {
    ColAdj_DrawOptionItem(item);
    return true;
  }
  for (size_t i = 0; i < std::size(kMatchRows); ++i) {
    const SliderRow& row = kMatchRows[i];
    if (id == row.stop) return DrawStopInfoIcon(page, id, &item, stop_icon_table());
    if (id != row.sample) continue;
    // The background is painted first so that remains of the former sample do not show around or
    // through the new one.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    // The sample shows the value as the track bar holds it: the field, or
    // the last valid number typed.
    const int v = static_cast<int>(SendDlgItemMessageW(page, row.track, TBM_GETPOS, 0, 0));
    // Each sample shows its own adjustment alone, with the other two at 0: contrast at 4 is drawn
    // as 0, 4, 0 whatever brightness and chroma are.
    DrawColAdjSample(&item, row.image, row.mask, i == kBrightness ? v : 0, i == kContrast ? v : 0,
                     i == kChroma ? v : 0);
    return true;
  }
  if (id == IDC_TYPE_STOP) return DrawStopInfoIcon(page, id, &item, stop_icon_table());
  return false;
}

// Loads no values: texts, lists and numbers come with ColAdjMsg_Refresh. The constraint pass works
// on the record, so it does not need them.
void matching_init(HWND page, SheetHandle sheet) {
  StoreStopIconRect(page, stop_icon_table());
  for (int icon : {2231, 2232, 2233, IDC_TYPE_STOP}) RecreateStopIconTip(page, icon, stop_icon_table());
  run_constraints(page, 0);
  if (!Sheet_IsStandby(sheet))
    for (int id : kStandbyOnly) ShowWindow(GetDlgItem(page, id), SW_HIDE);
}

// ---------------------------------------------------------------------------
// 148: balance.

void balance_refresh(HWND page, SheetHandle sheet) {
  // An ordinary sheet gets neither texts nor ranges nor values on this page; its controls keep
  // what the template gave them.
  if (!Sheet_IsStandby(sheet)) return;
  ColAdj_SetTexts(page, kColAdjBalancePage);
  refresh_hints(page, sheet, kColAdjBalancePage);
  const auto set = current_set(sheet);
  for (const BalanceRow& b : kBalanceRows) {
    set_up_slider(page, b.row);
    show_slider(page, b.row, set);
  }
}

bool balance_apply(HWND page, SheetHandle sheet) {
  // Pointers into kBalanceRows in the order of the checks, so that with both cyan and yellow
  // invalid the message is about cyan, although yellow stands at the top of the page.
  const SliderRow* order[] = {&kBalanceRows[kBalanceApplyOrder[0]].row, &kBalanceRows[kBalanceApplyOrder[1]].row,
                              &kBalanceRows[kBalanceApplyOrder[2]].row, &kBalanceRows[kBalanceApplyOrder[3]].row};
  // Has to come before the stores: they dereference slider_value without a test, and a refusal
  // must leave all four values unchanged.
  if (!check_sliders(page, order)) return false;
  if (const auto set = current_set(sheet))
    for (const SliderRow* row : order) *row->field(*set) = static_cast<int8_t>(*slider_value(page, *row));
  return true;
}

void balance_default(HWND page, SheetHandle sheet) {
  SetFocusDlgItem(page, IDC_DEFAULT);
  bool changed = false;
  if (const OEMDEV* def_record = default_record(sheet)) {
    OEMDEV def = *def_record;
    const auto from = default_set(page, sheet, def);
    const auto to = live_default_target(page, sheet);
    // Both sets must exist: for a figure neither does, and the page is just reloaded.
    if (from && to)
      for (const BalanceRow& b : kBalanceRows) changed |= copy_if_differs(*b.row.field(*to), *b.row.field(*from));
  }
  finish_default(page, sheet, kColAdjBalancePage, changed);
}

void balance_command(HWND page, SheetHandle sheet, int id, int code) {
  for (const BalanceRow& b : kBalanceRows)
    if (id == b.row.edit && code == EN_CHANGE) {
      // The result of the store is not needed, since this page has no sample to redraw.
      if (filter_edit(page, id)) store_slider(page, b.row, sheet);
      return;
    }
  if (id == IDC_DEFAULT && code == BN_CLICKED) balance_default(page, sheet);
}

// ---------------------------------------------------------------------------
// 149: others.

struct ListField {
  // One option combo of page 149: its rows and the member its selection is stored in. Refresh,
  // change, Default and Apply all loop over kOthersLists, so a further list needs an entry there
  // and its combo id in kOthersCombos for measuring and drawing.
  int combo;
  std::span<const OptionItem> rows;
  int8_t* (*field)(const ColAdjSet&);
};
const ListField kOthersLists[] = {
    {IDC_PURE_BLACK_COMBO, option_name::ColAdj_PureBlack, [](const ColAdjSet& s) { return &s.others->nPureBlack; }},
    {IDC_SCREEN_COMBO, option_name::ColAdj_Screen, [](const ColAdjSet& s) { return &s.others->nScreen; }},
    {IDC_SMOOTH_COMBO, option_name::ColAdj_Smoothing, [](const ColAdjSet& s) { return &s.others->nSmoothing; }},
};
constexpr int kOthersCombos[] = {IDC_PURE_BLACK_COMBO, IDC_SCREEN_COMBO, IDC_SMOOTH_COMBO};

void others_refresh(HWND page, SheetHandle sheet) {
  ColAdj_SetTexts(page, kColAdjOthersPage);
  refresh_hints(page, sheet, kColAdjOthersPage);
  const auto set = current_set(sheet);
  for (const ListField& l : kOthersLists) {
    FillOptionCombo(page, l.combo, l.rows);
    // Cleared after filling, so that a combo without a set stays blank and others_apply passes it
    // over.
    SendDlgItemMessageW(page, l.combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (set) SelectOptionValue(page, l.combo, *l.field(*set));
  }
  // The show function decides whether smoothing is offered.
  for (int id : {IDC_SMOOTH_LABEL, IDC_SMOOTH_COMBO, IDC_SMOOTH_STOP}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
}

void others_command(HWND page, SheetHandle sheet, int id, int code) {
  if (code == CBN_SELENDOK)
    for (const ListField& l : kOthersLists)
      if (id == l.combo) {
        // The set is looked up at the moment of the change, so the value goes to the groups of the
        // mode and object that are current now.
        if (const auto set = current_set(sheet)) change_list(page, sheet, kColAdjOthersPage, id, *l.field(*set));
        // Runs after a refused choice too, since the undo may have put back a value the states
        // depend on.
        ColAdj_UpdatePageStates(GetParent(page), sheet);
        return;
      }
  if (id == IDC_DEFAULT && code == BN_CLICKED) {
    SetFocusDlgItem(page, IDC_DEFAULT);
    bool changed = false;
    if (const OEMDEV* def_record = default_record(sheet)) {
      OEMDEV def = *def_record;
      const auto from = default_set(page, sheet, def);
      const auto to = live_default_target(page, sheet);
      if (from && to)
        for (const ListField& l : kOthersLists) changed |= copy_if_differs(*l.field(*to), *l.field(*from));
    }
    finish_default(page, sheet, kColAdjOthersPage, changed);
  }
}

bool others_apply(HWND page, SheetHandle sheet) {
  // No check is needed as on the slider pages: a combo yields one of its rows or no row, and a
  // combo without a selection keeps its stored value. The page therefore answers success each
  // time.
  if (const auto set = current_set(sheet))
    for (const ListField& l : kOthersLists)
      if (const OptionItem* row = SelectedOptionRow(page, l.combo)) *l.field(*set) = static_cast<int8_t>(row->head.nValue);
  return true;
}

// ---------------------------------------------------------------------------
// 162: each object.

struct EtcField {
  int combo;
  std::span<const OptionItem> rows;
  // A pointer to member suffices here, because page 162 edits the single EachEtc group; there is
  // no choice between sets as in ListField.
  int8_t ColorEtcAdjust::*field;
};
const EtcField kEachLists[] = {
    {IDC_EACH_MATCH_COMBO, option_name::ColAdj_MatchBalance, &ColorEtcAdjust::nMatchBalance},
    {IDC_EACH_SCREEN_COMBO, option_name::ColAdj_ScreenSmooth, &ColorEtcAdjust::nScreenSmooth},
};
constexpr int kEachCombos[] = {IDC_EACH_MATCH_COMBO, IDC_EACH_SCREEN_COMBO};

// Disables and does not enable again, so it belongs at the end of a show function, after any
// EnableWindow call that could undo it.
void permission_rule(HWND page, SheetHandle sheet, std::span<const int> inputs) {
  if (!Sheet_CanEditDocument(sheet)) ColAdj_DisableAll(page, inputs);
}

void each_refresh(HWND page, SheetHandle sheet) {
  ColAdj_SetTexts(page, kColAdjEachObjectPage);
  refresh_hints(page, sheet, kColAdjEachObjectPage);
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  for (const EtcField& l : kEachLists) {
    FillOptionCombo(page, l.combo, l.rows);
    SendDlgItemMessageW(page, l.combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (r) SelectOptionValue(page, l.combo, r->ColorAdjustMFP.EachEtc.*l.field);
  }
  // Needed here because the reload is a point where the lists are filled anew; a sheet that may
  // not edit the document keeps them disabled.
  permission_rule(page, sheet, kEachInputs);
}

void each_command(HWND page, SheetHandle sheet, int id, int code) {
  OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (code == CBN_SELENDOK)
    for (const EtcField& l : kEachLists)
      if (id == l.combo) {
        if (r) change_list(page, sheet, kColAdjEachObjectPage, id, r->ColorAdjustMFP.EachEtc.*l.field);
        ColAdj_UpdatePageStates(GetParent(page), sheet);
        return;
      }
  if (id == IDC_DEFAULT && code == BN_CLICKED) {
    SetFocusDlgItem(page, IDC_DEFAULT);
    bool changed = false;
    const OEMDEV* def = default_record(sheet);
    // Only a figure in per-object mode has this page's group.
    const bool figure = r && r->ColorAdjustMFP.nMatchSettings == 1 &&
                        ColAdj_SelectedObject(GetParent(page)) != 0 && ColAdj_SelectedObject(GetParent(page)) != 1;
    // Outside this case the defaults are not copied, but the click still reloads the page through
    // finish_default.
    if (def && figure)
      for (const EtcField& l : kEachLists)
        changed |= copy_if_differs(r->ColorAdjustMFP.EachEtc.*l.field, def->ColorAdjustMFP.EachEtc.*l.field);
    finish_default(page, sheet, kColAdjEachObjectPage, changed);
  }
}

bool each_apply(HWND page, SheetHandle sheet) {
  if (OEMDEV* r = Sheet_GetOEMDev(sheet))
    for (const EtcField& l : kEachLists)
      if (const OptionItem* row = SelectedOptionRow(page, l.combo))
        r->ColorAdjustMFP.EachEtc.*l.field = static_cast<int8_t>(row->head.nValue);
  return true;
}

// ---------------------------------------------------------------------------
// The procedure every value page runs; the page's own parts by template.

struct ValuePage {
  // The parts that differ between the value pages. init and draw may be null, and run_page tests
  // them; refresh, command and apply are called without a test and must be set. The spans refer to
  // arrays with static lifetime, and an empty sliders span means WM_HSCROLL is not handled.
  int template_id;
  void (*init)(HWND, SheetHandle);
  void (*refresh)(HWND, SheetHandle);
  void (*command)(HWND, SheetHandle, int id, int code);
  bool (*apply)(HWND, SheetHandle);
  bool (*draw)(HWND, const DRAWITEMSTRUCT&);
  std::span<const int> combos;
  std::span<const SliderRow> sliders;
  const HelpIdPair* help;
};

INT_PTR run_page(const ValuePage& p, HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The device hook sees every message before the page does, including WM_INITDIALOG; if it takes
  // that one, the page is not registered here.
  if (INT_PTR result = 0; pre_handle(p.template_id, page, msg, wparam, lparam, result)) return result;
  // Handled ahead of the sheet lookup: fixed-height owner-drawn combos ask for their item height
  // while the dialog is being created, before WM_INITDIALOG has registered the page, and would
  // otherwise get no answer.
  if (msg == WM_MEASUREITEM) return measure(lparam, p.combos) ? TRUE : FALSE;
  if (msg == WM_INITDIALOG) {
    // Registration comes before the page's init, because the constraint pass run there looks up
    // the sheet again through ColAdj_ToolTip.
    init_page(page, lparam, p.template_id);
    if (p.init) p.init(page, reinterpret_cast<SheetHandle>(lparam));
    return TRUE;
  }
  const SheetHandle sheet = ColAdj_PageSheet(page);
  // Child controls can send notifications during creation; with no sheet yet they are left
  // unhandled, so the handlers below may rely on a sheet handle.
  if (!sheet) return FALSE;
  switch (msg) {
    case WM_COMMAND: p.command(page, sheet, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_HSCROLL: return !p.sliders.empty() && on_track(page, p.sliders, reinterpret_cast<HWND>(lparam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      return item && p.draw && p.draw(page, *item) ? TRUE : FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(msg, wparam, lparam, p.help);
    case ColAdjMsg_Refresh: p.refresh(page, sheet); return TRUE;
    // The answer goes into DWLP_MSGRESULT and TRUE says it is there. Returning the 0 of a failed
    // check directly would mean that the message was not handled.
    case ColAdjMsg_Apply: set_result(page, p.apply(page, sheet) ? 1 : 0); return TRUE;
    default: return FALSE;
  }
}

bool balance_draw(HWND page, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  if (id == IDC_BALANCE_STOP) return DrawStopInfoIcon(page, id, &item, stop_icon_table());
  for (const BalanceRow& b : kBalanceRows)
    if (id == b.picture) return draw_picture_button(item, b.bitmap);
  return false;
}

bool others_draw(HWND page, const DRAWITEMSTRUCT& item) {
  const int id = static_cast<int>(item.CtlID);
  if (id == IDC_PURE_BLACK_STOP || id == IDC_SMOOTH_STOP) return DrawStopInfoIcon(page, id, &item, stop_icon_table());
  // The combos share one drawing routine, which finds the constraint state by the control id in
  // the item.
  for (int combo : kOthersCombos)
    if (id == combo) {
      ColAdj_DrawOptionItem(item);
      return true;
    }
  return false;
}

bool each_draw(HWND, const DRAWITEMSTRUCT& item) {
  for (int combo : kEachCombos)
    if (static_cast<int>(item.CtlID) == combo) {
      ColAdj_DrawOptionItem(item);
      return true;
    }
  return false;
}

// Copies of the rows in kBalanceRows: on_track needs plain SliderRow elements side by side, which
// a span over the larger BalanceRow entries cannot give.
constexpr SliderRow kBalanceSliders[] = {kBalanceRows[0].row, kBalanceRows[1].row, kBalanceRows[2].row,
                                         kBalanceRows[3].row};
constexpr int kMatchingCombos[] = {IDC_TYPE_COMBO};

// These tables are what the exported procedures pass to run_page. The initialisers are positional,
// so a member added to ValuePage has to be added at the same place in each of them.
const ValuePage kMatching{kColAdjMatchingPage, matching_init, matching_refresh, matching_command,  matching_apply,
                          matching_draw,       kMatchingCombos, kMatchRows,     kMatchingHelp};
const ValuePage kBalance{kColAdjBalancePage,
                         [](HWND page, SheetHandle) {
                           StoreStopIconRect(page, stop_icon_table());
                           RecreateStopIconTip(page, IDC_BALANCE_STOP, stop_icon_table());
                         },
                         balance_refresh,
                         balance_command,
                         balance_apply,
                         balance_draw,
                         {},
                         kBalanceSliders,
                         kDefaultOnlyHelp};
const ValuePage kOthers{kColAdjOthersPage,
                        [](HWND page, SheetHandle) {
                          StoreStopIconRect(page, stop_icon_table());
                          for (int icon : {IDC_SMOOTH_STOP, IDC_PURE_BLACK_STOP})
                            RecreateStopIconTip(page, icon, stop_icon_table());
                          run_constraints(page, 0);
                        },
                        others_refresh,
                        others_command,
                        others_apply,
                        others_draw,
                        kOthersCombos,
                        {},
                        kDefaultOnlyHelp};
const ValuePage kEach{kColAdjEachObjectPage, [](HWND page, SheetHandle) { run_constraints(page, 0); },
                      each_refresh,          each_command,
                      each_apply,            each_draw,
                      kEachCombos,           {},
                      kDefaultOnlyHelp};

// Showing goes through DrawStopInfoIcon with no draw item, in contrast to the WM_DRAWITEM
// handlers, which pass theirs; hiding is a plain ShowWindow.
void show_stop(HWND page, int icon, bool shown) {
  if (shown) DrawStopInfoIcon(page, icon, nullptr, stop_icon_table());
  else ShowWindow(GetDlgItem(page, icon), SW_HIDE);
}

}  // namespace

// Tries the colour Quality page first and the monochrome one when that has no tooltip window. The
// result can be null, and run_constraints passes it on as it is.
HWND ColAdj_ToolTip(HWND page) {
  const SheetHandle sheet = ColAdj_PageSheet(page);
  if (HWND tip = PageToolTipWnd(sheet, kQualityColourPage)) return tip;
  return PageToolTipWnd(sheet, kQualityMonoPage);
}

void ColAdj_SetTexts(HWND page, int template_id) {
  // The common texts go in first, so a page's own table has the last word on a control that both
  // name.
  ui_dialogs::ReplaceDlgDispStringCmn(page, ui_text::Property_0.data());
  const DispStringItem* table = nullptr;
  switch (template_id) {
    case kColAdjMatchingPage: table = ui_text::Dlg_ColorAdjust_1.data(); break;
    case kColAdjProfilePage: table = ui_text::Dlg_ColorAdjust_2.data(); break;
    case kColAdjBalancePage: table = ui_text::Dlg_ColorAdjust_3.data(); break;
    case kColAdjOthersPage: table = ui_text::Dlg_ColorAdjust_4.data(); break;
    // Takes the each-object page and also any template not listed above, so a new page needs its
    // own case to get its own texts.
    default: table = ui_text::Dlg_ColorAdjust_5.data(); break;
  }
  ui_dialogs::ReplaceDlgDispString(page, table);
}

void ColAdj_DrawOptionItem(const DRAWITEMSTRUCT& item) {
  // The item data is read as a pointer to the row's OptionHead, so the combos drawn here must be
  // filled from option rows that outlive them. A null pointer is drawn as text without an icon,
  // and so is a row the constraints allow.
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const auto* head = reinterpret_cast<const OptionHead*>(item.itemData);
    const std::u16string text = OwnerItemText(&item);
    const bool ruled_out =
        head && IsControlOptionDisabled(uiproc_tables().constraint_items.get(), static_cast<int>(item.CtlID), head->nValue);
    DrawItemIconText(&item, ruled_out ? head->wIconId : 0, text.c_str());
  });
}

// Ids that the page lacks are skipped, which lets one list serve templates that differ in their
// controls.
void ColAdj_DisableAll(HWND page, std::span<const int> ids) {
  for (int id : ids)
    if (HWND control = GetDlgItem(page, id)) EnableWindow(control, FALSE);
}

INT_PTR ColAdj_MatchingTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  return run_page(kMatching, page, msg, wparam, lparam);
}
INT_PTR ColAdj_BalanceTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  return run_page(kBalance, page, msg, wparam, lparam);
}
INT_PTR ColAdj_OthersTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  return run_page(kOthers, page, msg, wparam, lparam);
}
INT_PTR ColAdj_EachObjectTabProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  return run_page(kEach, page, msg, wparam, lparam);
}

void ColAdj_ShowMatchingPage(HWND frame, SheetHandle sheet, bool shown) {
  (void)frame;
  // The page may not have been created yet; there is then nothing to update. The other show
  // functions make the same test.
  HWND page = ColAdj_PageWindow(sheet, kColAdjMatchingPage);
  if (!page) return;
  // The slider rows' icons exist for a stand-by context only.
  if (Sheet_IsStandby(sheet))
    for (const SliderRow& row : kMatchRows) show_stop(page, row.stop, shown);
  // Applied whether the page is being shown or hidden, so the controls are already disabled when
  // the page next appears.
  permission_rule(page, sheet, kMatchingInputs);
}

void ColAdj_ShowBalancePage(HWND frame, SheetHandle sheet, bool shown) {
  (void)frame;
  HWND page = ColAdj_PageWindow(sheet, kColAdjBalancePage);
  if (!page) return;
  // The stop icon takes the place of the four pictures, and the inputs are disabled up to the last
  // list entry. Default is left out, so it stays usable unless the permission rule below disables
  // it.
  if (shown) {
    ShowWindow(GetDlgItem(page, IDC_BALANCE_STOP), SW_SHOW);
    for (const BalanceRow& b : kBalanceRows) ShowWindow(GetDlgItem(page, b.picture), SW_HIDE);
    // The balance is shown but not edited here.
    ColAdj_DisableAll(page, std::span<const int>(kBalanceInputs).first(std::size(kBalanceInputs) - 1));
  }
  permission_rule(page, sheet, kBalanceInputs);
}

void ColAdj_ShowOthersPage(HWND frame, SheetHandle sheet, bool shown) {
  HWND page = ColAdj_PageWindow(sheet, kColAdjOthersPage);
  const OEMDEV* r = Sheet_GetOEMDev(sheet);
  if (!page) return;
  // Without a record the mode counts as all-objects and the type as -1, so smoothing is offered.
  const bool per_object = r && r->ColorAdjustMFP.nMatchSettings == 1;
  const int type = r ? r->ColorAdjustMFP.nMatchType : -1;
  // Smoothing is withheld when three things meet: the model's flag is 0, the mode is per-object
  // and nMatchType is 0 or 1. With the flag at 0, per-object mode and type 0 hide it, while type 2
  // or all-objects mode show it.
  const bool offered = uiproc_model().fsColAdj_Smoothing != 0 || !per_object || (type != 0 && type != 1);
  for (int id : {IDC_SMOOTH_LABEL, IDC_SMOOTH_COMBO}) ShowWindow(GetDlgItem(page, id), offered ? SW_SHOW : SW_HIDE);
  show_stop(page, IDC_SMOOTH_STOP, shown && offered);
  if (offered) {
    // Fixed by the constraints: the combo stays visible but disabled, with the stop icon beside it
    // while the page is shown.
    const bool locked = IsCtrlFixed(kColAdjOthersPage, IDC_SMOOTH_COMBO, uiproc_tables().constraint_items.get()) != 0;
    // For text the controls are visible but disabled. With the model's flag set and per-object
    // mode on, selecting object 0 greys them and selecting object 1 enables them again, unless the
    // constraints have fixed the combo.
    const bool text_object = per_object && ColAdj_SelectedObject(frame) == 0;
    for (int id : {IDC_SMOOTH_LABEL, IDC_SMOOTH_COMBO}) {
      HWND control = GetDlgItem(page, id);
      // Both outcomes are set explicitly, because the controls may still be disabled from an
      // earlier selection.
      EnableWindow(control, ColAdj_HasVisibleStyle(control) && !locked && !text_object ? TRUE : FALSE);
    }
  }
  // Must follow the loop above, which can enable the smoothing controls even on a sheet that may
  // not edit the document.
  permission_rule(page, sheet, kOthersInputs);
}

void ColAdj_ShowEachObjectPage(HWND, SheetHandle sheet, bool) {
  // The page has no state of its own that depends on being shown, so the permission rule is all
  // there is to apply.
  if (HWND page = ColAdj_PageWindow(sheet, kColAdjEachObjectPage)) permission_rule(page, sheet, kEachInputs);
}
