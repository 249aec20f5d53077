/*
 * Gives a nameless inter-sheet list its default name and tab-paper values, and leaves a named list
 * untouched.
 */
#include "per_page_defaults.h"

#include "option_name_tables.h"

#include <platform/le.h>
#include <platform/text.h>

#include <algorithm>
#include <cstdint>

namespace {

// Paper size 9 (A4), 210 x 297 mm, five tabs 186 mm from the edge.
constexpr int32_t kDefaultTabPaper[] = {9, 2100, 2970, 1860, 5, 34, 34, 10, 0};
static_assert(sizeof kDefaultTabPaper == kInterSheetTabBytes);

}  // namespace

int InitPerPageListItem(InterSheetListRec* list, int n) {
  if (!list || list->szName[0] != u'\0') return 0;
  // When no row carries n the name stays empty, yet the tab values are stored and the result is 1.
  for (const OptionItem& row : option_name::PerPageSetting) {
    if (row.head.szKeyword[0] == '\0') break;
    if (row.head.nValue != n) continue;
    const std::u16string_view name = platform::from_fixed(std::span<const char16_t>(row.szDisplay));
    std::fill(std::begin(list->szName), std::end(list->szName), u'\0');
    // Cut one short of the field, so the zero fill leaves a terminator.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kInterSheetNameChars - 1), list->szName);
    break;
  }
  for (size_t i = 0; i < std::size(kDefaultTabPaper); ++i) store_le<int32_t>(list->TabSetting + 4 * i, kDefaultTabPaper[i]);
  return 1;
}
