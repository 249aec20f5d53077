/*
 * Converts text between UTF-16 and code pages 1252, 932, 20127 and UTF-8, behind the Win32
 * conversion calls and a few platform helpers. A call first resolves the pseudo code pages to the
 * current ANSI page, then decodes or encodes the whole input into a temporary string. The Win32
 * calls check the page and arguments beforehand, then measure or copy that string; the helpers
 * return it directly and ignore failure. Shared state is the atomic ANSI page and the code page
 * 932 tables, built on first use and constant afterwards.
 */
#include <platform/codepage.h>
#include <platform/text.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <iconv.h>

namespace {

std::atomic<UINT> g_ansi_cp{1252};

// Characters for bytes 0x80 to 0x9F, indexed by byte minus 0x80. The five bytes without a
// character keep their own value (0x81 gives U+0081), so every byte decodes and encodes back
// unchanged.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t cp1252_to_wide(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// Returns -1 when the page has no such character. U+20AC is found at index 0 and gives 0x80, while
// U+0080 is not in the table and gives -1.
int wide_to_cp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  return -1;
}

// Code page 932 tables, built once from the system's converter: a decode
// table for every single byte and every lead/trail pair, and its reverse.
struct Cp932 {
  std::array<char16_t, 256> single{};  // 0 = not a single-byte character
  std::vector<char16_t> pairs;         // (lead << 8 | trail) -> char, 0 = unmapped
  // Holds a single byte as a value up to 0xFF and a pair as lead << 8 | trail. Pairs start at
  // 0x8140, so the value alone tells encode how many bytes to write.
  std::unordered_map<char16_t, uint16_t> reverse;

  // The gap from 0xA0 to 0xDF matters: half-width katakana are single bytes there.
  static bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
  static bool is_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

  bool available = false;  // the system's converter could be opened

  Cp932() : pairs(65536, 0) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    available = true;
    auto decode = [&](const unsigned char* in, size_t n) -> char16_t {
      char inbuf[2];
      std::memcpy(inbuf, in, n);
      char outbuf[8];
      char* ip = inbuf;
      char* op = outbuf;
      size_t il = n, ol = sizeof outbuf;
      // Resets the converter, so a sequence that failed earlier cannot affect this one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Accepts only input consumed whole that gives exactly one UTF-16 unit. A result of two
      // units would not fit a table slot and counts as unmapped.
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || op - outbuf != 2) return 0;
      return static_cast<char16_t>(static_cast<unsigned char>(outbuf[0]) | (static_cast<unsigned char>(outbuf[1]) << 8));
    };
    for (int b = 0; b < 256; ++b) {
      if (is_lead(static_cast<unsigned char>(b))) continue;
      const unsigned char in = static_cast<unsigned char>(b);
      // NUL is set by hand because a 0 from decode means failure.
      const char16_t c = b == 0 ? 0 : decode(&in, 1);
      single[static_cast<size_t>(b)] = c;
      // Singles enter before pairs, and emplace keeps the first entry, so a character with both
      // forms encodes as one byte.
      if (b == 0 || c) reverse.emplace(c, static_cast<uint16_t>(b));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_lead(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!is_trail(static_cast<unsigned char>(trail))) continue;
        const unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        const char16_t c = decode(in, 2);
        if (!c) continue;
        pairs[static_cast<size_t>(lead << 8 | trail)] = c;
        reverse.emplace(c, static_cast<uint16_t>(lead << 8 | trail));  // first code wins
      }
    }
    iconv_close(cd);
  }
};

const Cp932& cp932() {
  // Never deleted, so the tables stay usable while other statics are being destroyed at exit.
  static const Cp932* t = new Cp932;
  return *t;
}

UINT resolve(UINT cp) { return (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP) ? g_ansi_cp.load() : cp; }

// Code page 932 exists only when its tables could be built: empty tables
// would turn every Japanese text into default characters without a word.
bool supported(UINT cp) { return cp == 1252 || cp == CP_UTF8 || cp == 20127 || (cp == 932 && cp932().available); }

