// The Version page (106), which no sheet adds, and what it shares with the
// version information dialog: the printer's driver name, the driver
// version, the core, setup and model data versions and the notice lines,
// with the logo drawn above them.
#pragma once

#include "page_spine.h"
#include "uiproc_sheet.h"

#include <common/tables/disp_string_table.h>

#include <platform/types.h>

#include <string>

inline constexpr char16_t kCoreVersion[] = u"2.03.73-X08-01";
inline constexpr char16_t kSubVersion[] = u"1.0.0";
inline constexpr size_t kVersionLinesChars = 289;

// The lines of control 2227: "label<TAB>: version" for each of the core,
// setup and model data versions whose label key the table has (labels_filled:
// only a row the model data gave a text counts), joined by CR LF, at most 289
// characters. longest gets the longest label's length.
std::u16string VersionLines(const DispStringItem* labels, bool labels_filled, size_t* longest);

// Sets 1225, 1170, 2227 (with its tab stop), 1171, 1172 and 1174.
void FillVersionTexts(HWND dialog, SheetHandle sheet, const DispStringItem* labels, bool labels_filled);

// WM_PAINT of both: 1224 hidden, devproc's logo, the six texts centred.
void PaintVersionTexts(HWND dialog);

// WM_HELP and WM_CONTEXTMENU of both: the help the table names.
void ShowVersionHelp(HWND window, UINT command, const PageHelpPair* table);

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
