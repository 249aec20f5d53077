/*
 * Holds a personal-information file as lines in memory and picks one password out of them.
 * IniLineList_Load decodes the file and adds its lines through IniLineList_AddLine;
 * IniLineList_GetPersonalKey later walks them with IniLine_IsSection and IniLine_SplitKeyValue.
 * Since the text is secret, the working buffers are wiped along the way and the lines when the
 * list is destroyed.
 */
#include "ini_line_list.h"

#include "setting_doc.h"

#include <platform/codepage.h>
#include <platform/secret.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace {

constexpr std::u16string_view kBlanks = u" \t";

void wipe_text(std::u16string& text) { platform::wipe(text.data(), text.size() * sizeof(char16_t)); }

void put_field(std::u16string_view text, char16_t (&out)[kIniFieldChars]) {
  const size_t n = std::min(text.size(), kIniFieldChars - 1);
  std::copy_n(text.begin(), n, out);
  // Fills to the end, so that nothing of a longer earlier value stays behind the NUL.
  std::fill(out + n, std::end(out), u'\0');
}

}  // namespace

IniLineList::~IniLineList() {
  for (IniLine& line : lines) wipe_text(line.text);
}

BOOL IniLineList_AddLine(IniLineList* list, LPCWSTR text, size_t length) {
  // A null text is accepted only with length 0, and gives an empty line.
  if (!list || (!text && length)) return FALSE;
  try {
    list->lines.push_back(IniLine{std::u16string(text ? text : u"", length)});
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

BOOL IniLineList_Load(IniLineList* list, LPCWSTR path) {
  if (!list || !path) return FALSE;
  auto bytes = read_whole_file(path);
  if (!bytes) return FALSE;
  platform::Wiped<std::u16string> text;
  BOOL ok = TRUE;
  try {
    *text = platform::mb_to_wide(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), 1252);
    for (const std::u16string_view line : split_crlf_lines(*text))
      if (!IniLineList_AddLine(list, line.data(), line.size())) ok = FALSE;
  } catch (...) {
    ok = FALSE;
  }
  platform::wipe(bytes->data(), bytes->size());
  return ok;
}

BOOL IniLine_IsSection(const IniLine* line, LPCWSTR name) {
  if (!line) return FALSE;
  std::u16string_view text = line->text;
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::u16string_view::npos || text[start] != u'[') return FALSE;
  text.remove_prefix(start + 1);
  const size_t close = text.find(u']');
  if (close == std::u16string_view::npos) return FALSE;
  return !name || platform::iequals(text.substr(0, close), name) ? TRUE : FALSE;
}

BOOL IniLine_SplitKeyValue(const IniLine* line, char16_t (&key)[kIniFieldChars], char16_t (&value)[kIniFieldChars]) {
  if (!line) return FALSE;
  const std::u16string_view text = line->text;
  const size_t eq = text.find(u'=');
  if (eq == std::u16string_view::npos) return FALSE;
  std::u16string_view v = platform::trim(text.substr(eq + 1), kBlanks);
  // Done after the trim, so blanks inside the quotes are kept. The size test keeps a lone quote
  // from counting as both ends.
  if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.substr(1, v.size() - 2);
  put_field(platform::trim(text.substr(0, eq), kBlanks), key);
  put_field(v, value);
  return TRUE;
}

size_t IniLineList_GetPersonalKey(const IniLineList* list, LPWSTR out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = u'\0';
  if (!list) return 0;
  auto line = std::find_if(list->lines.begin(), list->lines.end(),
                           [](const IniLine& l) { return IniLine_IsSection(&l, u"PersonalInfo"); });
  if (line == list->lines.end()) return 0;
  char16_t key[kIniFieldChars];
  platform::Wiped<char16_t[kIniFieldChars]> value;  // the password
  size_t found = 0;
  for (++line; line != list->lines.end(); ++line) {
    // Tested before the split: a header such as "[a=b]" contains "=" and would otherwise pass as a
    // key.
    if (IniLine_IsSection(&*line, nullptr)) break;
    const std::u16string_view text = line->text;
    const size_t first = text.find_first_not_of(kBlanks);
    if (first != std::u16string_view::npos && text[first] == u';') break;
    if (!IniLine_SplitKeyValue(&*line, key, *value)) break;
    if (!platform::iequals(std::u16string_view(key), u"ZQUserKey")) continue;
    const std::u16string_view v(*value);
    // Leaves room for the NUL: with size 5, a value "abcdef" gives "abcd" and the result 4.
    found = std::min(v.size(), size - 1);
    std::copy_n(v.begin(), found, out);
    out[found] = u'\0';
    break;
  }
  return found;
}
