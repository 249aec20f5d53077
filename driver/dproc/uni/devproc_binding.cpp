/*
 * Loads devproc from the folder of the given module and keeps its handle and a table of its
 * exports, looked up by name. Binding fills the table before the handle is stored, and unbinding
 * empties it before the library goes.
 */
#include "devproc_binding.h"

#include <common/module_folder.h>

#include <platform/loader.h>

#include <string>

// The order must follow the DevprocEntry values: a name's position here is the slot devproc_entry
// reads, so a name moved alone would hand callers the wrong function.
const std::array<std::string_view, kDevprocEntries> kDevprocEntryNames = {
    "DrawPrinterView",
    "MIB_IsAccessOK",
    "MIB_IsModelOK",
    "MIB_OptionRequest",
    "MIB_MrkSupRequest",
    "MIB_OverlayRequest",
    "MIB_FreeOverlayInfo",
    "MIB_ProfileRequest",
    "MIB_FreeProfileInfo",
    "GET_MrkSupItemList",
    "DrawLogoImage",
    "DrawLogoVersionTab",
    "DDProc_DeviceCapabilities",
    "DDProc_DlgProc",
    "DDProc_FeatureNameItemTable",
    "DDProc_FeatureNameValuePtr",
    "DDProc_GetPrinterIPAddress",
    "DDProc_IsEnableBdcLib",
    "DDProc_GetPrinterInfo_MIB",
    "DDProc_GetPrinterStatus_USB",
    "DDProc_DeletePrinterStatus_USB",
    "DDProc_IsSupportModel_USB",
    "DDProc_OptionRequest_USB",
    "DDProc_InputTrayStatus_USB",
};

namespace {

UniqueHModule g_devproc;
std::array<FARPROC, kDevprocEntries> g_entries{};

}  // namespace

void BindDevprocEntries(HMODULE module) {
  if (g_devproc) return;
  auto path = module_sibling_path(module, u"devproc.so");
  if (!path) return;
  UniqueHModule library(LoadLibraryW(path->c_str()));
  if (!library) return;
  // A missing export leaves a null slot and does not fail the load.
  for (size_t i = 0; i < kDevprocEntries; ++i)
    g_entries[i] = GetProcAddress(library.get(), std::string(kDevprocEntryNames[i]).c_str());
  g_devproc = std::move(library);
}

void UnbindDevproc() {
  // Emptied first, so no slot points into an unloaded library.
  g_entries.fill(nullptr);
  g_devproc.reset();
}

HMODULE devproc_module() { return g_devproc.get(); }
FARPROC devproc_entry(DevprocEntry entry) { return g_entries[static_cast<size_t>(entry)]; }
