/*
 * Prints a compiled resource section as source text and finds that section inside a file.
 * section_from_file returns the bytes to dump, taken from a library's note or the file as it is;
 * dump_section splits them into resources and prints those of one language in section order.
 * Strings are the exception: they are gathered on the side and printed as one block at the end.
 * Damage mostly throws CompileError, but an unreadable picture header is just marked in its
 * comment line.
 */
#include "dump.h"

#include "names.h"
#include "parse.h"

#include <platform/byte_reader.h>
#include <platform/gdi.h>
#include <platform/resource_directory.h>
#include <platform/resource_format.h>
#include <platform/text.h>

#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#include <elf.h>

namespace rescomp {

namespace {

using namespace platform::res;

// Appended rather than added up: GCC 12 warns falsely on "#" + to_string().
std::string ordinal_text(uint16_t ordinal) {
  std::string s = "#";
  s += std::to_string(ordinal);
  return s;
}

// System classes given by ordinal print as bare words. A class stored as a string with such a name
// is therefore quoted: bare, the string "Button" would look the same as ordinal 0x80. Names with
// characters other than letters, digits and underscores are quoted too.
std::string class_text(const platform::TemplateName& n) {
  if (n.ordinal) {
    if (auto s = system_class_name(*n.ordinal)) return std::string(*s);
    return ordinal_text(*n.ordinal);
  }
  const std::string s = platform::to_utf8(n.text);
  bool word = !s.empty() && !system_class_ordinal(s) && s[0] != '#';
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) word = false;
  return word ? s : quote(n.text);
}

std::string name_text(const platform::TemplateName& n) { return n.ordinal ? ordinal_text(*n.ordinal) : quote(n.text); }

void print_dialog(std::ostream& out, uint16_t id, const platform::DialogTemplate& d) {
  out << "dialog " << id << (d.extended ? " extended" : "") << "\n";
  if (!d.title.empty()) out << "  caption " << quote(d.title) << "\n";
  out << "  style " << style_text(d.style, StyleOf::Dialog) << "\n";
  if (d.ex_style) out << "  exstyle " << style_text(d.ex_style, StyleOf::DialogEx) << "\n";
  if (d.help_id) out << "  help " << d.help_id << "\n";
  out << "  rect " << d.x << " " << d.y << " " << d.cx << " " << d.cy << "\n";
  if (d.style & DS_SETFONT) {
    out << "  font " << d.point_size << " " << quote(d.face);
    if (d.weight) out << " weight " << d.weight;
    // Printed through int because a byte-sized field would go to the stream as a character.
    if (d.italic) out << " italic " << int(d.italic);
    if (d.charset) out << " charset " << int(d.charset);
    out << "\n";
  }
  if (!d.menu.empty()) out << "  menu " << name_text(d.menu) << "\n";
  if (!d.class_name.empty()) out << "  class " << name_text(d.class_name) << "\n";
  for (const auto& c : d.items) {
    out << "  control " << c.id << " " << class_text(c.class_name) << " " << name_text(c.title) << " " << c.x << " "
        << c.y << " " << c.cx << " " << c.cy << " style " << style_text(c.style, StyleOf::Control, c.class_name);
    // style_text names bits that are set, so the absence of these two has to be spelled out. A
    // button with style 0x40010000 prints "WS_CHILD | WS_TABSTOP | NOT WS_VISIBLE".
    if (!(c.style & WS_CHILD)) out << " | NOT WS_CHILD";
    if (!(c.style & WS_VISIBLE)) out << " | NOT WS_VISIBLE";
    if (c.ex_style) out << " exstyle " << style_text(c.ex_style, StyleOf::ControlEx);
    if (c.help_id) out << " help " << c.help_id;
    out << "\n";
  }
  out << "end\n\n";
}

// A template as the window system reads it; sources cannot write creation
// data, so a template that carries some has no dump that compiles back.
platform::DialogTemplate read_dialog(std::span<const uint8_t> bytes, const std::string& where) {
  auto t = platform::parse_dialog_template(std::as_bytes(bytes));
  if (!t) throw CompileError(where + ": " + t.error().message);
  for (const auto& item : t->items)
    if (!item.creation_data.empty()) throw CompileError(where + ": creation data is not supported");
  return std::move(*t);
}

// Icon and cursor images store the colour rows and the mask rows under one height, so they pass 2
// and a biHeight of 64 prints as 32; plain bitmaps pass 1. A header that cannot be read gives
// "(damaged)" and the dump goes on.
std::string shape_of_dib(std::span<const uint8_t> data, int height_divisor) {
  auto h = ByteReader(data, "DIB").read_at<BITMAPINFOHEADER>(0, "the header");
  if (!h) return "(damaged)";
  std::ostringstream s;
  s << h->biWidth << "x" << h->biHeight / height_divisor << " " << h->biBitCount;
  return s.str();
}

// The value of a read of a resource, or the compile error it reports.
template <class T>
T value(Result<T> r) {
  if (!r) throw CompileError(r.error().message);
  return std::move(*r);
}

}  // namespace

