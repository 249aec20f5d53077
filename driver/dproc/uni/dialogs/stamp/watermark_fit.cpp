/*
 * Searches, for each resolution row, downwards from the requested point size until the glyph test
 * accepts the text. FitWatermarkSizes supplies the model's rows and the process-wide notice;
 * fit_watermark_sizes looks the face up once and then has try_size build, select and measure one
 * font per attempt. The measurements travel to the test in a WatermarkFitProbe, and its answer
 * comes back as an Outcome that steers the loop. All of it runs on the screen context, so the
 * resolution enters only through the font height and the test's own arithmetic.
 */
#include "watermark_fit.h"

#include "page_helpers.h"
#include "pattern_glyphs.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>
#include <common/tables/model_info.h>

#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr int kStyleItalic = 2;
constexpr int kStyleBold = 3;
constexpr int kStyleBoldItalic = 4;

// Up to the field's end when the record carries no terminator.
std::u16string field_text(std::span<const Le<char16_t>> field) {
  std::u16string s;
  for (const auto& c : field) {
    if (c.get() == u'\0') break;
    s.push_back(c.get());
  }
  return s;
}

// Empty when the font cannot be created or selected, or has no outline metrics, as with a raster
// face. The old font goes back before the result is looked at, because a font still selected
// cannot be deleted properly.
std::optional<RECT> font_box(HDC dc, const LOGFONTW& lf) {
  UniqueHFont font(CreateFontIndirectW(&lf));
  if (!font.get()) return std::nullopt;
  HGDIOBJ old = SelectObject(dc, font.get());
  if (!old) return std::nullopt;
  OUTLINETEXTMETRICW otm{};
  otm.otmSize = sizeof otm;
  const UINT got = GetOutlineTextMetricsW(dc, sizeof otm, &otm);
  SelectObject(dc, old);
  if (!got) return std::nullopt;
  return otm.otmrcFontBox;
}

bool same_box(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Only TooLarge makes the caller try a smaller size. Fits and Skip both keep the current size for
// this resolution, while Stop ends the whole fit: later rows stay unwritten and the notice stays
// cleared.
enum class Outcome { Fits, TooLarge, Skip, Stop };

// One size of one entry: steps 2 to 7 of the fitting, the font freed and the
// alignment put back whatever happens.
Outcome try_size(HDC dc, const OEMDEV& record, LOGFONTW lf, int size, int vertical_dpi, const std::u16string& text,
                 WatermarkFitTest test) {
  const WMInfo& wm = record.WmkInfo;
  // A negative height asks for the character height without internal leading. 48 points at 600 dpi
  // give -400.
  lf.lfHeight = -MulDiv(size, vertical_dpi, 72);
  // GDI counts angles in tenths of a degree, so 45 becomes 450.
  lf.lfEscapement = lf.lfOrientation = wm.nAngle.get() * 10;
  BOOL no_bold = FALSE;
  const int style = wm.nStyle.get();
  if (style == kStyleBold || style == kStyleBoldItalic) {
    LOGFONTW bold = lf;
    bold.lfWeight = FW_BOLD;
    // A bold of its own is recognised by comparing the font boxes at normal and bold weight. Equal
    // boxes, or a box that cannot be read, count as no distinct bold: the text is then measured at
    // normal weight and the test is told through no_bold.
    const auto plain_box = font_box(dc, lf);
    const auto bold_box = font_box(dc, bold);
    if (plain_box && bold_box && !same_box(*plain_box, *bold_box)) {
      lf.lfWeight = FW_BOLD;
    } else {
      lf.lfWeight = FW_NORMAL;
      no_bold = TRUE;
    }
  } else {
    lf.lfWeight = 0;
  }
  UniqueHFont font(CreateFontIndirectW(&lf));
  if (!font.get()) return Outcome::Stop;
  HGDIOBJ old = SelectObject(dc, font.get());
  if (!old) return Outcome::Skip;
  Outcome outcome = Outcome::Skip;
  const UINT old_align = SetTextAlign(dc, TA_BASELINE);
  TEXTMETRICW tm{};
  if (old_align != GDI_ERROR && GetTextMetricsW(dc, &tm)) {
    SIZE extent{};
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
      const WatermarkFitProbe probe{dc, &tm, static_cast<int>(extent.cx), no_bold, text.c_str(), &record};
      outcome = test(probe) ? Outcome::Fits : Outcome::TooLarge;
    } else {
      // A text that cannot be measured counts as too large, so the search goes on with a smaller
      // size.
      outcome = Outcome::TooLarge;
    }
  }
  if (old_align != GDI_ERROR) SetTextAlign(dc, old_align);
  SelectObject(dc, old);
  return outcome;
}

}  // namespace

