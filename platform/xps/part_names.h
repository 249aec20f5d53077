// OPC part names: checks, relative references, the relationship part of a
// part, and the font obfuscation key that a part name carries.
#pragma once

#include <platform/result.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::xps {

// An error of a package, naming the part it concerns: "xps: <part>: <what>".
Error part_error(std::u16string_view part, const std::string& what,
                 HRESULT code = HRESULT_FROM_WIN32(ERROR_INVALID_DATA));

// A part name is absolute ("/a/b.x"), has no empty, "." or ".." segment, no
// backslash, no control character and does not end in "/".
Status check_part_name(std::u16string_view name);
// The part name of a ZIP item name (UTF-8, no leading "/"); an error names
// the item.
Result<std::u16string> part_name_from_item(std::string_view item);
// The ZIP item name of a part name.
std::string item_from_part_name(std::u16string_view name);
// Part names compare ignoring ASCII case; this is the key they compare by.
std::u16string part_key(std::u16string_view name);
// Resolves a reference found in source_part (relative, or absolute from the
// package root; a fragment is dropped) to a checked part name. References may
// climb with ".." as long as they stay inside the package.
Result<std::u16string> resolve_reference(std::u16string_view source_part, std::u16string_view reference);
// "/a/b.x" -> "/a/_rels/b.x.rels"; "/" (the package) -> "/_rels/.rels".
std::u16string rels_name_of(std::u16string_view part_name);
// True for a name of that form ("/a/_rels/b.rels", ASCII case ignored).
bool is_relationships_name(std::u16string_view part_name);
// The extension after the last "." of the last segment, lower case.
std::u16string extension_of(std::u16string_view part_name);

// The 16-byte key of an obfuscated font: the GUID that forms the part's file
// name (with or without braces), its hex pairs in text order; nullopt when
// the name holds no GUID.
using FontKey = std::array<unsigned char, 16>;
std::optional<FontKey> font_key_of(std::u16string_view part_name);
// Obfuscation is its own inverse: XOR of the first 32 bytes with the key
// read backwards. offset is where bytes starts within the font.
void xor_font_bytes(const FontKey& key, uint64_t offset, std::span<std::byte> bytes);

}  // namespace platform::xps
