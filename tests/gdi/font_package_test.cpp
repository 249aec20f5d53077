// Fonts as files: GetFontData on a face of a collection answers as the OS
// does, and the font-subsetting library's CreateFontPackage, reached through
// the loader, makes glyph-list subsets in the caller's buffers and refuses
// every other request with an error code.
#include <platform/files.h>
#include <platform/fontsub.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/sfnt.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "support/fixture_fonts.h"
#include "support/temp_root.h"

namespace {

// Checks what GetFontData returns for a selected face, the vertical metrics worked out from raw
// font bytes, and the subsets and error codes of CreateFontPackage. Expected values are read by
// hand from the big-endian tables of the font files, so they do not depend on the code under test.
// FontFiles sets up the fixture fonts; FontPackage adds the loaded library, its entry point and
// the bytes of one whole font. The package tests put those bytes in a PackageCall, reset the
// shared allocation counter and then run the call.
std::vector<BYTE> file_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}

// Reads four bytes, most significant first, with no range check: the caller must know that at + 3
// is inside the buffer. Widening to uint32_t before the shift keeps a first byte of 0x80 or more
// out of the sign bit of an int.
uint32_t be32(const std::vector<BYTE>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Keeps a font selected in its own memory DC for as long as the object lives. The -16 asks for a
// character height of 16 pixels, which has no bearing on the file bytes that data() returns.
struct SelectedFont {
  UniqueMemDC dc{CreateCompatibleDC(nullptr)};
  UniqueHFont font;
  HGDIOBJ old = nullptr;
  SelectedFont(std::u16string_view face, LONG weight) {
    font = UniqueHFont(CreateFontW(-16, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, std::u16string(face).c_str()));
    old = SelectObject(dc.get(), font.get());
  }
  // Puts the first font back before the members are destroyed, so the created font is no longer
  // selected when its handle is deleted.
  ~SelectedFont() { SelectObject(dc.get(), old); }
  // Asks for the size with a null buffer, then fetches that many bytes. An error in the first call
  // gives an empty vector, so callers see a missing table as no data. Table 0 stands for the font
  // as a whole.
  std::vector<BYTE> data(DWORD table, DWORD offset = 0) const {
    const DWORD n = GetFontData(dc.get(), table, offset, nullptr, 0);
    if (n == GDI_ERROR) return {};
    std::vector<BYTE> out(n);
    EXPECT_EQ(GetFontData(dc.get(), table, offset, out.data(), n), n);
    return out;
  }
};

class FontFiles : public testing_support::RootTest {
 protected:
  void SetUp() override { testing_support::use_fixture_fonts(); }
};

TEST_F(FontFiles, CollectionFaceDataStartsAtItsOwnOffsetTable) {
  const auto file = file_bytes(testing_support::fixture_fonts_dir() / "fixture-twin.ttc");
  ASSERT_EQ(std::memcmp(file.data(), "ttcf", 4), 0);
  const struct {
    LONG weight;
    size_t face;
  } faces[] = {{FW_NORMAL, 0}, {FW_BOLD, 1}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.face);
    SelectedFont font(u"Fixture Twin", f.weight);
    EXPECT_EQ(font.data(kCollectionTag), file) << "ttcf: the collection from its header";
    // The offsets of the faces follow the 12-byte start of the collection header, four bytes each:
    // face 0 has its offset at byte 12, face 1 at byte 16.
    const uint32_t start = be32(file, 12 + 4 * f.face);
    const auto own = font.data(0);
    // The data runs from the face's offset table to the end of the file, so it can take in bytes
    // of other faces too.
    ASSERT_EQ(own.size(), file.size() - start);
    EXPECT_TRUE(std::equal(own.begin(), own.end(), file.begin() + start));
    // An offset counts from the start of the face, not of the file: 4 skips the first four bytes
    // of its offset table.
    EXPECT_EQ(font.data(0, 4), std::vector<BYTE>(file.begin() + start + 4, file.end()));
  }
}

TEST_F(FontFiles, LoneFontHasNoCollectionTable) {
  SelectedFont font(u"Fixture Whole", FW_NORMAL);
  // Cleared first, so that a nonzero code afterwards must come from the failed call.
  SetLastError(0);
  EXPECT_EQ(GetFontData(font.dc.get(), kCollectionTag, 0, nullptr, 0), GDI_ERROR);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(font.data(0), file_bytes(testing_support::fixture_fonts_dir() / "fixture-whole.ttf"));
  // A buffer of no room gets nothing, whatever the table's size.
  BYTE none[1] = {0xAA};
  EXPECT_EQ(GetFontData(font.dc.get(), font_table_tag("head"), 0, none, 0), 0u);
  EXPECT_EQ(none[0], 0xAA);
  SetLastError(0);
  // A head table is 54 bytes long, so offset 55 lies past its end and even the size query fails.
  EXPECT_EQ(GetFontData(font.dc.get(), font_table_tag("head"), 55, nullptr, 0), GDI_ERROR);
  EXPECT_NE(GetLastError(), 0u);
}

