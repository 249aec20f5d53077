// devproc's entry point and every export, each a thin guarded wrapper of work
// that lives in its own sources.
#include "device_answers.h"
#include "devproc_state.h"
#include "dialog_hook.h"
#include "mib_queries.h"
#include "mib_tables.h"
#include "printer_view.h"
#include "usb_status.h"

#include <common/peers/devproc_calls.h>

#include <platform/boundary.h>
#include <platform/devmode.h>
#include <platform/memory.h>

#include <type_traits>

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

// Device queries over SNMP.
DRIVER_EXPORT BOOL MIB_IsAccessOK(LPSTR address) {
  return win32_guard([&] { return MibIsAccessOK(address); });
}

DRIVER_EXPORT BOOL MIB_IsModelOK(LPSTR address) {
  return win32_guard([&] { return MibIsModelOK(address); });
}

DRIVER_EXPORT BOOL MIB_OptionRequest(LPSTR address, UINT count, OptionReqItem* rows) {
  return win32_guard([&] { return MibOptionRequest(address, count, rows); });
}

DRIVER_EXPORT BOOL DDProc_GetPrinterInfo_MIB(LPSTR address, BOOL* model_ok, UINT option_count, OptionReqItem* options,
                                             UINT tray_count, TrayStatusItem* trays) {
  return win32_guard([&] { return GetPrinterInfoMib(address, model_ok, option_count, options, tray_count, trays); });
}

DRIVER_EXPORT BOOL MIB_MrkSupRequest(LPSTR address, UINT count, MrkSupReqItem* rows) {
  return win32_guard([&] { return MibMrkSupRequest(address, count, rows); });
}

DRIVER_EXPORT MIB_OverlayInfo* MIB_OverlayRequest(LPSTR address, int selector) {
  return win32_guard([&] { return MibOverlayRequest(address, selector); });
}

DRIVER_EXPORT MIB_ProfileInfo* MIB_ProfileRequest(LPSTR address) {
  return win32_guard([&] { return MibProfileRequest(address, devproc_state().model.get()); });
}

DRIVER_EXPORT const MrkSupItem* GET_MrkSupItemList() { return ConsumablesTable().data(); }

// The descriptors of the built-in tables; no library of the package calls them.
DRIVER_EXPORT MIB_ModelCheckInfoRec* MIB_ModelCheckInfo() { return ModelCheckDescriptor(); }
DRIVER_EXPORT MIB_OptionReqInfoRec* MIB_OptionReqInfo() { return OptionDescriptor(); }
DRIVER_EXPORT MIB_MrkSupReqInfoRec* MIB_MrkSupReqInfo() { return ConsumablesDescriptor(); }
DRIVER_EXPORT MIB_OvlReqInfoRec* MIB_OvlReqInfo() { return OverlayDescriptor(); }
DRIVER_EXPORT MIB_CMProfReqInfoRec* MIB_CMProfReqInfo() { return ProfileDescriptor(); }

DRIVER_EXPORT INT_PTR DDProc_DlgProc(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     BOOL* handled) {
  return win32_guard([&] { return DialogHook(template_id, window, message, wparam, lparam, handled); });
}

// Device status over USB.
DRIVER_EXPORT UsbStatusTable* DDProc_GetPrinterStatus_USB(HANDLE printer) {
  return win32_guard([&] { return GetPrinterStatusUsb(printer); });
}

DRIVER_EXPORT void DDProc_DeletePrinterStatus_USB(UsbStatusTable* table) {
  void_guard([&] { DeletePrinterStatusUsb(table); });
}

// A table in hand means the printer answered the request: it is not asked again.
DRIVER_EXPORT BOOL DDProc_IsSupportModel_USB(HANDLE, UsbStatusTable* table) { return table != nullptr; }

DRIVER_EXPORT BOOL DDProc_OptionRequest_USB(HANDLE, UsbStatusTable* table, UINT count, OptionReqItem* rows) {
  return win32_guard([&] { return OptionRequestUsb(table, count, rows); });
}

DRIVER_EXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE, UsbStatusTable* table, UINT count, TrayStatusItem* rows) {
  return win32_guard([&] { return InputTrayStatusUsb(table, count, rows); });
}

// The printer picture and the logos.
DRIVER_EXPORT void DrawPrinterView(HDC dc, const RECT* area, const PrnViewInfo* info) {
  void_guard([&] { PaintPrinterView(dc, area, info); });
}

DRIVER_EXPORT void DrawLogoImage(HDC dc, HWND page, const RECT*, int page_number) {
  void_guard([&] { PaintLogoImage(dc, page, page_number); });
}

DRIVER_EXPORT void DrawLogoVersionTab(HDC dc, void*, int x, int y) {
  void_guard([&] { PaintLogoVersionTab(dc, x, y); });
}

// Every export has the type its callers bind it by.
#define DEVPROC_ASSERT_EXPORT(name, result, params) \
  static_assert(std::is_same_v<decltype(&name), peers::devproc::name##Fn>, #name " differs from its binding");
PEERS_DEVPROC_EXPORTS(DEVPROC_ASSERT_EXPORT)
#undef DEVPROC_ASSERT_EXPORT
