#include "font_download_module.h"

#include "uiproc_module.h"

#include <common/host/module_folder.h>

#include <platform/loader.h>

#include <algorithm>
#include <string>

namespace {

std::array<DownloadFontEntry, kDownloadFonts> g_table{};

// All four entry points or none: a module that lacks one is treated as
// absent.
struct FontDownloadModule {
  UniqueHModule module;
  InitXLFontDataFn init = nullptr;
  GetXLFontCountFn count = nullptr;
  GetXLFontDataFn data = nullptr;
  TermXLFontDataFn term = nullptr;

  bool load(std::u16string_view path) {
    const std::u16string file(path);
    module = UniqueHModule(LoadLibraryW(file.c_str()));
    if (!module.get()) return false;
    init = GetProcAddressAs<InitXLFontDataFn>(module.get(), "InitXLFontData");
    count = GetProcAddressAs<GetXLFontCountFn>(module.get(), "GetXLFontCount");
    data = GetProcAddressAs<GetXLFontDataFn>(module.get(), "GetXLFontData");
    term = GetProcAddressAs<TermXLFontDataFn>(module.get(), "TermXLFontData");
    return init && count && data && term;
  }
};

}  // namespace

std::array<DownloadFontEntry, kDownloadFonts>& DownloadFontTable() { return g_table; }

bool FillDownloadFontTable(std::u16string_view path) {
  FontDownloadModule m;
  if (!m.load(path)) return false;
  m.init(0);
  // The module answers the count twice unless the first is already the
  // table's size; either answer is held to the table.
  size_t n = m.count();
  if (n < kDownloadFonts) n = m.count();
  n = std::min(n, kDownloadFonts);
  for (size_t i = 0; i < n; ++i) {
    DownloadFontEntry& entry = g_table[i];
    unsigned char record[kXLFontRecordBytes] = {};
    std::fill(std::begin(entry.szName), std::end(entry.szName), u'\0');
    m.data(static_cast<uint16_t>(i), record, entry.szName, static_cast<uint16_t>(sizeof entry.szName), 0);
    entry.szName[kDownloadFontNameChars - 1] = u'\0';  // a name ends within its buffer
    entry.byIndex = record[0];
  }
  // The list ends after the module's fonts, not after an earlier opening's.
  if (n < kDownloadFonts) g_table[n] = DownloadFontEntry{};
  m.term();
  return true;
}

bool LoadDownloadFontTable() {
  const auto path = module_sibling_path(uiproc_module(), kFontDownloadModuleFile);
  if (!path) return false;
  return FillDownloadFontTable(*path);
}
