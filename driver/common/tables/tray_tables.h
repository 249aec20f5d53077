// Input trays: the model's tray table, the built-in table that ties tray
// keywords to tray ids and to the keywords of the special-tray sections
// (covers, separator pages, transparency interleaves, post-inserter covers,
// per-page paper sources), the special-tray lists, the tray names of the media
// dialogs, and the tray and cover defaults of the settings record.
#pragma once

#include <common/modeldata/vpd_reader.h>
#include <common/records/oemdev_record.h>
#include <common/records/tray_rows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct ModelInfo;

// The special-tray sections, in the column order of the built-in tray table;
// each value is also the bit that chooses the ModelInfo field of its list.
enum class SpecialTray : uint32_t {
  FCoverTray = 1,
  BCoverTray = 2,
  SeparatePageTray = 4,
  OHPIntTray = 8,
  PIFrontCover = 16,
  PIBackCover = 32,
  PerPageListPaperSrc = 64,
};

// The built-in tray table as it stands: the compiled-in rows after the
// model's "ALL_InTray" changed them. Eleven rows; no end row in the span.
std::span<const BuiltinTrayRow> builtin_tray_table();

// Starts the table again from its compiled-in rows, then takes each
// "ALL_InTray" entry's number and text into the row of its keyword (ignoring
// case); keywords without a row are ignored. A damaged section changes nothing.
void UpdateBuiltinTrayTable(const VpdReader& reader);

// The tray id of keyword in the named special-tray section's column (both
// compared ignoring case); nullopt for another section or an unknown keyword.
std::optional<int16_t> LookupSpecialTrayId(std::string_view section, std::string_view keyword);
// The tray id of the section's default item; nullopt when the section, its
// default or the keyword's row is missing.
std::optional<int16_t> GetSpecialTrayDefault(const VpdReader& reader, std::string_view section);

// The input tray table. An entry whose flag word is 0 is no valid tray and
// makes no row, so the trays behind it stay visible. The end row carries cbSize.
void LoadInTrayTable(const VpdReader& reader, ModelInfo* info);
// The tray names of "MediaTypeList_Tray", from the input tray table (built
// before); none without either.
void LoadMediaTypeTrayNames(const VpdReader& reader, ModelInfo* info);
// One special-tray list: a row per text item of the section with the tray id
// of its keyword (0 when unknown); stored also when the section has no items.
void LoadSpecialTrayList(const VpdReader& reader, ModelInfo* info, SpecialTray kind);
// The ModelInfo field that holds the list of a special-tray section.
const OptionItem* special_tray_list(const ModelInfo& info, SpecialTray kind);

// The location default of "OvlForm_Location" (into dwOvlSrcType) or
// "Prof_Location" (into the source type of the five profiles): the row of the
// section's default keyword in table. True when a row was found, also for
// another section name, which stores nothing.
bool SetLocationDefault(const VpdReader& reader, std::string_view section, const OptionWideTextItem* table,
                        OEMDEV& dev);

// The model's trays, all but the automatic one, into PTInfoEach in table
// order, with the automatic tray's media; entries past the last tray stay.
void FillTrayMediaDefaults(const ModelInfo* info, OEMDEV& dev);

// Covers printed by the driver (the model's FCoverPrint/BCoverPrint) offer a
// blank and a printed cover, one- or two-sided; covers the printer inserts
// offer its own choices. The lists are constant 144-byte rows ending with an
// empty row; the page framework points its cover features at them.
struct CoverOptionLists {
  const OptionItem* front = nullptr;
  const OptionItem* back = nullptr;
};
// Sets nFrontCoverMode and nBackCoverMode (1 driver, 4 printer) and says
// which cover lists apply.
CoverOptionLists SetCoverModeDefaults(const ModelInfo* info, OEMDEV& dev);

// The tray id of the automatic tray, and the id a cover or insert tray
// setting gives for "the paper source of the body".
inline constexpr int32_t kAutoTrayId = 7;
inline constexpr int32_t kSameAsBodyTrayId = 0x7FFF;

// The media type a tray holds: tray 0x7FFF is the record's default source;
// the automatic tray gives PTInfoAuto's with MediaTypeDetail on, else
// nMediaType; other trays their PTInfoEach entry's, 0 without one.
int16_t GetTrayMediaType(const ModelInfo* model, int32_t tray, const OEMDEV& record);
// 0-9, or 10 for the automatic tray or a tray the record has no entry for.
int GetTrayInfoIndex(int32_t tray, const OEMDEV& record);
