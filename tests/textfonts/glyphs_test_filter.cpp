// A test filter library (never in the driver folder) on the text and font
// module: every page of the job gets a Latin, an Arabic and a Hebrew line in
// DejaVu Sans, laid out as text items (font resolved, text shaped, one
// embedded font for the three) and written as Glyphs elements placed from
// their measured boxes, the font sent as a resource part of the job. Each
// line's measured box goes with it as a transparent Path named for the line,
// so the print test can hold the rendered ink against it. It stands in for
// the separator and watermark filters until they exist.
#include <platform/format.h>
#include <platform/text.h>

#include <array>
#include <string>

#include "filter_base.h"
#include "filter_library.h"
#include "font_face.h"
#include "gdiplus_session.h"
#include "glyph_run.h"
#include "part_stream_io.h"
#include "resource_parts.h"
#include "text_layout.h"

namespace {

// {5E0B7C43-2A9D-4F18-B6E3-0C4D8A71F925}
constexpr CLSID kGlyphsTestClsid = {0x5E0B7C43, 0x2A9D, 0x4F18, {0xB6, 0xE3, 0x0C, 0x4D, 0x8A, 0x71, 0xF9, 0x25}};

struct Line {
  std::u16string_view key;
  std::u16string_view text;
  double top;  // page units
};
// Below the eight-page job's own content; the Arabic line holds a lam-alef.
constexpr std::array<Line, 3> kLines = {{
    {u"Latin", u"Glyphs line 123 fj", 800},
    {u"Arabic", u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", 860},
    {u"Hebrew", u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", 920},
}};
constexpr std::u16string_view kFont = u"DejaVu Sans";
constexpr int32_t kSize = 18;
constexpr double kLeft = 48;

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
      if (!face_)
        if (HRESULT hr = lay_out(); FAILED(hr)) return hr;
      if (HRESULT hr = SendResourcePart(&part_map(), consumer(), page, face_, IID_IPartFont); FAILED(hr)) return hr;
      Bstr key;
      Bstr uri;
      if (HRESULT hr = face_->GetKey(key.put()); FAILED(hr)) return hr;
      if (HRESULT hr = LookupPartUri(&part_map(), key.view(), uri.put()); FAILED(hr)) return hr;

      std::string added;
      for (const Line& line : kLines) {
        std::vector<uint16_t> glyphs;
        std::vector<XDCluster> clusters;
        if (HRESULT hr = items_.GetGlyphIndices(line.key, &glyphs); FAILED(hr)) return hr;
        if (HRESULT hr = items_.GetClusterMap(line.key, &clusters); FAILED(hr)) return hr;
        XDPointF above, full, offset;
        if (HRESULT hr = items_.Measure(line.key, false, &above, &offset); FAILED(hr)) return hr;
        if (HRESULT hr = items_.Measure(line.key, true, &full, nullptr); FAILED(hr)) return hr;
        // The box's top left corner is where the line is put; the baseline
        // lies the height above the descent below it.
        CXDGlyphRun run(uri.view(), line.text, kSize);
        if (HRESULT hr = run.SetIndices(glyphs, clusters); FAILED(hr)) return hr;
        if (HRESULT hr = run.SetFill(u"#FF000000"); FAILED(hr)) return hr;
        if (HRESULT hr = run.Translate(kLeft + offset.x, line.top + above.y + offset.y); FAILED(hr)) return hr;
        Bstr element;
        if (HRESULT hr = run.WriteGlyphs(element.put()); FAILED(hr)) return hr;
        const double right = kLeft + full.x;
        const double bottom = line.top + full.y;
        added += platform::format8(
            "<Path Name=\"Measured%ws\" Fill=\"#00FFFFFF\" Data=\"M %.3f,%.3f L %.3f,%.3f %.3f,%.3f %.3f,%.3f Z\"/>",
            line.key, kLeft, line.top, right, line.top, right, bottom, kLeft, bottom);
        added += platform::to_utf8(element.view());
      }

      std::string markup = markup_of(page);
      const size_t end = markup.rfind("</FixedPage>");
      if (end == std::string::npos) return E_FAIL;
      markup.insert(end, added);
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

  // The three lines as items of one set: one face, one font part.
  HRESULT lay_out() {
    for (const Line& line : kLines)
      if (HRESULT hr = items_.AddItem(line.key, line.text, kFont, kSize, kFontStyleRegular, false); FAILED(hr))
        return hr;
    CXDFontFace* face = nullptr;
    for (const Line& line : kLines) {
      if (HRESULT hr = items_.GetFace(line.key, &face); FAILED(hr)) return hr;
      if (face_ && face != face_) return E_UNEXPECTED;
      face_ = face;
    }
    return S_OK;
  }

  CXDGdiplusSession gdiplus_;
  CXDTextItemSet items_;
  CXDFontFace* face_ = nullptr;  // owned by items_
};

}  // namespace

XD_FILTER_LIBRARY(CXDGlyphsTestFilter, kGlyphsTestClsid)
