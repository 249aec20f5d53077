// CXDZipWriter: writes the archive of an overlay form into a file of its own
// through the platform's archive writer, as whoever the calling thread acts
// for. Every entry is deflated at zlib's
// default level without date, attributes, extra fields, comment or password.
//
// An entry is either added whole from a part stream (AddEntryFromStream) or
// opened, written and closed (OpenEntry, WriteText / WriteBytes,
// CloseEntry). Every library or system failure is E_FAIL.
#pragma once

#include <platform/bstr.h>
#include <platform/types.h>
#include <platform/xps.h>

#include <platform/zip_archive.h>

#include <memory>

class CXDZipWriter {
 public:
  // Created closed on the archive's full file name; an empty name throws
  // CXDException(E_INVALIDARG).
  explicit CXDZipWriter(const WCHAR* archive_name);
  // Closes an archive left open (with an entry left open).
  virtual ~CXDZipWriter();
  CXDZipWriter(const CXDZipWriter&) = delete;
  CXDZipWriter& operator=(const CXDZipWriter&) = delete;

  // A new copy of the archive's name.
  virtual HRESULT GetArchiveName(BSTR* out);
  virtual BOOL IsOpen();
  // Mode 1 creates a new archive (an old file is replaced); any other mode
  // adds to an existing one. Nothing happens when the archive is open.
  virtual HRESULT Open(int mode);
  virtual HRESULT Close();
  // One whole entry from the stream, read in chunks of 65,536 bytes until it
  // reports its end; a short chunk without the end is E_FAIL, a failed read
  // its own HRESULT. Closes an entry left open by OpenEntry first.
  virtual HRESULT AddEntryFromStream(IPrintReadStream* stream, const WCHAR* entry_name);
  virtual HRESULT OpenEntry(const WCHAR* entry_name);
  // The text (length characters) converted to the ANSI code page; every byte
  // of the conversion is written. Nothing happens without an open entry or
  // for an empty text.
  virtual HRESULT WriteText(const WCHAR* text, int length);
  virtual HRESULT WriteBytes(const void* bytes, ULONG count);
  virtual HRESULT CloseEntry();

  static constexpr ULONG kChunkSize = 65'536;

 private:
  HRESULT open_new_entry(const WCHAR* entry_name);

  std::unique_ptr<platform::zip::ArchiveWriter> archive_;
  Bstr bstrArchiveName;
};
