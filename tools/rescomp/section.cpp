/*
 * Turns a document's dialogs, strings, pictures and version data into binary resources, and
 * converts a list of such resources to and from the bytes of a resource section. compile_document
 * makes the list. write_section sorts it and works in two passes: it first fixes the offset of
 * each directory, data entry and data block, then fills a zeroed buffer at those offsets.
 * read_section walks such a tree back into a sorted list. Bad input is reported by throwing
 * CompileError.
 */
#include "section.h"

#include "picture.h"

#include <platform/format.h>
#include <platform/resource_directory.h>
#include <platform/resource_format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <tuple>

namespace rescomp {

namespace {

using namespace platform::res;

// Overwrites bytes already in the buffer and never grows it, so out must hold at least at + sizeof
// r bytes. Copying with memcpy works at offsets that are not aligned for Rec.
template <class Rec>
void put(std::vector<uint8_t>& out, size_t at, const Rec& r) {
  std::memcpy(out.data() + at, &r, sizeof r);
}

// Counts id entries only and leaves the named count at zero; read_section refuses directories that
// have named entries.
ResourceDirectory directory(size_t ids) {
  ResourceDirectory d{};
  d.NumberOfIdEntries = static_cast<uint16_t>(ids);
  return d;
}

// The resource data is kept 8-byte aligned within the section.
size_t align8(size_t v) { return (v + 7) / 8 * 8; }

}  // namespace

std::vector<uint8_t> write_section(std::vector<Resource> resources) {
  // The sort brings duplicates next to each other for the check below. It also puts the languages
  // of one name in ascending order, which the maps further down do not do, as they order only
  // types and names.
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return std::tie(a.type, a.name, a.language) < std::tie(b.type, b.name, b.language);
  });
  // Starting at 1 lets an empty list or a single resource through without a comparison.
  for (size_t i = 1; i < resources.size(); ++i) {
    const auto& a = resources[i - 1];
    const auto& b = resources[i];
    if (a.type == b.type && a.name == b.name && a.language == b.language)
      throw CompileError("resource " + std::to_string(b.name) + " of type " + std::to_string(b.type) + " given twice");
  }
  // type -> name -> indexes of resources (one per language)
  std::map<uint16_t, std::map<uint16_t, std::vector<size_t>>> tree;
  for (size_t i = 0; i < resources.size(); ++i) tree[resources[i].type][resources[i].name].push_back(i);
  // The root directory stores its entry count in 16 bits, so all 65536 possible types at once
  // would not fit.
  if (tree.size() > 0xFFFF) throw CompileError("too many resource types");

  // Directories first (root, then each type's, then each name's), then the
  // data entries, then the data.
  size_t size = sizeof(ResourceDirectory) + tree.size() * sizeof(ResourceDirectoryEntry);
  // Offsets are settled before anything is written because entries point forward to directories
  // that come later. With record sizes of 16, 8 and 16 bytes, a single resource gives the root at
  // 0, its type directory at 24, its name directory at 48, its data entry at 72 and its data at
  // 88.
  std::map<uint16_t, size_t> type_dir;
  for (auto& [type, names] : tree) {
    type_dir[type] = size;
    size += sizeof(ResourceDirectory) + names.size() * sizeof(ResourceDirectoryEntry);
  }
  std::map<std::pair<uint16_t, uint16_t>, size_t> name_dir;
  for (auto& [type, names] : tree)
    for (auto& [name, langs] : names) {
      name_dir[{type, name}] = size;
      size += sizeof(ResourceDirectory) + langs.size() * sizeof(ResourceDirectoryEntry);
    }
  const size_t entries_at = size;
  size += resources.size() * sizeof(ResourceDataEntry);
  std::vector<size_t> data_at(resources.size());
  for (size_t i = 0; i < resources.size(); ++i) {
    // Data of 5 bytes at offset 160 ends at 165, and the next block starts at 168. The gap stays
    // zero because the buffer is created zero-filled.
    size = align8(size);
    data_at[i] = size;
    size += resources[i].data.size();
  }
  size = align8(size);
  // The top bit of an entry's offset is the directory flag, so offsets must stay below 0x80000000.
  // The limit also means that the casts of offsets and sizes to 32 bits below lose nothing.
  if (size > 0x7FFFFFFF) throw CompileError("the resource section is too large");

  std::vector<uint8_t> out(size, 0);
  put(out, 0, directory(tree.size()));
  size_t e = sizeof(ResourceDirectory);
  for (auto& [type, names] : tree) {
    ResourceDirectoryEntry entry{};
    entry.Name = type;
    // The flag tells a reader that the offset leads to another directory and not to a data entry.
    entry.OffsetToData = static_cast<uint32_t>(type_dir[type]) | kDataIsDirectory;
    put(out, e, entry);
    e += sizeof entry;
    size_t te = type_dir[type];
    put(out, te, directory(names.size()));
    te += sizeof(ResourceDirectory);
    for (auto& [name, langs] : names) {
      ResourceDirectoryEntry ne{};
      ne.Name = name;
      ne.OffsetToData = static_cast<uint32_t>(name_dir[{type, name}]) | kDataIsDirectory;
      put(out, te, ne);
      te += sizeof ne;
      size_t le = name_dir[{type, name}];
      put(out, le, directory(langs.size()));
      le += sizeof(ResourceDirectory);
      for (size_t idx : langs) {
        ResourceDirectoryEntry lang{};
        lang.Name = resources[idx].language;
        // A language entry is a leaf and carries no directory flag. Data entries lie in the order
        // of the sorted list, so the resource's index alone gives the entry's place.
        lang.OffsetToData = static_cast<uint32_t>(entries_at + idx * sizeof(ResourceDataEntry));
        put(out, le, lang);
        le += sizeof lang;
      }
    }
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    ResourceDataEntry d{};
    d.OffsetToData = static_cast<uint32_t>(data_at[i]);
    d.Size = static_cast<uint32_t>(resources[i].data.size());
    put(out, entries_at + i * sizeof d, d);
    // An empty resource copies nothing; its offset may then equal the end of the section.
    std::copy(resources[i].data.begin(), resources[i].data.end(), out.begin() + static_cast<ptrdiff_t>(data_at[i]));
  }
  return out;
}

