// Reading LayoutSettings from a ticket. Each feature is read through its own
// print-schema document over the ticket, so that a reader that stumbles over
// one feature (or cannot wrap the ticket at all) costs that feature only.
#include <utility>

#include "com_helpers.h"
#include "feature_keywords.h"
#include "feature_readers.h"
#include "layout_settings.h"
#include "xd_exception.h"

using namespace xd_keywords;
namespace xml = platform::xml;

namespace {

template <class F>
HRESULT read(const xml::Document& ticket, F&& reader) {
  return xd_guard([&]() -> HRESULT {
    CXDPrintTicketDoc doc(ticket);
    return reader(doc);
  });
}

// A Devmode switch; anything but a value read (absent or unreadable) is the
// empty text, which leaves the feature to the driver.
Bstr read_switch(const xml::Document& ticket, const WCHAR* name, HRESULT* result = nullptr) {
  Bstr value;
  const HRESULT hr = read(ticket, [&](CXDPrintTicketDoc& d) { return d.GetZQdmPropertyValue(name, value.put()); });
  if (result) *result = hr;
  if (FAILED(hr)) value.reset();
  return value;
}

// A job cover is printed by the driver unless its switch says "Printer" or
// cannot be read; then it is on only when its Feature reads fully.
bool cover_by_driver(const xml::Document& ticket, const WCHAR* switch_name) {
  HRESULT hr = S_OK;
  const Bstr value = read_switch(ticket, switch_name, &hr);
  if (FAILED(hr) && hr != kXdFeatureNotFound) return false;
  return IsDriverSide(value.view());
}

// The cover of the job on side, when the driver prints it.
void read_cover(const xml::Document& ticket, CoverSettings& covers, CoverSide& side, const WCHAR* switch_name,
                HRESULT (*reader)(CXDPrintTicketDoc&, CoverSettings*)) {
  if (!cover_by_driver(ticket, switch_name) ||
      FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return reader(d, &covers); })))
    side.enabled = 0;
}

// The features only the job ticket carries, and the switches.
void read_job_features(LayoutReadContext& context, const xml::Document& ticket) {
  LayoutSettings& s = context.settings;
  if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmBindShift(d, &s.bind_shift); })))
    s.bind_shift.enabled = 0;
  if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetJobZQdmBindingForFilter(d, &s.binding); })))
    s.binding.edge = int32_t(BindingEdge::Auto);
  read_cover(ticket, s.covers, s.covers.front, kSwitchFrontCover, XDPT_GetJobZQdmFrontCover);
  read_cover(ticket, s.covers, s.covers.back, kSwitchBackCover, XDPT_GetJobZQdmBackCover);
  s.image_shift_switch = read_switch(ticket, kSwitchImageShift);
  s.booklet_switch = read_switch(ticket, kSwitchBooklet);
  const bool booklet_asked = is_index(s.duplex.type, DuplexType::Booklet) ||
                             (s.nup.enabled && is_index(s.nup.type, Nin1Type::Booklet));
  if (!IsDriverSide(s.booklet_switch.view()) && booklet_asked) context.booklet_by_device = 1;
}

}  // namespace

HRESULT ReadPageSettings(LayoutReadContext& context, const xml::Document& ticket) {
  LayoutSettings& s = context.settings;
  return xd_guard([&]() -> HRESULT {
    HRESULT hr = read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmPaperSize(d, &s.paper.logical); });
    if (FAILED(hr)) return hr;
    hr = read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmOutputPaperSize(d, &s.paper.output); });
    if (FAILED(hr)) return hr;
    if (bstr_view(s.paper.output.option_name) == u"UsePaperSize") {
      s.paper.output = s.paper.logical;
      s.paper.use_paper_size = 1;
    } else {
      s.paper.use_paper_size = 0;
    }
    hr = read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmPaperOrientation(d, &s.orientation); });
    if (FAILED(hr)) return hr;

    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmNin1(d, &s.nup); })))
      s.nup.enabled = 0;
    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmInputTray(d, &s.input_tray); })))
      s.input_tray.option_index = 0;
    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmOutputTray(d, &s.output_tray); })))
      s.output_tray = 0;
    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmRotate180(d, &s.rotate180); })))
      s.rotate180 = 0;
    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmMediaType(d, &s.media_type); })))
      s.media_type = 0;
    HRESULT result = S_OK;
    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmDuplexType(d, &s.duplex); }))) {
      s.duplex.type = int32_t(DuplexType::Simplex);
      result = S_FALSE;
    }
    NormalizeLayoutSettings(s);
    return result;
  });
}

HRESULT ReadLayoutSettings(LayoutReadContext& context, const xml::Document& ticket) {
  LayoutSettings& s = context.settings;
  HRESULT hr = ReadPageSettings(context, ticket);
  if (FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmScaling(d, &s.scaling); })))
      s.scaling.manual = 0;
    if (!context.sequence_seen) read_job_features(context, ticket);

    // N-up "Booklet" on a duplex job is the booklet itself.
    if (is_index(s.duplex.type, DuplexType::Duplex) && s.nup.enabled && is_index(s.nup.type, Nin1Type::Booklet)) {
      s.duplex.type = int32_t(DuplexType::Booklet);
      s.duplex.booklet_binding = s.nup.booklet_binding;
      s.duplex.booklet_border = s.nup.booklet_border;
      s.nup.enabled = 0;
    }
    // A booklet the printer imposes: the driver prints plain duplex on the
    // half-size sheet the printer folds.
    if (context.booklet_by_device) {
      PaperSizeInfo half;
      if (SUCCEEDED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmOutputHalfPaperSize(d, &half); })))
        s.paper.output = half;
      s.duplex.type = int32_t(DuplexType::Duplex);
      if (is_index(s.nup.type, Nin1Type::Booklet)) s.nup.enabled = 0;
    }

    HRESULT result = S_FALSE;
    if (IsDriverSide(s.image_shift_switch.view())) {
      if (FAILED(read(ticket, [&](CXDPrintTicketDoc& d) { return XDPT_GetPageZQdmImageShift(d, &s.image_shift); })))
        s.image_shift.enabled = 0;
      if (s.image_shift.enabled) result = S_OK;
    } else {
      s.image_shift.enabled = 0;
    }
    NormalizeLayoutSettings(s);
    return result;
  });
}
