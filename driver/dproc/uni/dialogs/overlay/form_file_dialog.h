// The overlay form file dialog: the system's save dialog (a new form file at
// job start) or open dialog (importing a form file), with the form name part
// of template 108 below the file-type row, starting in the folder last used.
#pragma once

#include <common/records/job_start_records.h>

#include <platform/commdlg.h>
#include <platform/types.h>

constexpr WORD kFormFileTemplate = 108;
constexpr int kFormNameMaxChars = 31;
constexpr DWORD kFormNameHelp = 4180;          // the name part while it takes a name
constexpr DWORD kFormNameDisabledHelp = 4170;  // and while it does not (import)

// In a namespace of its own: uiproc.so exports the name with C linkage.
namespace ui_dialogs {
// TRUE when the user chose a file: szFormPath (and in create mode
// szFormName) filled and the folder remembered. FALSE for a null request, a
// cancel or a failed dialog; the remembered folder then stays. szFormPath
// counts as empty unless it ends within its 260 characters.
BOOL GetFormFileName(FormFileRequest* request);
}  // namespace ui_dialogs

// The hook of template 108; the request is the dialog's lCustData.
INT_PTR CALLBACK FormFileDlgHookProc(HWND hook, UINT msg, WPARAM wparam, LPARAM lparam);
// Texts, the name part lined up with the file-type row, the edit's limit,
// import mode's disabled name, and without an owner the dialog topmost and
// centred on the work area until it is shown.
void FormFileDlgInit(HWND hook, OPENFILENAMEW* ofn);
// Import: the selected file's form name into the name edit when its header
// reads.
void FormFileDlgOnSelChange(HWND hook);
