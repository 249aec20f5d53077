// The open and save file dialogs, explorer style, headless: a dialog of our
// own with the folder's list (1120), the name edit (1152), the file-type label
// (1089) and combo box (1136), OK and Cancel, and the caller's hook dialog as
// its child, the standard controls laid into the hook template's static 1119.
// Scripts drive it like any modal dialog: `select 1120 "name"` picks a file
// or folder (its name goes into 1152), OK on a folder's name opens it.
//
// A folder lists its subfolders and the files the current filter takes (the
// patterns compared case aside), as the acting user may read them; names
// starting with a dot are hidden. Paths are OS-style (root.h): slashes, and
// backslashes taken as slashes.
#pragma once

#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/types.h>

#include <cstddef>

// The hook is the dialog procedure of the caller's child dialog.
using LPOFNHOOKPROC = DLGPROC;

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of display text and patterns (";" between), each NUL-ended, then a NUL
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // from 1; 0 takes the first pair
  LPWSTR lpstrFile;    // in: a name or path to start from; out: the chosen path
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, hwndOwner) == 8 && offsetof(OPENFILENAMEW, hInstance) == 16 &&
              offsetof(OPENFILENAMEW, lpstrFilter) == 24 && offsetof(OPENFILENAMEW, nFilterIndex) == 44 &&
              offsetof(OPENFILENAMEW, lpstrFile) == 48 && offsetof(OPENFILENAMEW, nMaxFile) == 56 &&
              offsetof(OPENFILENAMEW, lpstrInitialDir) == 80 && offsetof(OPENFILENAMEW, lpstrTitle) == 88 &&
              offsetof(OPENFILENAMEW, Flags) == 96 && offsetof(OPENFILENAMEW, nFileOffset) == 100 &&
              offsetof(OPENFILENAMEW, nFileExtension) == 102 && offsetof(OPENFILENAMEW, lpstrDefExt) == 104 &&
              offsetof(OPENFILENAMEW, lCustData) == 112 && offsetof(OPENFILENAMEW, lpfnHook) == 120 &&
              offsetof(OPENFILENAMEW, lpTemplateName) == 128);
using LPOPENFILENAMEW = OPENFILENAMEW*;
// The size of the structure before the reserved fields.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = offsetof(OPENFILENAMEW, pvReserved);

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;  // out: the extension is not lpstrDefExt
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Notifications to the hook (WM_NOTIFY, an OFNOTIFYW from the dialog).
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;  // another folder is shown
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;  // a non-zero DWLP_MSGRESULT keeps the dialog open

struct OFNOTIFYW {
  NMHDR hdr;
  LPOPENFILENAMEW lpOFN;
  LPWSTR pszFile;
};
static_assert(sizeof(OFNOTIFYW) == 40 && offsetof(OFNOTIFYW, lpOFN) == 24);

// Messages to the dialog (the hook's parent).
constexpr UINT CDM_FIRST = WM_USER + 100;
// The same answers for the name in 1152 as typed (CDM_GETSPEC) and the
// current folder's path (CDM_GETFOLDERPATH).
constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;
// wParam: the buffer's size in characters, lParam: the buffer. The path of
// the name in 1152 in the current folder; answers its length with the NUL
// (copied only when it fits).
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;

// The dialog's own controls.
constexpr int kFileDialogList = 1120;
constexpr int kFileDialogName = 1152;
constexpr int kFileDialogNameLabel = 1090;
constexpr int kFileDialogTypeLabel = 1089;
constexpr int kFileDialogTypeCombo = 1136;
constexpr int kFileDialogFolderLabel = 1091;
constexpr int kFileDialogFolder = 1088;
constexpr int kFileDialogHookArea = 1119;  // stc32 of the hook template

// CommDlgExtendedError answers.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
// The path did not fit lpstrFile: its first character holds the size needed
// (characters, NUL included).
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE with lpstrFile filled; FALSE when cancelled (CommDlgExtendedError 0)
// or failed (its code).
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// The reason the calling thread's last file dialog failed; 0 for a cancel.
DWORD CommDlgExtendedError();
