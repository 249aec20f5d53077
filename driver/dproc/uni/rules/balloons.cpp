/*
 * Places, collapses and paints the icon controls described by StopIconRec rows and gives them
 * their tooltips. A row with id 0 ends the table even when the span goes on. StoreStopIconRect has
 * to run while the controls still stand where the dialog put them: collapsing sets a control to 0
 * x 0, and only the stored rectangle brings it back. DrawStopInfoIcon works from the rows,
 * DrawStopIconAt from a temporary one, and both go through apply_row.
 */
#include "balloons.h"

#include "control_rects.h"
#include "control_visibility.h"
#include "resource_libraries.h"
#include "tooltips.h"

#include <platform/gdi.h>
#include <platform/resource_id.h>
#include <platform/resources.h>
#include <platform/window.h>
#include <platform/window_dc.h>

namespace {


bool has_control(HWND dialog, int32_t id) { return GetDlgItem(dialog, id) != nullptr; }

UniqueHBitmap load_bitmap(uint16_t id) {
  HMODULE images = imageres_module();
  return UniqueHBitmap(images ? LoadBitmapW(images, MAKEINTRESOURCEW(id)) : nullptr);
}

// One row applied to its control: shown where it was stored, or collapsed.
void apply_row(HWND dialog, const StopIconRec& row, const DRAWITEMSTRUCT* given) {
  HWND control = GetDlgItem(dialog, row.nIconId);
  const DRAWITEMSTRUCT item = given ? *given : MakeStaticDrawItem(control, row.nIconId);
  HWND window = item.hwndItem ? item.hwndItem : control;
  if (row.bShow) {
    const RECT& r = row.rcIcon;
    // The row stores edges while MoveWindow wants a size: 10, 20, 26, 36 becomes 16 x 16 at 10,
    // 20.
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    EnableWindowIfVisible(window, TRUE);
    DrawStopIconBitmap(item, row);
  } else {
    // Only the window shrinks; rcIcon keeps its value for the next time the row is shown.
    MoveWindow(window, 0, 0, 0, 0, TRUE);
    EnableWindow(window, FALSE);
  }
}

}  // namespace

void StoreStopIconRect(HWND dialog, std::span<StopIconRec> rows) {
  for (StopIconRec& row : rows) {
    if (row.nIconId == 0) break;
    RECT rect{};
    // Stored only on success, so a row whose control this dialog lacks keeps its earlier
    // rectangle.
    if (GetCtrlClientRect(dialog, row.nIconId, &rect)) row.rcIcon = rect;
  }
}

void CreateStopIconTips(HWND dialog, std::span<StopIconRec> rows) {
  for (StopIconRec& row : rows) {
    if (row.nIconId == 0) break;
    HWND control = GetDlgItem(dialog, row.nIconId);
    if (!control) continue;
    // The row holds the handle of the old tooltip, so that window has to go before the field is
    // overwritten.
    if (row.hToolTip) DestroyWindow(row.hToolTip);
    row.hToolTip = CreateToolTipWnd(control);
  }
}

HWND RecreateStopIconTip(HWND dialog, int32_t icon_id, std::span<StopIconRec> rows) {
  for (StopIconRec& row : rows) {
    if (row.nIconId == 0) break;
    if (row.nIconId != icon_id) continue;
    HWND control = GetDlgItem(dialog, icon_id);
    if (!control) continue;
    if (row.hToolTip) DestroyWindow(row.hToolTip);
    row.hToolTip = CreateToolTipWnd(control);
    return row.hToolTip;
  }
  return nullptr;
}

bool IsStopIconHidden(int32_t icon_id, std::span<const StopIconRec> rows) {
  for (const StopIconRec& row : rows) {
    if (row.nIconId == 0) break;
    if (row.nIconId == icon_id) return row.bShow == 0;
  }
  // An id without a row counts as hidden.
  return true;
}

bool DrawStopInfoIcon(HWND dialog, int32_t icon_id, const DRAWITEMSTRUCT* item, std::span<StopIconRec> rows) {
  if (icon_id == 0) return false;
  bool applied = false;
  for (const StopIconRec& row : rows) {
    if (row.nIconId == 0) break;
    if (row.nIconId != icon_id || !has_control(dialog, icon_id)) continue;
    apply_row(dialog, row, item);
    applied = true;
  }
  return applied;
}

void DrawStopIconBitmap(const DRAWITEMSTRUCT& item, const StopIconRec& row) {
  // Both bitmaps are loaded for each painting and released on return, so nothing is kept between
  // calls.
  UniqueHBitmap image = load_bitmap(row.wImageId);
  UniqueHBitmap mask = load_bitmap(row.wMaskId);
  if (!image.get() || !mask.get() || !item.hwndItem) return;
  RECT client{};
  GetClientRect(item.hwndItem, &client);
  // The item's own hDC is not used, because an item from MakeStaticDrawItem has none.
  UniqueWindowDC dc(item.hwndItem);
  if (!dc.get()) return;
  BlitMasked(dc.get(), 0, 0, client.right - client.left, client.bottom - client.top, image.get(), mask.get());
}

void DrawStopIconAt(HWND dialog, int32_t icon_id, const DRAWITEMSTRUCT* item, const RECT& rect, bool show) {
  if (!has_control(dialog, icon_id)) return;
  StopIconRec row{};
  row.rcIcon = rect;
  row.nIconId = icon_id;
  row.wImageId = kDefaultBalloonImage;
  row.wMaskId = kDefaultBalloonMask;
  row.bShow = show ? 1 : 0;
  apply_row(dialog, row, item);
}

DRAWITEMSTRUCT MakeStaticDrawItem(HWND control, int32_t id) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.CtlID = static_cast<UINT>(id);
  item.hwndItem = control;
  item.hDC = nullptr;
  if (control) GetClientRect(control, &item.rcItem);
  return item;
}

// The mask goes first: its white pixels keep the background and its black ones turn it to 0. The
// image is then combined by exclusive or, which shows it unchanged on the zeroed pixels and leaves
// the background wherever the image is black. In the reverse order the mask would wipe out the
// image. Nothing is scaled.
void BlitMasked(HDC dc, int x, int y, int width, int height, HBITMAP image, HBITMAP mask) {
  UniqueMemDC memory(CreateCompatibleDC(dc));
  if (!memory.get()) return;
  {
    // The scope ends the mask's selection before the image is selected into the same memory
    // context.
    SelectedObject selected(memory.get(), mask);
    BitBlt(dc, x, y, width, height, memory.get(), 0, 0, SRCAND);
  }
  SelectedObject selected(memory.get(), image);
  BitBlt(dc, x, y, width, height, memory.get(), 0, 0, SRCINVERT);
}
