/*
 * Builds the reader's Error with its code_, worded like "header: size too large at offset 12".
 */
#include <platform/byte_reader.h>

Error ByteReader::error(std::string_view field, size_t offset, std::string_view problem) const {
  std::string m = what_;
  m += ": ";
  m += field;
  m += ' ';
  m += problem;
  m += " at offset ";
  m += std::to_string(offset);
  return Error{code_, std::move(m)};
}
