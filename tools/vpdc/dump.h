// File bytes back to a Document, and a Document to model text.
#pragma once

#include "document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vpdc {

// Reads a file vpdc wrote. Throws CompileError when the file is damaged or
// not laid out as vpdc writes it (then its text would not compile back to
// the same bytes).
Document read_document(const std::vector<uint8_t>& bytes, const std::string& name);

std::string print_document(const Document& doc);

}  // namespace vpdc
