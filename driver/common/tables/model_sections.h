// How the model table builders reach the sections of the model data file. A
// section that is present but cannot be read (counts or offsets beyond the
// file) is treated as absent, and the builder notes it in the record.
#pragma once

#include <common/tables/model_info.h>
#include <common/modeldata/vpd_section.h>

#include <optional>
#include <string_view>
#include <vector>

std::optional<VpdSection> find_model_section(const VpdReader& reader, ModelInfo& info, std::string_view name);

// Notes a damaged section; returns nullopt so callers can `return note_damage(...)`.
std::nullopt_t note_damage(ModelInfo& info, Error error);

// The key/value rows of a table section; nullopt when absent or damaged.
std::optional<std::vector<VpdTableRow>> read_model_table(const VpdReader& reader, ModelInfo& info,
                                                         std::string_view name, DWORD row_size);

// The range record of a range section; nullopt when absent or damaged.
std::optional<VpdRange> read_model_range(const VpdReader& reader, ModelInfo& info, std::string_view name);

// The 32-bit number at byte position of the section's default entry, read as
// an entry of entry_size bytes. Nullopt when the section is absent or damaged,
// names no default entry, or that entry runs past the end of the file.
std::optional<int32_t> read_default_number(const VpdReader& reader, std::string_view section, DWORD entry_size,
                                           DWORD position);
