// Writes into fixed fields cut on whole characters of the field's encoding and
// always leave a NUL; reads stop at the first NUL or the field's end.
#include <platform/codepage.h>
#include <platform/field_text.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Every case writes into a field of `capacity` elements prefilled with a
// mark, so a NUL missing at the end or a byte past the cut left standing shows.
TEST(FieldText, AnsiFieldsCutOnWholeCharactersOfTheCodePage) {
  const struct {
    const char* name;
    UINT code_page;
    std::string text;
    size_t capacity;
    std::string kept;
  } cases[] = {
      {"ASCII cut", 1252, "ABCDEFGH", 5, "ABCD"},
      {"exact fit", 1252, "ABCD", 5, "ABCD"},
      {"empty text", 1252, "", 5, ""},
      {"one-element field", 1252, "A", 1, ""},
      // High bytes of 1252 that look like UTF-8 continuation bytes are whole
      // characters: a UTF-8 cut would drop the "©" before the boundary too.
      {"1252 high bytes", 1252, "ab\xA9\xA9\xA9", 4, "ab\xA9"},
      {"1252 e-acute at the boundary", 1252, "caf\xE9s", 5, "caf\xE9"},
      // "日本" is 93 FA 96 7B: a field of four keeps "日" alone rather than
      // its lead byte 96 without the trail 7B.
      {"932 pair at the boundary", 932, "\x93\xFA\x96\x7B", 4, "\x93\xFA"},
      {"932 pair fits exactly", 932, "\x93\xFA\x96\x7B", 5, "\x93\xFA\x96\x7B"},
      {"932 single byte then pair", 932, "A\x93\xFA", 3, "A"},
      // A trail byte in the ASCII range: cutting after the lead would leave
      // the lead byte of a half character.
      {"932 trail in ASCII range", 932, "A\x83\x41" "B", 3, "A"},
      {"932 half-width katakana is single", 932, "\xB1\xB2\xB3", 3, "\xB1\xB2"},
      {"932 lead before a non-trail byte is one character", 932, "\x81 ", 2, "\x81"},
      {"UTF-8 sequence at the boundary", CP_UTF8, "a\xC3\xA9", 3, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> field(c.capacity, '#');
    const bool whole = platform::copy_to_fixed(std::span<char>(field), c.text, c.code_page);
    EXPECT_EQ(whole, c.kept == c.text);
    EXPECT_EQ(std::string(platform::from_fixed(std::span<const char>(field))), c.kept);
    for (size_t i = c.kept.size(); i < field.size(); ++i) EXPECT_EQ(field[i], '\0') << "at " << i;
  }
}

// The default code page is the ANSI one in use: a ja-JP system cuts by 932.
TEST(FieldText, AnsiFieldsFollowTheAnsiCodePageInUse) {
  char field[4];
  platform::set_ansi_code_page(932);
  EXPECT_FALSE(platform::copy_to_fixed(std::span<char>(field), "\x93\xFA\x96\x7B"));
  EXPECT_EQ(std::string(platform::from_fixed(std::span<const char>(field))), "\x93\xFA");
  platform::set_ansi_code_page(1252);
  EXPECT_FALSE(platform::copy_to_fixed(std::span<char>(field), "\x93\xFA\x96\x7B"));
  EXPECT_EQ(std::string(platform::from_fixed(std::span<const char>(field))), "\x93\xFA\x96");
}

TEST(FieldText, WideFieldsCutByCodeUnitKeepingSurrogatePairs) {
  const struct {
    const char* name;
    std::u16string text;
    size_t capacity;
    std::u16string kept;
  } cases[] = {
      {"ASCII cut", u"ABCDEFGH", 5, u"ABCD"},
      {"exact fit", u"ABCD", 5, u"ABCD"},
      {"empty text", u"", 5, u""},
      {"one-element field", u"A", 1, u""},
      {"pair at the boundary", u"ab\U0001F600", 4, u"ab"},
      {"pair fits exactly", u"ab\U0001F600", 5, u"ab\U0001F600"},
      {"pair before the boundary", u"a\U0001F600bc", 4, u"a\U0001F600"},
      {"CJK text cut by code unit", u"\u65e5\u672c\u8a9e", 3, u"\u65e5\u672c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char16_t> plain(c.capacity, u'#');
    EXPECT_EQ(platform::copy_to_fixed(std::span<char16_t>(plain), c.text), c.kept == c.text);
    EXPECT_EQ(std::u16string(platform::from_fixed(std::span<const char16_t>(plain))), c.kept);
    for (size_t i = c.kept.size(); i < plain.size(); ++i) EXPECT_EQ(plain[i], u'\0') << "at " << i;

    std::vector<Le<char16_t>> stored(c.capacity);
    for (auto& u : stored) u.set(u'#');
    EXPECT_EQ(platform::write_wide_field(stored, c.text), c.kept == c.text);
    EXPECT_EQ(platform::read_wide_field(stored), c.kept);
    for (size_t i = c.kept.size(); i < stored.size(); ++i) EXPECT_EQ(stored[i].get(), u'\0') << "at " << i;
  }
}

// Stored records carry a text at the field's full length, without a NUL; a
// longer text still keeps its surrogate pairs whole.
TEST(FieldText, WholeWideFieldsFillToTheLastElement) {
  Le<char16_t> field[3];
  EXPECT_TRUE(platform::write_whole_wide_field(field, u"abc"));
  EXPECT_EQ(platform::read_wide_field(field), u"abc");
  EXPECT_FALSE(platform::write_whole_wide_field(field, u"ab\U0001F600"));
  EXPECT_EQ(platform::read_wide_field(field), u"ab");
  EXPECT_EQ(field[2].get(), u'\0');
}

// A field read stops at its first NUL or its last element.
TEST(FieldText, ReadsEndAtTheFirstNulOrTheLastElement) {
  const char16_t full[3] = {u'x', u'y', u'z'};
  EXPECT_EQ(platform::from_fixed(std::span<const char16_t>(full)), u"xyz");
  const char inner[5] = {'a', '\0', 'b', 'c', 'd'};
  EXPECT_EQ(platform::from_fixed(std::span<const char>(inner)), "a");
  Le<char16_t> stored[2];
  stored[0].set(u'q');
  stored[1].set(u'r');
  EXPECT_EQ(platform::read_wide_field(stored), u"qr");
}

}  // namespace
