// uiproc's exports as psuiplug, devproc, psrender, the shared code and the
// host program bind them by name. Some are bound before uiproc has them (the
// printer-set-up seeds, the job-start dialogs, the dialog helpers devproc
// calls): a missing export leaves its step out.
#pragma once

#include <common/peers/peer_binding.h>

#include <platform/dialog.h>
#include <platform/types.h>

// These forward declarations are enough because the export list names the structs only behind
// pointers, and a function pointer type can be formed from incomplete types. A caller that fills
// in or reads one of them includes its definition itself, so this header does not pull the record
// headers into its users. They must stay at global scope: the list is expanded inside
// peers::uiproc, where plain lookup finds them by going outwards. Declared inside that namespace
// they would be different types, and the exporting library's functions would no longer match the
// generated pointer types.
struct AuthDlgParam;
struct DCON_RequestData;
// Three exports return a pointer to this, and DCON_GetAuthType and DCON_Cleanup take one back.
// With this header alone a caller can hold the pointer, test it and pass it on, but not look
// inside.
struct DCON_Session;
struct DevDMode;
struct DevOption;
struct DEVMODEW;
struct DispStringItem;
struct DRAWITEMSTRUCT;
struct EditRule;
struct FormFileRequest;
struct OEMDEV;
struct PageWorkData;

// Each row is handed to whichever macro is passed as X, so one edit here changes the type, the
// slot, the lookup and the visit together. The parameters stand in their own parentheses so that
// their commas do not split the macro's arguments: Prc_MergeDMode has six parameters, yet X still
// receives three arguments. The name is turned into the lookup string, so it must match the
// exported symbol exactly, and a misspelt one shows only as a null slot at run time. Notes between
// rows need the block form, because a line comment would swallow the rows joined to it by the
// backslashes.
#define PEERS_UIPROC_EXPORTS(X)                                                                                     \
  /* Texts and dialogs. */                                                                                          \
  X(SetDispStringSingle, BOOL, (HMODULE module, LPCSTR section, LPCSTR keyword, LPWSTR text))                      \
  X(GetCompanyName, void, (LPWSTR buffer, int size))                                                                \
  X(GetImgResInst, HMODULE, ())                                                                                     \
  /* devproc passes two more values (155 and the creation parameter) that uiproc never reads; the call */          \
  /* takes the two it has. */                                                                                       \
  X(ReplaceDlgDispStringCmnItem, int, (HWND dialog, const DispStringItem* table))                                   \
  X(ReplaceDlgDispString, int, (HWND dialog, const DispStringItem* table))                                          \
  X(CreateToolWnd, HWND, (HWND dialog))                                                                             \
  X(StoreStopIconRectExp, void, (HWND dialog))                                                                      \
  X(DoConstraints, int, (int mode, HWND dialog, HWND tooltip, WORD control, int index, int reserved))               \
  X(DispHintControl, void, (HWND dialog, LPARAM context, WORD page))                                                \
  X(ReqDrawStopInfoIconExp, BOOL, (HWND dialog, int control, const DRAWITEMSTRUCT* item))                           \
  X(IsInstalledDLManager, BOOL, ())                                                                                 \
  X(MyDialogBox, INT_PTR, (HMODULE module, HWND parent, int template_id, DLGPROC proc, LPARAM parameter))           \
  /* The model's edit-field rules; the second argument (the sheet) is not read. */                                \
  X(EditRule_Find, const EditRule*, (int control))                                                                  \
  X(EditRule_SetLimit, void, (HWND dialog, LPARAM sheet, int control, int default_limit))                          \
  X(EditRule_CheckTyping, int, (HWND dialog, LPARAM sheet, int control, int, int, int, int max_chars))             \
  X(EditRule_CheckTypingEx, int, (HWND dialog, LPARAM sheet, int control, int numeric, int stored, int display))   \
  X(EditRule_SetRange, BOOL,                                                                                        \
    (HWND dialog, LPARAM sheet, int edit, int updown, int label, int stored, int display))                        \
  X(EditRule_CheckOnOK, int,                                                                                        \
    (HWND dialog, LPARAM sheet, int control, int numeric, int stored, int display, int max_chars))                \
  /* Printer set-up. */                                                                                             \
  X(Prc_RegDefWMarkW, BOOL, (LPCWSTR printer_name))                                                                 \
  X(SetEasySetPreset, BOOL, (LPCWSTR printer_name))                                                                 \
  X(SetUIAesKeyInfo, void, (HANDLE printer))                                                                        \
  /* The DEVMODE procedures; the reserved arguments are passed on and never read. */                                \
  X(Prc_GetDefaultInPaperKey, int, (LPSTR buffer, int size))                                                        \
  X(Prc_DeviceCapabilities, int,                                                                                    \
    (const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode, void* reserved, WORD capability,     \
     void* output))                                                                                                 \
  X(Prc_GetDriverVersion, DWORD, ())                                                                                \
  X(Prc_ResetDocDMode, int, (DEVMODEW * devmode, OEMDEV* record, void* reserved, LPCWSTR printer_name))             \
  X(Prc_ResetDevDMode, int, (DevDMode * devdmode))                                                                  \
  X(Prc_ResetDevOption, void, (DevOption * devoption))                                                              \
  X(Prc_UpdateCmnDModeArea, int,                                                                                    \
    (DEVMODEW * devmode, const OEMDEV* record, const DevDMode* devdmode, void* reserved, LPCWSTR printer_name))     \
  X(Prc_MergeDMode, int,                                                                                            \
    (DEVMODEW * devmode, OEMDEV* record, void* reserved, const DEVMODEW* source, LPCWSTR printer_name,             \
     const DevOption* devoption))                                                                                   \
  X(Prc_NormalizeDMode, void, ())                                                                                   \
  X(FindOEMDevPtr, OEMDEV*, (DEVMODEW * devmode))                                                                   \
  /* Settings export and import: ANSI printer name and file path. */                                               \
  X(SPRINST_SettingExport, int, (LPCSTR printer_name, LPCSTR path))                                                 \
  X(SPRINST_SettingImport, int, (LPCSTR printer_name, LPCSTR path))                                                 \
  X(SPRINST_DefaultSetting, int, (LPCSTR printer_name, LPCSTR path))                                                \
  X(SPRINST_PersonalInfoImport, int, (LPCSTR printer_name, LPCSTR path))                                            \
  X(SPRINST_FixSetting, int, (LPCSTR printer_name, LPCSTR path))                                                    \
  X(SPRINST_GetErrorMsg, LPCSTR, (int code))                                                                        \
  /* Device login and the job start. */                                                                             \
  X(DCON_StartupAndGetAuth, DCON_Session*, (HANDLE printer, LPCSTR address))                                        \
  X(DCON_Cleanup, void, (DCON_Session * session))                                                                   \
  X(DCON_GetAuthType, WORD, (const DCON_Session* session))                                                          \
  X(DCON_StartupAndConnect, DCON_Session*,                                                                          \
    (HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved, BOOL* shown))                  \
  X(DCON_Hidden_StartupAndConnect, DCON_Session*,                                                                   \
    (HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved, BOOL public_login))                         \
  X(DCON_Sizeof_HeaderFooter, DWORD, ())                                                                            \
  X(DCON_Sizeof_OverlayList, DWORD, ())                                                                             \
  X(DCON_Request_HeaderFooter, BOOL,                                                                                \
    (BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved, DWORD size,        \
     void* buffer, DWORD* needed, PageWorkData* work, BOOL* shown))                                                 \
  X(DCON_Request_OverlayList, BOOL,                                                                                 \
    (BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved, DWORD size,        \
     void* buffer, DWORD* needed, PageWorkData* work, BOOL* shown))                                                 \
  X(DCON_Request_Data, BOOL,                                                                                        \
    (BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address, BOOL use_saved,                    \
     DCON_RequestData* request, PageWorkData* work))                                                                \
  X(DCON_GetAuthDevOption, BOOL, (HANDLE printer, LPCSTR address, DevOption* devoption, int* changed))              \
  X(DCON_GetEncryption, BOOL,                                                                                       \
    (HWND parent, HANDLE printer, LPCSTR address, const DevOption* devoption, const OEMDEV* dev, int* succeeded,   \
     void* setting))                                                                                                \
  X(Popup_UserAuthenticDlg, int, (AuthDlgParam * param))                                                            \
  X(Popup_MiddleServerAuthenticDlg, int, (AuthDlgParam * param))                                                    \
  X(GetFormFileName, BOOL, (FormFileRequest * request))

