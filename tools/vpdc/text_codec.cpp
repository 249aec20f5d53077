/*
 * Converts between literal tokens and the bytes or UTF-16 units they stand for. The text decoders
 * walk the token, hand each backslash to escape() and apply their own encoding's rule to the
 * result; the quote functions go the other way and use hex escapes for what cannot stand as
 * itself. The two directions must stay in step, since a form written by a quote function has to
 * decode to the same value. Escapes count only in String tokens; a backslash in a Word is an
 * ordinary character.
 */
#include "text_codec.h"

#include <platform/utf8.h>

namespace vpdc {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One escape at s[i] == '\\'; returns the unit value and whether it was \u.
uint32_t escape(const Token& t, size_t& i, bool& is_u) {
  const std::string& s = t.text;
  const char e = s[i + 1];
  is_u = false;
  auto hex_digits = [&](size_t n) {
    if (i + 2 + n > s.size()) throw CompileError(t.at, std::string("\\") + e + " needs " + std::to_string(n) + " hex digits");
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) {
      const int d = hex_value(s[i + 2 + k]);
      if (d < 0) throw CompileError(t.at, std::string("\\") + e + " needs " + std::to_string(n) + " hex digits");
      v = v * 16 + static_cast<uint32_t>(d);
    }
    i += 2 + n;
    return v;
  };
  switch (e) {
    case '\\': i += 2; return '\\';
    case '"': i += 2; return '"';
    case 'n': i += 2; return '\n';
    case 'r': i += 2; return '\r';
    case 't': i += 2; return '\t';
    // Takes no further digits: \012 is a zero and then the text 12.
    case '0': i += 2; return 0;
    case 'x': return hex_digits(2);
    case 'u': is_u = true; return hex_digits(4);
    default: throw CompileError(t.at, std::string("unknown escape \\") + e);
  }
}

// Decodes one UTF-8 sequence at s[i]; false when it is not valid UTF-8.
bool utf8_next(const std::string& s, size_t& i, uint32_t& cp) {
  size_t len = 0;
  const int32_t c = platform::utf8_decode(s, i, len);
  // i and cp are left alone on failure.
  if (c < 0) return false;
  cp = static_cast<uint32_t>(c);
  i += len;
  return true;
}

void append_utf8(std::string& out, uint32_t cp) { platform::utf8_append(out, cp); }

const char kHex[] = "0123456789ABCDEF";

void append_hex(std::string& out, const char* prefix, uint32_t v, int digits) {
  out += prefix;
  // Highest digit first: 0x1F with 2 digits gives 1 and then F.
  for (int k = digits - 1; k >= 0; --k) out.push_back(kHex[(v >> (4 * k)) & 0xF]);
}

// Escapes shared by every encoding; false when c needs an encoding-specific form.
bool simple_escape(std::string& out, uint32_t c) {
  switch (c) {
    case '\\': out += "\\\\"; return true;
    case '"': out += "\\\""; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return true;
  }
  return false;
}

}  // namespace

std::string decode_ansi(const Token& t) {
  if (t.kind != Token::String && t.kind != Token::Word) throw CompileError(t.at, "expected a text in quotes");
  std::string out;
  const std::string& s = t.text;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\' && t.kind == Token::String) {
      bool u;
      const uint32_t v = escape(t, i, u);
      if (u && v > 0x7F) throw CompileError(t.at, "\\u in an ANSI text: write the byte as \\xHH");
      out.push_back(static_cast<char>(v));
      continue;
    }
    if (static_cast<unsigned char>(s[i]) >= 0x80)
      throw CompileError(t.at, "non-ASCII character in an ANSI text: write it as \\xHH");
    out.push_back(s[i++]);
  }
  return out;
}

