// The control exports of the test stand-in for uiproc as devproc's dialogs
// bind it. A test links the built file into its root's driver folder as
// "uiproc.so", holds it loaded itself (so its state outlives each dialog's
// load and free) and scripts it through these exports. Every call of a
// uiproc entry is journalled, one line each:
//   "texts common" / "texts dialog"   ReplaceDlgDispStringCmnItem / ReplaceDlgDispString
//   "tooltip" / "stop icons"          CreateToolWnd / StoreStopIconRectExp
//   "constraints C -> R"              DoConstraints for control C answering R
//   "hints P"                         DispHintControl for hint page P
//   "draw icon C"                     ReqDrawStopInfoIconExp for control C
//   "dl manager"                      IsInstalledDLManager
//   "imageres"                        GetImgResInst
//   "dialog T"                        MyDialogBox of template T
//   "page T doc|printer[ device]"     a sheet page of template T opened (device:
//                                     the sheet holds what the device reported)
//   "apply doc|printer"               a page handed the apply to the plug-in
// and the exports the UI plug-in binds at printer set-up:
//   "auth ADDRESS"                    DCON_GetAuthDevOption
//   "encryption ADDRESS shown|hidden" DCON_GetEncryption with or without a window
//   "watermarks P" / "presets P"      Prc_RegDefWMarkW / SetEasySetPreset for printer P
//   "aes key"                         SetUIAesKeyInfo
// and the job-start exports the UI plug-in binds (and DCON_GetEncryption):
//   "device kind ADDRESS"             DCON_StartupAndGetAuth (then "cleanup")
//   "login ADDRESS saved=S"           DCON_Hidden_StartupAndConnect
//   "popup user" / "popup middle"     Popup_UserAuthenticDlg / Popup_MiddleServerAuthenticDlg
//   "form file"                       GetFormFileName
// The build "fake_uiproc_nojobui" lacks the two Popup_ exports and
// GetFormFileName.
#pragma once

#include <platform/types.h>

extern "C" {
// Constraint answers 199, download manager installed, empty journal, no
// queued answers, no device answers, no filled fields.
using FakeUiprocResetFn = void (*)();
// The answer of the next DoConstraints call for a control other than 0
// (the initial pass always answers 199); queued in order.
using FakeUiprocQueueConstraintFn = void (*)(int answer);
using FakeUiprocSetDLManagerFn = void (*)(BOOL installed);
// Whether the printer sheet's apply first fills "Host" and "ChargeNumber" to
// their last byte ('X' and '9'), as a page that leaves no room for a NUL.
using FakeUiprocFillHostChargeFn = void (*)(BOOL fill);
// DCON_GetAuthDevOption's answer; with TRUE it selects option at the
// DevOption's entry feature (none when feature is negative) and reports a
// change when that entry held another option.
using FakeUiprocSetAuthDevOptionFn = void (*)(BOOL answer, int32_t feature, uint32_t option);
// DCON_GetEncryption's answer: the 64-byte setting {type; passphrase}.
using FakeUiprocSetEncryptionFn = void (*)(BOOL answer, const char* type, const char* passphrase);
// Lines joined by '\n'; the size needed with the NUL.
using FakeUiprocJournalFn = DWORD (*)(char* buffer, DWORD size);

// The device as the job start sees it (after a reset: reachable, result 0,
// kind 1 none, logins succeed, dialogs answer OK, the form dialog is
// cancelled).
// reachable FALSE: DCON_StartupAndGetAuth gives no session.
using FakeUiprocSetDeviceFn = void (*)(BOOL reachable, LONG result, WORD kind);
// The result code and error text of the next hidden login; queued in order,
// then 0.
using FakeUiprocQueueLoginFn = void (*)(LONG result, const char* detail);
// The answer of the next login dialog; queued in order, then 1 (OK). An OK
// names the user "dialog user" in the job's record.
using FakeUiprocQueueDialogFn = void (*)(int answer);
// The form dialog's answer: a null path cancels it.
using FakeUiprocSetFormFileFn = void (*)(const char16_t* path, const char16_t* name);
}

// The tooltip window CreateToolWnd hands out: a marker, never a window.
inline HWND fake_uiproc_tooltip() { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7001)); }
