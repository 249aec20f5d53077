// The rows of the option tables built from the model data: one row kind per
// kind of feature section. Every row kind begins with the same head, so code
// that only needs keywords and values reads the head of any row. A table ends
// at the first row whose keyword is empty; it is one zeroed block with that end
// row included. And the walks over a table: its rows, a row by keyword.
#pragma once

#include <common/records/record_text.h>

#include <platform/text.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

// The icon shown beside an option that the constraints rule out.
constexpr uint16_t kOptionIconId = 32515;

// What every row kind begins with: its own size, the keyword the settings and
// the model data use, the value stored in the settings, flags and the icon.
struct OptionHead {
  uint32_t cbSize;
  char szKeyword[32];
  int32_t nValue;
  uint32_t dwFlags;
  uint16_t wIconId;
  uint16_t wReserved;
};
static_assert(sizeof(OptionHead) == 48);
static_assert(offsetof(OptionHead, szKeyword) == 4);
static_assert(offsetof(OptionHead, nValue) == 36);
static_assert(offsetof(OptionHead, dwFlags) == 40);
static_assert(offsetof(OptionHead, wIconId) == 44);
static_assert(offsetof(OptionHead, wReserved) == 46);

// The plain row: the row of every list built at run time from option tables.
struct OptionItem {
  OptionHead head;
  char16_t szDisplay[48];
};
static_assert(sizeof(OptionItem) == 144);
static_assert(offsetof(OptionItem, szDisplay) == 48);

// Options with a further text and a short display name.
struct OptionTextItem {
  OptionHead head;
  char16_t szDisplay[32];
  char szText[128];
};
static_assert(sizeof(OptionTextItem) == 240);
static_assert(offsetof(OptionTextItem, szDisplay) == 48);
static_assert(offsetof(OptionTextItem, szText) == 112);

// Options with a further text and a long display name.
struct OptionWideTextItem {
  OptionHead head;
  char16_t szDisplay[48];
  char szText[128];
};
static_assert(sizeof(OptionWideTextItem) == 272);
static_assert(offsetof(OptionWideTextItem, szDisplay) == 48);
static_assert(offsetof(OptionWideTextItem, szText) == 144);

// Staple and hole-punch options: the finishing positions are filled at
// start-up for models without four binding positions.
struct FinishingItem {
  OptionHead head;
  char16_t szDisplay[32];
  char szText[128];
  int32_t nFinishPos[12];
};
static_assert(sizeof(FinishingItem) == 288);
static_assert(offsetof(FinishingItem, szText) == 112);
static_assert(offsetof(FinishingItem, nFinishPos) == 240);

// Tab paper: the paper's size and the horizontal offset of its tabs.
struct TabPaperItem {
  OptionHead head;
  char16_t szDisplay[48];
  int32_t nTabPaperWidth;
  int32_t nTabPaperLength;
  int32_t nTabHorzOffset;
};
static_assert(sizeof(TabPaperItem) == 156);
static_assert(offsetof(TabPaperItem, nTabPaperWidth) == 144);
static_assert(offsetof(TabPaperItem, nTabHorzOffset) == 152);

// A resolution is stored in settings by its position: nValue is that position.
struct ResolutionItem {
  OptionHead head;
  char16_t szDisplay[32];
  int16_t nResoH;
  int16_t nResoV;
  int16_t nResoHV;
  int16_t nColorBits;
};
static_assert(sizeof(ResolutionItem) == 120);
static_assert(offsetof(ResolutionItem, nResoH) == 112);
static_assert(offsetof(ResolutionItem, nColorBits) == 118);

// Collate choices carry two texts and a kind instead of a display name.
struct CollateItem {
  OptionHead head;
  int32_t nCollateKind;
  char szCollateText1[64];
  char szCollateText2[64];
};
static_assert(sizeof(CollateItem) == 180);
static_assert(offsetof(CollateItem, nCollateKind) == 48);
static_assert(offsetof(CollateItem, szCollateText1) == 52);
static_assert(offsetof(CollateItem, szCollateText2) == 116);

// The machine table: per machine type, key/value pairs such as "PrintableWidth".
struct MachinePair {
  char szKey[16];
  char szValue[16];
};
static_assert(sizeof(MachinePair) == 32);

struct MachineRow {
  char szMachine[16];
  int32_t nPairs;  // pairs including the zero pair at the end
  std::unique_ptr<MachinePair[]> pPairs;
};

// Tables are owned by the record that holds them; a null table is an empty one.
template <class Row>
using OptionTable = std::unique_ptr<Row[]>;

// The rows in front of the end row.
template <class Row>
std::span<const Row> table_rows(const Row* table) {
  // A head declared first stands at offset 0; offsetof can confirm it only on
  // standard-layout rows, which a row owning a table (a unique_ptr member) is
  // not to every compiler.
  static_assert(std::is_same_v<decltype(Row::head), OptionHead>, "a row begins with its OptionHead");
  if constexpr (std::is_standard_layout_v<Row>) static_assert(offsetof(Row, head) == 0);
  if (!table) return {};
  size_t n = 0;
  while (table[n].head.szKeyword[0] != '\0') ++n;
  return {table, n};
}

// A row keyword equals keyword, ignoring ASCII case.
inline bool keyword_equals(const char (&field)[32], std::string_view keyword) {
  return platform::iequals_ascii(read_ansi_field(field), keyword);
}

// The first row whose keyword equals keyword, ignoring ASCII case; null when none.
template <class Row>
const Row* find_option_row(const Row* table, std::string_view keyword) {
  for (const Row& row : table_rows(table))
    if (keyword_equals(row.head.szKeyword, keyword)) return &row;
  return nullptr;
}
