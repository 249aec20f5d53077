// The resource section: a directory tree (type, name, language) over the
// resources' bytes, every offset counted from the section's start.
#pragma once

#include "document.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rescomp {

struct Resource {
  uint16_t type = 0;
  uint16_t name = 0;
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

// Resources in any order; a type, name and language given twice is an error.
std::vector<uint8_t> write_section(std::vector<Resource> resources);
// Back into resources, sorted by type, name and language.
std::vector<Resource> read_section(std::span<const uint8_t> section, const std::string& where);

// Every resource of a document: dialogs, string blocks, bitmaps, icon and
// cursor images with their groups, the version block.
std::vector<Resource> compile_document(const Document& doc);

}  // namespace rescomp
