// One line of text as an XPS Glyphs element: font part, em size, origin,
// RenderTransform, glyph indices with their clusters, fill, style simulation
// and the text itself. The element keeps the blanks of every attribute slot
// it leaves empty, so its text is the same whatever the filter fills in.
#pragma once

#include <platform/bstr.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "xd_matrix.h"

// One cluster of shaped text: characters that map to glyphs together.
struct XDCluster {
  int32_t characters;
  int32_t glyphs;
};
static_assert(sizeof(XDCluster) == 8);
static_assert(offsetof(XDCluster, glyphs) == 4);

// Style simulations of a run, as StyleSimulations names them.
enum XDStyleSimulation : int32_t {
  kSimulationNone = 0,
  kSimulationBold = 1,
  kSimulationItalic = 2,
  kSimulationBoldItalic = 3,
};

// RenderTransform="m11,m12,m21,m22,dx,dy" of matrix with six decimals each,
// or the empty text for the identity (compared exactly). Throws
// CXDException.
std::u16string FormatRenderTransformAttribute(const CXDMatrix& matrix);

class CXDGlyphRun {
 public:
  // Throws CXDException(E_OUTOFMEMORY) when a text cannot be copied.
  CXDGlyphRun(std::u16string_view font_uri, std::u16string_view text, int32_t size,
              int32_t style_simulation = kSimulationNone, bool sideways = false);
  virtual ~CXDGlyphRun();
  CXDGlyphRun(const CXDGlyphRun&) = delete;
  CXDGlyphRun& operator=(const CXDGlyphRun&) = delete;

  // Indices="..." from the glyphs and their clusters: a cluster of more than
  // one character or glyph as "(characters:glyphs)" and its glyphs, any
  // other as its one glyph; ";" between all. The old attribute is dropped
  // first. E_POINTER for a null array; E_INVALIDARG for a negative count or
  // when the clusters need more glyphs than given.
  HRESULT SetIndices(std::span<const uint16_t> indices, std::span<const XDCluster> clusters);
  // Fill="colour".
  HRESULT SetFill(std::u16string_view colour);
  // Appends a translation to the run's transform; E_FAIL when the matrix
  // reports a failure.
  HRESULT Translate(double dx, double dy);
  // RenderTransform="m11,m12,m21,m22,dx,dy" with six decimals each, or the
  // empty text for the identity; clears the matrix status.
  HRESULT FormatRenderTransform(BSTR* out);
  // The whole element.
  HRESULT WriteGlyphs(BSTR* out);

  const CXDMatrix& transform() const { return transform_; }

 private:
  int32_t style_simulation_;
  bool sideways_;
  Bstr font_uri_;
  Bstr fill_;
  Bstr indices_;
  Bstr text_;
  CXDMatrix transform_;
  int32_t size_;
  double origin_x_ = 0.0;
  double origin_y_ = 0.0;
};
