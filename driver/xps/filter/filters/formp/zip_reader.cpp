/*
 * Copies single entries of an archive out to a print stream or a string, turning the platform
 * reader's results into HRESULTs. bOpen guards archive_: the methods that use the reader test it
 * first. An entry goes through Locate, OpenEntry, Read until it gives 0 bytes, then CloseEntry;
 * copy_entry runs that sequence and hands each chunk to a sink, so CopyEntry and ReadEntry differ
 * just in where the bytes go.
 */
#include "zip_reader.h"

#include <platform/codepage.h>

#include <memory>

#include "com_helpers.h"
#include "part_stream_io.h"
#include "xd_exception.h"

CXDZipReader::CXDZipReader(const WCHAR* archive_name) {
  if (is_empty_text(archive_name)) throw_xd(E_INVALIDARG);
  bstrArchiveName = bstr_or_throw(archive_name);
}

CXDZipReader::~CXDZipReader() { Close(); }

HRESULT CXDZipReader::Open() {
  if (bOpen) return S_OK;
  return xd_guard([&]() -> HRESULT {
    auto opened = platform::zip::ArchiveReader::open(bstrArchiveName.view());
    if (!opened) return E_FAIL;
    archive_ = std::move(*opened);
    // Set once archive_ holds a reader, because the other methods dereference archive_ on the
    // strength of bOpen.
    bOpen = TRUE;
    return S_OK;
  });
}

HRESULT CXDZipReader::Close() {
  if (!bOpen) return S_OK;
  archive_.reset();  // an open entry is given up with it
  bOpen = FALSE;
  return S_OK;
}

HRESULT CXDZipReader::Locate(const WCHAR* name, BOOL* found) {
  if (!found) return E_POINTER;
  *found = FALSE;
  if (is_empty_text(name)) return E_INVALIDARG;
  if (!bOpen) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    // The name in the ANSI code page, as the form writer stores it.
    auto located = archive_->locate(platform::wide_to_mb(name, CP_ACP));
    // A failed lookup is an error; a name that is merely absent gives S_OK with *found still
    // FALSE.
    if (!located) return E_FAIL;
    *found = *located;
    return S_OK;
  });
}

HRESULT CXDZipReader::OpenEntry() {
  if (!bOpen) return E_FAIL;
  return archive_->open_entry() ? S_OK : E_FAIL;
}

HRESULT CXDZipReader::Read(void* buffer, ULONG length, ULONG* count) {
  if (!buffer || !count) return E_POINTER;
  *count = 0;
  if (!bOpen || !archive_->entry_open()) return E_FAIL;
  auto got = archive_->read({static_cast<std::byte*>(buffer), length});
  if (!got) return E_FAIL;
  *count = static_cast<ULONG>(*got);
  return S_OK;
}

HRESULT CXDZipReader::CloseEntry() {
  if (!bOpen) return S_OK;
  return archive_->close_entry() ? S_OK : E_FAIL;
}

template <class Sink>
HRESULT CXDZipReader::copy_entry(const WCHAR* name, Sink&& sink) {
  if (is_empty_text(name)) return E_INVALIDARG;
  BOOL found = FALSE;
  HRESULT hr = Locate(name, &found);
  if (FAILED(hr)) return hr;
  if (!found) return E_INVALIDARG;
  if (hr = OpenEntry(); FAILED(hr)) return hr;
  auto chunk = std::make_unique_for_overwrite<unsigned char[]>(kChunkSize);
  for (;;) {
    ULONG got = 0;
    if (hr = Read(chunk.get(), kChunkSize, &got); FAILED(hr)) break;
    if (got == 0) break;
    if (hr = sink(chunk.get(), got); FAILED(hr)) break;
  }
  // Reached after a failed read or sink too. The earlier failure is the one returned; the result
  // of closing, with its checksum test, counts when the loop ended well.
  const HRESULT closed = CloseEntry();
  return FAILED(hr) ? hr : closed;
}

HRESULT CXDZipReader::CopyEntry(const WCHAR* name, IPrintWriteStream* stream) {
  if (!stream) return E_POINTER;
  return xd_guard([&] {
    return copy_entry(name, [&](const unsigned char* bytes, ULONG count) {
      return WriteBytesToPrintStream(bytes, count, stream);
    });
  });
}

HRESULT CXDZipReader::ReadEntry(const WCHAR* name, std::string* bytes) {
  if (!bytes) return E_POINTER;
  // A failure midway leaves the chunks appended so far, so the string is of use only with S_OK.
  bytes->clear();
  return xd_guard([&] {
    return copy_entry(name, [&](const unsigned char* data, ULONG count) {
      bytes->append(reinterpret_cast<const char*>(data), count);
      return S_OK;
    });
  });
}
