// The built-in watermarks: the presets offered for a printer's shared list
// (six compiled in, replaced by the model data's "Watermark" section) and the
// record a new watermark starts from.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/modeldata/vpd_reader.h>

#include <array>
#include <span>

constexpr size_t kWatermarkPresets = 20;

// Ends at the first record whose title is empty, or after the 20th.
std::array<WMInfo, kWatermarkPresets>& watermark_presets();
// The presets in front of the first one without a title.
std::span<const WMInfo> watermark_preset_list();
// The record a new or reset watermark starts from.
WMInfo& default_watermark_record();

// Back to the compiled-in state.
void reset_watermark_presets();

// "WM_Font": among its first 32 items in index order, the text of the one
// named by the section's default item becomes the default record's font
// (cleared first). Nothing changes without the section or its default.
void LoadWatermarkFont(const VpdReader& reader);
// "Watermark": the presets are cleared and made from the items in index
// order, at most 20, "WM_None" making none; colours from the default
// settings record's watermark, which the default record then takes too.
// Nothing changes when the section is missing or cannot be read.
void LoadWatermarkPresets(const VpdReader& reader, const OEMDEV& defaults);
