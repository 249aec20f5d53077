// What reaches libxml2: UTF-8 text only, checked strictly first, so that
// encoding errors get one clear message and the attribute-order scanner and
// the parser read the same bytes. Also the stream reads and writes of
// documents.

#include <platform/format.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstring>

#include "xml_internal.h"

namespace platform::xml::detail {

namespace {

Error encoding_error(std::string message) {
  return Error{XML_E_INVALID_ENCODING, "xml: " + std::move(message)};
}

// Offset of the first byte that is not part of well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or npos.
size_t find_invalid_utf8(std::string_view s) {
  for (size_t i = 0, len = 0; i < s.size(); i += len)
    if (utf8_decode(s, i, len) < 0) return i;
  return std::string_view::npos;
}

// The encoding named in the XML declaration, if any.
std::string declared_encoding(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return {};
  const size_t end = text.find("?>");
  const std::string_view decl = text.substr(0, end);
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t i = at + 8;
  while (i < decl.size() && (is_xml_space(decl[i]) || decl[i] == '=')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const char q = decl[i];
  const size_t close = decl.find(q, i + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(i + 1, close - i - 1));
}

Result<std::string> from_utf16(std::span<const unsigned char> b, bool big_endian) {
  if (b.size() % 2) return encoding_error("UTF-16 input with an odd number of bytes");
  std::u16string units(b.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const unsigned hi = b[2 * i + (big_endian ? 0 : 1)], lo = b[2 * i + (big_endian ? 1 : 0)];
    units[i] = static_cast<char16_t>((hi << 8) | lo);
  }
  return decode_text(units);
}

}  // namespace

bool is_xml_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim_xml_space(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_xml_space(s[b])) ++b;
  while (e > b && is_xml_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

Result<std::string> decode_text(std::u16string_view text) {
  if (!text.empty() && text.front() == u'\xFEFF') text.remove_prefix(1);
  if (text.size() > kMaxInputBytes / 2)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return encoding_error(
          format8("unpaired surrogate in UTF-16 text at character %u", static_cast<unsigned>(i)));
    }
    utf8_append(out, c);
  }
  if (out.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  return out;
}

Result<std::string> decode_input(std::span<const std::byte> raw) {
  if (raw.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
  const size_t n = raw.size();
  auto starts = [&](std::initializer_list<unsigned char> p) {
    return n >= p.size() && std::equal(p.begin(), p.end(), b);
  };
  if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0xFF, 0xFE, 0x00, 0x00}) ||
      starts({0x00, 0x00, 0x00, 0x3C}) || starts({0x3C, 0x00, 0x00, 0x00}))
    return encoding_error("UTF-32 input is not supported");
  if (starts({0xFF, 0xFE})) return from_utf16({b + 2, n - 2}, false);
  if (starts({0xFE, 0xFF})) return from_utf16({b + 2, n - 2}, true);
  if (starts({0x3C, 0x00, 0x3F, 0x00})) return from_utf16({b, n}, false);
  if (starts({0x00, 0x3C, 0x00, 0x3F})) return from_utf16({b, n}, true);
  std::string_view text(reinterpret_cast<const char*>(b), n);
  if (starts({0xEF, 0xBB, 0xBF})) text.remove_prefix(3);
  if (const size_t bad = find_invalid_utf8(text); bad != std::string_view::npos)
    return encoding_error(
        format8("invalid UTF-8 at byte %u", static_cast<unsigned>(bad + (n - text.size()))));
  const std::string enc = declared_encoding(text);
  if (platform::iequals_ascii(enc.substr(0, 6), "UTF-16"))
    return encoding_error("the document declares " + enc +
                          " but has no UTF-16 byte-order mark or form");
  if (!enc.empty() && !platform::iequals_ascii(enc, "UTF-8") &&
      !platform::iequals_ascii(enc, "UTF8") && !platform::iequals_ascii(enc, "US-ASCII") &&
      !platform::iequals_ascii(enc, "ASCII"))
    return encoding_error("the encoding \"" + enc + "\" is not supported (UTF-8 and UTF-16 only)");
  return std::string(text);
}

Result<std::vector<std::byte>> read_stream(ISequentialStream* stream) {
  if (!stream) return Error{E_INVALIDARG, "xml: no input stream"};
  std::vector<std::byte> data;
  constexpr ULONG kChunk = 64 * 1024;
  for (;;) {
    const size_t at = data.size();
    if (at > kMaxInputBytes) return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
    data.resize(at + kChunk);
    ULONG got = 0;
    const HRESULT hr = stream->Read(data.data() + at, kChunk, &got);
    if (FAILED(hr)) return Error{hr, "xml: reading the input stream failed"};
    data.resize(at + std::min<ULONG>(got, kChunk));
    if (got == 0 || hr == S_FALSE) break;
  }
  if (data.size() > kMaxInputBytes)
    return Error{XML_E_TOO_LARGE, "xml: the input is larger than 128 MiB"};
  return data;
}

Status write_all(ISequentialStream* stream, std::string_view bytes) {
  if (!stream) return Error{E_INVALIDARG, "xml: no output stream"};
  size_t done = 0;
  while (done < bytes.size()) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, size_t(1) << 30));
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes.data() + done, chunk, &written);
    if (FAILED(hr)) return Error{hr, "xml: writing the document failed"};
    if (written == 0) return Error{STG_E_MEDIUMFULL, "xml: the stream took no more bytes"};
    done += written;
  }
  return {};
}

}  // namespace platform::xml::detail
