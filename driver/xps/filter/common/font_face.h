// One realised font of the text module: a face name, style and size selected
// into a context of its own, and the glyphs that the texts drawn with it use.
// As a resource it writes itself into a font part: the subset of the used
// glyphs when the font allows subsetting, else the whole font, obfuscated by
// the package under the part's GUID name.
#pragma once

#include <platform/bstr.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font_bytes.h"
#include "font_holder.h"
#include "resource_parts.h"
#include "text_shaping.h"

class CXDFontFace : public CXDFontHolder, public ResourcePartSource {
 public:
  // Creates the font. Throws CXDException: E_INVALIDARG for an empty name,
  // else what CreateFont gives.
  CXDFontFace(std::u16string_view name, int32_t style, int32_t size);
  ~CXDFontFace() override;

  // The text shaped on the face (see ShapeText).
  HRESULT Shape(std::u16string_view text, bool sideways, XDShapedText* out);
  // The size and offset in page units of text drawn as glyphs at size
  // points: measured along the line, or for sideways text down it (its
  // length from the font's vertical advances). style is the style drawn:
  // the face's own, or another one simulated on it. E_INVALIDARG for an
  // empty text, E_POINTER for a null size, E_FAIL for a style outside 0 to
  // 3 simulated on a line.
  HRESULT MeasureText(std::u16string_view text, std::span<const uint16_t> glyphs, int32_t size, bool sideways,
                      int32_t style, bool full_height, XDPointF* out_size, XDPointF* out_offset);

  // The subset of the font with the face's subset glyph list.
  virtual HRESULT GetSubsetFontBytes(FontPackage* out);

  // "name_style", and "_" with the subset text when the face is subset:
  // faces of one name and style drawing the same text share a part.
  HRESULT GetKey(BSTR* key) override;
  // "/" + a new GUID without braces + ".odttf".
  HRESULT MakePartName(BSTR* name) override;
  // The subset (or the whole font when the face is not subset) into stream,
  // with the part set to be obfuscated. E_POINTER for null arguments,
  // E_NOINTERFACE when the part is no font part.
  HRESULT WritePart(IUnknown* part, IPrintWriteStream* stream) override;

  const std::u16string& name() const { return name_; }
  int32_t style() const { return style_; }
  int32_t size() const { return size_; }
  // The font allows subsetting: its outline metrics could be read and its
  // embedding rights (fsType) do not forbid subsets.
  bool subset_allowed() const { return subset_allowed_; }
  // The font part will hold a subset: subsetting is allowed and glyphs are
  // listed.
  bool is_subset() const { return subset_allowed_ && !subset_glyphs_.empty(); }
  const std::u16string& subset_text() const { return subset_text_; }
  std::span<const uint16_t> subset_glyphs() const { return subset_glyphs_; }

  // The texts drawn with the face and every glyph they use (repeats kept).
  void SetSubset(std::u16string_view text, std::span<const uint16_t> glyphs);
  void ClearSubset();

 private:
  std::u16string name_;
  int32_t style_ = kFontStyleRegular;
  int32_t size_ = 0;
  bool subset_allowed_ = false;
  std::u16string subset_text_;
  std::vector<uint16_t> subset_glyphs_;
};
