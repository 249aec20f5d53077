// A library that reports every call of its entry point to the test program.
#include <platform/boundary.h>
#include <platform/loader.h>

#ifndef PROBE_ENTRY_NAME
#define PROBE_ENTRY_NAME DllMain
#endif

extern "C" void loader_probe_record(const char* library, unsigned reason);
extern "C" int loader_probe_attach_result();

DRIVER_EXPORT BOOL PROBE_ENTRY_NAME(HINSTANCE, DWORD reason, LPVOID) {
  loader_probe_record(PLATFORM_THIS_MODULE() ? "probe" : "unknown", reason);
  return reason == DLL_PROCESS_ATTACH ? loader_probe_attach_result() : TRUE;
}

DRIVER_EXPORT int probe_value() { return 42; }

// The module this code belongs to, as the library itself sees it.
DRIVER_EXPORT HMODULE probe_own_module() { return PLATFORM_THIS_MODULE(); }
