/*
 * Provides three independent helpers: a lookup in a packed list of fixed settings, a search for an
 * installed TrueType font by face name, and appending a line to a bounded text buffer. They share
 * no state; the font search hands its criteria to the enumeration callback in a FontSearch and
 * gets the match back in it.
 */
#include "page_helpers.h"

#include <platform/le.h>
#include <platform/loader.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr size_t kFixedEntry = 64;
constexpr size_t kFixedName = 32;
constexpr size_t kFaceChars = 32;

struct FontSearch {
  std::u16string_view face;
  std::optional<BYTE> italic;  // none: any TrueType font of the face
  std::optional<LOGFONTW> found;
};

// Returning 1 continues the enumeration and 0 ends it, so the first match is the one kept.
int match_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lparam) {
  auto* search = reinterpret_cast<FontSearch*>(lparam);
  if (!(type & TRUETYPE_FONTTYPE)) return 1;
  if (search->italic && font->lfItalic != *search->italic) return 1;
  if (platform::from_fixed(std::span<const char16_t>(font->lfFaceName)) != search->face) return 1;
  search->found = *font;
  return 0;
}

}  // namespace

int IsFixedSetting(std::span<const std::byte> list, LPCSTR feature) {
  if (list.size() < 4 || !feature) return 0;
  uint32_t count = 0;
  count = load_le<uint32_t>(list.data());
  // Counts whole entries only: 140 bytes give (140 - 4) / 64 = 2, so a larger stored count cannot
  // lead past the end.
  const size_t fits = (list.size() - 4) / kFixedEntry;
  const std::string_view wanted(feature);
  for (size_t i = 0; i < count && i < fits; ++i) {
    const char* name = reinterpret_cast<const char*>(list.data() + 4 + i * kFixedEntry);
    if (platform::iequals_ascii(std::string_view(name, strnlen(name, kFixedName)), wanted)) return 1;
  }
  return 0;
}

int FindFontByFace(HDC dc, LPCWSTR face, BYTE italic, LOGFONTW* out) {
  if (!face || !out) return 0;
  std::u16string_view name(face);
  name = name.substr(0, std::min(name.size(), kFaceChars));
  LOGFONTW filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  platform::copy_to_fixed(std::span<char16_t>(filter.lfFaceName), name);
  for (std::optional<BYTE> wanted : {std::optional<BYTE>(italic), std::optional<BYTE>()}) {
    FontSearch search{name, wanted, std::nullopt};
    EnumFontFamiliesExW(dc, &filter, match_face, reinterpret_cast<LPARAM>(&search), 0);
    if (!search.found) continue;
    *out = *search.found;
    // Width and weight 0 leave both to the font mapper. The requested italic flag is put back
    // because the second pass may have found a font with another one.
    out->lfWidth = 0;
    out->lfWeight = 0;
    out->lfItalic = italic;
    return 1;
  }
  return 0;
}

void AppendTextLine(LPWSTR buffer, size_t capacity, std::u16string_view text) {
  if (!buffer || capacity == 0) return;
  // Ends the length search inside the buffer; otherwise the unsigned room computed below could
  // wrap.
  buffer[capacity - 1] = u'\0';
  size_t length = platform::str_len(buffer);
  const auto append = [&](std::u16string_view part) {
    const size_t room = capacity - 1 - length;
    const size_t n = std::min(room, part.size());
    std::copy_n(part.data(), n, buffer + length);
    length += n;
    buffer[length] = u'\0';
  };
  if (length > 0) append(u"\r\n");
  append(text);
}
