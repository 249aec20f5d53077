// Font bytes for font parts: a face of a collection rebuilt as a lone font
// file, lone fonts as they are, directories that run past the font's data
// refused, and subsets that keep the glyph ids of a glyph list.
#include <platform/le.h>
#include <platform/sfnt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "font_bytes.h"
#include "font_fixture.h"
#include "font_holder.h"

namespace {

using font_test::bytes_of;
using testing_support::FontView;

class FontBytes : public font_test::FontTest {};

uint32_t be32(const std::vector<BYTE>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::vector<BYTE> table_of(HDC dc, DWORD tag) {
  const DWORD n = GetFontData(dc, tag, 0, nullptr, 0);
  if (n == GDI_ERROR) return {};
  std::vector<BYTE> out(n);
  EXPECT_EQ(GetFontData(dc, tag, 0, out.data(), n), n);
  return out;
}

TEST_F(FontBytes, CollectionFaceBecomesALoneFontFile) {
  const auto collection = bytes_of(testing_support::fixture_fonts_dir() / "fixture-twin.ttc");
  const struct {
    int32_t style;
    long index;
    const char* style_name;
  } faces[] = {{kFontStyleRegular, 0, "Regular"}, {kFontStyleBold, 1, "Bold"}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.style_name);
    CXDFontHolder holder;
    ASSERT_EQ(holder.CreateFont(u"Fixture Twin", f.style, 12), S_OK);
    std::vector<BYTE> bytes;
    ASSERT_EQ(GetFontBytes(holder.dc(), &bytes), S_OK);

    // The face's own directory, its tables one after the other from the end
    // of the directory, each starting on a 4-byte boundary, the last one
    // ending the file.
    ASSERT_GE(bytes.size(), 12u);
    const size_t count = size_t(bytes[4]) << 8 | bytes[5];
    size_t expected_offset = 12 + 16 * count;
    for (size_t i = 0; i < count; ++i) {
      const size_t record = 12 + 16 * i;
      const uint32_t offset = be32(bytes, record + 8);
      const uint32_t length = be32(bytes, record + 12);
      EXPECT_EQ(offset, expected_offset) << "table " << i;
      EXPECT_EQ(offset % 4, 0u);
      ASSERT_LE(size_t(offset) + length, bytes.size());
      const unsigned char tag_bytes[4] = {bytes[record], bytes[record + 1], bytes[record + 2], bytes[record + 3]};
      const DWORD tag = font_table_tag(tag_bytes);
      const auto table = table_of(holder.dc(), tag);
      EXPECT_TRUE(std::equal(table.begin(), table.end(), bytes.begin() + offset, bytes.begin() + offset + length))
          << "table " << i;
      expected_offset = i + 1 < count ? (size_t(offset) + length + 3) / 4 * 4 : size_t(offset) + length;
    }
    EXPECT_EQ(expected_offset, bytes.size()) << "no padding after the last table";

    auto rebuilt = FontView::open(bytes);
    auto original = FontView::open(collection, f.index);
    ASSERT_TRUE(rebuilt && original);
    EXPECT_EQ(rebuilt->glyph_count(), original->glyph_count());
    EXPECT_EQ(rebuilt->style_name(), f.style_name);
    EXPECT_TRUE(rebuilt->has_outline(rebuilt->glyph_of(U'W')));
  }
  // The two faces differ, so each came from its own directory.
  auto regular = FontView::open(collection, 0);
  auto bold = FontView::open(collection, 1);
  EXPECT_NE(regular->glyph_count(), bold->glyph_count());
}

TEST_F(FontBytes, LoneFontIsTheWholeFile) {
  CXDFontHolder holder;
  ASSERT_EQ(holder.CreateFont(u"Fixture Whole", kFontStyleRegular, 12), S_OK);
  std::vector<BYTE> bytes;
  ASSERT_EQ(GetFontBytes(holder.dc(), &bytes), S_OK);
  EXPECT_EQ(bytes, bytes_of(testing_support::fixture_fonts_dir() / "fixture-whole.ttf"));
}

// A font source over a collection in memory: what GetFontData answers for
// it, with the tables the font really has kept apart from the directory,
// which can claim anything.
struct FakeCollection {
  std::vector<BYTE> file;
  size_t face_offset = 0;
  std::map<DWORD, std::pair<size_t, size_t>> tables;  // tag -> (offset, length) as the font has them
  bool short_reads = false;  // tables give one byte less than asked

