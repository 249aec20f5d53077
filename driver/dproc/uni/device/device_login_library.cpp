#include "device_login_library.h"

#include "uiproc_module.h"

#include <platform/loader.h>

#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr char16_t kLibraryFile[] = u"devapiclient.so";
constexpr DWORD kPathChars = 4096;

// The one load the sessions share: the module, its entry points and how many
// sessions hold it, made and dropped together under one lock. A second
// caller blocks on the lock until the first load has ended either way, where
// the original design polled for up to a minute. The sessions are plain
// records handed across the library's boundary, so they cannot own a share
// themselves; the count is theirs.
struct LoadedLibrary {
  UniqueHModule module;
  DeviceLoginLibrary entries;
  int references = 0;
};
std::mutex g_mutex;
std::optional<LoadedLibrary> g_loaded;
const DeviceLoginLibrary kNoLibrary{};

template <class F>
bool bind(HMODULE module, const char* name, F& slot) {
  slot = GetProcAddressAs<F>(module, name);
  return slot != nullptr;
}

bool bind_all(HMODULE module, DeviceLoginLibrary& lib) {
  bool ok = bind(module, "DCONConfigurationCheck", lib.configuration_check);
  ok = bind(module, "DCONAccessInit", lib.access_init) && ok;
  ok = bind(module, "DCONGetErrorDetail", lib.error_detail) && ok;
  ok = bind(module, "DCONGetAuthCapability", lib.auth_capability) && ok;
  ok = bind(module, "DCONGetMiddleServerSetting", lib.middle_server_setting) && ok;
  ok = bind(module, "DCONLogin", lib.login) && ok;
  ok = bind(module, "DCONGetDevicePermanentSetting", lib.permanent_setting) && ok;
  ok = bind(module, "DCONGetFileInfo", lib.file_info) && ok;
  ok = bind(module, "DCONGetPrinterEncryptionSetting", lib.encryption_setting) && ok;
  ok = bind(module, "DCONLogout", lib.logout) && ok;
  ok = bind(module, "DCONAccessEnd", lib.access_end) && ok;
  // Never called, yet part of the library's contract.
  for (const char* name : {"DCONGetDeviceInfo", "DCONGetDeviceInfoDetail", "DCONGetAbbrConfiguration", "DCONGetAbbr"})
    ok = GetProcAddress(module, name) != nullptr && ok;
  return ok;
}

// Only the file beside uiproc, by its absolute path: a bare name would let
// the loader's search find some other library of that name.
UniqueHModule load_beside_uiproc() {
  std::u16string path(kPathChars, u'\0');
  const DWORD n = GetModuleFileNameW(uiproc_module(), path.data(), kPathChars);
  if (n == 0 || n >= kPathChars) return {};  // cut: not a path to trust
  path.resize(n);
  const size_t slash = path.find_last_of(u'/');
  if (slash == std::u16string::npos) return {};
  path.resize(slash + 1);
  path += kLibraryFile;
  return UniqueHModule(LoadLibraryW(path.c_str()));
}

}  // namespace

HMODULE DCON_LoadClientLibrary() {
  std::lock_guard lock(g_mutex);
  if (!g_loaded) {
    LoadedLibrary loaded;
    loaded.module = load_beside_uiproc();
    if (!loaded.module || !bind_all(loaded.module.get(), loaded.entries)) return nullptr;
    g_loaded.emplace(std::move(loaded));
  }
  ++g_loaded->references;
  return g_loaded->module.get();
}

void DCON_ReleaseClientLibrary() {
  std::lock_guard lock(g_mutex);
  if (g_loaded && --g_loaded->references == 0) g_loaded.reset();
}

const DeviceLoginLibrary& dcon_library() { return g_loaded ? g_loaded->entries : kNoLibrary; }
