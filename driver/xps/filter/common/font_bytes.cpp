#include "font_bytes.h"

#include <platform/files.h>
#include <platform/fontsub.h>
#include <platform/loader.h>
#include <platform/result.h>
#include <platform/sfnt.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "xd_exception.h"

namespace {

// Rec copied from offset of data, or nothing when it would run past the end.
template <class Rec>
std::optional<Rec> read_record(std::span<const BYTE> data, size_t offset) {
  static_assert(std::is_trivially_copyable_v<Rec> && alignof(Rec) == 1);
  if (offset > data.size() || data.size() - offset < sizeof(Rec)) return std::nullopt;
  Rec r;
  std::memcpy(&r, data.data() + offset, sizeof r);
  return r;
}

// Exactly size bytes of table at offset into buffer; fewer is E_FAIL.
HRESULT read_exactly(const FontDataSource& source, DWORD table, DWORD offset, BYTE* buffer, DWORD size) {
  const DWORD got = source(table, offset, buffer, size);
  if (got == GDI_ERROR) return last_error_hresult();
  return got == size ? S_OK : E_FAIL;
}

// The size of a table, or the face's data for table 0.
HRESULT table_size(const FontDataSource& source, DWORD table, DWORD* size) {
  const DWORD n = source(table, 0, nullptr, 0);
  if (n == GDI_ERROR) return last_error_hresult();
  *size = n;
  return S_OK;
}

HRESULT whole_font(const FontDataSource& source, std::vector<BYTE>* out) {
  DWORD size = 0;
  if (const HRESULT hr = table_size(source, 0, &size); FAILED(hr)) return hr;
  std::vector<BYTE> bytes(size);
  const DWORD got = source(0, 0, bytes.data(), size);
  if (got != size) return last_error_hresult();
  *out = std::move(bytes);
  return S_OK;
}

constexpr size_t pad4(size_t n) { return (n + 3) / 4 * 4; }

// One face of a collection as a lone font file. The face's directory is the
// one thing read from the file as it lies, so every count, offset and length
// in it is checked before it sizes or places anything.
HRESULT collection_face(const FontDataSource& source, std::vector<BYTE>* out) {
  DWORD face_size = 0;
  DWORD collection_size = 0;
  if (HRESULT hr = table_size(source, 0, &face_size); FAILED(hr)) return hr;
  if (HRESULT hr = table_size(source, kCollectionTag, &collection_size); FAILED(hr)) return hr;

  BYTE count_bytes[2];
  if (HRESULT hr = read_exactly(source, 0, offsetof(SfntOffsetTable, numTables), count_bytes, 2); FAILED(hr))
    return hr;
  const size_t count = size_t(count_bytes[0]) << 8 | count_bytes[1];
  const size_t header_size = sizeof(SfntOffsetTable) + count * sizeof(SfntTableRecord);

  // A directory that names more tables than the face's data holds ends in a
  // short read.
  std::vector<BYTE> header(header_size);
  if (HRESULT hr = read_exactly(source, 0, 0, header.data(), static_cast<DWORD>(header_size)); FAILED(hr)) return hr;

  // Each table lies inside the collection, and the face's tables, which
  // never overlap, cannot add up to more than the collection holds: the
  // buffer below is never larger than the file it comes from. A table that
  // is shorter under its tag than the directory says ends in a short read.
  std::vector<SfntTableRecord> records;
  records.reserve(count);
  size_t table_bytes = 0;
  size_t total = header_size;
  for (size_t i = 0; i < count; ++i) {
    const auto record = read_record<SfntTableRecord>(header, sizeof(SfntOffsetTable) + i * sizeof(SfntTableRecord));
    if (!record) return E_FAIL;
    const uint32_t offset = record->offset.get();
    const uint32_t length = record->length.get();
    if (offset > collection_size || length > collection_size - offset) return E_FAIL;
    table_bytes += length;
    if (table_bytes > collection_size) return E_FAIL;
    total += i + 1 < count ? pad4(length) : length;
    records.push_back(*record);
  }

  std::vector<BYTE> bytes(total, BYTE{0});
  std::memcpy(bytes.data(), header.data(), header_size);
  size_t at = header_size;
  for (size_t i = 0; i < count; ++i) {
    SfntTableRecord record = records[i];
    record.offset.set(static_cast<uint32_t>(at));
    std::memcpy(bytes.data() + sizeof(SfntOffsetTable) + i * sizeof(SfntTableRecord), &record, sizeof record);
    const uint32_t length = record.length.get();
    if (HRESULT hr = read_exactly(source, font_table_tag(record.tag), 0, bytes.data() + at, length); FAILED(hr))
      return hr;
    // The zero bytes between tables are already there.
    at += i + 1 < count ? pad4(length) : length;
  }
  *out = std::move(bytes);
  return S_OK;
}

// The font-subsetting library, bound for one subset.
struct FontSubsetLibrary {
  UniqueHModule module;
  CreateFontPackageProc create_font_package = nullptr;

