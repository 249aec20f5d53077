// Finding a module's resource section, and a resource in it by type, name
// and language (through the one directory walker, resource_directory.h).
#pragma once

#include <platform/resource_directory.h>
#include <platform/resource_format.h>
#include <platform/result.h>
#include <platform/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace platform::res {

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

// Walks type, name and language. A language of LANG_NEUTRAL takes the first
// one present. Errors carry the OS's resource error codes, or
// ERROR_BAD_EXE_FORMAT for a damaged directory.
Result<Found> find(std::span<const std::byte> section, const ResourceKey& type, const ResourceKey& name, WORD language);

// Checks that entry_offset is a data entry that find() could have answered
// and gives where its data lies.
Result<Found> data_entry_at(std::span<const std::byte> section, size_t entry_offset);

}  // namespace platform::res
