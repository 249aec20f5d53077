// The six lists of the tray and media dialogs that show what the device
// reports: paper size, orientation, media type, weight, colour and
// pre-punched. Each is a block of plain option rows ending with an empty row;
// behind the rows copied from the model's tables each has an "unknown" row
// when the model data gives that row a text.
#pragma once

#include <common/tables/option_tables.h>
#include <common/modeldata/vpd_reader.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ModelInfo;

struct MediaTypeLists {
  OptionTable<OptionItem> pPaperSize;
  OptionTable<OptionItem> pOrientation;
  OptionTable<OptionItem> pMediaType;
  OptionTable<OptionItem> pMediaWeight;
  OptionTable<OptionItem> pMediaColor;
  OptionTable<OptionItem> pPrePunched;
};

// Null without a model record, or when memory is short (nothing is kept then).
std::unique_ptr<MediaTypeLists> BuildMediaTypeLists(const VpdReader& reader, const ModelInfo* info);
void FreeMediaTypeLists(std::unique_ptr<MediaTypeLists>& lists);

// The display text of keyword in the section (items along their chain, the
// first whose keyword equals it ignoring case), at most 47 characters;
// nullopt for a missing section or keyword, or an empty text.
std::optional<std::u16string> GetMediaListText(const VpdReader& reader, std::string_view section,
                                               std::string_view keyword);
