/*
 * Works out how a rotated stamp is tiled over an area and whether the selected font can measure
 * its text. pattern_cells rotates the text's box, takes the bounding size plus the spacing as
 * pitch, and derives from it the first centres and the number of rows and columns.
 * CheckRotatedPatternGlyphs uses these numbers to tell an empty pattern from one with cells, and
 * tests the text once for the whole pattern.
 */
#include "pattern_glyphs.h"

#include "degree_tables.h"
#include "ui_utilities.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

struct Point {
  int64_t x, y;
};

size_t table_index(int angle) { return DegreeTableIndex(angle); }

// The divisions by 100 and then 10000 mean that a table entry of 1000000 counts as 1.0: with that
// cosine and a sine of 0 the point comes back unchanged. Integer division cuts towards zero.
Point rotate(Point p, size_t index) {
  const int64_t c = DegreeCosTable[index] / 100;
  const int64_t s = DegreeSinTable[index] / 100;
  return {(p.x * c + p.y * s) / 10000, (p.y * c - p.x * s) / 10000};
}

// The margin of one side is rounded and then doubled: a spacing of 10 gives 1.67, rounded to 2, so
// 4 in all.
int spacing_margin(int spacing) { return 2 * static_cast<int>(spacing * 0.167 + 0.5); }

// The first centre of a run: at or below 0, one pitch before the area.
int first_centre(int64_t start, int pitch) {
  // The pitch must not be 0. A start of 250 with pitch 100 leaves 50 and becomes -50; a start of
  // 200 gives 0 and stays. A negative start already leaves a remainder at or below 0.
  int64_t r = start % pitch;
  if (r > 0) r -= pitch;
  return static_cast<int>(r);
}

// Centres first, first + pitch, ... while centre - pitch / 2 < extent.
long long cells_in(int first, int pitch, int extent) {
  // With first -50, pitch 100 and extent 300 the lowest edge is -100 and the count (299 + 100) /
  // 100 + 1 = 4, for the centres -50, 50, 150 and 250.
  const int64_t lowest = static_cast<int64_t>(first) - pitch / 2;
  if (lowest >= extent) return 0;
  return static_cast<long long>((static_cast<int64_t>(extent) - 1 - lowest) / pitch + 1);
}

}  // namespace

PatternCells pattern_cells(int h_spacing, int v_spacing, int text_height, int text_width, int angle, int frame_style,
                           int frame_size, int h_offset, int v_offset, int area_width, int area_height) {
  int64_t half_width = 0, half_height = 0;
  // These two styles need a larger box: a text width of 100 with frame size 20 gives a half width
  // of 110 * 0.75, cut to 82, against 50 for the other styles.
  if (frame_style == 2 || frame_style == 3) {
    half_width = static_cast<int64_t>((text_width + frame_size / 2) * 0.75);
    half_height = static_cast<int64_t>((text_height + frame_size / 2) * 0.75);
  } else {
    half_width = text_width / 2;
    half_height = text_height / 2;
  }
  // The longer half serves as the horizontal one, so a text of half size 50 by 80 is rotated as 80
  // by 80.
  const int64_t m = std::max(half_width, half_height);
  const int64_t h = half_height;
  const size_t index = table_index(angle);
  const Point c1 = rotate({-m, h}, index);
  const Point c2 = rotate({m, h}, index);
  const Point c3 = rotate({m, -h}, index);
  const Point c4 = rotate({-m, -h}, index);
  // The two diagonals of the rotated box span its bounding rectangle; the longer extent on each
  // axis counts.
  const int64_t width = std::max(std::llabs(c3.x - c1.x), std::llabs(c4.x - c2.x));
  const int64_t height = std::max(std::llabs(c3.y - c1.y), std::llabs(c4.y - c2.y));

  PatternCells cells;
  cells.h_pitch = static_cast<int>(width + spacing_margin(h_spacing));
  cells.v_pitch = static_cast<int>(height + spacing_margin(v_spacing));
  // Has to come before first_centre and cells_in, which divide by the pitch. The zero pitches of
  // the empty result are what the glyph check looks for.
  if (cells.h_pitch <= 0 || cells.v_pitch <= 0) return PatternCells{};
  const int64_t hp = cells.h_pitch, vp = cells.v_pitch;
  // Offsets are percentages of a pitch; the vertical one is subtracted, the horizontal one added.
  // With area height 400, pitch 100 and offset 25 the start is 200 + 100 - 25 = 275, which gives a
  // first row at -25.
  cells.first_row = first_centre(area_height / 2 + vp - vp * v_offset / 100, cells.v_pitch);
  cells.first_column = first_centre(area_width / 2 + hp + hp * h_offset / 100, cells.h_pitch);
  cells.rows = cells_in(cells.first_row, cells.v_pitch, area_height);
  cells.columns = cells_in(cells.first_column, cells.h_pitch, area_width);
  return cells;
}

BOOL CheckCellGlyphs(HDC dc, int, int, const TEXTMETRICW*, int, BOOL, LPCWSTR text, int) {
  return CanMeasureAllChars(dc, text) ? TRUE : FALSE;
}

BOOL CheckRotatedPatternGlyphs(HDC dc, int h_spacing, int v_spacing, const TEXTMETRICW* metrics, int text_width,
                               BOOL frame, LPCWSTR text, int frame_kind, int angle, int frame_style, int frame_size,
                               int h_offset, int v_offset, int area_width, int area_height) {
  if (!metrics) return FALSE;
  const PatternCells cells = pattern_cells(h_spacing, v_spacing, metrics->tmHeight, text_width, angle, frame_style,
                                           frame_size, h_offset, v_offset, area_width, area_height);
  // An empty frame without spacing has no pitch to walk by: one test.
  if (!cells.h_pitch) return CheckCellGlyphs(dc, area_width / 2, area_height / 2, metrics, text_width, frame, text, frame_kind);
  if (!cells.rows || !cells.columns) return TRUE;
  // The cell test does not depend on where the cell lies, so every cell
  // answers as the first one does: the walk's result is that one test.
  return CheckCellGlyphs(dc, cells.first_column, cells.first_row, metrics, text_width, frame, text, frame_kind);
}
