/*
 * Checks the conversions between byte strings and UTF-16, for code pages 1252, 932 and UTF-8, and
 * the setting that picks the ANSI code page. Most tests go through to_wide and to_mb, which ask
 * for the length first, then convert into a buffer of exactly that size. The ANSI code page is
 * shared by the whole process, so tests that change it end by setting 1252 again. One test makes
 * the program's own iconv_open refuse an encoding, in a child process.
 */
#include <platform/codepage.h>
#include <platform/locale.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <iconv.h>

// The converter library as seen by the platform: the test program's own
// iconv_open comes first and can refuse one source encoding.
namespace {
// Null lets every call through. It is set only in the death test's child process, so the other
// tests keep a working converter.
const char* g_fail_iconv_open_from = nullptr;
}  // namespace

// Refuses the way the real function does, with EINVAL and a result of -1. The name must match
// exactly, including case.
extern "C" iconv_t iconv_open(const char* to, const char* from) {
  if (g_fail_iconv_open_from && from && std::strcmp(from, g_fail_iconv_open_from) == 0) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  using Open = iconv_t (*)(const char*, const char*);
  // RTLD_NEXT skips this definition and finds the library's; calling iconv_open by name here would
  // recurse. The lookup is done once.
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  return next(to, from);
}

namespace {

// Passes the length explicitly, so no NUL is counted in the result. An empty string also gives
// "<fail>", because a count of zero is treated as failure.
std::u16string to_wide(UINT cp, const std::string& s, DWORD flags = 0, DWORD* err = nullptr) {
  const int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
  // Read before anything else can change it; the second conversion below could set an error of its
  // own.
  if (err) *err = GetLastError();
  if (n <= 0) return u"<fail>";
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n), n);
  return out;
}

// For CP_UTF8 the used-default pointer must be null, or the call fails, so *used comes back false
// there. On failure *used is left untouched.
std::string to_mb(UINT cp, const std::u16string& s, bool* used = nullptr) {
  BOOL u = FALSE;
  const int n = WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr,
                                    cp == CP_UTF8 ? nullptr : &u);
  if (n <= 0) return "<fail>";
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                                cp == CP_UTF8 ? nullptr : &u),
            n);
  if (used) *used = u != FALSE;
  return out;
}

TEST(CodePage, Cp1252RoundTripsEveryByte) {
  std::string all;
  // Starts at 1, so byte b sits at index b - 1: the euro's 0x80 is at index 127.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string w = to_wide(1252, all, MB_ERR_INVALID_CHARS);
  ASSERT_EQ(w.size(), all.size());
  EXPECT_EQ(w[0x80 - 1], u'\u20ac');  // euro sign
  EXPECT_EQ(w[0x81 - 1], u'\u0081');  // the unassigned bytes map to C1 controls
  EXPECT_EQ(w[0x9F - 1], u'\u0178');
  EXPECT_EQ(w[0xE9 - 1], u'\u00e9');
  // Starts true, so the check below passes only if to_mb really stored false.
  bool used = true;
  EXPECT_EQ(to_mb(1252, w, &used), all);
  EXPECT_FALSE(used);
}

TEST(CodePage, Cp1252UnmappableBecomesTheDefaultCharacter) {
  bool used = false;
  EXPECT_EQ(to_mb(1252, u"a\u3042b", &used), "a?b");
  EXPECT_TRUE(used);
  BOOL u = FALSE;
  char out[8];
  const int n = WideCharToMultiByte(1252, 0, u"\u3042", 1, out, 8, "#", &u);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out[0], '#');
  EXPECT_TRUE(u);
}

TEST(CodePage, Cp932RoundTripsJapaneseText) {
  const std::u16string text = u"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8 ABC \uff71\uff72";  // kanji, katakana, half-width kana
  const std::string sjis = to_mb(932, text);
  EXPECT_EQ(sjis.substr(0, 2), std::string("\x93\xfa"));  // the first character's code
  EXPECT_EQ(to_wide(932, sjis, MB_ERR_INVALID_CHARS), text);
}

