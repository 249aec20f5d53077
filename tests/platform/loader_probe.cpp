// A library that reports every call of its entry point to the test program.
#include <platform/boundary.h>
#include <platform/loader.h>

#ifndef PROBE_ENTRY_NAME
#define PROBE_ENTRY_NAME DllMain
#endif

extern "C" void loader_probe_record(const char* library, unsigned reason);
extern "C" int loader_probe_attach_result();

DRIVER_EXPORT BOOL PROBE_ENTRY_NAME(HINSTANCE, DWORD reason, LPVOID) {
  // Reported first, before anything that waits for the system's own loader.
  loader_probe_record("probe", reason);
  // An entry point may ask for its own module.
  if (!PLATFORM_THIS_MODULE()) return FALSE;
  return reason == DLL_PROCESS_ATTACH ? loader_probe_attach_result() : TRUE;
}

DRIVER_EXPORT int probe_value() { return 42; }

// The module this code belongs to, as the library itself sees it.
DRIVER_EXPORT HMODULE probe_own_module() { return PLATFORM_THIS_MODULE(); }

// An export whose address is chosen when it is looked up: its resolver runs
// inside the lookup and tells the test program, which can then act while the
// lookup is still in progress.
extern "C" void loader_probe_resolving();
static int probe_resolved_impl() { return 7; }
// Not static: clang names an internal function apart from its C name, and
// the ifunc must find it by that name (the library's visibility keeps it
// unexported).
extern "C" {
int (*probe_resolver())() {
  loader_probe_resolving();
  return &probe_resolved_impl;
}
}
DRIVER_EXPORT int probe_resolved() __attribute__((ifunc("probe_resolver")));
