#include "booklet_sheet.h"

#include <utility>

#include "feature_keywords.h"
#include "page_units.h"
#include "part_stream_io.h"
#include "sheet_lines.h"

using namespace xd_keywords;

namespace {

constexpr int32_t kPortrait = int32_t(Orientation::Portrait);

// The reading order of the two halves: folded, the sheet's first half must
// come after its second on one side and before it on the other.
int32_t half_order(int32_t binding, int32_t side) {
  switch (BookletBinding(binding)) {
    case BookletBinding::Right:
      return int32_t(side == 0 ? Nin1Order::LeftToRight : Nin1Order::RightToLeft);
    case BookletBinding::Top:
      return int32_t(side == 0 ? Nin1Order::BottomToTop : Nin1Order::TopToBottom);
    case BookletBinding::Bottom:
      return int32_t(side == 0 ? Nin1Order::TopToBottom : Nin1Order::BottomToTop);
    default:
      return int32_t(side == 0 ? Nin1Order::RightToLeft : Nin1Order::LeftToRight);
  }
}

// The size and printable area of the settings' output paper as it lies for
// their orientation.
void oriented_output(const LayoutSettings& settings, int32_t resolution, XDSize* size, XDRect* content) {
  PaperSizePair pair;
  CopyPaperPairOriented(settings, &pair);
  if (const HRESULT hr = paper_geometry(pair.output, resolution, size, content); FAILED(hr)) throw_xd(hr);
}

}  // namespace

CXDBookletSheetComposer::CXDBookletSheetComposer(const LayoutSettings& settings, CXDResourceCopier* copier,
                                                 int32_t side, const int32_t* resolution)
    : settings_(settings), copier_(copier), side_(side), saved_orientation_(settings.orientation),
      resolution_(resolution) {
  if (!copier || !resolution) throw_xd(E_POINTER);
  XDSize size;
  XDRect content;
  oriented_output(settings_, *resolution, &size, &content);
  // Two pages side by side need a sheet turned against them, unless they
  // are themselves laid two or six to a half, which turns them already.
  if (!nup_turns_pages(settings_.nup)) {
    std::swap(size.width, size.height);
    std::swap(content.width, content.height);
    settings_.orientation = settings_.orientation == kPortrait ? 0 : kPortrait;
  }
  page_size_ = size;
  content_ = content;
  SetClipCorners(content_);
  NupSettings halves;
  halves.enabled = 1;
  halves.type = int32_t(Nin1Type::TwoUp);
  halves.order = half_order(settings_.duplex.booklet_binding, side);
  inner_ = std::make_unique<CXDNupSheetComposer>(halves, copier, resolution);
}

CXDBookletSheetComposer::~CXDBookletSheetComposer() = default;

HRESULT CXDBookletSheetComposer::AddBlankHalf() {
  if (halves_ >= 2) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    LayoutSettings paper = settings_;
    paper.orientation = saved_orientation_;
    XDSize size;
    XDRect content;
    oriented_output(paper, *resolution_, &size, &content);
    std::unique_ptr<CXDSheetComposer> blank = std::make_unique<CXDBlankSheetComposer>(size, content);
    const HRESULT hr = inner_->AddPage(blank, paper);
    if (SUCCEEDED(hr)) ++halves_;
    return hr;
  });
}

HRESULT CXDBookletSheetComposer::AddHalf(std::unique_ptr<CXDSheetComposer>& composer, const LayoutSettings& paper) {
  if (!composer) return E_POINTER;
  if (halves_ >= 2) return E_FAIL;
  // Each page half comes already turned as its own ticket asks (or the whole
  // side turns later); the inner sheet must not turn one half against the
  // other because their tickets differ.
  const HRESULT hr = xd_guard([&] {
    LayoutSettings half = paper;
    half.rotate180 = settings_.rotate180;
    return inner_->AddPage(composer, half);
  });
  if (FAILED(hr)) return hr;
  half_[halves_].has_page = true;
  all_blank_ = false;
  ++halves_;
  return hr;
}

