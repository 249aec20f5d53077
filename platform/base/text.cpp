/*
 * Gathers string helpers for UTF-16 and byte strings, with the lstr and Char calls built on them.
 * Case is folded in two ways: for ASCII letters alone, or through a fixed character table that
 * does not depend on the process locale. Comparisons go unit by unit after folding, and when one
 * string is a prefix of the other the shorter sorts first. The lstr calls treat a null source as
 * an empty string.
 */
#include <platform/text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace platform {

size_t str_len(const char16_t* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// Looks at no more than max units, so s needs no NUL within that range.
size_t str_nlen(const char16_t* s, size_t max) {
  size_t n = 0;
  if (s)
    while (n < max && s[n]) ++n;
  return n;
}

namespace {

locale_t utf8_locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // Where C.UTF-8 is not installed, the "C" locale still gives a usable handle. The locale is
    // made once, on first use, and kept for the life of the process.
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

}  // namespace

bool iequals_ascii(std::u16string_view a, std::u16string_view b) { return icompare_ascii(a, b) == 0; }
bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(static_cast<unsigned char>(a[i])) != ascii_lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
int icompare_ascii(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = ascii_lower(a[i]), y = ascii_lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

char16_t to_upper_invariant(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // Half of a surrogate pair is not a character by itself, so characters beyond U+FFFF keep their
  // case.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t u = towupper_l(static_cast<wint_t>(c), utf8_locale());
  // A mapping that does not fit one UTF-16 unit is dropped and the character kept.
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}
char16_t to_lower_invariant(char16_t c) {
  if (c < 0x80) return ascii_lower(c);
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wint_t u = towlower_l(static_cast<wint_t>(c), utf8_locale());
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}
int icompare(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folds to upper case, whereas icompare_ascii folds to lower. The order differs for characters
    // between 'Z' and 'a': '_' sorts after "a" here, but before it there.
    char16_t x = to_upper_invariant(a[i]), y = to_upper_invariant(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
bool iequals(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && icompare(a, b) == 0; }

// The result is a view into s and must not outlive its text. For "  a b " with spaces as chars, b
// is 2 and e is 4, giving the three characters "a b".
std::u16string_view trim(std::u16string_view s, std::u16string_view chars) {
  const size_t b = s.find_first_not_of(chars);
  if (b == std::u16string_view::npos) return {};
  const size_t e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}
std::string_view trim(std::string_view s, std::string_view chars) {
  const size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}

}  // namespace platform

using platform::str_len;

int lstrlenW(LPCWSTR s) { return static_cast<int>(str_len(s)); }
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  std::u16string_view x = a ? a : u"", y = b ? b : u"";
  // Compares code units without regard to locale. The sign alone carries meaning, so it is reduced
  // to -1, 0 or 1.
  int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return platform::icompare(a ? a : u"", b ? b : u""); }
// max includes the NUL: copying "abcdef" with max 4 leaves "abc", and max 1 leaves an empty
// string.
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max) {
  if (!dst || max <= 0) return dst;
  int i = 0;
  if (src)
    for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}
int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::char_traits<char>::length(s)) : 0; }
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  std::string_view x = a ? a : "", y = b ? b : "";
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    // Without the unsigned cast, bytes from 0x80 up could turn negative and then widen to large,
    // wrong values.
    char16_t p = platform::ascii_lower(static_cast<unsigned char>(x[i]));
    char16_t q = platform::ascii_lower(static_cast<unsigned char>(y[i]));
    if (p != q) return p < q ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) {
  if (!dst || max <= 0) return dst;
  int i = 0;
  if (src)
    for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}
LPWSTR CharUpperW(LPWSTR s) {
  if (s)
    for (WCHAR* p = s; *p; ++p) *p = platform::to_upper_invariant(*p);
  return s;
}
LPWSTR CharLowerW(LPWSTR s) {
  if (s)
    for (WCHAR* p = s; *p; ++p) *p = platform::to_lower_invariant(*p);
  return s;
}
