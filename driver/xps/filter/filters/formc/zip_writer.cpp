/*
 * Writes archive entries through an ArchiveWriter that exists only while the archive is open; a
 * null archive_ is the closed state. Both ways of adding an entry begin in open_new_entry, and
 * text is converted and then passed on to WriteBytes. Without an open archive, starting an entry
 * fails, while writing or closing one does nothing and returns S_OK.
 */
#include "zip_writer.h"

#include <platform/codepage.h>

#include <memory>
#include <string>

#include "com_helpers.h"
#include "xd_exception.h"

CXDZipWriter::CXDZipWriter(const WCHAR* archive_name) {
  if (is_empty_text(archive_name)) throw_xd(E_INVALIDARG);
  bstrArchiveName = bstr_or_throw(archive_name);
}

CXDZipWriter::~CXDZipWriter() {
  Close();  // a failure here has nobody left to hear it
}

HRESULT CXDZipWriter::GetArchiveName(BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(bstrArchiveName.get(), bstrArchiveName.length());
  return *out ? S_OK : E_OUTOFMEMORY;
}

BOOL CXDZipWriter::IsOpen() { return archive_ != nullptr; }

HRESULT CXDZipWriter::Open(int mode) {
  // The mode is not looked at when the archive is already open.
  if (archive_) return S_OK;
  return xd_guard([&]() -> HRESULT {
    using Mode = platform::zip::ArchiveWriter::Mode;
    auto opened = platform::zip::ArchiveWriter::open(bstrArchiveName.view(), mode == 1 ? Mode::Create : Mode::Append);
    if (!opened) return E_FAIL;
    archive_ = std::move(*opened);
    return S_OK;
  });
}

HRESULT CXDZipWriter::Close() {
  if (!archive_) return S_OK;
  const bool closed = static_cast<bool>(archive_->close());
  // Dropped even after a failed close, so the failure is reported once and Open can start afresh.
  archive_.reset();
  return closed ? S_OK : E_FAIL;
}

HRESULT CXDZipWriter::open_new_entry(const WCHAR* entry_name) {
  if (!archive_) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    return archive_->begin(platform::wide_to_mb(entry_name, CP_ACP)) ? S_OK : E_FAIL;
  });
}

HRESULT CXDZipWriter::AddEntryFromStream(IPrintReadStream* stream, const WCHAR* entry_name) {
  if (!stream) return E_POINTER;
  if (is_empty_text(entry_name)) return E_INVALIDARG;
  if (const HRESULT hr = open_new_entry(entry_name); FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    auto chunk = std::make_unique_for_overwrite<unsigned char[]>(kChunkSize);
    for (;;) {
      ULONG got = 0;
      BOOL end = FALSE;
      const HRESULT hr = stream->ReadBytes(chunk.get(), kChunkSize, &got, &end);
      if (FAILED(hr)) return hr;
      // A stream that stops short without saying it ended has lost data.
      if (got > kChunkSize || (got < kChunkSize && !end)) return E_FAIL;
      if (got && FAILED(WriteBytes(chunk.get(), got))) return E_FAIL;
      // Only this path closes the entry; a failure above leaves it open with what was written so
      // far.
      if (end) return CloseEntry();
    }
  });
}

HRESULT CXDZipWriter::OpenEntry(const WCHAR* entry_name) {
  if (is_empty_text(entry_name)) return E_INVALIDARG;
  return open_new_entry(entry_name);
}

HRESULT CXDZipWriter::WriteText(const WCHAR* text, int length) {
  if (!text) return E_POINTER;
  // Also keeps a negative length from becoming a huge size in the cast below.
  if (!archive_ || !archive_->entry_open() || length <= 0) return S_OK;
  return xd_guard([&]() -> HRESULT {
    const std::string bytes = platform::wide_to_mb(std::u16string_view(text, static_cast<size_t>(length)), CP_ACP);
    // The text is not empty here, so an empty result means the conversion failed.
    if (bytes.empty()) return E_FAIL;
    return WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()));
  });
}

HRESULT CXDZipWriter::WriteBytes(const void* bytes, ULONG count) {
  if (!bytes) return E_POINTER;
  if (!archive_ || !archive_->entry_open() || count == 0) return S_OK;
  return archive_->write({static_cast<const std::byte*>(bytes), count}) ? S_OK : E_FAIL;
}

HRESULT CXDZipWriter::CloseEntry() {
  if (!archive_) return S_OK;
  return archive_->end() ? S_OK : E_FAIL;
}
