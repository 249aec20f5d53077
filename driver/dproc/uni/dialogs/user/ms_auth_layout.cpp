// The middle-server login dialog's pixel layout: items in columns of the
// dialog's height, the group box over all of them, the buttons below.
#include "ms_auth_template.h"

#include "control_ids.h"
#include "ui_text_tables.h"

#include <platform/dialog.h>
#include <platform/field_text.h>
#include <platform/gdi.h>
#include <platform/messages.h>
#include <platform/window_dc.h>

#include <algorithm>
#include <span>
#include <string>

namespace {

// Places the dialog's controls in pixels, using the control ids that the template writer stored in
// the item nodes, so the template must have been written and the dialog created first. Items are
// stacked downwards, and one that would end too low is placed again at the top of a new column.
// The extent the items reach then sets the group box, the buttons below it and finally the
// window's size and position. Controls absent from the dialog are passed over.
constexpr int kColumnLeft = 18;
constexpr int kColumnTop = 57;
constexpr int kItemWidth = 480;
constexpr int kColumnLimit = 601;  // from the window's top edge, with 36 pixels below the last item
constexpr int kColumnGap = 20;

// The date-time label table's text numbered n (1 year ... 8 time separator).
std::u16string date_text(int n) {
  for (const DispStringItem& row : ui_text::Dlg_InterimAuthenticSetting_2) {
    // A row with id 0 and an empty keyword ends the table.
    if (row.nCtrlId[0] == 0 && row.szKeyword[0] == '\0') break;
    if (row.nCtrlId[0] == n) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szText)));
  }
  return {};
}

int text_width(HWND dialog, std::u16string_view text) {
  if (text.empty()) return 0;
  UniqueWindowDC dc(dialog);
  if (!dc) return 0;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  // Without a font from the dialog the text is measured in the font the DC already has. A font
  // selected here is swapped out again before the DC is released.
  HGDIOBJ old = font ? SelectObject(dc.get(), font) : nullptr;
  SIZE size{};
  const std::u16string s(text);
  GetTextExtentPoint32W(dc.get(), s.c_str(), static_cast<int>(s.size()), &size);
  if (old) SelectObject(dc.get(), old);
  return size.cx;
}

void place(HWND dialog, int id, int x, int y, int cx, int cy) {
  HWND control = GetDlgItem(dialog, id);
  // Items without an edit own ids but no controls, so a missing control is normal.
  if (!control) return;
  MoveWindow(control, x, y, cx, cy, TRUE);
  ShowWindow(control, SW_SHOW);
  EnableWindow(control, TRUE);
}

void hide(HWND dialog, int id) {
  if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, SW_HIDE);
}

void set_text(HWND dialog, int id, const std::u16string& text) {
  // An empty text leaves the caption from the template in place, as when the label table has no
  // such row.
  if (!text.empty()) SetDlgItemTextW(dialog, id, text.c_str());
}

int window_height(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return r.bottom - r.top;
}

// The rows the item took: right and bottom edges, and where the next item starts.
struct Placement {
  // Stays false for kinds that have no controls, which the column loop then skips.
  bool takes_room = false;
  int right = 0;
  int bottom = 0;
  int next_y = 0;
};

Placement place_item(HWND dialog, const MSAuthItemNode& node, int x, int y) {
  Placement p;
  switch (node.nKind) {
    case 1:
    case 2:
    case 9:
    case 10:
      if (MSAuth_HasEdit(node)) {
        place(dialog, node.nLabelId, x, y, kItemWidth, 15);
        place(dialog, node.nCtrlId, x, y + 16, kItemWidth, 19);
        p.right = x + kItemWidth;
      } else {
        // Without an edit the item still uses up its 40 pixel row but adds nothing to the column's
        // width.
        p.right = x;
      }
      p.takes_room = true;
      p.bottom = y + 35;
      p.next_y = y + 40;
      return p;
    case 3:
      place(dialog, node.nLabelId, x, y, kItemWidth, 65);
      place(dialog, node.nCtrlId, x + 8, y + 18, 456, 17);
      place(dialog, node.nCtrlId + 1, x + 8, y + 37, 456, 17);
      return {true, x + kItemWidth, y + 65, y + 70};
    case 4: {
      const RECT r = MSAuth_LayoutDateTime(dialog, node, x, y);
      return {true, r.right, r.bottom, r.bottom + 5};
    }
    case 5:
      place(dialog, node.nLabelId, x, y, kItemWidth, 15);
      place(dialog, node.nCtrlId, x + 8, y + 16, 464, 15);
      return {true, x + kItemWidth, y + 31, y + 36};
    case 6: {
      // The window rectangle of a drop-down list covers the closed field only, so the rows below
      // are spaced by that height.
      const int h = window_height(GetDlgItem(dialog, node.nCtrlId));
      place(dialog, node.nLabelId, x, y, kItemWidth, 15);
      place(dialog, node.nCtrlId, x, y + 16, kItemWidth, h);
      return {true, x + kItemWidth, y + 16 + h, y + 21 + h};
    }
    default: return p;
  }
}

}  // namespace

