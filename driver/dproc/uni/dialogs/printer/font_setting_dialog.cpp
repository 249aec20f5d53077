/*
 * Edits the download method, the substitution flag and, in stand-by, the face and printer font
 * pairs directly in the record that record_of picks. on_init copies that record into the sheet's
 * saved copy before anything can change, and on_command's last callback copies it back. Method and
 * substitution changes reach the record at once and are put back if the constraints decline them.
 * Pairs live only as item data of the list rows until EndFontSettingDialog has store_table write
 * them. That item data points into the process-wide DownloadFontTable, so the module must be
 * loaded before the lists are filled.
 */
#include "font_setting_dialog.h"

#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "font_download_module.h"
#include "font_name_list.h"
#include "font_substitution.h"
#include "hint_panel.h"
#include "option_combo.h"
#include "option_name_tables.h"
#include "settings_dialog.h"
#include "single_texts.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>
#include <platform/window_dc.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace {

// In pixels, the unit in which an owner-drawn row's height is answered.
constexpr int kItemHeight = 16;
constexpr WORD kHelpContext = 6350;
// Hidden by shorten when the dialog opens without the substitution table.
constexpr int kTableControls[] = {1493, 1494, 1495, 1496, 1497, 1498, 1499, 1500, IDC_PRINTER_FONT};
// What shorten moves up; the separator's top also gives the distance.
constexpr int kButtons[] = {IDC_SEPARATOR, IDOK, IDCANCEL, IDC_DEFAULT, IDHELP};
// IDOK and IDCANCEL are not in this list, so a read-only dialog can still be closed.
constexpr int kLocked[] = {1490, 1491, 1492, 1493, 1494, 1495, 1497, 1498, 1499, 1500, 1283, 1032};
constexpr HelpIdPair kHelpMap[] = {{1490, 6360}, {1491, 6360}, {1492, 6370}, {1032, 9510}, {0, 0}};

struct FontSettingDialog : settings_dialog::Base {
  // Set once in on_init. It picks the record edited and the defaults, and decides whether the
  // table is filled, drawn from and stored.
  bool standby = false;
};

// The record the dialog edits. A stand-by context has no live record: the
// module that makes one hands its settings in the context's default-settings
// area and reads them back from there, so that area is edited.
OEMDEV* record_of(const FontSettingDialog& s) {
  if (s.standby) return Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
  return Sheet_GetOEMDev(s.sheet);
}

// What Default copies: the sheet's default record, or for a stand-by context
// (whose default area is the record edited) the built-in defaults.
const OEMDEV* defaults_of(const FontSettingDialog& s) {
  if (s.standby) return &default_oemdev();
  return Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info());
}

// Either answer makes on_method and on_substitute put the old value back in the record and in the
// control.
bool declined(int r) { return r == kConstraintsDeclined || r == kConstraintsRefused; }