  DWORD operator()(DWORD table, DWORD offset, void* buffer, DWORD size) const {
    size_t start = 0;
    size_t length = 0;
    if (table == kCollectionTag) {
      length = file.size();
    } else if (table == 0) {
      start = face_offset;
      length = file.size() - face_offset;
    } else if (auto it = tables.find(table); it != tables.end()) {
      std::tie(start, length) = it->second;
    } else {
      SetLastError(ERROR_NOT_FOUND);
      return GDI_ERROR;
    }
    if (offset > length) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return GDI_ERROR;
    }
    if (!buffer) return static_cast<DWORD>(length - offset);
    size_t n = std::min<size_t>(length - offset, size);
    if (short_reads && table != 0 && table != kCollectionTag && n > 1) n -= 1;
    std::memcpy(buffer, file.data() + start + offset, n);
    return static_cast<DWORD>(n);
  }
};

// A collection of one face: the collection header, the tables ("aaaa" of 5
// bytes and "bbbb" of 8 unless given), then the face's offset table and
// directory, which edit may change or lengthen.
using DirectoryEdit = std::function<void(std::vector<SfntTableRecord>&, SfntOffsetTable&)>;
FakeCollection fake_collection(const DirectoryEdit& edit = {},
                               std::vector<std::pair<std::string, size_t>> tables = {{"aaaa", 5}, {"bbbb", 8}}) {
  FakeCollection f;
  std::vector<SfntTableRecord> records(tables.size());
  size_t at = 16;
  for (size_t i = 0; i < tables.size(); ++i) {
    std::memcpy(records[i].tag, tables[i].first.data(), 4);
    records[i].offset.set(static_cast<uint32_t>(at));
    records[i].length.set(static_cast<uint32_t>(tables[i].second));
    f.tables[font_table_tag(records[i].tag)] = {at, tables[i].second};
    f.file.resize(at, BYTE{0});
    f.file.insert(f.file.end(), tables[i].second, BYTE(tables[i].first[0]));
    at = (f.file.size() + 3) / 4 * 4;
  }
  f.file.resize(at, BYTE{0});
  SfntOffsetTable head{};
  head.sfntVersion.set(0x00010000);
  head.numTables.set(static_cast<uint16_t>(tables.size()));
  if (edit) edit(records, head);
  TtcHeader ttc{};
  std::memcpy(ttc.tag, "ttcf", 4);
  ttc.majorVersion.set(1);
  ttc.numFonts.set(1);
  std::memcpy(f.file.data(), &ttc, sizeof ttc);
  f.face_offset = f.file.size();
  Be<uint32_t> face_at;
  face_at.set(static_cast<uint32_t>(f.face_offset));
  std::memcpy(f.file.data() + sizeof ttc, &face_at, 4);
  const auto* h = reinterpret_cast<const BYTE*>(&head);
  f.file.insert(f.file.end(), h, h + sizeof head);
  const auto* r = reinterpret_cast<const BYTE*>(records.data());
  f.file.insert(f.file.end(), r, r + records.size() * sizeof(SfntTableRecord));
  return f;
}

TEST(FontBytesDirectory, TheFakeCollectionRebuilds) {
  std::vector<BYTE> bytes;
  ASSERT_EQ(GetFontBytes(fake_collection(), &bytes), S_OK);
  ASSERT_EQ(bytes.size(), 12u + 32u + 8u + 8u);
  EXPECT_EQ(be32(bytes, 12 + 8), 44u);
  EXPECT_EQ(be32(bytes, 28 + 8), 52u);
  EXPECT_EQ(std::string(bytes.begin() + 44, bytes.end()), std::string("aaaaa\0\0\0bbbbbbbb", 16));
}

