/*
 * Lays out the separator sheet and writes it as page markup. CXDSeparatorPageInfo keeps the
 * settings and paper, converts printer dots to page units and fits the font sizes to the output
 * paper; CXDSeparatorPage measures each text, places it and turns it into glyph markup inside a
 * frame. SendFonts has to run before BuildMarkup, which uses the font names it finds, and
 * BuildMarkup before GetMarkupXml. ApplySeparatorPageTicket stands apart and writes chosen values
 * into a page's ticket.
 */
#include "separator_page.h"

#include <platform/format.h>
#include <platform/system.h>

#include <algorithm>
#include <cmath>

#include "feature_writers.h"
#include "font_face.h"
#include "glyph_run.h"
#include "print_schema_doc.h"
#include "xd_exception.h"

namespace {

constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr double kFrameThickness = 0.64;
constexpr double kLeftInset = 16;   // page units, the user, copy-count and model lines
constexpr double kCopyCountGap = 8;  // page units between the user and copy-count lines

std::u16string decimal6(double value) { return platform::formatw(u"%.6f", value); }

}  // namespace

CXDSeparatorPageInfo::CXDSeparatorPageInfo(const SeparatorSettings& settings, const PaperSizePair& papers,
                                           const int32_t* resolution)
    : settings_(settings), papers_(papers), resolution_(resolution) {
  // Disabled settings are not scaled, so their applied paper size need not be valid; the getters
  // that depend on the settings then answer kNotSupported.
  if (settings_.bOn != 1) return;
  // Works on this object's own copy of the settings, so building a second sheet does not scale the
  // caller's sizes twice.
  for (auto& item : settings_.items) {
    int32_t scaled = 0;
    if (const HRESULT hr = ScaleFontSize(item.nSize, &scaled); FAILED(hr)) throw_xd(hr);
    item.nSize = scaled;
  }
}

HRESULT CXDSeparatorPageInfo::check(int32_t index) const {
  // The range is tested before the switch, so a bad index is E_INVALIDARG even when separators are
  // off.
  if (index < 0 || index >= kSeparatorItemCount) return E_INVALIDARG;
  return settings_.bOn == 1 ? S_OK : kNotSupported;
}

// Read through the pointer at each call; a null pointer or a value other than 1 means 600 dpi.
double CXDSeparatorPageInfo::dpi() const { return resolution_ && *resolution_ == 1 ? 1200.0 : 600.0; }

// Page units are 1/96 inch: 600 dots are 96 units at 600 dpi and 48 at 1200 dpi.
double CXDSeparatorPageInfo::DotsToPageUnits(double dots) const { return dots / dpi() * 96.0; }

HRESULT CXDSeparatorPageInfo::GetTextItem(int32_t index, SeparatorTextItem* out) const {
  if (!out) return E_POINTER;
  if (const HRESULT hr = check(index); FAILED(hr)) return hr;
  return xd_guard([&] {
    *out = settings_.items[index];
    return S_OK;
  });
}

HRESULT CXDSeparatorPageInfo::GetFontSize(int32_t index, int32_t* points) const {
  if (!points) return E_POINTER;
  if (const HRESULT hr = check(index); FAILED(hr)) return hr;
  *points = settings_.items[index].nSize;
  return S_OK;
}

HRESULT CXDSeparatorPageInfo::GetText(int32_t index, Bstr* out) const {
  if (!out) return E_POINTER;
  if (const HRESULT hr = check(index); FAILED(hr)) return hr;
  return xd_guard([&] {
    *out = bstr_or_throw(settings_.items[index].bstrText.view());
    return S_OK;
  });
}

HRESULT CXDSeparatorPageInfo::GetType(int32_t* type) const {
  if (!type) return E_POINTER;
  if (settings_.bOn != 1) return kNotSupported;
  *type = settings_.nType;
  return S_OK;
}

HRESULT CXDSeparatorPageInfo::GetTrayIndex(int32_t* tray) const {
  if (!tray) return E_POINTER;
  if (settings_.bOn != 1) return kNotSupported;
  *tray = settings_.tray.option_index;
  return S_OK;
}

