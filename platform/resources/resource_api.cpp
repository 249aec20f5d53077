// FindResourceW & co. and LoadStringW over the resource section of a module.
#include "resource_section.h"

#include <platform/boundary.h>
#include <platform/resources.h>
#include <platform/text.h>

#include <algorithm>

namespace {

using platform::res::Found;

// A resource handle is the address of its data entry in the section, as on
// the OS; it is checked against the module's section before it is used.
HRSRC handle_of(std::span<const std::byte> section, const Found& f) {
  return reinterpret_cast<HRSRC>(const_cast<std::byte*>(section.data() + f.entry_offset));
}

// Turns a handle back into an entry offset. On success section holds the span that the offsets in
// the result count from, so the caller needs no second lookup.
Result<Found> resolve(HMODULE module, HRSRC resource, std::span<const std::byte>& section) {
  if (!resource) return Error::win32(ERROR_INVALID_HANDLE, "resources: null resource handle");
  auto s = platform::res::section_of(module);
  if (!s) return s.error();
  section = *s;
  const auto* p = reinterpret_cast<const std::byte*>(resource);
  const auto* begin = section.data();
  // The range test must come before the subtraction below, which gives a usable offset only for an
  // address inside this section.
  if (p < begin || p >= begin + section.size())
    return Error::win32(ERROR_INVALID_HANDLE, "resources: handle of another module");
  return platform::res::data_entry_at(section, static_cast<size_t>(p - begin));
}

}  // namespace

// Type comes before name here, while FindResourceW takes the name first and swaps the two.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  return win32_guard([&]() -> HRSRC {
    if (!type || !name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto section = platform::res::section_of(module);
    if (!section) {
      SetLastError(section.error().win32_code());
      return nullptr;
    }
    auto found = platform::res::find(*section, platform::res::ResourceKey::from(type),
                                     platform::res::ResourceKey::from(name), language);
    if (!found) {
      SetLastError(found.error().win32_code());
      return nullptr;
    }
    return handle_of(*section, *found);
  });
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return FindResourceExW(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

namespace platform {

// Failure gives a span with null data, whereas a resource of size zero gives an empty span that
// still points into the section. Callers tell the two apart by data(), not by empty().
std::span<const std::byte> resource_bytes(HMODULE module, HRSRC resource) {
  std::span<const std::byte> section;
  auto f = resolve(module, resource, section);
  if (!f) {
    SetLastError(f.error().win32_code());
    return {};
  }
  return section.subspan(f->data_offset, f->size);
}

}  // namespace platform

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  auto bytes = platform::resource_bytes(module, resource);
  if (!bytes.data()) return nullptr;
  return const_cast<std::byte*>(bytes.data());
}

// The data is the library's own memory: locking is only the cast.
LPVOID LockResource(HGLOBAL data) { return data; }

// A result of 0 may also be a real empty resource; the last error is set only on failure.
DWORD SizeofResource(HMODULE module, HRSRC resource) {
  auto bytes = platform::resource_bytes(module, resource);
  if (!bytes.data()) return 0;
  return static_cast<DWORD>(bytes.size());
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  return win32_guard([&]() -> int {
    if (!buffer || size < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Leaves an empty string behind if a later step fails. With size 0 the buffer is really a
    // pointer to be filled, so it is not touched here.
    if (size > 0) buffer[0] = 0;
    // Strings are stored in blocks, and the block's number is the resource name. With the format's
    // usual 16 strings to a block, id 35 is index 3 of its block, so the loop below steps over
    // three strings first.
    HRSRC block = FindResourceExW(instance, RT_STRING, MAKEINTRESOURCEW(platform::res::string_block_of(id)),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!block) return 0;  // last error set by the lookup
    auto bytes = platform::resource_bytes(instance, block);
    // Walk to the string: each one a length, then its units.
    size_t pos = 0;
    size_t len = 0;
    for (UINT i = 0;; ++i) {
      // The length check below keeps pos within bytes.size(), so this subtraction cannot wrap. An
      // empty span ends here too, at the first turn.
      if (bytes.size() - pos < 2) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return 0;
      }
      len = load_le<uint16_t>(bytes.data() + pos);
      pos += 2;
      // Halving the remaining bytes compares in units: with 7 bytes left, a length of 3 passes and
      // 4 is refused.
      if (len > (bytes.size() - pos) / 2) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return 0;
      }
      // Leaving only after the length is read puts pos at the wanted string's first unit and its
      // length in len.
      if (i == id % platform::res::kStringsPerBlock) break;
      pos += len * 2;
    }
    // Unused ids within a block have length zero, so an empty string counts as missing.
    if (len == 0) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    const auto* text = reinterpret_cast<const char16_t*>(bytes.data() + pos);
    // Size 0 asks for the string in place: buffer receives a pointer into the section. The text
    // there has no terminator, so the caller must use the returned length.
    if (size == 0) {
      *reinterpret_cast<LPCWSTR*>(buffer) = text;
      return static_cast<int>(len);
    }
    std::u16string copy(len, u'\0');
    for (size_t i = 0; i < len; ++i) copy[i] = load_le<char16_t>(bytes.data() + pos + 2 * i);
    platform::copy_to_fixed(std::span<char16_t>(buffer, static_cast<size_t>(size)), copy);
    // Counts what arrived in the buffer instead of returning len, because a small buffer may hold
    // less than the whole string.
    return static_cast<int>(platform::str_nlen(buffer, static_cast<size_t>(size)));
  });
}
