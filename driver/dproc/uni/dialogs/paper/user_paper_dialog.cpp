/*
 * Lets the user type or step a paper's width and length in millimetres or inches and keeps both
 * forms of each size in the sheet's OEMDEV record. Opening fills the controls from the record
 * through show_all; while the user types, store_field writes each accepted value back, and a
 * change of unit fills the controls from the record again. OK starts over from the saved record,
 * stores the unit and both fields anew and stays open when one can't be stored. The flags in
 * UserPaperDialog keep texts the dialog writes itself from being stored as typed input.
 */
#include "user_paper_dialog.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "dual_unit.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "number_text.h"
#include "page_utils.h"
#include "settings_dialog.h"
#include "text_utilities.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"
#include "unit_entry.h"

#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr uint16_t kTemplate = 151;
constexpr WORD kHelpContext = 1190;
// A slot number, not an offset: on_ok multiplies it by the slot size, 220 * 290 = 63800, to reach
// the message's first character.
constexpr int kMsgPaperLargerThanW = 220;
constexpr int kSlotChars = 290;  // "MessageStr" slots start every 290 characters

constexpr HelpIdPair kHelpMap[] = {{1379, 1200}, {1336, 1200}, {1338, 1200}, {1273, 1200}, {1380, 1210},
                                   {1337, 1210}, {1339, 1210}, {1411, 1210}, {1409, 1220}, {1240, 1220},
                                   {1241, 1220}, {1069, kNoHelp}, {1032, 9510}, {0, 0}};
constexpr int kClipLabels[] = {1379, 1273, 1380, 1411};
constexpr int kClipRadios[] = {1240, 1241};
constexpr int kClipButtons[] = {IDOK, IDCANCEL, 1032, IDHELP};

// Width and length: their controls and the warning slots of each unit.
struct FieldSpec {
  int edit, updown, label;
  int warn_mm, warn_inch;
};
// The warning slots follow the unit: a refused width takes slot 12 in millimetres and slot 13 in
// inches, a refused length 14 or 15.
constexpr FieldSpec kWidth{1336, 1338, 1273, 12, 13};
constexpr FieldSpec kLength{1337, 1339, 1411, 14, 15};
constexpr int kUpDowns[] = {kWidth.updown, kLength.updown};

// Tenths of a millimetre; the models of the MFP figure type show them and
// keep thousandths of an inch, the others show whole millimetres and keep
// hundredths.
constexpr unit_entry::Scale kTenthsScale{dual_unit::kInch1000, 1, 1, 3, true};
constexpr unit_entry::Scale kWholeScale{dual_unit::kInch100, 1, 0, 2, true};

// Lives from on_init to WM_DESTROY. The sizes themselves are not kept here but in the sheet's
// record, so each handler fetches the record afresh.
struct UserPaperDialog : settings_dialog::Base {
  bool mfp = false;
  unit_entry::Scale scale = kWholeScale;
  // This and switching_inch are set only while on_unit runs; store_field refuses to write as long
  // as either is set.
  bool switching_mm = false;
  bool switching_inch = false;
  // Tells OK whether the inch text is the user's own or just a rounded view of the stored size.
  // Typing in inches sets it, switching to inches clears it.
  bool inch_typed = false;
  bool filling = false;  // the dialog writes its own edits
};

// The edited paper's fields in a record: the document paper, or the output
// paper when the caller set work-flag bits 1 or 2.
struct PaperFields {
  // References into the OEMDEV handed to paper(): writing through them changes that record, and
  // they must not outlive it.
  BYTE& unit;
  ShortSize& mm;
  DwordSize& inch;
};

// Without work data the document paper is the one edited.
bool output_paper(const UserPaperDialog& s) {
  const PageWorkData* work = Sheet_GetWorkData(s.sheet);
  return work && (work->dwDialogMode & kDialogModeCustomPaper);
}

