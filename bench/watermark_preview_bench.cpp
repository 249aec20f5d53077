// The watermark dialog's preview redrawn with a 7-point text repeated over
// an A3 landscape paper in ellipse frames, against the same number of bare
// ExtTextOutW and 361-point Polyline calls on a DIB of the control's size
// (what the drawing cannot do without): the preview should cost at most
// about twice as much.
#include <watermark_preview.h>
#include <wmk_draw_info.h>

#include <common/records/oemdev_record.h>

#include <platform/field_text.h>
#include <platform/gdi.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr SIZE kControl{256, 192};  // control 1693 of template 111 at the dialog font

std::unique_ptr<OEMDEV> tiled_record() {
  auto r = std::make_unique<OEMDEV>();
  std::memset(r.get(), 0, sizeof *r);
  WMInfo& w = r->WmkInfo;
  platform::write_wide_field(w.szWmkStr, u"Confidential");
  platform::write_wide_field(w.szFontName, u"DejaVu Sans");
  w.nStyle.set(1);
  w.wSize.set(7);
  w.nAngle.set(30);
  w.wFrame.set(2);
  w.crColor.set(RGB(255, 0, 0));
  w.bMultiStamp = 1;
  return r;
}

struct Canvas {
  UniqueMemDC dc{CreateCompatibleDC(nullptr)};
  UniqueHBitmap bitmap;
  HGDIOBJ old = nullptr;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kControl.cx;
    info.bmiHeader.biHeight = kControl.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap = UniqueHBitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    old = SelectObject(dc.get(), bitmap.get());
  }
  ~Canvas() { SelectObject(dc.get(), old); }
};

WmkDrawInfo info_of(const OEMDEV& r) {
  WmkDrawInfo info{};
  SetWmkDrawPaper(&info, 4200, 2970);
  SetWmkDrawInfo(&info, &r.WmkInfo);
  layout_watermark_preview(info, kControl);
  return info;
}

void BM_TiledPreview(benchmark::State& state) {
  const auto r = tiled_record();
  WmkDrawInfo info = info_of(*r);
  Canvas target;
  for (auto _ : state) render_watermark_preview(info, *r, target.dc.get(), kControl, 32);
}
BENCHMARK(BM_TiledPreview)->Unit(benchmark::kMicrosecond);

// As many texts and frames as the preview draws, at the text's pixel size.
void BM_BareCalls(benchmark::State& state) {
  const auto r = tiled_record();
  WmkDrawInfo info = info_of(*r);
  Canvas target;
  LOGFONTW lf = info.lf;
  const int paper_px = info.rcPreview[2] - info.rcPreview[0];
  lf.lfHeight = -std::max(1, 7 * paper_px / info.rcPaperPT[2]);
  UniqueHFont font(CreateFontIndirectW(&lf));
  SelectObject(target.dc.get(), font.get());
  TEXTMETRICW tm{};
  GetTextMetricsW(target.dc.get(), &tm);
  SIZE extent{};
  GetTextExtentPoint32W(target.dc.get(), u"Confidential", 12, &extent);
  // The cells the preview finds, from the text measured in points.
  Canvas points;
  LOGFONTW lf_points = info.lf;
  lf_points.lfHeight = -7;
  UniqueHFont font_points(CreateFontIndirectW(&lf_points));
  SelectObject(points.dc.get(), font_points.get());
  TEXTMETRICW tm_points{};
  GetTextMetricsW(points.dc.get(), &tm_points);
  SIZE extent_points{};
  GetTextExtentPoint32W(points.dc.get(), u"Confidential", 12, &extent_points);
  const std::vector<POINT> cells = watermark_tile_centres(tm_points.tmHeight, extent_points.cx, 30, 2, 7, 0, 0,
                                                          info.rcPaperPT[2], info.rcPaperPT[3]);
  const std::vector<POINT> ring = watermark_ellipse_points(kControl.cx / 2, kControl.cy / 2, extent.cx, tm.tmHeight, 30);
  UniqueHPen pen(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  SelectObject(target.dc.get(), pen.get());
  for (auto _ : state)
    for (const POINT& c : cells) {
      const int x = c.x * paper_px / info.rcPaperPT[2], y = c.y * paper_px / info.rcPaperPT[2];
      ExtTextOutW(target.dc.get(), x, y, 0, nullptr, u"Confidential", 12, nullptr);
      Polyline(target.dc.get(), ring.data(), static_cast<int>(ring.size()));
    }
  state.counters["cells"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_BareCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
