// The ICM Setting dialog (template 129): how colour management is done for
// the job (method) and for which purpose (intent). The Quality pages open it
// on the sheet's live record (parameter: the page's sheet handle) when the
// colour matching choice is ICM.
#pragma once

#include <platform/types.h>

constexpr int kIcmTemplate = 129;

INT_PTR IcmDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
