/*
 * Builds the new content in a temporary file in the target's folder, then renames it over the
 * target. Each piece goes through write_all, and the handle is flushed and closed before the
 * rename. The first error is kept in a local, because the clean-up could overwrite the last-error
 * value.
 */
#include <common/host/whole_file_write.h>

#include <platform/errors.h>
#include <platform/files.h>
#include <platform/handles.h>
#include <platform/unique.h>

#include <string>
#include <string_view>

namespace {

using UniqueFile = Unique<HANDLE, &CloseHandle>;

// The folder part of a path (either separator), "." when there is none.
std::u16string folder_of(std::u16string_view path) {
  // "out/a.bin" gives "out"; "/a.bin" keeps its separator, since an empty folder would not mean
  // the root.
  const size_t slash = path.find_last_of(u"/\\");
  if (slash == std::u16string_view::npos) return u".";
  if (slash == 0) return std::u16string(path.substr(0, 1));
  return std::u16string(path.substr(0, slash));
}

bool write_all(HANDLE file, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    constexpr size_t kChunk = size_t(1) << 30;
    const DWORD want = static_cast<DWORD>(bytes.size() < kChunk ? bytes.size() : kChunk);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), want, &written, nullptr)) return false;
    // A successful write of no bytes would otherwise repeat for ever.
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes = bytes.subspan(written);
  }
  return true;
}

}  // namespace

BOOL WriteWholeFile(LPCWSTR path, std::initializer_list<std::span<const std::byte>> pieces) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Beside the target, so the final rename stays on one file system.
  const std::u16string folder = folder_of(path);
  WCHAR temp[MAX_PATH + 64] = {};
  // With the unique number 0 the call also creates the file, so every failure after this line has
  // to delete it.
  if (GetTempFileNameW(folder.c_str(), u"new", 0, temp) == 0) return FALSE;
  DWORD error = ERROR_SUCCESS;
  {
    const HANDLE opened = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      error = GetLastError();
    } else {
      UniqueFile file(opened);
      bool ok = true;
      // After a failure no further piece is written, so the last-error value is still that of the
      // failing call.
      for (const auto& piece : pieces) ok = ok && write_all(file.get(), piece);
      ok = ok && FlushFileBuffers(file.get());
      if (!ok) error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
    }
  }
  if (error == ERROR_SUCCESS && !MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error != ERROR_SUCCESS) {
    DeleteFileW(temp);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
