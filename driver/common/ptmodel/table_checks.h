// Compile-time checks of the PrintTicket tables, run with static_assert by
// the sources that define them. The checks are plain loops over the rows;
// texts are compared by hand, which the compiler evaluates far faster than
// string_view's comparison.
#pragma once

#include <common/records/print_ticket_rows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace table_checks {

using Map = std::span<const OptionMapRow>;
using Features = std::span<const FeatureListRow>;
using Parameters = std::span<const ParameterDefRow>;
using Names = std::initializer_list<const char*>;

constexpr std::string_view text(const char* p) { return p ? std::string_view(p) : std::string_view(); }

// Null equals empty.
constexpr bool same(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
constexpr bool empty(const char* p) { return !p || !*p; }

constexpr bool contains(Names names, const char* name) {
  for (const char* n : names)
    if (same(n, name)) return true;
  return false;
}

// A whole decimal integer with an optional sign; nullopt for anything else.
constexpr std::optional<int64_t> parse_int(std::string_view s) {
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty() || s.size() > 12) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// Whether a field of size bytes holds v, read signed or unsigned.
constexpr bool fits_field(int64_t v, int64_t size) {
  switch (size) {
    case 1: return v >= INT8_MIN && v <= UINT8_MAX;
    case 2: return v >= INT16_MIN && v <= UINT16_MAX;
    case 4: return v >= INT32_MIN && v <= UINT32_MAX;
    default: return false;
  }
}

// ---- option maps ----

constexpr bool is_feature_row(const OptionMapRow& r) { return r.nValue == kFeatureRowValue; }
constexpr bool is_end_row(const OptionMapRow& r) { return !r.pszName && r.nValue == 0 && !r.pszDrvKeyword; }

// Feature blocks and exactly one end row, the last: every other row has both
// texts, and the first row starts a feature.
constexpr bool map_well_formed(Map map) {
  if (map.empty() || !is_end_row(map.back())) return false;
  for (size_t i = 0; i + 1 < map.size(); ++i)
    if (empty(map[i].pszName) || empty(map[i].pszDrvKeyword)) return false;
  return map.size() == 1 || is_feature_row(map[0]);
}

constexpr size_t feature_rows(Map map) {
  size_t n = 0;
  for (const auto& r : map) n += r.pszName && is_feature_row(r);
  return n;
}

constexpr bool feature_row_at(Map map, size_t row, const char* feature, const char* section) {
  return row < map.size() && is_feature_row(map[row]) && same(map[row].pszName, feature) &&
         same(map[row].pszDrvKeyword, section);
}

// The option rows of the feature's block; empty when there is none (the
// callers check the feature exists by other means).
constexpr Map block_of(Map map, const char* feature) {
  for (size_t i = 0; i < map.size() && map[i].pszName; ++i) {
    if (!is_feature_row(map[i]) || !same(map[i].pszName, feature)) continue;
    size_t end = i + 1;
    while (end < map.size() && map[end].pszName && !is_feature_row(map[end])) ++end;
    return map.subspan(i + 1, end - i - 1);
  }
  return {};
}

constexpr bool has_block(Map map, const char* feature) {
  for (const auto& r : map)
    if (r.pszName && is_feature_row(r) && same(r.pszName, feature)) return true;
  return false;
}

constexpr size_t block_size(Map map, const char* feature) {
  return has_block(map, feature) ? block_of(map, feature).size() : SIZE_MAX;
}

// Within each block, driver keywords are unique, and so are option names but
// in the blocks listed (which name an option twice on purpose).
constexpr bool blocks_unique(Map map, Names names_may_repeat) {
  size_t block = 0;
  bool names_unique = true;
  for (size_t i = 0; i < map.size() && map[i].pszName; ++i) {
    if (is_feature_row(map[i])) {
      block = i + 1;
      names_unique = !contains(names_may_repeat, map[i].pszName);
      continue;
    }
    for (size_t j = block; j < i; ++j)
      if (same(map[i].pszDrvKeyword, map[j].pszDrvKeyword) || (names_unique && same(map[i].pszName, map[j].pszName)))
        return false;
  }
  return true;
}

// How many options of the feature carry the name.
constexpr size_t options_named(Map map, const char* feature, const char* option) {
  size_t n = 0;
  for (const auto& r : block_of(map, feature)) n += same(r.pszName, option);
  return n;
}

// The value of the feature's first option of that name; nullopt for none.
constexpr std::optional<int32_t> option_value(Map map, const char* feature, const char* option) {
  for (const auto& r : block_of(map, feature))
    if (same(r.pszName, option)) return r.nValue;
  return std::nullopt;
}

// The driver keyword of the feature's first option of that name.
constexpr const char* keyword_of(Map map, const char* feature, const char* option) {
  for (const auto& r : block_of(map, feature))
    if (same(r.pszName, option)) return r.pszDrvKeyword;
  return nullptr;
}

// The position in the feature's block of its first option with the value.
constexpr std::optional<size_t> first_with_value(Map map, const char* feature, int32_t value) {
  auto block = block_of(map, feature);
  for (size_t i = 0; i < block.size(); ++i)
    if (block[i].nValue == value) return i;
  return std::nullopt;
}

// The feature's options are exactly these, in this order.
constexpr bool options_are(Map map, const char* feature, Names names) {
  auto block = block_of(map, feature);
  if (block.size() != names.size()) return false;
  size_t i = 0;
  for (const char* n : names)
    if (!same(block[i++].pszName, n)) return false;
  return true;
}

// The options that carry the value are exactly these, in this order.
constexpr bool options_with_value(Map map, const char* feature, int32_t value, Names names) {
  auto it = names.begin();
  for (const auto& r : block_of(map, feature)) {
    if (r.nValue != value) continue;
    if (it == names.end() || !same(r.pszName, *it++)) return false;
  }
  return it == names.end();
}

// The copy's block, past its first skip rows, holds the rows of the feature's
// block, each keyword with prefix in front.
constexpr bool same_block(Map map, const char* feature, const char* copy, std::string_view prefix = {},
                          size_t skip = 0) {
  auto a = block_of(map, feature), b = block_of(map, copy);
  if (a.empty() || a.size() + skip != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto& from = a[i];
    const auto& to = b[skip + i];
    std::string_view key = text(to.pszDrvKeyword);
    if (!same(from.pszName, to.pszName) || from.nValue != to.nValue || !key.starts_with(prefix) ||
        !same(to.pszDrvKeyword + prefix.size(), from.pszDrvKeyword))
      return false;
  }
  return true;
}

// ---- feature lists, field layout, parameters ----

constexpr const FeatureListRow* find_feature(Features features, const char* name) {
  for (const auto& f : features)
    if (f.pszName && same(f.pszName, name)) return &f;
  return nullptr;
}

// Named rows with known field kinds and kinds, unique names, one all-zero end
// row, the last.
constexpr bool feature_list_well_formed(Features features) {
  if (features.empty()) return false;
  const auto& end = features.back();
  if (end.pszName || end.nFieldKind || end.nKind) return false;
  for (size_t i = 0; i + 1 < features.size(); ++i) {
    const auto& f = features[i];
    if (empty(f.pszName)) return false;
    if (f.nFieldKind != kFieldInRecord && f.nFieldKind != kFieldComputed) return false;
    if (f.nKind < 0 && !is_integer_parameter(f.nKind) && !is_text_parameter(f.nKind) && f.nKind != -4) return false;
    for (size_t j = 0; j < i; ++j)
      if (same(features[j].pszName, f.pszName)) return false;
  }
  return true;
}

// Every option feature has its block with as many option rows as it counts;
// every block belongs to an option feature but the blocks listed, which no
// feature of the group names.
constexpr bool features_match_map(Features features, Map map, Names unlisted_blocks = {}) {
  for (const auto& f : features) {
    if (!f.pszName || f.nKind < 0) continue;
    if (!has_block(map, f.pszName) || block_of(map, f.pszName).size() != static_cast<size_t>(f.nKind)) return false;
  }
  for (const auto& r : map) {
    if (!r.pszName || !is_feature_row(r)) continue;
    const auto* f = find_feature(features, r.pszName);
    if (contains(unlisted_blocks, r.pszName) ? f != nullptr : !f || f->nKind < 0) return false;
  }
  return true;
}

constexpr auto texts_of(const ParameterDefRow& r) {
  static_assert(sizeof(ParameterDefRow) == kParameterDefTexts * sizeof(const char*));
  return std::array{r.pszName,    r.pszModelKey, r.pszExtra, r.pszDefault,   r.pszMinimum,
                    r.pszMaximum, r.pszMultiple, r.pszUnit,  r.pszMandatory, r.pszSelection};
}

// Ten texts in every row, unique names, one all-null end row, the last.
constexpr bool parameters_well_formed(Parameters params) {
  if (params.empty()) return false;
  for (const char* t : texts_of(params.back()))
    if (t) return false;
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    for (const char* t : texts_of(params[i]))
      if (!t) return false;
    if (empty(params[i].pszName)) return false;
    for (size_t j = 0; j < i; ++j)
      if (same(params[j].pszName, params[i].pszName)) return false;
  }
  return true;
}

