/*
 * Runs the sheet page for installed device options, trays, the utility connection and the
 * encryption key. The window procedure finds the sheet in the dialog's user data, offers messages
 * to the device hook, then calls a handler. Handlers edit the sheet's DevOption and work data, and
 * keep window facts such as tooltips and icon rectangles in the page state, which on_init fills
 * and on_destroy clears. Activation, refresh and changed acquisition settings can query the
 * device; the results are then shown and checked against the constraints. Leaving and Apply store
 * the passphrase and can be refused.
 */
#include "device_option_page.h"

#include "acquisition_dialog.h"
#include "balloons.h"
#include "consumables_dialog.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_rects.h"
#include "control_visibility.h"
#include "core_items.h"
#include "credential_fields.h"
#include "device_acquisition.h"
#include "device_auth_queries.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "dlg_preproc.h"
#include "edit_rules.h"
#include "hint_panel.h"
#include "message_boxes.h"
#include "modal_dialogs.h"
#include "option_name_tables.h"
#include "page_spine.h"
#include "page_state.h"
#include "page_tables.h"
#include "page_utils.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "uiproc_sheet.h"
#include "tooltips.h"
#include "tray_media_list.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_store.h>
#include <common/credentials/middle_server_cache.h>
#include <common/credentials/password_field.h>
#include <common/records/devoption_record.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/tables/devoption_table.h>
#include <common/ui/driver_help.h>
#include <common/ui/owner_draw.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/secret.h>
#include <platform/text.h>
#include <platform/window.h>
#include <platform/window_dc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr WORD kPage = kDeviceOptionPage;
constexpr int kAddressIcons[] = {1187, 1190, 1191};
// Parallel to kAddressIcons: icon 1190, at index 1, takes slot 121. The page state's rectangle,
// tip and shown arrays use the same index.
constexpr int kAddressTips[] = {71, 121, 74};  // "ToolChipStr" slots
constexpr int kPassphraseChars = 20;
// Passed when the edit is read. The shorter kPassphraseChars limits typing and the copy kept in
// the work data.
constexpr size_t kPassphraseEditChars = 72;
constexpr WORD kHelpContext = 7000;
constexpr int kItemHeight = 16;
constexpr char kInterSvAuth[] = "DevUserAuthentic_InterSV";

constexpr HelpIdPair kHelpMap[] = {{1200, 11100}, {1104, 11100}, {1329, 7020}, {1078, 7020}, {1079, 7030},
                                   {1081, 7030},  {1120, 7040},  {1062, 7040}, {1845, 7070}, {1844, 7070},
                                   {1847, 7080},  {1858, 7100},  {2187, 7110}, {2188, 7110}, {1840, 7120},
                                   {1841, 7120},  {1842, 7130},  {1015, kNoHelp}, {1016, kNoHelp}, {0, 0}};


// Null until the dialog has its sheet, which the window procedure tests before it dispatches.
SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }

// The page's state, in its sheet's page state (null before the page opened
// and after it closed).
DeviceOptionPageState* state_of(HWND page) {
  SheetPageState* state = sheet_page_state(sheet_of(page));
  return state ? &state->device_option : nullptr;
}
HWND tooltip_of(HWND page) {
  const DeviceOptionPageState* s = state_of(page);
  return s ? s->tooltip : nullptr;
}

bool has_encryption_key() { return uiproc_model_info() && uiproc_model_info()->fsEncryptionKey != 0; }
bool has_interim_auth() { return uiproc_model_info() && uiproc_model_info()->fsInterimAuthenticSetting != 0; }

std::span<const DevOptFeature> features() {
  const DevOptFeature* table = uiproc_devoption_table();
  if (!table) return {};
  // The table ends at its first empty keyword. A missing table gives an empty span, so loops over
  // the features simply do not run.
  size_t n = 0;
  while (table[n].head.szKeyword[0] != '\0') ++n;
  return {table, n};
}

std::u16string display(const char16_t (&field)[48]) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(field)));
}

// The feature's stored option index; features past the record's 64 entries
// have none.
const Le<uint32_t>* option_index(const DevOption& d, size_t feature) {
  // Callers that dereference the result directly have bounded the feature beforehand, by their
  // loop or through feature_by_value.
  return feature < kDevOptionMaxFeatures ? &d.Option[feature] : nullptr;
}

// The feature whose index value is the list row's item data.
std::optional<size_t> feature_by_value(LRESULT value) {
  const auto all = features();
  for (size_t i = 0; i < all.size() && i < kDevOptionMaxFeatures; ++i)
    if (all[i].head.nValue == static_cast<int32_t>(value)) return i;
  return std::nullopt;
}

