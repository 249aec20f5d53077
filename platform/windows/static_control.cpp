// Statics: text, pictures (bitmap, icon), frames and etched lines, and
// owner-drawn statics. Only a static with SS_NOTIFY answers the mouse.
#include "classic_draw.h"
#include "controls_internal.h"

namespace platform::win {
namespace {

// Keeps at most one picture handle with its type and a flag telling whether the static must delete
// it. Pictures arrive by name at WM_CREATE or WM_SETTEXT through load_picture, or as ready handles
// by STM_SETIMAGE and STM_SETICON. Both ways end in set_image, which settles who owns the old
// handle. The style is read afresh on each message, so a changed style bit counts from the next
// message on.
class StaticControl final : public Control {
 public:
  StaticControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd), instance_(cs.hInstance) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        if (cs && picture()) load_picture(cs->lpszName);
        return 0;
      }
      case WM_SETTEXT: {
        // For a picture static the new text names a resource: it is loaded, not stored, and TRUE
        // comes back whether or not a picture was found.
        if (picture()) {
          load_picture(reinterpret_cast<LPCWSTR>(lparam));
          return TRUE;
        }
        const LRESULT r = default_proc(msg, wparam, lparam);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return r;
      }
      case WM_GETDLGCODE: return DLGC_STATIC;
      // HTTRANSPARENT passes the mouse on to the window beneath, so a label does not swallow
      // clicks meant for what lies under it.
      case WM_NCHITTEST: return (style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
      case WM_LBUTTONDOWN:
        if (style() & SS_NOTIFY) notify_parent(STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (style() & SS_NOTIFY) notify_parent(STN_DBLCLK);
        return 0;
      case WM_ENABLE:
        if (style() & SS_NOTIFY) notify_parent(wparam ? STN_ENABLE : STN_DISABLE);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wparam);
        if (lparam) InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      case STM_SETIMAGE: return set_image(static_cast<UINT>(wparam), reinterpret_cast<HANDLE>(lparam));
      case STM_GETIMAGE: return reinterpret_cast<LRESULT>(wparam == image_type_ ? image_ : nullptr);
      case STM_SETICON: return set_image(IMAGE_ICON, reinterpret_cast<HANDLE>(wparam));
      case STM_GETICON: return reinterpret_cast<LRESULT>(image_type_ == IMAGE_ICON ? image_ : nullptr);
      case WM_PAINT: paint(); return 0;
      case WM_NCDESTROY:
        // Last chance to free a bitmap the static loaded itself; handles set from outside stay
        // with their owner.
        if (owns_image_) DeleteObject(image_);
        return default_proc(msg, wparam, lparam);
      default: return default_proc(msg, wparam, lparam);
    }
  }

  Status user_click() override {
    if (!(style() & SS_NOTIFY)) return Error::win32(ERROR_NOT_SUPPORTED, "script: this static ignores the mouse");
    mouse_click(hwnd(), centre_of(client_of(hwnd())));
    return {};
  }

 private:
  // The type is a number within the mask, not a set of flags, so it must be compared whole.
  DWORD kind() const { return style() & SS_TYPEMASK; }
  bool picture() const { return kind() == SS_ICON || kind() == SS_BITMAP; }

  // A picture's name comes as an ordinal (0xFFFF then the id) or a string.
  void load_picture(LPCWSTR name) {
    if (!name) return;
    LPCWSTR res = name;
    // IS_INTRESOURCE has to be asked first, as such a name is a number and not a pointer to read.
    // The characters 0xFFFF, 101 become resource id 101.
    if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF) res = MAKEINTRESOURCEW(static_cast<WORD>(name[1]));
    if (!IS_INTRESOURCE(res) && !*res) return;
    const PictureSource source = picture_source();
    if (!source) return;
    const UINT type = kind() == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    HANDLE image = source(instance_, res, type);
    // Read before set_image, which clears the flag. A handle of the same type comes back from it
    // and is deleted here, as no caller is there to take it; one of another type set_image has
    // already deleted.
    const bool owned = owns_image_;
    HANDLE old = reinterpret_cast<HANDLE>(set_image(type, image));
    if (owned && old) DeleteObject(old);
    // Icons come shared; a bitmap loaded here is the static's own.
    owns_image_ = image && type == IMAGE_BITMAP;
  }

  // The old image goes back to the caller when it is of the same type. A
  // bitmap the static loaded itself and cannot hand back, it deletes.
  LRESULT set_image(UINT type, HANDLE image) {
    HANDLE old = type == image_type_ ? image_ : nullptr;
    if (owns_image_ && !old && image_) DeleteObject(image_);
    owns_image_ = false;
    image_type_ = type;
    image_ = image;
    InvalidateRect(hwnd(), nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    ask_parent_colours(WM_CTLCOLORSTATIC, dc);
    // The common look goes first, so that an owner-drawn static's parent paints over it, with the
    // colours it has just been asked for.
    draw_static_look(hwnd(), dc, image_, image_type_);
    if (kind() == SS_OWNERDRAW) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = static_cast<UINT>(id());
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = enabled() ? 0 : ODS_DISABLED;
      dis.hwndItem = hwnd();
      dis.hDC = dc;
      dis.rcItem = client_of(hwnd());
      send_draw_item(parent(), hwnd(), dis);
    }
    EndPaint(hwnd(), &ps);
  }

  HINSTANCE instance_;
  HFONT font_ = nullptr;
  HANDLE image_ = nullptr;
  UINT image_type_ = IMAGE_BITMAP;
  bool owns_image_ = false;
};

}  // namespace

ControlClass static_class() {
  ControlClass c;
  c.name = WC_STATICW;
  c.create = [](HWND hwnd, const CREATESTRUCTW& cs) { return std::make_unique<StaticControl>(hwnd, cs); };
  return c;
}

}  // namespace platform::win
