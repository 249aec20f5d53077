// What devproc's dialogs share: the user-interface library they reach while
// open, small control routines, the built-in RGB-source lists a sheet gets,
// the profile combo items and the simulation profile store.
#pragma once

#include <common/tables/disp_string_table.h>
#include <common/tables/option_tables.h>
#include <common/peers/uiproc_calls.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/loader.h>
#include <platform/types.h>

#include <span>
#include <string>

// Item data of the printer's profiles in the profile combos.
inline constexpr ULONG_PTR kRgbProfileBase = 256;
inline constexpr ULONG_PTR kDeviceProfileBase = 128;  // simulation and destination profiles

inline constexpr int kDefaultButton = 1032;
inline constexpr int kSimulationCombo = 1524;

// uiproc's path: devproc's own folder and uiproc's file name; empty when the
// path would pass 260 characters.
std::u16string GetUiprocPath();

// The user-interface library of the open dialogs: loaded and bound at the
// first one's WM_INITDIALOG, freed at the last one's WM_DESTROY.
HMODULE LoadUiproc();
void FreeUiproc();
HMODULE uiproc_module();
// The loaded uiproc's exports; every slot null while it is not loaded, and a
// missing export's slot null (its step is left out).
const peers::uiproc::Calls& uiproc_calls();
// uiproc's part of a dialog's WM_INITDIALOG, each step only when uiproc has
// its export: the common-items texts (uiproc reads the dialog and the table
// only; the hint page and context devproc passes besides are not part of the
// call), the dialog's own texts, the tooltip window, the stop-icon places,
// the constraints' initial pass and the hint. The tooltip window, or null.
HWND SetUpDialogThroughUiproc(HWND dialog, const DispStringItem* common, const DispStringItem* own, LPARAM context,
                              WORD hint_page);

void FocusDefaultButton(HWND dialog);
// Hides and disables the control when the dialog has it.
void HideDlgItem(HWND dialog, int id);

// The object's built-in RGB-source list: the short one for a stand-by
// context, the full one otherwise (also without a sheet). Ends before the
// first row without keyword.
std::span<const OptionItem> GetImageRgbProfList(SheetHandle sheet);
std::span<const OptionItem> GetTextRgbProfList(SheetHandle sheet);
std::span<const OptionItem> GetGraphRgbProfList(SheetHandle sheet);
// The filled part of a list (up to its first row without keyword).
std::span<const OptionItem> list_entries(std::span<const OptionItem> rows);

// A list row's display text.
std::u16string option_text(const OptionItem& row);

// The display text of the printer's profile with devproc's model.
std::u16string profile_display_name(const PrnProfileInfo& profile);

// Appends the sheet's printer RGB-source profiles to a combo (item data
// 256 + n); nothing for a stand-by context.
void AddDeviceRgbProfiles(HWND dialog, int combo, SheetHandle sheet);

// Paints an owner-drawn profile combo item from the built-in rows, else
// from the printer profiles numbered from base (none for the plain form).
void DrawProfileComboItem(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows);
void DrawRgbProfileComboItem(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows, SheetHandle sheet);
void DrawSimProfileComboItem(const DRAWITEMSTRUCT* item, SheetHandle sheet);
void DrawDestProfileComboItem(const DRAWITEMSTRUCT* item, std::span<const OptionItem> rows, SheetHandle sheet);

// The simulation combo's selection into nSimProfileMode and SimProfile of
// the live record; a combo without selection stores nothing.
void StoreSimulationProfile(HWND dialog, SheetHandle sheet);
