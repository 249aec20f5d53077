/*
 * Decides whether a constraint rule holds for the settings the items are bound to, and gathers the
 * message text for rules. EvalRuleConditions turns each condition's option key into an index and
 * then a value, compares that with the item's field, and folds the outcomes with the rule's
 * postfix tokens. A rule about a user paper may get a second try that looks at the selected
 * paper's row instead of the option value. The call's facts are shared state that steers this, so
 * they have to be recorded through constraint_call_facts() before a rule is evaluated.
 */
#include "constraint_eval.h"

#include "page_helpers.h"
#include "paper_lists.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/tables/locale_paper.h>

#include <platform/codepage.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Handed out by reference to be filled in. It decides how the changed item is found, which
// settings count as fixed and whether the user paper try is allowed, so values left from an
// earlier call would change the answers.
ConstraintCallFacts g_facts;

// atoi's reading: blanks, a sign, digits; none past 32 bits.
std::optional<int64_t> leading_integer(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t n = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    n = n * 10 + (text[i] - u'0');
    // Checked after each digit, so the 64-bit sum cannot overflow however long the text is. The
    // bound lets 2147483648 through because a minus sign still makes that INT32_MIN; without the
    // sign the check below refuses it.
    if (n > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  n = negative ? -n : n;
  if (n > INT32_MAX || n < INT32_MIN) return std::nullopt;
  return n;
}

bool has_list(const ConstraintItem& item) { return item.options.bytes != nullptr; }

bool is_paper_item(const ConstraintItem& item) {
  return item.feature == "PaperSize" || item.feature == "OutPaperSize";
}

// Wider than IsUserOrFormPaper by the one value 256.
bool user_defined(int32_t v) { return v == 256 || IsUserOrFormPaper(v); }

// The hooked paper lists carry each paper's size; the model's own rows hold
// no user papers.
const PaperListRow* paper_row_of(const ConstraintItem& paper, int32_t value) {
  // The row size is what tells a hooked list from the model's own rows. Without this test the cast
  // below would read paper sizes out of rows of another layout.
  if (paper.options.row_size != sizeof(PaperListRow)) return nullptr;
  const size_t n = paper.options.count();
  for (size_t i = 0; i < n; ++i)
    if (paper.options.value(i) == value)
      return reinterpret_cast<const PaperListRow*>(paper.options.bytes + i * sizeof(PaperListRow));
  return nullptr;
}

// The paper item a user paper dimension item belongs to, and whether it is
// the width.
struct DimensionOf {
  std::u16string_view paper;
  bool width;
};
std::optional<DimensionOf> dimension_of(std::string_view feature) {
  if (feature == "UserPaper_Width") return DimensionOf{u"PaperSize", true};
  if (feature == "UserPaper_Length") return DimensionOf{u"PaperSize", false};
  if (feature == "OutUserPaper_Width") return DimensionOf{u"OutPaperSize", true};
  if (feature == "OutUserPaper_Length") return DimensionOf{u"OutPaperSize", false};
  return std::nullopt;
}

// The selected user paper's row of the paper item a dimension item belongs to.
const PaperListRow* selected_user_paper(const ConstraintItemTable& items, const DimensionOf& dim) {
  // The dimension item does not know its paper, so the paper item is looked up by name and its
  // current value decides which row supplies the size.
  const int paper = FindItemByFeature(items, nullptr, dim.paper, u"");
  if (paper < 0) return nullptr;
  const ConstraintItem& item = items[static_cast<size_t>(paper)];
  // Paper values are handled as signed 16-bit numbers, as OptionIndexToValue does for the default
  // paper, so a field holding 0xFFFF is looked up as -1.
  const int32_t current = static_cast<int16_t>(ReadItemValue(item.pField, item));
  if (!IsUserOrFormPaper(current)) return nullptr;
  return paper_row_of(item, current);
}

bool names_user_paper_choice(const ConstraintCond& cond) {
  const std::u16string feature = cond.feature();
  const std::u16string option = cond.option();
  return (feature == u"PaperSize" && option == u"UserPaper") ||
         (feature == u"OutPaperSize" && option == u"OutUserPaper");
}

// Applies to change rules alone and asks about the feature the rule would set, not the features in
// its conditions. A list too short for its leading count, or with a count of zero, fixes nothing.
bool value_block_is_fixed(const ConstraintRule& rule) {
  const std::span<const std::byte> list = g_facts.fixed_list;
  if (rule.nKind != CST_KIND_CHANGE || list.size() < sizeof(uint32_t)) return false;
  uint32_t count = 0;
  std::memcpy(&count, list.data(), sizeof count);
  if (count == 0) return false;
  const std::string feature = platform::wide_to_mb(rule.TargetB.feature());
  return IsFixedSetting(list, feature.c_str()) != 0;
}

}  // namespace

