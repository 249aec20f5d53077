// The colour profile management dialog: on a tab each for the RGB source and
// the destination profiles, the profiles the printer holds beside the
// driver's own list, which the user fills from them or by hand; OK stores
// both lists in the sheet and the user's registry.
#pragma once

#include <platform/types.h>

constexpr int kManageProfileTemplate = 126;

// Opened modally with the sheet context as parameter: IDOK after the lists
// were stored, IDCANCEL otherwise.
INT_PTR ManageProfileDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Whether the driver row being edited may be kept: true without a selected
// row; false for an empty file name, one another row of either list has at
// the same location (both without case), or, where the model asks for 8.3
// names, a name that is none. While it is false only the edits can be used.
bool ValidateProfileEdit(HWND dialog);
