// A test filter library (never in the driver folder) on the text and font
// module: every page of the job gets one line of text in DejaVu Sans, written
// as a Glyphs element whose indices come from the font's character map, its
// font sent as a resource part of the job. It stands in for the separator and
// watermark filters until they exist, so that font parts can be printed
// through printhost end to end.
#include <platform/text.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "filter_base.h"
#include "filter_library.h"
#include "font_face.h"
#include "gdiplus_session.h"
#include "glyph_run.h"
#include "part_stream_io.h"
#include "resource_parts.h"

namespace {

// {5E0B7C43-2A9D-4F18-B6E3-0C4D8A71F925}
constexpr CLSID kGlyphsTestClsid = {0x5E0B7C43, 0x2A9D, 0x4F18, {0xB6, 0xE3, 0x0C, 0x4D, 0x8A, 0x71, 0xF9, 0x25}};

constexpr std::u16string_view kText = u"Glyphs line 123";
constexpr int32_t kSize = 18;
// Where the line's baseline starts, in page units.
constexpr double kLineX = 48;
constexpr double kLineY = 96;

// The glyph of each character from the font's own character map.
HRESULT glyphs_of(std::span<const BYTE> font, std::u16string_view text, std::vector<uint16_t>* out) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return E_FAIL;
  FT_Face face = nullptr;
  HRESULT hr = E_FAIL;
  if (!FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face)) {
    for (char16_t c : text) out->push_back(static_cast<uint16_t>(FT_Get_Char_Index(face, c)));
    FT_Done_Face(face);
    hr = S_OK;
  }
  FT_Done_FreeType(library);
  return hr;
}

std::string markup_of(IFixedPage* page) {
  ComPtr<IPrintReadStream> stream;
  if (FAILED(page->GetStream(stream.put())) || !stream) throw_xd(E_FAIL);
  std::string text;
  char buffer[65536];
  for (;;) {
    ULONG got = 0;
    BOOL end = FALSE;
    if (FAILED(stream->ReadBytes(buffer, sizeof buffer, &got, &end))) throw_xd(E_FAIL);
    text.append(buffer, got);
    if (got == 0 || end) return text;
  }
}

class CXDGlyphsTestFilter final : public CXDFilterBase {
 public:
  CXDGlyphsTestFilter() = default;

  HRESULT ProcessFixedPage(IFixedPage* page) override {
    if (!page) return E_POINTER;
    return xd_guard([&]() -> HRESULT {
      if (!face_) {
        auto face = std::make_unique<CXDFontFace>(u"DejaVu Sans", kFontStyleRegular, kSize);
        std::vector<BYTE> font;
        if (HRESULT hr = GetFontBytes(face->dc(), &font); FAILED(hr)) return hr;
        if (HRESULT hr = glyphs_of(font, kText, &glyphs_); FAILED(hr)) return hr;
        clusters_.assign(kText.size(), XDCluster{1, 1});
        face->SetSubset(kText, glyphs_);
        face_ = std::move(face);
      }
      if (HRESULT hr = SendResourcePart(&part_map(), consumer(), page, face_.get(), IID_IPartFont); FAILED(hr))
        return hr;
      Bstr key;
      Bstr uri;
      if (HRESULT hr = face_->GetKey(key.put()); FAILED(hr)) return hr;
      if (HRESULT hr = LookupPartUri(&part_map(), key.view(), uri.put()); FAILED(hr)) return hr;

      CXDGlyphRun run(uri.view(), kText, kSize);
      if (HRESULT hr = run.SetIndices(glyphs_, clusters_); FAILED(hr)) return hr;
      if (HRESULT hr = run.SetFill(u"#FF000000"); FAILED(hr)) return hr;
      if (HRESULT hr = run.Translate(kLineX, kLineY); FAILED(hr)) return hr;
      Bstr element;
      if (HRESULT hr = run.WriteGlyphs(element.put()); FAILED(hr)) return hr;

      std::string markup = markup_of(page);
      const size_t end = markup.rfind("</FixedPage>");
      if (end == std::string::npos) return E_FAIL;
      markup.insert(end, platform::to_utf8(element.view()));
      ComPtr<IPrintWriteStream> stream;
      if (HRESULT hr = page->GetWriteStream(stream.put()); FAILED(hr)) return hr;
      const HRESULT written = WriteBytesToPrintStream(markup.data(), static_cast<ULONG>(markup.size()), stream.get());
      stream->Close();
      if (FAILED(written)) return written;
      return consumer()->SendFixedPage(page);
    });
  }

 private:
  ~CXDGlyphsTestFilter() override = default;

  CXDGdiplusSession gdiplus_;
  std::unique_ptr<CXDFontFace> face_;
  std::vector<uint16_t> glyphs_;
  std::vector<XDCluster> clusters_;
};

}  // namespace

XD_FILTER_LIBRARY(CXDGlyphsTestFilter, kGlyphsTestClsid)
