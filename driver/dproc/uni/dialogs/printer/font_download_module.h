// The optional font-download module beside uiproc ("@*Sub*(XLFONTMOD).so"):
// it names the printer fonts that TrueType fonts may be replaced by. The font
// settings dialog loads it at each opening, copies its fonts into the
// process-wide DownloadFontTable and frees it again before it shows.
#pragma once

#include <platform/types.h>

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr char16_t kFontDownloadModuleFile[] = u"@*Sub*(XLFONTMOD).so";
inline constexpr size_t kDownloadFonts = 50;
inline constexpr size_t kDownloadFontNameChars = 32;  // with the NUL

struct DownloadFontEntry {
  WCHAR szName[kDownloadFontNameChars];
  BYTE byIndex;
};

// The table; it ends at its first empty name.
std::array<DownloadFontEntry, kDownloadFonts>& DownloadFontTable();

// The module's entry points; each takes and answers plain numbers and
// buffers, so that a module written anywhere can provide them.
using InitXLFontDataFn = int (*)(int reserved);
using GetXLFontCountFn = uint16_t (*)();
// index, the record the module fills (its first byte is the font's index),
// the entry's name buffer, that buffer's size in bytes, 0.
using GetXLFontDataFn = int (*)(uint16_t index, void* record, WCHAR* name, uint16_t name_bytes, int reserved);
using TermXLFontDataFn = void (*)();

// The size of the record GetXLFontData is handed.
inline constexpr size_t kXLFontRecordBytes = 256;

// Loads the module from path, fills the table from it and frees it. A
// module that cannot be loaded or lacks an entry point leaves the table as
// it was (false).
bool FillDownloadFontTable(std::u16string_view path);
// The same with the module beside uiproc.
bool LoadDownloadFontTable();
