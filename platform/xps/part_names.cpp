/*
 * Turns ZIP item names and references found in parts into absolute part names, and derives other
 * facts from a part name: its relationship part, extension, compare key and font key. Names built
 * from outside text, by part_name_from_item and resolve_reference, end in check_part_name, so both
 * return a name that keeps the same rules or an error that says which one broke. The functions
 * share no state and work on the text alone; nothing here looks a part up.
 */
#include "part_names.h"

#include <platform/text.h>

#include <vector>

namespace platform::xps {

namespace {

Error bad_name(std::u16string_view name, const char* why) {
  return Error{HRESULT_FROM_WIN32(ERROR_INVALID_NAME), "xps: bad part name \"" + to_utf8(name) + "\": " + why};
}

int hex_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

Error part_error(std::u16string_view part, const std::string& what, HRESULT code) {
  return Error{code, "xps: " + to_utf8(part) + ": " + what};
}

Status check_part_name(std::u16string_view name) {
  if (name.empty() || name.front() != u'/') return bad_name(name, "not an absolute name");
  if (name.size() == 1 || name.back() == u'/') return bad_name(name, "names a folder");
  for (char16_t c : name) {
    if (c == u'\\') return bad_name(name, "holds a backslash");
    if (c < 0x20 || c == 0x7F) return bad_name(name, "holds a control character");
  }
  // Starts after the leading slash. In "/a/b" the segments are [1,2) and [3,4); start then becomes
  // 5, past the size of 4, and the loop ends.
  size_t start = 1;
  while (start <= name.size()) {
    size_t end = name.find(u'/', start);
    if (end == std::u16string_view::npos) end = name.size();
    const auto segment = name.substr(start, end - start);
    if (segment.empty()) return bad_name(name, "has an empty segment");
    if (segment == u"." || segment == u"..") return bad_name(name, "has a \".\" or \"..\" segment");
    start = end + 1;
  }
  return {};
}

Result<std::u16string> part_name_from_item(std::string_view item) {
  std::u16string name;
  if (!utf8_to_utf16_strict(item, name))
    return Error{HRESULT_FROM_WIN32(ERROR_INVALID_NAME), "xps: ZIP item name is not UTF-8"};
  // Tested before the slash is put in front, so that the error speaks of an absolute item name and
  // not of an empty segment.
  if (!name.empty() && (name.front() == u'/' || name.front() == u'\\'))
    return bad_name(name, "absolute ZIP item name");
  name.insert(name.begin(), u'/');
  if (auto s = check_part_name(name); !s) return s.error();
  return name;
}

std::string item_from_part_name(std::u16string_view name) {
  if (!name.empty() && name.front() == u'/') name.remove_prefix(1);
  return to_utf8(name);
}

std::u16string part_key(std::u16string_view name) {
  // Only ASCII letters are lowered; names that differ in the case of other letters keep different
  // keys.
  std::u16string key(name);
  for (auto& c : key) c = ascii_lower(c);
  return key;
}

Result<std::u16string> resolve_reference(std::u16string_view source_part, std::u16string_view reference) {
  // The fragment goes first, so its characters are not held against the checks below. A reference
  // that is only a fragment becomes empty and is refused.
  if (const size_t hash = reference.find(u'#'); hash != std::u16string_view::npos)
    reference = reference.substr(0, hash);
  if (reference.empty()) return bad_name(reference, "empty reference");
  for (char16_t c : reference)
    if (c == u'\\' || c < 0x20 || c == 0x7F) return bad_name(reference, "reference holds a backslash or control character");
  if (reference.find(u"://") != std::u16string_view::npos) return bad_name(reference, "reference leaves the package");
  // Taken now: the leading "/" of "/" itself is dropped below.
  const bool names_folder = reference.back() == u'/';
  // Segments of the base folder, then of the reference.
  std::vector<std::u16string_view> segments;
  // False when the path climbs above the root or has an empty segment.
  auto push_path = [&](std::u16string_view path, bool last_is_file) -> bool {
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(u'/', start);
      if (end == std::u16string_view::npos) end = path.size();
      const auto seg = path.substr(start, end - start);
      const bool is_last = end == path.size();
      // Drops the file name of the source part: "/a/b.x" leaves the base folder "a".
      if (is_last && last_is_file) break;
      if (seg == u"..") {
        // Nothing left to climb out of: the path would leave the package root.
        if (segments.empty()) return false;
        segments.pop_back();
      } else if (seg.empty()) {
        // An empty last segment comes from a trailing slash, which names_folder remembers; an
        // empty one further in is an error.
        if (!is_last) return false;
      } else if (seg != u".") {
        segments.push_back(seg);
      }
      start = end + 1;
    }
    return true;
  };
  if (reference.front() == u'/') {
    reference.remove_prefix(1);
  } else {
    auto base = source_part;
    if (!base.empty() && base.front() == u'/') base.remove_prefix(1);
    // From "/Documents/1/Pages/1.fpage" the base is Documents, 1, Pages. The reference
    // "../../Res/f.odttf" then pops two and pushes two, which gives "/Documents/Res/f.odttf".
    push_path(base, true);
  }
  if (!push_path(reference, false)) return bad_name(reference, "reference climbs out of the package or has an empty segment");
  std::u16string name;
  for (auto seg : segments) {
    name += u'/';
    name += seg;
  }
  // Put back so that check_part_name refuses a folder; without it "a/" would pass as the part
  // "/a".
  if (names_folder) name += u'/';
  // Also catches a path that cancels out: "a/.." in "/b.x" leaves no segments, so name is empty.
  if (auto s = check_part_name(name); !s) return s.error();
  return name;
}

std::u16string rels_name_of(std::u16string_view part_name) {
  if (part_name == u"/" || part_name.empty()) return u"/_rels/.rels";
  // Without a slash rfind gives npos, and slash + 1 wraps to 0: the folder is empty and the whole
  // text is the file name.
  const size_t slash = part_name.rfind(u'/');
  std::u16string out(part_name.substr(0, slash + 1));
  out += u"_rels/";
  out += part_name.substr(slash + 1);
  out += u".rels";
  return out;
}

bool is_relationships_name(std::u16string_view part_name) {
  const size_t slash = part_name.rfind(u'/');
  if (slash == std::u16string_view::npos) return false;
  const auto file = part_name.substr(slash + 1);
  const auto folder = part_name.substr(0, slash);
  constexpr std::u16string_view kFolder = u"/_rels";
  // A file named just ".rels" counts too, as the package's own "/_rels/.rels" has that form.
  return file.size() >= 5 && iequals_ascii(file.substr(file.size() - 5), u".rels") && folder.size() >= kFolder.size() &&
         iequals_ascii(folder.substr(folder.size() - kFolder.size()), kFolder);
}

std::u16string extension_of(std::u16string_view part_name) {
  const auto file = part_name.substr(part_name.rfind(u'/') + 1);
  const size_t dot = file.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  return part_key(file.substr(dot + 1));
}

std::optional<FontKey> font_key_of(std::u16string_view part_name) {
  auto file = part_name.substr(part_name.rfind(u'/') + 1);
  if (const size_t dot = file.find(u'.'); dot != std::u16string_view::npos) file = file.substr(0, dot);
  // 38 characters are the 36 of a GUID and its two braces.
  if (file.size() == 38 && file.front() == u'{' && file.back() == u'}') file = file.substr(1, 36);
  if (file.size() != 36) return std::nullopt;
  FontKey key{};
  size_t n = 0;
  // Each pass takes a hyphen or a hex pair, the second digit being skipped by the extra ++i. The
  // groups of 8, 4, 4, 4 and 12 digits are even, so no pair straddles a hyphen, and 32 digits fill
  // the 16 bytes of key.
  for (size_t i = 0; i < file.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (file[i] != u'-') return std::nullopt;
      continue;
    }
    const int hi = hex_value(file[i]);
    const int lo = i + 1 < file.size() ? hex_value(file[i + 1]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    key[n++] = static_cast<unsigned char>(hi * 16 + lo);
    ++i;
  }
  if (n != 16) return std::nullopt;
  return key;
}

void xor_font_bytes(const FontKey& key, uint64_t offset, std::span<std::byte> bytes) {
  // offset lets a font be handled in pieces: 4 bytes at offset 30 change bytes 30 and 31, with
  // key[1] and key[0], and leave the other two as they are.
  for (size_t i = 0; i < bytes.size() && offset + i < 32; ++i) {
    const size_t at = static_cast<size_t>(offset + i);
    bytes[i] ^= static_cast<std::byte>(key[15 - at % 16]);
  }
}

}  // namespace platform::xps
