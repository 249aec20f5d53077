#include "media_type_dialogs.h"

#include "constraint_engine.h"
#include "constraint_items.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "hint_panel.h"
#include "page_controls.h"
#include "settings_dialog.h"
#include "tray_media_list.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/tables/tray_media_rows.h>
#include <common/tables/tray_tables.h>

#include <common/records/devoption_record.h>
#include <common/records/sheet_context.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/resources.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using settings_dialog::Base;

constexpr uint16_t kAutoTemplate = 164;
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
constexpr int kAutoReadOnly[] = {1845, 1005, 1003, 1084, 1086, 1089, 1091, 1097, 1094, 1032};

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

// What the per-tray dialog keeps while it is open: the input tray and media type found at opening, the selected row,
// whether the last tray change was refused, the changes that came without a
// key press since a declined one, and whether the up arrow was just pressed.
struct PerTrayState {
  int16_t kept_media = 0;
  int16_t kept_source = 0;
  int selected = -1;
  bool refused = false;
  int pending = 0;
  bool key = false;
};

// What the dialog's end puts right is its state's to do, so that Detach is the
// one destroy step: the constraint engine no longer sees a media dialog open,
// and the tray and media the per-tray dialog worked on never outlive it.
struct MediaDialog : Base {
  int tray_columns = 0;
  bool per_tray = false;
  PerTrayState tray;  // the per-tray dialog's; left as made in the automatic one
  MediaDialog() = default;
  MediaDialog(const MediaDialog&) = delete;
  MediaDialog& operator=(const MediaDialog&) = delete;
  ~MediaDialog();
};

// The per-tray state of a dialog whose state is attached.
PerTrayState& tray_of(HWND dialog) { return settings_dialog::StateOf<MediaDialog>(dialog)->tray; }

OEMDEV& record(const Base& s) { return *Sheet_GetOEMDev(s.sheet); }

