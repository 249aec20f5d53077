// List boxes (single, multiple and extended selection, sorted, with tab
// stops, item data, fixed and variable owner-drawn items) and the list of a
// combo box ("ComboLBox"), which is the same control working for its combo.
//
// A selection the user makes notifies LBN_SELCHANGE (with LBS_NOTIFY) when
// the mouse button comes up; a selection set by a message notifies nothing.
// Owner-drawn items are drawn at once when their selection changes, as the
// OS does, and again on WM_PAINT.
//
// A list made with WS_HSCROLL shows its horizontal bar only while the extent
// set by LB_SETHORIZONTALEXTENT is wider than the client area (the style bit
// comes and goes with the bar, as the OS does it); rows are drawn moved left
// by the bar's position.
#include "classic_draw.h"
#include "controls_internal.h"

#include <algorithm>
#include <cstring>

namespace platform::win {

ListBoxControl::ListBoxControl(HWND hwnd, const CREATESTRUCTW&, bool combo_list)
    : Control(hwnd), combo_list_(combo_list) {}

// False only for owner-drawn lists without LBS_HASSTRINGS. In those, the value passed when adding
// or finding an item is its data, not a pointer to text.
bool ListBoxControl::has_strings() const {
  const DWORD s = style();
  return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

// The window that gets the measure, compare, draw and delete messages. For a combo box's list this
// is the combo box's parent, not the combo box.
HWND ListBoxControl::draw_owner() const { return combo_ ? GetParent(combo_) : parent(); }

// To the owner, items of a combo box's list belong to the combo box, so type, id and window are
// all the combo box's.
void ListBoxControl::fill_item_struct(UINT& type, UINT& id_out, HWND& item) const {
  if (combo_) {
    type = ODT_COMBOBOX;
    id_out = static_cast<UINT>(GetDlgCtrlID(combo_));
    item = combo_;
  } else {
    type = ODT_LISTBOX;
    id_out = static_cast<UINT>(id());
    item = hwnd();
  }
}

std::u16string ListBoxControl::item_text(int index) const {
  return valid(index) ? items_[static_cast<size_t>(index)].text : std::u16string();
}

// Counts the rows from top_ that fit whole, and at least one. With a client height of 50 and rows
// of 16, the bottoms are 16, 32, 48 and 64, so the answer is 3.
int ListBoxControl::visible_count() const {
  const RECT c = client_of(hwnd());
  int n = 0;
  LONG y = 0;
  for (size_t i = static_cast<size_t>(top_); i < items_.size(); ++i) {
    y += static_cast<LONG>(items_[i].height);
    if (y > c.bottom && n > 0) break;
    ++n;
  }
  return std::max(n, 1);
}

// Adds up heights from top_, because rows may differ. With top_ 2 and rows of 16, item 4 spans y
// 32 to 48 and item 0 spans -32 to -16. An index that is not valid gets the default row height.
RECT ListBoxControl::item_rect(int index) const {
  const RECT c = client_of(hwnd());
  LONG y = 0;
  if (index >= top_) {
    for (int i = top_; i < index; ++i) y += static_cast<LONG>(items_[static_cast<size_t>(i)].height);
  } else {
    for (int i = index; i < top_; ++i) y -= static_cast<LONG>(items_[static_cast<size_t>(i)].height);
  }
  const LONG h = valid(index) ? static_cast<LONG>(items_[static_cast<size_t>(index)].height)
                              : static_cast<LONG>(item_height_);
  // With a horizontal bar the row is as wide as the extent and moved left: client width 100,
  // extent 250 and position 30 give left -30 and right 220.
  const LONG width = wants_horizontal_bar_ ? std::max<LONG>(c.right, horizontal_extent_) : c.right;
  return RECT{-horizontal_pos_, y, width - horizontal_pos_, y + h};
}

// The script functions aim their clicks at the centre of this part. The centre of the whole row
// may lie outside the client area when the row is wider than it.
RECT ListBoxControl::shown_part(int index) const {
  const RECT c = client_of(hwnd());
  RECT r = item_rect(index);
  IntersectRect(&r, &r, &c);
  return r;
}

// Gives -1 both for points outside the client area and for the empty space below the last item.
int ListBoxControl::item_at(POINT p) const {
  const RECT c = client_of(hwnd());
  if (p.x < 0 || p.x >= c.right || p.y < 0 || p.y >= c.bottom) return -1;
  LONG y = 0;
  for (size_t i = static_cast<size_t>(top_); i < items_.size(); ++i) {
    const LONG h = static_cast<LONG>(items_[i].height);
    if (p.y >= y && p.y < y + h) return static_cast<int>(i);
    y += h;
  }
  return -1;
}

void ListBoxControl::ensure_visible(int index) {
  if (!valid(index)) return;
  const RECT c = client_of(hwnd());
  // Going up, the item becomes the top row. Going down, rows leave the top one at a time until the
  // item fits, and the loop stops at the item itself if it is taller than the client area.
  if (index < top_) top_ = index;
  while (top_ < index && item_rect(index).bottom > c.bottom) ++top_;
}

void ListBoxControl::draw(int index, UINT action, HDC dc) {
  if (!valid(index)) return;
  const auto& item = items_[static_cast<size_t>(index)];
  DRAWITEMSTRUCT dis{};
  fill_item_struct(dis.CtlType, dis.CtlID, dis.hwndItem);
  dis.itemID = static_cast<UINT>(index);
  dis.itemAction = action;
  // The focus state needs both the keyboard focus and the caret on this item.
  dis.itemState = (item.selected ? ODS_SELECTED : 0) | (focused_ && caret_ == index ? ODS_FOCUS : 0) |
                  (enabled() ? 0 : ODS_DISABLED);
  dis.hDC = dc;
  dis.rcItem = item_rect(index);
  dis.itemData = item.data;
  send_draw_item(draw_owner(), hwnd(), dis);
}

// Rows the list draws itself are only invalidated and wait for WM_PAINT, while owner-drawn ones
// need a DC now. An index that is not valid, such as a caret of -1, is ignored.
void ListBoxControl::redraw_item(int index, UINT action) {
  if (!valid(index)) return;
  if (!owner_drawn()) {
    const RECT r = item_rect(index);
    InvalidateRect(hwnd(), &r, TRUE);
    return;
  }
  if (!IsWindowVisible(hwnd())) return;
  HDC dc = GetDC(hwnd());
  draw(index, action, dc);
  ReleaseDC(hwnd(), dc);
}

void ListBoxControl::set_selected(int index, bool on) {
  // An item already in the wanted state is left alone, so the owner is asked to draw only what
  // changed.
  if (!valid(index) || items_[static_cast<size_t>(index)].selected == on) return;
  items_[static_cast<size_t>(index)].selected = on;
  redraw_item(index, ODA_SELECT);
}

// Moves the single selection without notifying; callers acting for the user notify themselves. An
// invalid index clears the selection but leaves the caret where it is.
void ListBoxControl::select_quietly(int index) {
  if (!single()) return;
  const int old = sel_;
  if (valid(index)) {
    caret_ = index;
    ensure_visible(index);
  }
  if (old == index) return;
  // Stored before the two redraws, so an owner that asks for the selection while drawing gets the
  // new one.
  sel_ = valid(index) ? index : -1;
  set_selected(old, false);
  set_selected(sel_, true);
}

void ListBoxControl::notify(WORD code) {
  // A combo box's list talks to its combo box: the OS makes the dialog, not
  // the combo box, the owner of the open list's popup window.
  if (combo_) {
    SendMessageW(combo_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kComboListId), code),
                 reinterpret_cast<LPARAM>(hwnd()));
  } else if (!combo_list_ && (style() & LBS_NOTIFY)) {
    notify_parent(code);
  }
}

