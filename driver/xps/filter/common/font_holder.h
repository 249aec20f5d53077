// A screen device context of its own with one font selected into it: the
// base of a realised font face and of a font request. Faces are measured,
// shaped and read on a "DISPLAY" context, so that sizes in points map through
// the screen's 96 pixels per inch whatever the printer is.
#pragma once

#include <platform/gdi.h>

#include <cstdint>
#include <string_view>

// Font styles as the text items give them.
enum XDFontStyle : int32_t {
  kFontStyleRegular = 0,
  kFontStyleBold = 1,
  kFontStyleItalic = 2,
  kFontStyleBoldItalic = 3,
};

class CXDFontHolder {
 public:
  // Makes the context; throws CXDException (the HRESULT of the last error)
  // when there is none.
  CXDFontHolder();
  virtual ~CXDFontHolder();
  CXDFontHolder(const CXDFontHolder&) = delete;
  CXDFontHolder& operator=(const CXDFontHolder&) = delete;

  // Creates the font of face name, style and size in points and selects it,
  // releasing a font selected before: height -size in the context's pixels
  // per inch, weight 700 for the bold styles (400 otherwise), italic for the
  // italic ones (a style outside 0 to 3 is regular), TrueType only.
  // E_INVALIDARG for a name longer than 31 characters; the HRESULT of the
  // last error when GDI refuses.
  virtual HRESULT CreateFont(std::u16string_view name, int32_t style, int32_t size);
  // Selects the font the context had back and deletes the one created.
  virtual void ReleaseFont();

  HDC dc() const { return dc_.get(); }
  HFONT font() const { return font_.get(); }

 private:
  UniqueMemDC dc_;
  UniqueHFont font_;
  HGDIOBJ previous_ = nullptr;
};
