#include "system_locale.h"

#include <common/basic_conversions.h>
#include <common/default_oemdev.h>
#include <common/model_info.h>

#include <platform/locale.h>
#include <platform/system.h>

#include <cstring>

int os_version_class(DWORD platform_id, DWORD major, DWORD minor) {
  if (platform_id != VER_PLATFORM_WIN32_NT || major < 4) return -1;
  if (major == 4) return 0;
  if (major == 5 && minor <= 2) return static_cast<int>(minor) + 1;
  return 4;
}

int GetOSVersionClass() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return -1;
  return os_version_class(v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion);
}

bool IsNT6OrLater() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion > 5;
}
