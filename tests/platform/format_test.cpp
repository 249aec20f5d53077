/*
 * Checks printf-style formatting in its UTF-16 and UTF-8 forms, and the bounded StringCchPrintf
 * calls that write into a caller's buffer. The tables run their format calls while the rows are
 * being built, and the loops afterwards only compare results. A format call hands back either text
 * or an error, so success is asserted before the text is read. The mismatch table keeps just the
 * success flag, because there a refusal is the expected outcome.
 */
#include <platform/format.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {

using platform::format;

TEST(Format, Utf16FormsMatchTheTable) {
  const std::u16string wide = u"W\u00e9de";
  const std::string narrow = "n\xc3\xa4rrow";  // UTF-8
  // The text of 1e300 as the C library writes it.
  char c_text[700];
  // 1e300 has 301 digits before the point, so with the point and 300 decimals the text is 602
  // characters plus the NUL, which fits in 700.
  std::snprintf(c_text, sizeof c_text, "%.300f", 1e300);
  // Each row keeps its result: a failed format reports the row's name.
  const struct {
    const char* name;
    Result<std::u16string> got;
    // Numbers are taken at the width of the conversion: 0x100000005 under %d keeps its low 32
    // bits, 5, and -1 under %u is 4294967295. The tie 2.5 rounds to the even 2, and 1.005 is
    // stored slightly below its decimal value, hence 1.00.
    std::u16string want;
  } rows[] = {
      {"%d", format(u"%d", -42), u"-42"},
      {"%d int min", format(u"%d", INT32_MIN), u"-2147483648"},
      {"%d takes 32 bits of a wider value", format(u"%d", int64_t{0x100000005}), u"5"},
      {"%u of a negative", format(u"%u", -1), u"4294967295"},
      {"%ld is 32 bits", format(u"%ld", -7), u"-7"},
      {"%lld", format(u"%lld", int64_t{-9000000000}), u"-9000000000"},
      {"%I64d", format(u"%I64d", int64_t{9000000000}), u"9000000000"},
      {"%x", format(u"%x", 0xBEEFu), u"beef"},
      {"%x of a negative", format(u"%x", -1), u"ffffffff"},
      {"%.4X", format(u"%.4X", 0xABu), u"00AB"},
      {"%04d", format(u"%04d", 7), u"0007"},
      {"%04d negative", format(u"%04d", -7), u"-007"},
      {"%-5d|", format(u"%-5d|", 12), u"12   |"},
      {"%5s", format(u"%5s", u"ab"), u"   ab"},
      {"%+d", format(u"%+d", 3), u"+3"},
      {"%#x", format(u"%#x", 255u), u"0xff"},
      {"%.6f", format(u"%.6f", 3.14159265), u"3.141593"},
      {"%.6f negative", format(u"%.6f", -0.5), u"-0.500000"},
      {"%f default precision", format(u"%f", 2.0), u"2.000000"},
      {"%.0f rounds", format(u"%.0f", 2.5), u"2"},
      {"%.2f", format(u"%.2f", 1.005), u"1.00"},
      {"%e", format(u"%e", 12345.678), u"1.234568e+04"},
      {"%g", format(u"%g", 0.0001), u"0.0001"},
      {"%s wide in wide", format(u"[%s]", wide), u"[W\u00e9de]"},
      {"%ws", format(u"%ws", wide), u"W\u00e9de"},
      {"%S narrow in wide", format(u"%S", narrow), u"n\u00e4rrow"},
      {"%hs", format(u"%hs", "abc"), u"abc"},
      {"%.3s cuts", format(u"%.3s", u"abcdef"), u"abc"},
      {"%c", format(u"%c", u'\u00e9'), u"\u00e9"},
      {"%%", format(u"100%%"), u"100%"},
      {"mixed", format(u"%s:%d:%S:%.6f", u"a", 1, "b", 0.25), u"a:1:b:0.250000"},
      {"null wide", format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
      // A precision turns the zero flag off for integers.
      {"%05.3d", format(u"%05.3d", 7), u"  007"},
      {"%.2s keeps a surrogate pair whole", format(u"%.2s", u"a\U0001F600b"), u"a"},
      {"%.3s takes a whole pair", format(u"%.3s", u"a\U0001F600b"), u"a\U0001F600"},
      {"%.300f longer than any small buffer", format(u"%.300f", 1e300), platform::to_utf16(c_text)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.got) << r.got.error().message;
    // Both sides are turned into UTF-8 so that a mismatch is reported as readable text.
    EXPECT_EQ(platform::to_utf8(*r.got), platform::to_utf8(r.want));
  }
}

TEST(Format, Utf8FormsMatchTheTable) {
  const struct {
    const char* name;
    Result<std::string> got;
    // A string precision counts bytes here: %.2s of "a" and a two-byte character would end inside
    // that character, so only "a" remains. For %.1000f of -0.5 the 5 is the first decimal and 999
    // zeros follow.
    std::string want;
  } rows[] = {
      {"%d", format("%d", 42), "42"},
      {"%s narrow", format("%s", "x\xc3\xa9"), "x\xc3\xa9"},
      {"%S wide in narrow", format("%S", u"\u00e9t\u00e9"), "\xc3\xa9t\xc3\xa9"},
      {"%ws", format("%ws", u"w"), "w"},
      {"%.4X", format("%.4X", 0x1u), "0001"},
      {"%.6f", format("%.6f", 1.0 / 3.0), "0.333333"},
      {"%04d", format("%04d", 42), "0042"},
      {"%u", format("%u", 4000000000u), "4000000000"},
      {"%x", format("%x", 48879), "beef"},
      {"%.2s keeps characters whole", format("%.2s", "a\xc3\xa9"), "a"},
      {"%c", format("%c", 'z'), "z"},
      {"%.1000f", format("%.1000f", -0.5), "-0.5" + std::string(999, '0')},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.got) << r.got.error().message;
    EXPECT_EQ(*r.got, r.want);
  }
}

