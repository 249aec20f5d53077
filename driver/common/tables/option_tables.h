// Option tables built from the model data: one per feature section, one row
// per option. The row kinds and the walks over a table are in option_rows.h.
#pragma once

#include <common/modeldata/vpd_reader.h>
#include <common/records/option_rows.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct ModelInfo;

// The built-in binding positions, as the settings record stores them.
std::span<const OptionItem> builtin_binding_table();

// The table loaders: each finds its section, reads its entries in index order
// and sets the table in the record; an absent or damaged section leaves the
// table null.
void LoadOutputTray(const VpdReader& reader, ModelInfo* info);
void LoadMediaWeight(const VpdReader& reader, ModelInfo* info);
void LoadMediaColor(const VpdReader& reader, ModelInfo* info);
void LoadCombination(const VpdReader& reader, ModelInfo* info);
void LoadFolding(const VpdReader& reader, ModelInfo* info);
void LoadHolePunch(const VpdReader& reader, ModelInfo* info);
void LoadOutputOrder(const VpdReader& reader, ModelInfo* info);
void LoadPerPageListPrintType(const VpdReader& reader, ModelInfo* info);
void LoadMediaPrePunched(const VpdReader& reader, ModelInfo* info);
void LoadStaple(const VpdReader& reader, ModelInfo* info);
void LoadPerPageListStaple(const VpdReader& reader, ModelInfo* info);
void LoadOutputMethod(const VpdReader& reader, ModelInfo* info);
void LoadOvlFormLocation(const VpdReader& reader, ModelInfo* info);
void LoadProfLocation(const VpdReader& reader, ModelInfo* info);
void LoadOHPInterleave(const VpdReader& reader, ModelInfo* info);
void LoadPaperArrangement(const VpdReader& reader, ModelInfo* info);
void LoadDoubleSides(const VpdReader& reader, ModelInfo* info);
void LoadTabPaperPaperSize(const VpdReader& reader, ModelInfo* info);
void LoadCollate(const VpdReader& reader, ModelInfo* info);
void LoadResolution(const VpdReader& reader, ModelInfo* info);
void LoadNMEDensity(const VpdReader& reader, ModelInfo* info);
void LoadSmoothingOp(const VpdReader& reader, ModelInfo* info);
void LoadThinningOp(const VpdReader& reader, ModelInfo* info);
// uiproc numbers the rows by the built-in binding table; the other libraries
// leave them 0.
void LoadBindingEdgeMFP(const VpdReader& reader, ModelInfo* info, bool number_rows);
void LoadMachineInfo(const VpdReader& reader, ModelInfo* info);

// A feature's default option: the keyword of its section's default item,
// looked up in its table. False, with the output untouched, when the section
// or the row is missing.
bool GetSectionDefaultValue(const VpdReader& reader, std::string_view section, const OptionItem* table,
                            int8_t& value);
// The same with a 16-bit value and, when name is given, up to 40 characters of
// the row's display name.
bool GetSectionDefaultOption(const VpdReader& reader, std::string_view section, const OptionItem* table,
                             int16_t& value, std::u16string* name);
// The default of the section's range record.
bool GetSectionDefaultRange(const VpdReader& reader, std::string_view section, int32_t& value);
