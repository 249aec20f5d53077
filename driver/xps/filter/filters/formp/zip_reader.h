// CXDZipReader: reads the archive of an overlay form (a copy of the part
// behind the form file's header) through the platform's archive reader, as
// whoever the calling thread acts for.
//
// An entry is held to what the XPS package reader allows a part: its
// uncompressed size and compression ratio within the same limits, plain or
// deflated, not encrypted; its bytes must all be read and match its
// checksum. A form is outside input (any user can write one and name it in
// a ticket), so an entry that breaks any of this fails rather than leaving a
// part cut short.
#pragma once

#include <platform/bstr.h>
#include <platform/types.h>
#include <platform/xps.h>

#include <platform/zip_archive.h>

#include <memory>
#include <string>
#include <string_view>

class CXDZipReader {
 public:
  // Created closed on the archive's full file name; an empty name throws
  // CXDException(E_INVALIDARG).
  explicit CXDZipReader(const WCHAR* archive_name);
  // Closes an archive left open.
  virtual ~CXDZipReader();
  CXDZipReader(const CXDZipReader&) = delete;
  CXDZipReader& operator=(const CXDZipReader&) = delete;

  // Nothing happens when the archive is open; E_FAIL when it does not open.
  virtual HRESULT Open();
  virtual HRESULT Close();
  virtual BOOL IsOpen() { return bOpen; }
  // *found: the archive holds an entry of exactly that name (the name in
  // the ANSI code page, as the form writer stores it). E_INVALIDARG for an
  // empty name, E_FAIL when the archive is not open.
  virtual HRESULT Locate(const WCHAR* name, BOOL* found);
  // The number of entries of the open archive (0 when it is not open).
  virtual uint64_t EntryCount() const { return bOpen ? archive_->entry_count() : 0; }
  // Opens the located entry after checking it against the limits; E_FAIL
  // for an entry outside them or one that does not open.
  virtual HRESULT OpenEntry();
  // Up to length bytes of the open entry; *count the bytes read, 0 at its
  // end. E_FAIL for a read error (a damaged entry) or without an open entry.
  virtual HRESULT Read(void* buffer, ULONG length, ULONG* count);
  // E_FAIL when the entry was not read to its end or its checksum does not
  // match; nothing happens without an open entry.
  virtual HRESULT CloseEntry();
  // The whole named entry into stream, in chunks of 65,536 bytes. E_POINTER
  // for a null stream, E_INVALIDARG for an empty or absent name; a read,
  // checksum or write failure is E_FAIL (the stream then holds a part of
  // the entry, and the caller must not keep it).
  virtual HRESULT CopyEntry(const WCHAR* name, IPrintWriteStream* stream);
  // The whole named entry as bytes, for entries read before they are
  // copied; the same failures as CopyEntry.
  virtual HRESULT ReadEntry(const WCHAR* name, std::string* bytes);

  static constexpr ULONG kChunkSize = 65'536;

 private:
  template <class Sink>
  HRESULT copy_entry(const WCHAR* name, Sink&& sink);

  std::unique_ptr<platform::zip::ArchiveReader> archive_;
  BOOL bOpen = FALSE;
  Bstr bstrArchiveName;
};
