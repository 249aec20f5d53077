#include "resource_section.h"

#include <platform/errors.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/text.h>

#include <cstring>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace platform::res {

namespace {

struct NoteSearch {
  ElfW(Addr) base = 0;
  const char* name = nullptr;
  std::span<const std::byte> found;
  bool matched_object = false;
};

size_t align_up(size_t v, size_t a) { return (v + a - 1) / a * a; }

int visit_object(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<NoteSearch*>(data);
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  if (info->dlpi_addr != search->base || std::strcmp(name, search->name) != 0) return 0;
  search->matched_object = true;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    auto* start = reinterpret_cast<const std::byte*>(info->dlpi_addr + ph.p_vaddr);
    auto desc = find_resource_note({start, ph.p_memsz}, ph.p_align);
    if (!desc.empty()) {
      search->found = desc;
      break;
    }
  }
  return 1;
}

}  // namespace

std::span<const std::byte> find_resource_note(std::span<const std::byte> segment, size_t align) {
  align = align == 8 ? 8 : 4;
  const std::byte* p = segment.data();
  const size_t size = segment.size();
  size_t pos = 0;
  while (size - pos >= 12) {
    const uint32_t namesz = load_le<uint32_t>(p + pos);
    const uint32_t descsz = load_le<uint32_t>(p + pos + 4);
    const uint32_t type = load_le<uint32_t>(p + pos + 8);
    const size_t name_at = pos + 12;
    if (namesz > size - name_at) break;
    const size_t desc_at = align_up(name_at + namesz, align);
    if (desc_at > size || descsz > size - desc_at) break;
    if (type == kNoteType && namesz == sizeof kNoteName && std::memcmp(p + name_at, kNoteName, namesz) == 0)
      return {p + desc_at, descsz};
    pos = align_up(desc_at + descsz, align);
    if (pos > size) break;
  }
  return {};
}

Result<std::span<const std::byte>> section_of(HMODULE module) {
  if (!module) module = GetModuleHandleW(nullptr);
  void* dl = platform::module_native_handle(module);
  if (!dl) return Error::win32(ERROR_INVALID_HANDLE, "resources: not a loaded module");
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm)
    return Error::win32(ERROR_INVALID_HANDLE, "resources: module without a link map");
  NoteSearch search;
  search.base = lm->l_addr;
  search.name = lm->l_name ? lm->l_name : "";
  dl_iterate_phdr(visit_object, &search);
  if (search.found.empty())
    return Error::win32(ERROR_RESOURCE_DATA_NOT_FOUND, "resources: the module has no resource section");
  return search.found;
}

ResourceKey ResourceKey::from(LPCWSTR name) {
  ResourceKey key;
  if (IS_INTRESOURCE(name)) {
    key.id = resource_id_of(name);
    return key;
  }
  std::u16string_view s(name, platform::str_len(name));
  if (s.size() > 1 && s.size() <= 6 && s[0] == u'#') {
    uint32_t v = 0;
    bool digits = true;
    for (char16_t c : s.substr(1)) {
      if (c < u'0' || c > u'9') {
        digits = false;
        break;
      }
      v = v * 10 + static_cast<uint32_t>(c - u'0');
    }
    if (digits && v <= 0xFFFF) {
      key.id = static_cast<WORD>(v);
      return key;
    }
  }
  key.text = std::u16string(s);
  return key;
}

