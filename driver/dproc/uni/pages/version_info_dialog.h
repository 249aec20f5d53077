// The version information dialog the Other page opens (template 186).
#pragma once

#include <platform/types.h>

INT_PTR CALLBACK VersionInfoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
