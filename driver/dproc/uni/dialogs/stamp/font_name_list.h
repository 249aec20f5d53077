// The fonts offered by the Stamp/Composition page's and the font settings
// dialog's font choices: each suitable family of a display context once, by
// its full name, in the order the system enumerates them.
#pragma once

#include <platform/gdi.h>
#include <platform/types.h>

#include <memory>
#include <string_view>
#include <vector>

inline constexpr size_t kFontFullNameChars = 64;  // a node's name, NUL aside

struct FontNameNode {
  WCHAR szFullName[kFontFullNameChars + 1]{};  // the key of the list
  LOGFONTW lf{};                               // as enumerated
};

class FontNameList {
 public:
  virtual ~FontNameList() = default;
  std::vector<FontNameNode> nodes;  // unique by exact full name, in order added
};

// Appends a node (the name cut to 64 characters) unless a node of that exact
// name exists.
void AddFontNameListItem(FontNameList* list, std::u16string_view full_name, const LOGFONTW& font);
void ClearFontNameList(FontNameList* list);
// Clears the list; bit 0 of flags frees the object too.
void DeleteFontNameList(std::unique_ptr<FontNameList>& list, UINT flags);

// The enumeration procedure for EnumFontFamiliesW (lparam: the FontNameList):
// TrueType families that are no device fonts and whose face does not begin
// with '@' (vertical), '&' or '$'. Always goes on.
int CALLBACK EnumFontNameListProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD font_type, LPARAM list);
// Every suitable family of the display context.
void FillFontNameList(FontNameList* list, HDC dc);