ConstraintCallFacts& constraint_call_facts() { return g_facts; }

std::optional<int32_t> ParseOptionNumber(std::u16string_view key) {
  const bool negative = key.find(u'-') != std::u16string_view::npos;
  const size_t dot = key.find(u'.');
  std::u16string_view whole = key.substr(0, dot);
  // The sign is taken off here and put back at the end: "-12" is read as 12 and then negated. Text
  // without digits reads as 0 and is not refused.
  if (negative) whole = whole.empty() ? whole : whole.substr(1);
  const std::optional<int64_t> integer = leading_integer(whole);
  if (!integer) return std::nullopt;
  int64_t n = *integer;
  if (dot != std::u16string_view::npos && dot + 1 < key.size() && key[dot + 1] >= u'0' && key[dot + 1] <= u'9')
    n += key[dot + 1] - u'0';
  if (negative) n = -n;
  if (n > INT32_MAX || n < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(n);
}

// For an edit item the "index" is the number itself, which OptionIndexToValue passes through
// unchanged; for other items it is a row of the option list. The two functions must therefore be
// used as a pair on the same item.
int32_t OptionKeyToIndex(std::u16string_view key, const ConstraintItem& item) {
  if (item.nType == kEdit) return ParseOptionNumber(key).value_or(UNKNOWN_OPTION);
  // Tested before the list, since this option is resolved from the locale and works for an item
  // that has no list.
  if (key.substr(0, 32) == u"DefaultPaper") return DEFAULT_PAPER;
  if (!has_list(item)) return UNKNOWN_OPTION;
  const std::string ansi = platform::wide_to_mb(key);
  const size_t n = item.options.count();
  // Keywords match without regard to ASCII case, and the first of two equal keywords wins.
  for (size_t i = 0; i < n; ++i)
    if (platform::iequals_ascii(item.options.keyword(i), ansi)) return static_cast<int32_t>(i);
  return UNKNOWN_OPTION;
}

int32_t OptionIndexToValue(const ConstraintItem& item, int32_t index) {
  if (item.nType == kEdit) return index;
  // The two markers are no row numbers, so they have to be dealt with before the range check
  // below.
  if (index == NO_OPTION) return NO_OPTION_VALUE;
  if (index == DEFAULT_PAPER) return static_cast<int16_t>(locale_paper_id());
  if (!has_list(item) || index < 0 || static_cast<size_t>(index) >= item.options.count()) return NO_OPTION_LIST;
  return item.options.value(static_cast<size_t>(index));
}

// The width code decides both size and sign: a byte 0xFF reads as 255 under kWidthUInt8 and as -1
// under kWidthInt8. A null field and an unknown code both read as 0, so a caller that must tell
// them from a real 0 has to test the field itself.
int32_t ReadItemValue(const std::byte* field, const ConstraintItem& item) {
  if (!field) return 0;
  switch (item.nWidth) {
    case 1: case 2: case 3: case 7: case kWidthInt32: case kWidthInt32ReadOnly: {
      int32_t v = 0;
      std::memcpy(&v, field, sizeof v);
      return v;
    }
    case kWidthUInt8: return std::to_integer<uint8_t>(*field);
    case kWidthInt8: return static_cast<int8_t>(std::to_integer<uint8_t>(*field));
    case kWidthInt16: {
      int16_t v = 0;
      std::memcpy(&v, field, sizeof v);
      return v;
    }
    case kWidthUInt16: {
      uint16_t v = 0;
      std::memcpy(&v, field, sizeof v);
      return v;
    }
    default: return 0;
  }
}

// Values are cut to the field's width without a range check: 300 written to a byte field stores
// 44. The caller has to pass a value that fits.
void WriteItemValue(const ConstraintItem& item, std::byte* field, int32_t value) {
  if (!field) return;
  switch (item.nWidth) {
    case 1: case 2: case 3: case 7: case kWidthInt32: std::memcpy(field, &value, sizeof value); break;
    case kWidthUInt8: case kWidthInt8: *field = static_cast<std::byte>(value); break;
    case kWidthInt16: case kWidthUInt16: {
      const auto v = static_cast<uint16_t>(value);
      std::memcpy(field, &v, sizeof v);
      break;
    }
    default: break;  // read-only, or no code
  }
}

bool CompareValues(int32_t current, int32_t value, int32_t op) {
  switch (op) {
    case CST_OP_EQ: return current == value;
    case CST_OP_NE: return current != value;
    case CST_OP_LT: return current < value;
    case CST_OP_GT: return current > value;
    case CST_OP_LE: case CST_OP_LE2: return current <= value;
    case CST_OP_GE: case CST_OP_GE2: return current >= value;
    default: return false;
  }
}

// A token is an operator, the end mark or the number of a condition. With results 1, 0, 1 the
// tokens 0 1 AND 2 OR END push 1 and 0, fold them to 0, push 1 and fold to 1, so the rule holds.
// Malformed input, including a list without an end mark, gives false.
bool EvalRulePostfix(std::span<const int32_t> tokens, std::span<const uint8_t> results) {
  std::array<uint8_t, kConstraintStackDepth> stack{};
  size_t depth = 0;
  for (int32_t t : tokens) {
    if (t == CST_TOK_END) return depth > 0 && stack[depth - 1] != 0;
    if (t == CST_TOK_AND || t == CST_TOK_OR) {
      if (depth < 2) return false;
      const uint8_t b = stack[--depth];
      uint8_t& a = stack[depth - 1];
      a = t == CST_TOK_AND ? (a && b) : (a || b);
      continue;
    }
    // Keeps a bad token from reading outside the results and a long rule from writing past the
    // fixed stack.
    if (t < 0 || static_cast<size_t>(t) >= results.size() || depth == stack.size()) return false;
    stack[depth++] = results[static_cast<size_t>(t)] ? 1 : 0;
  }
  return false;
}

bool IsUserOrFormPaper(int32_t value) { return (value >= 512 && value <= 522) || (value & 0x1000) != 0; }

bool IsUserDefinedPaperPair(const ConstraintItem& item, int32_t a, int32_t b) {
  return is_paper_item(item) && user_defined(a) && user_defined(b);
}

// Compares the size in the selected paper's row, not the dimension item's own field. It is false
// when no user paper is selected or its row cannot be found.
bool CompareUserPaperDim(const ConstraintItemTable& items, int32_t item, int32_t number, int32_t op) {
  if (item < 0 || static_cast<size_t>(item) >= items.size()) return false;
  const std::optional<DimensionOf> dim = dimension_of(items[static_cast<size_t>(item)].feature);
  if (!dim) return false;
  const PaperListRow* row = selected_user_paper(items, *dim);
  if (!row) return false;
  const auto size = static_cast<int32_t>(dim->width ? row->dwWidth : row->dwLength);
  // A size of 0 counts as unknown, so even a "not equal" condition fails on it.
  return size != 0 && CompareValues(size, number, op);
}

int32_t ResolveChangedFeature(const ConstraintItemTable& items, HWND dialog, int32_t changed_control,
                              const DevOptFeature* features) {
  // A device option index takes precedence over the control id: the change is then named by a row
  // of the feature table and matched to an item by keyword.
  if (g_facts.nDevOptIndex >= 0) {
    const auto rows = table_rows(features);
    if (static_cast<size_t>(g_facts.nDevOptIndex) >= rows.size()) return UNKNOWN_OPTION;
    const std::string_view name = read_ansi_field(rows[static_cast<size_t>(g_facts.nDevOptIndex)].head.szKeyword);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].feature == name) return static_cast<int32_t>(i);
    return UNKNOWN_OPTION;
  }
  const auto page = static_cast<int32_t>(GetWindowLongPtrW(dialog, GWLP_ID));
  for (size_t i = 0; i < items.size(); ++i) {
    const ConstraintItem& item = items[i];
    if (item.nCtrlId != changed_control) continue;
    // The control id alone is not enough; the dialog's own id must be among the item's pages. A
    // zero ends that list early.
    for (int32_t id : item.nPageIds) {
      if (id == 0) break;
      if (id == page) return static_cast<int32_t>(i);
    }
  }
  return UNKNOWN_OPTION;
}

