/*
 * Runs the dialog for the automatic tray's media: four combos edit the type, weight, colour and
 * hole values of PTInfoAuto in the sheet's record, beside an owner-drawn list of tray media. The
 * dialog procedure looks up the per-dialog state and dispatches to the helpers, which loop over
 * kPairs, where each combo is tied to its model list and entry field. A choice is written to the
 * record at once and taken back if the rule pass refuses it, so OK has nothing left to store and
 * only closes the dialog.
 */
#include "media_type_dialogs.h"

#include "constraint_engine.h"
#include "constraint_items.h"
#include "control_visibility.h"
#include "devproc_binding.h"
#include "dlg_preproc.h"
#include "hint_panel.h"
#include "page_controls.h"
#include "settings_dialog.h"
#include "tray_media_list.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/devoption_record.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <cstring>
#include <span>
#include <string>

namespace {

using settings_dialog::Base;

constexpr uint16_t kAutoTemplate = 164;
constexpr int kDefault = 1032, kHintIcon = 1015;
constexpr UINT kItemHeight = 16;
constexpr int kWarningIcon = 32515;

// A combo pair: its label, the combo (also the constraint control), the
// keyword that decides whether it is shown, the model's list and the field
// of a tray entry it edits.
enum class Field { Type, Weight, Color, Hole };
struct Pair {
  int label, combo;
  const char* keyword;
  OptionTable<OptionTextItem> ModelInfo::*list;
  Field field;
};
constexpr Pair kPairs[] = {
    {1005, 1003, "MediaTypeList_Type", &ModelInfo::pMediaType, Field::Type},
    {1084, 1086, "MediaTypeList_Weight", &ModelInfo::pMediaWeight, Field::Weight},
    {1089, 1091, "MediaTypeList_Color", &ModelInfo::pMediaColor, Field::Color},
    {1097, 1094, "MediaTypeList_Hole", &ModelInfo::pMediaPrePunched, Field::Hole},
};

constexpr HelpIdPair kAutoHelp[] = {{1844, 1600}, {1845, 1600}, {1005, 1610}, {1003, 1610}, {1084, 1620},
                                    {1086, 1620}, {1089, 1630}, {1091, 1630}, {1097, 1640}, {1094, 1640},
                                    {1032, 9510}, {0, 0}};
// Holds both controls of each pair and the default button, but not OK, Cancel or Help, so the
// dialog of a read-only document can still be closed.
constexpr int kAutoReadOnly[] = {1845, 1005, 1003, 1084, 1086, 1089, 1091, 1097, 1094, 1032};

// Null means the control is none of the four combos; the procedure uses that as its test for
// commands, measuring and drawing.
const Pair* pair_of(int combo) {
  for (const Pair& p : kPairs)
    if (p.combo == combo) return &p;
  return nullptr;
}

int get(const PTInfo& e, Field f) {
  switch (f) {
    case Field::Type: return e.nPaperType2.get();
    case Field::Weight: return e.nPaperWeight.get();
    case Field::Color: return e.nPaperColor.get();
    case Field::Hole: return e.nPaperPrePunched;
  }
  return 0;
}

void set(PTInfo& e, Field f, int value) {
  switch (f) {
    case Field::Type: e.nPaperType2.set(static_cast<int16_t>(value)); return;
    case Field::Weight: e.nPaperWeight.set(static_cast<int16_t>(value)); return;
    case Field::Color: e.nPaperColor.set(static_cast<int16_t>(value)); return;
    case Field::Hole: e.nPaperPrePunched = static_cast<BYTE>(value); return;
  }
}

struct MediaDialog : Base {
  int tray_columns = 0;
};

// Needs a sheet with a record, since the pointer is not tested here: the procedure checks it
// before passing on commands, and auto_init comes here only after Open has succeeded.
OEMDEV& record(const Base& s) { return *Sheet_GetOEMDev(s.sheet); }

// Every row of the pair's model list, in model order; the row is the item data.
void fill_combos(HWND dialog) {
  const ModelInfo* m = uiproc_model_info();
  for (const Pair& p : kPairs) {
    SendDlgItemMessageW(dialog, p.combo, CB_RESETCONTENT, 0, 0);
    // The combo has been emptied even when the model has no such list, so no older rows stay.
    if (!m || !(m->*p.list)) continue;
    for (const OptionTextItem& row : table_rows((m->*p.list).get())) {
      const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
      const LRESULT at = SendDlgItemMessageW(dialog, p.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      // CB_ERR and CB_ERRSPACE are negative; the row is then left out, as there is no index to
      // attach data to.
      if (at < 0) continue;
      // The item data is the address of the row's head in the model's table, not a copy, so the
      // table must outlive the combo's items. Drawing reads nValue through it.
      SendDlgItemMessageW(dialog, p.combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row.head));
      SendDlgItemMessageW(dialog, p.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), kItemHeight);
    }
  }
}

