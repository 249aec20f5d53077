/*
 * Gives the dialogs their common ground: the shared uiproc library, the profile lists and the
 * combo items built on them. Built-in rows carry their own value as item data, printer profiles a
 * base plus their index, so filling, painting and storing must agree on the base. LoadUiproc has
 * to run before the setup steps, which otherwise find no exports to call, and a successful load
 * needs one FreeUiproc.
 */
#include "dialog_support.h"

#include "color_definitions.h"
#include "devproc_state.h"

#include <common/host/module_folder.h>
#include <common/ui/owner_draw.h>
#include <common/records/record_text.h>

#include <platform/dialog.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>

namespace {

HMODULE g_uiproc = nullptr;
peers::uiproc::Calls g_uiproc_calls;
// Open dialogs using the binding: the last to close lets it go, so that one
// sheet's dialog closing leaves another's its calls.
int g_uiproc_users = 0;

const OptionItem* find_row(std::span<const OptionItem> rows, ULONG_PTR value) {
  // The row value is widened through 32 unsigned bits, so -1 is compared as 4294967295 and not as
  // a sign-extended 64-bit number.
  for (const OptionItem& row : list_entries(rows))
    if (static_cast<ULONG_PTR>(static_cast<uint32_t>(row.head.nValue)) == value) return &row;
  return nullptr;
}

void draw_profile_item(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows,
                       std::span<const PrnProfileInfo> profiles, ULONG_PTR base) {
  DrawOwnerItem(item, [&] {
    FillItemBackground(item);
    // Built-in rows are tried first, so their values win over a printer profile's number. With
    // base 256, item data 258 paints profiles[2]; testing against base before subtracting keeps
    // the unsigned difference from wrapping. Base 0 switches the printer profiles off.
    if (const OptionItem* row = find_row(rows, item->itemData)) {
      const std::u16string text = option_text(*row);
      DrawItemIconText(item, row->head.dwFlags ? row->head.wIconId : 0, text.c_str());
    } else if (base && item->itemData >= base && item->itemData - base < profiles.size()) {
      const std::u16string text = profile_display_name(profiles[item->itemData - base]);
      DrawItemIconText(item, 0, text.c_str());
    }
  });
}

}  // namespace

std::u16string option_text(const OptionItem& row) {
  // The field may be filled to its end without a NUL; find then gives npos and substr takes the
  // whole array.
  const std::u16string_view text(row.szDisplay, std::size(row.szDisplay));
  return std::u16string(text.substr(0, text.find(u'\0')));
}

std::u16string GetUiprocPath() {
  auto path = module_sibling_path(devproc_state().module, u"uiproc.so");
  return path ? std::move(*path) : std::u16string();
}

HMODULE LoadUiproc() {
  if (!g_uiproc) {
    const std::u16string path = GetUiprocPath();
    if (!path.empty()) g_uiproc = LoadLibraryW(path.c_str());
    g_uiproc_calls = peers::uiproc::Calls::bind(g_uiproc);
  }
  if (g_uiproc) ++g_uiproc_users;
  return g_uiproc;
}

void FreeUiproc() {
  // With two dialogs open the first close takes the count from 2 to 1 and returns; the second
  // takes it to 0 and goes on to unload.
  if (g_uiproc_users > 0 && --g_uiproc_users > 0) return;
  if (g_uiproc) FreeLibrary(g_uiproc);
  g_uiproc = nullptr;
  // The slots point into the unloaded library, so they must be emptied along with the handle.
  g_uiproc_calls = {};
}

HMODULE uiproc_module() { return g_uiproc; }
const peers::uiproc::Calls& uiproc_calls() { return g_uiproc_calls; }

HWND SetUpDialogThroughUiproc(HWND dialog, const DispStringItem* common, const DispStringItem* own, LPARAM context,
                              WORD hint_page) {
  const peers::uiproc::Calls& uiproc = g_uiproc_calls;
  if (uiproc.ReplaceDlgDispStringCmnItem) uiproc.ReplaceDlgDispStringCmnItem(dialog, common);
  if (uiproc.ReplaceDlgDispString) uiproc.ReplaceDlgDispString(dialog, own);
  // The tooltip window is made before the constraints pass because that pass is handed its handle,
  // null when there is none.
  HWND tooltip = uiproc.CreateToolWnd ? uiproc.CreateToolWnd(dialog) : nullptr;
  if (uiproc.StoreStopIconRectExp) uiproc.StoreStopIconRectExp(dialog);
  if (uiproc.DoConstraints) uiproc.DoConstraints(0, dialog, tooltip, 0, -1, 0);
  if (uiproc.DispHintControl) uiproc.DispHintControl(dialog, context, hint_page);
  return tooltip;
}

