// A devproc that answers one device capability itself (the input bins) and
// leaves every other one to its caller, copied into a root's driver folder as
// devproc.so.
#include <common/peers/devproc_calls.h>

#include <platform/boundary.h>
#include <platform/devmode.h>

#include <type_traits>

DRIVER_EXPORT BOOL DDProc_DeviceCapabilities(const ModelInfo*, const DevOptFeature*, const DEVMODEW*,
                                             const DevOption*, WORD capability, void* output, DWORD* result) {
  if (capability != DC_BINS) return FALSE;
  if (output) {
    static_cast<WORD*>(output)[0] = 7;
    static_cast<WORD*>(output)[1] = 257;
  }
  *result = 2;
  return TRUE;
}

static_assert(std::is_same_v<decltype(&DDProc_DeviceCapabilities), peers::devproc::DDProc_DeviceCapabilitiesFn>);
