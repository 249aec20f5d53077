// The per-page (inter-sheet) lists of a printer in the per-user tree:
// "...\InterSheetList<n>" (n = 1 to 10) holds the list's name, its page
// entries and its tab-paper settings. Page entries and tab settings are
// opaque blocks here; the settings text and the per-page list dialog give
// them their meaning.
#pragma once

#include <platform/registry.h>
#include <platform/types.h>

#include <cstddef>
#include <memory>

constexpr size_t kInterSheetPageBytes = 574;
constexpr size_t kInterSheetTabBytes = 36;
constexpr size_t kInterSheetNameChars = 17;
// No list holds more pages: a larger stored count is damaged data.
constexpr uint32_t kInterSheetMaxPages = 999;

struct InterSheetPage {
  BYTE data[kInterSheetPageBytes];
};

struct InterSheetListRec {
  char16_t szName[kInterSheetNameChars];
  uint32_t nCount;
  std::unique_ptr<InterSheetPage[]> pPages;  // nCount entries
  BYTE TabSetting[kInterSheetTabBytes];
};

// The list's key, created when missing; null when the printer name cannot be
// mapped or the key cannot be made.
HKEY OpenInterSheetListKey(LPCWSTR printer_name, LPCWSTR driver_name, int list);

// The stored list; an empty one when the key is missing. Null only when
// memory runs out. At most kInterSheetMaxPages pages are read, and the count
// is the number of pages actually stored, whatever "ISPageListNum" says.
std::unique_ptr<InterSheetListRec> ReadInterSheetList(LPCWSTR printer_name, LPCWSTR driver_name, int list);

// Writes the name, the pages, the count and the tab settings in one
// transaction: all of them or, on any failure, none (the old list stays
// whole). Pages past the new count stay in the key unread. 1 written, 0 not.
int WriteInterSheetList(LPCWSTR printer_name, LPCWSTR driver_name, int list, const InterSheetListRec* record);

void FreeInterSheetList(std::unique_ptr<InterSheetListRec>& record);
