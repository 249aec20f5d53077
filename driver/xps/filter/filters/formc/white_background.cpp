/*
 * Decides which paths of a page are its white background. The watch narrows the elements by
 * position, name and attribute count, collects Fill and Data, and hands them to its detector,
 * which parses the geometry into corners, a rectangle and finally a place in the tiling. The
 * detector remembers accepted rectangles and band bottoms, so answers depend on the paths offered
 * before. For each element the calls must run element_started, attribute, is_background, then
 * dropped if the element was left out.
 */
#include "white_background.h"

#include <platform/text.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Only move, line and close commands separate numbers. Any other command letter, such as a
// curve's, stays inside a piece and makes the number parse fail, which rejects the path.
bool is_separator(char16_t c) {
  switch (c) {
    case u' ': case u',': case u'M': case u'L': case u'm': case u'l': case u'Z': case u'z': return true;
    default: return false;
  }
}

// A whole piece as a finite decimal number.
bool parse_number(std::u16string_view piece, double* out) {
  std::string text;
  for (const char16_t c : piece) {
    // Rejected before the narrowing cast, which could otherwise turn a wide character into a
    // digit.
    if (c > 0x7F) return false;
    text.push_back(static_cast<char>(c));
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  double v = 0;
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // The whole piece must be consumed, and the finite test is needed because from_chars also
  // accepts "inf" and "nan".
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

bool WhiteBackgroundDetector::IsWhiteFill(std::u16string_view fill) {
  std::u16string upper(fill);
  for (auto& c : upper) c = platform::to_upper_invariant(c);
  return upper == u"#FFFFFFFF" || upper == u"#FFFFFF";
}

bool WhiteBackgroundDetector::ParseCorners(std::u16string_view geometry, std::array<Point, 4>* corners) {
  *corners = {};
  std::vector<std::u16string_view> pieces;
  for (size_t i = 0; i < geometry.size();) {
    while (i < geometry.size() && is_separator(geometry[i])) ++i;
    const size_t start = i;
    while (i < geometry.size() && !is_separator(geometry[i])) ++i;
    if (i > start) pieces.push_back(geometry.substr(start, i - start));
  }
  size_t first = 0;
  if (!pieces.empty() && pieces[0].front() == u'F') first = 1;  // the fill rule
  if (pieces.size() - first > 8) return false;
  for (size_t k = first; k < pieces.size(); ++k) {
    double v;
    if (!parse_number(pieces[k], &v)) return false;
    // Numbers fill the corners in x, y pairs. In "F1 M 0,0 L 960,0 960,540 0,540 Z" the first 540
    // is piece 6, so k - first is 5: corner 2, its y.
    Point& p = (*corners)[(k - first) / 2];
    ((k - first) % 2 == 0 ? p.x : p.y) = v;
  }
  return true;
}

bool WhiteBackgroundDetector::GetAxisAlignedRect(const std::array<Point, 4>& c, Rect* rect) {
  for (size_t i = 0; i < 4; ++i) {
    const Point& here = c[i];
    const Point& next = c[(i + 1) % 4];
    const Point& prev = c[(i + 3) % 4];
    // Each corner must join one vertical and one horizontal side: if the side to the next corner
    // is vertical, the one from the previous corner must be horizontal, and the other way round.
    if (here.x == next.x) {
      if (here.y != prev.y) return false;
    } else if (here.y != next.y || here.x != prev.x) {
      return false;
    }
  }
  Point low = c[0], high = c[0];
  for (size_t j = 1; j < 4; ++j) {
    // One smaller coordinate is enough to move on, and the walk still ends at the minimum corner.
    // From 960,0 through 960,540 and 0,540 to 0,0, low goes 960,0, then 0,540, then 0,0, while
    // high settles on 960,540.
    if (c[j].x < low.x || c[j].y < low.y) low = c[j];
    if (c[j].x > high.x || c[j].y > high.y) high = c[j];
  }
  *rect = Rect{low.x, low.y, std::fabs(high.x - low.x), std::fabs(high.y - low.y)};
  return true;
}

bool WhiteBackgroundDetector::ParseRectanglePath(std::u16string_view geometry, Rect* rect) {
  std::array<Point, 4> corners;
  return ParseCorners(geometry, &corners) && GetAxisAlignedRect(corners, rect) && AcceptBackgroundRect(*rect);
}

// Fits a band against the previous column's bottoms. With bottoms 100, 200 and 300, a band
// starting at 0 in a new column may end at 50 (inside the first band), 100 or 200 (on a boundary),
// but not at 150, which crosses 100 and stops between boundaries.
bool WhiteBackgroundDetector::CheckColumnBands(const Rect& r, bool new_column) const {
  const double top = r.y, bottom = r.y + r.height;
  bool top_match = new_column;
  bool bottom_match = false;
  double next_boundary = 0;
  bool have_next = false;
  for (const double b : vecPrevBottoms) {
    if (b == top) top_match = true;
    if (!have_next && b > top) {
      next_boundary = b;
      have_next = true;
    }
    if (b == bottom) bottom_match = true;
  }
  if (top_match) return !(next_boundary <= bottom && !bottom_match);
  // A band that starts between boundaries must end at the next one: with 100 and 200, a band from
  // 50 may end only at 100.
  return bottom == next_boundary;
}

bool WhiteBackgroundDetector::AcceptBackgroundRect(const Rect& r) {
  bool accepted;
  if (vecAccepted.empty()) {
    // The first rectangle may lie anywhere; its right edge fixes where the second column starts.
    dNextX = r.x + r.width;
    accepted = true;
  } else {
    // The newest white rectangle is at the front, the first one at the back. The front decides
    // whether the current column continues, the back gives the top for a new column.
    const Rect& f = vecAccepted.front();
    if (r.y == f.y + f.height && r.x == f.x && r.x + r.width == f.x + f.width) {
      // The next band of the current column.
      accepted = vecPrevBottoms.empty() || CheckColumnBands(r, false);
    } else {
      // Only the start of a new column is left: at the first rectangle's top
      // and the current column's right edge.
      const Rect& o = vecAccepted.back();
      if (r.y != o.y || r.x != dNextX) return false;
      // The finished column becomes the reference before the check, because CheckColumnBands reads
      // vecPrevBottoms.
      vecPrevBottoms = std::move(vecCurBottoms);
      vecCurBottoms.clear();
      accepted = CheckColumnBands(r, true);
      if (accepted) dNextX = r.x + r.width;
    }
  }
  if (accepted) vecCurBottoms.push_back(r.y + r.height);
  return accepted;
}

HRESULT WhiteBackgroundDetector::IsWhiteBackgroundPath(std::u16string_view fill, std::u16string_view geometry,
                                                       BOOL* is_background) {
  if (!is_background) return E_POINTER;
  *is_background = FALSE;
  if (fill.empty() || geometry.empty()) return E_INVALIDARG;
  const bool white = IsWhiteFill(fill);
  Rect r;
  const bool accepted = ParseRectanglePath(geometry, &r);
  if (white && accepted) {
    vecAccepted.insert(vecAccepted.begin(), r);
    *is_background = TRUE;
  }
  return S_OK;
}

bool IsPowerPoint12Version(std::u16string_view version) {
  std::vector<std::u16string_view> pieces;
  for (size_t i = 0; i < version.size();) {
    while (i < version.size() && (version[i] == u' ' || version[i] == u'.')) ++i;
    const size_t start = i;
    while (i < version.size() && version[i] != u' ' && version[i] != u'.') ++i;
    if (i == start) continue;
    const auto piece = version.substr(start, i - start);
    // A piece too large for a number ends the reading there.
    long value = 0;
    bool overflow = false;
    for (const char16_t c : piece) {
      if (c < u'0' || c > u'9') break;
      // Tests for overflow before multiplying: at 214748364 a further 7 still fits in 32 bits, an
      // 8 does not. The value serves only this test. "12.0.6425.99999999999" therefore yields
      // three pieces and is refused.
      if (value > (std::numeric_limits<int32_t>::max() - (c - u'0')) / 10) {
        overflow = true;
        break;
      }
      value = value * 10 + (c - u'0');
    }
    if (overflow) break;
    pieces.push_back(piece);
  }
  if (pieces.size() != 4 || pieces[0].size() != 2) return false;
  return pieces[0] == u"12";
}

void WhiteBackgroundWatch::element_started(std::u16string_view name, int attribute_count) {
  candidate_ = false;
  fill_.clear();
  data_.clear();
  // Past the front, paths matter only after a version-12 background was dropped.
  if (!front_ && !follow_up_) return;
  if (front_) {
    if (name == u"Canvas" && !canvas_seen_) canvas_seen_ = true;
    else front_ = false;
  }
  // front_ may have just become false, yet the element that ended the front is still judged
  // itself.
  candidate_ = name == u"Path" && remove_ && attribute_count == 2;
}

void WhiteBackgroundWatch::attribute(std::u16string_view name, std::u16string_view value) {
  // The taken Canvas stays the page's wrapper only while it does nothing
  // but transform what it holds.
  if (front_ && canvas_seen_ && name != u"RenderTransform") front_ = false;
  if (!candidate_) return;
  if (name == u"Fill") fill_ = value;
  else if (name == u"Data") data_ = value;
}

HRESULT WhiteBackgroundWatch::is_background(BOOL* background) {
  *background = FALSE;
  // With exactly two attributes, both texts are filled only if these are Fill and Data. Other
  // paths stop here with S_OK, since the detector would answer E_INVALIDARG for an empty text.
  if (!candidate_ || fill_.empty() || data_.empty()) return S_OK;
  return detector_.IsWhiteBackgroundPath(fill_, data_, background);
}
