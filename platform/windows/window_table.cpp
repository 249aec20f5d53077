// The process's window table and the facts every other file asks of it.
#include "window_system.h"

#include <atomic>

#include <platform/system.h>
#include <platform/text.h>

namespace platform::win {
namespace {

// The table is built on first use with the desktop already in it. The _locked helpers below call
// this rather than sys(), so they also work while sys() is still inside its call_once; re-entering
// call_once on the same flag would deadlock.
System& raw_system() {
  // Leaked on purpose: windows may still be destroyed from static
  // destructors of other libraries after this file's statics are gone.
  static System* s = [] {
    auto* p = new System;
    auto desktop = std::make_shared<Window>();
    desktop->handle = p->windows.add(desktop);
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->rect = {0, 0, kScreenWidth, kScreenHeight};
    desktop->proc = &DefWindowProcW;
    desktop->text = u"";
    // No parent is set on the desktop. visible_locked and client_origin_locked take a null parent
    // as the end of their walk upwards.
    p->desktop = desktop->handle;
    return p;
  }();
  return *s;
}

}  // namespace

// Adds the one-time class registration to raw_system(). Concurrent first callers wait until it has
// finished, and if it throws, the next call tries again.
System& sys() {
  System& s = raw_system();
  static std::once_flag once;
  std::call_once(once, [&] { register_standard_classes(s); });
  return s;
}

DWORD this_thread() { return GetCurrentThreadId(); }

// The _locked functions do not take sys().mu themselves; they expect the caller to hold it, as
// find() and is_top_level() do.
std::shared_ptr<Window> find_locked(HWND hwnd) { return raw_system().windows.find(hwnd); }

std::shared_ptr<Window> find_locked_or_fail(HWND hwnd) { return raw_system().windows.find_or_fail(hwnd); }

ThreadState& thread_locked(DWORD thread) { return raw_system().threads[thread]; }

// True for direct children of the desktop. The desktop itself does not count.
bool is_top_level_locked(const Window& w) { return w.parent == raw_system().desktop; }

// Climbs until the parent is the desktop, so a button in a panel in a dialog gives the dialog, and
// a top-level window gives itself. An unknown handle, the desktop or a chain with a missing parent
// gives null.
HWND top_level_locked(HWND hwnd) {
  auto w = find_locked(hwnd);
  if (!w || w->handle == raw_system().desktop) return nullptr;
  while (!is_top_level_locked(*w)) {
    auto p = find_locked(w->parent);
    if (!p) return nullptr;
    w = p;
  }
  return w->handle;
}

// WS_VISIBLE must be set on the window and on all its ancestors, the desktop included; one hidden
// parent hides the whole subtree.
bool visible_locked(HWND hwnd) {
  auto w = find_locked(hwnd);
  if (!w) return false;
  for (;;) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent) return true;  // the desktop
    w = find_locked(w->parent);
    if (!w) return false;
  }
}

// A window is not its own descendant: the comparison starts with its parent.
bool is_descendant_locked(HWND ancestor, HWND hwnd) {
  if (!ancestor) return false;
  auto w = find_locked(hwnd);
  while (w && w->parent) {
    if (w->parent == ancestor) return true;
    w = find_locked(w->parent);
  }
  return false;
}

// One border kind applies, the thickest match first, and the edge styles add to it. WS_THICKFRAME
// with WS_CAPTION and WS_EX_CLIENTEDGE gives 4 + 2 = 6 on each side and 6 + 23 = 29 on top.
RECT frame_insets(DWORD style, DWORD ex_style) {
  int border = 0;
  if (style & WS_THICKFRAME)
    border = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    border = GetSystemMetrics(SM_CXBORDER);
  if (ex_style & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
  if (ex_style & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
  RECT r{border, border, border, border};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present; a bare & test
  // would give a caption to windows that just have a border.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
  // Scroll bars are always shown: a list's client width does not depend on
  // how many items it holds.
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

// The result starts at 0,0 and is clamped at zero for windows smaller than their frame. A 200 x
// 100 window with WS_CAPTION has insets 3, 26, 3, 3 and so a 194 x 71 client area.
RECT client_rect_locked(const Window& w) {
  const RECT in = frame_insets(w.style, w.ex_style);
  const LONG width = (w.rect.right - w.rect.left) - in.left - in.right;
  const LONG height = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
  return RECT{0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
}

// A window's rect is relative to its parent's client area, so the origins are summed recursively
// up to the desktop, which sits at 0,0.
POINT client_origin_locked(HWND hwnd) {
  auto w = find_locked(hwnd);
  if (!w || !w->parent) return POINT{0, 0};
  const POINT base = client_origin_locked(w->parent);
  const RECT in = frame_insets(w->style, w->ex_style);
  return POINT{base.x + w->rect.left + in.left, base.y + w->rect.top + in.top};
}

// The returned shared_ptr keeps the Window object alive after the lock is released, even if the
// window leaves the table meanwhile.
std::shared_ptr<Window> find(HWND hwnd) {
  Lock lk(sys().mu);
  return find_locked_or_fail(hwnd);
}

bool is_top_level(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w && is_top_level_locked(*w);
}

bool is_dialog(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w && w->dialog;
}

std::shared_ptr<DialogState> dialog_state(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w ? w->dialog : nullptr;
}

std::u16string class_name_of(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w && w->cls ? w->cls->name : std::u16string();
}

std::vector<HWND> windows_of_class(std::u16string_view class_name) {
  std::vector<HWND> out;
  Lock lk(sys().mu);
  // Windows without a class, such as the desktop, are skipped.
  for (const auto& [hwnd, w] : sys().windows.snapshot())
    if (w->cls && iequals(w->cls->name, class_name)) out.push_back(hwnd);
  return out;
}

// Bits are cleared before they are set, so a bit in both masks ends up set. An unknown handle is
// ignored.
void set_style_bits(HWND hwnd, DWORD set, DWORD clear) {
  Lock lk(sys().mu);
  if (auto w = find_locked(hwnd)) w->style = (w->style & ~clear) | set;
}

}  // namespace platform::win

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return kScreenWidth;
    case SM_CYSCREEN: return kScreenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    default: return 0;
  }
}

// The reverse of client_rect_locked for a window without a menu: a 194 x 71 client area with
// WS_CAPTION grows back to 200 x 100. Sharing frame_insets keeps the two in step.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT in = platform::win::frame_insets(style, ex_style);
  rect->left -= in.left;
  rect->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

namespace platform {

namespace {
// Set while the platform library loads, before the window system starts:
// kept apart from the system's tables.
std::atomic<PictureSource> g_pictures{nullptr};
}  // namespace

// Returns the previous source in the same atomic step, so a caller can restore it later.
PictureSource set_picture_source(PictureSource source) { return g_pictures.exchange(source); }

namespace win {
PictureSource picture_source() { return g_pictures.load(); }
}  // namespace win

}  // namespace platform