// The vertical metrics the font's own tables hold: vmtx advances where the
// font has vertical metrics, the OS/2 typographic figures always; a
// collection's first face; errors for bytes that are no font and glyphs the
// font lacks.
TEST_F(FontFiles, VerticalMetricsComeFromTheFontsOwnTables) {
  // Walks the table directory: the count is at byte 4, the 16-byte records start at byte 12, and
  // each has its table's offset at byte 8. Those offsets count from the start of the file even
  // inside a collection, so the result is used without adding the directory's position.
  auto table = [](const std::vector<BYTE>& font, size_t directory, const char* tag) -> size_t {
    const size_t count = size_t(font[directory + 4]) << 8 | font[directory + 5];
    for (size_t i = 0; i < count; ++i)
      if (std::memcmp(&font[directory + 12 + 16 * i], tag, 4) == 0) return be32(font, directory + 12 + 16 * i + 8);
    ADD_FAILURE() << tag;
    return 0;
  };
  // The cast to int16_t restores the sign, which descenders need: bytes FE 00 read as -512, not
  // 65024.
  auto be16s = [](const std::vector<BYTE>& b, size_t at) { return int(int16_t(b[at] << 8 | b[at + 1])); };
  // Glyph 36 comes twice on purpose: advances must hold one entry per requested position, with
  // duplicates kept.
  const std::vector<uint16_t> glyphs = {3, 36, 71, 36};  // simple glyphs: their own metrics
  struct Case {
    const char* file;
    size_t directory;  // the first face's offset table
    bool vertical;
  };
  for (const Case& c : {Case{"fixture-vertical.ttf", 0, true}, Case{"fixture-whole.ttf", 0, false},
                        Case{"fixture-twin.ttc", 0, false}}) {
    SCOPED_TRACE(c.file);
    const auto font = file_bytes(testing_support::fixture_fonts_dir() / c.file);
    // In a collection the first face's offset table is found through the header; a lone font
    // starts with its own.
    const size_t directory = std::memcmp(font.data(), "ttcf", 4) == 0 ? be32(font, 12) : c.directory;
    platform::VerticalMetrics metrics;
    ASSERT_EQ(platform::font_vertical_metrics(font, glyphs, &metrics), S_OK);
    EXPECT_EQ(metrics.units_per_em, 2048);
    EXPECT_EQ(metrics.has_vertical, c.vertical);
    ASSERT_TRUE(metrics.has_os2);
    const size_t os2 = table(font, directory, "OS/2");
    // Bytes 68 and 70 of the OS/2 table hold the typographic ascender and descender.
    EXPECT_EQ(metrics.typo_ascender, be16s(font, os2 + 68));
    EXPECT_EQ(metrics.typo_descender, be16s(font, os2 + 70));
    ASSERT_EQ(metrics.advances.size(), glyphs.size());
    if (c.vertical)
      for (size_t i = 0; i < glyphs.size(); ++i) {
        // Full vmtx records are four bytes, the advance height and then the top side bearing, so
        // glyph 36 has its advance at byte 144.
        const size_t vmtx = table(font, directory, "vmtx");
        EXPECT_EQ(metrics.advances[i], int(font[vmtx + 4 * glyphs[i]] << 8 | font[vmtx + 4 * glyphs[i] + 1]));
      }
  }
  const auto font = file_bytes(testing_support::fixture_fonts_dir() / "fixture-whole.ttf");
  const std::vector<BYTE> none;
  // 64 bytes hold the 12-byte header and three whole directory records, but break off inside the
  // fourth.
  const std::vector<BYTE> cut(font.begin(), font.begin() + 64);
  // The first glyph is valid, so this shows that one bad glyph fails the whole request.
  const uint16_t past[] = {3, 0xFFFF};
  platform::VerticalMetrics metrics;
  EXPECT_EQ(platform::font_vertical_metrics(none, glyphs, &metrics), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  EXPECT_EQ(platform::font_vertical_metrics(cut, glyphs, &metrics), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  EXPECT_EQ(platform::font_vertical_metrics(font, past, &metrics), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
}

// The caller's routines, counted.
int g_allocations = 0;
// Counts fresh allocations only; counting_reallocate leaves the counter alone. Each run needs the
// counter set to 0 beforehand, as it is shared by the tests.
void* counting_allocate(size_t n) {
  ++g_allocations;
  return std::malloc(n);
}
void* counting_reallocate(void* p, size_t n) { return std::realloc(p, n); }
void counting_free(void* p) { std::free(p); }

// One CreateFontPackage call whose defaults form a valid request for glyphs 36 and 37 once source
// is filled in. A test changes a single field to see how that argument alone is judged.
struct PackageCall {
  std::vector<BYTE> source;
  bool null_source = false;
  // ~0u means the real size of source; any other value, 0 included, is passed as it is.
  ULONG size_override = ~0u;
  bool null_buffer = false;
  USHORT flags = TTFCFP_FLAGS_SUBSET | TTFCFP_FLAGS_GLYPHLIST;
  USHORT ttc_index = 0;
  USHORT format = TTFCFP_SUBSET;
  std::vector<USHORT> keep = {36, 37};
  bool null_keep = false;
  CFP_ALLOCPROC allocate = counting_allocate;

  // The argument order matters to the tests: a refusal is ERR_PARAMETER0 plus the argument's
  // position counted from 0, so flags give 5 and the keep list 11. With null_keep the count still
  // goes through as 2.
  ULONG run(CreateFontPackageProc create, unsigned char** buffer, ULONG* size, ULONG* written) const {
    return create(null_source ? nullptr : source.data(),
                  size_override != ~0u ? size_override : static_cast<ULONG>(source.size()), null_buffer ? nullptr : buffer,
                  size, written, flags, ttc_index, format, 0, 0, TTFCFP_DONT_CARE, null_keep ? nullptr : keep.data(),
                  static_cast<USHORT>(keep.size()), allocate, counting_reallocate, counting_free, nullptr);
  }
};

class FontPackage : public FontFiles {
 protected:
  void SetUp() override {
    // The fixture fonts must be in place before a font is created and read further down.
    FontFiles::SetUp();
    WCHAR dir[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    ASSERT_GT(n, 0u);
    library_ = UniqueHModule(LoadLibraryW((std::u16string(dir, n) + u"\\fontsub.dll").c_str()));
    ASSERT_NE(library_.get(), nullptr);
    create_ = GetProcAddressAs<CreateFontPackageProc>(library_.get(), "CreateFontPackage");
    ASSERT_NE(create_, nullptr);
    // The temporary font and its DC are gone after this line; whole_ keeps its own copy of the
    // bytes.
    whole_ = SelectedFont(u"DejaVu Sans", FW_NORMAL).data(0);
    ASSERT_FALSE(whole_.empty());
  }

  // Keeps the library loaded while create_, which points into it, is in use.
  UniqueHModule library_;
  CreateFontPackageProc create_ = nullptr;
  std::vector<BYTE> whole_;
};

TEST_F(FontPackage, GlyphListSubsetComesInTheCallersBuffer) {
  PackageCall call;
  call.source = whole_;
  unsigned char* buffer = nullptr;
  ULONG size = 0, written = 0;
  g_allocations = 0;
  ASSERT_EQ(call.run(create_, &buffer, &size, &written), 0u);
  EXPECT_EQ(g_allocations, 1);
  ASSERT_NE(buffer, nullptr);
  // The buffer is exactly as large as the package, with no spare room reported.
  EXPECT_EQ(written, size);
  auto font = testing_support::FontView::open(std::span<const BYTE>(buffer, written));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->has_outline(36));
  EXPECT_TRUE(font->has_outline(37));
  // Glyph 38 is not in the keep list, so its outline must be gone.
  EXPECT_FALSE(font->has_outline(38));
  // The buffer came from counting_allocate and so from malloc; it now belongs to the test, which
  // releases it after the last check that reads it.
  counting_free(buffer);
}

TEST_F(FontPackage, OtherRequestsAreRefusedWithNothingAllocated) {
  const auto collection = file_bytes(testing_support::fixture_fonts_dir() / "fixture-twin.ttc");
  const struct {
    const char* name;
    std::function<void(PackageCall&)> change;
    ULONG expected;
  } cases[] = {
      {"null source", [](PackageCall& c) { c.null_source = true; }, ERR_PARAMETER0 + 0},
      {"empty source", [](PackageCall& c) { c.size_override = 0; }, ERR_PARAMETER0 + 1},
      {"null buffer", [](PackageCall& c) { c.null_buffer = true; }, ERR_PARAMETER0 + 2},
      {"subset by characters", [](PackageCall& c) { c.flags = TTFCFP_FLAGS_SUBSET; }, ERR_PARAMETER0 + 5},
      {"compressed", [](PackageCall& c) { c.flags |= TTFCFP_FLAGS_COMPRESS; }, ERR_PARAMETER0 + 5},
      {"a face of a collection", [](PackageCall& c) { c.ttc_index = 1; }, ERR_PARAMETER0 + 6},
      {"subset for merging", [](PackageCall& c) { c.format = TTFCFP_SUBSET1; }, ERR_PARAMETER0 + 7},
      {"delta", [](PackageCall& c) { c.format = TTFCFP_DELTA; }, ERR_PARAMETER0 + 7},
      {"null keep list", [](PackageCall& c) { c.null_keep = true; }, ERR_PARAMETER0 + 11},
      {"no allocate routine", [](PackageCall& c) { c.allocate = nullptr; }, ERR_PARAMETER0 + 13},
      {"a collection without its flag", [&](PackageCall& c) { c.source = collection; }, ERR_FORMAT},
      {"no font", [](PackageCall& c) { c.source.assign(4096, BYTE{0x5A}); }, ERR_FORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackageCall call;
    call.source = whole_;
    // Runs after source is filled in, so that a case can replace the font bytes as well as a flag.
    c.change(call);
    unsigned char* buffer = nullptr;
    ULONG size = 0, written = 0;
    g_allocations = 0;
    EXPECT_EQ(call.run(create_, &buffer, &size, &written), c.expected);
    EXPECT_EQ(g_allocations, 0);
    EXPECT_EQ(buffer, nullptr);
  }
}

}  // namespace
