/*
 * Formats printf-style text from typed arguments, as UTF-16 or UTF-8, and copies strings into
 * fixed buffers with a terminator. vformat walks the format once: a conversion is parsed into a
 * Spec, takes the next argument in order and goes out through emit_field, which alone applies the
 * width. A malformed format, a wrong argument kind or a wrong argument count gives an Error
 * instead of partial text. copy_bounded takes such a result and fits it to a buffer, cutting
 * between characters. The StringCch copy and concatenate functions work on plain zero-terminated
 * strings and share one loop.
 */
#include <platform/format.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace platform {

// A null pointer becomes the text "(null)", so a string conversion prints that and has no null to
// handle.
FormatArg::FormatArg(const char16_t* s)
    : kind_(Kind::Str16), s16_(s ? std::u16string_view(s) : std::u16string_view(u"(null)")) {}

namespace {

// One parsed conversion. Width and precision stay -1 when the format gives none, which differs
// from a precision of 0.
struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = -1;
  int precision = -1;
  // Only Short (16 bits) and LongLong (64 bits) change how an integer is read; Long stays at 32
  // bits, as a Windows LONG is.
  enum class Size { Default, Short, Long, LongLong, Wide, Narrow } size = Size::Default;
  char conv = 0;
};

template <class Ch>
Error bad(std::string_view what, size_t pos) {
  return Error{E_INVALIDARG, "format: " + std::string(what) + " at position " + std::to_string(pos)};
}

// Appends ASCII text to either output width.
template <class Out>
void append_ascii(Out& out, std::string_view s) {
  for (char c : s) out.push_back(static_cast<typename Out::value_type>(c));
}

template <class Out>
void pad(Out& out, int n, char c) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<typename Out::value_type>(c));
}

// Width counts output units, so bytes for narrow text and UTF-16 units for wide text. Text longer
// than the width is written whole.
template <class Out>
void emit_field(Out& out, const Spec& sp, std::string_view prefix, const Out& body, bool zero_pad_ok) {
  int len = static_cast<int>(prefix.size() + body.size());
  int fill = sp.width > len ? sp.width - len : 0;
  // Tested first, so '-' wins over '0': zeros on the right would change a number's value.
  if (sp.left) {
    append_ascii(out, prefix);
    out += body;
    pad(out, fill, ' ');
  } else if (sp.zero && zero_pad_ok) {
    // The sign or 0x goes before the zeros: -42 with "%05d" has length 3 and fill 2, giving
    // "-0042".
    append_ascii(out, prefix);
    pad(out, fill, '0');
    out += body;
  } else {
    pad(out, fill, ' ');
    append_ascii(out, prefix);
    out += body;
  }
}

template <class Out>
Out ascii_to(std::string_view s) {
  Out o;
  append_ascii(o, s);
  return o;
}

