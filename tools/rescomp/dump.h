// A compiled resource section as source text: dialogs and strings compile
// back to the same bytes; pictures, icons, cursors and the version block are
// described in comments (their recipes are not kept).
#pragma once

#include "section.h"

#include <span>
#include <string>
#include <vector>

namespace rescomp {

std::string dump_section(std::span<const uint8_t> section, const std::string& where);

// The section inside a file: a section as `compile --section` writes it, or a
// library that carries one in its resource note.
std::vector<uint8_t> section_from_file(std::span<const uint8_t> file, const std::string& where);

}  // namespace rescomp
