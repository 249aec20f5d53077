/*
 * Makes the settings read from a ticket agree with one another, compares two sets of them and
 * derives a composed sheet's values from one. NormalizeLayoutSettings edits the record in place
 * and runs at the end of both ticket reads; the second run is needed because ReadLayoutSettings
 * may change the duplex type after the first. The other functions only read their settings, and
 * nothing is kept between calls.
 */
#include "layout_settings.h"

#include <utility>

#include "com_helpers.h"
#include "feature_keywords.h"
#include "feature_writers.h"

using namespace xd_keywords;

namespace {

constexpr int32_t kPortrait = int32_t(Orientation::Portrait);

// Keeps binding when it is one of the two allowed, else takes the first.
int32_t fit_binding(int32_t binding, BookletBinding first, BookletBinding second) {
  return is_index(binding, first) || is_index(binding, second) ? binding : int32_t(first);
}

void turn(PaperSizeInfo& paper) {
  std::swap(paper.width, paper.height);
  std::swap(paper.width_dots, paper.height_dots);
  std::swap(paper.printable_width_dots, paper.printable_height_dots);
}

// Leaves enabled and mode alone, so a cover keeps what is printed on it and changes only its paper
// source.
void take_tray(CoverSide& to, const CoverSide& from) {
  to.tray = from.tray;
  to.namespace_index = from.namespace_index;
  to.device_name = from.device_name;
}

// An added cover of a booklet: the back of the sheet the other cover is.
void add_blank_cover(CoverSide& to, const CoverSide& from) {
  to.enabled = 1;
  to.mode = int32_t(CoverMode::Blank);
  take_tray(to, from);
}

bool is_poster_type(int32_t type) {
  return is_index(type, Nin1Type::Poster2x2) || is_index(type, Nin1Type::Poster3x3) || is_index(type, Nin1Type::Poster4x4);
}

}  // namespace

bool IsDriverSide(std::u16string_view value) { return value != u"Printer"; }

void NormalizeLayoutSettings(LayoutSettings& s) {
  if (is_index(s.duplex.type, DuplexType::Booklet) && IsDriverSide(s.booklet_switch.view())) {
    // Pages that are laid out two or six to a half turn by a quarter, so
    // the edge that binds them turns with them.
    const bool halves_turn = nup_turns_pages(s.nup);
    // Portrait binds at the left or right, landscape at the top or bottom, and 2in1 or 6in1
    // exchanges the two. Portrait with 2in1 makes side_edges false, so a Left binding becomes Top.
    const bool side_edges = (s.orientation == kPortrait) != halves_turn;
    s.duplex.booklet_binding = side_edges
                                   ? fit_binding(s.duplex.booklet_binding, BookletBinding::Left, BookletBinding::Right)
                                   : fit_binding(s.duplex.booklet_binding, BookletBinding::Top, BookletBinding::Bottom);
    // BindingEdge counts one above BookletBinding. The edge must be set before the Auto test
    // below, which would otherwise judge the side read from the ticket and not the booklet's.
    s.binding.edge = s.duplex.booklet_binding + 1;
  }
  if (is_index(s.binding.edge, BindingEdge::Auto)) s.bind_shift.enabled = 0;

  CoverSide& front = s.covers.front;
  CoverSide& back = s.covers.back;
  switch (DuplexType(s.duplex.type)) {
    case DuplexType::Simplex:
      if (is_index(front.mode, CoverMode::PrintDuplex)) front.enabled = 0;
      if (is_index(back.mode, CoverMode::PrintDuplex)) back.enabled = 0;
      if (is_index(s.nup.type, Nin1Type::Booklet)) s.nup.enabled = 0;
      break;
    case DuplexType::Duplex:
      if (is_poster_type(s.nup.type)) s.nup.enabled = 0;
      break;
    case DuplexType::Booklet:
    case DuplexType::BookletNoReduction:
      if (is_index(s.duplex.type, DuplexType::BookletNoReduction) && is_index(s.nup.type, Nin1Type::Booklet)) s.nup.enabled = 0;
      // After this step the two covers are both on or both off and share one tray; where both were
      // on, the front's tray wins.
      if (front.enabled && !back.enabled) {
        add_blank_cover(back, front);
      } else if (back.enabled && !front.enabled) {
        add_blank_cover(front, back);
      } else if (front.enabled && back.enabled) {
        take_tray(back, front);
      }
      break;
    default:
      break;
  }
}

HRESULT BuildSheetTicketSettings(const LayoutSettings& settings, SheetTicketSettings* sheet) {
  if (!sheet) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    MediaSizeSpec media_size;
    // Converted into a local first, so a paper that cannot be converted fails with *sheet still
    // untouched.
    if (const HRESULT hr = XDPT_PaperToMediaSize(&media_size, settings.paper.output); FAILED(hr)) return hr;
    sheet->paper = settings.paper.output;
    sheet->orientation = settings.orientation;
    sheet->portrait = settings.orientation == kPortrait ? 1 : 0;
    sheet->media_size = std::move(media_size);
    sheet->input_tray = settings.input_tray;
    sheet->output_tray = settings.output_tray;
    sheet->media_type = settings.media_type;
    return S_OK;
  });
}

void CopyPaperPairOriented(const LayoutSettings& settings, PaperSizePair* pair) {
  if (!pair) return;
  *pair = settings.paper;
  // The turn is made on the copy and settings.paper keeps its measures: A4 held as 21000 x 29700
  // comes out as 29700 x 21000.
  if (settings.orientation != kPortrait) {
    turn(pair->logical);
    turn(pair->output);
  }
}

bool IsSamePaper(const PaperSizeInfo& a, const PaperSizeInfo& b) {
  // The names are compared as text, not as pointers; two papers that share a name but not a size
  // still differ.
  return bstr_view(a.option_name) == bstr_view(b.option_name) && a.width == b.width && a.height == b.height;
}

bool IsSameSheet(const LayoutSettings& a, const LayoutSettings& b) {
  // Orientation is left out, so a portrait and a landscape page on the same paper and trays match.
  // Input trays are compared by index alone.
  return IsSamePaper(a.paper.output, b.paper.output) && a.input_tray.option_index == b.input_tray.option_index &&
         a.output_tray == b.output_tray && a.media_type == b.media_type;
}

bool IsSameLayout(const LayoutSettings& a, const LayoutSettings& b) {
  if (!IsSameSheet(a, b)) return false;
  // What a switched-off N-up still holds in type and order does not separate two pages, and
  // neither does a different border.
  const bool same_nup =
      (!a.nup.enabled && !b.nup.enabled) ||
      (a.nup.enabled && b.nup.enabled && a.nup.type == b.nup.type && a.nup.order == b.nup.order);
  return same_nup && a.duplex.type == b.duplex.type && a.binding.edge == b.binding.edge;
}

bool is_nup(const LayoutSettings& settings) {
  // The range test needs the grid types to stay consecutive in Nin1Type; the N-up composer also
  // indexes its grid table by this value.
  return settings.nup.enabled && settings.nup.type >= int32_t(Nin1Type::TwoUp) &&
         settings.nup.type <= int32_t(Nin1Type::SixteenUp);
}

bool is_poster(const LayoutSettings& settings) { return settings.nup.enabled && is_poster_type(settings.nup.type); }

bool nup_turns_pages(const NupSettings& nup) {
  return nup.enabled && (is_index(nup.type, Nin1Type::TwoUp) || is_index(nup.type, Nin1Type::SixUp));
}
