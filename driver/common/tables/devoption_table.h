// The device option table: one row per installable-option feature of the
// model data's "DeviceOption" section (machine type, trays, finisher, memory,
// hard disk, authentication and account-track modes...), each with the list of
// its options; and the defaults the model data gives the process-wide
// DevOption.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/option_tables.h>
#include <common/modeldata/vpd_reader.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

struct ModelInfo;

// A feature row. Its head is that of the option rows: the keyword is the
// feature's, also the name of its options' section, and nValue the feature's
// position; its options are plain rows numbered by position.
struct DevOptFeature {
  OptionHead head;
  char16_t szDisplay[48];
  OptionTable<OptionItem> pOptions;
};
static_assert(sizeof(DevOptFeature) == 152);
static_assert(offsetof(DevOptFeature, szDisplay) == 48);
static_assert(offsetof(DevOptFeature, pOptions) == 144);

using DevOptionTable = std::unique_ptr<DevOptFeature[]>;

// The table, or null when "DeviceOption" or any feature's section is absent or
// damaged. Also sets OptionCount and Option of defaults (the process-wide
// default unless given) to the features' default options; without a table
// they are 0.
DevOptionTable LoadDevOptionTable(const VpdReader& reader, const ModelInfo* info,
                                  DevOption& defaults = default_devoption());
void FreeDevOptionTable(DevOptionTable& table);

// The option list of one feature (null when its section is absent or
// damaged); *default_position gets the position of its default option among
// the kept rows, when the section names one that was kept.
OptionTable<OptionItem> LoadDevOptionList(const VpdReader& reader, const ModelInfo* info, std::string_view feature,
                                          uint32_t* default_position);

// The tray media defaults of every slot (the paper of keyword, else the
// section's default paper; the default media type, weight, colour and
// pre-punched number; zero defaults leave a field alone) and the initial
// settings AutoAcquisition, EMFSpool, EncryptionKey and ConfirmFaxNumber.
void LoadTrayAndInitialDefaults(const VpdReader& reader, std::optional<std::string_view> paper_keyword,
                                DevOption& defaults = default_devoption());

// Whether the installed option of feature is the named option. Both names are
// compared exactly: a feature or option in another case is another one.
bool IsDevOptionSelected(const DevOption& record, const DevOptFeature* table, std::string_view feature,
                         std::string_view option);

// The keyword of the option installed for feature (name compared ignoring
// case), or empty: no such row, no DevOption, or an index past the feature's
// list or past the record's 64 entries.
std::string_view SelectedOptionKeyword(const DevOptFeature* features, const DevOption* devoption,
                                       std::string_view feature);
