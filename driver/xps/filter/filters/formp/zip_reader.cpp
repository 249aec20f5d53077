#include "zip_reader.h"

#include <platform/codepage.h>
#include <platform/xps_package.h>

#include <memory>

#include "com_helpers.h"
#include "part_stream_io.h"
#include "xd_exception.h"
#include "zip_file_functions.h"

namespace {

// The limits of the XPS package reader, so that a form cannot hand the job a
// part the reader of a package would refuse.
bool within_limits(const unz_file_info64& info) {
  const platform::xps::PackageLimits limits;
  if (info.flag & 1) return false;  // encrypted
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return false;
  if (info.compression_method == 0 && info.compressed_size != info.uncompressed_size) return false;
  if (info.uncompressed_size > limits.max_part_bytes) return false;
  if (info.uncompressed_size > limits.ratio_floor &&
      (info.compressed_size == 0 || info.uncompressed_size / info.compressed_size >= limits.max_ratio))
    return false;
  return true;
}

}  // namespace

CXDZipReader::CXDZipReader(const WCHAR* archive_name) {
  if (is_empty_text(archive_name)) throw_xd(E_INVALIDARG);
  bstrArchiveName = bstr_or_throw(archive_name);
}

CXDZipReader::~CXDZipReader() { Close(); }

HRESULT CXDZipReader::Open() {
  if (bOpen) return S_OK;
  zlib_filefunc64_def functions;
  FillFormZipFileFunctions(&functions);
  archive_ = unzOpen2_64(bstrArchiveName.get(), &functions);
  if (!archive_) return E_FAIL;
  bOpen = TRUE;
  return S_OK;
}

HRESULT CXDZipReader::Close() {
  if (!bOpen) return S_OK;
  if (bEntryOpen) unzCloseCurrentFile(archive_);  // the entry is given up either way
  const int rc = unzClose(archive_);
  archive_ = nullptr;
  bOpen = FALSE;
  bEntryOpen = FALSE;
  return rc == UNZ_OK ? S_OK : E_FAIL;
}

HRESULT CXDZipReader::Locate(const WCHAR* name, BOOL* found) {
  if (!found) return E_POINTER;
  *found = FALSE;
  if (is_empty_text(name)) return E_INVALIDARG;
  if (!bOpen) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    if (bEntryOpen) CloseEntry();
    const std::string narrow = platform::wide_to_mb(name, CP_ACP);
    // Compared exactly: the name a page refers to must be the entry read.
    *found = unzLocateFile(archive_, narrow.c_str(), 1) == UNZ_OK;
    return S_OK;
  });
}

HRESULT CXDZipReader::OpenEntry() {
  if (!bOpen) return E_FAIL;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return E_FAIL;
  if (!within_limits(info)) return E_FAIL;
  if (unzOpenCurrentFile(archive_) != UNZ_OK) return E_FAIL;
  bEntryOpen = TRUE;
  return S_OK;
}

HRESULT CXDZipReader::Read(void* buffer, ULONG length, ULONG* count) {
  if (!buffer || !count) return E_POINTER;
  *count = 0;
  if (!bOpen || !bEntryOpen) return E_FAIL;
  const int got = unzReadCurrentFile(archive_, buffer, length);
  if (got < 0) return E_FAIL;
  *count = static_cast<ULONG>(got);
  return S_OK;
}

HRESULT CXDZipReader::CloseEntry() {
  if (!bEntryOpen) return S_OK;
  bEntryOpen = FALSE;
  // minizip checks the checksum here once the entry was read to its end; an
  // entry left part-read is no whole entry either.
  const bool at_end = unzeof(archive_) == 1;
  const int rc = unzCloseCurrentFile(archive_);
  return rc == UNZ_OK && at_end ? S_OK : E_FAIL;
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
  bytes->clear();
  return xd_guard([&] {
    return copy_entry(name, [&](const unsigned char* data, ULONG count) {
      bytes->append(reinterpret_cast<const char*>(data), count);
      return S_OK;
    });
  });
}
