// The record the preview pane hands to devproc's printer view. It is
// byte-packed; the pane's later fields (other bins, finishing) follow these.
#pragma once

#include <common/devoption_record.h>
#include <common/devoption_table.h>

#include <platform/types.h>

#include <cstddef>

#pragma pack(push, 1)
struct PrnViewInfo {
  BYTE bShowSelection;  // document pages: the selected tray and bins are drawn
  const DevOptFeature* pDevOptFeature;
  const DevOption* pDevOption;
  char szInputTray[32];  // keyword of the selected input tray
  int32_t bOutBin258;    // the output bin with code 258 is selected
  int32_t bOutBin271;
};
#pragma pack(pop)
static_assert(offsetof(PrnViewInfo, pDevOptFeature) == 1 && offsetof(PrnViewInfo, pDevOption) == 9 &&
              offsetof(PrnViewInfo, szInputTray) == 17 && offsetof(PrnViewInfo, bOutBin258) == 49 &&
              offsetof(PrnViewInfo, bOutBin271) == 53 && sizeof(PrnViewInfo) == 57);

using DrawPrinterViewFn = void (*)(HDC dc, const RECT* area, const PrnViewInfo* info);
using DrawLogoImageFn = void (*)(HDC dc, HWND page, const RECT* ignored, int page_number);
using DrawLogoVersionTabFn = void (*)(HDC dc, void* reserved, int x, int y);
