#include "dl_manager.h"

#include "message_boxes.h"
#include "model_table_settings.h"
#include "uiproc_tables.h"

#include <common/tables/model_info.h>

#include <platform/errors.h>
#include <platform/files.h>
#include <platform/msgbox.h>
#include <platform/process.h>
#include <platform/registry.h>
#include <platform/root.h>

#include <algorithm>
#include <string>

namespace {

constexpr char16_t kDefaultProgram[] = u"PRFAGENT.EXE";
// "MessageStr" slots: the caption, the program not started, and the reason
// its registered path was refused.
constexpr int kMsgCaption = 8, kMsgNotStarted = 410, kMsgPathRefused = 411;

std::u16string program_name() {
  const std::u16string& named = download_manager_file_name();
  return named.empty() ? std::u16string(kDefaultProgram) : named.substr(0, 256);
}

}  // namespace

LONG GetDLManagerPath(char16_t (&path)[kDLManagerPathChars], std::u16string* refused) {
  path[0] = u'\0';
  if (refused) refused->clear();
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
  DWORD size = 1040;
  const LONG read = RegQueryValueExW(key.get(), u"Path", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return read;
  std::u16string full(folder, std::find(folder, folder + size / sizeof(char16_t), u'\0'));
  if (full.empty()) return read;
  // The program is started by its path alone: a folder whose meaning hangs
  // on the folder the sheet happens to be in, or on variables of whoever
  // runs it, is no place to start a program from.
  if (type == REG_EXPAND_SZ) {
    if (refused) *refused = u"its App Paths folder holds variables (" + full + u"), which are not expanded";
    return ERROR_BAD_PATHNAME;
  }
  if (!platform::native_path(full).is_absolute()) {
    if (refused) *refused = u"its App Paths folder is no absolute path (" + full + u")";
    return ERROR_BAD_PATHNAME;
  }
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
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL LaunchDLManager(std::u16string* refused) {
  if (refused) refused->clear();
  const ModelInfo* m = uiproc_model_info();
  if (m && !m->fsColorSetting_DLMgr) return TRUE;
  char16_t path[kDLManagerPathChars];
  GetDLManagerPath(path, refused);
  if (!path[0] || !IsInstalledDLManagerImpl()) return FALSE;
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  return CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
}

void ShowDLManagerNotStarted(HWND owner, const std::u16string& refused) {
  if (refused.empty())
    MsgStrBox(owner, kMsgCaption, kMsgNotStarted, 0, MB_OK | MB_ICONWARNING, 0, 0);
  else
    MsgStrBoxStr(owner, kMsgCaption, kMsgPathRefused, 0, MB_OK | MB_ICONWARNING, refused.c_str(), nullptr);
}
