#include <platform/utf8.h>
#include <platform/xml_chars.h>

namespace platform {

namespace {

// The length of the character at text[i] (1 or 2 units), or 0 when it is
// none XML can carry.
size_t xml_char_at(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) return 2;
    return 0;
  }
  return is_xml_char(c) ? 1 : 0;
}

// The length of the sequence at utf8[i], and whether it is a character XML
// can carry. ASCII takes the short way: markup is mostly ASCII.
size_t xml_char_at(std::string_view utf8, size_t i, bool& ok) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  if (b < 0x80) {
    ok = is_xml_char(b);
    return 1;
  }
  size_t len = 1;
  const int32_t cp = utf8_decode(utf8, i, len);
  ok = cp >= 0 && is_xml_char(static_cast<char32_t>(cp));
  return len;
}

}  // namespace

size_t find_non_xml_char(std::u16string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = xml_char_at(text, i);
    if (n == 0) return i;
    i += n;
  }
  return std::u16string_view::npos;
}

size_t find_non_xml_char(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    bool ok = false;
    const size_t n = xml_char_at(utf8, i, ok);
    if (!ok) return i;
    i += n;
  }
  return std::string_view::npos;
}

std::u16string without_non_xml_chars(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = xml_char_at(text, i);
    if (n == 0) {
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string without_non_xml_chars(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    bool ok = false;
    const size_t n = xml_char_at(utf8, i, ok);
    if (ok) out.append(utf8.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace platform
