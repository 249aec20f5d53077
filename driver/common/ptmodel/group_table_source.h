// What the sources of the page-group tables share beyond the checks: layout
// rows named through the OEMDEV declaration, tray rows numbered from the
// built-in tray table as compiled in, and the checks of the field layout.
#pragma once

#include <common/ptmodel/table_checks.h>

#include <common/records/builtin_trays.h>
#include <common/records/oemdev_record.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

// A layout row of an OEMDEV field named by its member, so a wrong member or
// width fails the build; and one given by byte position and size where the
// field has no settings-text key.
#define PT_FIELD(name, member) {name, sizeof(std::declval<OEMDEV&>().member), offsetof(OEMDEV, member)}
#define PT_BYTES(name, offset, size) {name, size, offset}

// The bin number of a record of the built-in tray table as compiled in,
// widened to 32 bits; a record the table lacks fails the build.
consteval int32_t tray_bin(std::string_view record) { return compiled_in_tray_id(record).value(); }

namespace table_checks {

using Fields = std::span<const FieldLayoutRow>;

// Named rows inside the record with unique names, and one end row, the last.
constexpr bool fields_well_formed(Fields fields) {
  if (fields.empty()) return false;
  const auto& end = fields.back();
  if (end.pszName || end.nSize != -1 || end.nOffset != -1) return false;
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    const auto& f = fields[i];
    if (empty(f.pszName) || f.nSize <= 0 || f.nOffset < 0 || f.nOffset + f.nSize > int64_t{sizeof(OEMDEV)})
      return false;
    for (size_t j = 0; j < i; ++j)
      if (same(fields[j].pszName, f.pszName)) return false;
  }
  return true;
}

// A feature kept in the record has exactly one layout row; a computed one none.
constexpr bool fields_match_features(Fields fields, Features features) {
  size_t in_record = 0;
  for (const auto& f : features) {
    if (!f.pszName) continue;
    bool has_row = false;
    for (const auto& r : fields) has_row |= r.pszName && same(r.pszName, f.pszName);
    if (has_row != (f.nFieldKind == kFieldInRecord)) return false;
    in_record += has_row;
  }
  return in_record + 1 == fields.size();
}

// Each field has the width its feature needs: an option feature with option
// rows, an integer that holds every option value; an integer parameter, an
// integer that holds its limits; a UTF-16 text, whole characters and room for
// the maximum length; an ANSI text, room for the maximum length. Option
// features whose options come from run-time lists keep what they keep.
constexpr bool field_widths_fit(Fields fields, Features features, Map map, Parameters params,
                                Names integer_options = {}) {
  for (const auto& r : fields) {
    if (!r.pszName) continue;
    const auto* f = find_feature(features, r.pszName);
    if (!f) return false;
    if (f->nKind >= 0)
      for (const auto& o : block_of(map, r.pszName))
        if (!fits_field(o.nValue, r.nSize)) return false;
    const auto* p = find_parameter(params, r.pszName);
    int32_t kind = contains(integer_options, r.pszName) ? -2 : f->nKind;
    if (kind >= 0) {
      continue;
    } else if (is_integer_parameter(kind)) {
      if (!fits_field(*parse_int(p->pszMinimum), r.nSize) || !fits_field(*parse_int(p->pszMaximum), r.nSize))
        return false;
    } else if (kind == -3 || kind == -6) {
      if (r.nSize % 2 != 0 || *parse_int(p->pszMaximum) * 2 > r.nSize) return false;
    } else if (kind == -5) {
      if (*parse_int(p->pszMaximum) > r.nSize) return false;
    } else {
      return false;  // no decimal parameter lives in the record
    }
  }
  return true;
}

constexpr bool field_at(Fields fields, const char* name, int64_t offset, int64_t size) {
  for (const auto& r : fields)
    if (r.pszName && same(r.pszName, name)) return r.nOffset == offset && r.nSize == size;
  return false;
}

}  // namespace table_checks
