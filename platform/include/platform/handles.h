// Kernel-object handles. Every HANDLE the platform gives out (files, find
// searches, printers, tokens, synchronisation objects) is an entry of one
// table, so a stale or made-up handle fails with ERROR_INVALID_HANDLE instead
// of touching freed memory.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <memory>

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

HANDLE register_handle(std::shared_ptr<KernelObject> object);
// The object behind h, or null (ERROR_INVALID_HANDLE set) when h is not a
// live handle of type T.
std::shared_ptr<KernelObject> lookup_handle_object(HANDLE h);
template <class T>
std::shared_ptr<T> lookup_handle(HANDLE h) {
  auto p = std::dynamic_pointer_cast<T>(lookup_handle_object(h));
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}
// Removes h from the table; the object goes when its last user lets go.
bool unregister_handle(HANDLE h);

}  // namespace platform

BOOL CloseHandle(HANDLE h);
BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
