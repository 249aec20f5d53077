// The exports of devproc that uiproc binds by name at load, one slot each;
// a slot stays empty when devproc or the export is missing, and callers test
// it before calling.
#pragma once

#include <platform/types.h>

#include <array>
#include <string_view>

enum class DevprocEntry {
  DrawPrinterView,
  MIB_IsAccessOK,
  MIB_IsModelOK,
  MIB_OptionRequest,
  MIB_MrkSupRequest,
  MIB_OverlayRequest,
  MIB_FreeOverlayInfo,
  MIB_ProfileRequest,
  MIB_FreeProfileInfo,
  GET_MrkSupItemList,
  DrawLogoImage,
  DrawLogoVersionTab,
  DDProc_DeviceCapabilities,
  DDProc_DlgProc,
  DDProc_FeatureNameItemTable,
  DDProc_FeatureNameValuePtr,
  DDProc_GetPrinterIPAddress,
  DDProc_IsEnableBdcLib,
  DDProc_GetPrinterInfo_MIB,
  DDProc_GetPrinterStatus_USB,
  DDProc_DeletePrinterStatus_USB,
  DDProc_IsSupportModel_USB,
  DDProc_OptionRequest_USB,
  DDProc_InputTrayStatus_USB,
};
constexpr size_t kDevprocEntries = 24;

// The export names, in slot order.
extern const std::array<std::string_view, kDevprocEntries> kDevprocEntryNames;

// Loads devproc from module's own folder and fills the slots; nothing when it
// is bound already or cannot be loaded.
void BindDevprocEntries(HMODULE module);
// Frees devproc and empties its handle and every slot.
void UnbindDevproc();

HMODULE devproc_module();
FARPROC devproc_entry(DevprocEntry entry);
// The slot as the function type its export has; null when empty.
template <class F>
F devproc_entry_as(DevprocEntry entry) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(devproc_entry(entry)));
}
