#include "markup_decoder.h"

#include <platform/error_codes.h>
#include <platform/format.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::xml {

namespace {

// The declaration ends at its first '>' (none of its values may hold one).
// A writer that pads it past this many characters is refused rather than
// held back without bound.
constexpr size_t kMaxDeclarationBytes = 4096;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first bytes as characters for the declaration's sake, up to the first
// '>': the ASCII ones as they are, any other as 0x80 (no name or value of a
// declaration holds one).
std::string ascii_view(std::span<const unsigned char> b, MarkupEncoding e) {
  std::string out;
  if (e == MarkupEncoding::Utf8) {
    const void* end = std::memchr(b.data(), '>', b.size());
    const size_t n =
        end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - b.data()) + 1 : b.size();
    out.assign(reinterpret_cast<const char*>(b.data()), n);
    return out;
  }
  const bool big = e == MarkupEncoding::Utf16BE;
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    const unsigned unit = big ? (b[i] << 8) | b[i + 1] : (b[i + 1] << 8) | b[i];
    out.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x80');
    if (unit == '>') break;
  }
  return out;
}

// The value of the declaration's encoding pseudo-attribute; nullopt when it
// names none (or is too broken to say, which the parser then reports).
std::optional<std::string> declared_encoding(std::string_view decl) {
  size_t i = 5;  // past "<?xml"
  for (;;) {
    while (i < decl.size() && is_space(decl[i])) ++i;
    const size_t name = i;
    while (i < decl.size() &&
           ((decl[i] >= 'a' && decl[i] <= 'z') || (decl[i] >= 'A' && decl[i] <= 'Z')))
      ++i;
    if (i == name) return std::nullopt;
    const std::string_view key = decl.substr(name, i - name);
    while (i < decl.size() && is_space(decl[i])) ++i;
    if (i >= decl.size() || decl[i] != '=') return std::nullopt;
    ++i;
    while (i < decl.size() && is_space(decl[i])) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
    const size_t close = decl.find(decl[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (key == "encoding") return std::string(decl.substr(i + 1, close - i - 1));
    i = close + 1;
  }
}

bool is_utf8_name(std::string_view n) {
  return iequals_ascii(n, "UTF-8") || iequals_ascii(n, "UTF8") || iequals_ascii(n, "US-ASCII") ||
         iequals_ascii(n, "ASCII");
}

bool is_utf16_name(std::string_view n) {
  return n.size() >= 5 &&
         (iequals_ascii(n.substr(0, 6), "UTF-16") || iequals_ascii(n.substr(0, 5), "UTF16"));
}

const char* name_of(MarkupEncoding e) {
  switch (e) {
    case MarkupEncoding::Utf8:
      return "UTF-8";
    case MarkupEncoding::Utf16LE:
      return "UTF-16LE";
    case MarkupEncoding::Utf16BE:
      return "UTF-16BE";
  }
  return "";
}

// The declared name as a message shows it: the bytes are not checked yet.
std::string shown(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, 40)) out += c > ' ' && c < 0x7F ? c : '?';
  return name.size() > 40 ? out + "..." : out;
}

// Whether the declared name fits the encoding the bytes are in; an error
// text when not.
std::optional<std::string> mismatch(const std::string& declared, MarkupEncoding actual) {
  if (actual == MarkupEncoding::Utf8) {
    if (is_utf8_name(declared)) return std::nullopt;
    if (is_utf16_name(declared))
      return "the document declares " + shown(declared) +
             " but has no UTF-16 byte-order mark or form";
  } else {
    // "UTF-16" names either order (the mark tells); a name with an order
    // must name the one the bytes are in.
    if (iequals_ascii(declared, "UTF-16") || iequals_ascii(declared, "UTF16") ||
        iequals_ascii(declared, name_of(actual)))
      return std::nullopt;
    if (is_utf8_name(declared) || is_utf16_name(declared))
      return "the document declares " + shown(declared) + " but is in " + name_of(actual);
  }
  return "the encoding \"" + shown(declared) + "\" is not supported (UTF-8 and UTF-16 only)";
}

}  // namespace

void MarkupDecoder::reset() {
  encoding_.reset();
  failed_.reset();
  held_.clear();
  out_.clear();
  carry_.clear();
  offset_ = 0;
  odd_byte_ = -1;
  high_surrogate_ = 0;
  units_ = 0;
}

