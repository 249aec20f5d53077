// The list view in report view (and a plain list in the other views): items
// with subitems, item data, state and images, columns under a header,
// extended styles, sorting callbacks and owner-drawn rows. State changes
// reach the parent as LVN_ITEMCHANGING (TRUE refuses) and LVN_ITEMCHANGED.
#include "classic_draw.h"
#include "common_internal.h"

#include <platform/common_controls.h>
#include <platform/text.h>

#include <algorithm>

namespace platform::win {
namespace {

// The header window's height and the top of the first row both come from this value through
// rows_top(), so the rows begin right under the header.
constexpr int kHeaderHeight = 17;

// The header: its items are the list view's columns, each with its text, an
// optional image of the header's image list (left of the text, or right of
// it), and a click that the header reports when it has buttons (a list
// view's header has them unless the list says LVS_NOSORTHEADER).
class Header final : public Control {
 public:
  explicit Header(HWND hwnd) : Control(hwnd) {}
  // The list view edits these records directly through its columns() and then calls redraw(),
  // which invalidates the header window too. Columns are therefore stored once, here, and the list
  // keeps no copy.
  struct Column {
    std::u16string text;
    int width = 0;
    int fmt = LVCFMT_LEFT;
    bool has_image = false;
    bool image_right = false;
    int image = 0;
    LPARAM param = 0;
  };
  std::vector<Column> columns;
  HIMAGELIST images = nullptr;

  // The OS leaves three edge widths beside an image: text and image keep
  // that margin from each other and from the item's ends.
  static constexpr int kMargin = 6;

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case HDM_GETITEMCOUNT: return static_cast<LRESULT>(columns.size());
      case HDM_GETITEMRECT: return on_get_item_rect(wparam, lparam);
      // The previous image list goes back to the sender. The header keeps a bare handle and
      // destroys neither the old nor the new one.
      case HDM_SETIMAGELIST: {
        const HIMAGELIST old = images;
        images = reinterpret_cast<HIMAGELIST>(lparam);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
      }
      case HDM_GETITEMW: return on_get_item(wparam, lparam);
      case HDM_SETITEMW: return on_set_item(wparam, lparam);
      case HDM_GETBITMAPMARGIN: return kMargin;
      // The press is swallowed; a click counts when the button comes up, in on_click.
      case WM_LBUTTONDOWN: return 0;
      case WM_LBUTTONUP: return on_click(lparam);
      case WM_PAINT: return on_paint();
      // Returning 1 skips the default erase, which is enough because on_paint fills the whole
      // client area first.
      case WM_ERASEBKGND: return 1;
      default: return default_proc(msg, wparam, lparam);
    }
  }

  // A column's image bits from a format (list view column or header item).
  static void take_format(Column& col, int fmt) {
    // Just the justification bits stay in fmt, so on_paint can compare it with == against
    // LVCFMT_RIGHT and LVCFMT_CENTER. The image bits live in the two flags, and format_of puts
    // them back. List view formats work here as well, since the LVCFMT and HDF constants share
    // these bit values.
    col.fmt = fmt & HDF_JUSTIFYMASK;
    col.has_image = (fmt & HDF_IMAGE) != 0;
    col.image_right = (fmt & HDF_BITMAP_ON_RIGHT) != 0;
  }
  static int format_of(const Column& col) {
    return col.fmt | HDF_STRING | (col.has_image ? HDF_IMAGE : 0) | (col.image_right ? HDF_BITMAP_ON_RIGHT : 0);
  }

 private:
  // The index is unsigned, so a sender's -1 arrives as a huge number and fails this one
  // comparison.
  bool valid(WPARAM i) const { return i < columns.size(); }

  LRESULT on_get_item_rect(WPARAM wparam, LPARAM lparam) const {
    auto* r = reinterpret_cast<RECT*>(lparam);
    if (!r || !valid(wparam)) return FALSE;
    *r = rect_of(static_cast<int>(wparam));
    return TRUE;
  }

  // Fields are written when their mask bit is set, and the others keep what the caller had in
  // them. Text goes into the caller's own buffer, bounded by cchTextMax.
  LRESULT on_get_item(WPARAM wparam, LPARAM lparam) const {
    auto* it = reinterpret_cast<HDITEMW*>(lparam);
    if (!it || !valid(wparam)) return FALSE;
    const Column& col = columns[wparam];
    if (it->mask & HDI_WIDTH) it->cxy = col.width;
    if (it->mask & HDI_FORMAT) it->fmt = format_of(col);
    if (it->mask & HDI_IMAGE) it->iImage = col.image;
    if (it->mask & HDI_LPARAM) it->lParam = col.param;
    if ((it->mask & HDI_TEXT) && it->pszText && it->cchTextMax > 0)
      copy_to_fixed(std::span<WCHAR>(it->pszText, static_cast<size_t>(it->cchTextMax)), col.text);
    return TRUE;
  }

  LRESULT on_set_item(WPARAM wparam, LPARAM lparam) {
    const auto* it = reinterpret_cast<const HDITEMW*>(lparam);
    if (!it || !valid(wparam)) return FALSE;
    Column& col = columns[wparam];
    // A negative width is taken as 0, so that rect_of does not get a right edge left of its left
    // edge from this message.
    if (it->mask & HDI_WIDTH) col.width = std::max(0, it->cxy);
    if (it->mask & HDI_FORMAT) take_format(col, it->fmt);
    if (it->mask & HDI_IMAGE) col.image = it->iImage;
    if (it->mask & HDI_LPARAM) col.param = it->lParam;
    if ((it->mask & HDI_TEXT) && it->pszText) col.text = it->pszText;
    InvalidateRect(hwnd(), nullptr, TRUE);
    return TRUE;
  }

  // Finds the column under the pointer and tells the list view, whose on_header_notify turns it
  // into LVN_COLUMNCLICK. Edges are half open: with widths 50 and 80, x = 50 belongs to column 1
  // and x = 130 to none. A column of width 0 cannot be hit.
  LRESULT on_click(LPARAM lparam) {
    HWND list = parent();
    if (!list || (GetWindowLongPtrW(list, GWL_STYLE) & LVS_NOSORTHEADER)) return 0;
    const int x = GET_X_LPARAM(lparam);
    for (size_t i = 0; i < columns.size(); ++i) {
      const RECT r = rect_of(static_cast<int>(i));
      if (x < r.left || x >= r.right) continue;
      NMHEADERW n{};
      n.iItem = static_cast<int>(i);
      notify_parent(n.hdr, HDN_ITEMCLICKW);
      return 0;
    }
    return 0;
  }