// Decodes to UTF-16; false on invalid input when strict.
bool decode(UINT cp, std::string_view in, bool strict, std::u16string& out) {
  // A strict failure can leave the text decoded so far in out; callers must go by the return
  // value.
  out.clear();
  switch (cp) {
    case CP_UTF8:
      if (strict) return platform::utf8_to_utf16_strict(in, out);
      out = platform::to_utf16(in);
      return true;
    case 1252:
      for (char c : in) out.push_back(cp1252_to_wide(static_cast<unsigned char>(c)));
      return true;
    case 20127:
      for (char c : in) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && strict) return false;
        out.push_back(b < 0x80 ? static_cast<char16_t>(b) : u'?');
      }
      return true;
    case 932: {
      const Cp932& t = cp932();
      // mb_to_wide arrives here without asking supported(), so missing tables must be caught
      // again.
      if (!t.available) return false;
      constexpr char16_t kDefault = 0x30FB;
      for (size_t i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (Cp932::is_lead(b)) {
          // The bounds test comes first, as a lead may be the last byte. For 0x82 0xA0 the index
          // is 0x82A0, which gives U+3042 and consumes both bytes.
          const bool has_trail = i + 1 < in.size() && Cp932::is_trail(static_cast<unsigned char>(in[i + 1]));
          const char16_t c = has_trail ? t.pairs[static_cast<size_t>(b << 8 | static_cast<unsigned char>(in[i + 1]))] : 0;
          if (c) {
            out.push_back(c);
            ++i;
            continue;
          }
          if (strict) return false;
          // Without a valid trail only the lead is replaced, and the next byte is read on its own:
          // 0x81 0x20 gives U+30FB and a space.
          out.push_back(kDefault);
          if (has_trail) ++i;  // an unmapped pair is one character
          continue;
        }
        const char16_t c = t.single[b];
        // A table value of 0 means unmapped, except for byte 0, which is a real NUL.
        if (!c && b != 0) {
          if (strict) return false;
          out.push_back(kDefault);
          continue;
        }
        out.push_back(c);
      }
      return true;
    }
  }
  return false;
}