Error MarkupDecoder::fail(std::string message) {
  failed_ = Error{XML_E_INVALID_ENCODING, std::move(message)};
  return *failed_;
}

Result<std::string_view> MarkupDecoder::feed(std::span<const std::byte> bytes) {
  if (failed_) return *failed_;
  std::span<const unsigned char> b(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size());
  if (encoding_) {
    held_.clear();  // handed out by the call before
    return decode(b);
  }
  // The first bytes are read where they lie; only bytes that cannot tell
  // the encoding yet are kept back.
  if (!held_.empty()) {
    held_.append(reinterpret_cast<const char*>(b.data()), b.size());
    b = {reinterpret_cast<const unsigned char*>(held_.data()), held_.size()};
  }
  auto mark = start(b, false);
  if (!mark) return mark.error();
  if (!*mark) {
    if (held_.empty()) held_.assign(reinterpret_cast<const char*>(b.data()), b.size());
    return std::string_view();
  }
  return decode(b.subspan(**mark));
}

Result<std::string_view> MarkupDecoder::finish() {
  if (failed_) return *failed_;
  std::string_view rest;
  if (!encoding_) {
    const std::span<const unsigned char> b(reinterpret_cast<const unsigned char*>(held_.data()),
                                           held_.size());
    auto mark = start(b, true);
    if (!mark) return mark.error();
    auto r = decode(b.subspan(**mark));
    if (!r) return r;
    rest = *r;
  } else {
    held_.clear();
    out_.clear();
  }
  if (!carry_.empty())
    return fail(format8("invalid UTF-8 at byte %u", static_cast<unsigned>(offset_)));
  if (odd_byte_ >= 0) return fail("UTF-16 input with an odd number of bytes");
  if (high_surrogate_)
    return fail(format8("unpaired surrogate in UTF-16 text at character %u",
                        static_cast<unsigned>(units_ - 1)));
  return rest;
}

Result<std::string_view> MarkupDecoder::decode(std::span<const unsigned char> bytes) {
  if (*encoding_ == MarkupEncoding::Utf8)
    return from_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return from_utf16(bytes);
}

Result<std::optional<size_t>> MarkupDecoder::start(std::span<const unsigned char> bytes,
                                                   bool at_end) {
  const unsigned char* b = bytes.data();
  const size_t n = bytes.size();
  if (n < 4 && !at_end) return std::optional<size_t>();
  auto starts = [&](std::initializer_list<unsigned char> p) {
    return n >= p.size() && std::equal(p.begin(), p.end(), b);
  };
  if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0xFF, 0xFE, 0x00, 0x00}) ||
      starts({0x00, 0x00, 0x00, 0x3C}) || starts({0x3C, 0x00, 0x00, 0x00}))
    return fail("UTF-32 input is not supported");
  MarkupEncoding encoding = MarkupEncoding::Utf8;
  size_t mark = 0;
  if (starts({0xFF, 0xFE})) {
    encoding = MarkupEncoding::Utf16LE;
    mark = 2;
  } else if (starts({0xFE, 0xFF})) {
    encoding = MarkupEncoding::Utf16BE;
    mark = 2;
  } else if (starts({0x3C, 0x00, 0x3F, 0x00})) {
    encoding = MarkupEncoding::Utf16LE;
  } else if (starts({0x00, 0x3C, 0x00, 0x3F})) {
    encoding = MarkupEncoding::Utf16BE;
  } else if (starts({0xEF, 0xBB, 0xBF})) {
    mark = 3;
  }

  // The declaration, if the text starts with one, must be whole before the
  // name it gives can be checked. Only the bytes it may take are looked at.
  const size_t width = encoding == MarkupEncoding::Utf8 ? 1 : 2;
  const std::string head =
      ascii_view(bytes.subspan(mark, std::min(n - mark, kMaxDeclarationBytes * width)), encoding);
  constexpr std::string_view kOpen = "<?xml";
  const bool maybe_declaration =
      head.size() <= kOpen.size() ? kOpen.starts_with(head) : head.starts_with(kOpen);
  if (maybe_declaration && head.size() <= kOpen.size() && !at_end) return std::optional<size_t>();
  if (maybe_declaration && head.size() > kOpen.size() && is_space(head[kOpen.size()])) {
    const size_t end = head.find('>');
    if (end == std::string::npos && !at_end) {
      if (head.size() >= kMaxDeclarationBytes)
        return fail(format8("the XML declaration does not end within its first %u characters",
                            static_cast<unsigned>(kMaxDeclarationBytes)));
      return std::optional<size_t>();
    }
    if (auto declared = declared_encoding(std::string_view(head).substr(0, end)))
      if (auto wrong = mismatch(*declared, encoding)) return fail(std::move(*wrong));
  }
  encoding_ = encoding;
  offset_ = mark;
  return std::optional<size_t>(mark);
}

