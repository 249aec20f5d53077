// What a window does with a message its procedure leaves to the system.
#include "window_system.h"

#include <platform/gdi.h>

#include <algorithm>
#include <cstring>

namespace platform::win {
namespace {

void set_text(HWND hwnd, LPCWSTR text) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  if (!w) return;
  // A name that is an ordinal (0xFFFF then an id) names a picture, not text.
  if (!text || IS_INTRESOURCE(text) || text[0] == 0xFFFF)
    w->text.clear();
  else
    w->text = text;
}

std::u16string text_of(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w ? w->text : std::u16string();
}

}  // namespace

// Copies text into a WM_GETTEXT buffer of max units: at most max - 1
// characters and a NUL; the result is the count copied.
LRESULT copy_text_out(std::u16string_view text, WPARAM max, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (!out || max == 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(max) - 1);
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace platform::win

using namespace platform::win;

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      set_text(hwnd, cs ? cs->lpszName : nullptr);
      return TRUE;
    }
    case WM_SETTEXT:
      set_text(hwnd, reinterpret_cast<LPCWSTR>(lparam));
      return TRUE;
    case WM_GETTEXT: return copy_text_out(text_of(hwnd), wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_of(hwnd).size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOCLIENTMOVE)) {
        POINT origin{0, 0};
        MapWindowPoints(hwnd, GetAncestor(hwnd, GA_PARENT), &origin, 1);
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
      }
      if (!(pos->flags & SWP_NOCLIENTSIZE)) {
        RECT r{};
        GetClientRect(hwnd, &r);
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(r.right), static_cast<WORD>(r.bottom)));
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
      if (!brush || !wparam) return 0;
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, brush);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_HELP: {
      // A child passes help on to its parent, a top-level window to its owner.
      HWND up = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
      return up ? SendMessageW(up, msg, wparam, lparam) : 1;
    }
    case WM_CONTEXTMENU:
      // A child passes the context menu on to its parent; a top-level window
      // has no menu to show here.
      if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) return SendMessageW(GetParent(hwnd), msg, wparam, lparam);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    default: return 0;
  }
}
