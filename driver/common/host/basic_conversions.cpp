#include <common/host/basic_conversions.h>
#include <platform/printer_info.h>

#include <platform/codepage.h>
#include <platform/locale.h>
#include <platform/spooler.h>

#include <vector>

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
  WCHAR text[32];
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 32) == 0) return 0;
  return ParseIntA(platform::wide_to_mb(text, 1252));
}

namespace {
LONG tenth_mm_to_inch_units(LONG tenth_mm, int64_t units_per_inch) {
  // 64-bit intermediate: a large size must not overflow before the division.
  // Halves round away from zero on both sides, so a shift of -1 mm lies as
  // far from the edge as one of +1 mm.
  const int64_t scaled = static_cast<int64_t>(tenth_mm) * units_per_inch;
  const int64_t magnitude = ((scaled < 0 ? -scaled : scaled) + 127) / 254;
  return static_cast<LONG>(scaled < 0 ? -magnitude : magnitude);
}
}  // namespace

LONG ConvMMToInch100(LONG tenth_mm) { return tenth_mm_to_inch_units(tenth_mm, 100); }
LONG ConvMMToInch1000(LONG tenth_mm) { return tenth_mm_to_inch_units(tenth_mm, 1000); }

bool is_mono_driver_name(std::u16string_view driver_name) { return driver_name.ends_with(u"Mono"); }

bool IsMonoDriverPrinter(HANDLE printer, std::u16string_view printer_name) {
  UniquePrinter opened;
  if (!printer) {
    const std::u16string name(printer_name);
    if (!OpenPrinterW(name.c_str(), opened.put(), nullptr)) return false;
    printer = opened.get();
  }
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return false;
  const auto& i2 = info->as<PRINTER_INFO_2W>();
  return i2.pDriverName && is_mono_driver_name(i2.pDriverName);
}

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