// The combos show an entry's values; a value in no row selects nothing.
void show_entry(HWND dialog, const PTInfo& e) {
  for (const Pair& p : kPairs) page_controls::select_value(dialog, p.combo, get(e, p.field));
}

void show_pairs(HWND dialog) {
  for (const Pair& p : kPairs) {
    const BOOL shown = IsMediaListItemShown(p.keyword);
    ShowDlgItem(dialog, p.label, shown);
    ShowDlgItem(dialog, p.combo, shown);
  }
}

// The printer's last reported tray media into the sheet's device options,
// slot for slot.
void copy_tray_status(SheetHandle sheet) {
  const DevStatusCache* status = Sheet_GetTrayStatus(sheet);
  DevOption* options = Sheet_GetDevOption(sheet);
  // Without a valid report the device options keep the slots they had.
  if (!status || !status->bValid || !options) return;
  std::memcpy(static_cast<void*>(options->TraySlot), status->TraySlot, sizeof options->TraySlot);
}

void setup_tray_list(HWND dialog, MediaDialog& s) {
  // Copied first, so that the list filled from the sheet below can show the reported media.
  copy_tray_status(s.sheet);
  SetupTrayMediaColumns(dialog);
  s.tray_columns = FillTrayMediaListView(dialog, s.sheet, kTrayMediaList);
}

void draw_combo_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    char16_t text[64] = {};
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
    const auto* row = reinterpret_cast<const OptionHead*>(item.itemData);
    // Item data of 0 or -1 is no row and must not be followed as a pointer. A refused row only
    // gets an icon; nothing here stops it from being picked, and auto_combo then lets the rule
    // pass decide.
    const bool refused = row && item.itemData != static_cast<ULONG_PTR>(-1) &&
                         IsControlOptionDisabled(uiproc_tables().constraint_items.get(), static_cast<int>(item.CtlID),
                                                 row->nValue);
    DrawItemIconText(&item, refused ? kWarningIcon : 0, text);
  });
}

void set_state(int32_t state) { media_dialog_values().nMediaDlgState = state; }

// ---- the automatic tray (164) ----------------------------------------------------

