#include "zip_writer.h"

#include <platform/codepage.h>

#include <memory>
#include <string>

#include "com_helpers.h"
#include "xd_exception.h"
#include "zip_file_functions.h"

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

BOOL CXDZipWriter::IsOpen() { return bOpen; }

HRESULT CXDZipWriter::Open(int mode) {
  if (bOpen) return S_OK;
  zlib_filefunc64_def functions;
  FillFormZipFileFunctions(&functions);
  archive_ = zipOpen2_64(bstrArchiveName.get(), mode == 1 ? APPEND_STATUS_CREATE : APPEND_STATUS_ADDINZIP, nullptr,
                         &functions);
  if (!archive_) return E_FAIL;
  bOpen = TRUE;
  return S_OK;
}

HRESULT CXDZipWriter::Close() {
  if (!bOpen) return S_OK;
  // minizip frees the archive whatever the outcome, an open entry included.
  const int rc = zipClose(archive_, nullptr);
  archive_ = nullptr;
  bOpen = FALSE;
  bEntryOpen = FALSE;
  return rc == ZIP_OK ? S_OK : E_FAIL;
}

HRESULT CXDZipWriter::open_new_entry(const WCHAR* entry_name) {
  if (!bOpen) return E_FAIL;
  const std::string name = platform::wide_to_mb(entry_name, CP_ACP);
  // All zero: no date (a DOS date of 0x0020 in the headers), no attributes.
  const zip_fileinfo info{};
  // Opening closes an entry still open.
  const int rc = zipOpenNewFileInZip(archive_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION);
  bEntryOpen = rc == ZIP_OK;
  return rc == ZIP_OK ? S_OK : E_FAIL;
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
      if (got && zipWriteInFileInZip(archive_, chunk.get(), got) != ZIP_OK) return E_FAIL;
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
  if (!bEntryOpen || length <= 0) return S_OK;
  return xd_guard([&]() -> HRESULT {
    const std::string bytes = platform::wide_to_mb(std::u16string_view(text, static_cast<size_t>(length)), CP_ACP);
    if (bytes.empty()) return E_FAIL;
    return WriteBytes(bytes.data(), static_cast<ULONG>(bytes.size()));
  });
}

HRESULT CXDZipWriter::WriteBytes(const void* bytes, ULONG count) {
  if (!bytes) return E_POINTER;
  if (!bEntryOpen || count == 0) return S_OK;
  return zipWriteInFileInZip(archive_, bytes, count) == ZIP_OK ? S_OK : E_FAIL;
}

HRESULT CXDZipWriter::CloseEntry() {
  if (!bEntryOpen) return S_OK;
  bEntryOpen = FALSE;
  return zipCloseFileInZip(archive_) == ZIP_OK ? S_OK : E_FAIL;
}
