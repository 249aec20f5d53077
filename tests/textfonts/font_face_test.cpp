// Font faces: construction and the subset flag from the font's embedding
// rights, the key that decides which faces share a font part, part names, and
// the font part a face writes (a subset, or the whole font when the font
// forbids subsets), obfuscated by the package.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "font_face.h"
#include "font_fixture.h"
#include "xd_exception.h"

namespace {

using font_test::bytes_of;
using testing_support::FontView;

// Folds the constructor's outcome into one HRESULT so the name cases can sit in a table. The face
// lives only until the try block ends. A CXDException yields the code it carries, while an
// exception of another type passes through and fails the test.
HRESULT construct(std::u16string_view name, int32_t style) {
  try {
    CXDFontFace face(name, style, 12);
    return S_OK;
  } catch (const CXDException& e) {
    return e.hr;
  }
}

// A function that returns a value cannot use ASSERT, so a failing GetKey is recorded as a test
// failure and the conversion still runs.
std::string key_of(CXDFontFace& face) {
  Bstr key;
  EXPECT_EQ(face.GetKey(key.put()), S_OK);
  return platform::to_utf8(key.view());
}

// The base fixture supplies the package writer whose consumer makes real parts, so what a face
// writes can be read back from the part itself.
class FontFace : public font_test::PartsTest {
 protected:
  // A new font part of the consumer's.
  ComPtr<IPartFont> new_font_part(ComPtr<IPrintWriteStream>* stream) {
    ComPtr<IPartFont> part;
    EXPECT_EQ(consumer()->GetNewEmptyPart(u"/font.odttf", IID_IPartFont, part.put_void(), stream->put()), S_OK);
    return part;
  }
  // Writes face into a new font part; the part once its stream is closed.
  ComPtr<IPartFont> written(CXDFontFace& face, HRESULT expected = S_OK) {
    ComPtr<IPrintWriteStream> stream;
    auto part = new_font_part(&stream);
    EXPECT_EQ(face.WritePart(part.get(), stream.get()), expected);
    // Closed whether or not the write gave the expected result, and before the caller reads the
    // part's bytes or properties.
    stream->Close();
    return part;
  }
};

TEST_F(FontFace, FontIsCreatedForTheStyleAndSizeInPoints) {
  const struct {
    int32_t style;
    int32_t size;
    // The size in points times 96/72, negated, because a negative lfHeight asks for the character
    // height and not the cell height: 12 gives -16, 36 gives -48, and 10 gives 13.33, which ends
    // as -13.
    LONG height;
    LONG weight;
    BYTE italic;
  } cases[] = {
      {kFontStyleRegular, 12, -16, FW_NORMAL, 0},
      {kFontStyleBold, 36, -48, FW_BOLD, 0},
      {kFontStyleItalic, 9, -12, FW_NORMAL, 1},
      {kFontStyleBoldItalic, 10, -13, FW_BOLD, 1},
      {7, 12, -16, FW_NORMAL, 0},  // an unknown style is regular
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    CXDFontHolder holder;
    // The font the context starts with, kept to compare once the holder has released its own.
    const HGDIOBJ own = GetCurrentObject(holder.dc(), OBJ_FONT);
    ASSERT_EQ(holder.CreateFont(u"DejaVu Sans", c.style, c.size), S_OK);
    // CreateFont also selects the new font into the context; the caller does no selecting.
    ASSERT_EQ(GetCurrentObject(holder.dc(), OBJ_FONT), holder.font());
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(holder.font(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(std::u16string_view(lf.lfFaceName), u"DejaVu Sans");
    // A second font replaces the first; releasing selects the context's own back.
    ASSERT_EQ(holder.CreateFont(u"DejaVu Sans", c.style, c.size), S_OK);
    // One release after two creations must bring the starting font back. It would not if the
    // second CreateFont took the first font for the one to restore.
    holder.ReleaseFont();
    EXPECT_EQ(holder.font(), nullptr);
    EXPECT_EQ(GetCurrentObject(holder.dc(), OBJ_FONT), own);
  }
}

// A LOGFONT face name has room for 32 characters with the terminator, so 31 is the longest name
// accepted and 32 is refused, not cut.
TEST_F(FontFace, ConstructionRefusesEmptyAndOverlongNames) {
  const struct {
    std::u16string name;
    HRESULT expected;
  } cases[] = {
      {u"", E_INVALIDARG},
      {std::u16string(32, u'A'), E_INVALIDARG},
      {std::u16string(31, u'A'), S_OK},
      {u"DejaVu Sans", S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.name));
    EXPECT_EQ(construct(c.name, kFontStyleRegular), c.expected);
  }
}

TEST_F(FontFace, SubsetFlagFollowsTheEmbeddingRights) {
  const struct {
    std::u16string name;
    bool allowed;
  } cases[] = {
      {u"DejaVu Sans", true},
      {u"Fixture Twin", true},
      {u"Fixture Restricted", true},  // restricted embedding, but subsets are not forbidden
      {u"Fixture Whole", false},      // fsType 0x100: no subsets
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.name));
    CXDFontFace face(c.name, kFontStyleRegular, 12);
    // Read straight after construction, with no subset set and nothing written: the flag depends
    // on the font alone.
    EXPECT_EQ(face.subset_allowed(), c.allowed);
  }
}

