// Showing, hiding, enabling and focusing the controls of pages and dialogs.
#pragma once

#include <platform/types.h>

// Moves the focus to the control (WM_NEXTDLGCTL by handle) unless it has it.
void SetFocusDlgItem(HWND dialog, int control);
// Shown and enabled, or hidden and disabled; nothing for a missing control.
void ShowDlgItem(HWND dialog, int control, BOOL show);
void ShowEnableWindow(HWND window, BOOL show);
// Enabled only while visible: a hidden window stays hidden and disabled.
// Cleared: disabled. Nothing for a null handle.
void EnableWindowIfVisible(HWND window, BOOL enable);
// The same by control id; nothing for a missing control.
void EnableDlgItem(HWND dialog, int control, bool enable);
void EnableDlgItemIfVisible(HWND dialog, int control, bool enable);
