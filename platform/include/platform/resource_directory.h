// Where a library keeps its resource section (a note), and the section's
// directory tree (resource_format.h): type, then
// name, then language, then a data entry. Walked by the platform's resource
// functions and by rescomp when it reads a section back. Every offset and
// count read from the section is checked against its size: the section is
// our own build output, but a damaged or foreign library must give an error
// (ERROR_BAD_EXE_FORMAT, naming what is damaged and where), never a read past
// the end.
#pragma once

#include <platform/byte_reader.h>
#include <platform/resource_format.h>
#include <platform/result.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace platform::res {

// The section in the resource note of a note segment's bytes (align: the
// segment's alignment; notes are padded to 8 in 8-aligned segments, else to
// 4); empty when the segment does not hold it. Never reads past the span.
std::span<const std::byte> find_resource_note(std::span<const std::byte> segment, size_t align);

// A directory: its named entries first, then its id entries.
struct Directory {
  size_t offset = 0;
  size_t named = 0;
  std::vector<ResourceDirectoryEntry> entries;
  std::span<const ResourceDirectoryEntry> ids() const { return std::span(entries).subspan(named); }
};

// Where a data entry lies in the section, and its data.
struct Found {
  size_t entry_offset = 0;  // of the ResourceDataEntry
  size_t data_offset = 0;
  size_t size = 0;
};

class DirectoryWalker {
 public:
  explicit DirectoryWalker(std::span<const std::byte> section)
      : section_(section, "resources", HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)) {}

  std::span<const std::byte> section() const { return section_.data(); }

  Result<Directory> directory(size_t offset) const;
  Result<Directory> root() const { return directory(0); }
  // The directory an entry points to; an error for a data entry.
  Result<Directory> subdirectory(const ResourceDirectoryEntry& e) const;
  // The data entry an entry points to; an error for a directory.
  Result<Found> data(const ResourceDirectoryEntry& e) const;
  // The data entry at an offset, with where its data lies.
  Result<Found> data_entry(size_t entry_offset) const;
  // The name of a named entry (a counted UTF-16 text).
  Result<std::u16string> name(const ResourceDirectoryEntry& e) const;

 private:
  ByteReader section_;
};

}  // namespace platform::res