TEST(FontBytesDirectory, DirectoryRunningPastTheFontsDataFails) {
  const struct {
    const char* name;
    FakeCollection source;
    HRESULT expected;
  } cases[] = {
      {"more tables than the face's data holds",
       fake_collection([](auto&, SfntOffsetTable& head) { head.numTables.set(1000); }), E_FAIL},
      {"a table offset past the collection",
       fake_collection([](auto& records, auto&) { records[1].offset.set(0x7FFFFFF0); }), E_FAIL},
      {"a table running past the collection",
       fake_collection([](auto& records, auto&) { records[1].length.set(0xFFFFFFF0); }), E_FAIL},
      {"a table longer than the font has under its tag",
       fake_collection([](auto& records, auto&) { records[0].length.set(7); }), E_FAIL},
      {"one table named again and again",
       fake_collection(
           [](auto& records, SfntOffsetTable& head) {
             for (int i = 0; i < 3; ++i) records.push_back(records[1]);
             head.numTables.set(static_cast<uint16_t>(records.size()));
           },
           {{"aaaa", 5}, {"bbbb", 400}}),
       E_FAIL},
      {"a table the font does not have",
       fake_collection([](auto& records, auto&) { std::memcpy(records[1].tag, "cccc", 4); }),
       HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
      {"a short read",
       [] {
         auto f = fake_collection();
         f.short_reads = true;
         return f;
       }(),
       E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = {1, 2, 3};
    EXPECT_EQ(GetFontBytes(c.source, &bytes), c.expected);
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3})) << "output touched";
  }
}

TEST(FontBytesDirectory, ProbesAndLoneFontsThatGoWrongFail) {
  // A lone font of 64 bytes whose reads stop short after 60.
  auto short_lone = [](DWORD table, DWORD, void* buffer, DWORD size) -> DWORD {
    if (table != 0) {
      SetLastError(ERROR_NOT_FOUND);
      return GDI_ERROR;
    }
    if (!buffer) return 64;
    std::memset(buffer, 0, std::min<DWORD>(size, 60));
    SetLastError(ERROR_READ_FAULT);
    return std::min<DWORD>(size, 60);
  };
  auto not_ttcf = [](DWORD table, DWORD, void* buffer, DWORD size) -> DWORD {
    if (table == kCollectionTag && buffer && size >= 4) {
      std::memcpy(buffer, "OTTO", 4);
      return 4;
    }
    return GDI_ERROR;
  };
  const struct {
    const char* name;
    FontDataSource source;
    HRESULT expected;
  } cases[] = {
      {"a collection table that is no collection header", not_ttcf, E_FAIL},
      {"a lone font read short", short_lone, HRESULT_FROM_WIN32(ERROR_READ_FAULT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes;
    EXPECT_EQ(GetFontBytes(c.source, &bytes), c.expected);
    EXPECT_TRUE(bytes.empty());
  }
}

TEST_F(FontBytes, FaceClaimingATablePastItsFileFails) {
  CXDFontHolder regular;
  ASSERT_EQ(regular.CreateFont(u"Fixture Overlong", kFontStyleRegular, 12), S_OK);
  std::vector<BYTE> bytes;
  EXPECT_EQ(GetFontBytes(regular.dc(), &bytes), S_OK);
  // FreeType clips the bold face's hmtx to the file and loads it; its
  // directory still claims the longer table.
  CXDFontHolder bold;
  ASSERT_EQ(bold.CreateFont(u"Fixture Overlong", kFontStyleBold, 12), S_OK);
  bytes.clear();
  EXPECT_EQ(GetFontBytes(bold.dc(), &bytes), E_FAIL);
  EXPECT_TRUE(bytes.empty());
}

class FontSubset : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    ASSERT_EQ(holder_.CreateFont(u"DejaVu Sans", kFontStyleRegular, 12), S_OK);
    ASSERT_EQ(GetFontBytes(holder_.dc(), &whole_), S_OK);
    view_ = FontView::open(whole_);
    ASSERT_TRUE(view_);
  }
  uint16_t glyph(char32_t c) const { return static_cast<uint16_t>(view_->glyph_of(c)); }

  CXDFontHolder holder_;
  std::vector<BYTE> whole_;
  std::unique_ptr<FontView> view_;
};

