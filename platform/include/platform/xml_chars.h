// The characters an XML 1.0 document can carry: tab, line feed, carriage
// return and everything from U+0020 on, except the surrogates (which only
// pair into the characters above U+FFFF) and U+FFFE and U+FFFF. No escape
// brings another one in: "&#x1;" is as ill-formed as the raw character, and
// a reader refuses the whole document for it. Writers of markup drop such
// characters; readers of texts that end up in markup refuse them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr bool is_xml_char(char32_t c) {
  if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The position of the first unit that starts no such character (a surrogate
// without its partner included), or npos.
size_t find_non_xml_char(std::u16string_view text);
// UTF-8: a sequence that is no valid UTF-8 counts as such a character.
size_t find_non_xml_char(std::string_view utf8);

// The text without those characters, all else kept in order.
std::u16string without_non_xml_chars(std::u16string_view text);
std::string without_non_xml_chars(std::string_view utf8);

}  // namespace platform
