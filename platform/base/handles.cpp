/*
 * Gives out handles for shared kernel objects through one table for the whole process. The table
 * holds a reference to each registered object, and a lookup returns another, so an object in use
 * outlives the closing of its handle.
 */
#include <platform/handle_table.h>
#include <platform/handles.h>

namespace platform {
namespace {
HandleTable<KernelObject, HANDLE>& handle_table() {
  // Never deleted, so that handles can still be closed while static destructors run.
  static auto* t = new HandleTable<KernelObject, HANDLE>(kHandleRangeKernel, ERROR_INVALID_HANDLE);
  return *t;
}
}  // namespace

HANDLE register_handle(std::shared_ptr<KernelObject> object) { return handle_table().add(std::move(object)); }

std::shared_ptr<KernelObject> lookup_handle_object(HANDLE h) { return handle_table().find_or_fail(h); }

bool unregister_handle(HANDLE h) {
  // The object goes outside the table's lock, when its last user lets go.
  return handle_table().remove(h) != nullptr;
}

}  // namespace platform

namespace {
// Pseudo handles of the OS: they need no closing.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}  // namespace

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL CloseHandle(HANDLE h) {
  if (h == kCurrentProcess || h == kCurrentThread) return TRUE;
  // This reference keeps the object alive through the removal. When two threads close one handle,
  // both may find it, but the one whose removal comes second fails.
  std::shared_ptr<platform::KernelObject> keep = platform::lookup_handle_object(h);
  if (!keep || !platform::unregister_handle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// The new handle refers to the same object, not to a copy, and each of the two needs its own
// close.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD) {
  auto obj = platform::lookup_handle_object(source);
  if (!obj || !target) {
    SetLastError(obj ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = platform::register_handle(std::move(obj));
  return TRUE;
}
