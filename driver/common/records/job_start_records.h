// What the UI plug-in hands uiproc at job start: the login dialogs' parameter
// block and the overlay form file request, with the signatures of the uiproc
// exports that take them. One declaration for the plug-in, for uiproc and for
// the stand-ins of the tests.
#pragma once

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <platform/types.h>

#include <cstddef>

// The job's settings record, the printer's installed options and the printer.
struct AuthDlgParam {
  OEMDEV* pOEMDev;
  DevOption* pDevOption;
  HANDLE* phPrinter;
};

// The answers of the login dialogs.
constexpr int kAuthDialogOK = 1;
constexpr int kAuthDialogCancelled = 2;

constexpr size_t kFormPathChars = 260;
constexpr size_t kFormNameChars = 64;
constexpr DWORD kFormFileCreate = 0;  // mode: a new form file

// The overlay form file dialog's request, packed as uiproc reads it: the
// caller fills the mode, the names and the owner window; the dialog fills
// the path and the form name.
#pragma pack(push, 1)
struct FormFileRequest {
  DWORD dwMode;
  const char16_t* pszMakerName;
  const char16_t* pszPrinterName;
  const char16_t* pszDriverName;
  HWND hOwner;
  char16_t szFormPath[kFormPathChars];
  char16_t szFormName[kFormNameChars];
};
#pragma pack(pop)
static_assert(sizeof(FormFileRequest) == 684);
static_assert(offsetof(FormFileRequest, pszMakerName) == 4);
static_assert(offsetof(FormFileRequest, pszPrinterName) == 12);
static_assert(offsetof(FormFileRequest, pszDriverName) == 20);
static_assert(offsetof(FormFileRequest, hOwner) == 28);
static_assert(offsetof(FormFileRequest, szFormPath) == 36);
static_assert(offsetof(FormFileRequest, szFormName) == 556);

// Popup_UserAuthenticDlg and Popup_MiddleServerAuthenticDlg (uiproc's
// exports, common/peers/uiproc_calls.h) answer kAuthDialogOK once the user
// confirmed the credentials (written into the record); GetFormFileName
// answers FALSE when the user cancels.
