// Whether a font can render a watermark or copy-protection text repeated
// over an area in a rotated pattern; the callers take the first font of a
// list that can.
#pragma once

#include <platform/gdi.h>
#include <platform/types.h>

// The cells of a rotated pattern over an area: the pitches, the first
// row's and first column's centres and how many rows and columns the walk
// visits (0 pitches when the frame and spacing are empty).
struct PatternCells {
  int h_pitch = 0, v_pitch = 0;
  int first_column = 0, first_row = 0;
  long long columns = 0, rows = 0;
};
PatternCells pattern_cells(int h_spacing, int v_spacing, int text_height, int text_width, int angle, int frame_style,
                           int frame_size, int h_offset, int v_offset, int area_width, int area_height);

// The selected font yields ABC widths for every character of text; the
// position, frame flag and frame kind do not change the answer.
BOOL CheckCellGlyphs(HDC dc, int centre_x, int centre_y, const TEXTMETRICW* metrics, int text_width, BOOL frame,
                     LPCWSTR text, int frame_kind);
// CheckCellGlyphs at every cell of the pattern, row by row; TRUE when the
// area holds no cell. A pattern whose pitch is 0 is tested once.
BOOL CheckRotatedPatternGlyphs(HDC dc, int h_spacing, int v_spacing, const TEXTMETRICW* metrics, int text_width,
                               BOOL frame, LPCWSTR text, int frame_kind, int angle, int frame_style, int frame_size,
                               int h_offset, int v_offset, int area_width, int area_height);
