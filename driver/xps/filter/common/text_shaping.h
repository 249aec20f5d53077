// Shaping one text on the font selected into a context, and measuring it,
// as the text items are laid out and placed: glyphs in visual order, one
// cluster entry per cluster, sizes and offsets in page units.
#pragma once

#include <platform/errors.h>
#include <platform/gdi.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "glyph_run.h"

struct XDShapedText {
  std::vector<uint16_t> glyphs;
  std::vector<XDCluster> clusters;
  // A glyph is the font's default glyph: the font lacks a character.
  bool uses_default_glyph = false;
};

// Shapes text on dc's font: items of one script and direction, neighbouring
// simple items merged pairwise into one of the undefined script, laid out in
// visual order; an item whose script the font lacks is shaped as undefined.
// Sideways text takes the font's vertical forms ("vrt2", else "vert").
// E_INVALIDARG for an empty text; the shaper's error otherwise; E_FAIL when
// the shaper answers counts that do not fit its buffers.
HRESULT ShapeText(HDC dc, std::u16string_view text, bool sideways, XDShapedText* out);

// The cluster entries of one item from its logical cluster array (the
// lowest glyph position of each character's cluster): walked from the end
// when the array falls (a right-to-left item). E_FAIL for an array that does
// not fit glyph_count.
HRESULT ClusterMapOf(std::span<const uint16_t> log_clust, int glyph_count, std::vector<XDCluster>* out);

struct XDPointF {
  double x = 0;
  double y = 0;
};
