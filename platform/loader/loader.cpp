#include <platform/loader.h>
#include <platform/resource_id.h>
#include <platform/root.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

struct ModuleRecord : HINSTANCE__ {
  void* dl = nullptr;  // dlopen handle
  std::filesystem::path path;
  const void* base = nullptr;  // load address, to find the module of an address
  int refs = 0;
  bool pinned = false;  // not loaded by us: never unloaded
  bool attached = false;
  DllEntryProc entry = nullptr;
};

// The loader lock: recursive, because entry points load other libraries.
std::recursive_mutex& loader_lock() {
  static auto* mu = new std::recursive_mutex;
  return *mu;
}

// Owned records, keyed by dlopen handle. Never destroyed: libraries may be
// freed from static destructors at exit.
std::map<void*, std::unique_ptr<ModuleRecord>>& table() {
  static auto* t = new std::map<void*, std::unique_ptr<ModuleRecord>>;
  return *t;
}

ModuleRecord* find_record(HMODULE h) {
  for (auto& [dl, rec] : table())
    if (rec.get() == h) return rec.get();
  return nullptr;
}

const void* base_of(void* dl) {
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
  return reinterpret_cast<const void*>(lm->l_addr);
}

std::filesystem::path resolve_name(std::u16string_view name) {
  std::filesystem::path p = platform::native_path(name);
  if (!p.has_parent_path()) {
    if (auto dir = platform::driver_dir()) {
      std::error_code ec;
      if (std::filesystem::exists(*dir / p, ec)) return *dir / p;
    }
    return p;  // left to the system's own search
  }
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  return ec ? p : abs.lexically_normal();
}

bool call_entry(ModuleRecord* rec, DWORD reason) {
  if (!rec->entry) return true;
  return rec->entry(rec, reason, nullptr) != FALSE;
}

}  // namespace

