// SID text conversions shared by the security sources.
#pragma once

#include <platform/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text of a binary SID (nullopt for an invalid one).
std::optional<std::u16string> sid_to_text(const void* sid);
// The binary form of a SID text (nullopt when it does not parse).
std::optional<std::vector<BYTE>> sid_from_text(std::u16string_view text);

}  // namespace platform
