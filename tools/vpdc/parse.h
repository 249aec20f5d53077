// Model text to Document.
#pragma once

#include "document.h"

#include <string>
#include <vector>

namespace vpdc {

struct SourceFile {
  std::string name;
  std::string text;
};

// Parses the sources of one file, in order; every one must name the same
// format. Throws CompileError naming the file and line.
Document parse_sources(const std::vector<SourceFile>& sources);

// Checks that hold for every document, however it was made (the dumper runs
// them too): limits of names and texts and consistency of rules.
void check_document(const Document& doc);

}  // namespace vpdc