HRESULT CXDSeparatorPageInfo::GetPageSize(double* width, double* height) const {
  if (!width || !height) return E_POINTER;
  const PaperSizeInfo& p = papers_.output;
  if (p.width_dots <= 0 || p.height_dots <= 0) return E_FAIL;
  *width = DotsToPageUnits(p.width_dots);
  *height = DotsToPageUnits(p.height_dots);
  return S_OK;
}

HRESULT CXDSeparatorPageInfo::GetPrintableBox(XDBox* box) const {
  if (!box) return E_POINTER;
  const PaperSizeInfo& p = papers_.output;
  if (p.printable_width_dots <= 0 || p.printable_height_dots <= 0) return E_FAIL;
  // One margin serves for both the left and the top edge.
  box->x = box->y = DotsToPageUnits(p.margin_dots);
  box->width = DotsToPageUnits(p.printable_width_dots);
  box->height = DotsToPageUnits(p.printable_height_dots);
  return S_OK;
}

HRESULT CXDSeparatorPageInfo::GetFrameBox(XDBox* box) const {
  if (!box) return E_POINTER;
  if (const HRESULT hr = GetPrintableBox(box); FAILED(hr)) return hr;
  // Moves the frame 2 dots inwards on each side, hence 4 off the width and height. At 600 dpi 2
  // dots are 0.32 units, half of kFrameThickness, so a stroke centred on the path reaches just to
  // the edge of the printable box.
  box->x += DotsToPageUnits(2);
  box->y += DotsToPageUnits(2);
  box->width -= DotsToPageUnits(4);
  box->height -= DotsToPageUnits(4);
  // A printable box too small for the inset would turn the frame inside out, so it fails here.
  if (box->width <= 0 || box->height <= 0) return E_FAIL;
  return S_OK;
}

HRESULT CXDSeparatorPageInfo::ScaleFontSize(int32_t size, int32_t* out) const {
  if (!out) return E_POINTER;
  const SeparatorAppliedPaper& a = settings_.applied;
  if (a.width_dots <= 0 || a.height_dots <= 0) return E_FAIL;
  // The smaller of the two ratios keeps the text within both directions. With half the applied
  // width and the full height the ratio is 0.5, and a size of 25 becomes 12.5, cut to 12.
  const double ratio = std::min(double(papers_.output.width_dots) / a.width_dots,
                                double(papers_.output.height_dots) / a.height_dots);
  *out = static_cast<int32_t>(std::trunc(size * ratio));
  return S_OK;
}

CXDSeparatorPage::CXDSeparatorPage(const SeparatorSettings& settings, const PaperSizePair& papers,
                                   const int32_t* resolution)
    : info_(settings, papers, resolution) {
  // GetTextItem would fail for disabled settings anyway; this gives the caller E_INVALIDARG
  // instead.
  if (info_.GetEnabled() != 1) throw_xd(E_INVALIDARG);
  for (int32_t i = 0; i < kSeparatorItemCount; ++i) {
    SeparatorTextItem item;
    HRESULT hr = info_.GetTextItem(i, &item);
    if (FAILED(hr)) throw_xd(hr);
    // The item's index as text is its key in items_, and the same index selects its entry in
    // font_uris_, so the arrays must stay in step.
    keys_[i] = platform::formatw(u"%d", i);
    // The size is already fitted to the output paper by info_.
    hr = items_.AddItem(keys_[i], item.bstrText.view(), item.bstrFontName.view(), item.nSize, kFontStyleRegular,
                        false);
    if (FAILED(hr)) throw_xd(hr);
  }
}

