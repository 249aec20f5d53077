/*
 * Decides collation from the first collate row of value 1, and for its kind 1 looks up the
 * installed options by walking the feature list and the record's Option array in step.
 */
#include <common/rules/ldcol_value.h>

#include <common/tables/option_tables.h>

#include <platform/text.h>

#include <span>
#include <string_view>

namespace {

// Whether the first feature of that name the record covers has that option
// installed (both compared ignoring case).
bool installed(const DevOption& devoption, const DevOptFeature* features, std::string_view feature,
               std::string_view option) {
  if (!features) return false;
  const uint32_t count = devoption.OptionCount.get();
  uint32_t row = 0;
  for (const DevOptFeature* f = features; f->head.szKeyword[0] != '\0'; ++f, ++row) {
    // row indexes Option, so it is held below both the count stored in the record and the array's
    // capacity; a feature beyond either counts as not installed.
    if (row >= count || row >= kDevOptionMaxFeatures) return false;
    if (!platform::iequals_ascii(platform::from_fixed(std::span<const char>(f->head.szKeyword)), feature)) continue;
    const uint32_t index = devoption.Option[row].get();
    // DevOption is printer data: its index is checked against the list.
    for (const OptionItem& item : table_rows(f->pOptions.get()))
      if (&item - f->pOptions.get() == static_cast<ptrdiff_t>(index))
        return platform::iequals_ascii(platform::from_fixed(std::span<const char>(item.head.szKeyword)), option);
    // The first feature of that name settles the answer: an index outside its list means not
    // installed, and later features are not tried.
    return false;
  }
  return false;
}

}  // namespace

int CalcLDColValue(const DevOption& devoption, const DevOptFeature* features, const ModelInfo* model) {
  if (!model) return 0;
  for (const CollateItem& row : table_rows(model->pCollate.get())) {
    if (row.head.nValue != 1) continue;
    if (row.nCollateKind == -1) return 1;
    if (row.nCollateKind != 1) return 0;
    return installed(devoption, features, "OpHDD", "EnaOpHDD") ||
                   installed(devoption, features, "OpMemoryCard1", "EnaOpMemoryCard1COK")
               ? 1
               : 0;
  }
  return 0;
}
