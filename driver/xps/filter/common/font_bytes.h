// The bytes of a font for a font part: the whole font file of the font
// selected into a context (one face of a TrueType collection rebuilt as a
// lone font file), and a subset of it made by the system's font-subsetting
// library.
#pragma once

#include <platform/gdi.h>
#include <platform/types.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// GetFontData's shape: (table, offset, buffer, size) -> bytes, or GDI_ERROR
// with the last error set.
using FontDataSource = std::function<DWORD(DWORD table, DWORD offset, void* buffer, DWORD size)>;

// The font file of the font selected into dc. For a face of a collection the
// face's offset table and directory come first, then its tables in directory
// order, each at the next 4-byte boundary after the one before (no padding
// after the last); the directory's offsets are rewritten to match, its
// checksums kept. A directory that runs past the font's data gives E_FAIL:
// more tables than the face's data holds, a table outside the collection or
// longer than the font has under its tag, tables that add up to more than
// the collection. Failed reads give the HRESULT of the last error.
HRESULT GetFontBytes(HDC dc, std::vector<BYTE>* out);
// The same over any source of font data.
HRESULT GetFontBytes(const FontDataSource& source, std::vector<BYTE>* out);

// A buffer handed out by the font-subsetting library, freed with the routine
// it was allocated with.
struct FontPackage {
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char, Free> buffer;
  ULONG buffer_size = 0;
  ULONG bytes_written = 0;

  std::span<const BYTE> bytes() const { return {buffer.get(), bytes_written}; }
};

// A subset of font that keeps the glyph ids of glyphs (duplicates allowed)
// and leaves the other glyphs empty, made by CreateFontPackage of
// "fontsub.dll" in the system folder. A missing library or export gives the
// HRESULT of the last error, a refusal of the library E_FAIL, more than
// 65,535 distinct glyphs E_INVALIDARG.
HRESULT SubsetFontData(std::span<const BYTE> font, std::span<const uint16_t> glyphs, FontPackage* out);
