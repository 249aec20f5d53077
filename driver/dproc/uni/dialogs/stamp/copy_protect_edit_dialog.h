// The tabbed copy-protect dialog (template 2124) of the Stamp/Composition
// page: a print-item page (2126: what the copy-protect print carries, the
// text's size and angle) and a pattern page (2145, or 192 on models of
// dialog type 2: effect, placement, background pattern, the stamp pattern
// and the colour dialogs). Parameter: the sheet handle.
#pragma once

#include <platform/messages.h>
#include <platform/types.h>

constexpr int kCopyProtectEditTemplate = 2124;
constexpr int kCopyProtectPrintItemPage = 2126;
constexpr int kCopyProtectPatternPage = 2145;
constexpr int kCopyProtectPatternPageType2 = 192;

// What the dialog asks of its pages: leave (check and store; the page
// answers 1 to refuse, 0 to allow) and refresh (constraints again, the
// record shown again).
constexpr UINT kCopyProtectPageLeave = WM_APP + 1000;
constexpr UINT kCopyProtectPageRefresh = WM_APP + 1001;

INT_PTR CopyProtectEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CPE_PrintItemDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CPE_PatternDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