std::string dump_section(std::span<const uint8_t> section, const std::string& where) {
  const auto resources = read_section(section, where);
  std::ostringstream out;
  std::map<uint16_t, int> languages;
  for (const auto& r : resources) languages[r.language]++;
  if (languages.size() > 1) out << "# resources in more than one language: only the first is printed\n";
  // The map is sorted, so this is the lowest language number and not the one that comes first in
  // the section. An empty section still gets a language line.
  const uint16_t lang = languages.empty() ? kLanguageJapanese : languages.begin()->first;
  out << "language " << lang << "\n\n";

  // Keyed by type as well as id, so an icon and a cursor with the same id stay apart. The pointers
  // refer into resources, which must outlive the map unchanged.
  std::map<std::pair<uint16_t, uint16_t>, const Resource*> images;
  for (const auto& r : resources)
    if (r.type == kTypeIcon || r.type == kTypeCursor) images[{r.type, r.name}] = &r;

  std::ostringstream strings;
  for (const auto& r : resources) {
    if (r.language != lang) continue;
    const std::string at = where + ": resource " + std::to_string(r.name) + " of type " + std::to_string(r.type);
    switch (r.type) {
      case kTypeDialog: print_dialog(out, r.name, read_dialog(r.data, at)); break;
      case kTypeString: {
        ByteReader block(r.data, at);
        for (uint32_t i = 0; i < kStringsPerBlock; ++i) {
          // The length counts UTF-16 units, hence twice as many bytes. Slots are stored back to
          // back, so even an empty one has to be read to reach the next.
          const size_t len = value(block.le<uint16_t>("a string's length"));
          const auto units = value(block.bytes(2 * len, "a string"));
          std::u16string text(len, u'\0');
          for (size_t k = 0; k < len; ++k) text[k] = load_le<char16_t>(units.data() + 2 * k);
          // Block names count from 1: with 16 strings to a block, slot 5 of block 3 is string (3 -
          // 1) * 16 + 5 = 37. Empty slots get no line.
          if (len) strings << "  " << (r.name - 1) * kStringsPerBlock + i << " " << quote(text) << "\n";
        }
        break;
      }
      case kTypeBitmap:
        out << "# bitmap " << r.name << " " << shape_of_dib(r.data, 1) << ", " << r.data.size() << " bytes\n";
        break;
      case kTypeGroupIcon:
      case kTypeGroupCursor: {
        const bool cursor = r.type == kTypeGroupCursor;
        ByteReader group(r.data, at);
        const auto h = value(group.read<IconGroupHeader>("the group's header"));
        // Called for its error alone: a count that the data cannot hold is reported before the
        // line is begun.
        value(group.array_at(group.pos(), h.idCount.get(), sizeof(IconGroupEntry), "the group's entries"));
        out << "# " << (cursor ? "cursor " : "icon ") << r.name << ":";
        for (size_t i = 0; i < h.idCount.get(); ++i) {
          const auto e = value(group.read<IconGroupEntry>("an entry"));
          const auto it = images.find({cursor ? kTypeCursor : kTypeIcon, e.nId.get()});
          std::span<const uint8_t> image;
          if (it != images.end()) image = it->second->data;
          // A cursor image has its hotspot, two 16-bit words, in front of the DIB. It must be cut
          // off before shape_of_dib reads a header at offset 0.
          if (cursor && image.size() >= sizeof(CursorHotspot)) {
            out << " hotspot " << load_le<uint16_t>(image.data()) << " " << load_le<uint16_t>(image.data() + 2);
            image = image.subspan(sizeof(CursorHotspot));
          }
          out << " image " << e.nId.get() << " " << (image.empty() ? "(missing)" : shape_of_dib(image, 2));
        }
        out << "\n";
        break;
      }
      case kTypeVersion: out << "# version block, " << r.data.size() << " bytes\n"; break;
      case kTypeIcon:
      case kTypeCursor: break;  // with their groups
      default: out << "# resource " << r.name << " of type " << r.type << ", " << r.data.size() << " bytes\n";
    }
  }
  if (!strings.str().empty()) {
    const std::string so_far = out.str();
    // A dialog and the language line end with a blank line, comment lines do not; one is added
    // where it is lacking.
    if (so_far.size() < 2 || so_far.compare(so_far.size() - 2, 2, "\n\n") != 0) out << "\n";
    out << "strings\n" << strings.str() << "end\n";
  }
  return out.str();
}

