// What the model data pass takes from range sections and tables besides texts:
// the limits of numeric fields, the finishing positions of the staple and
// hole-punch choices, and the default tab paper settings.
#pragma once

#include <common/tables/model_info.h>
#include <common/modeldata/vpd_reader.h>

#include <array>
#include <cstdint>
#include <string_view>

struct FieldLimit {
  int32_t nMin;
  int32_t nMax;
  bool operator==(const FieldLimit&) const = default;
};

// Built in: what a printer of this class allows; the model data replaces them.
struct FieldLimits {
  FieldLimit BindShiftFront{0, 50};  // mm
  FieldLimit BindShiftBack{0, 50};
  FieldLimit ImgShiftFrontH{-1000, 1000};  // 0.1 mm
  FieldLimit ImgShiftFrontV{-1000, 1000};
  FieldLimit ImgShiftBackH{-1000, 1000};
  FieldLimit ImgShiftBackV{-1000, 1000};
  FieldLimit DivideFinish{1, 999};
  FieldLimit TABImageShift{100, 150};  // 0.1 mm
  FieldLimit PBSpinWidth{10, 300};
  FieldLimit TABImageShiftValue{0, 200};
  bool operator==(const FieldLimits&) const = default;
};

FieldLimits& field_limits();

// The minimum and maximum of a range section; false, with out unchanged,
// when the section is missing or cannot be read.
bool ReadRangeLimits(const VpdReader& reader, std::string_view section, FieldLimit& out);

// Unless the model binds at four positions, each row of the built-in staple
// and hole-punch position tables gives its twelve positions to the model's
// option row of the same keyword (compared exactly); rows without a partner
// are skipped.
void ApplyFinishingPositions(ModelInfo* info);
// The twelve positions of a keyword, or null when the tables have none.
const std::array<int32_t, 12>* finishing_positions(std::string_view keyword);

// The default tab paper settings: paper id, width, length, horizontal tab
// offset, then five numbers of the tab layout. Built in: none (all 0).
using TabPaperSettings = std::array<int32_t, 9>;
TabPaperSettings& default_tab_paper_settings();
// With the model's tab papers, the one whose paper id is paper_id gives the
// defaults; without one nothing changes.
void ApplyTabPaperDefaults(const ModelInfo* info, int32_t paper_id);