// The choice of paper rests on the work flags and not on d, so the live record, the default one
// and on_ok's copy all give the same paper.
PaperFields paper(const UserPaperDialog& s, OEMDEV& d) {
  if (output_paper(s)) return {d.byUnitOutUserDefPaper, d.sizOutUserDefPaperMM, d.sizOutUserDefPaperIN};
  return {d.byUnitInUserDefPaper, d.sizInUserDefPaperMM, d.sizInUserDefPaperIN};
}

// Tells width from length by the address of the spec, so callers must pass kWidth or kLength
// itself; a copy of kWidth would count as length.
Le<int16_t>& mm_of(PaperFields p, const FieldSpec& f) { return &f == &kWidth ? p.mm.cx : p.mm.cy; }
Le<uint32_t>& inch_of(PaperFields p, const FieldSpec& f) { return &f == &kWidth ? p.inch.cx : p.inch.cy; }

unit_entry::Length length(const UserPaperDialog& s, const FieldSpec& f) {
  const ModelInfo* m = uiproc_model_info();
  // Without model data the range shrinks to 0 to 0.
  if (!m) return {s.scale, {0, 0}};
  return {s.scale, &f == &kWidth ? unit_entry::Range{m->nUserPaperWidthMin, m->nUserPaperWidthMax}
                                 : unit_entry::Range{m->nUserPaperLengthMin, m->nUserPaperLengthMax}};
}

bool inch_unit(HWND dialog) { return unit_entry::InchChecked(dialog); }

int decimals(const UserPaperDialog& s, bool inch) { return unit_entry::Decimals(s.scale, inch); }

void show_ranges(HWND dialog, const UserPaperDialog& s, bool inch) {
  for (const FieldSpec* f : {&kWidth, &kLength}) {
    SetDlgItemTextW(dialog, f->label, unit_entry::RangeText(length(s, *f), inch).c_str());
    unit_entry::ShowRange(dialog, f->edit, f->updown, length(s, *f), inch);
  }
}

unit_entry::Forms forms_of(PaperFields p, const FieldSpec& f) {
  return {mm_of(p, f).get(), static_cast<LONG>(inch_of(p, f).get())};
}

void show_values(HWND dialog, UserPaperDialog& s, bool inch) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const PaperFields p = paper(s, *d);
  // Setting an edit's text raises EN_CHANGE at once, inside this loop. Without the flag on_typing
  // would store the rounded text: a size of 2159 tenths shown in whole millimetres would lose its
  // 9 tenths.
  s.filling = true;
  for (const FieldSpec* f : {&kWidth, &kLength})
    unit_entry::ShowValue(dialog, f->edit, f->updown, length(s, *f), forms_of(p, *f), inch);
  s.filling = false;
}

void show_all(HWND dialog, UserPaperDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  // Zero means millimetres and every other stored value inches.
  const bool inch = paper(s, *d).unit != 0;
  unit_entry::ShowUnit(dialog, inch ? 1 : 0);
  show_ranges(dialog, s, inch);
  show_values(dialog, s, inch);
}

enum class StoreWhen { Typing, Ok };

// kept: the edited paper's forms just before OK (inch on a model of
// hundredths: kept unless a value was typed in inch).
bool store_field(HWND dialog, UserPaperDialog& s, const FieldSpec& f, bool clamp, StoreWhen when,
                 const PaperFields* kept = nullptr) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const std::u16string text = dual_unit::EditText(dialog, f.edit);
  // An empty edit stores nothing, so the record keeps its last size while the user clears the
  // field to type a new one.
  if (!d || text.empty() || s.switching_mm || s.switching_inch) return false;
  const bool inch = inch_unit(dialog);
  const unit_entry::Length l = length(s, f);
  std::optional<unit_entry::Forms> forms;
  // Reading an untouched inch text back would shift the size: 297 mm shows as 11.69 inch, and
  // 11.69 inch is only 296.9 mm. So OK takes over the forms from before instead of the text.
  if (inch && when == StoreWhen::Ok && !s.mfp && !s.inch_typed && kept) {
    // Forms outside the model's range leave the result empty, and OK is refused just as for a bad
    // text.
    if (unit_entry::Inside(l, forms_of(*kept, f), true)) forms = forms_of(*kept, f);
  } else {
    forms = unit_entry::Read(l, text, inch, clamp);
  }
  if (!forms) return false;
  if (inch && when == StoreWhen::Typing) s.inch_typed = true;
  const PaperFields p = paper(s, *d);
  // Both forms are written together, whichever unit was read, so that they describe the same size.
  // The millimetre form is a 16-bit count of tenths, which ends at 3276.7 mm.
  mm_of(p, f).set(static_cast<int16_t>(forms->mm));
  inch_of(p, f).set(static_cast<uint32_t>(forms->inch));
  return true;
}