constexpr const ParameterDefRow* find_parameter(Parameters params, const char* name) {
  for (const auto& p : params)
    if (p.pszName && same(p.pszName, name)) return &p;
  return nullptr;
}

// Every parameter feature has a definition and every definition names a
// parameter feature of the group, or one of the option features listed,
// which registration defines as integers. Integer limits are whole numbers
// with minimum <= maximum; the default is one too or "_Undefined_" (read as
// 0). Text lengths are whole numbers.
constexpr bool parameters_match_features(Parameters params, Features features, Names integer_options = {}) {
  for (const auto& f : features)
    if (f.pszName && f.nKind < 0 && !find_parameter(params, f.pszName)) return false;
  for (const auto& p : params) {
    if (!p.pszName) continue;
    const auto* f = find_feature(features, p.pszName);
    if (!f) return false;
    int32_t kind = contains(integer_options, p.pszName) ? -2 : f->nKind;
    if (kind >= 0) return false;
    auto lo = parse_int(p.pszMinimum), hi = parse_int(p.pszMaximum);
    if (!lo || !hi || *lo > *hi) return false;
    if (is_integer_parameter(kind) && !parse_int(p.pszDefault) && !same(p.pszDefault, "_Undefined_")) return false;
  }
  return true;
}

constexpr size_t parameters_of_kind(Features features, int32_t kind) {
  size_t n = 0;
  for (const auto& f : features) n += f.pszName && f.nKind == kind;
  return n;
}

}  // namespace table_checks
