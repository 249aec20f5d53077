// Small conversions that the model loaders, the default-settings builder, the
// DEVMODE procedures and the settings codecs share.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <string_view>

// Decimal text to number: leading spaces (only spaces), one optional sign,
// digits up to the first other character. Overflow wraps.
LONG ParseIntA(std::string_view text);

// The country code of the user's default locale; 0 when it cannot be read.
LONG GetUserCountryCode();

// 0.1 mm to 1/100 and 1/1000 inch, rounded as the stored records expect:
// (v * k + 127) / 254 with the division truncating toward zero.
LONG ConvMMToInch100(LONG tenth_mm);
LONG ConvMMToInch1000(LONG tenth_mm);

// Printers of the monochrome driver: the driver name ends in "Mono", with
// that exact case.
bool is_mono_driver_name(std::u16string_view driver_name);
// The same for a printer: its own handle, or opened by name (and closed again)
// when the handle is null. False when the printer or its driver name cannot
// be read.
bool IsMonoDriverPrinter(HANDLE printer, std::u16string_view printer_name);

// Forces the values a monochrome driver needs in the colour fields; nothing
// else changes.
void ApplyMonoDefaults(OEMDEV* dev);