template <class Out>
void format_integer(Out& out, const Spec& sp, const FormatArg& a) {
  const bool is_signed = sp.conv == 'd' || sp.conv == 'i';
  int bits = 32;
  if (sp.size == Spec::Size::LongLong) bits = 64;
  if (sp.size == Spec::Size::Short) bits = 16;
  std::string prefix;
  uint64_t mag;
  if (is_signed) {
    int64_t v = a.as_signed();
    // Drops the bits above the conversion's size and extends the sign again, so a 64-bit
    // 4294967295 prints as -1 with "%d".
    if (bits == 32) v = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (bits == 16) v = static_cast<int16_t>(static_cast<uint16_t>(v));
    if (v < 0) {
      prefix = "-";
      // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive value
      // does not fit the signed type.
      mag = static_cast<uint64_t>(0) - static_cast<uint64_t>(v);
    } else {
      if (sp.plus) prefix = "+";
      else if (sp.space) prefix = " ";
      mag = static_cast<uint64_t>(v);
    }
  } else {
    mag = a.as_unsigned();
    // Without ll or I64 only the low 32 bits are printed, so 0x100000005 with "%x" gives 5.
    if (bits == 32) mag &= 0xFFFFFFFFu;
    if (bits == 16) mag &= 0xFFFFu;
  }
  int base = 10;
  if (sp.conv == 'x' || sp.conv == 'X') base = 16;
  if (sp.conv == 'o') base = 8;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mag, base);
  (void)ec;  // 32 characters always hold a 64-bit number
  std::string digits(buf, end);
  if (sp.conv == 'X')
    for (auto& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // For integers the precision is the least number of digits: 5 with "%.3d" gives "005". Zero at
  // precision 0 has no digits at all, though its sign and width still apply.
  if (sp.precision >= 0) {
    if (sp.precision == 0 && mag == 0) digits.clear();
    if (static_cast<int>(digits.size()) < sp.precision)
      digits.insert(0, static_cast<size_t>(sp.precision) - digits.size(), '0');
  }
  // Zero gets no prefix. This test also makes digits.front() below valid, since only a zero can
  // have left digits empty.
  if (sp.alt && mag != 0) {
    // Hex and octal are unsigned conversions, so there is no sign before this.
    if (sp.conv == 'x') prefix = "0x";
    if (sp.conv == 'X') prefix = "0X";
    // Octal gets its leading 0 only if the precision has not supplied one: 8 gives "010" with
    // "%#o" but "00010" with "%#.5o".
    if (sp.conv == 'o' && digits.front() != '0') digits = '0' + digits;
  }
  // A given precision turns off zero padding, so 5 with "%08.3d" is five spaces and "005".
  emit_field(out, sp, prefix, ascii_to<Out>(digits), sp.precision < 0);
}

// False when the number cannot be written whole (it never should: the
// buffer holds the widest fixed form at the largest precision a format can ask).
template <class Out>
bool format_double(Out& out, const Spec& sp, double v) {
  std::string prefix;
  // signbit sees the sign of negative zero, which v < 0 would miss; -0.0 prints as "-0.000000". A
  // NaN's own sign is not shown.
  if (std::signbit(v) && !std::isnan(v)) {
    prefix = "-";
    v = -v;
  } else if (sp.plus) {
    prefix = "+";
  } else if (sp.space) {
    prefix = " ";
  }
  const int prec = sp.precision < 0 ? 6 : sp.precision;
  // Lower case here picks the notation; sp.conv keeps the case asked for, which decides the
  // upper-casing of the result.
  char conv = static_cast<char>(std::tolower(static_cast<unsigned char>(sp.conv)));
  if (std::isinf(v) || std::isnan(v)) {
    const char* t = std::isnan(v) ? "nan" : "inf";
    std::string s = t;
    if (std::isupper(static_cast<unsigned char>(sp.conv)))
      for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Zero padding is refused, as "00inf" would be no number; the fill is spaces.
    emit_field(out, sp, prefix, ascii_to<Out>(s), false);
    return true;
  }
  // The integer part of a double has at most 309 digits; the rest is the
  // precision, a point and an exponent.
  std::string buf(static_cast<size_t>(prec) + 400, '\0');
  char* const first = buf.data();
  char* const last = buf.data() + buf.size();
  std::to_chars_result r{};
  if (conv == 'f') {
    r = std::to_chars(first, last, v, std::chars_format::fixed, prec);
  } else if (conv == 'e') {
    r = std::to_chars(first, last, v, std::chars_format::scientific, prec);
  } else {
    // In general notation the precision counts significant digits, and 0 is taken as 1.
    r = std::to_chars(first, last, v, std::chars_format::general, prec == 0 ? 1 : prec);
  }
  if (r.ec != std::errc()) return false;
  buf.resize(static_cast<size_t>(r.ptr - first));
  // With '#' the point stays even without decimals: 3.0 with "%#.0f" gives "3.".
  if (sp.alt && conv == 'f' && prec == 0) buf += '.';
  if (std::isupper(static_cast<unsigned char>(sp.conv)))
    for (auto& c : buf) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  emit_field(out, sp, prefix, ascii_to<Out>(buf), true);
  return true;
}

