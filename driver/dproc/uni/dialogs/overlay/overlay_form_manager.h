// The overlay form management dialog of models whose overlay forms are kept
// on the printer: the forms the device reports beside the user's list of
// device forms (the sheet's DevFormList), moved across, removed, added by
// hand and edited (file name, form name, storage location). Template 127
// shows both lists, 194 (the model's second manager kind) the user's list
// alone. The dialog edits the sheet's open list; its opener saves it.
#pragma once

#include <platform/types.h>
#include <platform/window.h>

#include <string>

constexpr int kOvlMgrTemplate = 127;
constexpr int kOvlMgrTemplate2 = 194;

// The template the model's manager kind asks for.
int OvlMgrTemplateId();

// The display text of the "OvlForm_Location" option of that value; empty
// when no option has it.
std::u16string GetOvlLocationText(DWORD value);

INT_PTR OvlMgrDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
