#include "impersonated_file.h"

#include <platform/files.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>
#include <memory>
#include <utility>

#include "com_helpers.h"
#include "xd_exception.h"

namespace {

bool has_token(HANDLE token) { return token && token != INVALID_HANDLE_VALUE; }

}  // namespace

class CXDImpersonatedFile::AsTokenUser {
 public:
  // Without a token the caller's identity stays. A token that cannot be
  // impersonated is refused (refused() is true): reading on as the caller,
  // which may be the print system, would let a user's ticket name a file
  // only the system may read.
  explicit AsTokenUser(HANDLE token)
      : refused_(has_token(token) && !ImpersonateLoggedOnUser(token)), active_(has_token(token) && !refused_) {}
  ~AsTokenUser() {
    if (active_) RevertToSelf();
  }
  AsTokenUser(const AsTokenUser&) = delete;
  AsTokenUser& operator=(const AsTokenUser&) = delete;
  bool refused() const { return refused_; }
  // Back to the caller's identity before the object goes.
  void revert() {
    if (std::exchange(active_, false)) RevertToSelf();
  }

 private:
  bool refused_;
  bool active_;
};

CXDImpersonatedFile::CXDImpersonatedFile(const WCHAR* path, HANDLE token) : token_(token) {
  if (is_empty_text(path)) throw_xd(E_INVALIDARG);
  bstrPath = bstr_or_throw(path);
}

CXDImpersonatedFile::~CXDImpersonatedFile() = default;

BOOL CXDImpersonatedFile::IsOpen() { return bOpen; }