// A string argument in the width of the output; the other width is converted.
template <class Out>
Out string_arg(const FormatArg& a) {
  // The argument's own kind decides whether to convert, so %s, %S, %ls and %ws all accept either
  // width. The caller has already refused arguments that are no strings.
  if constexpr (std::is_same_v<Out, std::u16string>) {
    return a.kind() == FormatArg::Kind::Str16 ? Out(a.str16()) : to_utf16(a.str8());
  } else {
    return a.kind() == FormatArg::Kind::Str8 ? Out(a.str8()) : to_utf8(a.str16());
  }
}

// How many units of s fit in n without cutting a character in two.
size_t code_point_cut(std::u16string_view s, size_t n) {
  if (n > 0 && n < s.size() && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
  return n;
}
// Steps back while the first unit left out is a UTF-8 continuation byte: cutting a two-byte
// character at n = 1 gives 0.
size_t code_point_cut(std::string_view s, size_t n) {
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

// For strings the precision is the most units kept. A negative one means none was given and leaves
// the text whole.
template <class Out>
void cut_to_precision(Out& s, int precision) {
  if (precision < 0 || static_cast<size_t>(precision) >= s.size()) return;
  s.resize(code_point_cut(std::basic_string_view<typename Out::value_type>(s), static_cast<size_t>(precision)));
}

// Shared by both widths. Errors give the position of the conversion's '%', kept in start.
template <class Ch>
Result<std::basic_string<Ch>> vformat_impl(std::basic_string_view<Ch> fmt, std::span<const FormatArg> args) {
  using Out = std::basic_string<Ch>;
  constexpr bool wide_format = std::is_same_v<Ch, char16_t>;
  Out out;
  size_t next = 0;
  size_t i = 0;
  // Hands out arguments strictly in order; every conversion except %% uses exactly one.
  auto take = [&](size_t pos) -> Result<const FormatArg*> {
    if (next >= args.size()) return bad<Ch>("too few arguments", pos);
    return &args[next++];
  };
  while (i < fmt.size()) {
    Ch c = fmt[i];
    if (c != Ch('%')) {
      out.push_back(c);
      ++i;
      continue;
    }
    const size_t start = i++;
    if (i >= fmt.size()) return bad<Ch>("lone %", start);
    if (fmt[i] == Ch('%')) {
      out.push_back(Ch('%'));
      ++i;
      continue;
    }
    Spec sp;
    // Flags come in any order and may repeat. A leading 0 is consumed here, so "%08d" is the zero
    // flag and then width 8.
    for (; i < fmt.size(); ++i) {
      Ch f = fmt[i];
      if (f == Ch('-')) sp.left = true;
      else if (f == Ch('+')) sp.plus = true;
      else if (f == Ch(' ')) sp.space = true;
      else if (f == Ch('0')) sp.zero = true;
      else if (f == Ch('#')) sp.alt = true;
      else break;
    }
    // Leaves dst alone when there are no digits, so a missing width stays -1. Capping after each
    // digit also keeps v from overflowing on long digit runs.
    auto read_number = [&](int& dst) {
      int v = 0;
      bool any = false;
      while (i < fmt.size() && fmt[i] >= Ch('0') && fmt[i] <= Ch('9')) {
        v = v * 10 + static_cast<int>(fmt[i] - Ch('0'));
        if (v > 4096) v = 4096;  // widths beyond this are never meant
        any = true;
        ++i;
      }
      if (any) dst = v;
      return any;
    };
    read_number(sp.width);
    if (i < fmt.size() && fmt[i] == Ch('.')) {
      ++i;
      // A point without digits means precision 0, so "%.f" equals "%.0f".
      sp.precision = 0;
      read_number(sp.precision);
    }
    if (i < fmt.size()) {
      Ch s = fmt[i];
      if (s == Ch('h')) {
        ++i;
        sp.size = Spec::Size::Short;
        if (i < fmt.size() && fmt[i] == Ch('h')) ++i;
      } else if (s == Ch('l')) {
        ++i;
        sp.size = Spec::Size::Long;
        if (i < fmt.size() && fmt[i] == Ch('l')) {
          ++i;
          sp.size = Spec::Size::LongLong;
        }
      } else if (s == Ch('w')) {
        ++i;
        sp.size = Spec::Size::Wide;
      } else if (s == Ch('I')) {
        if (fmt.substr(i, 3) == std::basic_string_view<Ch>(wide_format ? (const Ch*)u"I64" : (const Ch*)"I64")) {
          i += 3;
          sp.size = Spec::Size::LongLong;
        } else if (fmt.substr(i, 3) == std::basic_string_view<Ch>(wide_format ? (const Ch*)u"I32" : (const Ch*)"I32")) {
          i += 3;
          sp.size = Spec::Size::Long;
        } else {
          return bad<Ch>("unknown size", start);
        }
      }
    }
    if (i >= fmt.size()) return bad<Ch>("incomplete conversion", start);
    const Ch conv = fmt[i++];
    // Must come before the cast to char, which would cut the wide unit 0x0164 to 0x64 and take it
    // for 'd'.
    if (conv > 0x7F) return bad<Ch>("unknown conversion", start);
    sp.conv = static_cast<char>(conv);
    switch (sp.conv) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
        auto a = take(start);
        if (!a) return a.error();
        if ((*a)->kind() != FormatArg::Kind::Signed && (*a)->kind() != FormatArg::Kind::Unsigned)
          return bad<Ch>("integer conversion without an integer argument", start);
        format_integer(out, sp, **a);
        break;
      }
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        auto a = take(start);
        if (!a) return a.error();
        if ((*a)->kind() != FormatArg::Kind::Double)
          return bad<Ch>("floating conversion without a floating argument", start);
        if (!format_double(out, sp, (*a)->as_double())) return bad<Ch>("number too long to format", start);
        break;
      }
      case 'c': case 'C': {
        auto a = take(start);
        if (!a) return a.error();
        if ((*a)->kind() != FormatArg::Kind::Signed && (*a)->kind() != FormatArg::Kind::Unsigned)
          return bad<Ch>("character conversion without a character argument", start);
        Out body;
        const uint64_t cp = (*a)->as_unsigned();
        if constexpr (wide_format) {
          body.push_back(static_cast<Ch>(cp & 0xFFFF));
        } else {
          // Above ASCII the value is taken as one UTF-16 unit and may become two or three bytes;
          // half of a surrogate pair becomes U+FFFD.
          if (cp < 0x80) body.push_back(static_cast<Ch>(cp));
          else body = to_utf8(std::u16string(1, static_cast<char16_t>(cp & 0xFFFF)));
        }
        emit_field(out, sp, "", body, false);
        break;
      }
      case 's': case 'S': {
        auto a = take(start);
        if (!a) return a.error();
        if ((*a)->kind() != FormatArg::Kind::Str8 && (*a)->kind() != FormatArg::Kind::Str16)
          return bad<Ch>("string conversion without a string argument", start);
        Out body = string_arg<Out>(**a);
        cut_to_precision(body, sp.precision);
        emit_field(out, sp, "", body, false);
        break;
      }
      case 'p': {
        auto a = take(start);
        if (!a) return a.error();
        if ((*a)->kind() == FormatArg::Kind::Double || (*a)->kind() == FormatArg::Kind::Str8 ||
            (*a)->kind() == FormatArg::Kind::Str16)
          return bad<Ch>("pointer conversion without a pointer argument", start);
        // Pointers print as 16 upper-case hex digits, 0x1F as 000000000000001F. The copy keeps the
        // width and '-' from the format.
        Spec p = sp;
        p.conv = 'X';
        p.precision = 16;
        p.size = Spec::Size::LongLong;
        format_integer(out, p, **a);
        break;
      }
      case 'n':
        return bad<Ch>("%n is not allowed", start);
      default:
        return bad<Ch>("unknown conversion", start);
    }
  }
  // Leftover arguments are an error too, so the format and its arguments must match exactly.
  if (next != args.size()) return Error{E_INVALIDARG, "format: more arguments than conversions"};
  return out;
}