void ListBoxControl::measure(int index) {
  MEASUREITEMSTRUCT mis{};
  HWND item;
  fill_item_struct(mis.CtlType, mis.CtlID, item);
  mis.itemID = static_cast<UINT>(index);
  mis.itemWidth = static_cast<UINT>(client_of(hwnd()).right);
  // Filled in beforehand, so an owner that does not answer leaves the default height.
  mis.itemHeight = item_height_;
  mis.itemData = items_[static_cast<size_t>(index)].data;
  SendMessageW(draw_owner(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // Heights stay within 1 to 255: an answer of 0 becomes 1 and 300 becomes 255.
  items_[static_cast<size_t>(index)].height = std::clamp<UINT>(mis.itemHeight, 1, 255);
}

// Adds an item and returns its index. With sort the position is worked out and at is ignored;
// without it, a negative at appends.
LRESULT ListBoxControl::insert(LONG_PTR at, LPARAM value, bool sort) {
  Item item;
  if (has_strings()) {
    const auto* s = reinterpret_cast<LPCWSTR>(value);
    item.text = s ? s : u"";
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  item.height = item_height_;
  size_t pos = items_.size();
  if (sort) {
    for (size_t i = 0; i < items_.size(); ++i) {
      int order;
      if (has_strings()) {
        order = item_compare(items_[i].text, item.text);
      } else {
        COMPAREITEMSTRUCT cis{};
        fill_item_struct(cis.CtlType, cis.CtlID, cis.hwndItem);
        cis.itemID1 = static_cast<UINT>(i);
        cis.itemData1 = items_[i].data;
        // The new item is not in the list yet, so it has no index to name.
        cis.itemID2 = static_cast<UINT>(-1);
        cis.itemData2 = item.data;
        cis.dwLocaleId = locale_;
        order = static_cast<int>(SendMessageW(draw_owner(), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
      }
      // Stops at the first item greater than the new one, so an equal item goes after those
      // already there: adding B to A, B, C gives index 2.
      if (order > 0) {
        pos = i;
        break;
      }
    }
  } else if (at >= 0) {
    // A position equal to the count is still good and appends.
    if (static_cast<size_t>(at) > items_.size()) return LB_ERR;
    pos = static_cast<size_t>(at);
  }
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(pos), std::move(item));
  const int p = static_cast<int>(pos);
  // Selection, caret and anchor stay with their items: with the selection at 3, an insertion at 3
  // makes it 4. A value of -1 is below any position and stays.
  for (int* i : {&sel_, &caret_, &anchor_})
    if (*i >= p) ++*i;
  // Must follow the insertion, since measure reads the item from the list and stores the height
  // there.
  if (style() & LBS_OWNERDRAWVARIABLE) measure(p);
  InvalidateRect(hwnd(), nullptr, TRUE);
  return p;
}

LRESULT ListBoxControl::remove(LONG_PTR at) {
  if (!valid(at)) return LB_ERR;
  const int p = static_cast<int>(at);
  const ULONG_PTR data = items_[static_cast<size_t>(p)].data;
  // Only items with non-zero data are announced, and while they are still in the list, so the
  // owner can free what the data refers to.
  if (data) {
    DELETEITEMSTRUCT dis{};
    fill_item_struct(dis.CtlType, dis.CtlID, dis.hwndItem);
    dis.itemID = static_cast<UINT>(p);
    dis.itemData = data;
    SendMessageW(draw_owner(), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  }
  // The owner's handler may have changed the list, so the index is checked again before erasing.
  if (!valid(at)) return LB_ERR;
  items_.erase(items_.begin() + p);
  // An index on the removed item becomes -1; those after it move down by one.
  for (int* i : {&sel_, &caret_, &anchor_}) {
    if (*i == p)
      *i = -1;
    else if (*i > p)
      --*i;
  }
  // Keeps top_ on an existing row: with 5 items and top_ 4, removing one leaves top_ at 3.
  if (top_ > 0 && top_ >= static_cast<int>(items_.size())) top_ = std::max(0, static_cast<int>(items_.size()) - 1);
  InvalidateRect(hwnd(), nullptr, TRUE);
  return static_cast<LRESULT>(items_.size());
}

void ListBoxControl::reset() {
  // From the last item, as the OS goes: each WM_DELETEITEM names the index
  // its item had.
  while (!items_.empty()) remove(static_cast<LONG_PTR>(items_.size()) - 1);
  sel_ = caret_ = anchor_ = -1;
  top_ = 0;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

LRESULT ListBoxControl::find(LONG_PTR start, LPARAM value, bool exact) const {
  const auto n = static_cast<LONG_PTR>(items_.size());
  if (n == 0) return LB_ERR;
  // The search begins after start and wraps round, so start itself is tried last: with 5 items and
  // start 3 the order is 4, 0, 1, 2, 3. A start outside the list begins at 0.
  const LONG_PTR first = (start < 0 || start >= n) ? 0 : start + 1;
  for (LONG_PTR k = 0; k < n; ++k) {
    const auto& item = items_[static_cast<size_t>((first + k) % n)];
    bool hit;
    if (has_strings()) {
      const auto* s = reinterpret_cast<LPCWSTR>(value);
      const std::u16string_view key = s ? std::u16string_view(s) : std::u16string_view();
      hit = exact ? item_equals(item.text, key) : item_starts_with(item.text, key);
    } else {
      hit = item.data == static_cast<ULONG_PTR>(value);
    }
    if (hit) return (first + k) % n;
  }
  return LB_ERR;
}

// Applies a click or key to the selection. The index must be valid for multiple and extended
// lists, and the caller sends the notification, because a click reports later than a key.
void ListBoxControl::change_by_user(int index, WPARAM keys) {
  const DWORD s = style();
  if (s & LBS_NOSEL) return;
  if (single()) {
    select_quietly(index);
    return;
  }
  const int old_caret = caret_;
  caret_ = index;
  if (s & LBS_MULTIPLESEL) {
    set_selected(index, !items_[static_cast<size_t>(index)].selected);
  } else if (keys & MK_CONTROL) {
    set_selected(index, !items_[static_cast<size_t>(index)].selected);
    anchor_ = index;
  } else {
    // Shift selects from the anchor to the item and clears the rest. With anchor 2, a click on 5
    // selects 2 to 5. The anchor stays, so a following Shift click on 0 selects 0 to 2.
    const int a = (keys & MK_SHIFT) && anchor_ >= 0 ? std::min(anchor_, index) : index;
    const int b = (keys & MK_SHIFT) && anchor_ >= 0 ? std::max(anchor_, index) : index;
    for (int i = 0; i < count(); ++i) set_selected(i, i >= a && i <= b);
    if (!(keys & MK_SHIFT)) anchor_ = index;
  }
  // The old caret row has to lose its focus mark even when its selection did not change.
  redraw_item(old_caret, ODA_FOCUS);
  ensure_visible(index);
}

void ListBoxControl::on_key(int vk) {
  const int n = count();
  if (n == 0) return;
  const int cur = single() ? sel_ : caret_;
  const int page = visible_count();
  int next;
  switch (vk) {
    case VK_UP: next = cur <= 0 ? 0 : cur - 1; break;
    case VK_DOWN: next = cur < 0 ? 0 : std::min(cur + 1, n - 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    // A page is one row less than what is visible, so one row carries over: with 5 visible rows,
    // item 10 leads to 6 upwards and 14 downwards, within the list's bounds.
    case VK_PRIOR: next = std::max(0, cur - page + 1); break;
    case VK_NEXT: next = std::min(n - 1, std::max(cur, 0) + page - 1); break;
    case VK_SPACE:
      // Space toggles the caret's item in a multiple-selection list and does nothing in the
      // others. It returns early because the code below is for moves.
      if ((style() & LBS_MULTIPLESEL) && caret_ >= 0) {
        change_by_user(caret_, 0);
        notify(LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  if (single()) {
    // At either end of a single-selection list the key changes nothing, so nothing is notified.
    if (next == sel_) return;
    select_quietly(next);
  } else if (style() & LBS_MULTIPLESEL) {
    // The caret moves; the selection stays. The OS notifies all the same.
    const int old = caret_;
    caret_ = next;
    ensure_visible(next);
    redraw_item(old, ODA_FOCUS);
    redraw_item(next, ODA_FOCUS);
  } else {
    change_by_user(next, GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
  }
  notify(LBN_SELCHANGE);
}

void ListBoxControl::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd(), &ps);
  if (combo_)
    SendMessageW(combo_, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd()));
  else
    ask_parent_colours(WM_CTLCOLORLISTBOX, dc);
  if (!owner_drawn() && dc) {
    std::vector<ListRow> rows;
    for (int i = top_; i < count(); ++i)
      rows.push_back(ListRow{item_text(i), item_rect(i), items_[static_cast<size_t>(i)].selected, i == caret_});
    // Tab stops are in the dialog units of the list's dialog.
    std::vector<int> tab_px;
    if (GetWindowLongPtrW(hwnd(), GWL_STYLE) & LBS_USETABSTOPS)
      for (int d : tab_stops_) {
        RECT r{0, 0, std::max(d, 0), 0};
        // When the parent cannot convert dialog units, each unit counts as 2 pixels.
        if (!MapDialogRect(GetParent(hwnd()), &r)) r.right = std::max(d, 0) * 2;
        tab_px.push_back(static_cast<int>(r.right));
      }
    draw_list_look(hwnd(), dc, rows, focused_, tab_px);
  }
  // The window is tested again, since the colour request above ran a handler that could have
  // destroyed it.
  if (owner_drawn() && IsWindow(hwnd())) {
    const RECT c = client_of(hwnd());
    for (int i = top_; i < count(); ++i) {
      // Rows from here on lie wholly below the client area, so the owner is not asked to draw
      // them.
      if (item_rect(i).top >= c.bottom) break;
      draw(i, ODA_DRAWENTIRE, dc);
    }
  }
  EndPaint(hwnd(), &ps);
}

LRESULT ListBoxControl::on_message(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Cut to 32 bits and then sign-extended, so a caller that passes 0xFFFFFFFF means -1 just like
  // one that passes a full-width -1.
  const auto index = static_cast<LONG_PTR>(static_cast<int>(wparam));
  switch (msg) {
    case WM_CREATE: return on_create();
    case WM_DESTROY: reset(); return 0;
    case LB_ADDSTRING: return insert(-1, lparam, (style() & LBS_SORT) != 0);
    case LB_INSERTSTRING: return insert(index, lparam, false);
    case LB_DELETESTRING: return remove(index);
    case LB_RESETCONTENT: reset(); return 0;
    case LB_GETCOUNT: return count();
    case LB_GETTEXT: return on_get_text(index, lparam);
    case LB_GETTEXTLEN: return on_get_text_len(index);
    case LB_SETCURSEL: return on_set_cur_sel(index);
    case LB_GETCURSEL: return single() ? sel_ : caret_;
    case LB_GETSEL: return on_get_sel(index);
    case LB_GETSELCOUNT: return on_get_sel_count();
    case LB_GETSELITEMS: return on_get_sel_items(wparam, lparam);
    case LB_SETITEMDATA: return on_set_item_data(index, lparam);
    case LB_GETITEMDATA: return on_get_item_data(index);
    case LB_FINDSTRING: return find(index, lparam, false);
    case LB_FINDSTRINGEXACT: return find(index, lparam, true);
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX: return on_set_top_index(index);
    case LB_GETITEMRECT: return on_get_item_rect(index, lparam);
    case LB_SETITEMHEIGHT: return on_set_item_height(index, lparam);
    case LB_GETITEMHEIGHT: return on_get_item_height(index);
    case LB_SETTABSTOPS: return on_set_tab_stops(wparam, lparam);
    case LB_SETHORIZONTALEXTENT:
      // The cap keeps scroll positions within the 16 bits that the thumb messages carry.
      horizontal_extent_ = static_cast<int>(std::min<WPARAM>(wparam, 0x7FFF));
      update_horizontal_bar();
      return 0;
    case LB_GETHORIZONTALEXTENT: return horizontal_extent_;
    // Nothing is reserved; the answer is only the count the caller asked to have room for.
    case LB_INITSTORAGE: return static_cast<LRESULT>(items_.size() + wparam);
    case LB_SETLOCALE: return on_set_locale(wparam);
    case LB_GETLOCALE: return locale_;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: return on_button_down(wparam, lparam);
    case WM_LBUTTONUP: return on_button_up();
    case WM_LBUTTONDBLCLK: notify(LBN_DBLCLK); return 0;
    // Losing the capture ends the click, so a button-up that comes later notifies nothing.
    case WM_CAPTURECHANGED: tracking_ = false; return 0;
    case WM_MOUSEMOVE: return on_mouse_move(lparam);
    case WM_KEYDOWN: on_key(static_cast<int>(wparam)); return 0;
    case WM_CHAR: return on_char(wparam);
    case WM_SETFOCUS: return on_set_focus();
    case WM_KILLFOCUS: return on_kill_focus();
    case WM_ENABLE: InvalidateRect(hwnd(), nullptr, TRUE); return 0;
    case WM_SETFONT: return on_set_font(wparam, lparam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_PAINT: paint(); return 0;
    case WM_SIZE:
      // A size the list did not choose itself is the height it is given.
      if (!fitting_) {
        RECT w{};
        GetWindowRect(hwnd(), &w);
        given_height_ = static_cast<int>(w.bottom - w.top);
      }
      update_horizontal_bar();
      fit_whole_rows();
      return 0;
    case WM_HSCROLL: return on_hscroll(wparam);
    case WM_NCHITTEST: return on_nc_hit_test(lparam);
    case WM_NCLBUTTONDOWN: return on_nc_button_down(wparam, lparam);
    default: return default_proc(msg, wparam, lparam);
  }
}

// --- one handler per message ---------------------------------------------------

LRESULT ListBoxControl::on_create() {
  // Must be read before update_horizontal_bar, which removes the style bit while no bar is needed.
  // Afterwards the style no longer tells what the list was made with.
  wants_horizontal_bar_ = (style() & WS_HSCROLL) != 0;
  update_horizontal_bar();
  // Rows start as high as a line of the parent's font (a dialog's is set
  // before its controls are made); an owner of fixed rows may change that.
  item_height_ = static_cast<UINT>(line_height(font_of(parent())));
  // Fixed rows are measured once, here. Variable rows are measured one by one as they are
  // inserted.
  if ((style() & LBS_OWNERDRAWFIXED) && !combo_list_) {
    MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(id()), 0,
                          static_cast<UINT>(client_of(hwnd()).right), item_height_, 0};
    SendMessageW(parent(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    item_height_ = std::clamp<UINT>(mis.itemHeight, 1, 255);
  }
  fit_whole_rows();
  return 0;
}

// As the OS sizes a list without LBS_NOINTEGRALHEIGHT: its height drops to
// the whole rows the client area of the height it was given holds (one at
// least), so that no row shows half. The height given stays the measure, so
// a horizontal bar that comes and goes changes the rows, not the list's size
// for good.
void ListBoxControl::fit_whole_rows() {
  if ((style() & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || combo_list_ || item_height_ == 0 || fitting_)
    return;
  RECT w{};
  GetWindowRect(hwnd(), &w);
  const int now = static_cast<int>(w.bottom - w.top);
  if (given_height_ <= 0) given_height_ = now;
  const int frame = now - static_cast<int>(client_of(hwnd()).bottom);
  // Worked from the height given, not the present one. Given 105 with a frame of 4 and rows of 16,
  // 101 pixels hold 6 rows, so the window becomes 100 high.
  const int client = given_height_ - frame;
  const int rows = std::max(client / static_cast<int>(item_height_), 1);
  const int height = frame + rows * static_cast<int>(item_height_);
  if (height == now) return;
  // SetWindowPos brings a WM_SIZE back to this list. The flag stops that message from storing the
  // fitted height as the given one, and from fitting again.
  fitting_ = true;
  SetWindowPos(hwnd(), nullptr, 0, 0, w.right - w.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  fitting_ = false;
}

LRESULT ListBoxControl::on_get_text(LONG_PTR index, LPARAM lparam) const {
  if (!valid(index)) return LB_ERR;
  const auto& item = items_[static_cast<size_t>(index)];
  if (!has_strings()) {
    // Without strings the item's data value is copied out, and the length is its size in bytes.
    if (lparam) std::memcpy(reinterpret_cast<void*>(lparam), &item.data, sizeof item.data);
    return sizeof item.data;
  }
  if (lparam) {
    // The caller's buffer must hold the text and a terminating zero, which the returned length
    // leaves out.
    auto* out = reinterpret_cast<WCHAR*>(lparam);
    std::copy(item.text.begin(), item.text.end(), out);
    out[item.text.size()] = 0;
  }
  return static_cast<LRESULT>(item.text.size());
}

LRESULT ListBoxControl::on_get_text_len(LONG_PTR index) const {
  if (!valid(index)) return LB_ERR;
  return has_strings() ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].text.size())
                       : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

LRESULT ListBoxControl::on_set_cur_sel(LONG_PTR index) {
  if (!single()) return LB_ERR;
  // Clearing the selection answers LB_ERR although it worked, so callers can't tell it from a
  // failure.
  if (index == -1) {
    select_quietly(-1);
    return LB_ERR;
  }
  if (!valid(index)) return LB_ERR;
  select_quietly(static_cast<int>(index));
  return index;
}

LRESULT ListBoxControl::on_get_sel(LONG_PTR index) const {
  if (!valid(index)) return LB_ERR;
  return items_[static_cast<size_t>(index)].selected ? 1 : 0;
}

LRESULT ListBoxControl::on_get_sel_count() const {
  if (single()) return LB_ERR;
  return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; });
}

LRESULT ListBoxControl::on_get_sel_items(WPARAM wparam, LPARAM lparam) const {
  if (single()) return LB_ERR;
  auto* out = reinterpret_cast<int*>(lparam);
  LRESULT n = 0;
  // Writes indexes in rising order and stops at the caller's capacity. A null buffer gives 0.
  for (int i = 0; i < count() && out && n < static_cast<LRESULT>(wparam); ++i)
    if (items_[static_cast<size_t>(i)].selected) out[n++] = i;
  return n;
}

LRESULT ListBoxControl::on_set_item_data(LONG_PTR index, LPARAM lparam) {
  if (!valid(index)) return LB_ERR;
  items_[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lparam);
  return TRUE;
}

LRESULT ListBoxControl::on_get_item_data(LONG_PTR index) const {
  if (!valid(index)) return LB_ERR;
  return static_cast<LRESULT>(items_[static_cast<size_t>(index)].data);
}

LRESULT ListBoxControl::on_set_top_index(LONG_PTR index) {
  // Index 0 is accepted for an empty list, where no index is valid.
  if (!valid(index) && !(index == 0 && items_.empty())) return LB_ERR;
  top_ = static_cast<int>(index);
  InvalidateRect(hwnd(), nullptr, TRUE);
  return 0;
}

LRESULT ListBoxControl::on_get_item_rect(LONG_PTR index, LPARAM lparam) const {
  if (!valid(index) && !(index == 0 && items_.empty())) return LB_ERR;
  if (lparam) *reinterpret_cast<RECT*>(lparam) = item_rect(static_cast<int>(index));
  return 1;
}

LRESULT ListBoxControl::on_set_item_height(LONG_PTR index, LPARAM lparam) {
  const UINT h = LOWORD(static_cast<DWORD_PTR>(lparam));
  if (h == 0 || h > 255) return LB_ERR;
  // With variable rows the height goes to one item. Otherwise the index is ignored, and the height
  // holds for all present items and those added later.
  if (style() & LBS_OWNERDRAWVARIABLE) {
    if (!valid(index)) return LB_ERR;
    items_[static_cast<size_t>(index)].height = h;
  } else {
    item_height_ = h;
    for (auto& i : items_) i.height = h;
  }
  InvalidateRect(hwnd(), nullptr, TRUE);
  return 0;
}

LRESULT ListBoxControl::on_get_item_height(LONG_PTR index) const {
  if (style() & LBS_OWNERDRAWVARIABLE) {
    if (!valid(index)) return LB_ERR;
    return items_[static_cast<size_t>(index)].height;
  }
  return item_height_;
}

LRESULT ListBoxControl::on_set_tab_stops(WPARAM wparam, LPARAM lparam) {
  tab_stops_.clear();
  const auto* stops = reinterpret_cast<const int*>(lparam);
  // The stops replace the earlier ones and stay in dialog units; painting converts them. A null
  // array or a count of 0 leaves none.
  for (WPARAM i = 0; stops && i < wparam; ++i) tab_stops_.push_back(stops[i]);
  return TRUE;
}

LRESULT ListBoxControl::on_set_locale(WPARAM wparam) {
  const LCID old = locale_;
  // Only handed to the owner in WM_COMPAREITEM; comparing strings here does not use it.
  locale_ = static_cast<LCID>(wparam);
  return old;
}

LRESULT ListBoxControl::on_button_down(WPARAM wparam, LPARAM lparam) {
  if (!combo_list_ && GetFocus() != hwnd()) SetFocus(hwnd());
  const int at = item_at(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
  // A click below the last item changes nothing and starts no tracking, so its button-up stays
  // silent too.
  if (at < 0) return 0;
  change_by_user(at, wparam);
  tracking_ = true;
  SetCapture(hwnd());
  return 0;
}

LRESULT ListBoxControl::on_button_up() {
  if (!tracking_) return 0;
  tracking_ = false;
  ReleaseCapture();
  // Sent after the capture is released, so the owner's handler, which may well open a dialog, does
  // not run with the mouse still captured.
  notify(LBN_SELCHANGE);
  return 0;
}

LRESULT ListBoxControl::on_mouse_move(LPARAM lparam) {
  // An open combo list follows the mouse without telling anyone.
  if (combo_list_ && IsWindowVisible(hwnd())) {
    const int at = item_at(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    if (at >= 0) select_quietly(at);
  }
  return 0;
}

LRESULT ListBoxControl::on_char(WPARAM wparam) {
  if (!single() || items_.empty() || !has_strings()) return 0;
  const WCHAR c = static_cast<WCHAR>(wparam);
  if (c < 0x20) return 0;
  // Looks for items beginning with this one character, starting after the selection, so pressing
  // the key again walks through them: in Ann, Bob, Amy the key A goes from 0 to 2 and back to 0.
  const LRESULT at = find(sel_, reinterpret_cast<LPARAM>(std::u16string(1, c).c_str()), false);
  if (at != LB_ERR && at != sel_) {
    select_quietly(static_cast<int>(at));
    notify(LBN_SELCHANGE);
  }
  return 0;
}

LRESULT ListBoxControl::on_set_focus() {
  // Set before the redraw, which reads it to decide on the focus mark.
  focused_ = true;
  redraw_item(caret_, ODA_FOCUS);
  if (!combo_list_) notify_parent(LBN_SETFOCUS);
  return 0;
}

LRESULT ListBoxControl::on_kill_focus() {
  focused_ = false;
  redraw_item(caret_, ODA_FOCUS);
  if (!combo_list_) notify_parent(LBN_KILLFOCUS);
  return 0;
}

LRESULT ListBoxControl::on_set_font(WPARAM wparam, LPARAM lparam) {
  font_ = reinterpret_cast<HFONT>(wparam);
  // Rows the list draws itself follow its font; the owner sizes its own.
  if (!owner_drawn()) {
    item_height_ = static_cast<UINT>(line_height(font_of(hwnd())));
    // Existing items hold their own heights, so changing the default alone would affect only new
    // ones.
    for (auto& i : items_) i.height = item_height_;
    fit_whole_rows();
  }
  if (lparam) InvalidateRect(hwnd(), nullptr, TRUE);
  return 0;
}

// Shows or hides the bar to suit the extent and brings position and scroll range into line. Lists
// made without WS_HSCROLL are left alone.
void ListBoxControl::update_horizontal_bar() {
  if (!wants_horizontal_bar_) return;
  const bool shown = (style() & WS_HSCROLL) != 0;
  // The client width does not change with the horizontal bar.
  const int width = client_of(hwnd()).right;
  const bool show = horizontal_extent_ > width;
  if (show != shown) {
    set_style_bits(hwnd(), show ? WS_HSCROLL : 0, show ? 0 : WS_HSCROLL);
    // The bar takes height from the client area, so the number of whole rows may change. The
    // WM_SIZE this can cause calls back here, but by then the style matches and the calls end.
    fit_whole_rows();
  }
  horizontal_pos_ = show ? std::clamp(horizontal_pos_, 0, horizontal_extent_ - width) : 0;
  // The range ends at extent - 1 because a scroll bar's last position is its maximum - page + 1:
  // extent 250 and width 100 give 249 - 100 + 1 = 150, the same limit the clamp uses.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, show ? horizontal_extent_ - 1 : 0,
                show ? static_cast<UINT>(width) : 0, horizontal_pos_, 0};
  SetScrollInfo(hwnd(), SB_HORZ, &si, show != shown);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void ListBoxControl::scroll_horizontally(int pos) {
  if (!(style() & WS_HSCROLL)) return;
  // Callers may ask for too much, as SB_RIGHT does with the whole extent; the position is brought
  // into range here.
  pos = std::clamp(pos, 0, std::max(horizontal_extent_ - static_cast<int>(client_of(hwnd()).right), 0));
  if (pos == horizontal_pos_) return;
  horizontal_pos_ = pos;
  SetScrollPos(hwnd(), SB_HORZ, pos, TRUE);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

LRESULT ListBoxControl::on_hscroll(WPARAM wparam) {
  const int page = static_cast<int>(client_of(hwnd()).right);
  // A line is one average character.
  const int line = std::max<int>(text_size(hwnd(), u"x").cx, 1);
  switch (LOWORD(wparam)) {
    case SB_LINELEFT: scroll_horizontally(horizontal_pos_ - line); break;
    case SB_LINERIGHT: scroll_horizontally(horizontal_pos_ + line); break;
    case SB_PAGELEFT: scroll_horizontally(horizontal_pos_ - page); break;
    case SB_PAGERIGHT: scroll_horizontally(horizontal_pos_ + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: scroll_horizontally(HIWORD(wparam)); break;
    case SB_LEFT: scroll_horizontally(0); break;
    case SB_RIGHT: scroll_horizontally(horizontal_extent_); break;
    default: break;
  }
  return 0;
}

RECT ListBoxControl::horizontal_bar_rect() const {
  if (!(style() & WS_HSCROLL)) return RECT{};
  const RECT c = client_of(hwnd());
  // In client coordinates the bar lies just below the client area. Without a bar the rectangle is
  // empty and contains no point, so the hit tests need no check of their own.
  return RECT{0, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

LRESULT ListBoxControl::on_nc_hit_test(LPARAM lparam) {
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  // Non-client messages carry screen coordinates, while the bar's rectangle is in client ones.
  ScreenToClient(hwnd(), &p);
  const RECT bar = horizontal_bar_rect();
  if (PtInRect(&bar, p)) return HTHSCROLL;
  return default_proc(WM_NCHITTEST, 0, lparam);
}

LRESULT ListBoxControl::on_nc_button_down(WPARAM wparam, LPARAM lparam) {
  if (static_cast<LRESULT>(wparam) != HTHSCROLL) return default_proc(WM_NCLBUTTONDOWN, wparam, lparam);
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ScreenToClient(hwnd(), &p);
  const RECT bar = horizontal_bar_rect();
  if (!PtInRect(&bar, p)) return 0;
  // Arrow buttons at both ends; the track pages towards the click; the
  // thumb itself moves only by dragging.
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  // The thumb is measured along the track between the arrows, hence x - arrow below. With a bar of
  // 100 and arrows of 16 the track is 68; a thumb from 10 to 30 and a click at x = 20 compare 4
  // with 10, which pages left.
  const ThumbSpan thumb = scroll_thumb(hwnd(), SB_HORZ, bar.right - bar.left - 2 * arrow);
  const int x = p.x - bar.left;
  WORD code;
  if (x < arrow)
    code = SB_LINELEFT;
  else if (x >= bar.right - bar.left - arrow)
    code = SB_LINERIGHT;
  else if (x - arrow < thumb.start)
    code = SB_PAGELEFT;
  else if (x - arrow >= thumb.end)
    code = SB_PAGERIGHT;
  else
    return 0;
  SendMessageW(hwnd(), WM_HSCROLL, MAKEWPARAM(code, 0), 0);
  SendMessageW(hwnd(), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  return 0;
}

Status ListBoxControl::user_select(int index) {
  if (combo_list_) return Error::win32(ERROR_NOT_SUPPORTED, "script: pick items through the combo box");
  if (!valid(index)) return Error::win32(ERROR_INVALID_INDEX, "script: no list item " + std::to_string(index));
  if (style() & LBS_NOSEL) return Error::win32(ERROR_NOT_SUPPORTED, "script: the list box selects nothing");
  // A click toggles in a multiple-selection list, so clicking a selected item would deselect it.
  if ((style() & LBS_MULTIPLESEL) && items_[static_cast<size_t>(index)].selected) return {};
  // The row has to be in view before its click point is worked out.
  ensure_visible(index);
  // Goes through the mouse messages, so selection and notification happen as they would for a
  // user.
  mouse_click(hwnd(), centre_of(shown_part(index)));
  return {};
}

Status ListBoxControl::user_deselect(int index) {
  if (single() || combo_list_)
    return Error::win32(ERROR_NOT_SUPPORTED, "script: a single-selection list cannot deselect an item");
  if (!valid(index)) return Error::win32(ERROR_INVALID_INDEX, "script: no list item " + std::to_string(index));
  if (!items_[static_cast<size_t>(index)].selected) return {};
  ensure_visible(index);
  const POINT at = centre_of(shown_part(index));
  if (style() & LBS_MULTIPLESEL) {
    mouse_click(hwnd(), at);
  } else {
    // Extended lists toggle only with Ctrl. The key state is set around the click for code that
    // asks for it, while MK_CONTROL is what change_by_user reads.
    set_key_state(VK_LCONTROL, true);
    mouse_click(hwnd(), at, MK_CONTROL);
    set_key_state(VK_LCONTROL, false);
  }
  return {};
}

std::vector<std::u16string> ListBoxControl::user_items() const {
  std::vector<std::u16string> out;
  // Items of a list without strings come out as empty text.
  for (const auto& i : items_) out.push_back(i.text);
  return out;
}

// For multiple and extended lists this is the first selected item, not the caret; -1 means none is
// selected.
int ListBoxControl::user_selection() const {
  if (single()) return sel_;
  for (int i = 0; i < count(); ++i)
    if (items_[static_cast<size_t>(i)].selected) return i;
  return -1;
}

ControlClass list_box_class() {
  ControlClass c;
  c.name = WC_LISTBOXW;
  c.create = [](HWND hwnd, const CREATESTRUCTW& cs) { return std::make_unique<ListBoxControl>(hwnd, cs, false); };
  return c;
}

ControlClass combo_list_class() {
  ControlClass c;
  c.name = WC_COMBOLBOXW;
  c.class_style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  // The same control class serves both windows; the last argument alone makes it a combo box's
  // list.
  c.create = [](HWND hwnd, const CREATESTRUCTW& cs) { return std::make_unique<ListBoxControl>(hwnd, cs, true); };
  return c;
}

}  // namespace platform::win
