#include <common/basic_conversions.h>

LONG ParseIntA(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned arithmetic: the sum wraps like the 32-bit original instead of
  // overflowing.
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<LONG>(value);
}

LONG GetUserCountryCode() {
  // The platform has no locale information for the driver yet, which reads
  // as a locale value that cannot be read.
  return 0;
}

namespace {
LONG tenth_mm_to_inch_units(LONG tenth_mm, int64_t units_per_inch) {
  // 64-bit intermediate: a large size must not overflow before the division.
  return static_cast<LONG>((static_cast<int64_t>(tenth_mm) * units_per_inch + 127) / 254);
}
}  // namespace

LONG ConvMMToInch100(LONG tenth_mm) { return tenth_mm_to_inch_units(tenth_mm, 100); }
LONG ConvMMToInch1000(LONG tenth_mm) { return tenth_mm_to_inch_units(tenth_mm, 1000); }

bool is_mono_driver_name(std::u16string_view driver_name) { return driver_name.ends_with(u"Mono"); }

void ApplyMonoDefaults(OEMDEV* dev) {
  if (!dev) return;
  dev->DevOvlInfo.DevOvlSurface.nDevOvlColor = 2;
  dev->DevOvlInfo.DevOvlBack.nDevOvlColor = 2;
  dev->nColorMode = 1;
  dev->nCPE_CP_Color = 1;
  dev->nCPE_SS_Color = 1;
  dev->DateTimePageNo.nDT_Color = 1;
  dev->DateTimePageNo.nPN_PrintNumColor = 1;
  dev->nHFE_TextColor = 1;
}
