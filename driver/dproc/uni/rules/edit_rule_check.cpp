// Checks a text against an edit-field rule without a field: what a dialog
// would refuse on confirming, for values that arrive from a file.
#include "edit_rules.h"
#include "page_tables.h"

#include <platform/codepage.h>
#include <platform/text.h>
#include <platform/xml_chars.h>

#include <algorithm>
#include <string_view>

namespace {

// The whole name must match: a name that only begins a rule's name (or that
// a rule's name only begins) is another field.
const EditRule* rule_named(std::string_view name) {
  for (const EditRuleRow& row : edit_rule_table()) {
    if (!row.szName) break;
    if (platform::iequals_ascii(std::string_view(row.szName), name)) return row.pRule.get();
  }
  return nullptr;
}

}  // namespace

int EditRule_ValidateByName(const char* name, const char16_t* text, int max_chars) {
  const std::u16string_view value = text ? std::u16string_view(text) : std::u16string_view();
  // What no field keeps (the common pre-handler drops it there) no file
  // brings in either, rule or none.
  if (platform::find_non_xml_char(value) != std::u16string_view::npos) return 0;
  const EditRule* rule = name ? rule_named(name) : nullptr;
  if (!rule || rule->nTiming == kEditCheckNever) return 1;
  size_t removed = 0;
  FilterEditText(*rule, value, value.size(), &removed);
  if (removed > 0) return 0;
  const int32_t kind = rule->nLengthKind;
  if (kind != kEditLengthChars && kind != kEditLengthAnsiBytes) return 1;
  const int64_t max = rule->nMaxLength > 0 ? std::min<int64_t>(rule->nMaxLength, max_chars) : max_chars;
  const size_t length = kind == kEditLengthChars ? value.size() : platform::wide_to_mb(value).size();
  if (static_cast<int64_t>(length) > max) return 0;
  if (rule->nMinLength > 0 && static_cast<int64_t>(length) < rule->nMinLength) return 0;
  return 1;
}
