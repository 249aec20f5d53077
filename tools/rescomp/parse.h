// Resource sources (see format.md) into a Document.
#pragma once

#include "document.h"

#include <string>
#include <vector>

namespace rescomp {

struct SourceFile {
  std::string path;
  std::string text;  // UTF-8
};

// Sources are read in order and share one set of defines; errors throw
// CompileError with "file:line: message".
Document parse_sources(const std::vector<SourceFile>& sources);

// Text helpers shared with the dump.
std::u16string utf8_to_utf16(const std::string& s, const std::string& where);
// A string as a source writes it: quoted, with escapes.
std::string quote(std::u16string_view s);

}  // namespace rescomp
