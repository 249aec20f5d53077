/*
 * Owns a display context and at most one created font in it. ReleaseFont, reached from both
 * CreateFont and the destructor, keeps GDI's rule that a font is deselected before it is deleted.
 */
#include "font_holder.h"

#include <platform/system.h>
#include <platform/text.h>

#include "xd_exception.h"

namespace {
// LF_FACESIZE with room for the NUL.
constexpr size_t kMaxFaceName = 31;
}  // namespace

CXDFontHolder::CXDFontHolder() : dc_(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
  if (!dc_.get()) throw_xd(last_error_hresult());
}

CXDFontHolder::~CXDFontHolder() { ReleaseFont(); }

HRESULT CXDFontHolder::CreateFont(std::u16string_view name, int32_t style, int32_t size) {
  // Checked before ReleaseFont, so a name refused here leaves the current font selected.
  if (name.size() > kMaxFaceName) return E_INVALIDARG;
  ReleaseFont();
  LOGFONTW lf{};
  // A negative height asks for the character height without internal leading: 12 points at 96
  // pixels per inch give -(12 * 96 / 72) = -16.
  lf.lfHeight = -MulDiv(size, GetDeviceCaps(dc_.get(), LOGPIXELSY), 72);
  lf.lfWeight = style == kFontStyleBold || style == kFontStyleBoldItalic ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style == kFontStyleItalic || style == kFontStyleBoldItalic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  platform::copy_to_fixed(std::span<WCHAR>(lf.lfFaceName), name);
  UniqueHFont font(CreateFontIndirectW(&lf));
  if (!font.get()) return last_error_hresult();
  previous_ = SelectObject(dc_.get(), font.get());
  font_ = std::move(font);
  return S_OK;
}

void CXDFontHolder::ReleaseFont() {
  if (!font_.get()) return;
  SelectObject(dc_.get(), previous_);
  previous_ = nullptr;
  font_ = UniqueHFont();
}