// Every row of the pair's model list, in model order; the row is the item data.
void fill_combos(HWND dialog) {
  const ModelInfo* m = uiproc_model_info();
  for (const Pair& p : kPairs) {
    SendDlgItemMessageW(dialog, p.combo, CB_RESETCONTENT, 0, 0);
    if (!m || !(m->*p.list)) continue;
    for (const OptionTextItem& row : table_rows((m->*p.list).get())) {
      const std::u16string text(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
      const LRESULT at = SendDlgItemMessageW(dialog, p.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (at < 0) continue;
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
  if (!status || !status->bValid || !options) return;
  std::memcpy(static_cast<void*>(options->TraySlot), status->TraySlot, sizeof options->TraySlot);
}

void setup_tray_list(HWND dialog, MediaDialog& s) {
  copy_tray_status(s.sheet);
  SetupTrayMediaColumns(dialog);
  s.tray_columns = FillTrayMediaListView(dialog, s.sheet, IDC_PRINTER_LIST);
}

void draw_combo_item(const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    const std::u16string text = OwnerItemText(&item);
    const auto* row = reinterpret_cast<const OptionHead*>(item.itemData);
    const bool refused = row && item.itemData != static_cast<ULONG_PTR>(-1) &&
                         IsControlOptionDisabled(uiproc_tables().constraint_items.get(), static_cast<int>(item.CtlID),
                                                 row->nValue);
    DrawItemIconText(&item, refused ? kWarningIcon : 0, text.c_str());
  });
}

void set_state(int32_t state) { media_dialog_values().nMediaDlgState = state; }

MediaDialog::~MediaDialog() {
  if (!per_tray) {
    set_state(kMediaDlgNone);
    return;
  }
  media_dialog_values() = MediaDialogValues{};
  if (OEMDEV* r = Sheet_GetOEMDev(sheet)) {
    r->nMediaType.set(tray.kept_media);
    r->nDefaultSource.set(tray.kept_source);
  }
}

// The tray the per-tray dialog works on, as the constraint engine reads it.
void note_tray(const OEMDEV& r) {
  MediaDialogValues& v = media_dialog_values();
  v.nTrayId = r.nDefaultSource.get();
  v.nMediaType = r.nMediaType.get();
  v.bAutoTray = 0;
}

// ---- the automatic tray (164) ----------------------------------------------------

void auto_init(HWND dialog, LPARAM lparam) {
  SubclassFullWidthRepaint(GetDlgItem(dialog, IDC_PRINTER_LIST));
  MediaDialog* state = settings_dialog::Begin<MediaDialog>(
      dialog, lparam,
      {.texts = ui_text::Dlg_MediaTypeAuto.data(), .tooltip = settings_dialog::Tooltip::kOwn, .opening_pass = false});
  if (!state) return;
  MediaDialog& s = *state;
  set_state(kMediaDlgAutoTray);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kAutoTemplate);
  fill_combos(dialog);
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
  const int kept = get(r.PTInfoAuto, p.field);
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
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  OEMDEV& r = record(s);
  const OEMDEV* d = Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  if (!d) return;
  for (const Pair& p : kPairs) {
    const int value = get(d->PTInfoAuto, p.field);
    if (get(r.PTInfoAuto, p.field) == value) continue;
    set(r.PTInfoAuto, p.field, value);
    page_controls::select_value(dialog, p.combo, value);
  }
}

void auto_command(HWND dialog, MediaDialog& s, int id, int code) {
  if (const Pair* p = pair_of(id)) {
    if (code == CBN_SELENDOK) auto_combo(dialog, s, *p);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    default:
      settings_dialog::Command(dialog, s, id, code, IDC_DEFAULT, 1560, auto_default, [] { return true; });
      return;
  }
}


// ---- each real tray (130) ---------------------------------------------------------

constexpr uint16_t kTrayTemplate = 130;
constexpr int kTrayIndent = 20, kCellIndent = 3;

constexpr HelpIdPair kTrayHelp[] = {{1844, 1510}, {1845, 1510}, {1846, 1520}, {1848, 1520}, {1005, 1530},
                                    {1003, 1530}, {1084, 1570}, {1086, 1570}, {1089, 1535}, {1091, 1535},
                                    {1097, 1540}, {1094, 1540}, {1899, 1550}, {0, 0}};
constexpr int kTrayReadOnly[] = {1846, 1005, 1003, 1084, 1086, 1089, 1091, 1097, 1094, 1899, 1845};
// Moved up when the printer's tray list is left out.
constexpr int kMovedUp[] = {1846, 1848, 1005, 1003, 1089, 1091, 1084, 1086, 1097, 1094, IDOK, IDCANCEL, IDHELP};

// The columns of list 1848: caption, the keyword that decides whether it is
// there, its share of the list's width in percent (-1 ends the rows).
struct TrayColumn {
  const char16_t* caption;
  const char* keyword;
  int percent;
  const Pair* pair;  // the media the column shows; null for the tray's name
};
constexpr TrayColumn kTrayColumns[] = {
    {u"Tray", "MediaTypeList_Tray", 20, nullptr},       {u"Size", "MediaTypeList_Size", 0, nullptr},
    {u"Orientation", "MediaTypeList_Orient", 0, nullptr}, {u"Type", "MediaTypeList_Type", 25, &kPairs[0]},
    {u"Weight", "MediaTypeList_Weight", 20, &kPairs[1]}, {u"Color", "MediaTypeList_Color", 15, &kPairs[2]},
    {u"Hole", "MediaTypeList_Hole", 10, &kPairs[3]},     {nullptr, nullptr, -1, nullptr},
};


const ModelInfo* model_info() { return uiproc_model_info(); }

std::vector<const TrayInfo*> real_trays() {
  auto trays = ListedInputTrays(model_info());
  if (trays.size() > std::size(OEMDEV{}.PTInfoEach)) trays.resize(std::size(OEMDEV{}.PTInfoEach));
  return trays;
}

// The display text of the pair's row with that id; empty for none.
std::u16string media_text(const Pair& p, int value) {
  const ModelInfo* m = model_info();
  if (!m || !(m->*p.list)) return {};
  for (const OptionTextItem& row : table_rows((m->*p.list).get()))
    if (row.head.nValue == value) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return {};
}

bool has_row(const Pair& p, int value) {
  const ModelInfo* m = model_info();
  if (!m || !(m->*p.list)) return false;
  for (const OptionTextItem& row : table_rows((m->*p.list).get()))
    if (row.head.nValue == value) return true;
  return false;
}

HWND tray_list(HWND dialog) { return GetDlgItem(dialog, IDC_TRAYS); }

void set_cell(HWND list, int row, int column, const std::u16string& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The media cells of row n from its tray entry.
void refresh_row(HWND dialog, const OEMDEV& r, int n) {
  HWND list = tray_list(dialog);
  if (!list || n < 0 || n >= static_cast<int>(std::size(r.PTInfoEach))) return;
  int column = 0;
  for (const TrayColumn& c : kTrayColumns) {
    if (c.percent < 0) break;
    if (!IsMediaListItemShown(c.keyword)) continue;
    if (c.pair) set_cell(list, n, column, media_text(*c.pair, get(r.PTInfoEach[n], c.pair->field)));
    ++column;
  }
  SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(n), static_cast<LPARAM>(n));
}

void SetupMediaTrayList(HWND dialog, const OEMDEV& r) {
  HWND list = tray_list(dialog);
  if (!list) return;
  if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongPtrW(header, GWL_STYLE, GetWindowLongPtrW(header, GWL_STYLE) & ~static_cast<LONG_PTR>(HDS_BUTTONS));
  RECT client{};
  GetClientRect(list, &client);
  const int width = client.right - client.left;
  int column = 0;
  for (const TrayColumn& c : kTrayColumns) {
    if (c.percent < 0) break;
    if (!IsMediaListItemShown(c.keyword)) continue;
    std::u16string caption = c.caption;
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = width * c.percent / 100 + (c.pair ? 0 : kTrayIndent);
    col.pszText = caption.data();
    col.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
    ++column;
  }
  const auto trays = real_trays();
  for (size_t n = 0; n < trays.size(); ++n) {
    std::u16string name = TrayDisplayName(model_info(), trays[n]->head.nValue);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(n);
    item.pszText = name.data();
    item.lParam = static_cast<LPARAM>(n);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    refresh_row(dialog, r, static_cast<int>(n));
  }
}

// The row of the input tray; for the automatic tray the first real tray the
// model lists after it; -1 when neither is listed.
int row_of_source(int32_t source) {
  const auto trays = real_trays();
  const ModelInfo* m = model_info();
  int32_t wanted = source;
  if (source == kAutoTrayId) {
    wanted = -1;
    if (m && m->pInTray) {
      bool after = false;
      for (const TrayInfo& t : table_rows(m->pInTray.get())) {
        if (after && t.head.nValue != kAutoTrayId) {
          wanted = t.head.nValue;
          break;
        }
        if (t.head.nValue == kAutoTrayId) after = true;
      }
    }
  }
  for (size_t n = 0; n < trays.size(); ++n)
    if (trays[n]->head.nValue == wanted) return static_cast<int>(n);
  return -1;
}

void select_row(HWND dialog, int n) {
  HWND list = tray_list(dialog);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(n), FALSE);
}