namespace peers::uiproc {

// The bare file name, with no directory, in the UTF-16 form that the wide calls take; its
// terminating NUL is part of the array (10 elements). Loaded receives a module that is already
// open, so finding and opening this file is left to the code that builds the Library. Being
// inline, it is one object across all sources that include it.
inline constexpr char16_t kFileName[] = u"uiproc.so";

// Declares one alias per row; GetCompanyName, for example, gives `using GetCompanyNameFn =
// void(*)(LPWSTR buffer, int size);`. This has to come before Calls, whose slots and casts use the
// aliases. At namespace scope they can also be named without a Calls object, as a check of the
// exported functions needs. The macro supplies the closing semicolons, so none follows here.
// Parameter names do not enter the type, which is why EditRule_CheckTyping can leave three of them
// out.
PEERS_UIPROC_EXPORTS(PEER_EXPORT_TYPE)

struct Calls {
  // The enclosing struct must be called Calls, since the generated bind() returns that name. If a
  // module exports MyDialogBox but not GetFormFileName, bind() fills the first slot, leaves the
  // second null and still returns normally, so a valid module does not mean a complete set; each()
  // then reports true for the first name and false for the second. The slots are plain pointers
  // into the module and do not keep it loaded. A copy of Calls must therefore not be used after
  // the Library that owns the module is gone. Two rows with one name would not compile, as the
  // member would be declared twice.
  PEER_CALLS(PEERS_UIPROC_EXPORTS)
};

using Library = Loaded<Calls>;

}  // namespace peers::uiproc
