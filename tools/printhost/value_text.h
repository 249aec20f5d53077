// Registry values as text for the command line: TYPE:VALUE with the types
// sz, expand_sz, multi_sz (items separated by '|'), dword and qword (decimal
// or 0x hex), binary (hex digits) and none.
#pragma once

#include <platform/registry.h>
#include <platform/result.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace printhost {

// "NAME=TYPE:VALUE"; the name "@" (or an empty one) is the key's default value.
Result<platform::RegValueWrite> parse_assignment(std::string_view text);
Result<platform::RegValueWrite> parse_value(std::u16string name, std::string_view typed);
// Every assignment of a command line, or the first one that does not parse.
Result<std::vector<platform::RegValueWrite>> parse_assignments(std::span<const std::string> texts);
// The bytes of a REG_SZ (with its NUL) and of a REG_DWORD.
std::vector<std::byte> sz_data(std::u16string_view text);
std::vector<std::byte> dword_data(DWORD v);
std::string format_value(DWORD type, const std::vector<std::byte>& data);
std::string format_name(std::u16string_view name);

}  // namespace printhost