// Each pair shown while its keyword is; disabled again after a refused
// tray change; the read-only sheet's controls disabled.
void ShowMediaItemControls(HWND dialog, SheetHandle sheet) {
  const MediaDialog* s = settings_dialog::StateOf<MediaDialog>(dialog);
  const bool refused = s && s->tray.refused;
  for (const Pair& p : kPairs) {
    const BOOL shown = IsMediaListItemShown(p.keyword);
    for (int id : {p.label, p.combo}) {
      ShowDlgItem(dialog, id, shown);
      if (shown && refused) EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
  }
  if (!Sheet_CanEditDocument(sheet))
    for (int id : kTrayReadOnly) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void show_selected_entry(HWND dialog, const OEMDEV& r) {
  if (tray_of(dialog).selected < 0 || tray_of(dialog).selected >= static_cast<int>(std::size(r.PTInfoEach))) {
    for (const Pair& p : kPairs) SendDlgItemMessageW(dialog, p.combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  show_entry(dialog, r.PTInfoEach[tray_of(dialog).selected]);
}

// Without the printer's tray list the dialog closes the gap it leaves.
void drop_printer_list(HWND dialog) {
  RECT media{}, printer{};
  GetWindowRect(GetDlgItem(dialog, IDC_MEDIA_GROUP), &media);
  GetWindowRect(GetDlgItem(dialog, IDC_PRINTER_GROUP), &printer);
  const int shift = media.top - printer.top;
  for (int id : {IDC_PRINTER_GROUP, IDC_PRINTER_LIST, IDC_COPY}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  for (int id : kMovedUp) {
    HWND control = GetDlgItem(dialog, id);
    RECT at{};
    if (!control || !GetWindowRect(control, &at)) continue;
    POINT corner{at.left, at.top};
    ScreenToClient(dialog, &corner);
    SetWindowPos(control, nullptr, corner.x, corner.y - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT frame{};
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shift,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void tray_init(HWND dialog, LPARAM lparam) {
  SubclassFullWidthRepaint(tray_list(dialog));
  SubclassFullWidthRepaint(GetDlgItem(dialog, IDC_PRINTER_LIST));
  MediaDialog* state = settings_dialog::Begin<MediaDialog>(
      dialog, lparam,
      {.texts = ui_text::Dlg_MediaType.data(), .tooltip = settings_dialog::Tooltip::kOwn, .opening_pass = false});
  if (!state) return;
  MediaDialog& s = *state;
  s.per_tray = true;
  set_state(kMediaDlgPerTray);
  OEMDEV& r = record(s);
  fill_combos(dialog);
  SetupMediaTrayList(dialog, r);
  const int row = row_of_source(r.nDefaultSource.get());
  tray_of(dialog).kept_media = r.nMediaType.get();
  tray_of(dialog).kept_source = r.nDefaultSource.get();
  const auto trays = real_trays();
  if (row >= 0) r.nDefaultSource.set(static_cast<int16_t>(trays[static_cast<size_t>(row)]->head.nValue));
  note_tray(r);
  DoConstraints(0, dialog, s.tooltip, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kTrayTemplate);
  tray_of(dialog).selected = row;
  if (row >= 0) select_row(dialog, row);
  show_selected_entry(dialog, r);
  setup_tray_list(dialog, s);
  const ModelInfo* m = model_info();
  if (m && !m->fsDlg_MediaType_DevStatus) drop_printer_list(dialog);
  ShowMediaItemControls(dialog, s.sheet);
  tray_of(dialog).key = false;
}

// A new row chosen in list 1848.
void tray_changed(HWND dialog, const MediaDialog& s, int row) {
  OEMDEV& r = record(s);
  if (tray_of(dialog).key) {
    tray_of(dialog).key = false;
    tray_of(dialog).pending = 0;
  } else if (++tray_of(dialog).pending >= 2) {
    // The change after a declined one, without a key between: back.
    tray_of(dialog).pending = 0;
    if (tray_of(dialog).selected >= 0) select_row(dialog, tray_of(dialog).selected);
    return;
  }
  tray_of(dialog).refused = false;
  const int previous = tray_of(dialog).selected;
  const int16_t previous_source = r.nDefaultSource.get();
  tray_of(dialog).selected = row;
  SendMessageW(tray_list(dialog), LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
  char16_t name[128] = {};
  LVITEMW item{};
  item.pszText = name;
  item.cchTextMax = static_cast<int>(std::size(name));
  SendMessageW(tray_list(dialog), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  for (const TrayInfo* t : real_trays())
    if (platform::iequals(TrayDisplayName(model_info(), t->head.nValue), name)) {
      r.nDefaultSource.set(static_cast<int16_t>(t->head.nValue));
      break;
    }
  note_tray(r);
  const int result = DoConstraints(0, dialog, s.tooltip, IDC_TRAY, -1);
  if (result == kConstraintsDeclined) {
    tray_of(dialog).selected = previous;
    r.nDefaultSource.set(previous_source);
    note_tray(r);
    if (previous >= 0) select_row(dialog, previous);
  } else {
    tray_of(dialog).pending = 0;
    if (result == kConstraintsRefused) tray_of(dialog).refused = true;
  }
  ShowMediaItemControls(dialog, s.sheet);
}

void tray_combo(HWND dialog, const MediaDialog& s, const Pair& p) {
  OEMDEV& r = record(s);
  const int n = tray_of(dialog).selected;
  if (n < 0 || n >= static_cast<int>(std::size(r.PTInfoEach))) return;
  const OptionHead* row = page_controls::selected_row(dialog, p.combo);
  if (!row) return;
  PTInfo& e = r.PTInfoEach[n];
  const int kept = get(e, p.field);
  const int16_t kept_media = r.nMediaType.get();
  set(e, p.field, row->nValue);
  if (p.field == Field::Type) r.nMediaType.set(static_cast<int16_t>(row->nValue));
  if (!settings_dialog::Accepted(DoConstraints(0, dialog, s.tooltip, static_cast<WORD>(p.combo), -1))) {
    set(e, p.field, kept);
    r.nMediaType.set(kept_media);
    page_controls::select_value(dialog, p.combo, kept);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kTrayTemplate);
  refresh_row(dialog, r, n);
}

// The printer's reported media into the entries of the trays it reported,
// for the pairs shown; unknown values and values no row of the pair's list
// has are skipped.
void copy_device_status(HWND dialog, const MediaDialog& s) {
  OEMDEV& r = record(s);
  const DevOption* options = Sheet_GetDevOption(s.sheet);
  if (!options) return;
  const auto trays = real_trays();
  for (size_t n = 0; n < trays.size(); ++n) {
    const std::string_view key(trays[n]->head.szKeyword, strnlen(trays[n]->head.szKeyword, sizeof trays[n]->head.szKeyword));
    for (const DevTraySlot& slot : options->TraySlot) {
      const std::string_view tray(slot.szTray, strnlen(slot.szTray, sizeof slot.szTray));
      if (tray.empty()) break;
      if (!platform::iequals_ascii(tray, key)) continue;
      for (size_t e = 0; e < std::size(r.PTInfoEach); ++e) {
        PTInfo& entry = r.PTInfoEach[e];
        if (!platform::iequals_ascii(std::string_view(entry.szKey, strnlen(entry.szKey, sizeof entry.szKey)), key)) continue;
        for (const Pair& p : kPairs) {
          if (!IsMediaListItemShown(p.keyword)) continue;
          int value = 0;
          switch (p.field) {
            case Field::Type: value = slot.PaperType.get(); break;
            case Field::Weight: value = slot.PaperWeight.get(); break;
            case Field::Color: value = slot.PaperColor.get(); break;
            case Field::Hole: value = slot.PaperPrePunched == 255 ? -1 : slot.PaperPrePunched; break;
          }
          if (value == -1 || !has_row(p, value)) continue;
          set(entry, p.field, value);
        }
        refresh_row(dialog, r, static_cast<int>(e));
        break;
      }
    }
  }
  show_selected_entry(dialog, r);
  ShowMediaItemControls(dialog, s.sheet);
}

bool tray_ok(HWND dialog) {
  if (tray_of(dialog).selected < 0 || tray_of(dialog).selected > 9) {
    MessageBoxW(nullptr, u"Please select one tray.", u"PXM2", MB_OK);
    return false;
  }
  tray_of(dialog).refused = false;
  return true;
}

void tray_command(HWND dialog, MediaDialog& s, int id, int code) {
  if (const Pair* p = pair_of(id)) {
    if (code == CBN_SELENDOK) tray_combo(dialog, s, *p);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_COPY: copy_device_status(dialog, s); return;
    default:
      // Cancel clears a refusal as OK does: the pairs it disables are enabled
      // again whichever way the dialog ends.
      settings_dialog::Tail(
          dialog, id, code, settings_dialog::kNoDefault, 1500, [] {}, [&] { return tray_ok(dialog); },
          [&] {
            tray_of(dialog).refused = false;
            settings_dialog::RestoreCopy(s.sheet);
          });
      return;
  }
}

INT_PTR tray_notify(HWND dialog, const MediaDialog& s, const NMHDR& hdr) {
  if (hdr.code == LVN_KEYDOWN) {
    const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(hdr);
    if (key.wVKey == VK_UP && GetFocus() == tray_list(dialog)) {
      tray_of(dialog).pending = 0;
      tray_of(dialog).key = true;
    }
    return FALSE;
  }
  if (hdr.code != LVN_ITEMCHANGED) return FALSE;
  if (static_cast<int>(hdr.idFrom) == IDC_PRINTER_LIST) {
    ShowMediaItemControls(dialog, s.sheet);
    return FALSE;
  }
  if (static_cast<int>(hdr.idFrom) != IDC_TRAYS) return FALSE;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(hdr);
  const bool now_selected = (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED);
  if (!(change.uChanged & LVIF_STATE) || !now_selected) return FALSE;
  if (change.iItem != tray_of(dialog).selected) tray_changed(dialog, s, change.iItem);
  show_selected_entry(dialog, record(s));
  return FALSE;
}

// A row of list 1848: the row's colours by its state, each cell filled and
// its text clipped to it.
void draw_tray_row(const DRAWITEMSTRUCT& item) {
  HWND list = item.hwndItem;
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool disabled = (item.itemState & ODS_DISABLED) || !IsWindowEnabled(list);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  COLORREF back = 0, text_colour = 0;
  if (disabled) {
    back = GetSysColor(COLOR_BTNFACE);
    text_colour = GetSysColor(COLOR_GRAYTEXT);
  } else if (selected) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    text_colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    // Nothing gives list 1848 a text background of its own: the window colour.
    back = GetSysColor(COLOR_WINDOW);
    text_colour = GetSysColor(COLOR_WINDOWTEXT);
  }
  RECT client{};
  GetClientRect(list, &client);
  RECT row = item.rcItem;
  row.left += 1;
  row.right = client.right - 1;
  UniqueHBrush brush(CreateSolidBrush(back));
  FillRect(item.hDC, &row, brush.get());
  SetTextColor(item.hDC, text_colour);
  const int old_mode = SetBkMode(item.hDC, TRANSPARENT);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  int left = item.rcItem.left;
  for (int c = 0; c < columns; ++c) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    RECT cell{left, item.rcItem.top, left + width, item.rcItem.bottom};
    left += width;
    FillRect(item.hDC, &cell, brush.get());
    char16_t text[261] = {};
    LVITEMW sub{};
    sub.iSubItem = c;
    sub.pszText = text;
    sub.cchTextMax = 260;
    SendMessageW(list, LVM_GETITEMTEXTW, item.itemID, reinterpret_cast<LPARAM>(&sub));
    RECT area = cell;
    area.left += c == 0 ? kTrayIndent : kCellIndent;
    area.top += 1;
    DrawTextW(item.hDC, text, -1, &area, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SetBkMode(item.hDC, old_mode);
  if ((item.itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(item.hDC, &row);
}

// The combos of the media pairs have items kItemHeight high.
UINT pair_item_height(const MEASUREITEMSTRUCT& item) {
  return pair_of(static_cast<int>(item.CtlID)) ? kItemHeight : 0;
}

bool has_record(const MediaDialog& s) { return Sheet_GetOEMDev(s.sheet) != nullptr; }

bool auto_draw(HWND dialog, MediaDialog& s, const DRAWITEMSTRUCT& item) {
  const auto id = static_cast<int>(item.CtlID);
  if (id == IDC_PRINTER_LIST) DrawTrayMediaRow(dialog, &item, s.tray_columns);
  else if (pair_of(id)) draw_combo_item(item);
  else if (id == IDC_HINT_ICON) DrawHintIcon(item);
  else return false;
  return true;
}

constexpr settings_dialog::Procedure<MediaDialog> kAutoProcedure{
    .hook = kAutoTemplate, .preproc = true, .init = settings_dialog::SystemFocus<auto_init>,
    .measure = pair_item_height, .ready = has_record, .command = auto_command, .draw = auto_draw, .help = kAutoHelp};

bool tray_draw(HWND dialog, MediaDialog& s, const DRAWITEMSTRUCT& item) {
  const auto id = static_cast<int>(item.CtlID);
  if (id == IDC_PRINTER_LIST) DrawTrayMediaRow(dialog, &item, s.tray_columns);
  else if (id == IDC_TRAYS) draw_tray_row(item);
  else if (pair_of(id)) draw_combo_item(item);
  else if (id == IDC_HINT_ICON) DrawHintIcon(item);
  else return false;
  return true;
}

INT_PTR tray_other(HWND dialog, MediaDialog& s, UINT message, WPARAM, LPARAM lparam) {
  if (message != WM_NOTIFY) return FALSE;
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  return hdr ? tray_notify(dialog, s, *hdr) : FALSE;
}

constexpr settings_dialog::Procedure<MediaDialog> kTrayProcedure{
    .hook = kTrayTemplate, .preproc = true, .init = settings_dialog::SystemFocus<tray_init>,
    .measure = pair_item_height, .ready = has_record, .command = tray_command, .draw = tray_draw, .help = kTrayHelp,
    .other = tray_other};

}  // namespace

INT_PTR MediaTypeAutoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kAutoProcedure, dialog, message, wparam, lparam);
}

INT_PTR MediaTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kTrayProcedure, dialog, message, wparam, lparam);
}