namespace {

Error damaged(const char* what) { return Error::win32(ERROR_BAD_EXE_FORMAT, std::string("resources: ") + what); }

struct Directory {
  size_t entries_at = 0;
  size_t named = 0;
  size_t ids = 0;
};

Result<Directory> read_directory(std::span<const std::byte> s, size_t at) {
  if (at > s.size() || s.size() - at < sizeof(ResourceDirectory)) return damaged("directory runs past the end");
  ResourceDirectory d;
  std::memcpy(&d, s.data() + at, sizeof d);
  Directory dir{at + sizeof d, d.NumberOfNamedEntries.get(), d.NumberOfIdEntries.get()};
  if ((dir.named + dir.ids) > (s.size() - dir.entries_at) / sizeof(ResourceDirectoryEntry))
    return damaged("directory entries run past the end");
  return dir;
}

ResourceDirectoryEntry entry_at(std::span<const std::byte> s, const Directory& dir, size_t i) {
  ResourceDirectoryEntry e;
  std::memcpy(&e, s.data() + dir.entries_at + i * sizeof e, sizeof e);
  return e;
}

// Compares a counted UTF-16 name in the section with key text.
Result<bool> name_matches(std::span<const std::byte> s, uint32_t offset, std::u16string_view text) {
  if (offset > s.size() || s.size() - offset < 2) return damaged("name runs past the end");
  const size_t len = load_le<uint16_t>(s.data() + offset);
  if (len > (s.size() - offset - 2) / 2) return damaged("name runs past the end");
  if (len != text.size()) return false;
  for (size_t i = 0; i < len; ++i) {
    const char16_t c = load_le<char16_t>(s.data() + offset + 2 + 2 * i);
    if (platform::to_upper_invariant(c) != platform::to_upper_invariant(text[i])) return false;
  }
  return true;
}

// The entry of dir that matches key, or nullopt.
Result<std::optional<ResourceDirectoryEntry>> lookup(std::span<const std::byte> s, const Directory& dir,
                                                     const ResourceKey& key) {
  if (key.id) {
    for (size_t i = dir.named; i < dir.named + dir.ids; ++i) {
      auto e = entry_at(s, dir, i);
      if (!(e.Name.get() & kNameIsString) && e.Name.get() == *key.id) return std::optional(e);
    }
    return std::optional<ResourceDirectoryEntry>();
  }
  for (size_t i = 0; i < dir.named; ++i) {
    auto e = entry_at(s, dir, i);
    if (!(e.Name.get() & kNameIsString)) return damaged("named entry without a name");
    auto m = name_matches(s, e.Name.get() & ~kNameIsString, key.text);
    if (!m) return m.error();
    if (*m) return std::optional(e);
  }
  return std::optional<ResourceDirectoryEntry>();
}

Result<Directory> subdirectory(std::span<const std::byte> s, const ResourceDirectoryEntry& e) {
  if (!(e.OffsetToData.get() & kDataIsDirectory)) return damaged("data entry where a directory belongs");
  return read_directory(s, e.OffsetToData.get() & ~kDataIsDirectory);
}

}  // namespace

Result<Found> data_entry_at(std::span<const std::byte> s, size_t entry_offset) {
  if (entry_offset > s.size() || s.size() - entry_offset < sizeof(ResourceDataEntry))
    return damaged("data entry runs past the end");
  ResourceDataEntry d;
  std::memcpy(&d, s.data() + entry_offset, sizeof d);
  const size_t at = d.OffsetToData.get();
  const size_t size = d.Size.get();
  if (at > s.size() || size > s.size() - at) return damaged("resource data runs past the end");
  return Found{entry_offset, at, size};
}

Result<Found> find(std::span<const std::byte> s, const ResourceKey& type, const ResourceKey& name, WORD language) {
  auto root = read_directory(s, 0);
  if (!root) return root.error();
  auto type_entry = lookup(s, *root, type);
  if (!type_entry) return type_entry.error();
  if (!*type_entry) return Error::win32(ERROR_RESOURCE_TYPE_NOT_FOUND, "resources: no resource of this type");
  auto names = subdirectory(s, **type_entry);
  if (!names) return names.error();
  auto name_entry = lookup(s, *names, name);
  if (!name_entry) return name_entry.error();
  if (!*name_entry) return Error::win32(ERROR_RESOURCE_NAME_NOT_FOUND, "resources: no resource of this name");
  auto langs = subdirectory(s, **name_entry);
  if (!langs) return langs.error();
  std::optional<ResourceDirectoryEntry> chosen;
  if (PRIMARYLANGID(language) == LANG_NEUTRAL) {
    if (langs->ids > 0) chosen = entry_at(s, *langs, langs->named);
  } else {
    ResourceKey want;
    want.id = language;
    auto exact = lookup(s, *langs, want);
    if (!exact) return exact.error();
    chosen = *exact;
  }
  if (!chosen) return Error::win32(ERROR_RESOURCE_LANG_NOT_FOUND, "resources: no resource in this language");
  if (chosen->OffsetToData.get() & kDataIsDirectory) return damaged("directory where a data entry belongs");
  return data_entry_at(s, chosen->OffsetToData.get());
}

}  // namespace platform::res
