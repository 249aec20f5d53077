// The control exports of the test stand-in for devproc's device queries. A
// test links the built file into its root's driver folder as "devproc.so"
// (uiproc binds it by name there), loads it itself to reach these exports
// and scripts the device's answers. The fake journals every query and counts
// the USB status answers it handed out and got back.
//
// Its address export answers a DevOption's own address when its acquisition
// mode says to use it (2), "127.0.0.1" for the port's address (mode 0) once
// the answer "port-address" was set TRUE, and for the printer "Overflow"
// fills the whole buffer without a NUL; otherwise it finds no address.
#pragma once

#include <platform/types.h>

extern "C" {
// Everything answers: the network library is there, the model is accepted,
// USB status answers come back and are supported; no option or tray answers,
// an empty journal.
using FakeDevprocResetFn = void (*)();
// "bdc" (DDProc_IsEnableBdcLib), "access" (MIB_IsAccessOK), "modelok" (MIB_IsModelOK), "info" (DDProc_GetPrinterInfo_MIB's
// result), "model" (its model-accepted answer), "usb" (a status answer at
// all), "usb-model" (DDProc_IsSupportModel_USB), "usb-options" and
// "usb-trays" (the USB option and tray requests' results).
using FakeDevprocSetAnswerFn = void (*)(const char* what, BOOL answer);
// The keyword the device detects for an option feature, over SNMP and USB
// alike; features without one get an empty value.
using FakeDevprocSetOptionFn = void (*)(const char* option, const char* value);
// What a tray holds, over USB (over SNMP trays are cleared to their name).
using FakeDevprocSetTrayFn = void (*)(const char* tray, const char* size, const char* orient, const char* type,
                                      const char* weight, const char* color, const char* hole);
// Lines joined by '\n' ("access ADDRESS", "info ADDRESS options=N trays=N", "usb status",
// "usb model", "usb options N", "usb trays N", "usb delete"); the last
// request's rows as "option,option,...|tray,tray,..."; the size needed with
// the NUL.
// The consumable row name answers with kind, value and bar colour.
using FakeDevprocSetSupplyFn = void (*)(const char* name, int kind, int value, COLORREF colour);
using FakeDevprocTextFn = DWORD (*)(char* buffer, DWORD size);
// USB status answers handed out and not yet deleted.
using FakeDevprocLiveTablesFn = int (*)();
// A stored form the device reports to an overlay request (MIB_OverlayRequest),
// after those added before: name, file name, location keyword. The answer
// "overlays" FALSE makes the request fail. Answers not yet freed with
// MIB_FreeOverlayInfo are counted.
using FakeDevprocAddOverlayFormFn = void (*)(const char* name, const char* file, const char* location);
using FakeDevprocLiveOverlayAnswersFn = int (*)();
// Its dialog hook (DDProc_DlgProc) marks message as handled with result
// (message 0: it handles nothing, the default).
using FakeDevprocSetDlgHandledFn = void (*)(UINT message, INT_PTR result);
// The hook's calls for a template id, and how many of them found the
// handled flag already set on entry.
using FakeDevprocDlgCallsFn = void (*)(UINT template_id, int* calls, int* flag_set_on_entry);
// How often the hook got message for a template id.
using FakeDevprocDlgMessagesFn = int (*)(UINT template_id, UINT message);
// A row of the profile lists MIB_ProfileRequest reports (list 0 RGB source,
// 1 simulation, 2 destination; space 6 RGB, 10 CMYK); Reset empties them.
// The answer "profiles" FALSE makes the request fail.
using FakeDevprocAddProfileFn = void (*)(int list, const char* name, const char* file, const char* location,
                                         int space);
// Profile answers handed out and not yet freed.
using FakeDevprocLiveProfilesFn = int (*)();
}
