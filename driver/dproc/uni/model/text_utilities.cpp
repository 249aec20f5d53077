/*
 * Helpers without state of their own, apart from one static buffer for the language tag, which
 * GetUILanguageName fills through ui_language_name. DupStringW and AppendStringW hand out
 * LocalAlloc memory that the caller releases with LocalFree. SetWatermarkOrderItem copies into an
 * order row the key and title by which IsSameWatermarkKey later finds the record again.
 */
#include "text_utilities.h"

#include "uiproc_tables.h"

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/format.h>
#include <platform/memory.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct LanguageTag {
  // Windows language id: the low ten bits are the primary language, so 1033 is 1 * 1024 + 9,
  // English with sublanguage 1.
  int id;
  const char* tag;
};
// Looked up in this order: a primary language before its sublanguages.
constexpr LanguageTag kLanguageTags[] = {
    {9, "EN"},     {1033, "EN-US"}, {2057, "EN-GB"}, {12, "FR"}, {7, "DE"},  {16, "IT"}, {10, "ES"}, {17, "JA"},
    {2052, "ZH-CN"}, {1028, "ZH-TW"}, {18, "KO"},  {5, "CS"},  {13, "HE"}, {14, "HU"}, {21, "PL"}, {22, "PT"},
    {25, "RU"},    {27, "SK"},      {1, "AR"},       {6, "DA"},  {29, "SV"}, {11, "FI"}, {20, "NO"}, {19, "NL"},
    {24, "RO"},    {31, "TR"},      {8, "EL"},       {39, "LT"}, {37, "ET"}, {38, "LV"}, {36, "SL"}, {34, "UK"},
    {26, "HR"},    {62, "MS"},      {33, "ID"},      {30, "TH"}, {42, "VI"}, {32, "UR"}, {57, "HI"}, {80, "MN"},
    {54, "AF"},    {3, "CA"},       {41, "FA"},      {35, "BE"}, {2, "BG"},  {58, "MT"},
};
static_assert(std::size(kLanguageTags) == 46);

char16_t g_language_name[64];

size_t wide_length(LPCWSTR s) { return s ? std::u16string_view(s).size() : 0; }

}  // namespace

// LPTR zeroes the block, so no terminator has to be written: "abc" takes 5 units, the last two
// zero.
LPWSTR DupStringW(LPCWSTR text) {
  if (!text) return nullptr;
  const size_t n = wide_length(text);
  auto* copy = static_cast<LPWSTR>(LocalAlloc(LPTR, (n + 2) * sizeof(char16_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, text, n * sizeof(char16_t));
  return copy;
}

// a must come from LocalAlloc, since it is freed here. b may point into a, because both are copied
// before the free.
LPWSTR AppendStringW(LPWSTR a, LPCWSTR b) {
  if (!a || !b) return nullptr;
  const size_t na = wide_length(a), nb = wide_length(b);
  auto* joined = static_cast<LPWSTR>(LocalAlloc(LPTR, (na + nb + 1) * sizeof(char16_t)));
  if (joined) {
    std::memcpy(joined, a, na * sizeof(char16_t));
    std::memcpy(joined + na, b, nb * sizeof(char16_t));
  }
  LocalFree(a);
  return joined;
}

// Both buffers are cleared at full size before text is read, so text must not lie in either.
// "a,b,c" gives "a" and "b,c".
void SplitCommaPair(LPCWSTR text, LPWSTR first, LPWSTR second) {
  if (first) std::fill_n(first, kCommaFirstChars, u'\0');
  if (second) std::fill_n(second, kCommaSecondChars, u'\0');
  if (!text) return;
  const std::u16string_view s(text);
  const size_t comma = s.find(u',');
  if (comma == std::u16string_view::npos) return;
  if (first) platform::copy_to_fixed(std::span<char16_t>(first, kCommaFirstChars), s.substr(0, comma));
  if (second) platform::copy_to_fixed(std::span<char16_t>(second, kCommaSecondChars), s.substr(comma + 1));
}

bool IsValid83FileName(LPCWSTR name) {
  if (!name || !*name) return false;
  std::string bytes = platform::wide_to_mb(name, CP_ACP);
  if (bytes.size() > 259) bytes.resize(259);
  if (bytes.empty()) return false;
  const bool dbcs = GetACP() == 932;
  constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]|";
  size_t base = 0, extension = 0;
  bool in_extension = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t width = 1;
    // A Shift-JIS lead byte takes its trail byte along, as a trail byte may equal '\' or '|' and
    // would be refused. The pair counts 2, so four such characters fill the base name.
    if (dbcs && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < bytes.size()) {
      width = 2;
      ++i;
    } else if (kRefused.find(static_cast<char>(b)) != std::string_view::npos) {
      return false;
    } else if (b == '.') {
      if (in_extension) return false;
      in_extension = true;
      continue;
    }
    (in_extension ? extension : base) += width;
  }
  return base >= 1 && base <= 8 && extension >= 1 && extension <= 3;
}

// An empty text also returns 0, so 0 alone does not prove a cut. "12a3" becomes "12" with the
// caret at 2.
int FilterNumericEdit(HWND dialog, int control, LPWSTR text, bool allow_minus, bool allow_point) {
  if (!text) return 0;
  size_t i = 0;
  for (; text[i]; ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') continue;
    if (c == u'-' && allow_minus) continue;
    if (c == u'.' && allow_point) continue;
    break;
  }
  if (!text[i]) return static_cast<int>(i);
  text[i] = u'\0';
  SetDlgItemTextW(dialog, control, text);
  SendDlgItemMessageW(dialog, control, EM_SETSEL, i, static_cast<LPARAM>(i));
  return 0;
}

// The id must equal a row's id; a sublanguage does not fall back to its primary language, so 1036
// gives "040C" although 12 is "FR".
LPCWSTR ui_language_name(int language_id) {
  std::string tag;
  for (const auto& row : kLanguageTags) {
    if (row.id == language_id) {
      tag = row.tag;
      break;
    }
  }
  if (tag.empty()) tag = platform::format8("%04x", static_cast<unsigned>(language_id));
  for (auto& c : tag) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  platform::copy_to_fixed(std::span<char16_t>(g_language_name), platform::to_utf16(tag));
  return g_language_name;
}

LPCWSTR GetUILanguageName() {
  const ModelInfo* info = uiproc_model_info();
  return ui_language_name(info ? info->nCountry : 0);
}

bool IsSameWatermarkKey(const WMOrder* row, const WMInfo* record) {
  if (!row || !record) return false;
  // strnlen bounds the read, so a key may fill its array without a terminator.
  const std::string_view row_key(row->szKey, strnlen(row->szKey, sizeof row->szKey));
  const std::string_view record_key(record->szKey, strnlen(record->szKey, sizeof record->szKey));
  // A key on one side alone never matches, even when the titles agree.
  if (!row_key.empty() || !record_key.empty()) return !row_key.empty() && row_key == record_key;
  for (size_t i = 0; i < std::size(row->szName); ++i) {
    const char16_t a = row->szName[i].get(), b = record->szWmkTitle[i].get();
    if (a != b) return false;
    if (a == u'\0') break;
  }
  return true;
}

// The sizes come from the row's fields, so the record's must be at least as long.
void SetWatermarkOrderItem(WMOrder* row, const WMInfo* record, bool shared) {
  if (!row || !record) return;
  row->bPublic.set(shared ? 1 : 0);
  std::memcpy(row->szKey, record->szKey, sizeof row->szKey);
  for (size_t i = 0; i < std::size(row->szName); ++i) row->szName[i] = record->szWmkTitle[i];
}
