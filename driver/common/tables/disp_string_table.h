// The dialog text tables: uiproc shows no text of its own. Each table belongs
// to one section of the model data file and holds, per text, the keyword the
// section gives it under and the dialog controls that show it; the texts are
// empty until the model data fills them.
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One text of a dialog or page. A table ends at the first row whose keyword
// is empty (and whose first control id is 0).
struct DispStringItem {
  // The controls that show the text, up to the first 0. -1: no control shows
  // it; code reads the text from the table. A first id of 0 on a row with a
  // keyword: the row belongs to no control either, and since the controls
  // are set up to the first such row, these rows stand last.
  int32_t nCtrlId[15];
  char16_t szText[48];
  char szKeyword[32];
};
static_assert(sizeof(DispStringItem) == 188);
static_assert(offsetof(DispStringItem, szText) == 60);
static_assert(offsetof(DispStringItem, szKeyword) == 156);

// How the first row of a table is meant.
enum class UiTextKind {
  Common,        // texts every page and dialog shares; the first row is an ordinary row
  Page,          // a property page: the first row is the page's title with its template id
  Dialog,        // a dialog: the first row is its caption with its template id
  Continuation,  // a further table of a dialog's section, beginning with an ordinary row
};

struct UiTextTable {
  std::string_view section;  // the model data section that fills the table
  int number;                // 1, 2 ... where one section fills several tables
  UiTextKind kind;
  std::span<DispStringItem> rows;  // the end row included
};

// Fills table from the text items of section (along their chain): each item's
// text goes into the first row whose keyword equals the item's keyword,
// ignoring ASCII case; an empty text leaves the row as it was, and so does an
// item no row names. Texts are cut to the row's 47 characters on a code-point
// boundary. False, with the table untouched, when the section is missing or
// cannot be read.
bool FillDispStringTable(const VpdReader& reader, std::string_view section, std::span<DispStringItem> table);

// The number of rows in front of the end row, and those rows.
size_t disp_string_count(std::span<const DispStringItem> table);
std::span<const DispStringItem> disp_string_rows(std::span<const DispStringItem> table);

// The row whose keyword is keyword (exactly), or null.
const DispStringItem* find_disp_string(std::span<const DispStringItem> table, std::string_view keyword);
