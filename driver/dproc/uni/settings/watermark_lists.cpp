/*
 * Keeps the watermark lists as numbered values: the shared list in the printer's data, the user's
 * own list and the display order under the user's key for that printer. read_list and list_values
 * define the common layout of a count and its records, while the public functions supply the
 * access to each store. ReadWMarkOrderList merges the stored order with the two lists it is given,
 * so its result has exactly one row for each watermark in them.
 */
#include "watermark_lists.h"

#include "printer_key_name.h"
#include "watermark_presets.h"

#include <common/records/record_text.h>
#include <common/host/user_key.h>
#include <common/rules/oemdev_validity.h>

#include <platform/errors.h>
#include <platform/format.h>
#include <platform/registry.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char16_t kCount[] = u"WMInfoCnt";

// Records are numbered from 1 without padding, order rows from 0 with two digits: the first ones
// are WaterMark1 and WMOrder00. Readers and writers must agree on these names, or stored lists are
// no longer found.
std::u16string record_name(size_t n) { return platform::formatw(u"WaterMark%d", static_cast<int>(n)); }
std::u16string order_name(size_t n) { return platform::formatw(u"WMOrder%02d", static_cast<int>(n)); }

// Query: (name, out, size, whole) -> read; whole asks for exactly size bytes,
// else at most size.
template <class Query>
std::vector<WMInfo> read_list(Query&& query, bool short_records) {
  DWORD count = 0;
  // The count is checked before it sizes the vector. A missing count, one above the limit or a
  // single unreadable record gives an empty list, not a partial one.
  if (!query(kCount, &count, sizeof count, true) || count > kWatermarkListMax) return {};
  std::vector<WMInfo> records(count);
  for (size_t n = 0; n < count; ++n)
    if (!query(record_name(n + 1).c_str(), &records[n], sizeof(WMInfo), !short_records)) return {};
  // A watermark whose texts no ticket can carry is left out: chosen, it
  // would keep every job of its user from printing.
  std::erase_if(records, [](const WMInfo& mark) { return !refused_watermark_value(mark).empty(); });
  return records;
}

// The count goes in first and always equals the number of records: three records give WMInfoCnt 3
// and WaterMark1 to WaterMark3.
std::vector<platform::RegValueWrite> list_values(std::span<const WMInfo> records) {
  std::vector<platform::RegValueWrite> values;
  const DWORD count = static_cast<DWORD>(records.size());
  values.push_back({kCount, REG_DWORD, std::vector<std::byte>(4)});
  std::memcpy(values.back().data.data(), &count, 4);
  for (size_t n = 0; n < records.size(); ++n) {
    const auto* bytes = reinterpret_cast<const std::byte*>(&records[n]);
    values.push_back({record_name(n + 1), REG_BINARY, std::vector<std::byte>(bytes, bytes + sizeof(WMInfo))});
  }
  return values;
}

// A watermark with a key is matched by the key alone, so its row still finds it after the title
// changes. One without a key matches by title, and only a row that has no key either.
bool names_watermark(const WMOrder& row, const WMInfo& mark) {
  const std::string_view key = read_ansi_field(row.szKey);
  const std::string_view mark_key = read_ansi_field(mark.szKey);
  if (!mark_key.empty()) return key == mark_key;
  return key.empty() && read_wide_field(row.szName) == read_wide_field(mark.szWmkTitle);
}

WMOrder row_for(const WMInfo& mark, bool shared) {
  WMOrder row{};
  write_ansi_field(row.szKey, read_ansi_field(mark.szKey));
  row.bPublic.set(shared ? 1 : 0);
  write_wide_field(row.szName, read_wide_field(mark.szWmkTitle));
  return row;
}

}  // namespace

std::vector<WMInfo> ReadPrinterWMarkList(HANDLE printer) {
  return read_list(
      [&](const char16_t* name, void* out, DWORD size, bool) {
        DWORD type = 0, needed = 0;
        // A value longer than size makes the call fail and a shorter one shows in needed, so only
        // the exact length passes. The unnamed flag is not needed, as this list asks for whole
        // records throughout.
        return GetPrinterDataW(printer, name, &type, static_cast<BYTE*>(out), size, &needed) == ERROR_SUCCESS &&
               needed == size;
      },
      false);
}

// Writes the count and records of the list and commits the caller's
// transaction; on a failure nothing is committed and the error is the last.
static BOOL write_and_commit(HANDLE printer, std::span<const WMInfo> records, platform::StoreTransaction& scope) {
  for (const auto& value : list_values(records)) {
    const DWORD rc = SetPrinterDataW(printer, value.name.c_str(), value.type,
                                     reinterpret_cast<BYTE*>(const_cast<std::byte*>(value.data.data())),
                                     static_cast<DWORD>(value.data.size()));
    // The spooler call returns its error code, so it is stored as the last error for callers that
    // see only FALSE.
    if (rc != ERROR_SUCCESS) {
      SetLastError(rc);
      return FALSE;
    }
  }
  const LONG rc = scope.commit();
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}

// Writes the presets only when the count cannot be read. A stored count of 0 is a list too, so a
// list emptied on purpose does not get the presets back.
BOOL RegDefWMarkToPrinter(HANDLE printer) {
  DWORD count = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer, kCount, &type, reinterpret_cast<BYTE*>(&count), sizeof count, &needed) ==
      ERROR_SUCCESS)
    return TRUE;
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(scope.status()));
    return FALSE;
  }
  return write_and_commit(printer, watermark_preset_list(), scope);
}