// It disables and never enables, so it has to run after the steps that may enable a control, such
// as update_table_states. on_init therefore calls it last and on_command calls it after a handled
// change.
void lock_if_read_only(HWND dialog, const FontSettingDialog& s) {
  if (Sheet_CanEditDocument(s.sheet)) return;
  for (int id : kLocked) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its parent's
// client coordinates. Mapping both corners from the screen (null window) to the dialog bridges the
// two.
RECT place_of(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Without the substitution table the buttons move up to where the table
// began and the dialog ends below them.
void shorten(HWND dialog) {
  // With the separator at 200 and the group at 80 the distance is 120: each button goes up by 120
  // pixels and the dialog loses 120 in height. Both places must be read before the loop, which
  // moves the separator itself.
  const int distance = place_of(dialog, IDC_SEPARATOR).top - place_of(dialog, IDC_TABLE_GROUP).top;
  if (distance <= 0) return;
  for (int id : kButtons) {
    const RECT r = place_of(dialog, id);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, r.left, r.top - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // The whole window's size, caption and borders included, is what SetWindowPos takes for the
  // dialog, so the distance can be subtracted without converting to client size.
  RECT frame{};
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - distance,
               SWP_NOMOVE | SWP_NOZORDER);
  for (int id : kTableControls) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

// The host driver's download item takes the index of the chosen row.
void update_core_download(HWND dialog, const FontSettingDialog& s) {
  // The row index is what the host item receives. on_init deletes method rows only for a stand-by
  // context, which leaves here, so those deletions never shift the index sent.
  if (Sheet_IsStandby(s.sheet)) return;
  const LRESULT at = SendDlgItemMessageW(dialog, IDC_METHOD, CB_GETCURSEL, 0, 0);
  if (at >= 0) UpdateCoreNamedOptItemSel(s.sheet, kCoreFontDownloadItemName, static_cast<LONG>(at));
}

// The download table's entry that pair names the printer font of, or null.
const DownloadFontEntry* table_entry_named(const char (&printer)[kSubFontNameBytes]) {
  // The answer points into the static table and so outlives this call; list rows keep it as their
  // item data.
  for (const DownloadFontEntry& e : DownloadFontTable()) {
    // Entries behind the first empty name can be left over from an earlier load that named more
    // fonts, so the search must stop here.
    if (e.szName[0] == u'\0') break;
    if (SubFontNameEquals(printer, platform::from_fixed(std::span<const WCHAR>(e.szName)))) return &e;
  }
  return nullptr;
}

// The printer font of the first pair for a TrueType face.
const DownloadFontEntry* printer_font_of(const OEMDEV& d, std::u16string_view face) {
  const size_t pairs = SubFontEntryCount(d);
  // The first pair for the face decides. If its printer font is not in the download table the
  // answer is null, and later pairs for the same face are not tried.
  for (size_t i = 0; i < pairs; ++i)
    if (SubFontNameEquals(d.SubTTFontName[i], face)) return table_entry_named(d.SubPrnFontName[i]);
  return nullptr;
}

std::u16string list_text(HWND dialog, int index) {
  const LRESULT length = SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXTLEN answers LB_ERR (-1) for a row that does not exist, so a bad index and an empty
  // row both give an empty string.
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // The buffer had room for the NUL, and the reported length may exceed the real one; cutting at
  // the first NUL leaves just the text.
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

// Null stands both for a face without a printer font and for an index out of range, since LB_ERR
// is filtered out before it could pass as a pointer.
const DownloadFontEntry* entry_at(HWND dialog, int index) {
  const LRESULT data = SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<const DownloadFontEntry*>(data);
}

// The TrueType faces of the dialog's display, each with the printer font
// its pair names; the font list lives only while the table is filled.
void fill_table(HWND dialog, const OEMDEV& d) {
  SendDlgItemMessageW(dialog, IDC_TABLE, LB_RESETCONTENT, 0, 0);
  FontNameList fonts;
  // The DC is needed only to enumerate the fonts and is released at the end of this statement.
  if (UniqueWindowDC dc(dialog); dc) FillFontNameList(&fonts, dc.get());
  for (const FontNameNode& node : fonts.nodes) {
    // The item data goes to the row the list box answers, not to a running count, because a sorted
    // list may insert the face anywhere.
    const LRESULT at =
        SendDlgItemMessageW(dialog, IDC_TABLE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node.lf.lfFaceName));
    if (at < 0) continue;
    const std::u16string_view face = platform::from_fixed(std::span<const WCHAR>(node.lf.lfFaceName));
    SendDlgItemMessageW(dialog, IDC_TABLE, LB_SETITEMDATA, static_cast<WPARAM>(at),
                        reinterpret_cast<LPARAM>(printer_font_of(d, face)));
  }
  // The rows do not refer to the nodes: their data points into the download table, and the text is
  // read back from the list box.
  ClearFontNameList(&fonts);
}

// The printer fonts the module named, after the row that names none.
void fill_printer_fonts(HWND dialog) {
  SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_RESETCONTENT, 0, 0);
  const auto& table = DownloadFontTable();
  // Each row carries its table index as item data, so the link holds even if the combo sorts its
  // rows.
  for (size_t i = 0; i < table.size() && table[i].szName[0] != u'\0'; ++i) {
    const LRESULT at =
        SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(table[i].szName));
    if (at >= 0)
      SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
  }
  const std::u16string none(platform::from_fixed(std::span<const char16_t>(single_texts().szPrinterFontNotUse)));
  // Inserted last and by position, this row lands at 0 whatever order the others took. With two
  // fonts the combo holds row 0 with -1 and rows 1 and 2 with the indexes 0 and 1 in some order.
  SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
  // -1 is no table index; the readers test for i >= 0 and so take this row as no printer font.
  SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_SETITEMDATA, 0, static_cast<LPARAM>(-1));
}

