/*
 * Keeps one shared devproc binding for the whole module: binding fills it, the accessors and the
 * dialog hook read it, and unbinding replaces it with an empty one.
 */
#include "devproc_binding.h"

#include <common/host/module_folder.h>

#include <platform/loader.h>

namespace {

peers::devproc::Library g_devproc;

}  // namespace

void BindDevprocEntries(HMODULE module) {
  if (g_devproc) return;
  auto path = module_sibling_path(module, peers::devproc::kFileName);
  if (!path) return;
  g_devproc = peers::devproc::Library(UniqueHModule(LoadLibraryW(path->c_str())));
}

void UnbindDevproc() { g_devproc = peers::devproc::Library(); }

HMODULE devproc_module() { return g_devproc.module(); }
const peers::devproc::Calls& devproc_calls() { return g_devproc.calls(); }

bool OfferToDeviceHook(UINT template_id, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam,
                       INT_PTR* result) {
  const auto hook = devproc_calls().DDProc_DlgProc;
  if (!hook) return false;
  // The hook reports through handled, apart from its return value, so an answer of 0 can still
  // count as handled.
  BOOL handled = FALSE;
  const INT_PTR answer = hook(template_id, dialog, message, wparam, lparam, &handled);
  if (!handled) return false;
  *result = answer;
  return true;
}