// Goes through the item data because list positions are not table positions: features with fewer
// than two options are left out. If the second of three features is left out, list row 1 is
// feature 2.
std::optional<size_t> selected_feature(HWND page) {
  const LRESULT row = SendDlgItemMessageW(page, IDC_DEV_OPTION_FEATURE_LIST, LB_GETCURSEL, 0, 0);
  if (row < 0) return std::nullopt;
  return feature_by_value(
      SendDlgItemMessageW(page, IDC_DEV_OPTION_FEATURE_LIST, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

// Turns "no selection" into the -1 that is passed to DoConstraints when no feature is meant.
int feature_index_arg(HWND page) {
  const auto f = selected_feature(page);
  return f ? static_cast<int>(*f) : -1;
}

// Tells the property sheet that the page has unsaved changes, which enables its Apply button.
void changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void hints(HWND page) { hint_panel::DispHintControl(page, sheet_of(page), kPage); }

}  // namespace

// --- the option list and its combo ---------------------------------------------

namespace {

// Runs f(dc) with the list's font (the page's when the list has none)
// selected into the list's device context.
template <typename F>
void with_list_dc(HWND page, HWND list, F f) {
  UniqueWindowDC dc(list);
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
  if (!font) font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc.get(), font) : nullptr;
  f(dc.get());
  // Takes the font out again before the device context is released at the end of the method.
  if (old) SelectObject(dc.get(), old);
}

int text_width(HDC dc, std::u16string_view text) {
  SIZE size{};
  // Empty text and a failed measurement both count as width 0, so they cannot widen the result.
  if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

// The widest row as the list draws it: the name, the tab on to the next
// multiple of the stop, the setting, and the list's text inset on both sides.
// With it as the horizontal extent the list scrolls to every setting's end.
int widest_row_width(HWND page, HWND list, const std::vector<std::u16string>& rows) {
  const DeviceOptionPageState* s = state_of(page);
  RECT stop{0, 0, s ? s->feature_tab_stop : 0, 0};
  MapDialogRect(page, &stop);
  // The stop is kept in dialog units and converted to pixels here. At least 1 avoids a division by
  // zero below when there is no page state or no stop yet.
  const int step = std::max<int>(stop.right, 1);
  int widest = 0;
  with_list_dc(page, list, [&](HDC dc) {
    for (const std::u16string& row : rows) {
      const size_t tab = row.find(u'\t');
      int x = text_width(dc, std::u16string_view(row).substr(0, tab));
      // A tab moves past its own position: with a step of 100, a name 99 wide puts the setting at
      // 100, but one exactly 100 wide puts it at 200.
      if (tab != std::u16string::npos) x = (x / step + 1) * step + text_width(dc, std::u16string_view(row).substr(tab + 1));
      widest = std::max(widest, x);
    }
  });
  return widest + 2 * GetSystemMetrics(SM_CXEDGE);
}

}  // namespace

void FillDeviceOptionList(HWND page, SheetHandle sheet) {
  HWND list = GetDlgItem(page, IDC_DEV_OPTION_FEATURE_LIST);
  const DevOption* d = Sheet_GetDevOption(sheet);
  if (!list || !d) return;
  // Selection and scroll position are noted before the reset, which loses both, and are put back
  // after the refill.
  const LRESULT keep = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  // Painting is off during the rebuild to avoid flicker, so the list needs the explicit repaint at
  // the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const auto all = features();
  std::vector<std::u16string> rows;
  for (size_t i = 0; i < all.size() && i < kDevOptionMaxFeatures; ++i) {
    const auto options = table_rows(all[i].pOptions.get());
    // A feature with one option or none leaves nothing to choose. on_init measures names by the
    // same test, so the tab stop fits the rows shown here.
    if (options.size() <= 1) continue;
    std::u16string text = display(all[i].szDisplay) + u"\t";
    const uint32_t at = option_index(*d, i)->get();
    // A stored index beyond the options leaves the setting blank, with the feature name still
    // shown.
    if (at < options.size()) text += display(options[at].szDisplay);
    const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Links the row to its feature for selected_feature, which looks the value up again in the
    // table.
    if (row >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), all[i].head.nValue);
    rows.push_back(std::move(text));
  }
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_row_width(page, list, rows)), 0);
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(top, 0)), 0);
  // On the first fill nothing was selected, so nothing is restored; on_init then selects row 0
  // itself.
  if (keep >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void FillOptionSettingCombo(HWND page, SheetHandle sheet) {
  const auto feature = selected_feature(page);
  const DevOption* d = Sheet_GetDevOption(sheet);
  if (!feature || !d) return;
  HWND combo = GetDlgItem(page, IDC_CONFIGURE_COMBO);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // Rows are added in table order, so the stored option index can serve as the combo position
  // below.
  const auto options = table_rows(features()[*feature].pOptions.get());
  for (const OptionItem& row : options) {
    const std::u16string text = display(row.szDisplay);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), row.head.nValue);
  }
  const uint32_t at = option_index(*d, *feature)->get();
  // An index beyond the options passes -1, which clears the selection and does not show a wrong
  // setting.
  SendMessageW(combo, CB_SETCURSEL, at < options.size() ? static_cast<WPARAM>(at) : static_cast<WPARAM>(-1), 0);
}

