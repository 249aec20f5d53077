// The default settings record: the built-in image of OEMDEV with each
// feature's default option from the model data written into it. uiproc,
// psuiplug and psrender build it once from their model data at load time.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/tables/tray_tables.h>
#include <common/modeldata/vpd_reader.h>

#include <cstdint>
#include <optional>
#include <string_view>

struct ModelInfo;

// The defaults of the per-page setting list, which keeps them outside the
// record; nullopt where the model data gives none.
struct PerPageListDefaults {
  std::optional<int32_t> nStaple;       // option number of "PerPageListStaple"
  std::optional<int16_t> nPaperSource;  // tray id of the "PerPageListPaperSrc" default
  std::optional<int32_t> nPrintType;    // option number of "PerPageListPrintType"
  std::optional<int32_t> nInsertPages;  // "PPSInsertPage"
};

struct DefaultOEMDevExtras {
  PerPageListDefaults per_page;
  CoverOptionLists covers;  // the cover lists the page framework offers
};

// Writes the model's defaults into record (the process-wide default record
// unless given), in a fixed order in which later steps read what earlier ones
// wrote. flag is 0 in uiproc, psuiplug and psrender (it chooses the long RGB
// source lists and the profile location default, and sets font download).
// paper_keyword picks the default paper (the locale's); the section's default
// paper without one or when no paper has it. Sections the model lacks, and
// defaults that cannot be read, leave their fields as they were. The record's
// checksum is brought up to date.
DefaultOEMDevExtras BuildDefaultOEMDev(const VpdReader& reader, ModelInfo* info, int flag,
                                       std::optional<std::string_view> paper_keyword,
                                       OEMDEV& record = default_oemdev());
