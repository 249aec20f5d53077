/*
 * Checks form files on disk and remembers a dialog folder per user, printer and driver.
 * ReadFormFileHeader fills a header, from which FormFileHeaderName then takes the name to show.
 * GetFormInitialDir and SetFormInitialDir meet in one registry value: the setter writes it through
 * CreatePrinterUserKey, the getter opens the key for reading only and falls back to the profile
 * folder.
 */
#include "form_files.h"

#include "printer_key_name.h"

#include <common/records/record_text.h>

#include <platform/codepage.h>
#include <platform/errors.h>
#include <platform/field_text.h>
#include <platform/files.h>
#include <platform/handles.h>
#include <platform/identity.h>
#include <platform/registry.h>
#include <platform/root.h>

#include <cstring>
#include <span>
#include <string>

namespace {

using UniqueFile = Unique<HANDLE, &CloseHandle>;

constexpr char16_t kInitialDir[] = u"FormInitialDir";
constexpr size_t kFolderChars = 260;
constexpr size_t kHeaderNameChars = 64;

// Reads exactly size bytes; false at the end of the file or on an error.
bool read_exactly(HANDLE file, void* out, DWORD size) {
  auto* bytes = static_cast<BYTE*>(out);
  // ReadFile may give fewer bytes than asked, so each pass goes on from done; a successful read of
  // 0 bytes means the end of the file.
  for (DWORD done = 0; done < size;) {
    DWORD got = 0;
    if (!ReadFile(file, bytes + done, size - done, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace

BOOL ReadFormFileHeader(LPCWSTR path, FormFileHeader* header) {
  if (!header || !path) return FALSE;
  const HANDLE opened =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so the test comes before
  // UniqueFile takes the handle.
  if (opened == INVALID_HANDLE_VALUE) return FALSE;
  UniqueFile file(opened);
  // A cleared local keeps the caller's header untouched on every failure, and leaves the part past
  // the first 96 bytes zero for version 1.
  FormFileHeader read{};
  if (!read_exactly(file.get(), &read, kFormHeaderV1Size) || std::memcmp(read.dwMagic, kFormMagic, 4) != 0)
    return FALSE;
  const uint16_t version = read.wVersion.get();
  if (version == 2) {
    // Goes on where the first read stopped: 224 - 96 = 128 more bytes.
    if (!read_exactly(file.get(), reinterpret_cast<BYTE*>(&read) + kFormHeaderV1Size,
                      sizeof read - kFormHeaderV1Size))
      return FALSE;
  } else if (version != 1) {
    return FALSE;
  }
  *header = read;
  return TRUE;
}

std::u16string FormFileHeaderName(const FormFileHeader& header) {
  const std::string_view ansi = read_ansi_field(header.szFormName);
  if (!ansi.empty()) return platform::mb_to_wide(ansi).substr(0, kHeaderNameChars);
  return std::u16string(read_wide_field(header.wszFormName));
}

void GetFormInitialDir(LPCWSTR /*maker*/, LPCWSTR printer_name, LPCWSTR driver_name, LPWSTR folder) {
  if (!folder) return;
  const std::span<char16_t> out(folder, kFolderChars);
  // Ended first, so that folder is a valid empty string even when no profile folder is found.
  out[0] = u'\0';
  char16_t mapped[kPrinterKeyChars];
  UniqueHKey key;
  if (printer_name && driver_name && MapPrinterKeyName(printer_name, nullptr, mapped) == ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_CURRENT_USER, printer_user_key_path(driver_name, mapped).c_str(), 0, KEY_READ, key.put()) ==
          ERROR_SUCCESS) {
    // 520 bytes: 259 characters and the NUL, or 260 unended ones, which
    // are refused below; one more element keeps the text ended.
    char16_t text[kFolderChars + 1] = {};
    DWORD bytes = kFolderChars * sizeof(char16_t);
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), kInitialDir, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) ==
        ERROR_SUCCESS) {
      const std::u16string_view folder = platform::from_fixed(std::span<const char16_t>(text));
      if (type == REG_SZ && !folder.empty() && folder.size() < kFolderChars) {
        platform::copy_to_fixed(out, folder);
        return;
      }
    }
  }
  // No drive letters here: the user's own folder is where a file dialog
  // starts.
  if (auto profile = platform::user_profile_dir(platform::effective_user_name()))
    platform::copy_to_fixed(out, platform::os_path(*profile));
}

BOOL SetFormInitialDir(LPCWSTR /*maker*/, LPCWSTR printer_name, LPCWSTR driver_name, LPCWSTR folder) {
  if (!folder) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return FALSE;
  const std::u16string_view text(folder);
  // The size is in bytes and counts the NUL: a folder of 10 characters is written as 22 bytes.
  const LONG rc = RegSetValueExW(key.get(), kInitialDir, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  // Registry calls return their error instead of setting it, so it is passed on for GetLastError.
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}
