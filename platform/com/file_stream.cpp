// IStream over a file (SHCreateStreamOnFileEx), through the platform's file
// calls so that paths and errors behave as everywhere else.

#include "stream_common.h"

#include <platform/files.h>
#include <platform/memory.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace {

using UniqueFile = Unique<HANDLE, &CloseHandle>;

// Must run before another call can change the last error. ERROR_SUCCESS would convert to S_OK and
// hide the failure, hence E_FAIL.
HRESULT last_error_hr() {
  const DWORD e = GetLastError();
  return e == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(e);
}

// Owns the file handle and uses the file's own pointer as the stream position. Calls that move or
// depend on that pointer hold mu_, so a seek and a read from two threads cannot mix halfway.
class FileStream final : public platform::detail::StreamBase {
 public:
  FileStream(UniqueFile file, std::u16string path, DWORD mode)
      : file_(std::move(file)), path_(std::move(path)), mode_(mode) {}

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override {
    // Cleared first, so the error returns below report 0 bytes.
    if (read) *read = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    // The low two bits of the mode hold the access kind: 0 read, 1 write, 2 both.
    if ((mode_ & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
    std::lock_guard lk(mu_);
    DWORD got = 0;
    if (!ReadFile(file_.get(), buffer, bytes, &got, nullptr)) return last_error_hr();
    // At the end of the file this is less than bytes, possibly 0, and the result is still S_OK;
    // callers must look at the count.
    if (read) *read = got;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    std::lock_guard lk(mu_);
    DWORD put = 0;
    if (!WriteFile(file_.get(), buffer, bytes, &put, nullptr)) return last_error_hr();
    if (written) *written = put;
    // After a short write the position has moved by put bytes, and *written tells the caller how
    // many.
    return put == bytes ? S_OK : STG_E_MEDIUMFULL;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* new_position) override {
    if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    std::lock_guard lk(mu_);
    LARGE_INTEGER pos;
    // STREAM_SEEK_SET, CUR and END have the same values 0, 1 and 2 as FILE_BEGIN, FILE_CURRENT and
    // FILE_END, so origin passes through unchanged.
    if (!SetFilePointerEx(file_.get(), move, &pos, origin)) {
      return GetLastError() == ERROR_NEGATIVE_SEEK ? STG_E_INVALIDFUNCTION : last_error_hr();
    }
    if (new_position) new_position->QuadPart = static_cast<ULONGLONG>(pos.QuadPart);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    std::lock_guard lk(mu_);
    LARGE_INTEGER zero{}, here{}, target{};
    // SetEndOfFile cuts or extends at the file pointer, so the position is noted, moved to the new
    // size and then put back. With the position at 100 and a new size of 10, it ends at 100 again,
    // past the end.
    if (!SetFilePointerEx(file_.get(), zero, &here, FILE_CURRENT)) return last_error_hr();
    target.QuadPart = static_cast<LONGLONG>(size.QuadPart);
    if (!SetFilePointerEx(file_.get(), target, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get()))
      return last_error_hr();
    if (!SetFilePointerEx(file_.get(), here, nullptr, FILE_BEGIN)) return last_error_hr();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Commit(DWORD) override {
    std::lock_guard lk(mu_);
    return FlushFileBuffers(file_.get()) ? S_OK : last_error_hr();
  }
  // Writes go straight to the file, so there is no pending transaction to undo.
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Fields not set below stay zero; in particular pwcsName is null when no name is asked for.
    std::memset(stat, 0, sizeof *stat);
    std::lock_guard lk(mu_);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size)) return last_error_hr();
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
    GetFileTime(file_.get(), &stat->ctime, &stat->atime, &stat->mtime);
    stat->grfMode = mode_;
    if (!(flags & STATFLAG_NONAME)) {
      // The file's name without its folder, as the OS reports it.
      const size_t slash = path_.find_last_of(u"/\\");
      // "C:\dir\a.txt" gives "a.txt"; a path without a separator is used whole.
      const std::u16string name = slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
      // The caller receives ownership of the name and frees it with CoTaskMemFree.
      auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
      if (!copy) return STG_E_INSUFFICIENTMEMORY;
      std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
      stat->pwcsName = copy;
    }
    return S_OK;
  }

 private:
  // Private, so a FileStream cannot be a local variable or be deleted through this type; as a COM
  // object it lives by its reference count.
  ~FileStream() override = default;

  std::mutex mu_;
  UniqueFile file_;
  std::u16string path_;
  DWORD mode_;
};

}  // namespace

HRESULT SHCreateStreamOnFileEx(LPCWSTR path, DWORD mode, DWORD attributes, BOOL create,
                               IStream* template_stream, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!path || template_stream) return E_INVALIDARG;
  DWORD access;
  switch (mode & 3) {
    case STGM_READ:
      access = GENERIC_READ;
      break;
    case STGM_WRITE:
      access = GENERIC_WRITE;
      break;
    case STGM_READWRITE:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return E_INVALIDARG;
  }
  // STGM_CREATE takes precedence and empties an existing file. With create alone, an existing file
  // is an error; with neither, the file must already exist.
  const DWORD disposition = (mode & STGM_CREATE) ? CREATE_ALWAYS
                            : create             ? CREATE_NEW
                                                 : OPEN_EXISTING;
  // While the stream is open, others may open the file for reading but not for writing. The
  // sharing bits of mode are not consulted.
  UniqueFile file(CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition,
                              attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
  // The error code is read before the destructor of file runs, so it is still the one from
  // CreateFileW.
  if (file.get() == INVALID_HANDLE_VALUE) return last_error_hr();
  *out = new (std::nothrow) FileStream(std::move(file), path, mode);
  // If the allocation fails, the constructor does not run and file still closes the handle.
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT SHCreateStreamOnFileW(LPCWSTR path, DWORD mode, IStream** out) {
  return SHCreateStreamOnFileEx(path, mode, FILE_ATTRIBUTE_NORMAL, (mode & STGM_CREATE) != 0,
                                nullptr, out);
}