// The combo row of a table entry; row 0 ("not use") for none.
int printer_font_row(HWND dialog, const DownloadFontEntry* entry) {
  if (!entry) return 0;
  const auto& table = DownloadFontTable();
  const LRESULT rows = SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_GETCOUNT, 0, 0);
  // Row 0 is skipped as the row for none. Entries are matched by address, which works because rows
  // of the list point into this same table.
  for (LRESULT row = 1; row < rows; ++row) {
    const LRESULT i = SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (i >= 0 && static_cast<size_t>(i) < table.size() && &table[static_cast<size_t>(i)] == entry)
      return static_cast<int>(row);
  }
  // The entry is not offered by the combo: show_selected_font then clears the combo's selection
  // and store_table leaves the face out.
  return -1;
}

// Without a selected face both the text and the combo are cleared. CB_SETCURSEL sends no
// CBN_SELCHANGE, so this does not lead back into on_printer_font.
void show_selected_font(HWND dialog) {
  const int at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCURSEL, 0, 0));
  SetDlgItemTextW(dialog, IDC_SELECTED_FONT, at >= 0 ? list_text(dialog, at).c_str() : u"");
  SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_SETCURSEL,
                      static_cast<WPARAM>(at >= 0 ? printer_font_row(dialog, entry_at(dialog, at)) : -1), 0);
}

// A TrueType face may take a printer font while fewer than 27 have one, or
// when it has one already.
void update_table_states(HWND dialog) {
  const int rows = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCOUNT, 0, 0));
  size_t paired = 0;
  // Counted afresh from the rows each time, so no separate counter has to be kept in step with
  // them.
  for (int i = 0; i < rows; ++i) paired += entry_at(dialog, i) != nullptr;
  const int at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCURSEL, 0, 0));
  const bool own = at >= 0 && entry_at(dialog, at);
  // With 27 faces paired, an unpaired face finds the combo disabled, while a paired one can still
  // be changed or set to none. Setting one to none brings the count to 26 and opens the combo for
  // other faces again.
  EnableWindow(GetDlgItem(dialog, IDC_PRINTER_FONT), paired < kSubFontRows || own);
}

// The table, with the selection kept where it can be.
void show_table(HWND dialog, const OEMDEV& d) {
  // Has to be read before fill_table, which empties the list. The rows are rebuilt from the
  // record, so choices not yet stored by store_table are dropped.
  const LRESULT kept = SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCURSEL, 0, 0);
  fill_table(dialog, d);
  const LRESULT rows = SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCOUNT, 0, 0);
  // No earlier selection (-1) or a row beyond the new end, such as 5 in a list of 4, falls back to
  // row 0.
  SendDlgItemMessageW(dialog, IDC_TABLE, LB_SETCURSEL, static_cast<WPARAM>(kept >= 0 && kept < rows ? kept : 0), 0);
  show_selected_font(dialog);
  update_table_states(dialog);
}