void auto_init(HWND dialog, LPARAM lparam) {
  MediaDialog& s = *settings_dialog::Attach<MediaDialog>(dialog);
  SubclassFullWidthRepaint(GetDlgItem(dialog, kTrayMediaList));
  // The opening rule pass is turned off because auto_init runs its own below, once set_state has
  // recorded which media dialog is open.
  const settings_dialog::Opening steps{.texts = ui_text::Dlg_MediaTypeAuto.data(),
                                       .tooltip = settings_dialog::Tooltip::kOwn,
                                       .opening_pass = false};
  if (!settings_dialog::Open(dialog, lparam, s, steps)) return;
  settings_dialog::SaveCopy(s.sheet);
  set_state(kMediaDlgAutoTray);
  DoConstraints(0, dialog, s.tooltip, 0, 0);
  hint_panel::DispHintControl(dialog, s.sheet, kAutoTemplate);
  fill_combos(dialog);
  // Selecting by value needs the rows, so this follows fill_combos.
  show_entry(dialog, record(s).PTInfoAuto);
  setup_tray_list(dialog, s);
  show_pairs(dialog);
  if (!Sheet_CanEditDocument(s.sheet))
    for (int id : kAutoReadOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void auto_combo(HWND dialog, const MediaDialog& s, const Pair& p) {
  const OptionHead* row = page_controls::selected_row(dialog, p.combo);
  if (!row) return;
  OEMDEV& r = record(s);
  // The new value goes into the record before the rule pass judges it, so the old one is kept: a
  // weight changed from 2 to 5 and refused is set back to 2 in both record and combo.
  const int kept = get(r.PTInfoAuto, p.field);
  // Used for the type alone: nMediaType is not written by the choice itself, but after a refused
  // pass it is put back along with the type.
  const int16_t kept_media = r.nMediaType.get();
  set(r.PTInfoAuto, p.field, row->nValue);
  if (!settings_dialog::Accepted(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(p.combo), -1))) {
    set(r.PTInfoAuto, p.field, kept);
    if (p.field == Field::Type) r.nMediaType.set(kept_media);
    page_controls::select_value(dialog, p.combo, kept);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kAutoTemplate);
}

// The four values from the default record, without a check.
void auto_default(HWND dialog, const MediaDialog& s) {
  SetFocusDlgItem(dialog, kDefault);
  OEMDEV& r = record(s);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!d) return;
  for (const Pair& p : kPairs) {
    const int value = get(d->PTInfoAuto, p.field);
    // Equal values are passed over, so their combos are not touched; hidden pairs are reset like
    // shown ones.
    if (get(r.PTInfoAuto, p.field) == value) continue;
    set(r.PTInfoAuto, p.field, value);
    page_controls::select_value(dialog, p.combo, value);
  }
}

void auto_command(HWND dialog, const MediaDialog& s, int id, int code) {
  if (const Pair* p = pair_of(id)) {
    // CBN_SELENDOK comes when the user settles on an item; a list closed without a choice sends
    // CBN_SELENDCANCEL, which leaves the record alone.
    if (code == CBN_SELENDOK) auto_combo(dialog, s, *p);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case kDefault: auto_default(dialog, s); return;
    case IDOK: EndDialog(dialog, IDOK); return;
    case IDCANCEL: settings_dialog::Cancel(dialog, s.sheet); return;
    case IDHELP: ShowDriverHelp(dialog, HELP_CONTEXT, 1560); return;
    default: return;
  }
}

}  // namespace

INT_PTR MediaTypeAutoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (INT_PTR result = 0; OfferToDeviceHook(kAutoTemplate, dialog, message, wparam, lparam, &result)) return result;
  CmnDlgPreProc(dialog, message, wparam, lparam);
  // Windows can send WM_MEASUREITEM before WM_INITDIALOG, when there is no state yet, so it is
  // answered ahead of the state lookup.
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    if (!item || !pair_of(static_cast<int>(item->CtlID))) return FALSE;
    item->itemHeight = kItemHeight;
    return TRUE;
  }
  if (message == WM_INITDIALOG) {
    auto_init(dialog, lparam);
    return TRUE;
  }
  MediaDialog* s = settings_dialog::StateOf<MediaDialog>(dialog);
  if (!s) return FALSE;
  // Comes before the record test, so the state is released and the dialog mark cleared even when
  // the sheet has no record.
  if (message == WM_DESTROY) {
    set_state(kMediaDlgNone);
    settings_dialog::Detach<MediaDialog>(dialog);
    return FALSE;
  }
  if (!Sheet_GetOEMDev(s->sheet)) return FALSE;
  switch (message) {
    case WM_COMMAND: auto_command(dialog, *s, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item) return FALSE;
      if (static_cast<int>(item->CtlID) == kTrayMediaList) DrawTrayMediaRow(dialog, item, s->tray_columns);
      else if (pair_of(static_cast<int>(item->CtlID))) draw_combo_item(*item);
      else if (static_cast<int>(item->CtlID) == kHintIcon) DrawHintIcon(*item);
      else return FALSE;
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(message, wparam, lparam, kAutoHelp);
    default: return FALSE;
  }
}