// System libraries that the driver loads for a few exports the platform
// provides itself: by bare name they are the platform library. A path into
// the system folder names a file there, as on the OS: the platform answers
// while the file is there; once it is gone the load fails as for any missing
// file. Other paths to those names keep the platform's answer.
static bool is_platform_library(std::u16string_view name) {
  const size_t slash = name.find_last_of(u"/\\");
  const std::u16string_view base = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
  bool known = false;
  for (std::u16string_view sys : platform::kPlatformSystemLibraries)
    if (platform::iequals_ascii(base, sys)) known = true;
  if (!known) return false;
  if (slash == std::u16string_view::npos) return true;
  const auto system = platform::system_dir();
  const std::filesystem::path path = platform::native_path(name).lexically_normal();
  if (!system || path.parent_path() != system->lexically_normal()) return true;
  // File names of the system folder are compared without regard to case, as
  // callers write them both ways ("WINSPOOL.DRV", "winspool.drv"). The name
  // as written is tried first: some callers load a library for every call.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return true;
  for (std::filesystem::directory_iterator it(*system, ec), end; !ec && it != end; it.increment(ec))
    if (platform::iequals_ascii(it->path().filename().u16string(), base) && it->is_regular_file(ec)) return true;
  return false;
}

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (is_platform_library(name)) return platform::module_of_address(reinterpret_cast<const void*>(&LoadLibraryExW));
  const bool data_only = (flags & (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE |
                                   LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
  const std::filesystem::path path = resolve_name(name);
  std::lock_guard lk(loader_lock());
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    std::error_code ec;
    const bool exists = path.has_parent_path() && std::filesystem::exists(path, ec);
    SetLastError(exists ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto& t = table();
  auto it = t.find(dl);
  ModuleRecord* rec;
  if (it == t.end()) {
    auto owned = std::make_unique<ModuleRecord>();
    rec = owned.get();
    rec->dl = dl;
    rec->base = base_of(dl);
    rec->path = path;
    if (auto* p = dlsym(dl, "DllMain")) rec->entry = reinterpret_cast<DllEntryProc>(p);
    else if (auto* q = dlsym(dl, "DllInitialize")) rec->entry = reinterpret_cast<DllEntryProc>(q);
    t.emplace(dl, std::move(owned));
  } else {
    rec = it->second.get();
    dlclose(dl);  // the table already holds one dlopen reference
    if (rec->pinned) return rec;
  }
  ++rec->refs;
  if (!data_only && !rec->attached) {
    rec->attached = true;
    if (!call_entry(rec, DLL_PROCESS_ATTACH)) {
      // As the OS does: a refused attach is followed by detach and the unload.
      call_entry(rec, DLL_PROCESS_DETACH);
      rec->attached = false;
      if (--rec->refs == 0) {
        void* h = rec->dl;
        t.erase(h);
        dlclose(h);
      }
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return rec;
}

HMODULE LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard lk(loader_lock());
  ModuleRecord* rec = find_record(module);
  if (!rec) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (rec->pinned) return TRUE;
  if (--rec->refs > 0) return TRUE;
  if (rec->attached) call_entry(rec, DLL_PROCESS_DETACH);
  void* dl = rec->dl;
  table().erase(dl);
  dlclose(dl);
  return TRUE;
}

namespace {

// Whether sym lies in the object dl names, not in one of its dependencies
// (dlsym on a handle also searches what the library itself loaded).
bool defined_in(void* dl, const void* sym) {
  link_map* own = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 || !own) return false;
  Dl_info info{};
  link_map* holder = nullptr;
  if (!dladdr1(sym, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || !holder) return false;
  return holder == own;
}

}  // namespace

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An ordinal travels in the pointer itself; our libraries export by name only.
  if (IS_INTRESOURCE(name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // The lookup stays under the loader lock: a FreeLibrary on another thread
  // must not close the library between finding its record and searching it.
  std::lock_guard lk(loader_lock());
  void* dl = RTLD_DEFAULT;
  if (module) {
    ModuleRecord* rec = find_record(module);
    if (!rec) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    dl = rec->dl;
  }
  dlerror();
  void* sym = dlsym(dl, name);
  if (!sym || (module && !defined_in(dl, sym))) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

namespace {
std::filesystem::path program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

// Makes (or finds) the pinned record of a module the loader did not load.
ModuleRecord* pinned_record(void* dl, const std::filesystem::path& path, const void* base) {
  auto& t = table();
  if (auto it = t.find(dl); it != t.end()) {
    dlclose(dl);
    return it->second.get();
  }
  auto owned = std::make_unique<ModuleRecord>();
  ModuleRecord* rec = owned.get();
  rec->dl = dl;
  rec->path = path;
  rec->base = base;
  rec->pinned = true;
  rec->refs = 1;
  t.emplace(dl, std::move(owned));
  return rec;
}
}  // namespace

namespace platform {

HMODULE module_of_address(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fname) return nullptr;
  std::lock_guard lk(loader_lock());
  for (auto& [dl, rec] : table())
    if (rec->base == info.dli_fbase || (rec->base == nullptr && info.dli_fbase == nullptr)) return rec.get();
  // Not one of ours: the program or a library linked at start-up.
  void* dl = dlopen(info.dli_fname[0] ? info.dli_fname : nullptr, RTLD_NOW | RTLD_NOLOAD);
  if (!dl) dl = dlopen(nullptr, RTLD_NOW);
  std::filesystem::path path = info.dli_fname[0] ? std::filesystem::path(info.dli_fname) : program_path();
  if (path.empty() || path == program_path().filename()) path = program_path();
  return pinned_record(dl, path, base_of(dl));
}

std::filesystem::path module_path(HMODULE module) {
  std::lock_guard lk(loader_lock());
  ModuleRecord* rec = find_record(module);
  return rec ? rec->path : std::filesystem::path();
}

void* module_native_handle(HMODULE module) {
  std::lock_guard lk(loader_lock());
  ModuleRecord* rec = find_record(module);
  return rec ? rec->dl : nullptr;
}

int module_load_count(HMODULE module) {
  std::lock_guard lk(loader_lock());
  ModuleRecord* rec = find_record(module);
  return rec ? rec->refs : 0;
}

}  // namespace platform

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::filesystem::path p;
  if (!module) {
    p = program_path();
  } else {
    p = platform::module_path(module);
    if (p.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
  }
  const std::u16string s = platform::os_path(p);
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (s.size() >= size) {
    std::copy_n(s.begin(), size - 1, buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(s.begin(), s.end(), buffer);
  buffer[s.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(s.size());
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) {
    void* dl = dlopen(nullptr, RTLD_NOW);
    std::lock_guard lk(loader_lock());
    return pinned_record(dl, program_path(), base_of(dl));
  }
  std::filesystem::path want = platform::native_path(name);
  std::lock_guard lk(loader_lock());
  for (auto& [dl, rec] : table()) {
    const bool by_path = want.has_parent_path() ? rec->path == want : rec->path.filename() == want;
    if (by_path) return rec.get();
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name_or_address, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HMODULE h = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                  ? platform::module_of_address(reinterpret_cast<const void*>(name_or_address))
                  : GetModuleHandleW(name_or_address);
  *module = h;
  if (!h) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
    std::lock_guard lk(loader_lock());
    if (ModuleRecord* rec = find_record(h); rec && !rec->pinned) {
      if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) rec->pinned = true;
      else ++rec->refs;
    }
  }
  return TRUE;
}
