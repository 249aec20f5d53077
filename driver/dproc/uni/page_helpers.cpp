/*
 * Small lookups and text work for the property pages: whether a setting is in a fixed list, which
 * installed font has a given face, and how to add a line to a bounded text buffer. The helpers
 * share no state, and bad arguments or a missing match give 0 or leave the buffer alone.
 */
#include "page_helpers.h"

#include <platform/le.h>
#include <platform/loader.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kFixedEntry = 64;
constexpr size_t kFixedName = 32;
constexpr size_t kFaceChars = 32;

struct FontSearch {
  std::u16string_view face;
  bool truetype_only;
  LOGFONTW found;
  bool hit;
};

// Returning 1 goes on with the enumeration and 0 ends it, so the first accepted font is the one
// kept.
int match_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lparam) {
  auto* search = reinterpret_cast<FontSearch*>(lparam);
  if (search->truetype_only && !(type & TRUETYPE_FONTTYPE)) return 1;
  const std::u16string_view name = platform::from_fixed(std::span<const char16_t>(font->lfFaceName));
  if (!platform::iequals_ascii(name, search->face)) return 1;
  search->found = *font;
  search->hit = true;
  return 0;
}

}  // namespace

int IsFixedSetting(std::span<const std::byte> list, LPCSTR feature) {
  if (list.size() < 4 || !feature) return 0;
  uint32_t count = 0;
  count = load_le<uint32_t>(list.data());
  // The stored count is not enough on its own: a 100-byte list has room for (100 - 4) / 64 = 1
  // entry, whatever its count says.
  const size_t fits = (list.size() - 4) / kFixedEntry;
  const std::string_view wanted(feature);
  for (size_t i = 0; i < count && i < fits; ++i) {
    const char* name = reinterpret_cast<const char*>(list.data() + 4 + i * kFixedEntry);
    if (platform::iequals_ascii(std::string_view(name, strnlen(name, kFixedName)), wanted)) return 1;
  }
  return 0;
}

int FindFontByFace(HDC dc, LPVOID, LPCWSTR face, BYTE charset, LOGFONTW* out) {
  if (!face || !out) return 0;
  std::u16string_view name(face);
  name = name.substr(0, std::min(name.size(), kFaceChars));
  LOGFONTW filter{};
  filter.lfCharSet = charset;
  platform::copy_to_fixed(std::span<char16_t>(filter.lfFaceName), name);
  // TrueType fonts get a full pass first; another font type is taken only when that pass finds
  // nothing.
  for (bool truetype : {true, false}) {
    FontSearch search{name, truetype, {}, false};
    EnumFontFamiliesExW(dc, &filter, match_face, reinterpret_cast<LPARAM>(&search), 0);
    if (search.hit) {
      *out = search.found;
      return 1;
    }
  }
  return 0;
}

void AppendTextLine(LPWSTR buffer, size_t capacity, std::u16string_view text) {
  if (!buffer || capacity == 0) return;
  buffer[capacity - 1] = u'\0';
  size_t length = platform::str_len(buffer);
  const auto append = [&](std::u16string_view part) {
    // With capacity 8 and "abc" in the buffer, the line break makes the length 5 and "hello" is
    // cut to "he", leaving one place for the terminator.
    const size_t room = capacity - 1 - length;
    const size_t n = std::min(room, part.size());
    std::copy_n(part.data(), n, buffer + length);
    length += n;
    buffer[length] = u'\0';
  };
  if (length > 0) append(u"\r\n");
  append(text);
}
