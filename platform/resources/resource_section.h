// Finding a module's resource section and walking its directory. Every offset
// and count read from the section is checked against its size: the section is
// our own build output, but a damaged or foreign library must give an error,
// never a read past the end.
#pragma once

#include <platform/resource_format.h>
#include <platform/result.h>
#include <platform/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace platform::res {

// The resource note's descriptor within one PT_NOTE segment's bytes (align:
// the segment's alignment; notes are padded to 8 in 8-aligned segments, else
// to 4); empty when the segment does not hold it. Never reads past the span.
std::span<const std::byte> find_resource_note(std::span<const std::byte> segment, size_t align);

// The section of a loaded module (null: the program). Errors carry
// ERROR_INVALID_HANDLE or ERROR_RESOURCE_DATA_NOT_FOUND.
Result<std::span<const std::byte>> section_of(HMODULE module);

// A resource name as a lookup key: an id or a string (compared as the OS
// does, without regard to case).
struct ResourceKey {
  std::optional<WORD> id;
  std::u16string text;
  static ResourceKey from(LPCWSTR name);  // "#123" becomes id 123
};

// Where a data entry lies in the section.
struct Found {
  size_t entry_offset = 0;  // of the ResourceDataEntry
  size_t data_offset = 0;
  size_t size = 0;
};

// Walks type, name and language. A language of LANG_NEUTRAL takes the first
// one present. Errors carry the OS's resource error codes, or
// ERROR_BAD_EXE_FORMAT for a damaged directory.
Result<Found> find(std::span<const std::byte> section, const ResourceKey& type, const ResourceKey& name, WORD language);

// Checks that entry_offset is a data entry that find() could have answered
// and gives where its data lies.
Result<Found> data_entry_at(std::span<const std::byte> section, size_t entry_offset);

}  // namespace platform::res