std::vector<uint8_t> section_from_file(std::span<const uint8_t> file, const std::string& where) {
  // Anything without the ELF magic is taken to be a bare section and returned whole; read_section
  // judges its contents later.
  if (file.size() < SELFMAG || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
    return {file.begin(), file.end()};
  // Always throws; the return type lets the function's own exits be written as "return fail(...)".
  auto fail = [&](const char* m) -> std::vector<uint8_t> { throw CompileError(where + ": " + m); };
  if (file.size() < sizeof(Elf64_Ehdr) || file[EI_CLASS] != ELFCLASS64 || file[EI_DATA] != ELFDATA2LSB)
    return fail("not a 64-bit little-endian library");
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  auto section = [&](size_t i) {
    Elf64_Shdr sh;
    const size_t off = eh.e_shoff + i * sizeof sh;
    // The offset is compared with the size before it is subtracted, because the unsigned
    // difference would otherwise wrap to a huge number and pass.
    if (eh.e_shentsize != sizeof sh || off > file.size() || file.size() - off < sizeof sh) fail("section table runs past the end");
    std::memcpy(&sh, file.data() + off, sizeof sh);
    // A SHT_NOBITS section such as .bss has a size but no bytes in the file, so its range is not
    // measured against the file.
    if (sh.sh_type != SHT_NOBITS && (sh.sh_offset > file.size() || sh.sh_size > file.size() - sh.sh_offset))
      fail("section runs past the end");
    return sh;
  };
  if (eh.e_shstrndx >= eh.e_shnum) return fail("no section names");
  const Elf64_Shdr names = section(eh.e_shstrndx);
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = section(i);
    if (sh.sh_name >= names.sh_size) continue;
    const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + sh.sh_name);
    const size_t max = names.sh_size - sh.sh_name;
    // strnlen is limited to what is left of the name table. A name with no NUL in that range is
    // skipped before strcmp could run past it.
    if (strnlen(name, max) == max || std::strcmp(name, kNoteSection) != 0) continue;
    const auto note = find_resource_note(std::as_bytes(file.subspan(sh.sh_offset, sh.sh_size)), sh.sh_addralign);
    if (note.empty()) return fail("resource note damaged");
    const auto* b = reinterpret_cast<const uint8_t*>(note.data());
    // Copied out, because note points into the caller's file bytes.
    return {b, b + note.size()};
  }
  return fail("the library has no resource section");
}

}  // namespace rescomp
