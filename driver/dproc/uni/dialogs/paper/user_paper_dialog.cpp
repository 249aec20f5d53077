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

namespace {

using dual_unit::Range;

constexpr uint16_t kTemplate = 151;
constexpr WORD kHelpContext = 1190;
constexpr int kMsgPaperLargerThanW = 220;
constexpr DWORD kNoHelp = 0xFFFFFFFF;  // the line above the buttons has none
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
constexpr FieldSpec kWidth{1336, 1338, 1273, 12, 13};
constexpr FieldSpec kLength{1337, 1339, 1411, 14, 15};

struct UserPaperDialog : settings_dialog::Base {
  bool mfp = false;
  LONG k = dual_unit::kInch100;
  bool switching_mm = false;
  bool switching_inch = false;
  bool inch_typed = false;
  bool filling = false;  // the dialog writes its own edits
};

// The edited paper's fields in a record: the document paper, or the output
// paper when the caller set work-flag bits 1 or 2.
struct PaperFields {
  BYTE& unit;
  ShortSize& mm;
  DwordSize& inch;
};

bool output_paper(const UserPaperDialog& s) {
  const PageWorkData* work = Sheet_GetWorkData(s.sheet);
  return work && (work->dwDialogMode & kDialogModeCustomPaper);
}

PaperFields paper(const UserPaperDialog& s, OEMDEV& d) {
  if (output_paper(s)) return {d.byUnitOutUserDefPaper, d.sizOutUserDefPaperMM, d.sizOutUserDefPaperIN};
  return {d.byUnitInUserDefPaper, d.sizInUserDefPaperMM, d.sizInUserDefPaperIN};
}

Le<int16_t>& mm_of(PaperFields p, const FieldSpec& f) { return &f == &kWidth ? p.mm.cx : p.mm.cy; }
Le<uint32_t>& inch_of(PaperFields p, const FieldSpec& f) { return &f == &kWidth ? p.inch.cx : p.inch.cy; }

Range mm_range(const FieldSpec& f) {
  const ModelInfo* m = uiproc_model_info();
  if (!m) return {0, 0};
  return &f == &kWidth ? Range{m->nUserPaperWidthMin, m->nUserPaperWidthMax}
                       : Range{m->nUserPaperLengthMin, m->nUserPaperLengthMax};
}

Range inch_range(const UserPaperDialog& s, const FieldSpec& f) { return dual_unit::InchRange(mm_range(f), s.k); }

bool inch_unit(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_MM) != BST_CHECKED; }

// Whole millimetres on the models without tenths: the shown form of a 0.1 mm
// value.
LONG whole_mm(LONG tenth_mm) { return (tenth_mm + 5) / 10; }

int decimals(const UserPaperDialog& s, bool inch) {
  if (inch) return s.mfp ? 3 : 2;
  return s.mfp ? 1 : 0;
}

void show_ranges(HWND dialog, const UserPaperDialog& s, bool inch) {
  for (const FieldSpec* f : {&kWidth, &kLength}) {
    const Range mm = mm_range(*f);
    Range r = inch ? inch_range(s, *f) : mm;
    if (!inch && !s.mfp) r = {whole_mm(mm.nMin), whole_mm(mm.nMax)};
    const int digits = decimals(s, inch);
    const std::u16string label = std::u16string(inch ? u"inch [" : u"mm [") + dual_unit::ValueText(r.nMin, digits) +
                                 u"..." + dual_unit::ValueText(r.nMax, digits) + u"]";
    SetDlgItemTextW(dialog, f->label, label.c_str());
    dual_unit::SetPairRange(dialog, f->edit, f->updown, r, digits);
  }
}

void show_values(HWND dialog, UserPaperDialog& s, bool inch) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const PaperFields p = paper(s, *d);
  s.filling = true;
  for (const FieldSpec* f : {&kWidth, &kLength}) {
    LONG value = inch ? static_cast<LONG>(inch_of(p, *f).get()) : mm_of(p, *f).get();
    if (!inch && !s.mfp) value = whole_mm(value);
    dual_unit::ShowPairValue(dialog, f->edit, f->updown, value, value, decimals(s, inch));
  }
  s.filling = false;
}

void show_unit(HWND dialog, BYTE unit) {
  CheckDlgButton(dialog, IDC_MM, unit == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_INCH, unit == 0 ? BST_UNCHECKED : BST_CHECKED);
}

void show_all(HWND dialog, UserPaperDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const bool inch = paper(s, *d).unit != 0;
  show_unit(dialog, inch ? 1 : 0);
  show_ranges(dialog, s, inch);
  show_values(dialog, s, inch);
}

// The inch form of a millimetre value, kept inside the inch range where that
// range has ends above 0.
LONG bounded_inch(const UserPaperDialog& s, const FieldSpec& f, LONG tenth_mm) {
  const Range mm = mm_range(f), r = inch_range(s, f);
  LONG i = dual_unit::TenthMmToInch(tenth_mm, s.k);
  if (mm.nMin > 0 && r.nMin > 0 && i < r.nMin) i = r.nMin;
  if (mm.nMax > 0 && r.nMax > 0 && i > r.nMax) i = r.nMax;
  return i;
}