template <class Ch>
HRESULT copy_bounded_impl(Ch* dst, size_t cch, const Result<std::basic_string<Ch>>& text) {
  if (!dst || cch == 0 || cch > 0x7FFFFFFF) return STRSAFE_E_INVALID_PARAMETER;
  // A failed format still leaves a terminated, empty string in dst.
  if (!text) {
    dst[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  const auto& s = *text;
  // Strictly less, because the terminator needs a unit: "abc" fits in cch 4 but not in 3.
  if (s.size() < cch) {
    std::copy(s.begin(), s.end(), dst);
    dst[s.size()] = 0;
    return S_OK;
  }
  // Keeps as many whole characters as fit beside the terminator; the caller gets both the cut text
  // and the error code.
  const size_t n = code_point_cut(std::basic_string_view<Ch>(s), cch - 1);
  std::copy(s.begin(), s.begin() + static_cast<ptrdiff_t>(n), dst);
  dst[n] = 0;
  return STRSAFE_E_INSUFFICIENT_BUFFER;
}

}  // namespace

Result<std::u16string> vformat(std::u16string_view fmt, std::span<const FormatArg> args) {
  return vformat_impl<char16_t>(fmt, args);
}
Result<std::string> vformat(std::string_view fmt, std::span<const FormatArg> args) {
  return vformat_impl<char>(fmt, args);
}

HRESULT copy_bounded(char16_t* dst, size_t cch, const Result<std::u16string>& text) {
  return copy_bounded_impl(dst, cch, text);
}
HRESULT copy_bounded(char* dst, size_t cch, const Result<std::string>& text) {
  return copy_bounded_impl(dst, cch, text);
}

}  // namespace platform