namespace {

// The number after "OpInTray" (an empty or non-numeric tail: none, so the
// high capacity feeder never joins the numbered trays' cascade).
std::optional<int> tray_number(std::string_view keyword) {
  // The prefix has 8 letters, so a number needs at least 9 characters: "OpInTray3" gives 3, while
  // "OpInTray" alone gives none.
  if (keyword.size() <= 8 || !platform::iequals_ascii(keyword.substr(0, 8), "OpInTray")) return std::nullopt;
  int n = 0;
  for (char c : keyword.substr(8)) {
    // The limit is tested before the next digit is added, so n can reach 10009 at most and cannot
    // overflow.
    if (c < '0' || c > '9' || n > 1000) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool begins_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::iequals_ascii(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Keeps the numbered trays consistent: enabling one enables those with lower numbers, and any
// other choice disables those with higher ones. The changed tray itself is skipped, so its index
// must already be stored.
void CascadeInTrayOptions(std::span<const DevOptFeature> all, DevOption& d, size_t changed_feature,
                          std::string_view chosen) {
  if (changed_feature >= all.size()) return;
  const auto n = tray_number(read_ansi_field(all[changed_feature].head.szKeyword));
  if (!n) return;
  const bool enabling = begins_with(chosen, "Ena");
  for (size_t i = 0; i < all.size() && i < kDevOptionMaxFeatures; ++i) {
    const auto m = tray_number(read_ansi_field(all[i].head.szKeyword));
    // With trays 1 to 4, enabling 3 passes over 3 and 4 and goes on with 1 and 2; disabling 2
    // passes over 1 and 2 and goes on with 3 and 4.
    if (!m || (enabling ? *m >= *n : *m <= *n)) continue;
    const auto options = table_rows(all[i].pOptions.get());
    // The first option whose keyword begins with the wanted letters is taken. A tray without such
    // an option keeps its index.
    for (size_t k = 0; k < options.size(); ++k)
      if (begins_with(read_ansi_field(options[k].head.szKeyword), enabling ? "Ena" : "Dis")) {
        d.Option[i].set(static_cast<uint32_t>(k));
        break;
      }
  }
}

namespace {

// The chosen combo row into the selected feature's index, then the tray
// cascade.
void StoreOptionSetting(HWND page, DevOption& d) {
  const auto feature = selected_feature(page);
  const LRESULT at = SendDlgItemMessageW(page, IDC_CONFIGURE_COMBO, CB_GETCURSEL, 0, 0);
  // Without a selected feature or setting the record stays as it is.
  if (!feature || at < 0) return;
  const auto value =
      static_cast<int32_t>(SendDlgItemMessageW(page, IDC_CONFIGURE_COMBO, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  const auto options = table_rows(features()[*feature].pOptions.get());
  // The combo row carries an nValue but the record holds a position, so the value is looked up in
  // the feature's options and its index k is stored.
  for (size_t k = 0; k < options.size(); ++k) {
    if (options[k].head.nValue != value) continue;
    d.Option[*feature].set(static_cast<uint32_t>(k));
    if (begins_with(read_ansi_field(features()[*feature].head.szKeyword), "OpInTray"))
      CascadeInTrayOptions(features(), d, *feature, read_ansi_field(options[k].head.szKeyword));
    return;
  }
}

// --- the device utility connection and the encryption key -------------------

std::span<const OptionItem> vistaweb_rows() { return table_rows(option_name::Vistaweb.data()); }

void SelectVistawebRow(HWND page, const DevOption& d) {
  HWND combo = GetDlgItem(page, IDC_VISTAWEB);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // Stays -1 if no row has the stored value, which clears the selection. StoreVistawebChoice then
  // reports false.
  LRESULT pick = -1;
  for (LRESULT i = 0; i < count && pick < 0; ++i) {
    const auto* row = reinterpret_cast<const OptionItem*>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (row && row->head.nValue == d.Vistaweb) pick = i;
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(pick), 0);
}

void FillVistawebCombo(HWND page, const DevOption& d) {
  HWND combo = GetDlgItem(page, IDC_VISTAWEB);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const OptionItem& row : vistaweb_rows()) {
    const std::u16string text = display(row.szDisplay);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&row));
  }
  SelectVistawebRow(page, d);
}

// False means that nothing was stored; on_kill_active uses this to hold a user who still has to
// choose.
bool StoreVistawebChoice(HWND page, DevOption& d) {
  const LRESULT at = SendDlgItemMessageW(page, IDC_VISTAWEB, CB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  const auto* row = reinterpret_cast<const OptionItem*>(
      SendDlgItemMessageW(page, IDC_VISTAWEB, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (!row) return false;
  d.Vistaweb = static_cast<BYTE>(row->head.nValue);
  return true;
}

void ShowEncryptionKeyCheck(HWND page, const DevOption& d) {
  if (!has_encryption_key()) return;
  CheckDlgButton(page, IDC_KEY_CHECK, d.EncryptionKey.get() ? BST_CHECKED : BST_UNCHECKED);
}

void ShowEncryptionPassphrase(HWND page, SheetHandle sheet) {
  HWND edit = GetDlgItem(page, IDC_PASSPHRASE);
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  const DevOption* d = Sheet_GetDevOption(sheet);
  if (!has_encryption_key() || !edit || !work || !d) return;
  // Once the device's own settings have been read, its passphrase is shown in place of the stored
  // one. For encryption types other than 1 and 2 the edit keeps its text.
  if (work->bEncryptionRead) {
    if (work->nEncryptionType != 1 && work->nEncryptionType != 2) return;
    platform::Wiped<std::u16string> text;
    *text = platform::mb_to_wide(read_ansi_field(work->szDevicePassphrase));
    SetWindowTextW(edit, text->c_str());
    return;
  }
  // The length is signed in the record. Raising a negative one to 0 matters because -1 cast to 16
  // unsigned bits would become 65535.
  ShowStoredPassword(page, IDC_PASSPHRASE, Sheet_GetPrinter(sheet), d->szEncPassphrase,
                     static_cast<uint16_t>(std::max<int16_t>(d->nEncPassphraseLen.get(), 0)));
}

void set_typed_passphrase(PageWorkData& work, std::u16string_view plain) {
  // Cuts to 20 characters before the conversion, so the limit counts characters and not converted
  // bytes.
  const std::string ansi = platform::wide_to_mb(plain.substr(0, kPassphraseChars));
  // The whole field is wiped first, so a shorter passphrase leaves no tail of a longer one. The
  // copy stops one byte short of the end.
  platform::wipe(work.szTypedPassphrase, sizeof work.szTypedPassphrase);
  std::memcpy(work.szTypedPassphrase, ansi.data(), std::min(ansi.size(), sizeof work.szTypedPassphrase - 1));
  // The converted copy is wiped as well; the cast is needed because the string is const.
  platform::wipe(const_cast<char*>(ansi.data()), ansi.size());
}

// The edit's passphrase stored enciphered. Without the edit nothing changes
// (an absent edit read as empty would replace the installed passphrase); a
// passphrase that cannot be stored enciphered warns and keeps the stored one.
bool StoreEncryptionPassphrase(HWND page, SheetHandle sheet) {
  HWND edit = GetDlgItem(page, IDC_PASSPHRASE);
  PageWorkData* work = Sheet_GetWorkData(sheet);
  DevOption* d = Sheet_GetDevOption(sheet);
  // Having nothing to store counts as success, so models without the key can still be applied and
  // left.
  if (!has_encryption_key() || !edit || !work || !d) return true;
  platform::Wiped<std::u16string> plain;
  ReadEditSecret(page, IDC_PASSPHRASE, kPassphraseEditChars, plain);
  // A separate length is handed over because the record's is signed. It is copied back after
  // success, so a failed store leaves the recorded length unchanged.
  Le<uint16_t> length{};
  length.set(static_cast<uint16_t>(std::max<int16_t>(d->nEncPassphraseLen.get(), 0)));
  if (!StoreEditPassword(page, IDC_PASSPHRASE, kPassphraseEditChars, Sheet_GetPrinter(sheet), d->szEncPassphrase,
                         length))
    return false;
  d->nEncPassphraseLen.set(static_cast<int16_t>(length.get()));
  // Renews the copy that on_passphrase_typed compares with, so the text just stored no longer
  // counts as a change.
  set_typed_passphrase(*work, *plain);
  return true;
}

// Deciphers the stored passphrase into the work data, as the starting point for deciding whether
// later typing changes anything.
void typed_from_stored(SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  const DevOption* d = Sheet_GetDevOption(sheet);
  if (!work || !d) return;
  platform::Wiped<std::u16string> plain;
  ReadPasswordField(Sheet_GetPrinter(sheet), d->szEncPassphrase,
                    static_cast<uint16_t>(std::max<int16_t>(d->nEncPassphraseLen.get(), 0)), plain);
  set_typed_passphrase(*work, *plain);
}

// --- controls ------------------------------------------------------------------

std::string device_address(SheetHandle sheet) {
  // Gives a copy, which stays usable when the work data's field is cleared or rewritten. An empty
  // result is treated as an unknown address.
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return {};
  return std::string(read_ansi_field(work->szDeviceAddress));
}

void UpdateDeviceOptionControls(HWND page, SheetHandle sheet) {
  const DevOption* d = Sheet_GetDevOption(sheet);
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!d || !work) return;
  const bool automatic = d->AutoAcquisition.get() != 0;
  // The button is off only while acquisition is automatic and the options have been acquired.
  EnableWindowIfVisible(GetDlgItem(page, IDC_MEDIA_BUTTON), automatic && work->bOptionsAcquired ? FALSE : TRUE);
  EnableWindowIfVisible(GetDlgItem(page, IDC_CONFIGURE_COMBO), TRUE);
  const bool known = !device_address(sheet).empty();
  DeviceOptionPageState* s = state_of(page);
  for (size_t i = 0; s && i < std::size(kAddressIcons); ++i) {
    if (!s->address_present[i]) continue;
    HWND icon = GetDlgItem(page, kAddressIcons[i]);
    // The icons warn of an unknown address, so they disappear once one is known; on_draw_item
    // reads this flag.
    s->address_shown[i] = !known;
    if (!known && s->address_tips[i]) SetToolTipMsg(icon, s->address_tips[i], kAddressTips[i]);
    const RECT& r = s->address_rects[i];
    MoveWindow(icon, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // Values read from the device under automatic acquisition are not for the user to edit, so both
  // controls are locked.
  if (work->bEncryptionRead && automatic) {
    EnableWindow(GetDlgItem(page, IDC_KEY_CHECK), FALSE);
    EnableWindow(GetDlgItem(page, IDC_PASSPHRASE), FALSE);
  } else {
    // The passphrase follows the check box as shown on the page, so the box must be up to date
    // before this method is called.
    EnableWindowIfVisible(GetDlgItem(page, IDC_KEY_CHECK), TRUE);
    EnableWindowIfVisible(GetDlgItem(page, IDC_PASSPHRASE),
                          IsDlgButtonChecked(page, IDC_KEY_CHECK) == BST_CHECKED ? TRUE : FALSE);
  }
  // With Vistaweb 0 the button opens the device's web page and so needs an address; other values
  // enable it without one.
  EnableWindowIfVisible(GetDlgItem(page, IDC_START_UP), d->Vistaweb != 0 || known ? TRUE : FALSE);
  // Comes last, so that it overrides what was enabled above for a user who may not edit the
  // printer.
  if (!Sheet_CanEditPrinter(sheet))
    for (int id : {IDC_CONFIGURE_COMBO, IDC_CONFIGURE_REFRESH, IDC_MEDIA_BUTTON, IDC_ACQUISITION, IDC_VISTAWEB,
                   IDC_START_UP, IDC_KEY_CHECK, IDC_PASSPHRASE})
      EnableWindow(GetDlgItem(page, id), FALSE);
}

// Notes the row that on_option_chosen goes back to when a choice is refused, so it is called
// whenever the combo has settled.
int remember_combo(HWND page) {
  const int row = static_cast<int>(SendDlgItemMessageW(page, IDC_CONFIGURE_COMBO, CB_GETCURSEL, 0, 0));
  if (DeviceOptionPageState* s = state_of(page)) s->last_combo = row;
  return row;
}

bool inter_sv_selected(const DevOption& d) {
  return IsDevOptionSelected(d, uiproc_devoption_table(), "DevUserAuthentication", kInterSvAuth);
}

void fill_trays(HWND page, SheetHandle sheet) {
  const int columns = FillTrayMediaListView(page, sheet, IDC_PRINTER_LIST);
  if (DeviceOptionPageState* s = state_of(page)) s->tray_columns = columns;
}

// What the acquisition asks of the page.
void page_hook(HWND page, SheetHandle sheet, DeviceOptionPageUpdate update) {
  // The acquisition may report after the page has closed.
  const DeviceOptionPageState* s = state_of(page);
  // The page noted by on_init must match, so a report for a closed page or another window is
  // dropped before any control is touched.
  if (!s || page != s->page) return;
  switch (update) {
    case DeviceOptionPageUpdate::Refresh:
      FillDeviceOptionList(page, sheet);
      FillOptionSettingCombo(page, sheet);
      DoConstraints(0, page, tooltip_of(page), 0, feature_index_arg(page));
      hints(page);
      return;
    case DeviceOptionPageUpdate::Recheck: DoConstraints(0, page, tooltip_of(page), 0, feature_index_arg(page)); return;
    case DeviceOptionPageUpdate::EncryptionKeyCheck:
      if (const DevOption* d = Sheet_GetDevOption(sheet)) ShowEncryptionKeyCheck(page, *d);
      return;
  }
}

// One request per handler, freed on every path.
struct ScopedRequest {
  // Starts zeroed because the destructor also runs when a handler returns before any acquisition,
  // as on_set_active can.
  DeviceRequest r{};
  ~ScopedRequest() { FreeDeviceRequest(&r); }
};

// --- messages ------------------------------------------------------------------

void on_init(HWND page, SheetHandle sheet) {
  DeviceOptionPageState* s = state_of(page);
  if (!s) return;
  *s = DeviceOptionPageState{};
  s->page = page;
  SubclassPreviewScroll(kPage, page, sheet);
  ResetPreviewScroll(kPage, page, sheet);
  // Makes the first activation query the device.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->bSkipRefresh = 0;
  SubclassFullWidthRepaint(GetDlgItem(page, IDC_PRINTER_LIST));
  ui_dialogs::ReplaceDlgDispString(page, ui_text::Property_10.data());
  s->tooltip = CreateToolTipWnd(page);
  CreateStopIconTips(page, stop_icon_table());
  for (size_t i = 0; i < std::size(kAddressIcons); ++i) {
    // Keeps the place of an icon that exists. Missing icons get no tip and are passed over in
    // UpdateDeviceOptionControls.
    s->address_present[i] = GetCtrlClientRect(page, kAddressIcons[i], &s->address_rects[i]);
    if (s->address_present[i]) s->address_tips[i] = CreateToolTipWnd(page);
  }
  StoreStopIconRect(page, stop_icon_table());
  hints(page);
  SetDeviceOptionPageHook(page_hook);

  // The tab stop leaves room for the widest feature name the list shows.
  if (HWND list = GetDlgItem(page, IDC_DEV_OPTION_FEATURE_LIST)) {
    int widest = 0;
    with_list_dc(page, list, [&](HDC dc) {
      for (const DevOptFeature& f : features())
        if (table_rows(f.pOptions.get()).size() > 1) widest = std::max(widest, text_width(dc, display(f.szDisplay)));
    });
    // The page's own horizontal base unit: its font, not the system's.
    RECT unit{0, 0, 4, 8};
    // Four dialog units across equal one average character of the page's font, so the converted
    // right edge is that width in pixels.
    MapDialogRect(page, &unit);
    int base = unit.right;
    if (base < 2) base = 1;
    // Converts pixels to dialog units and adds a gap of 10. A widest name of 180 pixels with a
    // base of 6 gives 180 * 4 / 6 + 10 = 130 units, or 195 pixels.
    const int stop = widest * 4 / base + 10;
    // Kept for widest_row_width, so it has to be set before the list is filled below.
    s->feature_tab_stop = stop;
    // A single stop repeats at equal distances across the list, which is the rule widest_row_width
    // calculates with.
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  }
  SetupTrayMediaColumns(page);
  edit_rule::SetLimit(page, IDC_PASSPHRASE, kPassphraseChars);
  FillDeviceOptionList(page, sheet);
  // LB_SETCURSEL sends no selection notice, so the setting combo stays empty until on_set_active
  // fills it.
  SendDlgItemMessageW(page, IDC_DEV_OPTION_FEATURE_LIST, LB_SETCURSEL, 0, 0);
}

void on_set_active(HWND page, SheetHandle sheet) {
  // The focus move is posted, so it happens after the sheet has finished with this activation.
  if (HWND tab = reinterpret_cast<HWND>(SendMessageW(GetParent(page), PSM_GETTABCONTROL, 0, 0)))
    PostMessageW(GetParent(page), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
  ResetPreviewScroll(kPage, page, sheet);
  ScopedRequest request;
  {
    WaitCursor wait;
    // on_kill_active cleared the address, so it is renewed before anything asks the device.
    Sheet_UpdateDeviceAddress(nullptr, sheet);
    PageWorkData* work = Sheet_GetWorkData(sheet);
    DevOption* d = Sheet_GetDevOption(sheet);
    if (!work || !d) return;
    // A flag for one use, set by on_apply: the next activation shows the values in memory without
    // querying the device again.
    if (work->bSkipRefresh) {
      work->bSkipRefresh = 0;
    } else {
      work->bAuthQueried = 1;
      // Counts the encryption settings as not read until ReadDeviceAuthAndEncryption runs, so the
      // stored passphrase is shown if the device cannot be reached.
      work->bEncryptionRead = 0;
      if (!d->AutoAcquisition.get()) {
        AcquireDeviceInfo(page, sheet, FALSE, FALSE, &request.r);
      } else if (AcquireDeviceInfo(page, sheet, TRUE, FALSE, &request.r)) {
        const std::string address = device_address(sheet);
        ApplyTrayStatus(page, sheet, address.c_str(), &request.r);
        fill_trays(page, sheet);
        // Required by the call, but not looked at here; only on_refresh acts on a cancelled
        // result.
        int cancelled = 0;
        ApplyOptionResults(page, sheet, address.c_str(), FALSE, &cancelled, &request.r);
        ReadDeviceAuthAndEncryption(page, sheet);
      }
    }
    // The lists are filled after the device's results have gone into the record, and in both
    // cases: with or without a query.
    FillDeviceOptionList(page, sheet);
    FillOptionSettingCombo(page, sheet);
    DoConstraints(0, page, tooltip_of(page), 0, feature_index_arg(page));
    hints(page);
    if (has_encryption_key()) {
      // Comes before the edit is filled, because setting its text can raise EN_UPDATE, and
      // on_passphrase_typed would then compare with an outdated copy.
      typed_from_stored(sheet);
      ShowEncryptionKeyCheck(page, *d);
      ShowEncryptionPassphrase(page, sheet);
    }
    FillVistawebCombo(page, *d);
  }
  // Needs the key's check box and the address in their final state, so it follows the block above.
  UpdateDeviceOptionControls(page, sheet);
  remember_combo(page);
  DeviceOptionPageState* s = state_of(page);
  // The starting point for on_apply, which drops the cached login only if this differs by then.
  if (const DevOption* d = Sheet_GetDevOption(sheet); d && s) s->inter_sv_at_activate = inter_sv_selected(*d);
}

// A choice the user can make: visible, enabled, with rows.
bool user_can_choose(HWND combo) {
  return combo && IsWindowVisible(combo) && IsWindowEnabled(combo) && SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0;
}
bool user_can_type(HWND edit) { return edit && IsWindowVisible(edit) && IsWindowEnabled(edit); }

LRESULT on_kill_active(HWND page, SheetHandle sheet) {
  DevOption* d = Sheet_GetDevOption(sheet);
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!d || !work) return FALSE;
  SyncCoreInstallableOptions(sheet, d);
  std::memset(work->szDeviceAddress, 0, sizeof work->szDeviceAddress);
  // Clears a leftover flag, so coming back queries the device, unless on_apply sets it again
  // first.
  work->bSkipRefresh = 0;
  // Only a choice the user can make refuses leaving: a read-only user or a
  // model without rows must still be able to change pages.
  HWND vistaweb = GetDlgItem(page, IDC_VISTAWEB);
  // The store stands first in the condition so that it runs even when the combo is hidden or
  // disabled; only the refusal depends on whether the user can choose.
  if (!StoreVistawebChoice(page, *d) && user_can_choose(vistaweb)) {
    SetFocus(vistaweb);
    return TRUE;
  }
  if (has_encryption_key() && user_can_type(GetDlgItem(page, IDC_PASSPHRASE))) {
    // The passphrase's form is checked only while the key is switched on; storing it below does
    // not depend on the switch.
    if (d->EncryptionKey.get() && !edit_rule::CheckOnOK(page, IDC_PASSPHRASE, 0, 0, 0, kPassphraseChars)) {
      SetFocus(GetDlgItem(page, IDC_PASSPHRASE));
      return TRUE;
    }
    if (!StoreEncryptionPassphrase(page, sheet)) return TRUE;
  }
  return FALSE;
}

// Changing to or from the middle-server kind drops the cached login: all in
// one transaction, so a failed write leaves the old cache whole.
void reset_middle_server_cache(HANDLE printer) {
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) return;
  UniqueHKey key;
  if (!MSAuth_OpenSettingKey(printer, key)) return;
  for (const char16_t* name : {u"ControlInfo", u"RenewalFlag", u"InterimUI", u"InterimUITmp"})
    RegDeleteValueW(key.get(), name);
  // A failed write returns before the commit, and later writes are not tried. The deletions above
  // go unchecked, since a value that is already absent is no failure.
  if (!SecReg_WriteUpdateFlag(printer, 1) || !MSAuth_WriteResetFlag(printer, 0) || !SecReg_WriteUserType(printer, 0))
    return;
  (void)scope.commit();
}

LRESULT on_apply(HWND page, SheetHandle sheet) {
  // Runs before the core is told, so what it saves includes the new passphrase. A failure keeps
  // the sheet open on this page.
  if (!StoreEncryptionPassphrase(page, sheet)) return PSNRET_INVALID_NOCHANGEPAGE;
  NotifyCoreApplyNow(sheet, nullptr);
  SaveCoreFreeMem(sheet);
  // Spares the device a second query when the page is activated again after Apply.
  if (PageWorkData* work = Sheet_GetWorkData(sheet)) work->bSkipRefresh = 1;
  const DevOption* d = Sheet_GetDevOption(sheet);
  if (d && has_interim_auth()) {
    HANDLE printer = Sheet_GetPrinter(sheet);
    SecReg_WriteAuthType(printer, static_cast<BYTE>(GetAuthTypeOfDevOption(d)));
    const bool now = inter_sv_selected(*d);
    DeviceOptionPageState* s = state_of(page);
    // Without page state there is nothing to compare with, so the login kind counts as changed and
    // the cache is reset.
    if (!s || now != s->inter_sv_at_activate) reset_middle_server_cache(printer);
    // The applied kind becomes the new starting point, so a second Apply without a change leaves
    // the cache alone.
    if (s) s->inter_sv_at_activate = now;
  }
  return PSNRET_NOERROR;
}

void on_feature_selected(HWND page, SheetHandle sheet) {
  const auto feature = selected_feature(page);
  if (!feature) return;
  DoConstraints(0, page, tooltip_of(page), IDC_DEV_OPTION_FEATURE_LIST, static_cast<int>(*feature));
  hints(page);
  FillOptionSettingCombo(page, sheet);
  // Follows the refill, because the row to remember is the one just selected for the new feature.
  remember_combo(page);
  UpdateDeviceOptionControls(page, sheet);
}

// The page's changes run the spine's cycle with the page's own constraint
// pass; printer settings are no part of a favourite, and the page repaints
// itself.
ChangeOptions change_options(std::function<int(WORD)> check) {
  ChangeOptions options;
  options.bMarkFavourite = false;
  options.bRepaint = false;
  options.check = std::move(check);
  return options;
}

void on_option_chosen(HWND page, SheetHandle sheet) {
  DevOption* d = Sheet_GetDevOption(sheet);
  if (!d) return;
  // Every choice is reported as a change: the list shows the new setting
  // whether or not it differs.
  const ChangeField field{[] { return int64_t{0}; }, [page, d] { StoreOptionSetting(page, *d); },
                          [page, d](int64_t) {
                            // The read step above returns a constant 0, so the earlier setting is
                            // known only through last_combo. The combo is put back to that row and
                            // stored from there, which also runs the tray cascade for it.
                            const DeviceOptionPageState* s = state_of(page);
                            SendDlgItemMessageW(page, IDC_CONFIGURE_COMBO, CB_SETCURSEL,
                                                static_cast<WPARAM>(s ? s->last_combo : -1), 0);
                            StoreOptionSetting(page, *d);
                          }};
  ChangeOptions options = change_options([page](WORD control) {
    return DoConstraints(0, page, tooltip_of(page), control, feature_index_arg(page));
  });
  // Store and check are split from the end of the cycle so that Page_EndChange can be told
  // "changed" whatever the comparison of values would say.
  Page_StoreAndCheck(page, kPage, IDC_CONFIGURE_COMBO, field, options);
  options.on_changed = [page, sheet] {
    // The whole list is refilled because the cascade may have changed other trays' settings too.
    FillDeviceOptionList(page, sheet);
    remember_combo(page);
  };
  options.enable_pass = [](HWND p) { InvalidateRect(p, nullptr, TRUE); };
  Page_EndChange(page, kPage, true, options);
}

void on_vistaweb_chosen(HWND page, SheetHandle sheet) {
  DevOption* d = Sheet_GetDevOption(sheet);
  if (!d) return;
  const ChangeField field{[d] { return static_cast<int64_t>(d->Vistaweb); },
                          [page, d] { StoreVistawebChoice(page, *d); },
                          [page, d](int64_t before) {
                            d->Vistaweb = static_cast<BYTE>(before);
                            SelectVistawebRow(page, *d);
                          }};
  ChangeOptions options =
      change_options([page](WORD control) { return DoConstraints(0, page, tooltip_of(page), control, -1); });
  // The start-up button depends on this choice, so the control states are renewed after it.
  options.enable_pass = [sheet](HWND p) { UpdateDeviceOptionControls(p, sheet); };
  RunChangeCycle(page, kPage, IDC_VISTAWEB, field, options);
}

void on_key_check(HWND page, SheetHandle sheet) {
  DevOption* d = Sheet_GetDevOption(sheet);
  if (!d || !has_encryption_key()) return;
  const ChangeField field{
      [d] { return static_cast<int64_t>(d->EncryptionKey.get()); },
      [page, d] { d->EncryptionKey.set(IsDlgButtonChecked(page, IDC_KEY_CHECK) == BST_CHECKED ? 1 : 0); },
      [page, d](int64_t before) {
        d->EncryptionKey.set(static_cast<int16_t>(before));
        ShowEncryptionKeyCheck(page, *d);
      }};
  // The key's check shows no constraint icon.
  ChangeOptions options =
      change_options([page](WORD control) { return DoConstraints(0, page, nullptr, control, -1); });
  // The passphrase edit is enabled by this box, so the control states follow the change.
  options.enable_pass = [sheet](HWND p) { UpdateDeviceOptionControls(p, sheet); };
  RunChangeCycle(page, kPage, IDC_KEY_CHECK, field, options);
}

INT_PTR on_passphrase_typed(HWND page, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  const DevOption* d = Sheet_GetDevOption(sheet);
  if (!work || !d) return FALSE;
  // Under manual acquisition typing replaces what the device reported, so the passphrase is shown
  // from the record again from then on.
  if (!d->AutoAcquisition.get()) work->bEncryptionRead = 0;
  const int result = edit_rule::CheckTyping(page, IDC_PASSPHRASE, kPassphraseChars);
  // Text equal to the kept copy does not mark the page as changed, for example when the stored
  // passphrase has just been put into the edit.
  if (result == 1) {
    platform::Wiped<std::u16string> typed;
    ReadEditSecret(page, IDC_PASSPHRASE, kPassphraseEditChars, typed);
    platform::Wiped<std::u16string> kept;
    *kept = platform::mb_to_wide(read_ansi_field(work->szTypedPassphrase));
    if (*typed != *kept) changed(page);
  }
  return result;
}

void on_refresh(HWND page, SheetHandle sheet) {
  if (MsgStrBox(page, 8, 155, 0, MB_YESNO | MB_ICONQUESTION, 0, 0) != IDYES) return;
  ScopedRequest request;
  bool acquired = false;
  {
    // The wait cursor ends with this block, before ApplyOptionResults, which can come back
    // cancelled.
    WaitCursor wait;
    acquired = AcquireDeviceInfo(page, sheet, TRUE, TRUE, &request.r) != FALSE;
  }
  if (acquired) {
    const std::string address = device_address(sheet);
    int cancelled = 0;
    ApplyOptionResults(page, sheet, address.c_str(), TRUE, &cancelled, &request.r);
    // A cancelled result leaves the encryption values and tray status as they were; the repaint
    // and the tray list below still run.
    if (!cancelled) {
      PageWorkData* work = Sheet_GetWorkData(sheet);
      if (work) work->bEncryptionRead = 0;
      ReadDeviceAuthAndEncryption(page, sheet);
      // The key and passphrase are shown again only if the device delivered them; otherwise the
      // user's entries stay.
      if (work && work->bEncryptionRead) {
        if (const DevOption* d = Sheet_GetDevOption(sheet)) ShowEncryptionKeyCheck(page, *d);
        ShowEncryptionPassphrase(page, sheet);
      }
      if (const auto f = selected_feature(page))
        DoConstraints(0, page, tooltip_of(page), IDC_DEV_OPTION_FEATURE_LIST, static_cast<int>(*f));
      UpdateDeviceOptionControls(page, sheet);
      ApplyTrayStatus(page, sheet, address.c_str(), &request.r);
    }
  }
  InvalidateRect(page, nullptr, TRUE);
  fill_trays(page, sheet);
}

void on_acquisition_setting(HWND page, SheetHandle sheet) {
  DevOption* d = Sheet_GetDevOption(sheet);
  if (!d) return;
  // The dialog works on the sheet's own record, so the old values are copied beforehand for the
  // comparison after OK. The address is cut to 62 characters on both sides, so a difference beyond
  // that does not count.
  const int16_t auto_before = d->AutoAcquisition.get();
  const BYTE source_before = d->CustomAcquisition;
  const std::u16string address_before = read_wide_field(d->IPAddress).substr(0, 62);
  const INT_PTR answer = ui_dialogs::MyDialogBox(dialogres_module(), page, kAcquisitionTemplate,
                                                 &AcquisitionDlgProc, reinterpret_cast<LPARAM>(sheet));
  if (answer != IDOK) return;
  if (d->AutoAcquisition.get() == auto_before && d->CustomAcquisition == source_before &&
      read_wide_field(d->IPAddress).substr(0, 62) == address_before)
    return;
  changed(page);
  // The new settings may lead to another address, so it is renewed before the device is asked.
  Sheet_UpdateDeviceAddress(nullptr, sheet);
  ScopedRequest request;
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (d->AutoAcquisition.get()) {
    WaitCursor wait;
    if (AcquireDeviceInfo(page, sheet, TRUE, FALSE, &request.r)) {
      const std::string address = device_address(sheet);
      ApplyTrayStatus(page, sheet, address.c_str(), &request.r);
      fill_trays(page, sheet);
      int cancelled = 0;
      ApplyOptionResults(page, sheet, address.c_str(), FALSE, &cancelled, &request.r);
      ReadDeviceAuthAndEncryption(page, sheet);
      if (work && work->bEncryptionRead) {
        ShowEncryptionKeyCheck(page, *d);
        ShowEncryptionPassphrase(page, sheet);
      }
    }
  } else if (work) {
    // Without automatic acquisition, values read from the device earlier no longer apply, which
    // unlocks the key and passphrase in UpdateDeviceOptionControls.
    work->bEncryptionRead = 0;
    work->bAuthQueried = 1;
    AcquireDeviceInfo(page, sheet, FALSE, FALSE, &request.r);
  }
  DoConstraints(0, page, tooltip_of(page), IDC_CONFIGURE_REFRESH, -1);
  UpdateDeviceOptionControls(page, sheet);
  InvalidateRect(page, nullptr, TRUE);
}

void on_command(HWND page, SheetHandle sheet, int id, int code) {
  switch (id) {
    case IDC_CONFIGURE_REFRESH:
      if (code == BN_CLICKED) on_refresh(page, sheet);
      return;
    case IDC_CONSUMABLES:
      if (code == BN_CLICKED)
        ui_dialogs::MyDialogBox(dialogres_module(), page, kConsumablesTemplate, &ConsumablesDlgProc,
                                reinterpret_cast<LPARAM>(sheet));
      return;
    case IDC_WEB_PAGE:
      if (code == BN_CLICKED) OpenDeviceWebPage(page, device_address(sheet));
      return;
    case IDC_START_UP:
      // Acts only when Vistaweb is 0; for other values the click opens nothing here.
      if (code == BN_CLICKED)
        if (const DevOption* d = Sheet_GetDevOption(sheet); d && d->Vistaweb == 0)
          OpenDeviceWebPage(page, device_address(sheet));
      return;
    case IDC_MEDIA_BUTTON:
      if (code == BN_CLICKED) fill_trays(page, sheet);
      return;
    case IDC_ACQUISITION:
      if (code == BN_CLICKED) on_acquisition_setting(page, sheet);
      return;
    case IDC_KEY_CHECK:
      if (code == BN_CLICKED) on_key_check(page, sheet);
      return;
    case IDC_DEV_OPTION_FEATURE_LIST:
      if (code == LBN_SELCHANGE) on_feature_selected(page, sheet);
      return;
    case IDC_CONFIGURE_COMBO:
      if (code == CBN_SELENDOK) on_option_chosen(page, sheet);
      return;
    case IDC_VISTAWEB:
      if (code == CBN_SELENDOK) on_vistaweb_chosen(page, sheet);
      return;
    default: return;
  }
}

void draw_option_item(const DRAWITEMSTRUCT* item, const OptionItem* row) {
  DrawOwnerItem(item, [&] {
    FillItemBackground(item);
    // An empty combo or unknown row still gets its background, so no old picture remains.
    if (!row) return;
    const std::u16string text = display(row->szDisplay);
    DrawItemIconText(item, row->head.dwFlags ? row->head.wIconId : 0, text.c_str());
  });
}

const OptionItem* option_row_of(HWND page, SheetHandle, const DRAWITEMSTRUCT* item) {
  // An item number of -1 stands for a combo without a current row, so its item data must not be
  // used.
  if (item->itemID == static_cast<UINT>(-1)) return nullptr;
  // The two combos keep different item data: this one a pointer to its row, the setting combo an
  // nValue that has to be found among the selected feature's options.
  if (item->CtlID == static_cast<UINT>(IDC_VISTAWEB)) return reinterpret_cast<const OptionItem*>(item->itemData);
  const auto feature = selected_feature(page);
  if (!feature) return nullptr;
  for (const OptionItem& row : table_rows(features()[*feature].pOptions.get()))
    if (row.head.nValue == static_cast<int32_t>(item->itemData)) return &row;
  return nullptr;
}

BOOL on_draw_item(HWND page, SheetHandle sheet, const DRAWITEMSTRUCT* item) {
  if (!item) return FALSE;
  const int id = static_cast<int>(item->CtlID);
  if (id == IDC_HINT_ICON) {
    DrawHintIcon(*item);
    return TRUE;
  }
  if (id == IDC_CONFIGURE_COMBO || id == IDC_VISTAWEB) {
    draw_option_item(item, option_row_of(page, sheet, item));
    return TRUE;
  }
  if (id == IDC_CONFIGURE_PREVIEW) {
    DrawPreviewPane(kPage, page, item->hDC, &item->rcItem, sheet);
    return TRUE;
  }
  const DeviceOptionPageState* s = state_of(page);
  if (id == IDC_PRINTER_LIST) {
    // Until fill_trays has recorded a column count, the general count is used.
    DrawTrayMediaRow(page, item, s && s->tray_columns ? s->tray_columns : TrayMediaColumnCount());
    return TRUE;
  }
  for (size_t i = 0; s && i < std::size(kAddressIcons); ++i)
    if (id == kAddressIcons[i]) {
      DrawStopIconAt(page, id, item, s->address_rects[i], s->address_shown[i]);
      return TRUE;
    }
  // The constraint icons: 1120 to 1122, 2222, 2502 and those of the combo rows.
  return DrawStopInfoIcon(page, id, item, stop_icon_table()) ? TRUE : FALSE;
}

// The acquisition's hook stays: another sheet's page may still be open, and
// the hook finds no page state of a closed page.
void on_destroy(HWND page, SheetHandle sheet) {
  // Done before the state is looked up, so the acquisition is released even if the page state is
  // already gone.
  ReleaseDeviceAcquisition(sheet);
  DeviceOptionPageState* s = state_of(page);
  if (!s) return;
  if (s->tooltip) DestroyWindow(s->tooltip);
  // Icons missing from the dialog have no tip, hence the test.
  for (HWND tip : s->address_tips)
    if (tip) DestroyWindow(tip);
  // The list view's repaint subclass lets go of it as the list is destroyed.
  *s = DeviceOptionPageState{};
}

}  // namespace

// Reaches the tooltip through the sheet for callers without the page window; null when the sheet
// has no page state.
HWND DeviceOptionPageTooltip(SheetHandle sheet) {
  const SheetPageState* state = sheet_page_state(sheet);
  return state ? state->device_option.tooltip : nullptr;
}

void OpenDeviceWebPage(HWND window, std::string_view address) {
  const std::u16string url = DeviceWebPageUrl(address);
  // An address that yields no URL opens nothing.
  if (!url.empty()) OpenWithShell(window, url.c_str());
}

namespace {

// The option combos ask while they are made, before the page knows its sheet.
INT_PTR measure_item(LPARAM lparam) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
  if (!item ||
      (item->CtlID != static_cast<UINT>(IDC_CONFIGURE_COMBO) && item->CtlID != static_cast<UINT>(IDC_VISTAWEB)))
    return FALSE;
  item->itemHeight = kItemHeight;
  return TRUE;
}

}  // namespace

INT_PTR DeviceOptionPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  // Declared first and so destroyed last, after the handlers have finished with the page state.
  const PageStateHold hold(page, message, lparam);
  // Runs before on_init, so the controls are filled after the import has been dealt with.
  if (message == WM_INITDIALOG) CommitPendingImport(page, wparam, lparam);
  const SheetHandle sheet = sheet_of(page);
  if (!sheet) return message == WM_MEASUREITEM ? measure_item(lparam) : FALSE;
  // A message the device hook takes ends here with the hook's result, and the page's handlers do
  // not see it.
  if (INT_PTR result = 0; OfferToDeviceHook(kPage, page, message, wparam, lparam, &result)) return result;
  CmnDlgPreProc(page, message, wparam, lparam);
  switch (message) {
    case WM_INITDIALOG: on_init(page, sheet); return TRUE;
    case WM_COMMAND:
      // The typing check's own result is returned; other commands report TRUE whether or not
      // on_command acted on them.
      if (LOWORD(wparam) == IDC_PASSPHRASE && HIWORD(wparam) == EN_UPDATE) return on_passphrase_typed(page, sheet);
      on_command(page, sheet, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!header) return FALSE;
      LRESULT result = 0;
      switch (header->code) {
        case PSN_SETACTIVE: on_set_active(page, sheet); break;
        case PSN_KILLACTIVE: result = on_kill_active(page, sheet); break;
        case PSN_APPLY: result = on_apply(page, sheet); break;
        case PSN_HELP: ShowDriverHelp(page, HELP_CONTEXT, kHelpContext); break;
        default: return FALSE;
      }
      // A dialog procedure hands a notification's answer back through DWLP_MSGRESULT; returning
      // TRUE only says that it is set. This is how on_kill_active refuses leaving and on_apply
      // refuses Apply.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_DRAWITEM: return on_draw_item(page, sheet, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_MEASUREITEM: return measure_item(lparam);
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(message, wparam, lparam, kHelpMap);
    case WM_DESTROY: on_destroy(page, sheet); return FALSE;
    default: return FALSE;
  }
}