  static HRESULT load(FontSubsetLibrary* out) {
    WCHAR folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0) return last_error_hresult();
    if (n >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::u16string path(folder, n);
    path += u"\\fontsub.dll";
    if (path.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    FontSubsetLibrary lib;
    lib.module = UniqueHModule(LoadLibraryW(path.c_str()));
    if (!lib.module.get()) return last_error_hresult();
    lib.create_font_package = GetProcAddressAs<CreateFontPackageProc>(lib.module.get(), "CreateFontPackage");
    if (!lib.create_font_package) return last_error_hresult();
    *out = std::move(lib);
    return S_OK;
  }
};

// The routines the library allocates the subset with; FontPackage frees it
// with the matching one.
void* allocate(size_t n) { return std::malloc(n); }
void* reallocate(void* p, size_t n) { return std::realloc(p, n); }
void release(void* p) { std::free(p); }

}  // namespace

HRESULT GetFontBytes(const FontDataSource& source, std::vector<BYTE>* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    BYTE tag[4];
    const DWORD got = source(kCollectionTag, 0, tag, sizeof tag);
    if (got == GDI_ERROR) return whole_font(source, out);
    if (got != sizeof tag || std::memcmp(tag, "ttcf", 4) != 0) return E_FAIL;
    return collection_face(source, out);
  });
}

HRESULT GetFontBytes(HDC dc, std::vector<BYTE>* out) {
  return GetFontBytes([dc](DWORD table, DWORD offset, void* buffer, DWORD size) {
    return GetFontData(dc, table, offset, buffer, size);
  }, out);
}

HRESULT SubsetFontData(std::span<const BYTE> font, std::span<const uint16_t> glyphs, FontPackage* out) {
  if (!out) return E_POINTER;
  if (font.size() > 0xFFFFFFFFu) return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    // The library takes its keep list's length as a 16-bit count: a list
    // with every use of a glyph, as texts collect them, could pass 65,535
    // and lose glyphs to the cut. The set of glyphs is what it keeps.
    std::vector<USHORT> keep(glyphs.begin(), glyphs.end());
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    if (keep.size() > 0xFFFF) return E_INVALIDARG;
    FontSubsetLibrary lib;
    if (HRESULT hr = FontSubsetLibrary::load(&lib); FAILED(hr)) return hr;
    unsigned char* buffer = nullptr;
    ULONG buffer_size = 0;
    ULONG written = 0;
    const ULONG rc = lib.create_font_package(
        font.data(), static_cast<ULONG>(font.size()), &buffer, &buffer_size, &written,
        TTFCFP_FLAGS_SUBSET | TTFCFP_FLAGS_GLYPHLIST, 0, TTFCFP_SUBSET, 0, 0, TTFCFP_DONT_CARE, keep.data(),
        static_cast<USHORT>(keep.size()), allocate, reallocate, release, nullptr);
    FontPackage package;
    package.buffer.reset(buffer);
    if (rc != 0 || written > buffer_size) return E_FAIL;
    package.buffer_size = buffer_size;
    package.bytes_written = written;
    *out = std::move(package);
    return S_OK;
  });
}