namespace {
// Writes src from dst[start] on: start is 0 to copy and the present length to append. A null src
// counts as empty.
template <class Ch>
HRESULT cch_copy(Ch* dst, size_t cch, const Ch* src, size_t start) {
  if (!dst || cch == 0 || cch > 0x7FFFFFFF || start >= cch) return STRSAFE_E_INVALID_PARAMETER;
  static const Ch empty[1] = {0};
  if (!src) src = empty;
  size_t i = start;
  // Stops one unit early for the terminator. If src is not at its end by then, text was cut:
  // "abcd" into cch 4 leaves "abc" and reports a short buffer.
  for (; i + 1 < cch && *src; ++i) dst[i] = *src++;
  dst[i] = 0;
  return *src ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}
// Reads at most max units; a result equal to max means no terminator was found.
template <class Ch>
size_t bounded_len(const Ch* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}
}  // namespace

HRESULT StringCchCopyW(WCHAR* dst, size_t cch, LPCWSTR src) { return cch_copy(dst, cch, src, 0); }
HRESULT StringCchCopyA(char* dst, size_t cch, LPCSTR src) { return cch_copy(dst, cch, src, 0); }
HRESULT StringCchCatW(WCHAR* dst, size_t cch, LPCWSTR src) {
  if (!dst) return STRSAFE_E_INVALID_PARAMETER;
  size_t len = bounded_len(dst, cch);
  // Without a terminator within cch there is no end to append at, so dst is left untouched. A cch
  // of 0 fails here too.
  if (len >= cch) return STRSAFE_E_INVALID_PARAMETER;
  return cch_copy(dst, cch, src, len);
}
HRESULT StringCchCatA(char* dst, size_t cch, LPCSTR src) {
  if (!dst) return STRSAFE_E_INVALID_PARAMETER;
  size_t len = bounded_len(dst, cch);
  if (len >= cch) return STRSAFE_E_INVALID_PARAMETER;
  return cch_copy(dst, cch, src, len);
}
HRESULT StringCchLengthW(LPCWSTR s, size_t max, size_t* len) {
  if (!s || max > 0x7FFFFFFF) return STRSAFE_E_INVALID_PARAMETER;
  size_t n = bounded_len(s, max);
  // max includes the terminator's place: "abc" needs max 4. When none is found, *len becomes 0
  // along with the error.
  if (len) *len = n < max ? n : 0;
  return n < max ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}
