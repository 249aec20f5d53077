// The colour-setting dialogs: one engine, driven by the member table of
// each template, that the dialog hook hands the dialog's messages to.
#pragma once

#include <platform/types.h>

#include <cstdint>

// The handler set of a colour-setting template; 0 with the flag untouched
// for an id that is no member.
int32_t ColorSettingDlg(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled);
bool IsColorSettingTemplate(UINT template_id);
