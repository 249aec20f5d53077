// The stored watermark lists: the printer's shared list (printer data
// "WMInfoCnt" and "WaterMark<n>"), the user's own list (the same values in the
// user's key of the printer) and the user's display order (rows
// "WMOrder<nn>" of the subkey "WMOrder"). Every write replaces a list whole
// or leaves it as it was.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <span>
#include <vector>

// No stored list holds more: a larger count is damaged data.
inline constexpr uint32_t kWatermarkListMax = 999;

// Empty when the count is missing, above kWatermarkListMax, or any record
// cannot be read or is not exactly a watermark record long. Both readers
// leave out a record whose texts hold a character XML cannot carry
// (refused_watermark_value).
std::vector<WMInfo> ReadPrinterWMarkList(HANDLE printer);
// Seeds a printer's shared list with the presets (watermark_preset_list)
// when it has no count yet: count and records in one transaction, so a
// failed write leaves no count behind. A stored list, however short, is the
// administrator's and stays as it is. FALSE only when the write failed.
BOOL RegDefWMarkToPrinter(HANDLE printer);
// The printer opened with all access and seeded; 0 when it does not open
// (no such printer, or a user without the rights).
int RegDefWMarkByName(LPCWSTR printer_name);
// Opens the printer for administration; FALSE without rights.
BOOL WritePrinterWMarkList(LPCWSTR printer_name, std::span<const WMInfo> records);
// A stored record shorter than a watermark record reads with the rest zero;
// a longer one fails the read.
std::vector<WMInfo> ReadUserWMarkList(LPCWSTR printer_name, LPCWSTR driver_name);
BOOL WriteUserWMarkList(LPCWSTR printer_name, LPCWSTR driver_name, std::span<const WMInfo> records);
// The stored rows that name a watermark of the lists (shared rows by key, own
// ones by key or, without a key, by title), then every watermark no row
// names: shared ones first, each list in its order.
std::vector<WMOrder> ReadWMarkOrderList(LPCWSTR printer_name, LPCWSTR driver_name, std::span<const WMInfo> shared,
                                        std::span<const WMInfo> own);
BOOL WriteWMarkOrderList(LPCWSTR printer_name, LPCWSTR driver_name, std::span<const WMOrder> rows);
