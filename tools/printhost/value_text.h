// Registry values as text for the command line: TYPE:VALUE with the types
// sz, expand_sz, multi_sz (items separated by '|'), dword and qword (decimal
// or 0x hex), binary (hex digits) and none.
#pragma once

#include <platform/registry.h>
#include <platform/result.h>

#include <string>
#include <string_view>

namespace printhost {

// "NAME=TYPE:VALUE"; the name "@" (or an empty one) is the key's default value.
Result<platform::RegValueWrite> parse_assignment(std::string_view text);
Result<platform::RegValueWrite> parse_value(std::u16string name, std::string_view typed);
std::string format_value(DWORD type, const std::vector<std::byte>& data);
std::string format_name(std::u16string_view name);

}  // namespace printhost
