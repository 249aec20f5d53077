// The colour-setting dialogs: one engine, driven by the controls each
// template has, that the dialog hook hands the dialog's messages to.
#pragma once

#include <platform/types.h>

#include <cstdint>

// Template 2505 (class 4, base): three object columns with profiles and edge.
int32_t ColorSettingDlg2505(HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled);
