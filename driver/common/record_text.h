// Text in the fixed fields of stored records: wide fields are arrays of
// little-endian UTF-16 units, ANSI fields arrays of bytes in the ANSI code page.
// A field ends at its first NUL or its last element; writes always leave a NUL
// and clear the rest of the field, so records compare and checksum alike.
#pragma once

#include <platform/le.h>
#include <platform/text.h>

#include <span>
#include <string>
#include <string_view>

inline std::u16string read_wide_field(std::span<const Le<char16_t>> field) {
  std::u16string s;
  for (const auto& c : field) {
    const char16_t u = c.get();
    if (u == u'\0') break;
    s.push_back(u);
  }
  return s;
}

// Cuts on a code-point boundary; false when the text had to be cut.
inline bool write_wide_field(std::span<Le<char16_t>> field, std::u16string_view text) {
  if (field.empty()) return text.empty();
  const std::u16string_view kept = text.substr(0, field.size() - 1);
  size_t n = kept.size();
  // Never keep the first half of a surrogate pair without its second.
  if (n < text.size() && n > 0 && kept.back() >= 0xD800 && kept.back() <= 0xDBFF) --n;
  size_t i = 0;
  for (const char16_t c : kept.substr(0, n)) field[i++].set(c);
  for (; i < field.size(); ++i) field[i].set(u'\0');
  return n == text.size();
}

// Stored records and settings texts carry a wide field's text at its full
// length: the field is filled to its last element without a NUL when the text
// is that long (cut on a code-point boundary when longer). false when cut.
inline bool write_whole_wide_field(std::span<Le<char16_t>> field, std::u16string_view text) {
  size_t n = text.size() < field.size() ? text.size() : field.size();
  if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  size_t i = 0;
  for (const char16_t c : text.substr(0, n)) field[i++].set(c);
  for (; i < field.size(); ++i) field[i].set(u'\0');
  return n == text.size();
}

inline std::string_view read_ansi_field(std::span<const char> field) { return platform::from_fixed(field); }

// ANSI text is cut by bytes: the fields hold code-page text whose lead bytes
// this layer does not know.
inline bool write_ansi_field(std::span<char> field, std::string_view text) {
  if (field.empty()) return text.empty();
  const size_t n = text.size() < field.size() - 1 ? text.size() : field.size() - 1;
  size_t i = 0;
  for (; i < n; ++i) field[i] = text[i];
  for (; i < field.size(); ++i) field[i] = '\0';
  return n == text.size();
}