HRESULT CXDImpersonatedFile::GetFileName(BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(bstrPath.get(), bstrPath.length());
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CXDImpersonatedFile::WriteHeaderAndArchive(const FormFileHeader* header, CXDZipWriter* archive, int mode) {
  if (!header || !archive) return E_POINTER;
  if (bOpen) return S_OK;
  if (file_) return E_PENDING;
  const HRESULT hr = xd_guard([&]() -> HRESULT {
    file_.reset(CreateFileW(bstrPath.get(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            mode == 1 ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return E_FAIL;
    bOpen = TRUE;
    DWORD written = 0;
    if (!WriteFile(file_.get(), header, sizeof *header, &written, nullptr) || written != sizeof *header)
      return E_FAIL;
    Bstr archive_name;
    if (const HRESULT hr = archive->GetArchiveName(archive_name.put()); FAILED(hr)) return hr;
    if (archive->IsOpen()) return E_PENDING;
    {
      UniqueFile source(CreateFileW(archive_name.get(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!source) return E_FAIL;
      // A form the form-print filter would refuse is not written.
      LARGE_INTEGER size{};
      if (!GetFileSizeEx(source.get(), &size) || uint64_t(size.QuadPart) > kFormMaxArchiveBytes) return E_FAIL;
      auto chunk = std::make_unique_for_overwrite<unsigned char[]>(kChunkSize);
      for (;;) {
        DWORD got = 0;
        if (!ReadFile(source.get(), chunk.get(), kChunkSize, &got, nullptr)) return E_FAIL;
        if (got && (!WriteFile(file_.get(), chunk.get(), got, &written, nullptr) || written != got)) return E_FAIL;
        if (got < kChunkSize) break;
      }
      if (!CloseHandle(source.release())) return E_FAIL;
    }
    bOpen = FALSE;
    return CloseHandle(file_.release()) ? S_OK : E_FAIL;
  });
  // What was written stays for the caller to remove; the object is ready
  // for another try rather than claiming the file is written.
  file_.reset();
  bOpen = FALSE;
  return hr;
}

HRESULT CXDImpersonatedFile::IsFormHeader(const FormFileHeader* header, BOOL* is_form) {
  if (!is_form) return E_POINTER;
  *is_form = header && IsFormFileHeader(*header);
  return S_OK;
}

HANDLE CXDImpersonatedFile::reading_file() {
  if (std::exchange(read_tried_, true)) return read_ ? read_.get() : nullptr;
  // Only the open is the user's: the handle then reads what the user was
  // allowed to open. A token that cannot be impersonated gets no file
  // rather than the caller's rights.
  AsTokenUser user(token_);
  if (user.refused()) return nullptr;
  // Read access only: a form the user may read but not change (a shared or
  // read-only file) is still a form. Not shared, so a file another program
  // is writing does not count.
  read_.reset(CreateFileW(bstrPath.get(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return read_ ? read_.get() : nullptr;
}

namespace {

bool read_header_at_start(HANDLE file, FormFileHeader* header) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  FormFileHeader read;
  DWORD got = 0;
  if (!ReadFile(file, &read, sizeof read, &got, nullptr) || got != sizeof read) return false;
  std::memcpy(header, &read, sizeof read);
  return true;
}

}  // namespace

HRESULT CXDImpersonatedFile::ReadHeader(FormFileHeader* header) {
  if (!header) return E_POINTER;
  const HANDLE file = reading_file();
  if (!file) return E_FAIL;
  return read_header_at_start(file, header) ? S_OK : E_FAIL;
}

HRESULT CXDImpersonatedFile::Exists(BOOL* exists) {
  if (!exists) return E_POINTER;
  *exists = bOpen || reading_file() ? TRUE : FALSE;
  return S_OK;
}

HRESULT CXDImpersonatedFile::CopyArchiveTo(const WCHAR* target) {
  if (is_empty_text(target)) return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    const HANDLE source = reading_file();
    if (!source) return E_FAIL;
    // Header and size first: a file that is no form, or one too large to be
    // one (a sparse file of a gigabyte costs its owner nothing), must not
    // fill the temporary folder.
    FormFileHeader header;
    LARGE_INTEGER size{};
    if (!read_header_at_start(source, &header) || !GetFileSizeEx(source, &size) || size.QuadPart < 0 ||
        !IsReadableFormFile(header, uint64_t(size.QuadPart)))
      return E_FAIL;
    UniqueFile copy(CreateFileW(target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy) return E_FAIL;
    auto chunk = std::make_unique_for_overwrite<unsigned char[]>(kChunkSize);
    uint64_t copied = 0;
    for (;;) {
      DWORD got = 0, written = 0;
      if (!ReadFile(source, chunk.get(), kChunkSize, &got, nullptr)) return E_FAIL;
      // A file that grows while it is copied is held to the same bound.
      copied += got;
      if (copied > kFormMaxArchiveBytes) return E_FAIL;
      if (got && (!WriteFile(copy.get(), chunk.get(), got, &written, nullptr) || written != got)) return E_FAIL;
      if (got < kChunkSize) break;
    }
    return CloseHandle(copy.release()) ? S_OK : E_FAIL;
  });
}

HRESULT GetUserTempFolder(HANDLE token, DWORD size, WCHAR* buffer) {
  if (!buffer) return E_POINTER;
  if (size > MAX_PATH || size == 0) return E_FAIL;
  WCHAR expanded[MAX_PATH];
  if (!ExpandEnvironmentStringsForUserW(token, u"%TMP%\\", expanded, size)) return E_FAIL;
  if (std::u16string_view(expanded) == u"%TMP%\\") {
    if (!ExpandEnvironmentStringsForUserW(token, u"%USERPROFILE%\\", expanded, size)) return E_FAIL;
    if (std::u16string_view(expanded) == u"%USERPROFILE%\\") return E_FAIL;
  }
  lstrcpynW(buffer, expanded, static_cast<int>(size));
  return S_OK;
}

HRESULT MakeTempFileInFolder(const WCHAR* folder, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  constexpr size_t kFolderCapacity = 246;
  if (!folder || platform::str_nlen(folder, kFolderCapacity) >= kFolderCapacity) return E_FAIL;
  WCHAR name[MAX_PATH];
  if (GetTempFileNameW(folder, u"", 0, name) == 0) return E_FAIL;
  *out = SysAllocString(name);
  if (*out) return S_OK;
  DeleteFileW(name);  // nobody could name it to remove it later
  return E_OUTOFMEMORY;
}
