// Text in the fixed fields of stored records: wide fields are arrays of
// little-endian UTF-16 units, ANSI fields arrays of bytes in the ANSI code page.
// The platform's field calls read and write them (see <platform/field_text.h>
// for where a field ends and how a write cuts); these are their names here.
#pragma once

#include <platform/field_text.h>

#include <span>
#include <string_view>

using platform::read_wide_field;
using platform::write_whole_wide_field;
using platform::write_wide_field;

inline std::string_view read_ansi_field(std::span<const char> field) { return platform::from_fixed(field); }
inline bool write_ansi_field(std::span<char> field, std::string_view text) {
  return platform::copy_to_fixed(field, text);
}
