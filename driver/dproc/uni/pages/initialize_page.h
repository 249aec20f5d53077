// The Initialize document page (page and template 161): user
// authentication, account tracking and e-mail notification switched in the
// sheet's live record, with the dialogs that take their details. Exported for
// a host to install; the UI plug-in does not.
#pragma once

#include <platform/types.h>

#include <string_view>

constexpr int kInitializePage = 161;

// The page procedure uiproc exports as Prc_DocInitializeProc.
INT_PTR InitializePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Whether an access number may be stored: empty, or four digits from 0002 to
// 9999.
bool AccessNumberValid(std::string_view number);
