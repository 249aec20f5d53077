/*
 * Reads and writes one numbered per-page list as the values of its own registry key. Both
 * directions get the key from OpenInterSheetListKey and use the same value names. Reading is
 * lenient: values that are missing or of a wrong size become zeros, and the pages end at the first
 * one that does not read. Writing gathers all values first and passes them on in a single call.
 */
#include "inter_sheet_list.h"

#include "uiproc_tables.h"
#include "printer_key_name.h"

#include <platform/text.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::u16string page_value_name(uint32_t u) { return u"ISPageListData" + platform::to_utf16(std::to_string(u)); }

template <class T>
std::vector<std::byte> bytes_of(const T* data, size_t size) {
  std::vector<std::byte> out(size);
  std::memcpy(out.data(), data, size);
  return out;
}

// A value of exactly its size; false when missing or of another size.
bool read_exact(HKEY key, std::u16string_view name, void* out, DWORD size) {
  const std::u16string n(name);
  DWORD got = size;
  // A shorter value also reads with success, so its size is compared; a longer one already fails
  // the query.
  return RegQueryValueExW(key, n.c_str(), nullptr, nullptr, static_cast<LPBYTE>(out), &got) == ERROR_SUCCESS &&
         got == size;
}

}  // namespace

// The caller owns the returned handle and must close it; the functions below put it in a
// UniqueHKey at once.
HKEY OpenInterSheetListKey(LPCWSTR printer_name, LPCWSTR driver_name, int list) {
  if (!printer_name || !driver_name) return nullptr;
  char16_t mapped[kPrinterKeyChars];
  if (MapPrinterKeyName(printer_name, nullptr, mapped) != ERROR_SUCCESS) return nullptr;
  std::u16string path = printer_user_key_path(driver_name, mapped);
  path += u"\\InterSheetList" + platform::to_utf16(std::to_string(list));
  HKEY key = nullptr;
  return CreateUserRegKey(path.c_str(), &key) == ERROR_SUCCESS ? key : nullptr;
}

std::unique_ptr<InterSheetListRec> ReadInterSheetList(LPCWSTR printer_name, LPCWSTR driver_name, int list) {
  std::unique_ptr<InterSheetListRec> rec(new (std::nothrow) InterSheetListRec{});
  if (!rec) return nullptr;
  UniqueHKey key(OpenInterSheetListKey(printer_name, driver_name, list));
  // The record was value-initialised, so it already is a valid empty list: no name, no pages, tab
  // settings zero.
  if (!key.get()) return rec;
  DWORD size = sizeof rec->szName;
  if (RegQueryValueExW(key.get(), u"InterSheetListName", nullptr, nullptr, reinterpret_cast<LPBYTE>(rec->szName),
                       &size) != ERROR_SUCCESS)
    std::memset(rec->szName, 0, sizeof rec->szName);
  // The stored bytes need not end with a NUL: the field always does.
  rec->szName[kInterSheetNameChars - 1] = u'\0';
  uint32_t stored = 0;
  if (!read_exact(key.get(), u"ISPageListNum", &stored, sizeof stored)) stored = 0;
  // Read what is there before allocating for it: the stored count is not
  // trusted to size anything.
  const uint32_t wanted = std::min(stored, kInterSheetMaxPages);
  std::vector<InterSheetPage> pages;
  for (uint32_t u = 1; u <= wanted; ++u) {
    InterSheetPage page;
    // Pages must follow each other without a gap: with a stored count of 5 and "ISPageListData3"
    // missing, two pages are kept and nCount becomes 2.
    if (!read_exact(key.get(), page_value_name(u), page.data, sizeof page.data)) break;
    pages.push_back(page);
  }
  if (!pages.empty()) {
    rec->pPages.reset(new (std::nothrow) InterSheetPage[pages.size()]);
    if (!rec->pPages) return nullptr;
    std::memcpy(rec->pPages.get(), pages.data(), pages.size() * sizeof(InterSheetPage));
  }
  rec->nCount = static_cast<uint32_t>(pages.size());
  if (!read_exact(key.get(), u"TabSettingData", rec->TabSetting, sizeof rec->TabSetting))
    std::memset(rec->TabSetting, 0, sizeof rec->TabSetting);
  return rec;
}

int WriteInterSheetList(LPCWSTR printer_name, LPCWSTR driver_name, int list, const InterSheetListRec* record) {
  // A record without pages may have a null pPages; a count without an array is refused before the
  // key is touched.
  if (!record || (record->nCount && !record->pPages)) return 0;
  UniqueHKey key(OpenInterSheetListKey(printer_name, driver_name, list));
  if (!key.get()) return 0;
  const std::u16string_view name = platform::from_fixed(std::span<const char16_t>(record->szName));
  std::vector<platform::RegValueWrite> values;
  // The 3 are the name, the count and the tab settings.
  values.reserve(record->nCount + 3);
  // The size is in bytes with the NUL: a name of 4 characters takes 10.
  values.push_back({u"InterSheetListName", REG_SZ, bytes_of(std::u16string(name).c_str(), (name.size() + 1) * 2)});
  for (uint32_t u = 1; u <= record->nCount; ++u)
    values.push_back({page_value_name(u), REG_BINARY, bytes_of(record->pPages[u - 1].data, kInterSheetPageBytes)});
  values.push_back({u"ISPageListNum", REG_DWORD, bytes_of(&record->nCount, sizeof record->nCount)});
  values.push_back({u"TabSettingData", REG_BINARY, bytes_of(record->TabSetting, kInterSheetTabBytes)});
  return platform::reg_set_values(key.get(), values) == ERROR_SUCCESS ? 1 : 0;
}

void FreeInterSheetList(std::unique_ptr<InterSheetListRec>& record) { record.reset(); }