void FocusDefaultButton(HWND dialog) {
  HWND button = GetDlgItem(dialog, kDefaultButton);
  // WM_NEXTDLGCTL moves the default-button border along with the focus, which SetFocus alone would
  // not; TRUE says that wparam is a window handle.
  if (button && GetFocus() != button) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
}

void HideDlgItem(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return;
  ShowWindow(control, SW_HIDE);
  // A hidden control could still be reached by its mnemonic, so it is disabled as well.
  EnableWindow(control, FALSE);
}

std::span<const OptionItem> list_entries(std::span<const OptionItem> rows) {
  // The size bound ends the count when a list is full and has no row without keyword.
  size_t n = 0;
  while (n < rows.size() && rows[n].head.szKeyword[0]) ++n;
  return rows.first(n);
}

std::span<const OptionItem> GetImageRgbProfList(SheetHandle sheet) {
  auto& lists = color_dialog_lists();
  return list_entries(Sheet_IsStandby(sheet) ? std::span<const OptionItem>(lists.image_rgb_short)
                                             : std::span<const OptionItem>(lists.image_rgb));
}
std::span<const OptionItem> GetTextRgbProfList(SheetHandle sheet) {
  auto& lists = color_dialog_lists();
  return list_entries(Sheet_IsStandby(sheet) ? std::span<const OptionItem>(lists.text_rgb_short)
                                             : std::span<const OptionItem>(lists.text_rgb));
}
std::span<const OptionItem> GetGraphRgbProfList(SheetHandle sheet) {
  auto& lists = color_dialog_lists();
  return list_entries(Sheet_IsStandby(sheet) ? std::span<const OptionItem>(lists.graph_rgb_short)
                                             : std::span<const OptionItem>(lists.graph_rgb));
}

std::u16string profile_display_name(const PrnProfileInfo& profile) {
  std::u16string text;
  FormatProfileDisplayName(profile, devproc_state().model.get(), text);
  return text;
}

void AddDeviceRgbProfiles(HWND dialog, int combo, SheetHandle sheet) {
  const auto profiles = Sheet_RgbProfiles(sheet);
  for (size_t n = 0; n < profiles.size(); ++n) {
    const std::u16string text = profile_display_name(profiles[n]);
    const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The returned position is used and not n, since a sorted combo may insert elsewhere. Negative
    // results are errors and get no data.
    if (at >= 0) SendDlgItemMessageW(dialog, combo, CB_SETITEMDATA, at, static_cast<LPARAM>(kRgbProfileBase + n));
  }
}

void DrawProfileComboItem(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows) {
  draw_profile_item(item, rows, {}, 0);
}
void DrawRgbProfileComboItem(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows, SheetHandle sheet) {
  draw_profile_item(item, rows, Sheet_RgbProfiles(sheet), kRgbProfileBase);
}
void DrawSimProfileComboItem(const DRAWITEMSTRUCT* item, SheetHandle sheet) {
  draw_profile_item(item, color_dialog_lists().simulation, Sheet_SimProfiles(sheet), kDeviceProfileBase);
}
void DrawDestProfileComboItem(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows, SheetHandle sheet) {
  draw_profile_item(item, rows, Sheet_DestProfiles(sheet), kDeviceProfileBase);
}

void StoreSimulationProfile(HWND dialog, SheetHandle sheet) {
  OEMDEV* dev = Sheet_GetOEMDev(sheet);
  if (!dev) return;
  const LRESULT at = SendDlgItemMessageW(dialog, kSimulationCombo, CB_GETCURSEL, 0, 0);
  if (at < 0) return;  // no selection: the field keeps its value
  const auto data = static_cast<ULONG_PTR>(SendDlgItemMessageW(dialog, kSimulationCombo, CB_GETITEMDATA, at, 0));
  dev->nSimProfileMode.set(static_cast<int16_t>(data));
  // Emptied before either branch so that nothing of the previous profile remains, even when no
  // match is found below.
  std::memset(static_cast<void*>(&dev->SimProfile), 0, sizeof dev->SimProfile);
  if (data >= kDeviceProfileBase) {
    // A number past the sheet's list leaves the record empty.
    const auto profiles = Sheet_SimProfiles(sheet);
    if (data - kDeviceProfileBase < profiles.size()) dev->SimProfile = profiles[data - kDeviceProfileBase];
    return;
  }
  // A built-in row supplies just the name; the other fields stay zero.
  if (const OptionItem* row = find_row(color_dialog_lists().simulation, data))
    write_wide_field(dev->SimProfile.szProfileName, option_text(*row));
}