int RegDefWMarkByName(LPCWSTR printer_name) {
  if (!printer_name) return 0;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter opened;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer_name), opened.put(), &all)) return 0;
  // A failed seed is retried when the printer is next initialised; the
  // caller only learns whether the printer opened.
  (void)RegDefWMarkToPrinter(opened.get());
  return 1;
}

BOOL WritePrinterWMarkList(LPCWSTR printer_name, std::span<const WMInfo> records) {
  // The limit is the one read_list applies; a longer list could be written but would then read
  // back as empty.
  if (!printer_name || records.size() > kWatermarkListMax) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Changing printer data takes administer access, which this mask includes. A user without it
  // fails at the open, before anything is deleted.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  UniquePrinter printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer_name), printer.put(), &all)) return FALSE;
  // The old records go and the new ones come in one transaction: a reader
  // never sees a count that does not match the records.
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) return FALSE;
  DWORD count = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer.get(), kCount, &type, reinterpret_cast<BYTE*>(&count), 4, &needed) != ERROR_SUCCESS)
    count = 0;
  // The old records are deleted before the new ones are written, so a shorter list leaves no
  // leftovers: going from 5 to 3 removes WaterMark1 to WaterMark5, then writes the first three.
  // The second bound keeps a wrong stored count from running the loop on.
  for (DWORD n = 1; n <= count && n <= kWatermarkListMax; ++n) DeletePrinterDataW(printer.get(), record_name(n).c_str());
  return write_and_commit(printer.get(), records, scope);
}

std::vector<WMInfo> ReadUserWMarkList(LPCWSTR printer_name, LPCWSTR driver_name) {
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return {};
  return read_list(
      [&](const char16_t* name, void* out, DWORD size, bool whole) {
        DWORD got = size;
        // The count must be exactly 4 bytes, but a record of the user's list may be shorter than
        // WMInfo; the fields beyond its end keep their initial values.
        return RegQueryValueExW(key.get(), name, nullptr, nullptr, static_cast<BYTE*>(out), &got) == ERROR_SUCCESS &&
               (whole ? got == size : got <= size);
      },
      true);
}

BOOL WriteUserWMarkList(LPCWSTR printer_name, LPCWSTR driver_name, std::span<const WMInfo> records) {
  if (records.size() > kWatermarkListMax) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name);
  if (!key.get()) return FALSE;
  const LONG rc = platform::reg_change_values(key.get(), list_values(records), NumberedValueNames(key.get(), u"WaterMark"));
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}

std::vector<WMOrder> ReadWMarkOrderList(LPCWSTR printer_name, LPCWSTR driver_name, std::span<const WMInfo> shared,
                                        std::span<const WMInfo> own) {
  std::vector<WMOrder> rows;
  // One flag per watermark, set when a row has taken it, so that a repeated row cannot list it
  // twice.
  std::vector<bool> shared_named(shared.size()), own_named(own.size());
  if (const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name, u"WMOrder"); key.get()) {
    for (size_t n = 0; n < kWatermarkListMax; ++n) {
      WMOrder row{};
      DWORD size = sizeof row;
      // The first missing or wrongly sized row ends the stored order: with rows 00, 01 and 03
      // present, 03 is not read.
      if (RegQueryValueExW(key.get(), order_name(n).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&row), &size) !=
              ERROR_SUCCESS ||
          size != sizeof row)
        break;
      const bool is_shared = row.bPublic.get() != 0;
      const auto marks = is_shared ? shared : own;
      auto& named = is_shared ? shared_named : own_named;
      for (size_t i = 0; i < marks.size(); ++i) {
        // Skipping taken watermarks before comparing lets two keyless ones with the same title be
        // claimed by two rows in turn.
        if (named[i] || !names_watermark(row, marks[i])) continue;
        named[i] = true;
        // The row is built afresh from the watermark, so it shows the current title. A stored row
        // that matches no watermark is dropped.
        rows.push_back(row_for(marks[i], is_shared));
        break;
      }
    }
  }
  // Watermarks without a stored row follow at the end, shared ones first. With A and B shared, C
  // private and stored rows for C, a deleted one and A, the result is C, A, B.
  for (size_t i = 0; i < shared.size(); ++i)
    if (!shared_named[i]) rows.push_back(row_for(shared[i], true));
  for (size_t i = 0; i < own.size(); ++i)
    if (!own_named[i]) rows.push_back(row_for(own[i], false));
  return rows;
}

BOOL WriteWMarkOrderList(LPCWSTR printer_name, LPCWSTR driver_name, std::span<const WMOrder> rows) {
  if (rows.size() > kWatermarkListMax + 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UniqueHKey key = CreatePrinterUserKey(printer_name, driver_name, u"WMOrder");
  if (!key.get()) return FALSE;
  std::vector<platform::RegValueWrite> values;
  // Numbering runs from 0 without gaps, which the reader relies on because it stops at the first
  // missing row.
  for (size_t n = 0; n < rows.size(); ++n) {
    const auto* bytes = reinterpret_cast<const std::byte*>(&rows[n]);
    values.push_back({order_name(n), REG_BINARY, std::vector<std::byte>(bytes, bytes + sizeof(WMOrder))});
  }
  const LONG rc = platform::reg_change_values(key.get(), values, NumberedValueNames(key.get(), u"WMOrder"));
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}
