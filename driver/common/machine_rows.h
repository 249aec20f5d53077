// The model's machine table: one row of attributes per machine type, chosen
// by the "OpMachine" device option.
#pragma once

#include <common/devoption_table.h>
#include <common/option_tables.h>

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
