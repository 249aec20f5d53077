// Tooltips over whole controls, over rectangles of a window and over the
// cells of the preview's status grid, with texts from the model's message
// tables.
#pragma once

#include <platform/common_controls.h>
#include <platform/rect.h>
#include <platform/types.h>

#include <cstdint>
#include <span>

// The status-cell slots that are formats for the sheet's watermark title.
inline constexpr int32_t kWatermarkTitleTipSlots[] = {151, 152};

// A tooltip window ("tooltips_class32", TTS_ALWAYSTIP) owned by owner, with
// the common controls initialised first; null when it cannot be made.
HWND CreateToolTipWnd(HWND owner);
// Every backslash + "n" of text becomes a blank and a line feed, in place:
// the tooltip control breaks lines at the line feed.
void ExpandTipLineBreaks(std::span<char16_t> text);
// Registers text over rect of window (TTF_SUBCLASS, tool id 0), then lets
// tips be 1024 pixels wide, show at once and stay 30 seconds.
void AddRectToolTip(HWND window, HWND tooltip, LPCWSTR text, const RECT& rect);
// The "ToolChipStr" slot's text (its line breaks expanded in the table) over
// the control's client area; nothing for a null tooltip, slot -1 or a slot
// outside the table.
void SetToolTipMsg(HWND control, HWND tooltip, int32_t slot);
// One tooltip over a cell of the status grid (cell relative to control
// 1123), on the dialog window: the listed "ViewTipsStr" texts as lines.
// Slots 151 and 152 are formats only for the watermark title of the sheet in
// the dialog's user data (a text asking for anything else stands as it is);
// without a sheet their lines are left out.
void SetStatusCellTip(HWND dialog, HWND tooltip, const RECT& cell, std::span<const int32_t> slots);
// The tool of a tip that follows a drop-down list: tracked, placed by
// screen position, on owner, showing text (null to name the tool only).
inline TTTOOLINFOW TrackingToolInfo(HWND owner, LPWSTR text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = owner;
  tool.lpszText = text;
  return tool;
}
