// The lines the layout filter draws on sheets: a frame around a placed page,
// the dividing lines between N-up cells, and the dashed cut line of a poster
// tile. Lengths in 1/96 inch, every number with six decimals.
//
// The frame and the grid are fragments for the middle of a sheet being
// written: they begin with the ">" that closes the tag left open before them
// and end without the ">" of their own empty-element tag ("/").
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

#include "sheet_composer.h"
#include "xd_string.h"

// "><Path Stroke=... StrokeThickness=... Data="M ... z"/" around rect.
// E_POINTER for a null out; CXDException's HRESULT.
HRESULT BuildFramePath(const WCHAR* stroke, double thickness, const XDRect& rect, CXDString* out);

// Lines along the edges of a grid of cells, each edge drawn once however
// often it is offered.
class LineGrid {
 public:
  // Grid point (c, r) lies at origin + (c * cell width, r * cell height).
  // Without include_outer the edges on the grid's border are left out.
  LineGrid(double origin_x, double origin_y, double cell_width, double cell_height, int32_t columns,
           int32_t rows, bool include_outer);

  // One edge between neighbouring grid points, in either direction. Throws
  // CXDException when memory runs out.
  void AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // "><Path Stroke="#000000" StrokeThickness="0.320000" Data="..."/".
  HRESULT BuildPath(CXDString* out);

 private:
  using Segment = std::tuple<int32_t, int32_t, int32_t, int32_t>;
  CXDString data_;
  bool include_outer_;
  double origin_x_, origin_y_;
  double cell_width_, cell_height_;
  int32_t columns_, rows_;
  std::set<Segment> seen_;
};

// The cut line of a poster tile: a complete dashed Path two printer dots
// inside the composer's content rectangle, dashes of 15 and gaps of 30 dots.
// resolution_index: 0 for 600 dpi, 1 for 1200.
HRESULT BuildPosterCutLine(CXDSheetComposer* composer, int32_t resolution_index, CXDString* out);
