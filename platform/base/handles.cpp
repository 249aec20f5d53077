#include <platform/handles.h>

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {
struct HandleTable {
  std::mutex mu;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x100;
};
HandleTable& handle_table() {
  static auto* t = new HandleTable;
  return *t;
}
}  // namespace

HANDLE register_handle(std::shared_ptr<KernelObject> object) {
  auto& t = handle_table();
  std::lock_guard lk(t.mu);
  const uintptr_t v = t.next;
  t.next += 4;
  t.objects.emplace(v, std::move(object));
  return reinterpret_cast<HANDLE>(v);
}

std::shared_ptr<KernelObject> lookup_handle_object(HANDLE h) {
  auto& t = handle_table();
  std::lock_guard lk(t.mu);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

bool unregister_handle(HANDLE h) {
  std::shared_ptr<KernelObject> doomed;  // destroyed outside the lock
  auto& t = handle_table();
  std::lock_guard lk(t.mu);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.objects.end()) return false;
  doomed = std::move(it->second);
  t.objects.erase(it);
  return true;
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
  std::shared_ptr<platform::KernelObject> keep = platform::lookup_handle_object(h);
  if (!keep || !platform::unregister_handle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD) {
  auto obj = platform::lookup_handle_object(source);
  if (!obj || !target) {
    SetLastError(obj ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = platform::register_handle(std::move(obj));
  return TRUE;
}
