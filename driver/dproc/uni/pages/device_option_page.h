// The Configure page of the printer sheet (page and template 102; 207 carries
// every optional control): the installable options, acquiring them from the
// device, the device web utility and the device's encryption passphrase.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <span>
#include <string_view>

constexpr int kDeviceOptionPage = 102;

// The page procedure uiproc exports as Prc_PrnDeviceOptionProc.
INT_PTR DeviceOptionPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The sheet's page's constraint tooltip while it is open (null otherwise):
// the acquisition dialog shows its source radios' reasons there.
HWND DeviceOptionPageTooltip(SheetHandle sheet);

// List 1078: one row per feature with more than one option (at most the
// record's 64), its name, a tab and the installed option; item data the
// feature's index value. The selection and the top row stay.
void FillDeviceOptionList(HWND page, SheetHandle sheet);
// Combo 1081: the options of the feature selected in 1078, the installed one
// selected (none for an index past the list).
void FillOptionSettingCombo(HWND page, SheetHandle sheet);
// After feature changed_feature of features (an "OpInTray<n>" one) got the option chosen:
// enabling a tray enables every numbered tray below it, disabling one
// disables every numbered tray above it. Features whose keyword carries no
// number after "OpInTray" never take part.
void CascadeInTrayOptions(std::span<const DevOptFeature> features, DevOption& d, size_t changed_feature,
                          std::string_view chosen);
// Opens the device's web page for the address (see DeviceWebPageUrl); an
// address that is no literal or host name opens nothing.
void OpenDeviceWebPage(HWND window, std::string_view address);
