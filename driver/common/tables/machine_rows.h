// The model's machine table: one row of attributes per machine type, chosen
// by the "OpMachine" device option.
#pragma once

#include <common/tables/devoption_table.h>
#include <common/tables/option_tables.h>

#include <functional>
#include <string_view>

struct ModelInfo;

// A machine-table row serves a machine type when the two names agree over
// the length of the shorter, ignoring case.
bool MachineRowMatches(const MachineRow& row, std::string_view machine);
// Machine-table keys are matched by their beginning, ignoring case.
bool KeyBeginsWith(std::string_view key, std::string_view prefix);

// The model's printable width from the "PrintableWidth" attribute of the
// machine type the DevOption selects; unchanged without one.
void UpdatePrintableWidth(ModelInfo* model, const DevOption* devoption, const DevOptFeature* features);

// Calls visit(key, value) for the attributes of the machine rows that serve
// the machine type the DevOption selects, in table order; visit answers true
// to stop. With first_row_only the walk ends after the first such row.
void ForEachMachineAttribute(const ModelInfo* model, const DevOption* devoption, const DevOptFeature* features,
                             bool first_row_only, const std::function<bool(std::string_view, std::string_view)>& visit);