TEST_F(FontSubset, KeepsTheIdsOfTheListedGlyphsOnly) {
  const std::vector<uint16_t> listed = {glyph(U'H'), glyph(U'e'), glyph(U'l'), glyph(U'l'), glyph(U'o')};
  FontPackage subset;
  ASSERT_EQ(SubsetFontData(whole_, listed, &subset), S_OK);
  EXPECT_EQ(subset.bytes_written, subset.buffer_size);
  EXPECT_LT(subset.bytes().size(), whole_.size() / 4);
  auto font = FontView::open(subset.bytes());
  ASSERT_TRUE(font);
  EXPECT_GT(font->glyph_count(), *std::max_element(listed.begin(), listed.end()));
  for (uint16_t g : listed) EXPECT_TRUE(font->has_outline(g)) << g;
  for (char32_t c : {U'Z', U'a', U'W'}) EXPECT_FALSE(font->has_outline(glyph(c))) << char(c);
  // The character map still leads to the kept glyphs, under their old ids.
  EXPECT_EQ(font->glyph_of(U'H'), glyph(U'H'));
}

TEST_F(FontSubset, NoGlyphJoinsBecauseASubstitutionReachesIt) {
  // "f" and "i" make the "fi" ligature in the font's layout tables; only the
  // listed glyphs are kept.
  ASSERT_NE(glyph(U'\uFB01'), 0);
  const std::vector<uint16_t> listed = {glyph(U'f'), glyph(U'i')};
  FontPackage subset;
  ASSERT_EQ(SubsetFontData(whole_, listed, &subset), S_OK);
  auto font = FontView::open(subset.bytes());
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->has_outline(glyph(U'f')));
  EXPECT_FALSE(font->has_outline(glyph(U'\uFB01')));
}

TEST_F(FontSubset, ListsOfMoreThan65535UsesKeepEveryGlyph) {
  // Every use of a glyph counts in the list the texts collect; a list longer
  // than a 16-bit count must not lose the glyphs at its end.
  std::vector<uint16_t> listed(70'000, glyph(U'A'));
  listed.push_back(glyph(U'Z'));
  FontPackage subset;
  ASSERT_EQ(SubsetFontData(whole_, listed, &subset), S_OK);
  auto font = FontView::open(subset.bytes());
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->has_outline(glyph(U'A')));
  EXPECT_TRUE(font->has_outline(glyph(U'Z')));
}

TEST_F(FontSubset, MoreDistinctGlyphsThanTheLibraryCanTakeAreRefused) {
  std::vector<uint16_t> listed(65'536);
  for (size_t i = 0; i < listed.size(); ++i) listed[i] = static_cast<uint16_t>(i);
  FontPackage subset;
  EXPECT_EQ(SubsetFontData(whole_, listed, &subset), E_INVALIDARG);
  EXPECT_FALSE(subset.buffer);
}

TEST_F(FontSubset, MissingFontSubsettingLibraryFailsTheSubset) {
  const std::vector<uint16_t> listed = {glyph(U'H')};
  remove_font_subset_library();
  FontPackage subset;
  EXPECT_EQ(SubsetFontData(whole_, listed, &subset), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(subset.buffer);
  restore_font_subset_library();
  EXPECT_EQ(SubsetFontData(whole_, listed, &subset), S_OK);
}

}  // namespace
