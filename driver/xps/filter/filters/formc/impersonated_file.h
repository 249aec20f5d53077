// The form file as the submitting user touches it: CXDImpersonatedFile writes
// a finished form (header, then the archive copied behind it) and, for the
// form-print filter, tests for a form file and reads its header, optionally
// as the user of a token; GetUserTempFolder and MakeTempFileInFolder find
// that user's temporary folder and make unique files in it.
//
// The object works on one thread. The first of Exists, ReadHeader and
// CopyArchiveTo opens the form file as the token's user (impersonating and
// reverting within the call) and keeps it open: every later read of the
// object comes from that one open file, so the header checked and the
// archive copied are the same file's whatever happens to its name meanwhile.
// WriteHeaderAndArchive works as whoever the calling thread acts for.
#pragma once

#include <platform/bstr.h>
#include <platform/handles.h>
#include <platform/types.h>
#include <platform/unique.h>

#include "form_file.h"
#include "zip_writer.h"

using UniqueFile = Unique<HANDLE, &CloseHandle>;

class CXDImpersonatedFile {
 public:
  // token: the user to read as; INVALID_HANDLE_VALUE (or null) for the
  // thread's current identity. The token stays the caller's. An empty path
  // throws CXDException(E_INVALIDARG).
  CXDImpersonatedFile(const WCHAR* path, HANDLE token);
  // Closes a handle left open.
  virtual ~CXDImpersonatedFile();
  CXDImpersonatedFile(const CXDImpersonatedFile&) = delete;
  CXDImpersonatedFile& operator=(const CXDImpersonatedFile&) = delete;

  virtual BOOL IsOpen();
  virtual HRESULT GetFileName(BSTR* out);
  // The file anew (mode 1 replaces an existing file, any other mode only
  // makes a new one), the 224 header bytes, then the archive's bytes in
  // chunks of 65,536; the archive must be closed (E_PENDING). Any failure of
  // the system is E_FAIL and leaves a partial file.
  virtual HRESULT WriteHeaderAndArchive(const FormFileHeader* header, CXDZipWriter* archive, int mode);
  // *is_form: the magic is "VFO3" and the version 2.
  virtual HRESULT IsFormHeader(const FormFileHeader* header, BOOL* is_form);
  // The first 224 bytes of the file, read as the token's user. Fewer bytes,
  // or a token that cannot be impersonated, are E_FAIL.
  virtual HRESULT ReadHeader(FormFileHeader* header);
  // *exists: the file can be opened as the token's user (or is open here).
  // A file that cannot be opened, or a token that cannot be impersonated,
  // gives 0 and S_OK.
  virtual HRESULT Exists(BOOL* exists);
  // The archive behind the header (every byte from 224 on) into a new file
  // target, replacing one there. The form file is read as the token's user,
  // the target made as the caller. Nothing is copied unless the file is a
  // readable form (IsReadableFormFile).
  // E_INVALIDARG for an empty target; a form that cannot be opened as the
  // user, a refused header or size, a short write or any other system
  // failure is E_FAIL, and what was written of target stays for the caller
  // to remove.
  virtual HRESULT CopyArchiveTo(const WCHAR* target);

  static constexpr DWORD kChunkSize = 65'536;

 private:
  // Impersonates the token when there is one; reverts in its destructor.
  class AsTokenUser;
  // The form file open for reading as the token's user (not shared),
  // opened on the first call; null when it cannot be opened.
  HANDLE reading_file();

  UniqueFile file_;
  UniqueFile read_;
  bool read_tried_ = false;
  Bstr bstrPath;
  BOOL bOpen = FALSE;
  HANDLE token_;
};

// The token's user's temporary folder with a trailing backslash: %TMP%, else
// %USERPROFILE%, in that user's environment, into buffer (size characters
// with the NUL, at most 260). E_FAIL when the folder cannot be found or does
// not fit.
HRESULT GetUserTempFolder(HANDLE token, DWORD size, WCHAR* buffer);

// A new empty file with a unique name in folder (which must fit 246
// characters with its NUL), made as whoever the thread acts for; *out its full
// name. E_FAIL when the system cannot make it.
HRESULT MakeTempFileInFolder(const WCHAR* folder, BSTR* out);