// Follows the three levels of the tree and copies the bytes of each leaf, so the result does not
// depend on section staying alive. An error from the walker is rethrown with where in front of its
// message.
std::vector<Resource> read_section(std::span<const uint8_t> section, const std::string& where) {
  const DirectoryWalker walker(std::as_bytes(section));
  auto value = [&](auto result) {
    if (!result) throw CompileError(where + ": " + result.error().message);
    return std::move(*result);
  };
  // Only id entries are ours to write.
  auto ids = [&](Result<Directory> dir) {
    auto d = value(std::move(dir));
    if (d.named) throw CompileError(where + ": offset " + std::to_string(d.offset) + ": named resources are not supported");
    return d.entries;
  };
  std::vector<Resource> out;
  for (const auto& t : ids(walker.root()))
    for (const auto& n : ids(walker.subdirectory(t)))
      for (const auto& l : ids(walker.subdirectory(n))) {
        const Found found = value(walker.data(l));
        // subspan does no checking of its own, so the offset and size must lie within the section
        // by this point.
        const auto bytes = section.subspan(found.data_offset, found.size);
        out.push_back({static_cast<uint16_t>(t.Name.get()), static_cast<uint16_t>(n.Name.get()),
                       static_cast<uint16_t>(l.Name.get()), {bytes.begin(), bytes.end()}});
      }
  // This is the key write_section sorts by, so a list that is written and read back has the same
  // order whatever order the caller used.
  std::sort(out.begin(), out.end(), [](const Resource& a, const Resource& b) {
    return std::tie(a.type, a.name, a.language) < std::tie(b.type, b.name, b.language);
  });
  return out;
}

