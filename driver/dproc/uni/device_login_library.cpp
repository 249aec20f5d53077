#include "device_login_library.h"

#include "uiproc_module.h"

#include <platform/loader.h>

#include <mutex>
#include <string>

namespace {

constexpr char16_t kLibraryFile[] = u"devapiclient.so";
constexpr DWORD kPathChars = 4096;

// Count, handle and entry points change together under one lock; a second
// caller blocks on it until the first load has ended either way, where the
// original design polled for up to a minute.
std::mutex g_mutex;
int g_references = 0;
HMODULE g_module = nullptr;
DeviceLoginLibrary g_library;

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
HMODULE load_beside_uiproc() {
  std::u16string path(kPathChars, u'\0');
  const DWORD n = GetModuleFileNameW(uiproc_module(), path.data(), kPathChars);
  if (n == 0 || n >= kPathChars) return nullptr;  // cut: not a path to trust
  path.resize(n);
  const size_t slash = path.find_last_of(u'/');
  if (slash == std::u16string::npos) return nullptr;
  path.resize(slash + 1);
  path += kLibraryFile;
  return LoadLibraryW(path.c_str());
}

}  // namespace

HMODULE DCON_LoadClientLibrary() {
  std::lock_guard lock(g_mutex);
  if (g_references > 0) {
    ++g_references;
    return g_module;
  }
  HMODULE module = load_beside_uiproc();
  if (!module) return nullptr;
  DeviceLoginLibrary lib;
  if (!bind_all(module, lib)) {
    FreeLibrary(module);
    return nullptr;
  }
  g_module = module;
  g_library = lib;
  g_references = 1;
  return g_module;
}

void DCON_ReleaseClientLibrary() {
  std::lock_guard lock(g_mutex);
  if (g_references == 0) return;
  if (--g_references > 0) return;
  FreeLibrary(g_module);
  g_module = nullptr;
  g_library = {};
}

const DeviceLoginLibrary& dcon_library() { return g_library; }