enum class StoreWhen { Typing, Ok };

// kept: the edited paper's forms just before OK (inch on a model of
// hundredths: kept unless a value was typed in inch).
bool store_field(HWND dialog, UserPaperDialog& s, const FieldSpec& f, bool clamp, StoreWhen when,
                 const PaperFields* kept = nullptr) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const std::u16string text = dual_unit::EditText(dialog, f.edit);
  if (!d || text.empty() || s.switching_mm || s.switching_inch) return false;
  const Range mm = mm_range(f);
  LONG v = 0, i = 0;
  if (!inch_unit(dialog)) {
    if (s.mfp) {
      v = ParseFixed2(text.c_str()) / 10;
    } else {
      const LONG n = ParseFixed2(text.c_str()) / 100;
      v = n * 10;
      // The shown ends are rounded: typing them means the ends themselves.
      if (n == whole_mm(mm.nMax) && v > mm.nMax) v = mm.nMax;
      if (n == whole_mm(mm.nMin) && v < mm.nMin) v = mm.nMin;
    }
    i = bounded_inch(s, f, v);
    if (v < mm.nMin || v > mm.nMax) {
      if (!clamp) return false;
      v = dual_unit::Bound(v, mm);
      i = dual_unit::TenthMmToInch(v, s.k);
    }
  } else {
    const Range r = inch_range(s, f);
    const bool keep = when == StoreWhen::Ok && !s.mfp && !s.inch_typed && kept;
    if (keep) {
      i = static_cast<LONG>(inch_of(*kept, f).get());
      v = mm_of(*kept, f).get();
    } else {
      i = s.mfp ? ParseFixed3(text.c_str()) : ParseFixed2(text.c_str());
      v = dual_unit::InchToTenthMm(i, s.k);
    }
    if (i < r.nMin || i > r.nMax) {
      if (!clamp) return false;
      i = dual_unit::Bound(i, r);
      v = dual_unit::InchToTenthMm(i, s.k);
    }
    if (when == StoreWhen::Typing) s.inch_typed = true;
  }
  const PaperFields p = paper(s, *d);
  mm_of(p, f).set(static_cast<int16_t>(v));
  inch_of(p, f).set(static_cast<uint32_t>(i));
  return true;
}

// A range end as the warning writes it.
std::u16string end_text(const UserPaperDialog& s, const FieldSpec& f, bool inch, bool upper) {
  if (inch) {
    const Range r = inch_range(s, f);
    return dual_unit::ValueText(upper ? r.nMax : r.nMin, decimals(s, true));
  }
  const Range mm = mm_range(f);
  const LONG value = upper ? mm.nMax : mm.nMin;
  if (s.mfp) return dual_unit::ValueText(value, 1);
  const LONG r = whole_mm(value);
  // The rounded end lies outside the range: the exact end follows it.
  const bool outside = upper ? r * 10 > mm.nMax : r * 10 < mm.nMin;
  std::u16string text = dual_unit::ValueText(r, 0);
  if (outside) text += u"(" + dual_unit::ValueText(value, 1) + u")";
  return text;
}

void range_warning(HWND dialog, const UserPaperDialog& s, const FieldSpec& f) {
  const bool inch = inch_unit(dialog);
  MsgRangeWarningStr(dialog, inch ? f.warn_inch : f.warn_mm, u"\n\n", end_text(s, f, inch, false),
                     end_text(s, f, inch, true));
}

void on_init(HWND dialog, LPARAM lparam) {
  UserPaperDialog* state = settings_dialog::Begin<UserPaperDialog>(
      dialog, lparam, settings_dialog::TextsAndHints(ui_text::Dlg_UserPaper.data(), kTemplate));
  if (!state) return;
  UserPaperDialog& s = *state;
  const ModelInfo* model = uiproc_model_info();
  s.mfp = model && model->bFigureTypeMFP;
  s.k = s.mfp ? dual_unit::kInch1000 : dual_unit::kInch100;
  dual_unit::ClearSpinEcho(s.sheet);
  show_all(dialog, s);
}

void on_typing(HWND dialog, UserPaperDialog& s, const FieldSpec& f) {
  if (s.filling) return;
  const bool inch = inch_unit(dialog);
  char16_t text[32] = {};
  GetDlgItemTextW(dialog, f.edit, text, static_cast<int>(std::size(text)));
  FilterNumericEdit(dialog, f.edit, text, false, inch || s.mfp);
  if (!dual_unit::TakeSpinEcho(s.sheet)) {
    LONG position = 0;
    if (inch) position = s.mfp ? ParseFixed3(text) : ParseFixed2(text);
    else position = s.mfp ? ParseFixed2(text) / 10 : (ParseFixed2(text) / 10 + 5) / 10;
    SendDlgItemMessageW(dialog, f.updown, UDM_SETPOS32, 0, static_cast<LPARAM>(position));
  }
  store_field(dialog, s, f, false, StoreWhen::Typing);
}