  LRESULT on_paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc) {
      const RECT c = client_of(hwnd());
      fill_sys(dc, c, COLOR_3DFACE);
      int cx = 0, cy = 0;
      // Without an image list, or when its icon size cannot be read, columns marked with an image
      // are drawn as text alone over the full width.
      const bool sized = images && ImageList_GetIconSize(images, &cx, &cy);
      for (size_t i = 0; i < columns.size(); ++i) {
        const Column& col = columns[i];
        RECT r = rect_of(static_cast<int>(i));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        // For a column from 0 to 100 with a 16 pixel image on the right, the inner box is 6 to 94,
        // the image takes 78 to 94 and the text then ends at 94 - 22 = 72, one margin before the
        // image. An image wider than the inner box is left out.
        RECT t{r.left + kMargin, r.top, r.right - kMargin, r.bottom};
        if (col.has_image && sized && t.right - t.left >= cx) {
          const int y = r.top + (r.bottom - r.top - cy) / 2;
          if (col.image_right) {
            // The text gives way to the image, never the other way round.
            ImageList_Draw(images, col.image, dc, static_cast<int>(t.right) - cx, y, ILD_TRANSPARENT);
            t.right -= cx + kMargin;
          } else {
            ImageList_Draw(images, col.image, dc, static_cast<int>(t.left), y, ILD_TRANSPARENT);
            t.left += cx + kMargin;
          }
        }
        const UINT align = col.fmt == LVCFMT_RIGHT ? DT_RIGHT : col.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
        // A column too narrow for its margins, or filled by its image, has no room left and gets
        // no text.
        if (t.right > t.left)
          draw_label(dc, parent(), col.text, t, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, true);
      }
    }
    EndPaint(hwnd(), &ps);
    return 0;
  }

  // Adds up the widths of the columns before i, so the result follows any width change at once.
  // The index must be valid: columns[i] is read without a check.
  RECT rect_of(int i) const {
    int x = 0;
    for (int k = 0; k < i; ++k) x += columns[static_cast<size_t>(k)].width;
    return RECT{x, 0, x + columns[static_cast<size_t>(i)].width, client_of(hwnd()).bottom};
  }
};

