// The stop and info balloons: small owner-drawn icon controls beside
// constrained controls, placed where the dialog put them and shown or
// collapsed by the show flags the constraint engine sets, each with its own
// tooltip window. Rows are those of the built-in StopIconRec table
// (page_tables.h); every operation takes the rows to work on.
#pragma once

#include "page_tables.h"

#include <platform/controls.h>
#include <platform/gdi_types.h>
#include <platform/rect.h>
#include <platform/types.h>

#include <cstdint>
#include <span>

// The default balloon (info, tail below) and its mask.
inline constexpr uint16_t kDefaultBalloonImage = 198;
inline constexpr uint16_t kDefaultBalloonMask = 199;

// For every row whose icon control the dialog has: its window rectangle in
// the dialog's client coordinates.
void StoreStopIconRect(HWND dialog, std::span<StopIconRec> rows);
// For every row whose icon control the dialog has: the old tooltip window
// destroyed, a new one owned by the icon control stored.
void CreateStopIconTips(HWND dialog, std::span<StopIconRec> rows);
// The first row of that id whose control the dialog has gets a new tooltip
// window (the old one destroyed), which is returned; null for none.
HWND RecreateStopIconTip(HWND dialog, int32_t icon_id, std::span<StopIconRec> rows);
// The first row of that id has its show flag clear, or no row has the id.
bool IsStopIconHidden(int32_t icon_id, std::span<const StopIconRec> rows);

// Every row of that id whose control the dialog has, in table order: shown
// at its stored rectangle, enabled while visible and painted, or collapsed
// to 0 x 0 at 0,0 and disabled (the last row decides). item may be null.
// Whether any row was applied.
bool DrawStopInfoIcon(HWND dialog, int32_t icon_id, const DRAWITEMSTRUCT* item, std::span<StopIconRec> rows);
// The row's mask (SRCAND) then image (SRCINVERT) over the icon control's
// client area, on a device context of the item's window; nothing when a
// bitmap is missing.
void DrawStopIconBitmap(const DRAWITEMSTRUCT& item, const StopIconRec& row);
// The default balloon at rect, or collapsed, for a control without a row;
// nothing when the dialog lacks the control.
void DrawStopIconAt(HWND dialog, int32_t icon_id, const DRAWITEMSTRUCT* item, const RECT& rect, bool show);

// The owner-draw item a caller left out: ODT_STATIC, the control, no device
// context, the control's client rectangle.
DRAWITEMSTRUCT MakeStaticDrawItem(HWND control, int32_t id);
// Paints mask then image, each image-sized, at x,y of dc.
void BlitMasked(HDC dc, int x, int y, int width, int height, HBITMAP image, HBITMAP mask);
