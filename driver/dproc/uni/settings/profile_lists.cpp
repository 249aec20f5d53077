/*
 * Keeps the three profile lists in the registry through one reader and one writer; a ProfileStore
 * says which list is meant, and the public functions just pick it. Both sides go through
 * open_store and row_name, so they agree on the key and the value names. The count value decides
 * how many rows are read.
 */
#include "profile_lists.h"

#include <common/host/user_key.h>

#include <platform/registry.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Where one list lives: its key below the printer's user key, the name of its count value and the
// prefix of its row values.
struct ProfileStore {
  const char16_t* sub_key;
  const char16_t* count_name;
  const char16_t* row_prefix;
};

constexpr ProfileStore kRgbSource{u"Printer Resident\\RGB Source Profiles", u"RGBScNum", u"RGBSc"};
constexpr ProfileStore kSimulation{u"Printer Resident\\Simulation Profiles", u"ICCSmNum", u"ICCSm"};
constexpr ProfileStore kDestination{u"Printer Resident\\Destination Profiles", u"DESTiNum", u"DESTi"};

// Row 0 of the RGB source list is "RGBSc0", row 3 is "RGBSc3".
std::u16string row_name(const ProfileStore& store, DWORD n) {
  return store.row_prefix + platform::to_utf16(std::to_string(n));
}

// key is set on success alone; a printer without a user key path gives ERROR_INVALID_HANDLE.
LONG open_store(HANDLE printer, const ProfileStore& store, UniqueHKey& key) {
  const auto path = printer_user_key_path(printer);
  if (!path) return ERROR_INVALID_HANDLE;
  const std::u16string full = *path + u"\\" + store.sub_key;
  HKEY opened = nullptr;
  const LONG rc = CreateUserRegKey(full.c_str(), &opened);
  if (rc == ERROR_SUCCESS) key.reset(opened);
  return rc;
}

LONG read_list(HANDLE printer, const ProfileStore& store, ProfileRows& rows, DWORD& count) {
  // Allocated before anything can fail, so the caller gets a zeroed buffer with an error status
  // too. A null result is dealt with after the count is known.
  rows.reset(new (std::nothrow) PrnProfileInfo[kProfileListRows]());
  UniqueHKey key;
  if (const LONG rc = open_store(printer, store, key); rc != ERROR_SUCCESS) return rc;
  DWORD stored = 0, size = sizeof stored;
  if (const LONG rc = RegQueryValueExW(key.get(), store.count_name, nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(&stored), &size);
      rc != ERROR_SUCCESS || size != sizeof stored)
    return rc != ERROR_SUCCESS ? rc : ERROR_INVALID_DATA;
  // Holds the loop below inside the buffer: a stored 20 becomes 12.
  stored = std::min(stored, kProfileListRows);
  // Without memory the caller still learns the count, together with the error.
  if (!rows) {
    count = stored;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  // Other components write these values too: a row that is not one whole
  // binary record stays zero, and both texts end within their fields.
  for (DWORD n = 0; n < stored; ++n) {
    // Read into a local row and copied when complete, so a failed or short read leaves nothing
    // behind in rows.
    PrnProfileInfo row{};
    DWORD got = sizeof row, type = REG_NONE;
    const std::u16string name = row_name(store, n);
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&row), &got) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || got != sizeof row)
      continue;
    // The stored texts need not be terminated, so the last character of each field is forced to
    // zero.
    row.szProfileName[std::size(row.szProfileName) - 1] = u'\0';
    row.szDownloadName[std::size(row.szDownloadName) - 1] = u'\0';
    rows[n] = row;
  }
  count = stored;
  return ERROR_SUCCESS;
}

LONG write_list(HANDLE printer, const ProfileStore& store, std::span<const PrnProfileInfo> rows) {
  UniqueHKey key;
  if (const LONG rc = open_store(printer, store, key); rc != ERROR_SUCCESS) return rc;
  const DWORD count = static_cast<DWORD>(rows.size());
  // Rows, then the count, in one transaction: a count never stands over
  // rows that were not written.
  std::vector<platform::RegValueWrite> values;
  values.reserve(rows.size() + 1);
  for (DWORD n = 0; n < count; ++n) {
    platform::RegValueWrite& row = values.emplace_back();
    row.name = row_name(store, n);
    row.type = REG_BINARY;
    row.data.resize(sizeof(PrnProfileInfo));
    std::memcpy(row.data.data(), &rows[n], sizeof(PrnProfileInfo));
  }
  // An empty list writes this value alone, as 0, which is enough to make a reader see no rows.
  platform::RegValueWrite& number = values.emplace_back();
  number.name = store.count_name;
  number.type = REG_DWORD;
  number.data.resize(sizeof count);
  std::memcpy(number.data.data(), &count, sizeof count);
  return platform::reg_set_values(key.get(), values);
}

}  // namespace

LONG ReadRGBSourceProfList(HANDLE printer, ProfileRows& rows, DWORD& count) {
  return read_list(printer, kRgbSource, rows, count);
}
LONG ReadSimulationProfList(HANDLE printer, ProfileRows& rows, DWORD& count) {
  return read_list(printer, kSimulation, rows, count);
}
LONG ReadDestinationProfList(HANDLE printer, ProfileRows& rows, DWORD& count) {
  return read_list(printer, kDestination, rows, count);
}

LONG WriteRGBSourceProfList(HANDLE printer, std::span<const PrnProfileInfo> rows) {
  return write_list(printer, kRgbSource, rows);
}
LONG WriteSimulationProfList(HANDLE printer, std::span<const PrnProfileInfo> rows) {
  return write_list(printer, kSimulation, rows);
}
LONG WriteDestinationProfList(HANDLE printer, std::span<const PrnProfileInfo> rows) {
  return write_list(printer, kDestination, rows);
}
