#include <common/ui/owner_draw.h>

#include <platform/messages.h>
#include <platform/resources.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// The window procedures that FullWidthRepaintProc passes messages on to.
struct Subclasses {
  std::mutex mu;
  std::map<HWND, WNDPROC> previous;
};
// An object of the library itself: devproc is unloaded between dialogs, and
// a block allocated for it would outlive the only pointer to it.
Subclasses& subclasses() {
  static Subclasses s;
  return s;
}

}  // namespace

uint64_t GetBitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (GetObjectW(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return 0;
  return (static_cast<uint64_t>(static_cast<uint32_t>(bm.bmHeight)) << 32) | static_cast<uint32_t>(bm.bmWidth);
}

void DrawItemFocusRect(const DRAWITEMSTRUCT* item) {
  if (item) DrawFocusRect(item->hDC, &item->rcItem);
}

void FillItemBackground(const DRAWITEMSTRUCT* item) {
  if (!item) return;
  const bool disabled = (item->itemState & ODS_DISABLED) && item->CtlType != ODT_LISTBOX;
  int colour = 0;
  if (item->itemState & ODS_SELECTED) colour = disabled ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT;
  else colour = disabled ? COLOR_BTNFACE : COLOR_WINDOW;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(colour));
}

bool SubclassFullWidthRepaint(HWND control) {
  if (!control) return false;
  auto& s = subclasses();
  std::lock_guard lk(s.mu);
  if (s.previous.count(control)) return true;
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FullWidthRepaintProc)));
  if (!previous) return false;
  s.previous[control] = previous;
  return true;
}

LRESULT FullWidthRepaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = nullptr;
  {
    auto& s = subclasses();
    std::lock_guard lk(s.mu);
    auto it = s.previous.find(window);
    if (it != s.previous.end()) {
      previous = it->second;
      if (message == WM_NCDESTROY) s.previous.erase(it);
    }
  }
  if (!previous) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_PAINT) {
    RECT update{}, client{};
    if (GetUpdateRect(window, &update, FALSE) && GetClientRect(window, &client)) {
      update.left = client.left;
      update.right = client.right;
      InvalidateRect(window, &update, FALSE);
    }
  }
  return CallWindowProcW(previous, window, message, wparam, lparam);
}

void DrawItemIconText(const DRAWITEMSTRUCT* item, int system_icon, LPCWSTR text) {
  if (!item) return;
  RECT area = item->rcItem;
  const int side = area.bottom - area.top;
  if (system_icon) {
    HICON icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(system_icon)));
    if (icon) DrawIconEx(item->hDC, area.left, area.top, icon, side, side, 0, nullptr, DI_NORMAL);
    area.left += side;
  }
  if (!text) return;
  int colour = COLOR_WINDOWTEXT;
  if (item->itemState & ODS_SELECTED) colour = COLOR_HIGHLIGHTTEXT;
  else if (item->itemState & ODS_DISABLED) colour = COLOR_GRAYTEXT;
  const COLORREF old_colour = SetTextColor(item->hDC, GetSysColor(colour));
  const int old_mode = SetBkMode(item->hDC, TRANSPARENT);
  area.left += 2;
  DrawTextW(item->hDC, text, -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkMode(item->hDC, old_mode);
  SetTextColor(item->hDC, old_colour);
}

void DrawOwnerComboItem(const void*, const DRAWITEMSTRUCT* item) {
  DrawOwnerItem(item, [&] {
    FillItemBackground(item);
    const bool combo = item->CtlType == ODT_COMBOBOX;
    const LRESULT length =
        SendMessageW(item->hwndItem, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item->itemID, 0);
    if (length <= 0) return;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(item->hwndItem, combo ? CB_GETLBTEXT : LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
    DrawItemIconText(item, 0, text.c_str());
  });
}