TEST(Format, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  std::string saved = old ? old : "C";
  // German writes a decimal comma, which must not show up in the output. If that locale is not
  // installed, setlocale returns null and changes nothing, and the second choice is tried.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "C.UTF-8");
  EXPECT_EQ(*format("%.6f", 1.5), "1.500000");
  EXPECT_EQ(*format(u"%.2f", 1234.5), u"1234.50");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, MismatchesAreErrorsNotGuesses) {
  const struct {
    const char* name;
    bool ok;
  } rows[] = {
      {"too few arguments", format(u"%d %d", 1).ok()},
      {"too many arguments", format(u"%d", 1, 2).ok()},
      {"string for %d", format(u"%d", u"x").ok()},
      {"number for %s", format(u"%s", 5).ok()},
      {"number for %f", format(u"%f", 5).ok()},
      {"%n", format(u"%n", 5).ok()},
      {"unknown conversion", format(u"%y", 5).ok()},
      {"lone percent at the end", format(u"50%").ok()},
      {"narrow: string for %x", format("%x", "s").ok()},
      {"%p given a wide string", format(u"%p", u"text").ok()},
      {"%p given a double", format(u"%p", 1.5).ok()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.ok);
  }
  // A refusal also carries a code, which is the same HRESULT a caller of the Windows API would
  // expect for a bad argument.
  auto e = format(u"%s", 5);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().code, E_INVALIDARG);
}

TEST(Format, BoundedPrintfTruncatesAndTerminates) {
  WCHAR buf[6];
  // The size counts the NUL: five characters and the terminator fill the six exactly, which still
  // counts as success.
  EXPECT_EQ(StringCchPrintfW(buf, 6, u"%s-%d", u"ab", 12), S_OK);
  EXPECT_EQ(std::u16string(buf), u"ab-12");
  // "abc-123" needs eight units with its NUL, so the first five are kept and the call reports the
  // cut.
  EXPECT_EQ(StringCchPrintfW(buf, 6, u"%s-%d", u"abc", 123), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buf), u"abc-1");
  EXPECT_EQ(StringCchPrintfW(buf, 6, u"%d", u"bad"), STRSAFE_E_INVALID_PARAMETER);
  // A format error, unlike a cut, leaves an empty string and nothing of the earlier "abc-1".
  EXPECT_EQ(buf[0], 0);
  char nb[4];
  EXPECT_EQ(StringCchPrintfA(nb, 4, "%04d", 5), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(nb, "000");
  // A cut never leaves half a character behind.
  WCHAR pair[4];
  // The pair takes two units, so the full text needs five with its NUL. Three units of room would
  // split the pair, and it is dropped whole.
  EXPECT_EQ(StringCchPrintfW(pair, 4, u"ab%s", u"\U0001F600"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(pair), u"ab");
  char utf8[4];
  EXPECT_EQ(StringCchPrintfA(utf8, 4, "ab%s", "\xc3\xa9"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(utf8, "ab");
}

}  // namespace