// Rows live in items_, columns in the child Header. Handlers reached from on_message change that
// data and then invalidate, and paint() draws from it. State changes by message, mouse or key go
// through change_state, which does the notifying. Drawing and hit testing both take their geometry
// from item_rect, so a layout change belongs there.
class ListView final : public Control {
 public:
  explicit ListView(HWND hwnd) : Control(hwnd) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    // The cast turns a WPARAM of -1 back into the int -1, which LVM_SETITEMSTATE reads as all
    // items and LVM_GETNEXTITEM and LVM_FINDITEMW read as a start before the first item.
    const int i = static_cast<int>(wparam);
    switch (msg) {
      case WM_CREATE: return on_create();
      case WM_SIZE: return on_size(lparam);
      case WM_STYLECHANGED: return on_style_changed(msg, wparam, lparam);
      case WM_SETFONT: return on_set_font(wparam, lparam);
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      case LVM_GETHEADER: return reinterpret_cast<LRESULT>(header_);
      case LVM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
      case LVM_INSERTCOLUMNW: return on_insert_column(i, lparam);
      case LVM_GETCOLUMNW: return on_get_column(i, lparam);
      case LVM_DELETECOLUMN: return on_delete_column(i);
      case LVM_GETCOLUMNWIDTH: return on_get_column_width(i);
      case LVM_SETCOLUMNWIDTH: return on_set_column_width(i, lparam);
      case LVM_INSERTITEMW: return on_insert_item(lparam);
      case LVM_SETITEMW: return on_set_item(lparam);
      case LVM_SETITEMTEXTW: return on_set_item_text(i, lparam);
      case LVM_GETITEMW: return on_get_item(lparam);
      case LVM_GETITEMTEXTW: return on_get_item_text(i, lparam);
      case LVM_SETITEMSTATE: return on_set_item_state(i, lparam);
      case LVM_GETITEMSTATE: return valid(i) ? items_[static_cast<size_t>(i)].state & static_cast<UINT>(lparam) : 0;
      case LVM_DELETEITEM: return remove(i) ? TRUE : FALSE;
      case LVM_DELETEALLITEMS: return on_delete_all_items();
      case LVM_GETNEXTITEM: return on_get_next_item(i, lparam);
      case LVM_GETITEMRECT: return on_get_item_rect(i, lparam);
      case LVM_GETSUBITEMRECT: return on_get_subitem_rect(i, lparam);
      case LVM_ENSUREVISIBLE: return on_ensure_visible(i);
      case LVM_GETTOPINDEX: return top_;
      // Counts whole rows below the header: a client 117 high with rows of 17 gives (117 - 17) /
      // 17 = 5. The result is at least 1, even in a window lower than a row.
      case LVM_GETCOUNTPERPAGE: return std::max(1, (client_of(hwnd()).bottom - rows_top()) / row_height());
      case LVM_REDRAWITEMS: redraw(); return TRUE;
      case LVM_SETEXTENDEDLISTVIEWSTYLE: return on_set_extended_style(wparam, lparam);
      case LVM_SETIMAGELIST: return on_set_image_list(i, lparam);
      case LVM_GETIMAGELIST: return i >= 0 && i <= 2 ? reinterpret_cast<LRESULT>(images_[i]) : 0;
      case LVM_SETBKCOLOR: bk_ = static_cast<COLORREF>(lparam); redraw(); return TRUE;
      case LVM_SORTITEMS: return on_sort_items(wparam, lparam);
      case LVM_FINDITEMW: return on_find_item(i, lparam);
      case LVM_GETSTRINGWIDTHW: return on_get_string_width(lparam);
      // Asks a dialog to leave arrow keys and characters to the list, so that on_key_down sees
      // them instead of the dialog moving its focus.
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: return on_focus(msg);
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: return on_button_down(msg, wparam, lparam);
      case WM_LBUTTONUP: return 0;
      case WM_KEYDOWN: return on_key_down(wparam);
      case WM_PAINT: paint(); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_NOTIFY: return on_header_notify(lparam);
      default: return default_proc(msg, wparam, lparam);
    }
  }

  Status user_select(int index) override {
    if (auto s = user_can_reach(hwnd()); !s) return s;
    if (!valid(index)) return Error::win32(ERROR_INVALID_INDEX, "script: no such list item");
    // Scrolling comes before the rectangle is read, because item_rect depends on top_ and the
    // click has to land on the row where it is now.
    on_message(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    const RECT r = item_rect(index, LVIR_LABEL);
    // The point lies 20 pixels into the label, or in its middle when the label is narrower than
    // 40: a label from 0 to 30 is clicked at 15, one from 0 to 200 at 20.
    mouse_click(hwnd(), POINT{std::min<LONG>(r.left + 20, (r.left + r.right) / 2), (r.top + r.bottom) / 2});
    return {};
  }
  Status user_deselect(int index) override {
    if (auto s = user_can_reach(hwnd()); !s) return s;
    if (!valid(index)) return Error::win32(ERROR_INVALID_INDEX, "script: no such list item");
    const RECT r = item_rect(index, LVIR_LABEL);
    // MK_CONTROL is what on_button_down passes to select_by_user as the wish to toggle.
    mouse_click(hwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, MK_CONTROL);
    return {};
  }
  std::vector<std::u16string> user_items() const override {
    std::vector<std::u16string> v;
    for (const auto& it : items_) v.push_back(it.text(0));
    return v;
  }
  // With several items selected, the one with the lowest index is reported; -1 means none.
  int user_selection() const override {
    for (size_t k = 0; k < items_.size(); ++k)
      if (items_[k].state & LVIS_SELECTED) return static_cast<int>(k);
    return -1;
  }

 private:
  // --- one handler per message ---------------------------------------------

  LRESULT on_create() {
    header_ = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD | ((style() & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE), 0, 0,
                              client_of(hwnd()).right, kHeaderHeight, hwnd(), nullptr, nullptr, nullptr);
    // The creation style looks at LVS_NOCOLUMNHEADER alone. This step also takes the view into
    // account, so a list outside report view starts with its header hidden.
    if (report() && !(style() & LVS_NOCOLUMNHEADER)) ShowWindow(header_, SW_SHOWNA);
    else ShowWindow(header_, SW_HIDE);
    // Owner-drawn lists ask the parent for a row height here and again after each WM_SETFONT.
    // Other lists leave measured_ at 0 and use the natural height.
    if (style() & LVS_OWNERDRAWFIXED) measure();
    return 0;
  }

  LRESULT on_size(LPARAM lparam) {
    if (header_) MoveWindow(header_, 0, 0, LOWORD(static_cast<DWORD>(lparam)), kHeaderHeight, FALSE);
    return 0;
  }

  LRESULT on_style_changed(UINT msg, WPARAM wparam, LPARAM lparam) {
    // The condition must stay the same as in rows_top(), or rows would start beneath a visible
    // header or leave a gap where a hidden one was.
    if (header_) ShowWindow(header_, report() && !(style() & LVS_NOCOLUMNHEADER) ? SW_SHOWNA : SW_HIDE);
    return default_proc(msg, wparam, lparam);
  }

  LRESULT on_set_font(WPARAM wparam, LPARAM lparam) {
    font_ = reinterpret_cast<HFONT>(wparam);
    // Drops the cached text height. This has to happen before measure(), which offers the parent a
    // height computed from it.
    text_height_ = -1;
    if (header_) SendMessageW(header_, WM_SETFONT, wparam, lparam);
    if (style() & LVS_OWNERDRAWFIXED) measure();
    return 0;
  }

  // The header's click becomes the list's column click.
  LRESULT on_header_notify(LPARAM lparam) {
    const auto* h = reinterpret_cast<const NMHEADERW*>(lparam);
    // Notifications from other children, and other codes from the header, are ignored.
    if (!h || h->hdr.hwndFrom != header_ || h->hdr.code != HDN_ITEMCLICKW) return 0;
    NMLISTVIEW n{};
    // A column click belongs to no row, hence item -1; the column travels in iSubItem.
    n.iItem = -1;
    n.iSubItem = h->iItem;
    notify_parent(n.hdr, LVN_COLUMNCLICK);
    return 0;
  }

  LRESULT on_insert_column(int i, LPARAM lparam) {
    const auto* c = reinterpret_cast<const LVCOLUMNW*>(lparam);
    if (!c || i < 0) return -1;
    Header::Column col;
    apply_column(col, *c);
    auto& cols = columns();
    // An index past the end appends. The position really used is returned, so a caller passing a
    // large number learns where the column went.
    const size_t at = std::min(static_cast<size_t>(i), cols.size());
    cols.insert(cols.begin() + static_cast<ptrdiff_t>(at), col);
    // Moves the texts along with their columns: inserting at 1 turns a row of {a, b, c} into {a,
    // empty, b, c}. Rows with no text at or after that position need nothing, because Item::text
    // reads a missing entry as empty.
    for (auto& it : items_)
      if (it.sub.size() > at) it.sub.insert(it.sub.begin() + static_cast<ptrdiff_t>(at), std::u16string());
    redraw();
    return static_cast<LRESULT>(at);
  }

  LRESULT on_get_column(int i, LPARAM lparam) const {
    auto* c = reinterpret_cast<LVCOLUMNW*>(lparam);
    if (!c || i < 0 || i >= static_cast<int>(columns().size())) return FALSE;
    const auto& col = columns()[static_cast<size_t>(i)];
    if (c->mask & LVCF_WIDTH) c->cx = col.width;
    // format_of adds HDF_STRING for header items. It is taken off again here, as the list view's
    // column format does not carry it.
    if (c->mask & LVCF_FMT) c->fmt = Header::format_of(col) & ~HDF_STRING;
    if (c->mask & LVCF_IMAGE) c->iImage = col.image;
    if (c->mask & LVCF_SUBITEM) c->iSubItem = i;
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0)
      copy_to_fixed(std::span<WCHAR>(c->pszText, static_cast<size_t>(c->cchTextMax)), col.text);
    return TRUE;
  }

  LRESULT on_delete_column(int i) {
    if (i < 0 || i >= static_cast<int>(columns().size())) return FALSE;
    columns().erase(columns().begin() + i);
    // The matching text leaves each row that has one, so later texts stay under their own columns.
    for (auto& it : items_)
      if (static_cast<int>(it.sub.size()) > i) it.sub.erase(it.sub.begin() + i);
    redraw();
    return TRUE;
  }

  LRESULT on_get_column_width(int i) const {
    return i >= 0 && i < static_cast<int>(columns().size()) ? columns()[static_cast<size_t>(i)].width : 0;
  }

  LRESULT on_set_column_width(int i, LPARAM lparam) {
    if (i < 0 || i >= static_cast<int>(columns().size())) return FALSE;
    // The width sits in the low word as a signed 16-bit number. Without the SHORT cast, 0xFFFF
    // would read as 65535 and not as -1, LVSCW_AUTOSIZE.
    int w = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lparam)));
    if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER) {
      // LVSCW_AUTOSIZE_USEHEADER starts from the header text and LVSCW_AUTOSIZE from 0; the loop
      // then widens to the longest item. In column 0, a text 50 wide with indent 1, check boxes
      // and no image lists needs 50 + 12 + 16 + 16 = 94.
      w = w == LVSCW_AUTOSIZE_USEHEADER ? text_size(hwnd(), columns()[static_cast<size_t>(i)].text).cx + 12 : 0;
      // The first column's text stands behind the row's indent and images.
      for (const auto& it : items_)
        w = std::max<int>(w, text_size(hwnd(), it.text(i)).cx + 12 +
                                 (i == 0 ? it.indent * std::max(icon_width(), 16) + state_width() + icon_width() : 0));
    }
    columns()[static_cast<size_t>(i)].width = w;
    redraw();
    return TRUE;
  }

  LRESULT on_insert_item(LPARAM lparam) {
    const auto* it = reinterpret_cast<const LVITEMW*>(lparam);
    if (!it || it->iSubItem != 0) return -1;
    Item item;
    set_fields(item, *it, 0);
    // A negative iItem inserts at the front and one past the end appends.
    size_t at = std::min(static_cast<size_t>(std::max(0, it->iItem)), items_.size());
    // A sort style overrides the requested position. The scan goes past equal texts, so a new item
    // lands after those already there that compare equal.
    if (style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
      const bool up = style() & LVS_SORTASCENDING;
      at = 0;
      while (at < items_.size() && (up ? item_compare(items_[at].text(0), item.text(0)) <= 0
                                       : item_compare(items_[at].text(0), item.text(0)) >= 0))
        ++at;
    }
    // The item goes in with no state, and its state is set afterwards through change_state. The
    // parent thus hears LVN_INSERTITEM first, then the state change, and may refuse the latter.
    // The single-selection and single-focus rules apply to the new item as well.
    const UINT state = item.state;
    item.state = 0;
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), item);
    NMLISTVIEW n{};
    n.iItem = static_cast<int>(at);
    notify_parent(n.hdr, LVN_INSERTITEM);
    if (state) change_state(static_cast<int>(at), state, state);
    redraw();
    return static_cast<LRESULT>(at);
  }

  LRESULT on_set_item(LPARAM lparam) {
    const auto* it = reinterpret_cast<const LVITEMW*>(lparam);
    if (!it || !valid(it->iItem)) return FALSE;
    Item& item = items_[static_cast<size_t>(it->iItem)];
    // set_fields writes the state bits straight into the item. The old state is saved so that it
    // can be put back and the change made again through change_state, with its notifications.
    const UINT state = item.state;
    set_fields(item, *it, it->iSubItem);
    if (it->iSubItem == 0 && (it->mask & LVIF_STATE)) {
      // Bits outside the mask are kept: with old state LVIS_SELECTED (2), mask 3 and new state
      // LVIS_FOCUSED (1), want is (2 & ~3) | (1 & 3) = 1.
      const UINT want = (state & ~it->stateMask) | (it->state & it->stateMask);
      item.state = state;
      change_state(it->iItem, it->stateMask, want);
    }
    redraw();
    return TRUE;
  }

  LRESULT on_set_item_text(int i, LPARAM lparam) {
    const auto* it = reinterpret_cast<const LVITEMW*>(lparam);
    if (!it || !valid(i)) return FALSE;
    // The row comes from WPARAM; iItem in the structure is not read. A null text clears the cell.
    items_[static_cast<size_t>(i)].set_text(it->iSubItem, it->pszText ? it->pszText : u"");
    redraw();
    return TRUE;
  }

  LRESULT on_get_item(LPARAM lparam) const {
    auto* it = reinterpret_cast<LVITEMW*>(lparam);
    if (!it || !valid(it->iItem)) return FALSE;
    const Item& item = items_[static_cast<size_t>(it->iItem)];
    if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0)
      copy_to_fixed(std::span<WCHAR>(it->pszText, static_cast<size_t>(it->cchTextMax)), item.text(it->iSubItem));
    // Image, param, state and indent belong to the row, so they are returned whatever iSubItem
    // says; the text alone depends on it.
    if (it->mask & LVIF_IMAGE) it->iImage = item.image;
    if (it->mask & LVIF_PARAM) it->lParam = item.param;
    if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
    if (it->mask & LVIF_INDENT) it->iIndent = item.indent;
    return TRUE;
  }

  LRESULT on_get_item_text(int i, LPARAM lparam) const {
    auto* it = reinterpret_cast<LVITEMW*>(lparam);
    if (!it || !valid(i) || !it->pszText || it->cchTextMax <= 0) return 0;
    copy_to_fixed(std::span<WCHAR>(it->pszText, static_cast<size_t>(it->cchTextMax)),
                  items_[static_cast<size_t>(i)].text(it->iSubItem));
    // The length is counted in the caller's buffer, so a text cut to fit reports its shortened
    // length.
    return static_cast<LRESULT>(str_len(it->pszText));
  }

  LRESULT on_set_item_state(int i, LPARAM lparam) {
    const auto* it = reinterpret_cast<const LVITEMW*>(lparam);
    if (!it) return FALSE;
    // Index -1 addresses every item, with change_state called row by row. The size is read again
    // on each pass because the parent runs code during the notifications.
    if (i == -1) {
      for (int k = 0; k < static_cast<int>(items_.size()); ++k) change_state(k, it->stateMask, it->state);
    } else {
      if (!valid(i)) return FALSE;
      change_state(i, it->stateMask, it->state);
    }
    return TRUE;
  }

  LRESULT on_delete_all_items() {
    NMLISTVIEW n{};
    n.iItem = -1;
    // A nonzero answer tells the list to skip LVN_DELETEITEM for the single items.
    const bool quiet = notify_parent(n.hdr, LVN_DELETEALLITEMS) != 0;
    // Items go from the back, so the index in each notification is the item's present one and no
    // other item shifts. The item is still in the list while the parent is told, which lets it
    // free what lParam refers to.
    while (!items_.empty()) {
      if (!quiet) {
        NMLISTVIEW d{};
        d.iItem = static_cast<int>(items_.size()) - 1;
        d.lParam = items_.back().param;
        notify_parent(d.hdr, LVN_DELETEITEM);
      }
      items_.pop_back();
    }
    top_ = 0;
    redraw();
    return TRUE;
  }

  LRESULT on_get_next_item(int i, LPARAM lparam) const {
    const UINT flags = LOWORD(static_cast<DWORD>(lparam));
    // The search starts after i, so passing -1 includes item 0 and passing the last result
    // continues from there. When both flags are given an item must have both states; with neither
    // flag, the next item is the answer.
    for (int k = i + 1; k < static_cast<int>(items_.size()); ++k) {
      const UINT s = items_[static_cast<size_t>(k)].state;
      if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
      if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
      return k;
    }
    return -1;
  }

  LRESULT on_get_item_rect(int i, LPARAM lparam) const {
    auto* r = reinterpret_cast<RECT*>(lparam);
    if (!r || !valid(i)) return FALSE;
    *r = item_rect(i, r->left);
    return TRUE;
  }

  LRESULT on_get_subitem_rect(int i, LPARAM lparam) const {
    auto* r = reinterpret_cast<RECT*>(lparam);
    if (!r || !valid(i)) return FALSE;
    *r = cell_rect(i, r->top);
    return TRUE;
  }

  LRESULT on_ensure_visible(int i) {
    if (!valid(i)) return FALSE;
    // An item above the view becomes the top row. For one below, top_ grows until its bottom edge
    // fits: with room for 5 rows and top_ at 0, item 7 ends with top_ at 3. Stopping at i ends the
    // loop even when a single row is taller than the window.
    if (i < top_) top_ = i;
    while (top_ < i && item_rect(i, LVIR_BOUNDS).bottom > client_of(hwnd()).bottom) ++top_;
    redraw();
    return TRUE;
  }

  LRESULT on_set_extended_style(WPARAM wparam, LPARAM lparam) {
    // A mask of 0 means all bits, so the styles are replaced. Otherwise bits outside the mask
    // stay: with 0x20 set, mask 4 and value 4 give 0x24, while mask 0 and value 4 give 4.
    const DWORD mask = wparam ? static_cast<DWORD>(wparam) : 0xFFFFFFFFu;
    const DWORD old = ex_;
    ex_ = (ex_ & ~mask) | (static_cast<DWORD>(lparam) & mask);
    // Check boxes show as state images 1 (clear) and 2 (checked).
    if ((ex_ & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
      for (auto& it : items_)
        if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
    redraw();
    return old;
  }

  LRESULT on_set_image_list(int i, LPARAM lparam) {
    if (i < 0 || i > 2) return 0;
    // The sender gets the old handle back. The list does not destroy image lists, and a null
    // handle takes the list away.
    return reinterpret_cast<LRESULT>(std::exchange(images_[i], reinterpret_cast<HIMAGELIST>(lparam)));
  }

  LRESULT on_sort_items(WPARAM wparam, LPARAM lparam) {
    auto cmp = reinterpret_cast<PFNLVCOMPARE>(lparam);
    if (!cmp) return FALSE;
    // A copy is sorted: the callback may ask the list about its items
    // meanwhile, and finds them as they were.
    std::vector<Item> v = items_;
    const auto sort_param = static_cast<LPARAM>(wparam);
    // The callback compares the items' param values, not their indexes or texts. Items it calls
    // equal keep their present order.
    std::stable_sort(v.begin(), v.end(), [&](const Item& a, const Item& b) {
      return cmp(a.param, b.param, sort_param) < 0;
    });
    // Whole items are copied back, so texts, images, selection and focus move with their rows. No
    // state notifications are sent, since no item changed its state.
    for (size_t k = 0; k < v.size(); ++k) items_[k] = v[k];
    redraw();
    return TRUE;
  }

  LRESULT on_find_item(int i, LPARAM lparam) const {
    const auto* f = reinterpret_cast<const LVFINDINFOW*>(lparam);
    if (!f) return -1;
    const int n = static_cast<int>(items_.size());
    // Starts after i and, with LVFI_WRAP, goes round to i itself: for 5 items and i = 3 the order
    // is 4, 0, 1, 2, 3. Without that flag it stops at the end of the list.
    for (int k = 0, start = i + 1; k < n; ++k) {
      const int at = start + k;
      if (at >= n && !(f->flags & LVFI_WRAP)) break;
      const Item& it = items_[static_cast<size_t>(at % n)];
      // The param and text tests are alternatives: when both are asked for, the first item that
      // passes either one is returned.
      if ((f->flags & LVFI_PARAM) && it.param == f->lParam) return at % n;
      if ((f->flags & (LVFI_STRING | LVFI_PARTIAL)) && f->psz) {
        const std::u16string_view want(f->psz);
        if ((f->flags & LVFI_PARTIAL) ? item_starts_with(it.text(0), want) : item_equals(it.text(0), want))
          return at % n;
      }
    }
    return -1;
  }

  // This is the bare text width; the 12 pixels of room that on_set_column_width adds are not
  // included.
  LRESULT on_get_string_width(LPARAM lparam) const {
    return lparam ? text_size(hwnd(), reinterpret_cast<LPCWSTR>(lparam)).cx : 0;
  }

  LRESULT on_focus(UINT msg) {
    // Set before the redraw because paint() picks the selection colour and the focus rectangle
    // from it.
    focused_ = msg == WM_SETFOCUS;
    NMHDR h{};
    notify_parent(h, focused_ ? NM_SETFOCUS : NM_KILLFOCUS);
    redraw();
    return 0;
  }

  LRESULT on_button_down(UINT msg, WPARAM wparam, LPARAM lparam) {
    const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // Taking focus first means the parent hears about it before any selection change caused by the
    // same click.
    if (GetFocus() != hwnd()) SetFocus(hwnd());
    const int at = item_at(p);
    if (at >= 0 && (ex_ & LVS_EX_CHECKBOXES) && on_state_icon(p)) {
      // The state image number sits in bits 12 to 15, so 0x2000 >> 12 is 2, checked. A 2 becomes 1
      // and any other number becomes 2; selection and focus are left alone.
      const UINT cur = (items_[static_cast<size_t>(at)].state & LVIS_STATEIMAGEMASK) >> 12;
      change_state(at, LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(cur == 2 ? 1 : 2));
    } else {
      // A miss passes -1 on, which clears the selection.
      select_by_user(at, (wparam & MK_CONTROL) != 0);
    }
    // The click is reported after the state changes, so a parent that queries the list in its
    // handler sees the new selection. A click beside the items is reported too, with iItem -1.
    NMITEMACTIVATE n{};
    n.iItem = at;
    n.iSubItem = at >= 0 ? column_at(p.x) : 0;
    n.ptAction = p;
    notify_parent(n.hdr, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK);
    if (msg == WM_LBUTTONDBLCLK && at >= 0) notify_parent(n.hdr, LVN_ITEMACTIVATE);
    return 0;
  }

  LRESULT on_key_down(WPARAM wparam) {
    NMLVKEYDOWN k{};
    k.wVKey = static_cast<WORD>(wparam);
    // The parent is told before the focused item is looked up, so whatever it changes in its
    // handler is taken into account below.
    notify_parent(k.hdr, LVN_KEYDOWN);
    const int cur = focus_index();
    int next = cur;
    // With no focused item cur is -1, and Down gives min(0, count - 1), the first item. In an
    // empty list that is -1 again and nothing happens.
    if (wparam == VK_DOWN) next = std::min(cur + 1, static_cast<int>(items_.size()) - 1);
    if (wparam == VK_UP) next = std::max(cur - 1, 0);
    if (wparam == VK_HOME) next = 0;
    if (wparam == VK_END) next = static_cast<int>(items_.size()) - 1;
    if (wparam == VK_SPACE && cur >= 0 && (ex_ & LVS_EX_CHECKBOXES)) {
      const UINT s = (items_[static_cast<size_t>(cur)].state & LVIS_STATEIMAGEMASK) >> 12;
      change_state(cur, LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(s == 2 ? 1 : 2));
    }
    // The valid() test covers an empty list, where Up and Home still ask for item 0.
    if (next != cur && valid(next)) select_by_user(next, false);
    if (wparam == VK_RETURN) {
      NMHDR h{};
      notify_parent(h, NM_RETURN);
    }
    return 0;
  }

  // One row. sub[0] is the item's own text and later entries are its subitems. The vector may be
  // shorter than the number of columns, as cells that were never set take no entry.
  struct Item {
    std::vector<std::u16string> sub;  // column texts
    int image = 0;
    LPARAM param = 0;
    // Holds the LVIS_ bits together with the state image number in bits 12 to 15.
    UINT state = 0;
    int indent = 0;
    std::u16string text(int column) const {
      return column >= 0 && column < static_cast<int>(sub.size()) ? sub[static_cast<size_t>(column)] : std::u16string();
    }
    void set_text(int column, std::u16string_view t) {
      if (column < 0) return;
      // Grows the row as needed: setting column 2 on {a} gives {a, empty, text}. A negative column
      // was already ignored above.
      if (static_cast<int>(sub.size()) <= column) sub.resize(static_cast<size_t>(column) + 1);
      sub[static_cast<size_t>(column)] = t;
    }
  };

  bool report() const { return (style() & LVS_TYPEMASK) == LVS_REPORT; }
  bool valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }
  // Gives the header's own vector, so changes through this reference change the header.
  // no_columns_ stands in when header_ yields no Header object, which spares callers a null check.
  std::vector<Header::Column>& columns() {
    if (auto h = control_as<Header>(header_)) return h->columns;
    return no_columns_;
  }
  const std::vector<Header::Column>& columns() const { return const_cast<ListView*>(this)->columns(); }
  void redraw() {
    InvalidateRect(hwnd(), nullptr, TRUE);
    if (header_) InvalidateRect(header_, nullptr, TRUE);
  }

  // Fields whose mask bit is clear keep their value, so a new column given without LVCF_WIDTH has
  // width 0.
  void apply_column(Header::Column& col, const LVCOLUMNW& c) {
    if ((c.mask & LVCF_TEXT) && c.pszText) col.text = c.pszText;
    if (c.mask & LVCF_WIDTH) col.width = c.cx;
    if (c.mask & LVCF_FMT) Header::take_format(col, c.fmt);
    if (c.mask & LVCF_IMAGE) col.image = c.iImage;
  }

  void set_fields(Item& item, const LVITEMW& it, int column) {
    // LPSTR_TEXTCALLBACKW is a marker and not a readable string. It is compared as a pointer
    // before any text is read from it, and is stored as empty text.
    if ((it.mask & LVIF_TEXT) && it.pszText)
      item.set_text(column, it.pszText == LPSTR_TEXTCALLBACKW ? std::u16string_view() : std::u16string_view(it.pszText));
    // Subitems carry text alone; the fields below belong to the row.
    if (column != 0) return;
    if (it.mask & LVIF_IMAGE) item.image = it.iImage;
    if (it.mask & LVIF_PARAM) item.param = it.lParam;
    if (it.mask & LVIF_INDENT) item.indent = it.iIndent;
    // Writes the state without telling the parent. Both callers take the result out again and
    // apply it through change_state.
    if (it.mask & LVIF_STATE) item.state = (item.state & ~it.stateMask) | (it.state & it.stateMask);
    // While check boxes are on, an item with no state image gets number 1, the clear box; number 0
    // would draw no box at all.
    if ((ex_ & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK)) item.state |= INDEXTOSTATEIMAGEMASK(1);
  }

  // One state change with its notifications; false when the parent refused.
  bool change_state(int i, UINT mask, UINT value) {
    Item& item = items_[static_cast<size_t>(i)];
    const UINT old = item.state;
    const UINT now = (old & ~mask) | (value & mask);
    // No difference means no notifications and counts as success.
    if (now == old) return true;
    // One selection at most, one focus always.
    if (now & ~old & LVIS_SELECTED && (style() & LVS_SINGLESEL))
      for (int k = 0; k < static_cast<int>(items_.size()); ++k)
        if (k != i && (items_[static_cast<size_t>(k)].state & LVIS_SELECTED)) change_state(k, LVIS_SELECTED, 0);
    if (now & ~old & LVIS_FOCUSED)
      for (int k = 0; k < static_cast<int>(items_.size()); ++k)
        if (k != i && (items_[static_cast<size_t>(k)].state & LVIS_FOCUSED)) change_state(k, LVIS_FOCUSED, 0);
    NMLISTVIEW n{};
    n.iItem = i;
    // Both states are sent whole, not just the changed bits, so the parent can compare them
    // itself.
    n.uNewState = now;
    n.uOldState = old;
    n.uChanged = LVIF_STATE;
    n.lParam = item.param;
    if (notify_parent(n.hdr, LVN_ITEMCHANGING)) return false;
    // The parent may have deleted items while handling the notification, so the index is checked
    // again and the item is looked up anew.
    if (!valid(i)) return false;
    items_[static_cast<size_t>(i)].state = now;
    redraw_row(i);
    NMLISTVIEW d{};
    d.iItem = i;
    d.uNewState = now;
    d.uOldState = old;
    d.uChanged = LVIF_STATE;
    d.lParam = items_[static_cast<size_t>(i)].param;
    notify_parent(d.hdr, LVN_ITEMCHANGED);
    return true;
  }

  void select_by_user(int at, bool toggle) {
    if (at < 0) {
      // A click beside the items clears the selection.
      for (int k = 0; k < static_cast<int>(items_.size()); ++k)
        if (items_[static_cast<size_t>(k)].state & LVIS_SELECTED) change_state(k, LVIS_SELECTED, 0);
      return;
    }
    // Under LVS_SINGLESEL a Control click is handled like a plain one.
    if (toggle && !(style() & LVS_SINGLESEL)) {
      const bool sel = items_[static_cast<size_t>(at)].state & LVIS_SELECTED;
      // Selection flips and focus moves to the item in a single change, so the parent gets one
      // pair of notifications for it. The other items keep their selection.
      change_state(at, LVIS_SELECTED | LVIS_FOCUSED, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED);
      return;
    }
    // A plain click: the others lose the selection first, then the item
    // gets selection and focus.
    for (int k = 0; k < static_cast<int>(items_.size()); ++k)
      if (k != at && (items_[static_cast<size_t>(k)].state & LVIS_SELECTED)) change_state(k, LVIS_SELECTED, 0);
    change_state(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }

  bool remove(int i) {
    if (!valid(i)) return false;
    NMLISTVIEW n{};
    n.iItem = i;
    // The parent hears of the deletion while the item can still be queried. Its handler may itself
    // remove items, hence the second check before the erase.
    n.lParam = items_[static_cast<size_t>(i)].param;
    notify_parent(n.hdr, LVN_DELETEITEM);
    if (!valid(i)) return false;
    items_.erase(items_.begin() + i);
    // Keeps top_ on an existing row: with top_ at 4 and 3 items left it becomes 2, and for an
    // empty list 0.
    top_ = std::min(top_, std::max(0, static_cast<int>(items_.size()) - 1));
    redraw();
    return true;
  }

  int focus_index() const {
    for (size_t k = 0; k < items_.size(); ++k)
      if (items_[k].state & LVIS_FOCUSED) return static_cast<int>(k);
    return -1;
  }

  void measure() {
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_LISTVIEW;
    m.CtlID = static_cast<UINT>(id());
    // The structure starts with the natural height, so a parent that leaves itemHeight alone gets
    // rows of that height.
    m.itemHeight = static_cast<UINT>(natural_row_height());
    if (HWND p = parent()) SendMessageW(p, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    measured_ = static_cast<int>(m.itemHeight);
  }

  int natural_row_height() const {
    // Every item rectangle asks for the row height; measuring the font each
    // time made painting a long list cost more than filling it.
    if (text_height_ < 0) text_height_ = text_size(hwnd(), u"Ag").cy;
    // A font 13 high gives rows of 14, and small icons 16 high raise them to 17. Check boxes need
    // at least 16, and no row is lower than 14.
    int h = text_height_ + 1;
    int cx = 0, cy = 0;
    if (images_[LVSIL_SMALL] && ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy)) h = std::max(h, cy + 1);
    if (images_[LVSIL_STATE] && ImageList_GetIconSize(images_[LVSIL_STATE], &cx, &cy)) h = std::max(h, cy + 1);
    if (ex_ & LVS_EX_CHECKBOXES) h = std::max(h, 16);
    return std::max(h, 14);
  }
  // A measured height of 0 falls back to the natural one. The result is therefore always positive,
  // which item_at and LVM_GETCOUNTPERPAGE need because they divide by it.
  int row_height() const { return measured_ > 0 ? measured_ : natural_row_height(); }
  int rows_top() const { return report() && !(style() & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0; }
  int total_width() const {
    int w = 0;
    for (const auto& c : columns()) w += c.width;
    // In report view a row ends with its last column, so a point to the right of it hits no item.
    // In the other views a row spans the window.
    return report() ? w : client_of(hwnd()).right;
  }
  int state_width() const {
    int cx = 0, cy = 0;
    // A state image list decides the width when there is one; the 16 pixels are for the check
    // boxes that draw_check paints.
    if (images_[LVSIL_STATE] && ImageList_GetIconSize(images_[LVSIL_STATE], &cx, &cy)) return cx;
    return (ex_ & LVS_EX_CHECKBOXES) ? 16 : 0;
  }
  int icon_width() const {
    int cx = 0, cy = 0;
    if (images_[LVSIL_SMALL] && ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy)) return cx;
    return 0;
  }

  RECT item_rect(int i, int code) const {
    // Rows scrolled off the top get positions above rows_top(). With header and rows 17 high and
    // top_ at 2, item 4 starts at 17 + 2 * 17 = 51. The index must be valid, since the indent is
    // read from the item.
    const int top = rows_top() + (i - top_) * row_height();
    RECT r{0, top, total_width(), top + row_height()};
    const int first_w = report() && !columns().empty() ? columns()[0].width : r.right;
    const int indent = items_[static_cast<size_t>(i)].indent * std::max(icon_width(), 16);
    // From left to right come indent, state image, small icon and label. With indent 1, check
    // boxes, 16 pixel icons and a first column of 100, the icon takes 32 to 48 and the label 48 to
    // 100.
    if (code == LVIR_ICON) return RECT{indent + state_width(), r.top, indent + state_width() + icon_width(), r.bottom};
    if (code == LVIR_LABEL) return RECT{indent + state_width() + icon_width(), r.top, first_w, r.bottom};
    if (code == LVIR_SELECTBOUNDS && !(ex_ & LVS_EX_FULLROWSELECT)) return RECT{indent + state_width(), r.top, first_w, r.bottom};
    return r;
  }
  RECT cell_rect(int i, int column) const {
    RECT r = item_rect(i, LVIR_BOUNDS);
    // Column 0 is the whole first column, including indent and images, unlike the LVIR_LABEL
    // rectangle that paint() uses for its text.
    if (!report() || column <= 0) {
      if (report() && !columns().empty()) r.right = columns()[0].width;
      return r;
    }
    int x = 0;
    for (int k = 0; k < column && k < static_cast<int>(columns().size()); ++k) x += columns()[static_cast<size_t>(k)].width;
    // A column past the last one gets an empty rectangle at the right end of the row.
    const int w = column < static_cast<int>(columns().size()) ? columns()[static_cast<size_t>(column)].width : 0;
    return RECT{x, r.top, x + w, r.bottom};
  }
  int item_at(POINT p) const {
    if (p.y < rows_top()) return -1;
    // Turns the height into a row: with header and rows 17 high, y = 60 gives (60 - 17) / 17 = 2,
    // the third visible row. The test above keeps points in the header from being taken for the
    // first row.
    const int i = top_ + (p.y - rows_top()) / row_height();
    if (!valid(i)) return -1;
    // With LVS_EX_FULLROWSELECT, or outside report view, the full row can be hit; otherwise the
    // hit area stays within the first column.
    const RECT r = item_rect(i, (ex_ & LVS_EX_FULLROWSELECT) || !report() ? LVIR_BOUNDS : LVIR_SELECTBOUNDS);
    return PtInRect(&r, p) ? i : -1;
  }
  bool on_state_icon(POINT p) const {
    const int i = item_at(p);
    if (i < 0 || !state_width()) return false;
    const int indent = items_[static_cast<size_t>(i)].indent * std::max(icon_width(), 16);
    return p.x >= indent && p.x < indent + state_width();
  }
  int column_at(int x) const {
    int at = 0;
    for (size_t k = 0; k < columns().size(); ++k) {
      at += columns()[k].width;
      if (x < at) return static_cast<int>(k);
    }
    // A point to the right of all columns counts as column 0.
    return 0;
  }

  // Invalidates one row where redraw() takes the whole list and the header, so moving the
  // selection repaints little.
  void redraw_row(int i) {
    if (!IsWindowVisible(hwnd())) return;
    const RECT r = item_rect(i, LVIR_BOUNDS);
    InvalidateRect(hwnd(), &r, TRUE);
  }

  void draw_check(HDC dc, RECT r, bool checked) {
    // The box is at most 13 wide and leaves a pixel on either side: a cell of 16 by 17 gives 13,
    // one of 16 by 14 gives 12. It is then centred in the cell.
    const int s = std::min<int>(13, std::min(r.right - r.left, r.bottom - r.top) - 2);
    RECT b{r.left + (r.right - r.left - s) / 2, r.top + (r.bottom - r.top - s) / 2, 0, 0};
    b.right = b.left + s;
    b.bottom = b.top + s;
    fill_sys(dc, b, COLOR_WINDOW);
    DrawEdge(dc, &b, EDGE_SUNKEN, BF_RECT);
    if (!checked) return;
    const UniqueHPen pen(CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT)));
    // Declared after the pen and so destroyed before it; GDI objects must not be deleted while a
    // device context still has them selected.
    const SelectedObject with_pen(dc, pen.get());
    MoveToEx(dc, b.left + 3, b.top + s / 2, nullptr);
    LineTo(dc, b.left + s / 2 - 1, b.bottom - 4);
    LineTo(dc, b.right - 3, b.top + 3);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc) {
      const RECT c = client_of(hwnd());
      // Covers the whole client area, since WM_ERASEBKGND is answered without erasing.
      FillRect(dc, &c, UniqueHBrush(CreateSolidBrush(bk_)).get());
      const bool owner = (style() & LVS_OWNERDRAWFIXED) && report();
      HGDIOBJ old_font = SelectObject(dc, font_of(hwnd()));
      // Begins at the first visible row and stops at the first one below the window, so the cost
      // depends on the rows shown and not on the length of the list.
      for (int i = top_; i < static_cast<int>(items_.size()); ++i) {
        const RECT row = item_rect(i, LVIR_BOUNDS);
        if (row.top >= c.bottom) break;
        const Item& it = items_[static_cast<size_t>(i)];
        // Without focus the selection is hidden unless LVS_SHOWSELALWAYS is set, and then it is
        // drawn in grey.
        const bool sel = (it.state & LVIS_SELECTED) && (focused_ || (style() & LVS_SHOWSELALWAYS));
        if (owner) {
          DRAWITEMSTRUCT dis{};
          dis.CtlType = ODT_LISTVIEW;
          dis.CtlID = static_cast<UINT>(id());
          dis.itemID = static_cast<UINT>(i);
          dis.itemAction = ODA_DRAWENTIRE;
          dis.itemState = (it.state & LVIS_SELECTED ? ODS_SELECTED : 0) | (focused_ && (it.state & LVIS_FOCUSED) ? ODS_FOCUS : 0) |
                          (enabled() ? 0 : ODS_DISABLED);
          dis.hwndItem = hwnd();
          dis.hDC = dc;
          dis.rcItem = row;
          dis.itemData = static_cast<ULONG_PTR>(it.param);
          // The parent draws the entire row; the continue skips the built-in selection, images,
          // texts, row line and focus rectangle.
          send_draw_item(parent(), hwnd(), dis);
          continue;
        }
        // Selection, state image (check box), small icon, then the texts.
        const RECT sel_r = item_rect(i, (ex_ & LVS_EX_FULLROWSELECT) ? LVIR_BOUNDS : LVIR_LABEL);
        if (sel) fill_sys(dc, sel_r, focused_ ? COLOR_HIGHLIGHT : COLOR_3DFACE);
        const UINT state_img = (it.state & LVIS_STATEIMAGEMASK) >> 12;
        const int indent = it.indent * std::max(icon_width(), 16);
        // State images are numbered from 1, with 0 meaning none, while the image list counts from
        // 0, hence the minus one. A state image list takes precedence over the drawn check box.
        if (state_img && images_[LVSIL_STATE])
          ImageList_Draw(images_[LVSIL_STATE], static_cast<int>(state_img) - 1, dc, indent, row.top, ILD_TRANSPARENT);
        else if (state_img && (ex_ & LVS_EX_CHECKBOXES))
          draw_check(dc, RECT{indent, row.top, indent + 16, row.bottom}, state_img == 2);
        if (images_[LVSIL_SMALL] && it.image >= 0)
          ImageList_Draw(images_[LVSIL_SMALL], it.image, dc, indent + state_width(), row.top, ILD_TRANSPARENT);
        const int ncols = report() ? std::max<int>(1, static_cast<int>(columns().size())) : 1;
        for (int col = 0; col < ncols; ++col) {
          // The first text uses the label rectangle so that it begins after the indent and images;
          // the others fill their cells. Both keep 2 pixels free on each side.
          RECT cell = col == 0 ? item_rect(i, LVIR_LABEL) : cell_rect(i, col);
          cell.left += 2;
          cell.right -= 2;
          const int fmt = report() && col < static_cast<int>(columns().size()) ? columns()[static_cast<size_t>(col)].fmt : 0;
          const UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
          // Highlighted text colour is used just where the highlight bar was filled above: the
          // first column, or all of them with full row selection.
          const bool hi = sel && focused_ && (col == 0 || (ex_ & LVS_EX_FULLROWSELECT));
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, !enabled() ? GetSysColor(COLOR_GRAYTEXT) : hi ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg_);
          const std::u16string t = it.text(col);
          DrawTextW(dc, t.c_str(), -1, &cell, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        if (ex_ & LVS_EX_GRIDLINES) {
          RECT line{row.left, row.bottom - 1, row.right, row.bottom};
          fill_sys(dc, line, COLOR_3DFACE);
        }
        // Drawn after the row's fills and texts, because DrawFocusRect inverts the pixels already
        // there.
        if (focused_ && (it.state & LVIS_FOCUSED)) DrawFocusRect(dc, &sel_r);
      }
      // Column lines come after all rows, so no row's fill covers them, and they run to the bottom
      // of the window below the last item. Each takes the last pixel of its column, x - 1.
      if (ex_ & LVS_EX_GRIDLINES) {
        int x = 0;
        for (const auto& col : columns()) {
          x += col.width;
          RECT line{x - 1, rows_top(), x, c.bottom};
          fill_sys(dc, line, COLOR_3DFACE);
        }
      }
      // The previous font goes back before EndPaint gives up the device context.
      SelectObject(dc, old_font);
    }
    EndPaint(hwnd(), &ps);
  }

  std::vector<Item> items_;
  std::vector<Header::Column> no_columns_;
  HWND header_ = nullptr;
  // Kept to answer WM_GETFONT and never deleted here; it belongs to whoever sent WM_SETFONT.
  HFONT font_ = nullptr;
  // Indexed by the LVSIL_ constants, which is why the image list messages accept 0 to 2.
  HIMAGELIST images_[3] = {nullptr, nullptr, nullptr};
  DWORD ex_ = 0;
  // Index of the first row shown. Scrolling changes this number, and item_rect subtracts it.
  int top_ = 0;
  // Row height settled with the parent for owner-drawn lists; 0 means not measured.
  int measured_ = 0;
  mutable int text_height_ = -1;  // of the font, until WM_SETFONT
  bool focused_ = false;
  COLORREF bk_ = GetSysColor(COLOR_WINDOW);
  COLORREF fg_ = GetSysColor(COLOR_WINDOWTEXT);
};

}  // namespace

ControlClass list_view_class() {
  ControlClass c;
  c.name = WC_LISTVIEWW;
  // Each window of this class gets its own ListView object, handed to the caller as a unique_ptr.
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<ListView>(hwnd); };
  return c;
}

// Registered separately from the list view because ListView::on_create makes its header as an
// ordinary child window by this class name.
ControlClass header_class() {
  ControlClass c;
  c.name = WC_HEADERW;
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<Header>(hwnd); };
  return c;
}

}  // namespace platform::win
