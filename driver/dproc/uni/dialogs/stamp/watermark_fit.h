// Fitting the watermark text to the resolutions of the model: for each
// resolution the point size at which the text can still be rendered, and
// the notice the watermark balloon shows when the selected resolution needs
// a smaller size than the one asked for.
#pragma once

#include "computed_balloons.h"
#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>

#include <platform/gdi.h>
#include <platform/types.h>

#include <cstdint>
#include <span>

// Room of the Quality pages' sizes (one per resolution entry); the Stamp page
// fits into 32.
inline constexpr size_t kWatermarkFittedSizes = 36;

// What one size is tested with: the screen context with the font selected,
// its metrics, the text's width, whether the face has no bold of its own.
struct WatermarkFitProbe {
  HDC dc;
  const TEXTMETRICW* metrics;
  int text_width;
  BOOL no_distinct_bold;
  LPCWSTR text;
  const OEMDEV* record;
};
// True when the text fits at the probed size.
using WatermarkFitTest = bool (*)(const WatermarkFitProbe&);
// The test of the pages: the rotated pattern when the watermark is repeated,
// the single cell otherwise.
bool watermark_glyph_test(const WatermarkFitProbe& probe);

// Fits record's watermark at each resolution entry, at most sizes.size()
// of them (the rest keep nothing: nothing is written past sizes). With the
// watermark off every size becomes the requested one and the notice is left.
// The search stops at floor points: the pages go down to 1, the watermark
// dialog to the smallest size it accepts. The glyph test does not depend on
// the size, so a text the font cannot show fails at every size down to it.
void fit_watermark_sizes(const OEMDEV& record, std::span<const ResolutionItem> resolutions,
                         std::span<uint16_t> sizes, WatermarkFitNotice& notice,
                         WatermarkFitTest test = watermark_glyph_test, uint16_t floor = 1);

// The pages' form: the model's resolution list and the process-wide notice.
void FitWatermarkSizes(SheetHandle sheet, const OEMDEV* record, uint16_t* sizes, size_t count);