std::u16string decode_wide(const Token& t) {
  if (t.kind != Token::String && t.kind != Token::Word) throw CompileError(t.at, "expected a text in quotes");
  std::u16string out;
  const std::string& s = t.text;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\' && t.kind == Token::String) {
      bool u;
      // Each escape gives one unit and pairing is not checked, so a lone surrogate can be
      // expressed.
      out.push_back(static_cast<char16_t>(escape(t, i, u)));
      continue;
    }
    uint32_t cp;
    if (!utf8_next(s, i, cp)) throw CompileError(t.at, "the text is not valid UTF-8");
    // Code points past 0xFFFF become a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string decode_utf8(const Token& t) {
  if (t.kind != Token::String && t.kind != Token::Word) throw CompileError(t.at, "expected a text in quotes");
  std::string out;
  const std::string& s = t.text;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\' && t.kind == Token::String) {
      bool u;
      const uint32_t v = escape(t, i, u);
      if (u) {
        if (v >= 0xD800 && v <= 0xDFFF) throw CompileError(t.at, "\\u of a surrogate in a UTF-8 text");
        append_utf8(out, v);
      } else {
        // \x adds a raw byte even where the result is not valid UTF-8, which lets quote_utf8 keep
        // bytes that do not decode.
        out.push_back(static_cast<char>(v));
      }
      continue;
    }
    const size_t start = i;
    uint32_t cp;
    if (!utf8_next(s, i, cp)) throw CompileError(t.at, "the text is not valid UTF-8");
    out.append(s, start, i - start);
  }
  return out;
}

std::string decode_bytes(const Token& t) {
  if (t.kind != Token::Bytes) throw CompileError(t.at, "expected bytes as x\"...\"");
  std::string out;
  // The high digit waiting for its partner, or -1. Spaces are skipped even inside a pair, so "0 a"
  // reads as 0x0A.
  int pending = -1;
  for (char c : t.text) {
    if (c == ' ') continue;
    const int d = hex_value(c);
    if (d < 0) throw CompileError(t.at, "bytes are hex digit pairs");
    if (pending < 0) {
      pending = d;
    } else {
      out.push_back(static_cast<char>(pending * 16 + d));
      pending = -1;
    }
  }
  // An odd number of digits leaves one waiting.
  if (pending >= 0) throw CompileError(t.at, "bytes are hex digit pairs");
  return out;
}

std::string quote_ansi(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == 0) out += "\\0";
    else if (!simple_escape(out, c)) append_hex(out, "\\x", c, 2);
  }
  return out + "\"";
}

std::string quote_wide(const std::u16string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t c = text[i];
    if (c == 0) { out += "\\0"; continue; }
    if (simple_escape(out, c)) continue;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
      continue;
    }
    if (c < 0xA0 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || c >= 0xFFFE) append_hex(out, "\\u", c, 4);
    else append_utf8(out, c);
  }
  return out + "\"";
}

std::string quote_utf8(const std::string& bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) { out += "\\0"; ++i; continue; }
    if (c < 0x80) {
      if (!simple_escape(out, c)) append_hex(out, "\\x", c, 2);
      ++i;
      continue;
    }
    // Decodes on a copy of the position, because a valid sequence below U+00A0 moves it too but is
    // still escaped byte by byte.
    size_t j = i;
    uint32_t cp;
    if (utf8_next(bytes, j, cp) && cp >= 0xA0) {
      out.append(bytes, i, j - i);
      i = j;
    } else {
      // Escapes one byte and tries again at the next, so U+0085, the bytes C2 85, becomes
      // \xC2\x85.
      append_hex(out, "\\x", c, 2);
      ++i;
    }
  }
  return out + "\"";
}

std::string quote_bytes(const std::string& bytes) {
  std::string out = "x\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(' ');
    append_hex(out, "", static_cast<unsigned char>(bytes[i]), 2);
  }
  return out + "\"";
}

// Accepts only characters that the lexer keeps within one word and that need no escape. A lone x
// is refused because an x directly before a quote starts a bytes literal.
bool is_plain_word(const std::string& s) {
  if (s.empty() || s == "x") return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

}  // namespace vpdc
