// The driver's help, shared by the pages and dialogs of uiproc and devproc.
#pragma once

#include <platform/types.h>

// One {control, help id} pair of a dialog's help table; a table ends with
// {0, 0}. A help id of -1 marks a control without help.
struct HelpIdPair {
  DWORD control;
  DWORD help_id;
};
static_assert(sizeof(HelpIdPair) == 8);
// The help id of a control without help.
inline constexpr DWORD kNoHelp = static_cast<DWORD>(-1);

// HELP_CONTEXT (or HH_HELP_CONTEXT) opens the topic data of the help file
// beside the library that links this code; on systems before 6.0 the old
// viewer gets every command as given, HELP_WM_HELP and HELP_CONTEXTMENU
// (data: a help table) among them, which open nothing on later systems.
// FALSE when nothing was asked of a viewer.
BOOL ShowDriverHelp(HWND window, UINT command, ULONG_PTR data);

// A dialog's WM_HELP (lparam: its HELPINFO) or WM_CONTEXTMENU (wparam: the
// window clicked) handed to ShowDriverHelp with the dialog's help table.
// Whether message was one of the two.
bool ShowDialogHelp(UINT message, WPARAM wparam, LPARAM lparam, const HelpIdPair* table);
