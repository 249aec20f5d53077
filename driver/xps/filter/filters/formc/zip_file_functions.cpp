/*
 * Carries minizip's file operations out with Win32 calls. open_file allocates a small record that
 * minizip passes back as the stream to the other functions, and close_file frees it. Reads and
 * writes report failure through a short byte count, tell and seek through -1, and the system's
 * error code stays in the record for error_file.
 */
#include "zip_file_functions.h"

#include <platform/files.h>
#include <platform/format.h>
#include <platform/handles.h>
#include <platform/system.h>

#include <memory>

namespace {

// What minizip holds as its stream: the file and the last error seen on it.
struct ZipFileStream {
  HANDLE file;
  // Zero until a call fails; a later success does not clear it.
  DWORD error = 0;
};

ZipFileStream* stream_of(voidpf stream) { return static_cast<ZipFileStream*>(stream); }

void report_open_failure(DWORD error) {
  const std::u16string text =
      platform::formatw(u"[iowin32] Unable to create zip file: the system answered error %u", error);
  OutputDebugStringW(text.c_str());
}

voidpf open_file(voidpf, const void* filename, int mode) {
  DWORD access = 0, share = 0, disposition = 0;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    access = GENERIC_READ;
    share = FILE_SHARE_READ;
    disposition = OPEN_EXISTING;
  } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
    // Tested before the create flag, so a mode carrying both keeps the existing file's content.
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = OPEN_EXISTING;
  } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else {
    return nullptr;
  }
  const auto* name = static_cast<const WCHAR*>(filename);
  HANDLE file = name ? CreateFileW(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    // The error code is fetched before the message is built, as further system calls may overwrite
    // it.
    report_open_failure(name ? GetLastError() : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // close_file, minizip's last call on the stream, takes it back.
  return std::make_unique<ZipFileStream>(ZipFileStream{file}).release();
}

uLong read_file(voidpf, voidpf stream, void* buffer, uLong size) {
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with zero bytes, so this gives a short count without
  // recording an error.
  if (!ReadFile(stream_of(stream)->file, buffer, static_cast<DWORD>(size), &got, nullptr))
    stream_of(stream)->error = GetLastError();
  return got;
}

uLong write_file(voidpf, voidpf stream, const void* buffer, uLong size) {
  DWORD put = 0;
  if (!WriteFile(stream_of(stream)->file, buffer, static_cast<DWORD>(size), &put, nullptr))
    stream_of(stream)->error = GetLastError();
  return put;
}

ZPOS64_T tell_file(voidpf, voidpf stream) {
  LARGE_INTEGER zero{}, pos{};
  // Moving by zero from the current position changes nothing and returns that position.
  if (!SetFilePointerEx(stream_of(stream)->file, zero, &pos, FILE_CURRENT)) {
    stream_of(stream)->error = GetLastError();
    return static_cast<ZPOS64_T>(-1);
  }
  return static_cast<ZPOS64_T>(pos.QuadPart);
}

long seek_file(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  DWORD method;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: method = FILE_CURRENT; break;
    case ZLIB_FILEFUNC_SEEK_END: method = FILE_END; break;
    case ZLIB_FILEFUNC_SEEK_SET: method = FILE_BEGIN; break;
    default: return -1;
  }
  LARGE_INTEGER distance{};
  // The unsigned offset is reinterpreted as signed, so a backward distance that arrives wrapped,
  // such as 2^64 - 22, becomes -22 again.
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(stream_of(stream)->file, distance, nullptr, method)) {
    stream_of(stream)->error = GetLastError();
    return -1;
  }
  return 0;
}

int close_file(voidpf, voidpf stream) {
  // Ownership returns here, so the record is freed even when CloseHandle fails. A null stream
  // gives -1.
  std::unique_ptr<ZipFileStream> owned(stream_of(stream));
  return owned && CloseHandle(owned->file) ? 0 : -1;
}

int error_file(voidpf, voidpf stream) { return stream ? static_cast<int>(stream_of(stream)->error) : -1; }

}  // namespace

void FillFormZipFileFunctions(zlib_filefunc64_def* functions) {
  functions->zopen64_file = open_file;
  functions->zread_file = read_file;
  functions->zwrite_file = write_file;
  functions->ztell64_file = tell_file;
  functions->zseek64_file = seek_file;
  functions->zclose_file = close_file;
  functions->zerror_file = error_file;
  // Every function ignores its first parameter, so no shared context is needed.
  functions->opaque = nullptr;
}