// Changes only the selected row's item data; the record learns of it in store_table.
void on_printer_font(HWND dialog) {
  const int at = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCURSEL, 0, 0));
  const LRESULT row = SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_GETCURSEL, 0, 0);
  if (at < 0 || row < 0) return;
  const LRESULT i = SendDlgItemMessageW(dialog, IDC_PRINTER_FONT, CB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  const auto& table = DownloadFontTable();
  const DownloadFontEntry* entry = i >= 0 && static_cast<size_t>(i) < table.size() ? &table[static_cast<size_t>(i)] : nullptr;
  SendDlgItemMessageW(dialog, IDC_TABLE, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
  // Setting item data does not repaint the list, and the printer font column is drawn from that
  // data.
  InvalidateRect(GetDlgItem(dialog, IDC_TABLE), nullptr, TRUE);
  update_table_states(dialog);
}

// The pairs again from the table, in its order: the faces whose printer font
// the combo still offers, at most 27.
void store_table(HWND dialog, OEMDEV& d) {
  const int rows = static_cast<int>(SendDlgItemMessageW(dialog, IDC_TABLE, LB_GETCOUNT, 0, 0));
  size_t pairs = 0;
  // Stopping at 27 keeps the pair index passed to SetSubFontPair below kSubFontRows.
  for (int i = 0; i < rows && pairs < kSubFontRows; ++i) {
    const DownloadFontEntry* entry = entry_at(dialog, i);
    // Skipped faces leave no gap: if rows 0 and 2 have a font and row 1 has none, they become
    // pairs 0 and 1 and the count is 2.
    if (!entry || printer_font_row(dialog, entry) <= 0) continue;
    SetSubFontPair(d, pairs++, list_text(dialog, i), platform::from_fixed(std::span<const WCHAR>(entry->szName)),
                   entry->byIndex);
  }
  d.SubFontEntryNum.set(static_cast<uint16_t>(pairs));
}

void draw_table_row(HWND dialog, const DRAWITEMSTRUCT& item) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    // One horizontal dialog unit turned into pixels, used as the left margin of both columns so
    // that it follows the dialog's font.
    RECT quarter{0, 0, 1, 0};
    MapDialogRect(dialog, &quarter);
    RECT head{};
    // The printer font column starts at the left edge of its heading, mapped into the list's own
    // coordinates, so the two stay aligned wherever the heading is placed.
    GetWindowRect(GetDlgItem(dialog, IDC_PRINTER_HEAD), &head);
    MapWindowPoints(nullptr, item.hwndItem, reinterpret_cast<POINT*>(&head), 2);
    const auto* entry = reinterpret_cast<const DownloadFontEntry*>(item.itemData);
    const std::u16string printer = entry ? std::u16string(platform::from_fixed(std::span<const WCHAR>(entry->szName)))
                                         : std::u16string(platform::from_fixed(std::span<const char16_t>(single_texts().szPrinterFontNotUse)));
    // Selection is tested before the disabled state, so a selected row in a disabled list keeps
    // the highlight's text colour.
    const int colour = item.itemState & ODS_SELECTED ? COLOR_HIGHLIGHTTEXT
                       : item.itemState & ODS_DISABLED ? COLOR_GRAYTEXT
                                                       : COLOR_WINDOWTEXT;
    // The old colour and background mode are put back below, because the DC belongs to the list
    // and not to this row.
    const COLORREF old_colour = SetTextColor(item.hDC, GetSysColor(colour));
    const int old_mode = SetBkMode(item.hDC, TRANSPARENT);
    const std::u16string face = list_text(dialog, static_cast<int>(item.itemID));
    RECT left = item.rcItem, right = item.rcItem;
    left.left += quarter.right;
    left.right = head.left;
    right.left = head.left + quarter.right;
    // DT_NOPREFIX keeps an ampersand in a font name from being drawn as an underline.
    DrawTextW(item.hDC, face.c_str(), static_cast<int>(face.size()), &left, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    DrawTextW(item.hDC, printer.c_str(), static_cast<int>(printer.size()), &right,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(item.hDC, old_mode);
    SetTextColor(item.hDC, old_colour);
  });
}