namespace {

// Copies the record's memory as it stands, so Rec must be trivially copyable and its layout must
// already be that of the file format.
template <class Rec>
void append(std::vector<uint8_t>& out, const Rec& r) {
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  out.insert(out.end(), b, b + sizeof r);
}
// Writes the low byte first whatever the byte order of the host.
void append_word(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Version blocks nest as (length, value length, type, key, padding, value,
// padding, children), each starting on a 4-byte boundary.
struct VersionNode {
  std::u16string key;
  std::vector<uint8_t> value;
  uint16_t value_length = 0;  // in WORDs for text, bytes for binary
  // Stored as the block's type word: 1 for text, 0 for binary.
  bool text = false;
  std::vector<VersionNode> children;
};

// Pads relative to the start of out. Inside a nested block this is right only because the parent
// inserts each child at a multiple of 4.
void pad4(std::vector<uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

// Reserves six bytes for the three header words and fills them in last, when the total length is
// known. Each child is built by recursion in a buffer of its own and then inserted whole.
std::vector<uint8_t> version_bytes(const VersionNode& n) {
  std::vector<uint8_t> out(6, 0);
  for (char16_t c : n.key) append_word(out, c);
  append_word(out, 0);
  // The key "Translation" takes 24 bytes with its NUL, which after the header makes 30, so two
  // zero bytes follow and the value starts at 32.
  pad4(out);
  out.insert(out.end(), n.value.begin(), n.value.end());
  for (const auto& child : n.children) {
    // Padding goes before a child and not after it, so a block's own length leaves out the gap to
    // its next sibling, while the parent's length includes it.
    pad4(out);
    const auto b = version_bytes(child);
    out.insert(out.end(), b.begin(), b.end());
  }
  // The length field has 16 bits. The recursion applies this limit to each child before its
  // parent.
  if (out.size() > 0xFFFF) throw CompileError("version block too large");
  store_le<uint16_t>(out.data(), static_cast<uint16_t>(out.size()));
  store_le<uint16_t>(out.data() + 2, n.value_length);
  store_le<uint16_t>(out.data() + 4, n.text ? 1 : 0);
  return out;
}

// Builds a root holding the fixed version numbers, with two branches: the string table under
// StringFileInfo and the language and code page pair under VarFileInfo.
std::vector<uint8_t> version_resource(const VersionInfo& v, uint16_t language) {
  VersionNode root;
  root.key = u"VS_VERSION_INFO";
  FixedFileInfo f{};
  f.dwSignature = kFixedFileInfoSignature;
  f.dwStrucVersion = 0x00010000;
  f.dwFileVersionMS = static_cast<uint32_t>(v.file_version[0]) << 16 | v.file_version[1];
  f.dwFileVersionLS = static_cast<uint32_t>(v.file_version[2]) << 16 | v.file_version[3];
  f.dwProductVersionMS = static_cast<uint32_t>(v.product_version[0]) << 16 | v.product_version[1];
  f.dwProductVersionLS = static_cast<uint32_t>(v.product_version[2]) << 16 | v.product_version[3];
  f.dwFileFlagsMask = 0x3F;
  f.dwFileOS = 0x40004;  // VOS_NT_WINDOWS32
  f.dwFileType = 2;      // VFT_DLL
  append(root.value, f);
  root.value_length = sizeof f;

  // Strings under "<language><code page>", UTF-16 (1200).
  VersionNode table;
  // Language 0x0409 gives the key "040904B0", as 1200 is 0x04B0.
  table.key = platform::formatw(u"%08X", static_cast<uint32_t>(language) << 16 | 1200);
  table.text = true;
  for (const auto& [key, text] : v.strings) {
    VersionNode s;
    s.key = key;
    s.text = true;
    for (char16_t c : text) append_word(s.value, c);
    append_word(s.value, 0);
    // Counted in 16-bit units with the NUL, so "abc" gives 4 although its value holds 8 bytes. A
    // text too long for this cast makes version_bytes throw, since its bytes alone exceed the
    // block limit.
    s.value_length = static_cast<uint16_t>(text.size() + 1);
    table.children.push_back(std::move(s));
  }
  VersionNode string_info;
  string_info.key = u"StringFileInfo";
  string_info.text = true;
  string_info.children.push_back(std::move(table));
  VersionNode translation;
  translation.key = u"Translation";
  // Programs read this pair to form the name of the string table, so it must agree with the
  // table's key.
  append_word(translation.value, language);
  append_word(translation.value, 1200);
  translation.value_length = 4;
  VersionNode var_info;
  var_info.key = u"VarFileInfo";
  var_info.text = true;
  var_info.children.push_back(std::move(translation));
  root.children.push_back(std::move(string_info));
  root.children.push_back(std::move(var_info));
  return version_bytes(root);
}

}  // namespace

// Gives every resource the document's single language. The order of the list does not matter to
// write_section, which sorts it.
std::vector<Resource> compile_document(const Document& doc) {
  std::vector<Resource> out;
  const uint16_t lang = doc.language;
  for (const auto& d : doc.dialogs) {
    auto bytes = platform::write_dialog_template(d.tmpl);
    if (!bytes) throw CompileError("dialog " + std::to_string(d.id) + ": " + bytes.error().message);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes->data());
    out.push_back({kTypeDialog, d.id, lang, std::vector<uint8_t>(b, b + bytes->size())});
  }

  // A new block starts with all its pointers null, marking unused slots. The pointers refer to
  // texts inside doc, so nothing is copied until the blocks are written.
  std::map<uint16_t, std::array<const std::u16string*, kStringsPerBlock>> blocks;
  for (const auto& s : doc.strings) {
    auto& block = blocks[string_block_of(s.id)];
    block[s.id % kStringsPerBlock] = &s.text;
  }
  for (const auto& [block_id, texts] : blocks) {
    std::vector<uint8_t> bytes;
    for (const auto* t : texts) {
      // An unused slot still writes a zero length, because a string is found by stepping over
      // those before it in the block. Lengths count UTF-16 units and no NUL follows the text.
      append_word(bytes, static_cast<uint16_t>(t ? t->size() : 0));
      if (t)
        for (char16_t c : *t) append_word(bytes, c);
    }
    out.push_back({kTypeString, block_id, lang, std::move(bytes)});
  }

  for (const auto& b : doc.bitmaps) out.push_back({kTypeBitmap, b.id, lang, dib_bytes(draw(b.picture, b.id), b.picture)});

  // Image ids count from 1 in source order, icons first, then cursors.
  uint16_t next_image = 1;
  // Both passes share one image counter: an icon group of two images and a cursor group of one get
  // ids 1, 2 and 3, even if the cursor comes first in the source.
  for (bool cursors : {false, true}) {
    for (const auto& g : doc.groups) {
      if (g.cursor != cursors) continue;
      std::vector<uint8_t> dir;
      IconGroupHeader h{};
      h.idType = cursors ? kGroupTypeCursor : kGroupTypeIcon;
      h.idCount = static_cast<uint16_t>(g.images.size());
      append(dir, h);
      for (const auto& p : g.images) {
        const uint16_t image_id = next_image++;
        std::vector<uint8_t> image;
        // A cursor image starts with its hotspot, ahead of the bitmap header. It has to go in
        // before image.size() is taken below, as the recorded size includes it.
        if (cursors) {
          CursorHotspot hot{};
          hot.xHotspot = g.hot_x;
          hot.yHotspot = g.hot_y;
          append(image, hot);
        }
        // The group's id is passed, not the image's, so all sizes of one icon carry the same mark.
        const auto pixels = icon_image_bytes(draw(p, g.id), p.bits);
        image.insert(image.end(), pixels.begin(), pixels.end());
        if (cursors) {
          CursorGroupEntry e{};
          e.wWidth = p.width;
          // A cursor entry counts the colour rows and the mask rows together, so a 32 by 32 cursor
          // is listed as 32 by 64. The icon entry below gives the plain height.
          e.wHeight = static_cast<uint16_t>(p.height * 2);
          e.wPlanes = 1;
          e.wBitCount = p.bits;
          e.dwBytesInRes = static_cast<uint32_t>(image.size());
          e.nId = image_id;
          append(dir, e);
        } else {
          IconGroupEntry e{};
          // The field is one byte, and 0 stands for 256.
          e.bWidth = static_cast<uint8_t>(p.width == 256 ? 0 : p.width);
          e.bHeight = static_cast<uint8_t>(p.height == 256 ? 0 : p.height);
          // A 4-bit image lists 16 colours; from 8 bits up the count does not fit in the byte or
          // has no meaning, and 0 is written.
          e.bColorCount = static_cast<uint8_t>(p.bits < 8 ? 1u << p.bits : 0);
          e.wPlanes = 1;
          e.wBitCount = p.bits;
          e.dwBytesInRes = static_cast<uint32_t>(image.size());
          e.nId = image_id;
          append(dir, e);
        }
        // The move empties image, so its size must already be in the group entry.
        out.push_back({cursors ? kTypeCursor : kTypeIcon, image_id, lang, std::move(image)});
      }
      out.push_back({cursors ? kTypeGroupCursor : kTypeGroupIcon, g.id, lang, std::move(dir)});
    }
  }

  // Windows looks for a module's version information under id 1.
  if (doc.version.present) out.push_back({kTypeVersion, 1, lang, version_resource(doc.version, lang)});
  return out;
}

}  // namespace rescomp