// The bytes themselves, checked, but for a sequence cut at their end, which
// waits for the next piece. Only a piece that completes such a sequence is
// copied.
Result<std::string_view> MarkupDecoder::from_utf8(std::string_view bytes) {
  std::string_view text = bytes;
  if (!carry_.empty()) {
    out_.assign(carry_);
    out_.append(bytes);
    carry_.clear();
    text = out_;
  }
  size_t i = 0;
  while (i < text.size()) {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    if (i == text.size()) break;
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + need > text.size()) {
      // Cut at the end, if what there is could start a sequence.
      bool cut = lead >= 0xC2 && lead <= 0xF4;
      for (size_t k = i + 1; k < text.size(); ++k)
        cut = cut && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
      if (cut) {
        carry_.assign(text.substr(i));
        offset_ += i;
        return text.substr(0, i);
      }
    }
    size_t len = 0;
    if (utf8_decode(text, i, len) < 0)
      return fail(format8("invalid UTF-8 at byte %u", static_cast<unsigned>(offset_ + i)));
    i += len;
  }
  offset_ += text.size();
  return text;
}

Result<std::string_view> MarkupDecoder::from_utf16(std::span<const unsigned char> b) {
  const bool big = *encoding_ == MarkupEncoding::Utf16BE;
  // Three bytes at most for each two.
  out_.resize(b.size() + b.size() / 2 + 8);
  char* o = out_.data();
  size_t i = 0;
  auto unit_of = [big](unsigned first, unsigned second) -> char16_t {
    return static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
  };
  auto put = [&](char16_t u) -> bool {
    if (high_surrogate_) {
      if (u < 0xDC00 || u > 0xDFFF) return false;
      const uint32_t cp = 0x10000 + ((uint32_t(high_surrogate_) - 0xD800) << 10) + (u - 0xDC00);
      high_surrogate_ = 0;
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (u < 0x80) {
      *o++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | (u >> 6));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      high_surrogate_ = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    } else {
      *o++ = static_cast<char>(0xE0 | (u >> 12));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    ++units_;
    return true;
  };
  auto unpaired = [&] {
    // The pair's first unit when it lacks its second, else this unit.
    const uint64_t at = high_surrogate_ ? units_ - 1 : units_;
    return fail(
        format8("unpaired surrogate in UTF-16 text at character %u", static_cast<unsigned>(at)));
  };
  if (odd_byte_ >= 0 && !b.empty()) {
    if (!put(unit_of(static_cast<unsigned>(odd_byte_), b[0]))) return unpaired();
    odd_byte_ = -1;
    i = 1;
  }
  // Runs of ASCII go four units at a time: no unit with a bit above 0x7F
  // (the masks read the bytes in the host's little-endian order).
  static_assert(std::endian::native == std::endian::little);
  const uint64_t non_ascii = big ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
  for (; i + 1 < b.size(); i += 2) {
    if (!high_surrogate_) {
      for (uint64_t word; i + 8 <= b.size(); i += 8) {
        std::memcpy(&word, b.data() + i, 8);
        if (word & non_ascii) break;
        for (size_t k = 0; k < 4; ++k) *o++ = static_cast<char>(b[i + 2 * k + (big ? 1 : 0)]);
        units_ += 4;
      }
      if (i + 1 >= b.size()) break;
    }
    const char16_t u = unit_of(b[i], b[i + 1]);
    if (u < 0x80 && !high_surrogate_) {
      *o++ = static_cast<char>(u);
      ++units_;
    } else if (!put(u)) {
      return unpaired();
    }
  }
  if (i < b.size()) odd_byte_ = b[i];
  out_.resize(static_cast<size_t>(o - out_.data()));
  return std::string_view(out_);
}

}  // namespace platform::xml