TEST(CodePage, Cp932InvalidBytes) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string lenient;  // without MB_ERR_INVALID_CHARS: the code page's default character
  } bad[] = {
      {"lead byte at the end", std::string("A\x82"), u"A\u30fb"},
      {"lead byte before a non-trail byte", std::string("\x82\x20"), u"\u30fb "},
      // An unmapped pair is one character, not two.
      {"unassigned pair", std::string("\x85\x40"), u"\u30fb"},
      {"unassigned pair between text", std::string("a\x85\x40z"), u"a\u30fbz"},
  };
  // Each input runs twice: strict, where it must fail as a whole, then lenient. In 82 20 the space
  // is no trail byte, so only the lead is replaced and the space survives.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    DWORD err = 0;
    EXPECT_EQ(to_wide(932, c.bytes, MB_ERR_INVALID_CHARS, &err), u"<fail>");
    EXPECT_EQ(err, ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(to_wide(932, c.bytes), c.lenient);
  }
}

TEST(CodePage, Cp932WithoutTheSystemConverterIsNoCodePage) {
  // A fresh process, so that the tables are built while the converter is missing.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style runs the test program again for the child instead of only forking, so no
  // tables built by earlier tests are inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed expectation in the child would not reach the parent, so the three checks are folded
  // into the exit code.
  EXPECT_EXIT(
      {
        g_fail_iconv_open_from = "CP932";
        const bool refused = to_wide(932, "\x93\xfa") == u"<fail>" && GetLastError() == ERROR_INVALID_PARAMETER;
        const bool not_valid = !IsValidCodePage(932);
        const bool others_work = to_wide(1252, "\x80") == u"\u20ac";
        std::exit(refused && not_valid && others_work ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // The style is a global flag, so later death tests would otherwise inherit it.
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(CodePage, Utf8InvalidInput) {
  DWORD err = 0;
  // The literal is split because \xffb would be read as one hex escape.
  EXPECT_EQ(to_wide(CP_UTF8, "a\xff" "b", MB_ERR_INVALID_CHARS, &err), u"<fail>");
  EXPECT_EQ(err, ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(to_wide(CP_UTF8, "a\xff" "b"), u"a\ufffdb");
  EXPECT_EQ(to_wide(CP_UTF8, "\xe3\x81"), u"\ufffd");  // cut short
  // A lone surrogate has no UTF-8 form.
  const char16_t lone[] = {u'x', 0xD800, u'y'};
  char out[16];
  // Clears the same error code left by the strict conversion above, which would otherwise satisfy
  // the check.
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // One byte for x, three for U+FFFD and one for y make 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, out, 16, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(out, 5), "x\xef\xbf\xbdy");
  // UTF-8 takes no default character.
  BOOL used;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", 1, out, 16, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, LengthsAndBuffers) {
  // -1 counts the NUL.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  // Two elements are too few for the four that "abc" and its NUL need.
  WCHAR w[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(CodePage, AnsiCodePageIsASetting) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(to_wide(CP_ACP, "\x80"), u"\u20ac");
  platform::set_ansi_code_page(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(to_wide(CP_ACP, "\x93\xfa"), u"\u65e5");
  platform::set_ansi_code_page(1252);
}

// A user locale brings its ANSI code page: Japanese for ja-JP, Western for
// the others; a locale the platform does not know changes neither.
TEST(CodePage, TheUserLocaleBringsItsAnsiCodePage) {
  // 0x0411 comes twice, so the switch to 932 is tested from 1252 as well as from the starting
  // state.
  const struct {
    LCID locale;
    UINT code_page;
  } cases[] = {{0x0411, 932}, {0x0809, 1252}, {0x0411, 932}, {0x0407, 1252}, {0x040C, 1252}, {0x0409, 1252}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_TRUE(platform::set_user_locale(c.locale));
    EXPECT_EQ(GetACP(), c.code_page);
    char16_t text[8] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 8), 0);
    EXPECT_EQ(std::u16string(text), std::u16string(c.code_page == 932 ? u"932" : u"1252"));
  }
  ASSERT_TRUE(platform::set_user_locale(0x0411));
  // Tried while 932 is in use, so a refusal that fell back to 1252 would show.
  EXPECT_FALSE(platform::set_user_locale(0x1234));
  EXPECT_EQ(GetACP(), 932u);
  ASSERT_TRUE(platform::set_user_locale(0x0409));
  EXPECT_EQ(GetACP(), 1252u);
}

}  // namespace