HRESULT CXDSeparatorPage::SendFonts(IXpsDocumentConsumer* consumer, IFixedPage* page, NamedPartMap* map) {
  if (!consumer || !page || !map) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    for (int32_t i = 0; i < kSeparatorItemCount; ++i) {
      CXDFontFace* face = nullptr;
      HRESULT hr = items_.GetFace(keys_[i], &face);
      if (FAILED(hr)) return hr;
      // The font part is sent before its name is looked up in the same map; line() later reads
      // that name from font_uris_.
      hr = SendResourcePart(map, consumer, page, face, IID_IPartFont);
      if (FAILED(hr)) return hr;
      Bstr key;
      hr = face->GetKey(key.put());
      if (FAILED(hr)) return hr;
      hr = LookupPartUri(map, key.view(), font_uris_[i].put());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT CXDSeparatorPage::position(int32_t index, double* x, double* y) {
  XDBox box;
  HRESULT hr = info_.GetPrintableBox(&box);
  if (FAILED(hr)) return hr;
  // The size is that of the item being placed, so each line is positioned by its own height.
  XDPointF size{}, offset{};
  hr = items_.Measure(keys_[index], false, &size, &offset);
  if (FAILED(hr)) return hr;
  // Positions are worked out from the corner of the printable box and shifted by its origin at the
  // end. For a box 700 by 900 and text 200 by 20 the title starts at x 250, y 20; the user line is
  // at y 300, the copy count at 328 and the model at 860.
  switch (index) {
    case kSeparatorTitle: *x = box.width / 2 - size.x / 2; *y = size.y; break;
    case kSeparatorUser: *x = kLeftInset; *y = box.height / 3; break;
    case kSeparatorCopyCount: *x = kLeftInset; *y = box.height / 3 + size.y + kCopyCountGap; break;
    case kSeparatorModel: *x = kLeftInset; *y = box.height - 2 * size.y; break;
    default: return E_INVALIDARG;
  }
  *x += offset.x + box.x;
  *y += offset.y + box.y;
  return S_OK;
}

// Appends one text as a glyph element. *out is touched last, so a failed line adds nothing to it.
HRESULT CXDSeparatorPage::line(int32_t index, std::u16string* out) {
  int32_t size = 0;
  Bstr text;
  HRESULT hr = info_.GetFontSize(index, &size);
  if (SUCCEEDED(hr)) hr = info_.GetText(index, &text);
  if (FAILED(hr)) return hr;
  CXDGlyphRun run(font_uris_[index].view(), text.view(), size);
  double x = 0, y = 0;
  if (hr = position(index, &x, &y); FAILED(hr)) return hr;
  if (hr = run.Translate(x, y); FAILED(hr)) return hr;
  std::vector<uint16_t> glyphs;
  std::vector<XDCluster> clusters;
  // Glyph indices and cluster map come from the same item that position() measured, so the drawn
  // text matches the width used to centre it.
  if (hr = items_.GetGlyphIndices(keys_[index], &glyphs); FAILED(hr)) return hr;
  if (hr = items_.GetClusterMap(keys_[index], &clusters); FAILED(hr)) return hr;
  if (hr = run.SetIndices(glyphs, clusters); FAILED(hr)) return hr;
  if (hr = run.SetFill(u"#000000"); FAILED(hr)) return hr;
  Bstr element;
  if (hr = run.WriteGlyphs(element.put()); FAILED(hr)) return hr;
  out->append(element.view());
  return S_OK;
}

HRESULT CXDSeparatorPage::BuildMarkup() {
  return xd_guard([&]() -> HRESULT {
    XDBox f;
    HRESULT hr = info_.GetFrameBox(&f);
    if (FAILED(hr)) return hr;
    std::u16string markup = u"<Canvas>";
    // The path starts at the top left and names the top right, bottom right and bottom left
    // corners; IsClosed draws the left side back to the start.
    markup += platform::formatw(
        u"<Path Stroke=\"#000000\" StrokeThickness=\"%ws\" StrokeLineJoin=\"Miter\" StrokeMiterLimit=\"2.0\">"
        u"<Path.Data><PathGeometry><PathFigure StartPoint=\"%ws,%ws\" IsClosed=\"true\">"
        u"<PolyLineSegment Points=\"%ws,%ws %ws,%ws %ws,%ws\" /></PathFigure></PathGeometry></Path.Data></Path>",
        decimal6(kFrameThickness), decimal6(f.x), decimal6(f.y), decimal6(f.x + f.width), decimal6(f.y),
        decimal6(f.x + f.width), decimal6(f.y + f.height), decimal6(f.x), decimal6(f.y + f.height));
    int32_t type = 0;
    if (hr = info_.GetType(&type); FAILED(hr)) return hr;
    const SeparatorSettings& s = info_.settings();
    // Indexed by item number: title and user need a text, the copy count belongs to trailers, and
    // the model line is always drawn.
    const bool shown[kSeparatorItemCount] = {s.items[kSeparatorTitle].bstrText.length() > 0,
                                             s.items[kSeparatorUser].bstrText.length() > 0,
                                             type == kSeparatorCopyTrailer, true};
    for (int32_t i = 0; i < kSeparatorItemCount; ++i)
      if (shown[i])
        if (hr = line(i, &markup); FAILED(hr)) return hr;
    markup += u"</Canvas>";
    // The markup must stand as XML on its own before it goes into a page.
    platform::xml::Document check = platform::xml::Document::create();
    if (!check.loadXML(markup)) return E_FAIL;
    // Stored after the check, so a failed build leaves markup_ and built_ as they were.
    markup_ = std::move(markup);
    built_ = true;
    return S_OK;
  });
}

HRESULT CXDSeparatorPage::GetMarkupXml(std::u16string* out) const {
  if (!out) return E_POINTER;
  // Asking before a successful BuildMarkup gives E_PENDING rather than an empty text.
  if (!built_) return E_PENDING;
  return xd_guard([&] {
    *out = markup_;
    return S_OK;
  });
}

// Runs the steps whose flags are set, in table order, and stops at the first failure. Earlier
// steps have changed the document by then, so a caller should not store it after an error.
HRESULT ApplySeparatorPageTicket(const platform::xml::Document& dom, const SeparatorPageTicket& ticket) {
  return xd_guard([&]() -> HRESULT {
    using Step = HRESULT (*)(CXDPrintTicketDoc&, const SeparatorPageTicket&);
    static constexpr struct {
      uint32_t flag;
      Step apply;
    } kSteps[] = {
        {kTicketCopies,
         [](CXDPrintTicketDoc& d, const SeparatorPageTicket& t) -> HRESULT {
           // The old value goes first, so that the ticket does not end up with two copy counts.
           if (HRESULT hr = d.RemovePskParameterInit(u"PageCopies"); FAILED(hr)) return hr;
           platform::xml::Node init;
           if (HRESULT hr = d.CreatePskIntParameterInit(u"PageCopies", t.copies, &init); FAILED(hr)) return hr;
           const HRESULT hr = d.AppendToRoot(u"PrintTicket", init);
           // S_FALSE from the append becomes a failure, because the success test in the loop would
           // let it through.
           return hr == S_FALSE ? E_FAIL : hr;
         }},
        {kTicketOrientation,
         [](CXDPrintTicketDoc& d, const SeparatorPageTicket& t) { return XDPT_SetPageOrientation(d, t.orientation); }},
        {kTicketInsertPageType,
         [](CXDPrintTicketDoc& d, const SeparatorPageTicket& t) {
           return XDPT_SetPageFilterInsertPageType(d, t.insert_page_type);
         }},
        {kTicketInputBin,
         [](CXDPrintTicketDoc& d, const SeparatorPageTicket& t) { return XDPT_SetPageInputBin(d, t.tray); }},
        {kTicketOutputBin,
         [](CXDPrintTicketDoc& d, const SeparatorPageTicket& t) { return XDPT_SetPageOutputBin(d, t.output_bin); }},
        {kTicketMediaSize,
         [](CXDPrintTicketDoc& d, const SeparatorPageTicket& t) { return XDPT_SetPageMediaSize(d, t.media_size); }},
    };
    for (const auto& step : kSteps) {
      if (!(ticket.flags & step.flag)) continue;
      CXDPrintTicketDoc doc(dom);
      if (const HRESULT hr = step.apply(doc, ticket); FAILED(hr)) return hr;
    }
    return S_OK;
  });
}
