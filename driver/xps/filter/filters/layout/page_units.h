// Sheets are laid out in XPS page units (1/96 inch); paper records give
// their sizes in printer dots at the job's resolution.
#pragma once

#include <cstdint>

inline constexpr double kPageUnitsPerInch = 96.0;

// The job's resolution index (JobZQdmPrintQualityResolutionForFilter): 0 is
// 600 dpi, 1 is 1200 dpi.
constexpr int32_t dots_per_inch(int32_t resolution_index) { return resolution_index == 1 ? 1200 : 600; }

constexpr double dots_to_page_units(double dots, int32_t resolution_index) {
  return dots / dots_per_inch(resolution_index) * kPageUnitsPerInch;
}