// Encodes from UTF-16; false on invalid input when strict.
bool encode(UINT cp, std::u16string_view in, bool strict, char dflt, std::string& out, bool& used_default) {
  out.clear();
  used_default = false;
  switch (cp) {
    case CP_UTF8:
      if (strict) return platform::utf16_to_utf8_strict(in, out);
      out = platform::to_utf8(in);
      return true;
    case 1252:
    case 20127:
      // Works by UTF-16 unit, so a character outside the basic plane becomes two default
      // characters.
      for (char16_t c : in) {
        int b = cp == 1252 ? wide_to_cp1252(c) : (c < 0x80 ? c : -1);
        if (b < 0) {
          used_default = true;
          out.push_back(dflt);
        } else {
          out.push_back(static_cast<char>(b));
        }
      }
      return true;
    case 932: {
      const Cp932& t = cp932();
      if (!t.available) return false;
      for (char16_t c : in) {
        auto it = t.reverse.find(c);
        if (it == t.reverse.end()) {
          used_default = true;
          out.push_back(dflt);
        } else if (it->second > 0xFF) {
          // The lead goes out first: 0x82A0 is written as 0x82, 0xA0.
          out.push_back(static_cast<char>(it->second >> 8));
          out.push_back(static_cast<char>(it->second & 0xFF));
        } else {
          out.push_back(static_cast<char>(it->second));
        }
      }
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns the number of UTF-16 units, or 0 with the last error set. Arguments are checked before
// flags, and both before any decoding.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dst, int dst_len) {
  const UINT cp = resolve(code_page);
  if (!supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : (MB_ERR_INVALID_CHARS | MB_PRECOMPOSED);
  if (flags & ~allowed) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // A length of -1 takes in the terminator, so "ab" counts as 3; an explicit length adds none.
  const size_t n = src_len == -1 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
  std::u16string out;
  if (!decode(cp, std::string_view(src, n), (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // The measuring call decodes in full too, so invalid input fails here as it would in the copying
  // call.
  if (dst_len == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dst_len)) {
    // The buffer is filled as far as it goes, yet the call still reports failure with 0.
    std::copy_n(out.begin(), dst_len, dst);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), dst);
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dst, int dst_len,
                        LPCSTR default_char, LPBOOL used_default) {
  const UINT cp = resolve(code_page);
  if (!supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!src || src_len == 0 || src_len < -1 || dst_len < 0 || (dst_len > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8) {
    // UTF-8 takes no default character, so a caller passing either pointer is refused.
    if (default_char || used_default) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (flags & ~WC_ERR_INVALID_CHARS) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
  } else if (flags & ~(WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const size_t n = src_len == -1 ? platform::str_len(src) + 1 : static_cast<size_t>(src_len);
  std::string out;
  bool used = false;
  // Only the first byte of default_char is used; a null or empty one means '?'.
  const char dflt = default_char && *default_char ? *default_char : '?';
  if (!encode(cp, std::u16string_view(src, n), (flags & WC_ERR_INVALID_CHARS) != 0, dflt, out, used)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before the size checks, so a measuring call or one with too small a buffer reports it as
  // well.
  if (used_default) *used_default = used ? TRUE : FALSE;
  if (dst_len == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dst_len)) {
    std::copy_n(out.begin(), dst_len, dst);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), dst);
  return static_cast<int>(out.size());
}

UINT GetACP() { return g_ansi_cp.load(); }
BOOL IsValidCodePage(UINT code_page) { return supported(code_page) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT code_page, BYTE byte) {
  if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_THREAD_ACP) code_page = GetACP();
  return code_page == 932 && Cp932::is_lead(byte) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE byte) { return IsDBCSLeadByteEx(CP_ACP, byte); }

namespace platform {

void set_ansi_code_page(UINT code_page) {
  // An unsupported page or UTF-8 is ignored and the old page stays. The pseudo pages are not
  // supported values either, so resolve() always yields a real page from here.
  if (supported(code_page) && code_page != CP_UTF8) g_ansi_cp.store(code_page);
}

std::u16string mb_to_wide(std::string_view text, UINT code_page) {
  std::u16string out;
  // Not strict: bad bytes become default characters. An unsupported page gives an empty string.
  decode(resolve(code_page), text, false, out);
  return out;
}

// Returns how many leading bytes fit in max_bytes without cutting a character in two, assuming the
// text starts on a character boundary.
size_t ansi_prefix_length(std::string_view text, size_t max_bytes, UINT code_page) {
  if (text.size() <= max_bytes) return text.size();
  switch (resolve(code_page)) {
    case 932: {
      // Characters are found from the start: a trail byte can look like a
      // lead or a single byte, so the cut cannot be found walking back.
      size_t end = 0;
      while (end < max_bytes) {
        // For 0x41 0x82 0xA0 and a limit of 2, the first step reaches 1; the pair would end at 3,
        // so 1 is returned.
        const bool pair = Cp932::is_lead(static_cast<unsigned char>(text[end])) && end + 1 < text.size() &&
                          Cp932::is_trail(static_cast<unsigned char>(text[end + 1]));
        const size_t next = end + (pair ? 2 : 1);
        if (next > max_bytes) break;
        end = next;
      }
      return end;
    }
    case CP_UTF8: {
      // text[max_bytes] exists because shorter text has already returned. While the byte at the
      // cut is a continuation byte, the cut moves back: E3 81 82 with a limit of 2 gives 0.
      size_t end = max_bytes;
      while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      return end;
    }
    default: return max_bytes;
  }
}

std::string wide_to_mb(std::u16string_view text, UINT code_page) {
  std::string out;
  bool used;
  // Whether a '?' was substituted is dropped here; a caller who needs to know must use
  // WideCharToMultiByte.
  encode(resolve(code_page), text, false, '?', out, used);
  return out;
}

}  // namespace platform
