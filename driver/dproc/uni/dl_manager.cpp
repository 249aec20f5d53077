/*
 * Finds the download manager through the registry, checks that its file exists and starts it. The
 * path is read afresh for the check and again for the launch, nothing being kept between calls.
 * Both callers ignore the returned status, so an empty path is what tells them that no program was
 * found.
 */
#include "dl_manager.h"

#include "model_table_settings.h"
#include "uiproc_tables.h"

#include <common/tables/model_info.h>

#include <platform/errors.h>
#include <platform/files.h>
#include <platform/process.h>
#include <platform/registry.h>

#include <algorithm>
#include <string>

namespace {

constexpr char16_t kDefaultProgram[] = u"PRFAGENT.EXE";

std::u16string program_name() {
  const std::u16string& named = download_manager_file_name();
  return named.empty() ? std::u16string(kDefaultProgram) : named.substr(0, 256);
}

}  // namespace

LONG GetDLManagerPath(char16_t (&path)[kDLManagerPathChars]) {
  path[0] = u'\0';
  const std::u16string program = program_name();
  // The name is a plain file name (checked when the model is read), so it
  // cannot lead the key path anywhere else.
  const std::u16string key_path =
      u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + program;
  HKEY raw = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &raw);
  if (opened != ERROR_SUCCESS) return opened;
  UniqueHKey key(raw);
  char16_t folder[kDLManagerPathChars] = {};
  DWORD type = 0;
  // Counted in bytes: 520 characters of two bytes fill the whole folder buffer.
  DWORD size = 1040;
  const LONG read = RegQueryValueExW(key.get(), u"Path", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  // A value of another type returns ERROR_SUCCESS with path still empty, so success alone does not
  // mean a path was found.
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return read;
  // Registry text may lack its closing NUL, so the search stops at the size actually read.
  std::u16string full(folder, std::find(folder, folder + size / sizeof(char16_t), u'\0'));
  if (full.empty()) return read;
  if (full.back() != u'\\') full.push_back(u'\\');
  full += program;
  // A path too long for the buffer is no path: never a cut one.
  if (full.size() >= kDLManagerPathChars) return ERROR_MORE_DATA;
  std::copy(full.begin(), full.end(), path);
  path[full.size()] = u'\0';
  return read;
}

BOOL IsInstalledDLManagerImpl() {
  char16_t path[kDLManagerPathChars];
  GetDLManagerPath(path);
  if (!path[0]) return FALSE;
  // A directory of that name does not count as installed.
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL LaunchDLManager() {
  const ModelInfo* m = uiproc_model_info();
  // Without model information the launch still goes ahead; only a model that clears the flag skips
  // it.
  if (m && !m->fsColorSetting_DLMgr) return TRUE;
  if (!IsInstalledDLManagerImpl()) return FALSE;
  char16_t path[kDLManagerPathChars];
  GetDLManagerPath(path);
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  return CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
}
