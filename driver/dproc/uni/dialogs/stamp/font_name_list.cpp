/*
 * Collects the TrueType families of a device context by name: FillFontNameList starts the
 * enumeration, EnumFontNameListProc filters the fonts, and AddFontNameListItem drops names already
 * in the list.
 */
#include "font_name_list.h"

#include <platform/field_text.h>

#include <algorithm>

void AddFontNameListItem(FontNameList* list, std::u16string_view full_name, const LOGFONTW& font) {
  if (!list) return;
  FontNameNode node;
  platform::copy_to_fixed(std::span<WCHAR>(node.szFullName), full_name.substr(0, kFontFullNameChars));
  // The name is compared as stored, after the cut: two names that differ only beyond 64 characters
  // count as one, and the first font stays.
  const std::u16string_view key = platform::from_fixed(std::span<const WCHAR>(node.szFullName));
  if (std::any_of(list->nodes.begin(), list->nodes.end(), [&](const FontNameNode& n) {
        return platform::from_fixed(std::span<const WCHAR>(n.szFullName)) == key;
      }))
    return;
  node.lf = font;
  list->nodes.push_back(node);
}

void ClearFontNameList(FontNameList* list) {
  if (list) list->nodes.clear();
}

void DeleteFontNameList(std::unique_ptr<FontNameList>& list, UINT flags) {
  ClearFontNameList(list.get());
  if (flags & 1) list.reset();
}

int CALLBACK EnumFontNameListProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD font_type, LPARAM list) {
  // Returning 1 makes GDI go on, so an unsuitable font is passed over without ending the
  // enumeration.
  if (!font || !(font_type & TRUETYPE_FONTTYPE) || (font_type & DEVICE_FONTTYPE)) return 1;
  const char16_t first = font->lfFaceName[0];
  if (first == u'@' || first == u'&' || first == u'$') return 1;
  // The system hands the procedure an ENUMLOGFONTW, whose full name follows
  // the logical font.
  const auto* named = reinterpret_cast<const ENUMLOGFONTW*>(font);
  AddFontNameListItem(reinterpret_cast<FontNameList*>(list),
                      platform::from_fixed(std::span<const WCHAR>(named->elfFullName)), *font);
  return 1;
}

void FillFontNameList(FontNameList* list, HDC dc) {
  // With a null family name GDI reports one font of each family.
  if (list && dc) EnumFontFamiliesW(dc, nullptr, EnumFontNameListProc, reinterpret_cast<LPARAM>(list));
}
