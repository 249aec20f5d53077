/*
 * Builds the parameter block that the watermark pictures draw from, in two independent parts:
 * SetWmkDrawInfo for the text, font, colour, position and frame, SetWmkDrawPaper for the page
 * size. The font starts as a full LOGFONTW taken from the display, and the watermark's own face,
 * style, height and angle are then laid over it. That order matters, because the font search
 * overwrites the whole structure. The preview rectangle is not touched here.
 */
#include "wmk_draw_info.h"

#include <common/records/record_text.h>

#include <platform/field_text.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct FaceSearch {
  std::u16string_view face;
  LOGFONTW found{};
  bool matched = false;
};

int CALLBACK display_font_proc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lparam) {
  auto* search = reinterpret_cast<FaceSearch*>(lparam);
  // Returning 1 goes on to the next family, 0 ends the enumeration, so the first exact,
  // case-sensitive match is kept.
  if (!font || platform::from_fixed(std::span<const char16_t>(font->lfFaceName)) != search->face) return 1;
  search->found = *font;
  search->matched = true;
  return 0;
}

// Adding half the divisor rounds to the nearest: 2100 (210 mm) gives 210127 / 254 = 827.
int32_t hundredths_of_inch(int32_t tenth_mm) { return (tenth_mm * 100 + 127) / 254; }

}  // namespace

void SetWmkFontStyle(WmkDrawInfo* info, int style) {
  if (!info) return;
  switch (style) {
    case 1: info->lf.lfWeight = 400, info->lf.lfItalic = 0; break;
    case 2: info->lf.lfWeight = 400, info->lf.lfItalic = 1; break;
    case 3: info->lf.lfWeight = 700, info->lf.lfItalic = 0; break;
    case 4: info->lf.lfWeight = 700, info->lf.lfItalic = 1; break;
    default: break;
  }
}

void FindDisplayFont(LPCWSTR face, LOGFONTW* out, HDC dc) {
  // Owns the context before the null check, so it is deleted on every way out.
  UniqueMemDC owned(dc);
  if (!out) return;
  FaceSearch search{face ? std::u16string_view(face) : std::u16string_view()};
  if (owned.get()) EnumFontFamiliesW(owned.get(), nullptr, display_font_proc, reinterpret_cast<LPARAM>(&search));
  if (search.matched) {
    *out = search.found;
    return;
  }
  LOGFONTW fallback{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
  *out = fallback;
}

void SetWmkDrawInfo(WmkDrawInfo* info, const WMInfo* watermark) {
  if (!info || !watermark) return;
  const std::u16string text = read_wide_field(watermark->szWmkStr);
  std::fill(std::begin(info->szText), std::end(info->szText), u'\0');
  platform::copy_to_fixed(std::span<char16_t>(info->szText), text);
  const std::u16string stored_face = read_wide_field(watermark->szFontName);
  FindDisplayFont(stored_face.c_str(), &info->lf, CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr));
  info->lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // The face stays the stored one even where the display lacks it: the
  // printer draws with it. The display has no "Courier" of its own.
  std::u16string face = stored_face.substr(0, platform::wide_prefix_length(stored_face, LF_FACESIZE - 1));
  if (face == u"Courier") face = u"Courier New";
  std::fill(std::begin(info->lf.lfFaceName), std::end(info->lf.lfFaceName), u'\0');
  platform::copy_to_fixed(std::span<char16_t>(info->lf.lfFaceName), face);
  SetWmkFontStyle(info, watermark->nStyle.get());
  info->lf.lfHeight = watermark->wSize.get();
  info->lf.lfWidth = 0;
  // The escapement is in tenths of a degree: 45 becomes 450.
  info->lf.lfEscapement = watermark->nAngle.get() * 10;
  info->crColor = watermark->crColor.get();
  info->ptPos[0] = static_cast<int32_t>(watermark->ptWmkPos.x.get());
  info->ptPos[1] = static_cast<int32_t>(watermark->ptWmkPos.y.get());
  info->dwFrame = watermark->wFrame.get();
}

void SetWmkDrawPaper(WmkDrawInfo* info, int32_t width, int32_t height) {
  if (!info) return;
  const int32_t in_w = hundredths_of_inch(width);
  const int32_t in_h = hundredths_of_inch(height);
  const int32_t mm[4] = {0, 0, width, height};
  const int32_t in[4] = {0, 0, in_w, in_h};
  // Points come from the rounded hundredths and are truncated: 827 gives 595, 1169 gives 841.
  const int32_t pt[4] = {0, 0, in_w * 72 / 100, in_h * 72 / 100};
  std::memcpy(info->rcPaperMM, mm, sizeof mm);
  std::memcpy(info->rcPaperIN, in, sizeof in);
  std::memcpy(info->rcPaperPT, pt, sizeof pt);
}