RuleTables uiproc_rule_tables() {
  UiprocModelTables& t = uiproc_tables();
  return {&t.constraints, t.rule_index.get(), t.constraint_items.get(), uiproc_devoption_table()};
}

// The return value says whether the rule could be evaluated, not whether it holds. The answer goes
// to holds, which is written just before the final return and left alone on the other paths, so
// the caller must preset it. first_item may be set even when a later condition stops the
// evaluation.
int32_t EvalRuleConditions(const RuleTables& tables, HWND dialog, int32_t changed_control, int32_t rule,
                           int32_t use, bool require_changed, int32_t* first_item, bool* holds) {
  if (!tables.rules || !tables.index || !tables.items || rule < 0 ||
      static_cast<size_t>(rule) >= tables.index->rules.size() ||
      static_cast<size_t>(rule) >= tables.rules->rules.size())
    return UNKNOWN_OPTION;
  const ConstraintItemTable& items = *tables.items;
  const ConstraintRule& r = tables.rules->rules[static_cast<size_t>(rule)];
  const RuleIndexEntry& entry = tables.index->rules[static_cast<size_t>(rule)];
  // The smallest of the three counts bounds the loops, so both condition arrays can be indexed
  // safely; a negative use becomes 0.
  const size_t n = std::min({static_cast<size_t>(std::max(use, 0)), r.conds.size(), entry.conds.size()});

  if (require_changed) {
    const int32_t changed = ResolveChangedFeature(items, dialog, changed_control, tables.features);
    if (changed == UNKNOWN_OPTION) return UNKNOWN_OPTION;
    const std::string& feature = items[static_cast<size_t>(changed)].feature;
    bool named = false;
    for (size_t c = 0; c < n && !named; ++c) named = platform::wide_to_mb(r.conds[c].feature()) == feature;
    if (!named) return kRuleWithoutChangedControl;
  }

  std::vector<uint8_t> results;
  try {
    // Conditions past n keep this 1: with three conditions and use 2, a token naming the third
    // sees true.
    results.assign(r.conds.size(), 1);
  } catch (const std::bad_alloc&) {
    return kRuleEvaluated;
  }
  // One pass over the conditions; the second try replaces the user paper's
  // conditions by what the selected user paper or server form is.
  const auto evaluate = [&](bool user_paper_try) -> int32_t {
    for (size_t c = 0; c < n; ++c) {
      const int32_t at = entry.conds[c];
      if (at < 0 || static_cast<size_t>(at) >= items.size()) return UNKNOWN_OPTION;
      if (c == 0 && first_item) *first_item = at;
      const ConstraintItem& item = items[static_cast<size_t>(at)];
      const ConstraintCond& cond = r.conds[c];
      const std::u16string key = cond.option();
      const int32_t index = key.empty() ? NO_OPTION : OptionKeyToIndex(key, item);
      // An option the item does not know ends the whole rule instead of counting as a false
      // condition.
      if (index == UNKNOWN_OPTION) return UNKNOWN_OPTION;
      const int32_t value = OptionIndexToValue(item, index);
      if (value == NO_OPTION_LIST) return NO_OPTION_LIST;
      if (user_paper_try && names_user_paper_choice(cond)) {
        const int32_t current = static_cast<int16_t>(ReadItemValue(item.pField, item));
        // The operator and option value play no part here: the condition is true when the selected
        // paper is a user or form paper that has a row in the list.
        results[c] = item.pField && IsUserOrFormPaper(current) && paper_row_of(item, current);
      } else if (user_paper_try && dimension_of(item.feature)) {
        // Stands before the fixed-setting and null-field tests, because the size comes from the
        // paper's row and needs no field of the dimension item.
        results[c] = CompareUserPaperDim(items, at, value, cond.nOperator);
      } else if (value_block_is_fixed(r) || !item.pField) {
        // A condition with no bound field, or in a change rule whose target is fixed, counts as
        // false.
        results[c] = 0;
      } else {
        results[c] = CompareValues(ReadItemValue(item.pField, item), value, cond.nOperator);
      }
    }
    return kRuleEvaluated;
  };
  int32_t result = evaluate(false);
  if (result != kRuleEvaluated) return result;
  bool held = EvalRulePostfix(r.tokens, results);
  // Say a rule wants UserPaper and a width below 100, and the form 0x1001 with width 90 is
  // selected. The first try fails if UserPaper's value is not 0x1001; the second finds the form's
  // row, compares 90 with 100, and the rule holds. The try needs loaded paper lists, since the
  // model's own rows carry no sizes.
  if (!held && g_facts.nDevOptIndex < 0 && g_facts.bPaperListsLoaded && entry.user_paper) {
    result = evaluate(true);
    if (result != kRuleEvaluated) return result;
    held = EvalRulePostfix(r.tokens, results);
  }
  if (holds) *holds = held;
  return kRuleEvaluated;
}

