// devproc's entry point and the exports whose work is told here; the device
// queries, pictures and dialogs join with their own sources.
#include "device_answers.h"
#include "devproc_state.h"
#include "dialog_hook.h"

#include <platform/boundary.h>
#include <platform/devmode.h>
#include <platform/memory.h>

DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Nothing may reach the loader: attach always succeeds.
  win32_guard([&] { return DevprocAttachDetach(module, reason); });
  return TRUE;
}

DRIVER_EXPORT BOOL DDProc_GetPrinterIPAddress(LPCWSTR printer, const DevOption* devoption, LPSTR out, DWORD size,
                                              LPDWORD needed) {
  return win32_guard([&] { return GetPrinterIPAddress(printer, devoption, out, size, needed); });
}

DRIVER_EXPORT BOOL DDProc_DeviceCapabilities(const ModelInfo* model, const DevOptFeature* features,
                                             const DEVMODEW*, const DevOption* devoption, WORD capability,
                                             void* output, DWORD* result) {
  return win32_guard([&] { return DeviceCapabilities(model, features, devoption, capability, output, result); });
}

// The network (SNMP) way of acquiring device information is always offered.
DRIVER_EXPORT BOOL DDProc_IsEnableBdcLib() { return TRUE; }

// No device-dependent feature table: both names answer null.
DRIVER_EXPORT void* DDProc_FeatureNameItemTable() { return nullptr; }
DRIVER_EXPORT void* DDProc_FeatureNameValuePtr() __attribute__((alias("DDProc_FeatureNameItemTable")));

// Overlay and profile blocks are both local memory: one procedure frees either.
DRIVER_EXPORT void MIB_FreeOverlayInfo(void* info) {
  if (info) LocalFree(info);
}
DRIVER_EXPORT void MIB_FreeProfileInfo(void* info) __attribute__((alias("MIB_FreeOverlayInfo")));

DRIVER_EXPORT INT_PTR DDProc_DlgProc(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     BOOL* handled) {
  return win32_guard([&] { return DialogHook(template_id, window, message, wparam, lparam, handled); });
}
