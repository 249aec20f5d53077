// The watermark's drawing parameters: the paper in three units, the text,
// its font, colour, position and frame, and where the paper sits in a
// preview. One block per sheet, made by the Stamp/Composition page; the
// watermark dialog's preview and the page's paper picture draw from it.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/gdi.h>
#include <platform/types.h>

#include <cstddef>
#include <cstdint>

inline constexpr size_t kWmkDrawTextChars = 63;  // the text, NUL aside

struct WmkDrawInfo {
  int32_t rcPaperMM[4];    // 0.1 mm: 0, 0, width, height
  int32_t rcPaperIN[4];    // hundredths of an inch
  int32_t rcPaperPT[4];    // points
  WCHAR szText[kWmkDrawTextChars + 1];
  LOGFONTW lf;
  DWORD crColor;           // 0x00BBGGRR
  int32_t ptPos[2];        // percent, as the watermark's position
  DWORD dwFrame;           // 1 none, 2 ellipse, 3 rectangle
  int32_t rcPreview[4];    // the paper inside a preview control, pixels
};
static_assert(sizeof(WmkDrawInfo) == 300);
static_assert(offsetof(WmkDrawInfo, rcPaperMM) == 0);
static_assert(offsetof(WmkDrawInfo, rcPaperIN) == 16);
static_assert(offsetof(WmkDrawInfo, rcPaperPT) == 32);
static_assert(offsetof(WmkDrawInfo, szText) == 48);
static_assert(offsetof(WmkDrawInfo, lf) == 176);
static_assert(offsetof(WmkDrawInfo, crColor) == 268);
static_assert(offsetof(WmkDrawInfo, ptPos) == 272);
static_assert(offsetof(WmkDrawInfo, dwFrame) == 280);
static_assert(offsetof(WmkDrawInfo, rcPreview) == 284);

// Style 1 regular, 2 italic, 3 bold, 4 bold italic; any other leaves the font.
void SetWmkFontStyle(WmkDrawInfo* info, int style);
// The display's family of exactly that face name, else the default GUI
// font's. Takes the device context and deletes it.
void FindDisplayFont(LPCWSTR face, LOGFONTW* out, HDC dc);
// The text, font, colour, position and frame from the watermark; the paper
// and the preview rectangle stay. Nothing without both.
void SetWmkDrawInfo(WmkDrawInfo* info, const WMInfo* watermark);
// The paper fields from a paper size in 0.1 mm (already turned for the
// orientation): the three rectangles, everything else of the paper 0.
void SetWmkDrawPaper(WmkDrawInfo* info, int32_t width, int32_t height);
