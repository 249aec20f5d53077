// Display names of the built-in option-name tables from the model data: by
// keyword into the rows as they stand, or rebuilt in the section's own order.
#pragma once

#include "option_name_row.h"

#include <common/modeldata/vpd_reader.h>

#include <string_view>

// For each text item of section (chain order), the first row whose keyword
// equals the item's (ignoring ASCII case) takes the item's text; an empty
// text, and an item no row names, change nothing. False when the section is
// missing or cannot be read (the table is untouched).
bool FillOptionNames(const VpdReader& reader, std::string_view section, const OptionNameTable& table);

// Rebuilds the table in the order of the section's item index: the row whose
// keyword matches each item, with the item's text, then the zero end row.
// Rows no item names are dropped; an item no row names makes no row. At most
// the table's capacity less its end row is filled, however long the section.
// False, with the table unchanged, when the section is missing or cannot be
// read or memory is short.
bool FillOptionNamesInOrder(const VpdReader& reader, std::string_view section, const OptionNameTable& table);

// The rows of from copied over the rows of to, row for row, as many as both
// hold (to keeps its own end row).
void copy_option_rows(const OptionNameTable& from, const OptionNameTable& to);
