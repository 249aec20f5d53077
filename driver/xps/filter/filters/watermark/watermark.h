// The watermark of one page: its text laid out and measured, framed and
// turned, written as a canvas with the glyph run and the frame path inside a
// VisualBrush that shows it once at its position or tiles the page, and a
// page-sized path filled with that brush.
//
// The brush goes into a resource dictionary part under "ZQdmWatermarkKey",
// shared by every page whose watermark is the same; the page itself only
// carries a small canvas that names the dictionary and fills the page with
// the brush. The font of the text goes into a font part of its own, also
// shared across the job.
#pragma once

#include <platform/bstr.h>
#include <platform/xml_dom.h>
#include <platform/xps.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "resource_parts.h"
#include "text_layout.h"
#include "watermark_settings.h"
#include "xd_matrix.h"

inline constexpr std::u16string_view kWatermarkBrushKey = u"ZQdmWatermarkKey";
inline constexpr std::u16string_view kWatermarkItemKey = u"WATERMARK";

class CXDMarkupNode;

// The source of a node's resource dictionary part: the node's dictionary
// markup, written once per job under the key the node sets.
class CXDWatermarkDictionaryPart final : public ResourcePartSource {
 public:
  // The part name is made here ("ZQ<name>_RD_..."). Throws CXDException:
  // E_POINTER for a null owner, E_INVALIDARG for an empty name.
  CXDWatermarkDictionaryPart(CXDMarkupNode* owner, std::u16string_view name);

  HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) override;
  // E_PENDING while the key or the name is empty.
  HRESULT GetKey(BSTR* key) override;
  HRESULT MakePartName(BSTR* name) override;

  void SetKey(Bstr key) { key_ = std::move(key); }

 private:
  Bstr part_name_;
  CXDMarkupNode* owner_;
  Bstr key_;
};

// One markup fragment held as a DOM document.
class CXDMarkupNode {
 public:
  // Throws CXDException (the dictionary part's refusals).
  CXDMarkupNode(std::u16string_view name, const WatermarkPlacement& placement, int32_t dictionary_mode);
  virtual ~CXDMarkupNode() = default;
  CXDMarkupNode(const CXDMarkupNode&) = delete;
  CXDMarkupNode& operator=(const CXDMarkupNode&) = delete;

  // Build the fragment the page carries, or the dictionary's, into the
  // document: E_FAIL when it does not load as XML.
  virtual HRESULT BuildPageMarkup() = 0;
  virtual HRESULT BuildDictionaryMarkup() = 0;
  // Sends or re-attaches the parts the markup names, and records their
  // names for it.
  virtual HRESULT SendParts(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map) = 0;
  // The markup of the last build; E_PENDING before one.
  virtual HRESULT GetXml(std::u16string* out) const;

  const WatermarkPlacement& placement() const { return placement_; }
  int32_t dictionary_mode() const { return nDictionaryMode; }
  std::u16string_view dictionary_part_name() const { return bstrDictionaryPartName.view(); }

 protected:
  // Loads text as the node's document; E_FAIL when it is no XML.
  HRESULT load(const std::u16string& text);

  platform::xml::Document document_;
  platform::xml::Node element_;
  WatermarkPlacement placement_;
  CXDWatermarkDictionaryPart dictionary_part_;
  int32_t nDictionaryMode;
  Bstr bstrDictionaryPartName;
};

struct XDRect {
  double x = 0, y = 0, width = 0, height = 0;
};

class CXDWatermark : public CXDMarkupNode {
 public:
  // Lays the text out. Throws CXDException: E_INVALIDARG when the placement
  // is off, or the layout's failure.
  CXDWatermark(std::u16string_view name, const WatermarkPlacement& placement, int32_t dictionary_mode);

  HRESULT GetFirstPageOnly(int32_t* on) const;
  HRESULT BuildPageMarkup() override;
  HRESULT BuildDictionaryMarkup() override;
  HRESULT SendParts(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map) override;

  // The pieces of the markup, in page units.
  // The frame's rectangle about the text's origin, and the turn (-angle).
  HRESULT GetFrameRect(XDRect* rect, double* turn);
  HRESULT GetGlyphOrigin(double* x, double* y);
  // The viewbox (the turned frame and a margin of 16) and the viewport.
  HRESULT GetBrushBoxes(XDRect* viewbox, XDRect* viewport);
  HRESULT BuildFramePath(std::u16string* out);
  HRESULT BuildGlyphs(std::u16string* out);
  HRESULT BuildCanvas(std::u16string* out);
  HRESULT BuildVisualBrush(std::u16string* out);
  HRESULT BuildPageCanvas(std::u16string* out);
  HRESULT BuildDictionary(std::u16string* out);

  double frame_scale() const { return dFrameScale; }
  std::u16string_view font_part_name() const { return bstrFontPartName.view(); }
  const CXDTextItemSet& items() const { return items_; }

 protected:
  // The text's width and height with the font's full height, the height
  // above the descent and the offset of the text in its box, in page units.
  virtual HRESULT MeasureText(double* w1, double* h1, double* h0, XDPointF* offset);

 private:
  // MeasureText once: the text does not change while the watermark lives.
  HRESULT measure(double* w1, double* h1, double* h0, XDPointF* offset);
  HRESULT item_size(int32_t* points) const;

  struct Measured {
    double w1 = 0, h1 = 0, h0 = 0;
    XDPointF offset;
  };
  std::optional<Measured> measured_;
  Bstr bstrFontPartName;
  double dFrameScale = 1.0;
  CXDTextItemSet items_;
};

// The page's watermark from its merged ticket, drawn at the resolution
// index *resolution. kXdFeatureNotFound when the page has none (off, no
// text, a setting missing).
HRESULT CreateWatermark(CXDPrintTicketDoc& ticket, const int32_t* resolution, std::unique_ptr<CXDWatermark>* out);
