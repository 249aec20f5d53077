// "parts.txt", the list of a form's parts: its lines and the list read from
// the form's archive.
#pragma once

#include <platform/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form_file.h"
#include "zip_reader.h"

// The lines of "parts.txt": CR LF or LF ends a line; the text is in the ANSI
// code page and holds at most 65,535 bytes between two line ends.
class PartsListReader {
 public:
  static constexpr size_t kBufferSize = 65'537;

  explicit PartsListReader(CXDZipReader* zip);
  // The next line without its line end into *line (S_OK), or S_FALSE when
  // the entry has no more. E_FAIL for a line longer than the buffer or a
  // read error.
  HRESULT ReadLine(std::string* line);

  // "COUNT=n" in any case: n; otherwise 0.
  static long ParseCountLine(std::string_view line);
  // "n=name,kind,content type" into *entry; false when the line has no "="
  // or fewer than two "," after it. A kind that is no number is 0.
  static bool ParseEntryLine(std::string_view line, FormPartEntry* entry);

 private:
  CXDZipReader* zip_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0;
  size_t filled_ = 0;
  bool at_end_ = false;
};

// The list's entries in order, read from the open archive: "COUNT=n", then
// n lines but never more than the archive has entries, each kept when it
// parses and names an entry and a content type. S_OK without the entry (a
// form without parts of its own); E_FAIL for a part name or content type
// too long to be one (kMaxFormPartName, kMaxFormPartContentType), and for a
// line or read failure.
HRESULT ReadFormPartsList(CXDZipReader* zip, std::vector<FormPartEntry>* parts);

inline constexpr size_t kMaxFormPartName = 255;
// A part's content type: a type, a subtype and perhaps a parameter.
inline constexpr size_t kMaxFormPartContentType = 255;
