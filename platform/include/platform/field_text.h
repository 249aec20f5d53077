// Text in fixed fields, of our records and of the OS's structures alike. A
// field ends at its first NUL or its last element, whichever comes first.
// Writes cut on a whole character, always leave a NUL and clear the rest of the
// field, so records compare and checksum alike, and return false when they had
// to cut:
//   wide fields (UTF-16) cut by code unit, never between the two halves of a
//   surrogate pair;
//   ANSI fields (char) hold text in a code page (the ANSI one unless given)
//   and cut by its characters: a double-byte character of 932 is never split
//   from its trail byte.
#pragma once

#include <platform/codepage.h>
#include <platform/le.h>

#include <span>
#include <string>
#include <string_view>

namespace platform {

std::u16string_view from_fixed(std::span<const char16_t> field);
std::string_view from_fixed(std::span<const char> field);
std::u16string read_wide_field(std::span<const Le<char16_t>> field);

bool copy_to_fixed(std::span<char16_t> field, std::u16string_view text);
bool write_wide_field(std::span<Le<char16_t>> field, std::u16string_view text);
bool copy_to_fixed(std::span<char> field, std::string_view text, UINT code_page = CP_ACP);

// Stored records and settings texts carry a wide field's text at its full
// length: the field is filled to its last element without a NUL when the text
// is that long (still cut on a whole character when longer).
bool write_whole_wide_field(std::span<Le<char16_t>> field, std::u16string_view text);

// How many units of text, at most max_units, end on a whole character.
size_t wide_prefix_length(std::u16string_view text, size_t max_units);

}  // namespace platform
