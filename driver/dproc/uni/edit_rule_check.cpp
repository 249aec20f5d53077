// Checks a text against an edit-field rule without a field: what a dialog
// would refuse on confirming, for values that arrive from a file.
#include "page_tables.h"

#include <platform/codepage.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The rule data carries these codes: 101 and 102 in range.nBlock[6] choose the unit of length, 106
// and 107 in a block's nCode say how its list is used. Any other length or class code leaves that
// test out.
constexpr int32_t kLengthChars = 101;
constexpr int32_t kLengthAnsiBytes = 102;
constexpr int32_t kKeepListed = 106;
constexpr int32_t kRemoveListed = 107;
constexpr int32_t kNeverChecked = 114;

// The values index rule.classes, so their order must stay that of the rule's blocks.
enum CharClass { kLetters, kDigits, kOtherSingle, kDouble };

CharClass class_of(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return kLetters;
  if (c >= u'0' && c <= u'9') return kDigits;
  char bytes[4] = {};
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, sizeof bytes, nullptr, &lost);
  // A character the ANSI code page lacks is no single-byte one either.
  return n == 1 && !lost ? kOtherSingle : kDouble;
}

// The list's format depends on the class: one byte a character for letters and digits, two bytes
// for the rest, kOtherSingle included.
bool listed(const VpdEditRuleData::ClassBlock& block, CharClass cls, char16_t c) {
  const std::byte* data = block.data.data();
  const size_t size = block.data.size();
  if (cls == kLetters || cls == kDigits) {
    // Letters and digits are ASCII: their ANSI byte is the character.
    for (size_t i = 0; i < size; ++i)
      if (static_cast<char16_t>(std::to_integer<unsigned char>(data[i])) == c) return true;
    return false;
  }
  // Units are stored low byte first: 0x42 0x30 reads as 0x3042. An odd last byte is ignored.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(data[i]) |
                                            (std::to_integer<unsigned>(data[i + 1]) << 8));
    if (unit == c) return true;
  }
  return false;
}

// Whether the rule's character classes would remove any character.
bool filter_removes(const VpdEditRuleData& rule, std::u16string_view text) {
  for (const char16_t c : text) {
    const CharClass cls = class_of(c);
    const VpdEditRuleData::ClassBlock& block = rule.classes[cls];
    // An empty keep list therefore refuses every character of its class.
    if (block.nCode == kKeepListed && !listed(block, cls, c)) return true;
    if (block.nCode == kRemoveListed && listed(block, cls, c)) return true;
  }
  return false;
}

const VpdEditRuleData* rule_named(std::string_view name) {
  for (const EditRuleRow& row : edit_rule_table()) {
    // A row without a name ends the table.
    if (!row.szName) break;
    if (platform::iequals_ascii(std::string_view(row.szName), name)) return row.pRule.get();
  }
  return nullptr;
}

}  // namespace

// Returns 1 to accept and 0 to refuse. An unknown name or a rule without data accepts any text,
// and a null text is checked as an empty one.
int EditRule_ValidateByName(const char* name, const char16_t* text, int max_chars) {
  const VpdEditRuleData* rule = name ? rule_named(name) : nullptr;
  if (!rule || rule->check.nWord[0].get() == kNeverChecked) return 1;
  const std::u16string_view value = text ? std::u16string_view(text) : std::u16string_view();
  if (filter_removes(*rule, value)) return 0;
  const int32_t kind = rule->range.nBlock[6].get();
  if (kind != kLengthChars && kind != kLengthAnsiBytes) return 1;
  const int32_t rule_max = rule->range.nBlock[8].get();
  // The tighter limit wins: a rule's 30 with max_chars 20 gives 20, and a rule's 0 sets no limit
  // of its own. For kLengthAnsiBytes max_chars is compared with bytes too.
  const int64_t max = rule_max > 0 ? std::min<int64_t>(rule_max, max_chars) : max_chars;
  const int32_t min = rule->range.nBlock[7].get();
  const size_t length = kind == kLengthChars ? value.size() : platform::wide_to_mb(value).size();
  if (static_cast<int64_t>(length) > max) return 0;
  // Empty text is not exempt: a minimum of 4 refuses it.
  if (min > 0 && static_cast<int64_t>(length) < min) return 0;
  return 1;
}
