/*
 * Supplies what the model data pass takes besides texts. Two process-wide objects, the field
 * limits and the default tab paper settings, are handed out by reference, so a change made through
 * the accessor is seen by every later caller. The finishing positions are constant tables, either
 * copied into the model's option rows or looked up by keyword. Nothing here takes a lock.
 */
#include "model_limits.h"

#include <common/modeldata/vpd_section.h>

#include <cstring>
#include <optional>

namespace {

FieldLimits g_limits;
TabPaperSettings g_tab_paper{};

struct FinishingRow {
  std::string_view keyword;
  std::array<int32_t, 12> positions;
};

// Each row gives twelve numbers, and missing ones are zero: TwoStaplesCenter still matches its
// option, and writes twelve zeros into it.
constexpr FinishingRow kStaplePositions[] = {
    {"OneStapleLeftTop", {0, 0, 0, 0, 1, 110, 4, 110, 0, 0, 0, 0}},
    {"OneStapleRightTop", {1, 111, 3, 111, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"TwoStaplesLeft", {0, 0, 0, 0, 1, 112, 6, 112, 1, 112, 7, 113}},
    {"TwoStaplesRight", {1, 113, 5, 114, 0, 0, 0, 0, 1, 113, 7, 113}},
    {"TwoStaplesTop", {1, 114, 5, 114, 1, 114, 6, 112, 0, 0, 0, 0}},
    {"TwoStaplesCenter", {}},
};

constexpr FinishingRow kHolePunchPositions[] = {
    {"TwoHolesLeft", {0, 0, 0, 0, 1, 112, 5, 121, 1, 112, 6, 124}},
    {"TwoHolesRight", {1, 113, 4, 118, 0, 0, 0, 0, 1, 113, 6, 124}},
    {"TwoHolesTop", {1, 114, 4, 118, 1, 114, 5, 121, 0, 0, 0, 0}},
    {"ThreeHolesLeft", {0, 0, 0, 0, 1, 112, 8, 122, 1, 112, 9, 125}},
    {"ThreeHolesRight", {1, 113, 7, 119, 0, 0, 0, 0, 1, 113, 9, 125}},
    {"ThreeHolesTop", {1, 114, 7, 119, 1, 114, 8, 122, 0, 0, 0, 0}},
    {"FourHolesLeft", {0, 0, 0, 0, 1, 112, 11, 123, 1, 112, 12, 126}},
    {"FourHolesRight", {1, 113, 10, 120, 0, 0, 0, 0, 1, 113, 12, 126}},
    {"FourHolesTop", {1, 114, 10, 120, 1, 114, 11, 123, 0, 0, 0, 0}},
};

std::string_view keyword_of(const OptionHead& head) {
  return std::string_view(head.szKeyword, strnlen(head.szKeyword, sizeof head.szKeyword));
}

// Table is walked until a row with an empty keyword, so it must have that end row. A null table is
// a model without the option.
void apply(std::span<const FinishingRow> rows, FinishingItem* table) {
  if (!table) return;
  for (const FinishingRow& row : rows) {
    // An exact comparison: the positions belong to these keywords only.
    for (FinishingItem* option = table; option->head.szKeyword[0] != '\0'; ++option) {
      if (keyword_of(option->head) != row.keyword) continue;
      // The size comes from the destination, so nFinishPos must not be larger than the twelve
      // numbers of a row.
      std::memcpy(option->nFinishPos, row.positions.data(), sizeof option->nFinishPos);
      break;
    }
  }
}

}  // namespace

FieldLimits& field_limits() { return g_limits; }

// Out is written only after both the section lookup and the range read have succeeded.
bool ReadRangeLimits(const VpdReader& reader, std::string_view section, FieldLimit& out) {
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return false;
  auto range = VPD_ReadRange(reader, (*found)->offset + kVpdRangeAt);
  if (!range) return false;
  out = {range->nMin, range->nMax};
  return true;
}

void ApplyFinishingPositions(ModelInfo* info) {
  if (!info || info->fsBindingEdge) return;
  apply(kStaplePositions, info->pStaple.get());
  apply(kHolePunchPositions, info->pHolePunch.get());
}

// The pointer leads into constant data and stays valid for the whole run.
const std::array<int32_t, 12>* finishing_positions(std::string_view keyword) {
  for (const auto& row : kStaplePositions)
    if (row.keyword == keyword) return &row.positions;
  for (const auto& row : kHolePunchPositions)
    if (row.keyword == keyword) return &row.positions;
  return nullptr;
}

TabPaperSettings& default_tab_paper_settings() { return g_tab_paper; }

// The first row with the paper id wins and replaces all nine numbers together. Paper 34 gives 34,
// width, length, offset, 5, 15, 15, 5, 0; an id other than 1 and 34 ends in 5, 34, 34, 10, 0.
void ApplyTabPaperDefaults(const ModelInfo* info, int32_t paper_id) {
  if (!info || !info->pTabPaperPaperSize) return;
  for (const TabPaperItem& row : table_rows(info->pTabPaperPaperSize.get())) {
    if (row.head.nValue != paper_id) continue;
    const bool small = paper_id == 1 || paper_id == 34;
    g_tab_paper = {paper_id, row.nTabPaperWidth, row.nTabPaperLength, row.nTabHorzOffset, 5,
                   small ? 15 : 34, small ? 15 : 34, small ? 5 : 10, 0};
    return;
  }
}