void range_warning(HWND dialog, const UserPaperDialog& s, const FieldSpec& f) {
  unit_entry::WarnTexts(dialog, length(s, f), inch_unit(dialog), f.warn_mm, f.warn_inch);
}

void on_init(HWND dialog, LPARAM lparam) {
  UserPaperDialog* state = settings_dialog::Begin<UserPaperDialog>(
      dialog, lparam, settings_dialog::TextsAndHints(ui_text::Dlg_UserPaper.data(), kTemplate));
  if (!state) return;
  UserPaperDialog& s = *state;
  const ModelInfo* model = uiproc_model_info();
  s.mfp = model && model->bFigureTypeMFP;
  // Has to be set before show_all, because length() and decimals() take the scale from the state
  // for ranges and texts.
  s.scale = s.mfp ? kTenthsScale : kWholeScale;
  dual_unit::ClearSpinEcho(s.sheet);
  show_all(dialog, s);
}

void on_typing(HWND dialog, UserPaperDialog& s, const FieldSpec& f) {
  if (s.filling) return;
  unit_entry::FollowTyping(dialog, s.sheet, f.edit, f.updown, decimals(s, inch_unit(dialog)), false);
  // The result is ignored on purpose: a half-typed value that can't be stored leaves the last
  // accepted one in the record, and no warning comes before OK.
  store_field(dialog, s, f, false, StoreWhen::Typing);
}

void on_step(HWND dialog, const UserPaperDialog& s, LPARAM lparam) {
  unit_entry::Step(dialog, s.sheet, lparam, kUpDowns, decimals(s, inch_unit(dialog)));
}

void on_unit(HWND dialog, UserPaperDialog& s, int clicked) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const bool to_inch = inch_unit(dialog);
  (to_inch ? s.switching_inch : s.switching_mm) = true;
  // After a fresh switch the inch text comes from the record, so it counts as untouched until the
  // user types.
  if (to_inch) s.inch_typed = false;
  // A reference into the record, so the ranges and values below follow whatever unit the record
  // holds after SwitchUnit.
  BYTE& unit = paper(s, *d).unit;
  unit_entry::SwitchUnit(dialog, unit, nullptr, clicked);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_ranges(dialog, s, unit != 0);
  show_values(dialog, s, unit != 0);
  // Cleared only after both fields are rewritten; earlier, a text of the old unit could be stored
  // as one of the new unit.
  s.switching_inch = s.switching_mm = false;
}

void on_default(HWND dialog, UserPaperDialog& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  OEMDEV* def = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!d || !def) return;
  const PaperFields p = paper(s, *d), from = paper(s, *def);
  p.unit = from.unit;
  p.mm = from.mm;
  // The inch form is worked out from the default millimetres at this model's resolution, not
  // copied: 2540 tenths give 1000 on a model of hundredths and 10000 on one of thousandths.
  p.inch.cx.set(static_cast<uint32_t>(dual_unit::TenthMmToInch(p.mm.cx.get(), s.scale.k)));
  p.inch.cy.set(static_cast<uint32_t>(dual_unit::TenthMmToInch(p.mm.cy.get(), s.scale.k)));
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  // Comes last so that the controls show the record as DoConstraints leaves it.
  show_all(dialog, s);
}

