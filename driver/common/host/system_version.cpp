/*
 * Sorts the running system into a small ordered class and recognises the host program by the file
 * name of its image. The decisions are separate functions of plain values, which the Get and
 * IsHost functions feed from the system.
 */
#include <common/host/system_version.h>

#include <platform/loader.h>
#include <platform/system.h>
#include <platform/text.h>

#include <iterator>
#include <string>

int os_version_class(DWORD platform_id, DWORD major, DWORD minor) {
  if (platform_id != VER_PLATFORM_WIN32_NT || major < 4) return -1;
  if (major == 4) return 0;
  // Version 5.1 gives 2; 5.3 would fall through to 4, as does 6.0.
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

bool is_excel_image_name(std::u16string_view file_name) {
  // Either slash ends the folder part, so "C:\Office\excel.exe" is compared as "excel.exe"; a bare
  // name is compared whole.
  const size_t slash = file_name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) file_name = file_name.substr(slash + 1);
  return platform::iequals_ascii(file_name, u"EXCEL.EXE");
}

namespace {

// The running program's image path; empty when it cannot be read whole.
std::u16string host_image_path() {
  char16_t path[1024] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  // A result that fills the buffer means a truncated path, whose end is not the real file name.
  if (n == 0 || n >= std::size(path)) return {};
  return std::u16string(path, n);
}

}  // namespace

bool IsHostExcel() {
  const std::u16string path = host_image_path();
  return !path.empty() && is_excel_image_name(path);
}

bool is_explorer_image_name(std::u16string_view file_name) {
  const size_t slash = file_name.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) file_name = file_name.substr(slash + 1);
  return platform::iequals_ascii(file_name, u"explorer.exe");
}

bool IsHostExplorer() {
  const std::u16string path = host_image_path();
  return !path.empty() && is_explorer_image_name(path);
}
