// Owner-draw painting and list repaint helpers the pages and dialogs of
// uiproc and devproc share.
#pragma once

#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/types.h>
#include <platform/window.h>

#include <cstdint>
#include <string>

// Width (low half) and height of a bitmap; 0 when it cannot be described.
uint64_t GetBitmapSize(HBITMAP bitmap);

void DrawItemFocusRect(const DRAWITEMSTRUCT* item);
// The item's background: highlight or inactive caption when selected, face
// or window colour otherwise; the disabled colours only where the control
// is disabled (list boxes keep theirs).
void FillItemBackground(const DRAWITEMSTRUCT* item);
// An item's system icon (0: none; at its top-left corner, square, the item's
// height) and its text (null: none) at 20 pixels in and one down, or 4 in
// for the edit part of a combo box without an icon; in the highlight, gray
// or window text colour by the item's state, on a transparent background.
void DrawItemIconText(const DRAWITEMSTRUCT* item, int system_icon, LPCWSTR text);
// The same; the text output's result (TRUE when there is no text).
BOOL DrawItemIconTextEx(const DRAWITEMSTRUCT* item, int system_icon, LPCWSTR text);
// Row row of a strip of images (and masks, 0: none) of images's bitmaps:
// the area at (0, row x cell) of source_width x cell stretched into a square
// of cell, half a dialog base unit in and centred vertically; mask SRCAND,
// then the image SRCINVERT (SRCAND alone without a mask). The text follows
// at a dialog base unit plus source_width, centred on the font's height.
// Nothing of the picture without the image.
void DrawItemBitmapText(const DRAWITEMSTRUCT* item, HMODULE images, int image_id, int mask_id, int row,
                        LPCWSTR text, int cell, int source_width);
// Row row of 32 x 32 image and mask strips with, when both overlay ids are
// given and load, the overlay's first cell over it; the text a dialog base
// unit plus 32 in. Nothing at all unless the image and its mask load.
void DrawItemBitmapOverlayText(const DRAWITEMSTRUCT* item, HMODULE images, int image_id, int mask_id, int row,
                               LPCWSTR text, int overlay_image_id, int overlay_mask_id);
// The frame every owner-drawn combo or list item shares: item -1 gets only
// the focus rectangle; otherwise paint runs when the whole item or its
// selection is drawn, then the focus rectangle where the item has the focus.
template <class Paint>
void DrawOwnerItem(const DRAWITEMSTRUCT* item, Paint&& paint) {
  if (!item) return;
  if (item->itemID == static_cast<UINT>(-1)) {
    DrawItemFocusRect(item);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) paint();
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    DrawItemFocusRect(item);
}

// The text of a combo box's or list box's item, whatever its length; empty
// for item -1 or an item without text.
std::u16string OwnerItemText(const DRAWITEMSTRUCT* item);

// A combo or list item drawn from the control's own text: background and
// text when the whole item or its selection is drawn, the focus rectangle
// when it has the focus. The context is the caller's sheet (or null); no
// item of a context carries an icon yet.
void DrawOwnerComboItem(const void* context, const DRAWITEMSTRUCT* item);

// Subclasses a list control so that every repaint covers its whole width
// (rows drawn with tab stops otherwise keep stale text at their right).
bool SubclassFullWidthRepaint(HWND control);
LRESULT FullWidthRepaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