bool on_ok(HWND dialog, UserPaperDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const OEMDEV* saved = Sheet_GetSavedOEMDev(s.sheet);
  // With no record to write there is nothing to check, and the dialog may close.
  if (!d || !saved) return true;
  // The forms the record held before OK puts the saved copy back.
  OEMDEV before;
  // Must come before the saved copy is put back: kept refers into this copy, and it holds the
  // sizes stored while the dialog was open.
  std::memcpy(static_cast<void*>(&before), d, sizeof(OEMDEV));
  const PaperFields kept = paper(s, before);
  // Replaces the whole record, so of the changes made since the save only the unit and the two
  // sizes set below remain.
  std::memcpy(static_cast<void*>(d), saved, sizeof(OEMDEV));
  const PaperFields p = paper(s, *d);
  p.unit = inch_unit(dialog) ? 1 : 0;
  for (const FieldSpec* f : {&kWidth, &kLength}) {
    // Width is checked first, and the first field that fails gets the warning and the focus; the
    // other one is then not looked at.
    if (!store_field(dialog, s, *f, false, StoreWhen::Ok, &kept)) {
      range_warning(dialog, s, *f);
      SetFocusDlgItem(dialog, f->edit);
      return false;
    }
  }
  const ModelInfo* model = uiproc_model_info();
  // Compared in the chosen unit, and strictly: a square paper passes.
  const bool wider = p.unit == 0 ? p.mm.cx.get() > p.mm.cy.get() : p.inch.cx.get() > p.inch.cy.get();
  // The message is the last operand, so it appears only on models with the flag and for a paper
  // wider than long. A nonzero answer sends the user back to the width.
  if (model && model->fsPaper_L_LargerThan_W && wider &&
      ShowMsgTableWarning(dialog, kSlotChars, kMsgPaperLargerThanW * kSlotChars)) {
    SetFocusDlgItem(dialog, kWidth.edit);
    return false;
  }
  return true;
}

void on_help(HWND dialog, const UserPaperDialog& s) {
  settings_dialog::HelpOrClipTest(dialog, s, kHelpContext, u"Custom Size Settings Dialog", [](HWND dialog, DWORD kind) {
    for (int id : kClipLabels) ClipTest_CheckCtrl(dialog, id, 2, kind);
    ClipTest_CheckCtrl(dialog, 1409, 5, kind);
    for (int id : kClipRadios) ClipTest_CheckCtrl(dialog, id, 4, kind);
    for (int id : kClipButtons) ClipTest_CheckCtrl(dialog, id, 1, kind);
  });
}

void on_command(HWND dialog, UserPaperDialog& s, int id, int code) {
  switch (id) {
    case IDC_WIDTH:
    case IDC_LENGTH:
      if (code == EN_CHANGE) on_typing(dialog, s, id == 1336 ? kWidth : kLength);
      return;
    case IDC_MM:
    case IDC_INCH:
      if (code == BN_CLICKED) on_unit(dialog, s, id);
      return;
    default:
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, on_help, on_default, on_ok);
      return;
  }
}

}  // namespace

INT_PTR UserPaperDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The device hook comes first, even before WM_INITDIALOG; when it takes a message, none of the
  // code below runs.
  if (INT_PTR result = 0; OfferToDeviceHook(kTemplate, dialog, message, wparam, lparam, &result)) return result;
  if (message == WM_INITDIALOG) {
    on_init(dialog, lparam);
    return TRUE;
  }
  UserPaperDialog* s = settings_dialog::StateOf<UserPaperDialog>(dialog);
  // Some messages reach a dialog before WM_INITDIALOG, when no state is attached yet; they get the
  // default handling.
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND: on_command(dialog, *s, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_NOTIFY: on_step(dialog, *s, lparam); return FALSE;  // the up-down moves itself
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item || item->CtlID != IDC_HINT_ICON) return FALSE;
      DrawHintIcon(*item);
      return TRUE;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(kHelpMap));
      return TRUE;
    }
    case WM_CONTEXTMENU:
      ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpMap));
      return TRUE;
    // From here on StateOf has nothing to give, and later messages end at the null test above.
    case WM_DESTROY: settings_dialog::Detach<UserPaperDialog>(dialog); return FALSE;
    default: return FALSE;
  }
}