// The key is the name, the style's number and, for a subset face, the text, joined by underscores:
// bold with "He" gives "DejaVu Sans_1_He". A face written whole leaves the text out, so uses with
// different texts get the same key.
TEST_F(FontFace, KeyCarriesTheSubsetTextOnlyWhenTheFaceIsSubset) {
  const uint16_t glyphs[] = {43, 72};
  const struct {
    std::u16string name;
    int32_t style;
    bool with_glyphs;
    const char* expected;
  } cases[] = {
      {u"DejaVu Sans", kFontStyleBold, false, "DejaVu Sans_1"},
      {u"DejaVu Sans", kFontStyleBold, true, "DejaVu Sans_1_He"},
      {u"DejaVu Sans", kFontStyleRegular, true, "DejaVu Sans_0_He"},
      {u"Fixture Whole", kFontStyleRegular, true, "Fixture Whole_0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    CXDFontFace face(c.name, c.style, 12);
    // The text is passed in every case. In the first case the empty glyph list keeps it out of the
    // key; in the last the glyphs are there, but the font forbids subsets.
    face.SetSubset(u"He", c.with_glyphs ? std::span<const uint16_t>(glyphs) : std::span<const uint16_t>());
    EXPECT_EQ(key_of(face), c.expected);
  }
}

TEST_F(FontFace, PartNamesAreNewGuidsInTheRoot) {
  CXDFontFace face(u"DejaVu Sans", kFontStyleRegular, 12);
  // Upper-case hex digits without braces, directly under the root; regex_match accepts nothing
  // before or after the form.
  const std::regex form("/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.odttf");
  std::set<std::string> names;
  // The same face is asked each time, and the set drops repeats, so three names left at the end
  // mean each call made a new one.
  for (int i = 0; i < 3; ++i) {
    Bstr name;
    ASSERT_EQ(face.MakePartName(name.put()), S_OK);
    const std::string text = platform::to_utf8(name.view());
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    names.insert(text);
  }
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(FontFace, WritesTheSubsetObfuscated) {
  // The bold face of the collection: a subset made from the rebuilt face.
  CXDFontFace face(u"Fixture Twin", kFontStyleBold, 12);
  std::vector<BYTE> whole;
  // Taken from the face's own context, so the glyph ids looked up below are those of the bold face
  // and not of the regular one in the same collection.
  ASSERT_EQ(GetFontBytes(face.dc(), &whole), S_OK);
  auto source = FontView::open(whole);
  ASSERT_TRUE(source);
  const std::vector<uint16_t> glyphs = {static_cast<uint16_t>(source->glyph_of(U'O')),
                                        static_cast<uint16_t>(source->glyph_of(U'k'))};
  face.SetSubset(u"Ok", glyphs);

  auto part = written(face);
  Bstr type;
  EXpsFontOptions options = FONT_OPTION_NORMAL;
  ASSERT_EQ(part->GetFontProperties(type.put(), &options), S_OK);
  EXPECT_EQ(options, FONT_OPTION_OBFUSCATED);
  auto font = FontView::open(bytes_of(part.get()));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->style_name(), "Bold");
  for (uint16_t g : glyphs) EXPECT_TRUE(font->has_outline(g));
  // "W" was not listed, so its missing outline tells a subset from the whole font.
  EXPECT_FALSE(font->has_outline(source->glyph_of(U'W')));
}

TEST_F(FontFace, FaceThatForbidsSubsetsWritesTheWholeFont) {
  CXDFontFace face(u"Fixture Whole", kFontStyleRegular, 12);
  const uint16_t glyphs[] = {43};
  // Accepted without complaint, yet without effect on the part, which must equal the font file
  // byte for byte.
  face.SetSubset(u"H", glyphs);
  auto part = written(face);
  EXPECT_EQ(bytes_of(part.get()), bytes_of(testing_support::fixture_fonts_dir() / "fixture-whole.ttf"));
}

TEST_F(FontFace, WriteRefusesWhatIsNoFontPart) {
  CXDFontFace face(u"DejaVu Sans", kFontStyleRegular, 12);
  ComPtr<IPrintWriteStream> stream;
  ComPtr<IPartResourceDictionary> dictionary;
  // A real part of another kind, so the first refusal below comes from the interface it lacks and
  // not from a null pointer.
  ASSERT_EQ(consumer()->GetNewEmptyPart(u"/d.dict", IID_IPartResourceDictionary, dictionary.put_void(), stream.put()),
            S_OK);
  EXPECT_EQ(face.WritePart(dictionary.get(), stream.get()), E_NOINTERFACE);
  EXPECT_EQ(face.WritePart(nullptr, stream.get()), E_POINTER);
  // The part is of the wrong kind here too, but the null stream decides the result, so pointers
  // are checked before the part is asked for its font interface.
  EXPECT_EQ(face.WritePart(dictionary.get(), nullptr), E_POINTER);
  stream->Close();
}

}  // namespace