void CXDBookletSheetComposer::SetHalfGutter(double length, bool shrink) {
  if (halves_ >= 2) return;
  half_[halves_].gutter = length;
  half_[halves_].shrink = shrink;
}

BOOL CXDBookletSheetComposer::IsReady() { return halves_ == 2 ? TRUE : FALSE; }

HRESULT CXDBookletSheetComposer::WriteContentInto(IPrintWriteStream* stream, IFixedPage* sheet_page,
                                                  CXDResourceCopier* copier, BOOL) {
  if (!stream || !sheet_page || !copier) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    CXDString text;
    HRESULT hr = BuildCanvasOpen(&text, TRUE);
    if (SUCCEEDED(hr)) hr = WriteTextToPrintStream(&text, stream);
    if (SUCCEEDED(hr)) hr = inner_->WriteContentInto(stream, sheet_page, copier, FALSE);
    if (SUCCEEDED(hr)) hr = write_half_frames(stream);
    if (FAILED(hr)) return hr;
    text.Assign(u"></Canvas");
    return WriteTextToPrintStream(&text, stream);
  });
}

HRESULT CXDBookletSheetComposer::write_half_frames(IPrintWriteStream* stream) {
  if (!settings_.duplex.booklet_border) return S_OK;
  const int32_t binding = settings_.duplex.booklet_binding;
  const bool side_by_side = is_index(binding, BookletBinding::Left) || is_index(binding, BookletBinding::Right);
  if (!side_by_side && !is_index(binding, BookletBinding::Top) && !is_index(binding, BookletBinding::Bottom))
    return E_FAIL;
  const double d = dots_to_page_units(2, *resolution_);
  const double x = content_.x + d, y = content_.y + d;
  const double w = content_.width - 2 * d, h = content_.height - 2 * d;
  // The half read first lies left (or on top) of the other.
  const bool binding_first = is_index(binding, BookletBinding::Left) || is_index(binding, BookletBinding::Top);
  const int32_t first = binding_first ? (side_ == 0 ? 1 : 0) : (side_ == 0 ? 0 : 1);
  for (int32_t i = 0; i < 2; ++i) {
    const Half& half = half_[i];
    if (!half.has_page) continue;
    const bool second = i != first;
    const double g = half.gutter;
    XDRect box;
    if (side_by_side) {
      box = {x, y, w / 2, h};
      if (half.shrink) {
        box.width = w / 2 - g;
        box.height = h * box.width / (w / 2);
        box.y = y + (h - box.height) / 2;
        if (second) box.x += g;
      } else {
        box.x += second ? g : -g;
      }
      if (second) box.x += w / 2;
    } else {
      box = {x, y, w, h / 2};
      if (half.shrink) {
        box.height = h / 2 - g;
        box.width = w * box.height / (h / 2);
        box.x = x + (w - box.width) / 2;
        if (second) box.y += g;
      } else {
        box.y += second ? g : -g;
      }
      if (second) box.y += h / 2;
    }
    CXDString frame;
    if (const HRESULT hr = BuildFramePath(u"#FF000000", 0.32, box, &frame); FAILED(hr)) return hr;
    if (const HRESULT hr = WriteTextToPrintStream(&frame, stream); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CXDBookletSheetComposer::ComposeAndSend(IXpsDocumentConsumer* consumer) {
  if (!consumer) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IFixedPage> page;
    HRESULT hr = NewSheetPage(consumer, &page);
    if (SUCCEEDED(hr)) hr = WriteSheetMarkup(page.get(), copier_);
    if (FAILED(hr)) return hr;
    // The sheet goes out even when its ticket could not be changed: the
    // job's ticket still describes it.
    const HRESULT ticket = WritePageTicket(page.get(), consumer);
    const HRESULT sent = consumer->SendFixedPage(page.get());
    return FAILED(ticket) ? ticket : sent;
  });
}
