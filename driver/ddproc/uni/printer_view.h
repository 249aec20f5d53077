// The printer picture of the preview pane: the body as equipped, the selected
// input tray and output bins, and a column of memory, card and disk pictures
// at the right edge. Where the pictures go is worked out apart from drawing.
#pragma once

#include <common/tables/prn_view_info.h>

#include <platform/types.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

struct PrinterViewState {
  int nMemoryMB = 0;  // 0 when not recognised
  int bCardFeature = 0;
  int nCardState = 0;  // 0 disabled, 1 CNG, 2 COK
  int bHardDisk = 0;
  int bInTray3 = 0;
  int bInTray4 = 0;
  int bOutTray1 = 0;
  int bDuplex = 0;
};

PrinterViewState DerivePrinterViewState(const DevOptFeature* features, const DevOption* devoption);

// One picture of the view, centred on a point: plain (drawn with SRCAND), or
// with a mask (mask SRCAND, then the image SRCINVERT).
struct ViewPicture {
  int id = 0;
  int mask = 0;  // 0: none
  POINT centre{};
};

// The sizes of the library's pictures; nullopt for one that cannot be loaded.
using PictureSize = std::function<std::optional<SIZE>(int id)>;

std::vector<ViewPicture> PrinterViewLayout(const PrinterViewState& state, bool show_selection,
                                           std::string_view input_tray, bool bin258, bool bin271, const RECT& area,
                                           const PictureSize& size_of);

void PaintPrinterView(HDC dc, const RECT* area, const PrnViewInfo* info);
void PaintLogoImage(HDC dc, HWND page, int page_number);
void PaintLogoVersionTab(HDC dc, int x, int y);