RECT MSAuth_LayoutDateTime(HWND dialog, const MSAuthItemNode& node, int left, int top) {
  const BYTE layout = MSAuth_DateLayout(node);
  const int l = node.nLabelId;
  const int s = node.nCtrlId;
  const int label_top = top + 20;
  const int field_top = top + 40;
  constexpr int kRow = 19;

  std::u16string texts[9];
  // Index 0 stays unused because the table counts from 1; field f therefore has its caption at f +
  // 1.
  for (int n = 1; n <= 8; ++n) texts[n] = date_text(n);
  int w = 48;
  for (int n = 1; n <= 5; ++n) w = std::max(w, text_width(dialog, texts[n]));
  int z = std::max(96, text_width(dialog, texts[6]));
  // The six fields share one width when the captions would make the row too wide: 109 + 5 * 109 +
  // 144 = 798, just within 800.
  if (z + 5 * w + 144 > 800) w = z = 109;

  auto field = [&](MSAuthDateField f, int x, int width) {
    // A hidden field ignores x, which is why the callers below can pass 0 for it.
    if (!MSAuth_DateShows(layout, f)) {
      hide(dialog, l + f);
      hide(dialog, s + f);
      return;
    }
    set_text(dialog, l + f, texts[f + 1]);
    place(dialog, l + f, x, label_top, width, kRow);
    place(dialog, s + f, x, field_top, width, kRow);
  };
  auto separator = [&](int which, bool shown, int x, int text) {
    if (!shown) {
      hide(dialog, l + 6 + which);
      return;
    }
    set_text(dialog, l + 6 + which, texts[text]);
    place(dialog, l + 6 + which, x, field_top, 16, kRow);
  };

  // x follows the right edge of what has been placed. With every field shown, left 18 and w 48,
  // year starts at 24, month at 90, day at 156, hour at 228, minute at 294 and zone at 366. With
  // only the time shown, hour starts at left + 5.
  int x = left + 5;
  if (MSAuth_DateShows(layout, kDateYear)) {
    field(kDateYear, left + 6, w);
    x = left + 6 + w;
  } else {
    field(kDateYear, 0, w);
  }
  const bool month = MSAuth_DateShows(layout, kDateMonth);
  separator(0, month, x + 1, 7);
  if (month) {
    x += 17;
    field(kDateMonth, x + 1, w);
    x += w + 1;
  } else {
    field(kDateMonth, 0, w);
  }
  const bool day = MSAuth_DateShows(layout, kDateDay);
  separator(1, day, x + 1, 7);
  if (day) {
    x += 17;
    field(kDateDay, x + 1, w);
    x += w + 25;
  } else {
    field(kDateDay, 0, w);
  }
  field(kDateHour, x, w);
  separator(2, MSAuth_DateShows(layout, kDateMinute), x + w + 1, 8);
  field(kDateMinute, x + w + 18, w);
  field(kDateZone, x + 2 * w + 42, z);

  // The group box is never narrower than an ordinary item, so columns keep their width when fields
  // are hidden.
  const int right = std::max(x + 2 * w + z + 48, left + kItemWidth);
  place(dialog, node.nExtraId, left, top, right - left, 72);
  return RECT{left, top, right, top + 72};
}

void MSAuth_LayoutControls(HWND dialog, MSAuthItemNode* head) {
  RECT window{};
  GetWindowRect(dialog, &window);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // The height of the title bar and top frame; controls are placed in client coordinates while the
  // column limit counts from the window's edge.
  const int above_client = origin.y - window.top;

  place(dialog, kMSAuthPublicUser, 10, 17, 480, 15);

  int x = kColumnLeft;
  int y = kColumnTop;
  int rightmost = 0;
  int lowest = kColumnTop;  // the lowest bottom + 5 so far
  for (const MSAuthItemNode* n = head; n; n = n->next.get()) {
    Placement p = place_item(dialog, *n, x, y);
    if (!p.takes_room) continue;
    // The item is placed first and tested afterwards, since its height is known only then. With 30
    // pixels above the client area, six date-time items end at 519 and 519 + 66 stays below 601; a
    // seventh would reach 596 and moves to the next column.
    if (p.next_y + above_client + 36 >= kColumnLimit) {
      // rightmost does not yet include the rejected placement, so the new column starts beside the
      // items that stayed.
      x = rightmost + kColumnGap;
      y = kColumnTop;
      p = place_item(dialog, *n, x, y);
    }
    rightmost = std::max(rightmost, p.right);
    lowest = std::max(lowest, p.bottom + 5);
    y = p.next_y;
  }

  int width = 498;
  int group_bottom = 62;
  if (head) {
    // A single column reaches 498, so the minimum of 500 applies and the window is 525 wide; a
    // second column reaches 998 and gives 996 and 1021.
    const int group_width = std::max(rightmost - 2, 500);
    group_bottom = lowest + 5;
    place(dialog, IDC_MS_AUTH_ITEM_GROUP, 10, 37, group_width, group_bottom - 37);
    width = group_width + 25;
  } else {
    hide(dialog, IDC_MS_AUTH_ITEM_GROUP);
  }

  const int verify_top = group_bottom + 10;
  // The verify button and the cancel button both end 25 pixels before the computed width, which
  // lines up their right edges.
  place(dialog, IDC_MS_AUTH_VERIFY, width - 195, verify_top, 170, 19);
  const int line_top = verify_top + 19 + 10;
  place(dialog, IDC_SEPARATOR, 10, line_top, width - 35, 1);
  const int buttons_top = line_top + 1 + 5;
  place(dialog, IDOK, width - 195, buttons_top, 80, 19);
  place(dialog, IDCANCEL, width - 105, buttons_top, 80, 19);

  const int height = above_client + 12 + buttons_top + 19;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int left = desktop.left + (desktop.right - desktop.left - width) / 2;
  const int top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
