// Pages printed from the presentation program carry the slide background as
// white filled rectangles, which would hide everything beneath a form made
// from such a page. WhiteBackgroundDetector decides, path by path, whether a
// candidate path belongs to that background: a white fill and a rectangle
// that continues the tiling of the rectangles accepted before it, column by
// column from the left, each column built from bands stacked from the top.
// One detector serves one page; coordinates are compared exactly.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

class WhiteBackgroundDetector {
 public:
  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
  };
  struct Point {
    double x = 0, y = 0;
  };

  // *is_background: the fill is white ("#FFFFFFFF" or "#FFFFFF", any case)
  // and the geometry a rectangle that continues the tiling. The geometry is
  // offered to the tiling whatever the fill, so a coloured rectangle still
  // moves the columns on. E_INVALIDARG for an empty fill or geometry,
  // E_POINTER for a null answer.
  HRESULT IsWhiteBackgroundPath(std::u16string_view fill, std::u16string_view geometry, BOOL* is_background);

  static bool IsWhiteFill(std::u16string_view fill);
  // The four corners of a path of at most eight numbers ("F1 M 0,0 L 960,0
  // 960,540 0,540 Z"; commands and a leading fill rule are skipped, missing
  // numbers are 0); false for more numbers or a piece that is no finite
  // decimal number.
  static bool ParseCorners(std::u16string_view geometry, std::array<Point, 4>* corners);
  // The rectangle of four corners whose sides are all horizontal or
  // vertical, in either direction of travel; false otherwise.
  static bool GetAxisAlignedRect(const std::array<Point, 4>& corners, Rect* rect);

 private:
  bool ParseRectanglePath(std::u16string_view geometry, Rect* rect);
  bool AcceptBackgroundRect(const Rect& r);
  bool CheckColumnBands(const Rect& r, bool new_column) const;

  std::vector<Rect> vecAccepted;        // white rectangles, the newest first
  std::vector<double> vecPrevBottoms;   // band bottoms of the previous column
  std::vector<double> vecCurBottoms;    // band bottoms of the current column
  double dNextX = 0;                    // where the next column must start
};

// Which elements of a page the form filters look at as its white
// background, and the looking: the first element of the page, or the first
// inside a first Canvas that does nothing but transform what it holds; after
// a background dropped from a page of the version-12 program, every later
// path too. Only a path with exactly two attributes, Fill and Data, can be
// the background. One watch serves one page, fed the page's elements in
// order.
class WhiteBackgroundWatch {
 public:
  // remove: the job asks for the background to go (else nothing is a
  // candidate); powerpoint12: the page comes from version 12.
  WhiteBackgroundWatch(bool remove, bool powerpoint12) : remove_(remove), powerpoint12_(powerpoint12) {}

  // The page's start tag was seen: its first element is next.
  void page_started() { front_ = true; }
  // The element about to start is at the front of the page, where the
  // background is looked for.
  bool at_front() const { return front_; }
  // An element starts, with the number of its attributes.
  void element_started(std::u16string_view name, int attribute_count);
  // Each attribute of the element just started, in order.
  void attribute(std::u16string_view name, std::u16string_view value);
  // Whether the element just started is the background (the detector's
  // failure is returned).
  HRESULT is_background(BOOL* background);
  // The background was left out.
  void dropped() {
    if (powerpoint12_) follow_up_ = true;
  }

 private:
  bool remove_;
  bool powerpoint12_;
  bool front_ = false;
  bool canvas_seen_ = false;  // a Canvas was taken as the page's wrapper
  bool follow_up_ = false;    // a version-12 background went: every later path is looked at
  bool candidate_ = false;
  std::u16string fill_, data_;
  WhiteBackgroundDetector detector_;
};

// The program version text names version 12: exactly four decimal pieces
// (split at blanks and points) whose first is the two characters "12"
// ("12.0.6425.1000" yes; "12.0", "14.0.4760.1000", "012.0.1.2" no).
bool IsPowerPoint12Version(std::u16string_view version);

inline constexpr std::u16string_view kPresentationProgram = u"POWERPNT.EXE";
