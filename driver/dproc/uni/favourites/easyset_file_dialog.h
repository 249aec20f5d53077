// Favourite files: a favourite exported through the system's save dialog and
// imported through its open dialog, both with template 169's name and
// comment below the file list. An import is checked against this driver
// before the open dialog closes.
#pragma once

#include "easyset_store.h"

#include <platform/commdlg.h>
#include <platform/types.h>

constexpr WORD kEasyFileTemplate = 169;
// The favourite edit dialog's list, whose rows carry an EasySetEditEntry.
constexpr int kEasyFileNameMaxChars = 30;
constexpr int kEasyFileCommentMaxChars = 255;

struct EasyFileRequest {
  BOOL bImport;  // 1 the open dialog, 0 the save dialog
  LPCWSTR pszVendor;
  LPCWSTR pszPrinterName;
  HWND hOwner;
  char16_t szPath[260];
  char16_t szName[32];     // export: the favourite's; import: as typed or read
  char16_t szComment[256];
  HANDLE hPrinter;
  HWND hEditDlg;  // its list 1907 for the check of a private favourite's name
};

// Non-zero when the user confirmed a file (szPath holds it).
BOOL EasyFileDlg_Run(EasyFileRequest* request);
INT_PTR CALLBACK EasyFileDlgHookProc(HWND hook, UINT msg, WPARAM wparam, LPARAM lparam);
// The system dialog's current name as an existing file (path: 260
// characters), tried with ".VSF" appended when it names none.
BOOL EasyFileDlg_GetPath(HWND hook, const EasyFileRequest* request, LPWSTR path);

// The edit dialog's two actions. Import: the favourite of the file chosen,
// a new private node the caller owns; null when cancelled or when the file
// does not load (message 242 then shown).
EasySetNode* EasySetFile_Import(HWND edit_dialog, HANDLE printer, LPCWSTR printer_name);
// Export: TRUE once written; a failed write shows message 243 and asks for
// a file again; FALSE when cancelled.
BOOL EasySetFile_Export(HWND edit_dialog, HANDLE printer, LPCWSTR printer_name, const EasySetNode* node);