// nTTFont is inverted against the check box: 0 means checked, 1 unchecked.
void show_record(HWND dialog, const OEMDEV& d) {
  SelectOptionValue(dialog, IDC_METHOD, d.nFontDownLoad);
  CheckDlgButton(dialog, IDC_SUBSTITUTE, d.nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL on_init(HWND dialog, LPARAM lparam) {
  // Kept on the stack until both records are known to exist, so a dialog that ends at once has no
  // state attached.
  FontSettingDialog opening;
  opening.sheet = reinterpret_cast<SheetHandle>(lparam);
  opening.standby = Sheet_IsStandby(opening.sheet);
  OEMDEV* live = record_of(opening);
  OEMDEV* saved = Sheet_GetSavedOEMDev(opening.sheet);
  if (!live || !saved) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  FontSettingDialog& s = *settings_dialog::Attach<FontSettingDialog>(dialog);
  s = opening;
  SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  settings_dialog::Steps(dialog, s,
                         {.texts = ui_text::Dlg_FontSetting.data(),
                          .tooltip = settings_dialog::Tooltip::kNone,
                          .stop_icon_rects = false,
                          .stop_icon_tips = false,
                          .hint_page = kFontSettingTemplate});
  // The record edited, which for a stand-by context is its default area: the
  // sheet's own copy would not put that back.
  std::memcpy(static_cast<void*>(saved), live, sizeof(OEMDEV));
  if (!s.standby) shorten(dialog);
  // Must come before the combo and the list are filled, as both take their entries from this
  // table. The result is not needed: on failure the table stays as it was and the method can still
  // be chosen.
  LoadDownloadFontTable();
  FillOptionCombo(dialog, IDC_METHOD, option_name::FontDownload);
  // A stand-by context offers neither the automatic choice nor the native
  // TrueType download.
  if (s.standby)
    for (int value : {0, 3}) {
      const LRESULT rows = SendDlgItemMessageW(dialog, IDC_METHOD, CB_GETCOUNT, 0, 0);
      // Counts down, because deleting a row moves the later ones up; going upwards would skip the
      // row after each deleted one.
      for (LRESULT row = rows - 1; row >= 0; --row) {
        const auto* item = reinterpret_cast<const OptionItem*>(
            SendDlgItemMessageW(dialog, IDC_METHOD, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
        // CB_ERR would arrive here as a non-null pointer and must not be followed.
        if (item && item != reinterpret_cast<const OptionItem*>(CB_ERR) && item->head.nValue == value)
          SendDlgItemMessageW(dialog, IDC_METHOD, CB_DELETESTRING, static_cast<WPARAM>(row), 0);
      }
    }
  // The combo is filled first, since show_table selects the first face and looks up its printer
  // font among the combo's rows.
  if (s.standby) {
    fill_printer_fonts(dialog);
    show_table(dialog, *live);
  }
  show_record(dialog, *live);
  lock_if_read_only(dialog, s);
  return TRUE;
}

void on_method(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  const OptionItem* row = SelectedOptionRow(dialog, IDC_METHOD);
  // With no row selected there is no value to store, and the record keeps its method.
  if (!row) return;
  const BYTE before = d.nFontDownLoad;
  d.nFontDownLoad = static_cast<BYTE>(row->head.nValue);
  update_core_download(dialog, s);
  // The new method is already in the record and the host item when the constraints run, so a
  // declined change has to be undone in the record, the combo and the host item.
  if (declined(DoConstraints(0, dialog, nullptr, IDC_METHOD, -1))) {
    d.nFontDownLoad = before;
    SelectOptionValue(dialog, IDC_METHOD, before);
    // Has to follow the reselection, because it sends whichever row the combo shows at that
    // moment.
    update_core_download(dialog, s);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
}

void on_substitute(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  const BYTE before = d.nTTFont;
  // Checked stores 0, the same inversion as in show_record. The host driver's own TrueType option
  // is not touched here but at the end, in EndFontSettingDialog.
  d.nTTFont = IsDlgButtonChecked(dialog, IDC_SUBSTITUTE) == BST_CHECKED ? 0 : 1;
  if (declined(DoConstraints(0, dialog, nullptr, IDC_SUBSTITUTE, -1))) {
    d.nTTFont = before;
    CheckDlgButton(dialog, IDC_SUBSTITUTE, before == 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
}

void on_default(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  const OEMDEV* def = defaults_of(s);
  if (!def) return;
  d.nTTFont = def->nTTFont;
  d.nFontDownLoad = def->nFontDownLoad;
  // The name pairs only: the indexes and sums are made again at OK.
  std::memcpy(d.SubTTFontName, def->SubTTFontName, sizeof d.SubTTFontName);
  std::memcpy(d.SubPrnFontName, def->SubPrnFontName, sizeof d.SubPrnFontName);
  // The count goes with the names, since it says how many of the copied pairs printer_font_of
  // looks at.
  d.SubFontEntryNum = def->SubFontEntryNum;
  // The list holds its own copy of the pairing and must be rebuilt, or store_table would write the
  // old pairs back over the defaults.
  if (s.standby) show_table(dialog, d);
  DoConstraints(0, dialog, nullptr, 0, -1);
  hint_panel::DispHintControl(dialog, s.sheet, kFontSettingTemplate);
  // Shown after the constraints have run, so the controls reflect what the record holds by then.
  show_record(dialog, d);
}

// Reads the controls once more instead of relying on the earlier notifications. Only a stand-by
// context stores pairs; other sheets pass the substitution flag to the host driver's TrueType
// option.
void EndFontSettingDialog(HWND dialog, FontSettingDialog& s, OEMDEV& d) {
  // With no method chosen the stored one stays and the dialog still closes.
  if (const OptionItem* row = SelectedOptionRow(dialog, IDC_METHOD))
    d.nFontDownLoad = static_cast<BYTE>(row->head.nValue);
  update_core_download(dialog, s);
  d.nTTFont = IsDlgButtonChecked(dialog, IDC_SUBSTITUTE) == BST_CHECKED ? 0 : 1;
  if (s.standby)
    store_table(dialog, d);
  else
    UpdateCoreOptItemSel(s.sheet, DMPUB_TTOPTION, d.nTTFont ? 1 : 0);
}

void on_command(HWND dialog, FontSettingDialog& s, int id, int code) {
  // Looked up again for each command, so no pointer to the record is kept between messages.
  OEMDEV* d = record_of(s);
  if (!d) return;
  switch (id) {
    case IDC_TABLE:
      if (code != LBN_SELCHANGE || !s.standby) return;
      show_selected_font(dialog);
      update_table_states(dialog);
      break;
    case IDC_PRINTER_FONT:
      if (code != CBN_SELCHANGE || !s.standby) return;
      on_printer_font(dialog);
      break;
    case IDC_METHOD:
      if (code != CBN_SELCHANGE) return;
      on_method(dialog, s, *d);
      break;
    case IDC_SUBSTITUTE:
      if (code != BN_CLICKED) return;
      on_substitute(dialog, s, *d);
      break;
    default:
      // The ids not handled above go to the shared tail with callbacks for restoring defaults,
      // storing the controls and copying the saved record back. The first one locks the controls
      // itself, as this path returns before the call at the end.
      settings_dialog::Tail(
          dialog, id, code, IDC_DEFAULT, kHelpContext,
          [&] {
            on_default(dialog, s, *d);
            lock_if_read_only(dialog, s);
          },
          [&] {
            EndFontSettingDialog(dialog, s, *d);
            return true;
          },
          [&] {
            // Copies the whole record back, pairs included. The comparison keeps memcpy from being
            // given the same area as source and destination.
            if (const OEMDEV* saved = Sheet_GetSavedOEMDev(s.sheet); saved && saved != d)
              std::memcpy(static_cast<void*>(d), saved, sizeof(OEMDEV));
          });
      return;
  }
  lock_if_read_only(dialog, s);
}

// Sent while the controls are made, before WM_INITDIALOG.
UINT item_height(const MEASUREITEMSTRUCT& item) {
  // Works from the item alone, because on_init has not yet attached the dialog's state when this
  // is asked.
  return item.CtlID == static_cast<UINT>(IDC_METHOD) || item.CtlID == 1496u ? kItemHeight : 0;
}

// False reports that the control is neither of the two drawn here.
bool draw(HWND dialog, FontSettingDialog&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == static_cast<UINT>(IDC_TABLE)) draw_table_row(dialog, item);
  else if (item.CtlID == static_cast<UINT>(IDC_METHOD)) DrawOptionRow(item);
  else return false;
  return true;
}

constexpr settings_dialog::Procedure<FontSettingDialog> kProcedure{
    .hook = kFontSettingTemplate, .preproc = true, .init = on_init, .measure = item_height, .command = on_command,
    .draw = draw, .help = kHelpMap};

}  // namespace

namespace font_setting {

INT_PTR FontSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}

}  // namespace font_setting
