// psuiplug's exports: the library's start and end and its class factory.
#include <cpsui/ptprov/plugin_class_factory.h>

#include <platform/boundary.h>

DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Nothing may reach the loader: attach always succeeds.
  void_guard([&] { PlugInProcessAttachDetach(module, reason); });
  return TRUE;
}

DRIVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return com_guard([&] { return GetPlugInClassObject(clsid, iid, out); });
}

DRIVER_EXPORT HRESULT DllCanUnloadNow() {
  return com_guard([&] { return CanUnloadPlugIn(); });
}