bool watermark_glyph_test(const WatermarkFitProbe& p) {
  const OEMDEV& r = *p.record;
  const WMInfo& wm = r.WmkInfo;
  const int width = r.sizPaper.cx.get() - r.rcMargin.left.get() - r.rcMargin.right.get();
  const int height = r.sizPaper.cy.get() - r.rcMargin.top.get() - r.rcMargin.bottom.get();
  const int x = static_cast<int>(wm.ptWmkPos.x.get());
  const int y = static_cast<int>(wm.ptWmkPos.y.get());
  if (wm.bMultiStamp) {
    // Grows with size and resolution and is rounded to the nearest whole: 48 points at 600 dpi
    // give 48.096, so 48.
    const int frame = static_cast<int>(r.nResoH.get() * 0.00167 * wm.wSize.get() + 0.5);
    return CheckRotatedPatternGlyphs(p.dc, r.nResoH.get(), r.nResoV.get(), p.metrics, p.text_width,
                                     p.no_distinct_bold, p.text, wm.nStyle.get(), wm.nAngle.get(), wm.wFrame.get(),
                                     frame, x, y, width, height) != FALSE;
  }
  // The position is a percentage of the half width and half height from the centre, with positive
  // y going up. A width of 4800 and x = 50 give 2400 + 1200 = 3600.
  const int hw = width / 2;
  const int hh = height / 2;
  return CheckCellGlyphs(p.dc, hw + x * hw / 100, hh - hh * y / 100, p.metrics, p.text_width, p.no_distinct_bold,
                         p.text, wm.nStyle.get()) != FALSE;
}

void fit_watermark_sizes(const OEMDEV& record, std::span<const ResolutionItem> resolutions,
                         std::span<uint16_t> sizes, WatermarkFitNotice& notice, WatermarkFitTest test,
                         uint16_t floor) {
  const WMInfo& wm = record.WmkInfo;
  const uint16_t wanted = wm.wSize.get();
  // Only as many entries as the array holds; the rest are never looked at.
  const size_t count = std::min(resolutions.size(), sizes.size());
  if (!record.bWmk) {
    std::fill_n(sizes.begin(), count, wanted);
    return;
  }
  // Cleared before the first step that can fail, so an early return does not leave the notice of a
  // previous fit.
  notice = WatermarkFitNotice{};
  UniqueScreenDC dc(GetDC(nullptr));
  if (!dc.get()) return;
  const std::u16string text = field_text(wm.szWmkStr);
  const std::u16string face = field_text(wm.szFontName);
  const int style = wm.nStyle.get();
  LOGFONTW lf{};
  const BYTE italic = (style == kStyleItalic || style == kStyleBoldItalic) ? 1 : 0;
  if (!FindFontByFace(dc.get(), face.c_str(), italic, &lf)) return;
  for (size_t i = 0; i < count; ++i) {
    // Each resolution starts again from the requested size, independent of where the previous row
    // ended.
    sizes[i] = wanted;
    for (;;) {
      const Outcome outcome = try_size(dc.get(), record, lf, sizes[i], resolutions[i].nResoV, text, test);
      if (outcome == Outcome::Stop) return;
      // A text that fits at no size ends at the floor; a size below it stays.
      if (outcome != Outcome::TooLarge || sizes[i] <= floor) break;
      --sizes[i];
    }
  }
  dc = UniqueScreenDC();
  // The first row with the record's vertical resolution and a reduced size sets the notice. With
  // 48 wanted, rows of 600 and 1200 dpi fitted to 48 and 40, and 1200 selected, it becomes {1200,
  // 40}.
  for (size_t j = 0; j < count; ++j)
    if (sizes[j] != wanted && resolutions[j].nResoV == record.nResoV.get()) {
      notice = WatermarkFitNotice{record.nResoV.get(), sizes[j]};
      break;
    }
}

// count is the room in sizes, which may differ from the number of resolution rows; the smaller of
// the two limits the fit.
void FitWatermarkSizes(SheetHandle, const OEMDEV* record, uint16_t* sizes, size_t count) {
  const ModelInfo* model = uiproc_model_info();
  if (!record || !sizes || !model) return;
  fit_watermark_sizes(*record, table_rows(model->pResolution.get()), std::span(sizes, count), watermark_fit_notice());
}