int32_t RuleTargetItem(const RuleTables& tables, bool printer_sheet, int32_t rule) {
  if (!tables.index || !tables.items || rule < 0 || static_cast<size_t>(rule) >= tables.index->rules.size())
    return -1;
  const int32_t target = tables.index->rules[static_cast<size_t>(rule)].target;
  if (target < 0 || static_cast<size_t>(target) >= tables.items->size()) return -1;
  // On a printer sheet, a target not marked for that sheet is reported like a missing one.
  if (printer_sheet && !(*tables.items)[static_cast<size_t>(target)].bPrinterSheet) return -1;
  return target;
}

// The buffer has its full size from the start and is filled with zeros, so it is a valid empty
// string before the first line is added.
RuleMessageLines::RuleMessageLines(MsgTable table) : table_(table), text_(kChars, u'\0') {}

bool RuleMessageLines::add(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= kMsgSlots) return false;
  // Rules that share a message show it once; a repeat still reports success.
  if (std::find(used_.begin(), used_.end(), slot) != used_.end()) return true;
  used_.push_back(slot);
  const MsgStrTable* table = message_table(table_);
  std::u16string line;
  // The first message is preceded by entry 1 of the table. Its line breaks are expanded in place,
  // which needs the terminator pushed here, and the string is then cut at the first null so that
  // the message text follows directly.
  if (empty()) {
    line = message_text(table, 1);
    line.push_back(u'\0');
    expand_line_breaks(std::span<char16_t>(line), LineBreaks::BlankLineFeed);
    line.resize(std::u16string_view(line.c_str()).size());
  }
  line += message_text(table, static_cast<size_t>(slot));
  AppendTextLine(text_.data(), text_.size(), line);
  return true;
}

// Expands a copy, so the stored text keeps its unexpanded form and further lines can still be
// added after it has been shown.
std::u16string RuleMessageLines::shown() const {
  std::vector<char16_t> copy = text_;
  expand_line_breaks(std::span<char16_t>(copy), LineBreaks::BlankLineFeed);
  return std::u16string(copy.data());
}
