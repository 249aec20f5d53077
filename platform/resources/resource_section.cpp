/*
 * Locates the resource bytes that a loaded ELF module carries in a note, then searches them by
 * type, name and language. section_of() goes from module handle to link map to program headers and
 * returns a view of the mapped memory, which is valid only while the module stays loaded. find()
 * descends three directory levels in that view, matching keys that ResourceKey::from() has already
 * sorted into ids and strings.
 */
#include "resource_section.h"

#include <platform/byte_reader.h>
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

// Travels through the void pointer of dl_iterate_phdr: base and name select the object, and found
// receives a view into its memory.
struct NoteSearch {
  ElfW(Addr) base = 0;
  const char* name = nullptr;
  std::span<const std::byte> found;
  bool matched_object = false;
};

int visit_object(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<NoteSearch*>(data);
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  // Address and name must both match the link map's. Returning 0 moves on to the next object,
  // while the 1 at the end stops the iteration.
  if (info->dlpi_addr != search->base || std::strcmp(name, search->name) != 0) return 0;
  search->matched_object = true;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // A module may have several note segments, so one without the resource note does not end the
    // search.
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

// Walks the notes one after another; each has a header of three words, a name and a description,
// the last two padded to align. With alignment 4, a 5-byte name at offset 12 ends at 17 and its
// description starts at 20.
std::span<const std::byte> find_resource_note(std::span<const std::byte> segment, size_t align) {
  align = align == 8 ? 8 : 4;
  ByteReader notes(segment, "a note segment");
  // The header takes 12 bytes, so the three value() calls below cannot fail.
  while (notes.remaining() >= 12) {
    const uint32_t namesz = notes.le<uint32_t>("a note's name size").value();
    const uint32_t descsz = notes.le<uint32_t>("a note's size").value();
    const uint32_t type = notes.le<uint32_t>("a note's type").value();
    auto name = notes.bytes(namesz, "a note's name");
    // A note that runs past the segment ends the walk, and the caller sees the same empty result
    // as for no note.
    if (!name) break;
    notes.align(align);
    auto desc = notes.bytes(descsz, "a note");
    if (!desc) break;
    notes.align(align);
    // Comparing the sizes first keeps memcmp within both names.
    if (type == kNoteType && namesz == sizeof kNoteName && std::memcmp(name->data(), kNoteName, namesz) == 0)
      return *desc;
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
  // The loader reports the same address and name to visit_object, which makes them the link
  // between a handle and its program headers.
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
  // The limit of five digits keeps v far from overflow. "#123" becomes id 123, while "#70000" is
  // over 0xFFFF and, like "#" alone or "#12a", remains a string.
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

// The entry of dir that matches key, or nullopt.
Result<std::optional<ResourceDirectoryEntry>> lookup(const DirectoryWalker& w, const Directory& dir,
                                                     const ResourceKey& key) {
  // This tests whether an id is present, not its value, so id 0 is looked up as an id as well.
  if (key.id) {
    for (const auto& e : dir.ids())
      if (!(e.Name.get() & kNameIsString) && e.Name.get() == *key.id) return std::optional(e);
    return std::optional<ResourceDirectoryEntry>();
  }
  // Names are decoded as the scan reaches them, so a damaged name ahead of the match fails the
  // whole lookup.
  for (size_t i = 0; i < dir.named; ++i) {
    auto name = w.name(dir.entries[i]);
    if (!name) return name.error();
    if (platform::iequals(*name, key.text)) return std::optional(dir.entries[i]);
  }
  return std::optional<ResourceDirectoryEntry>();
}

}  // namespace

Result<Found> data_entry_at(std::span<const std::byte> s, size_t entry_offset) {
  return DirectoryWalker(s).data_entry(entry_offset);
}

// Each level has its own error code for a missing entry, which is why lookup() returns nullopt for
// no match and an error only for a damaged directory.
Result<Found> find(std::span<const std::byte> s, const ResourceKey& type, const ResourceKey& name, WORD language) {
  const DirectoryWalker w(s);
  auto root = w.root();
  if (!root) return root.error();
  auto type_entry = lookup(w, *root, type);
  if (!type_entry) return type_entry.error();
  if (!*type_entry) return Error::win32(ERROR_RESOURCE_TYPE_NOT_FOUND, "resources: no resource of this type");
  auto names = w.subdirectory(**type_entry);
  if (!names) return names.error();
  auto name_entry = lookup(w, *names, name);
  if (!name_entry) return name_entry.error();
  if (!*name_entry) return Error::win32(ERROR_RESOURCE_NAME_NOT_FOUND, "resources: no resource of this name");
  auto langs = w.subdirectory(**name_entry);
  if (!langs) return langs.error();
  std::optional<ResourceDirectoryEntry> chosen;
  // Only the primary language is tested, so a neutral language with any sublanguage takes the
  // first id entry. Otherwise the full value must match: 0x0407 does not accept an entry for
  // 0x0807.
  if (PRIMARYLANGID(language) == LANG_NEUTRAL) {
    if (!langs->ids().empty()) chosen = langs->ids().front();
  } else {
    ResourceKey want;
    want.id = language;
    auto exact = lookup(w, *langs, want);
    if (!exact) return exact.error();
    chosen = *exact;
  }
  if (!chosen) return Error::win32(ERROR_RESOURCE_LANG_NOT_FOUND, "resources: no resource in this language");
  return w.data(*chosen);
}

}  // namespace platform::res
