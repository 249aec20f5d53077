// The library's only export and its entry point: it holds resources and no
// behaviour, so the entry point only keeps its module handle.
#include <platform/boundary.h>
#include <platform/loader.h>

namespace {
// Kept as the OS keeps a resource library's instance; nothing reads it.
HINSTANCE g_module = nullptr;
}  // namespace

DRIVER_EXPORT BOOL DllInitialize(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}