void on_unit(HWND dialog, UserPaperDialog& s, int clicked) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  if (!d) return;
  const bool to_inch = inch_unit(dialog);
  (to_inch ? s.switching_inch : s.switching_mm) = true;
  if (to_inch) s.inch_typed = false;
  BYTE& unit = paper(s, *d).unit;
  const BYTE before = unit;
  unit = to_inch ? 1 : 0;
  const int r = DoConstraints(0, dialog, nullptr, static_cast<WORD>(clicked), -1);
  if (!settings_dialog::Accepted(r)) {
    unit = before;
    show_unit(dialog, before);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_ranges(dialog, s, unit != 0);
  show_values(dialog, s, unit != 0);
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
  p.inch.cx.set(static_cast<uint32_t>(dual_unit::TenthMmToInch(p.mm.cx.get(), s.k)));
  p.inch.cy.set(static_cast<uint32_t>(dual_unit::TenthMmToInch(p.mm.cy.get(), s.k)));
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTemplate);
  show_all(dialog, s);
}

bool on_ok(HWND dialog, UserPaperDialog& s) {
  OEMDEV* d = Sheet_GetOEMDev(s.sheet);
  const OEMDEV* saved = Sheet_GetSavedOEMDev(s.sheet);
  if (!d || !saved) return true;
  // The forms the record held before OK puts the saved copy back.
  OEMDEV before;
  std::memcpy(static_cast<void*>(&before), d, sizeof(OEMDEV));
  const PaperFields kept = paper(s, before);
  std::memcpy(static_cast<void*>(d), saved, sizeof(OEMDEV));
  const PaperFields p = paper(s, *d);
  p.unit = inch_unit(dialog) ? 1 : 0;
  for (const FieldSpec* f : {&kWidth, &kLength}) {
    if (!store_field(dialog, s, *f, false, StoreWhen::Ok, &kept)) {
      range_warning(dialog, s, *f);
      SetFocusDlgItem(dialog, f->edit);
      return false;
    }
  }
  const ModelInfo* model = uiproc_model_info();
  const bool wider = p.unit == 0 ? p.mm.cx.get() > p.mm.cy.get() : p.inch.cx.get() > p.inch.cy.get();
  if (model && model->fsPaper_L_LargerThan_W && wider &&
      ShowMsgTableWarning(dialog, kSlotChars, kMsgPaperLargerThanW * kSlotChars)) {
    SetFocusDlgItem(dialog, kWidth.edit);
    return false;
  }
  return true;
}

void on_help(HWND dialog, const UserPaperDialog& s) {
  if (const DWORD kind = ClipTest_IsActive(dialog, Sheet_GetPrinter(s.sheet))) {
    constexpr const char16_t* kName = u"Custom Size Settings Dialog";
    ClipTest_Trace(kName, 1);
    for (int id : kClipLabels) ClipTest_CheckCtrl(dialog, id, 2, kind);
    ClipTest_CheckCtrl(dialog, 1409, 5, kind);
    for (int id : kClipRadios) ClipTest_CheckCtrl(dialog, id, 4, kind);
    for (int id : kClipButtons) ClipTest_CheckCtrl(dialog, id, 1, kind);
    ClipTest_Trace(kName, 0);
    return;
  }
  ShowDriverHelp(dialog, HELP_CONTEXT, kHelpContext);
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
      settings_dialog::Command(
          dialog, s, id, code, IDC_DEFAULT, [&] { on_help(dialog, s); }, [&] { on_default(dialog, s); },
          [&] { return on_ok(dialog, s); });
      return;
  }
}

}  // namespace

INT_PTR UserPaperDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (INT_PTR result = 0; OfferToDeviceHook(kTemplate, dialog, message, wparam, lparam, &result)) return result;
  if (message == WM_INITDIALOG) {
    on_init(dialog, lparam);
    return TRUE;
  }
  UserPaperDialog* s = settings_dialog::StateOf<UserPaperDialog>(dialog);
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND: on_command(dialog, *s, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_NOTIFY: {
      const auto* step = reinterpret_cast<const NMUPDOWN*>(lparam);
      if (!step || step->hdr.code != UDN_DELTAPOS) return FALSE;
      const int id = static_cast<int>(step->hdr.idFrom);
      if (id != kWidth.updown && id != kLength.updown) return FALSE;
      dual_unit::StepPair(dialog, s->sheet, *step, decimals(*s, inch_unit(dialog)));
      return FALSE;  // the up-down moves itself
    }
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
    case WM_DESTROY: settings_dialog::Detach<UserPaperDialog>(dialog); return FALSE;
    default: return FALSE;
  }
}
