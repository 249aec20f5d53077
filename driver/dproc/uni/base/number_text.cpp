#include "number_text.h"

#include <platform/format.h>

#include <cstdint>
#include <limits>

namespace {

LONG parse_fixed(LPCWSTR text, int places) {
  if (!text) return 0;
  const char16_t* p = text;
  while (*p == u' ') ++p;
  bool negative = false;
  if (*p == u'-') {
    negative = true;
    ++p;
  } else if (*p == u'+') {
    ++p;
  }
  // The magnitude never needs more than one past the 32-bit range: stop
  // growing there so a long run of digits cannot overflow.
  constexpr int64_t kCap = int64_t{1} << 32;
  int64_t whole = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    whole = whole * 10 + (*p - u'0');
    if (whole > kCap) whole = kCap;
  }
  int64_t fraction = 0;
  if (*p == u'.') {
    ++p;
    for (int i = 0; i < places; ++i) {
      fraction *= 10;
      if (*p == u'\0') continue;
      if (*p >= u'0' && *p <= u'9') fraction += *p - u'0';
      ++p;
    }
  } else {
    for (int i = 0; i < places; ++i) fraction *= 10;
  }
  int64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  int64_t magnitude = whole * scale + fraction;  // whole <= 2^32, scale <= 1000: no overflow
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (value < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(value);
}

void format_fixed(LONG value, LPWSTR buffer, size_t size, int places) {
  if (!buffer || size == 0) return;
  // The magnitude in 64 bits: negating the most negative value in 32 bits
  // would overflow.
  const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                       : static_cast<uint64_t>(value);
  uint64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const std::u16string_view fmt = places == 1 ? u"%s%llu.%01llu" : places == 2 ? u"%s%llu.%02llu" : u"%s%llu.%03llu";
  const std::u16string_view sign = value < 0 ? u"-" : u"";
  // Too small a buffer keeps the text's start, as the callers expect.
  (void)StringCchPrintfW(buffer, size, fmt, sign, magnitude / scale, magnitude % scale);
}

}  // namespace

LONG ParseFixed2(LPCWSTR text) { return parse_fixed(text, 2); }
LONG ParseFixed3(LPCWSTR text) { return parse_fixed(text, 3); }
void FormatFixed1(LONG value, LPWSTR buffer, size_t size) { format_fixed(value, buffer, size, 1); }
void FormatFixed2(LONG value, LPWSTR buffer, size_t size) { format_fixed(value, buffer, size, 2); }
void FormatFixed3(LONG value, LPWSTR buffer, size_t size) { format_fixed(value, buffer, size, 3); }
