// Windows: creation and destruction order, long values, subclassing, relations,
// geometry, focus, enabling, painting and use from other threads.
#include "window_fixture.h"

#include <platform/handles.h>
#include <platform/resources.h>
#include <platform/gdi.h>

#include <array>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <thread>

namespace windows_test {
namespace {

MessageLog* g_log = nullptr;
// The client origin the last WM_MOVE gave.
LPARAM g_moved_to = 0;
// A window to destroy when the next window is activated.
HWND g_destroy_on_activate = nullptr;

std::string name_of(HWND h) {
  WCHAR buf[64];
  GetWindowTextW(h, buf, 64);
  return platform::to_utf8(buf);
}

// Logs the lifecycle messages with the window's text as its name.
LRESULT logging_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_log) {
    switch (msg) {
      case WM_NCCREATE: {
        const LRESULT r = DefWindowProcW(h, msg, wp, lp);
        g_log->add("NCCREATE " + name_of(h));
        return r;
      }
      case WM_CREATE: {
        g_log->add("CREATE " + name_of(h));
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        return cs->lpCreateParams ? -1 : 0;
      }
      case WM_SIZE: g_log->add("SIZE " + name_of(h)); break;
      case WM_MOVE:
        g_log->add("MOVE " + name_of(h));
        g_moved_to = lp;
        break;
      case WM_SHOWWINDOW: g_log->add("SHOWWINDOW " + name_of(h) + " " + std::to_string(wp)); break;
      case WM_PARENTNOTIFY:
        g_log->add("PARENTNOTIFY " + name_of(h) + " " + std::to_string(LOWORD(wp)) + " " +
                   name_of(reinterpret_cast<HWND>(lp)));
        break;
      case WM_DESTROY: g_log->add("DESTROY " + name_of(h)); break;
      case WM_NCDESTROY: g_log->add("NCDESTROY " + name_of(h)); break;
      case WM_SETFOCUS: g_log->add("SETFOCUS " + name_of(h) + " from " + name_of(reinterpret_cast<HWND>(wp))); break;
      case WM_KILLFOCUS:
        g_log->add("KILLFOCUS " + name_of(h) + " to " + name_of(reinterpret_cast<HWND>(wp)) + " focus " +
                   name_of(GetFocus()));
        break;
      case WM_ENABLE: g_log->add("ENABLE " + name_of(h) + " " + std::to_string(wp)); break;
      case WM_PAINT: g_log->add("PAINT " + name_of(h)); break;
      case WM_ACTIVATE:
        // The whole wParam (its high word says minimised) and the other window.
        g_log->add("ACTIVATE " + name_of(h) + " " + std::to_string(wp) +
                   (lp ? " with " + name_of(reinterpret_cast<HWND>(lp)) : std::string()));
        if (LOWORD(wp) != WA_INACTIVE && g_destroy_on_activate)
          DestroyWindow(std::exchange(g_destroy_on_activate, nullptr));
        return 0;
      case WM_STYLECHANGED: g_log->add("STYLECHANGED " + name_of(h)); break;
      case WM_CAPTURECHANGED:
        g_log->add("CAPTURECHANGED " + name_of(h) + " to " + name_of(reinterpret_cast<HWND>(lp)));
        break;
      default: break;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

class Windows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_log = &log_;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = logging_proc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = u"TestLogWindow";
    atom_ = RegisterClassExW(&wc);
    ASSERT_NE(atom_, 0);
  }
  void TearDown() override {
    WindowTest::TearDown();
    EXPECT_TRUE(UnregisterClassW(u"TestLogWindow", nullptr));
    g_log = nullptr;
  }

  HWND top(const char16_t* name, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr) {
    return CreateWindowExW(0, u"TestLogWindow", name, style, 100, 100, 300, 200, owner, nullptr, nullptr, nullptr);
  }
  HWND child(HWND parent, const char16_t* name, int id, DWORD style = WS_VISIBLE, DWORD ex = 0) {
    return CreateWindowExW(ex, u"TestLogWindow", name, WS_CHILD | style, 10, 20, 50, 30, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  // Two shown top-level windows P and Q with a child each, A and B; P is
  // active with the focus in A.
  std::array<HWND, 4> two_windows() {
    HWND p = top(u"P", WS_POPUP);
    HWND q = top(u"Q", WS_POPUP);
    HWND a = child(p, u"A", 1);
    HWND b = child(q, u"B", 2);
    ShowWindow(q, SW_SHOW);
    ShowWindow(p, SW_SHOW);
    SetFocus(a);
    return {p, q, a, b};
  }

  MessageLog log_;
  ATOM atom_ = 0;
};

TEST_F(Windows, CreationSendsTheOsMessagesInOrder) {
  HWND p = top(u"P", WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(p);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"NCCREATE P", "CREATE P", "SIZE P", "MOVE P"}));
  log_.clear();
  HWND c = child(p, u"C", 7);
  ASSERT_TRUE(c);
  // WS_VISIBLE comes with a show at the end, after the parent heard of the child.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"NCCREATE C", "CREATE C", "SIZE C", "MOVE C", "PARENTNOTIFY P 1 C",
                                                  "SHOWWINDOW C 1"}));
  EXPECT_EQ(g_moved_to, MAKELPARAM(10, 20)) << "its client origin in the parent's client area";
  // The parent hears of the child going, while it still has its name,
  // unless the child asked to tell nothing.
  log_.clear();
  DestroyWindow(c);
  DestroyWindow(child(p, u"Q", 8, WS_VISIBLE, WS_EX_NOPARENTNOTIFY));
  EXPECT_EQ(log_.starting("PARENTNOTIFY"), (std::vector<std::string>{"PARENTNOTIFY P 2 C"}));
  DestroyWindow(p);
}

TEST_F(Windows, DestroySendsDestroyTopDownAndNcDestroyBottomUp) {
  HWND p = top(u"P");
  HWND owned = top(u"O", WS_POPUP, p);
  HWND c = child(p, u"C", 1, WS_VISIBLE, WS_EX_NOPARENTNOTIFY);
  HWND g = child(c, u"G", 2, WS_VISIBLE, WS_EX_NOPARENTNOTIFY);
  ASSERT_TRUE(p && owned && c && g);
  log_.clear();
  ASSERT_TRUE(DestroyWindow(p));
  EXPECT_EQ(log_.starting("DESTROY").size() + log_.starting("NCDESTROY").size(), 8u);
  std::vector<std::string> order;
  for (const auto& l : log_.lines)
    if (l.find("DESTROY") != std::string::npos) order.push_back(l);
  // The owned popup goes first, whole; then the tree.
  EXPECT_EQ(order, (std::vector<std::string>{"DESTROY O", "NCDESTROY O", "DESTROY P", "DESTROY C", "DESTROY G",
                                             "NCDESTROY G", "NCDESTROY C", "NCDESTROY P"}));
  for (HWND h : {p, owned, c, g}) EXPECT_FALSE(IsWindow(h));
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(c, GWLP_ID), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(DestroyWindow(p));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Windows, FailedCreationLeavesNoWindow) {
  int marker = 0;
  // The logging procedure answers -1 to WM_CREATE when a creation parameter is given.
  HWND h = CreateWindowExW(0, u"TestLogWindow", u"F", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &marker);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"NCCREATE F", "CREATE F", "DESTROY F", "NCDESTROY F"}));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(CreateWindowExW(0, u"TestLogWindow", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
  // A class with windows cannot go.
  HWND p = top(u"P");
  EXPECT_FALSE(UnregisterClassW(u"TestLogWindow", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(p);
}

TEST_F(Windows, LongValuesAndExtraBytes) {
  HWND p = top(u"P");
  HWND c = child(p, u"C", 1234);
  EXPECT_EQ(GetDlgCtrlID(c), 1234);
  EXPECT_EQ(SetWindowLongPtrW(c, GWLP_ID, 77), 1234);
  EXPECT_EQ(GetDlgItem(p, 77), c);
  EXPECT_EQ(SetWindowLongPtrW(c, GWLP_USERDATA, 0x1234567890), 0);
  EXPECT_EQ(GetWindowLongPtrW(c, GWLP_USERDATA), 0x1234567890);
  EXPECT_EQ(SetWindowLongPtrW(c, 8, -5), 0);
  EXPECT_EQ(GetWindowLongPtrW(c, 8), -5);
  EXPECT_EQ(GetWindowLongW(c, 8), -5);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(c, 9), 0);  // 9 + 8 runs past the 16 extra bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  log_.clear();
  const auto old = static_cast<DWORD>(SetWindowLongPtrW(c, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_BORDER));
  EXPECT_EQ(old, WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"STYLECHANGED C"}));
  EXPECT_EQ(static_cast<HWND>(reinterpret_cast<HWND>(GetWindowLongPtrW(c, GWLP_HWNDPARENT))), p);
  // On a top-level window the same index sets the owner.
  HWND o = top(u"O", WS_POPUP);
  EXPECT_EQ(SetWindowLongPtrW(o, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(p)), 0);
  EXPECT_EQ(GetWindow(o, GW_OWNER), p);
  DestroyWindow(o);
  DestroyWindow(p);
}

// A chain of two subclass procedures in front of the class procedure.
WNDPROC g_prev_outer = nullptr;
WNDPROC g_prev_inner = nullptr;
LRESULT inner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) g_log->add("inner");
  const LRESULT r = CallWindowProcW(g_prev_inner, h, msg, wp, lp);
  return msg == WM_USER + 1 ? r + 10 : r;
}
LRESULT outer_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) g_log->add("outer");
  const LRESULT r = CallWindowProcW(g_prev_outer, h, msg, wp, lp);
  return msg == WM_USER + 1 ? r + 100 : r;
}

TEST_F(Windows, SubclassingChainsAndUnwinds) {
  HWND p = top(u"P");
  g_prev_inner = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(p, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inner_proc)));
  g_prev_outer = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(p, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(outer_proc)));
  EXPECT_EQ(g_prev_inner, &logging_proc);
  EXPECT_EQ(g_prev_outer, &inner_proc);
  EXPECT_EQ(GetClassLongPtrW(p, GCLP_WNDPROC), reinterpret_cast<ULONG_PTR>(&logging_proc));
  log_.clear();
  EXPECT_EQ(SendMessageW(p, WM_USER + 1, 0, 0), 110);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"outer", "inner"}));
  // Taking the outer one off leaves the inner one in place.
  SetWindowLongPtrW(p, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev_outer));
  log_.clear();
  EXPECT_EQ(SendMessageW(p, WM_USER + 1, 0, 0), 10);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"inner"}));
  SetWindowLongPtrW(p, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev_inner));
  EXPECT_EQ(SendMessageW(p, WM_USER + 1, 0, 0), 0);
  DestroyWindow(p);
}

TEST_F(Windows, RelationsAndClassNames) {
  HWND p = top(u"P");
  HWND a = child(p, u"A", 1);
  HWND b = child(p, u"B", 2);
  HWND popup = top(u"Q", WS_POPUP, a);
  HWND overlapped = top(u"R", WS_OVERLAPPED, p);
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(a), p);
  // A popup's parent is its owner, the top-level window above the given one.
  EXPECT_EQ(GetParent(popup), p);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), p);
  EXPECT_EQ(GetParent(overlapped), nullptr);
  EXPECT_EQ(GetAncestor(b, GA_ROOT), p);
  EXPECT_EQ(GetAncestor(p, GA_PARENT), GetDesktopWindow());
  RECT screen{};
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
  EXPECT_TRUE(screen.left == 0 && screen.top == 0 && screen.right == GetSystemMetrics(SM_CXSCREEN) &&
              screen.bottom == GetSystemMetrics(SM_CYSCREEN))
      << "the desktop is the screen";
  HWND edged = child(p, u"E", 9, WS_VISIBLE, WS_EX_CLIENTEDGE);
  RECT inside{};
  ASSERT_TRUE(GetClientRect(edged, &inside));
  EXPECT_EQ(inside.right, 50 - 2 * GetSystemMetrics(SM_CXEDGE)) << "a client edge is taken from the client area";
  EXPECT_TRUE(IsChild(p, a));
  EXPECT_FALSE(IsChild(p, popup));
  EXPECT_EQ(FindWindowExW(p, nullptr, nullptr, u"b"), b);
  EXPECT_EQ(FindWindowExW(p, a, u"testlogwindow", nullptr), b);
  EXPECT_EQ(FindWindowExW(p, nullptr, u"Button", nullptr), nullptr);
  // With no parent the enumeration walks the top-level windows, and stops
  // when the procedure says so.
  std::vector<HWND> seen;
  auto collect = [](HWND h, LPARAM lp) {
    auto* v = reinterpret_cast<std::vector<HWND>*>(lp);
    v->push_back(h);
    return v->size() < 2 ? TRUE : FALSE;
  };
  EXPECT_FALSE(EnumChildWindows(p, collect, reinterpret_cast<LPARAM>(&seen)));
  EXPECT_EQ(seen, (std::vector<HWND>{a, b}));
  seen.clear();
  auto collect_all = [](HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
  };
  EXPECT_TRUE(EnumChildWindows(nullptr, collect_all, reinterpret_cast<LPARAM>(&seen)));
  for (HWND h : {p, popup, overlapped}) EXPECT_NE(std::find(seen.begin(), seen.end(), h), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), a), seen.end()) << "a child is no top-level window";
  WCHAR name[8];
  EXPECT_EQ(GetClassNameW(a, name, 8), 7);
  EXPECT_EQ(std::u16string(name), u"TestLog");
  EXPECT_EQ(GetClassLongPtrW(a, GCW_ATOM), atom_);
  DestroyWindow(overlapped);
  DestroyWindow(p);
  EXPECT_FALSE(IsWindow(popup));
}

// A class name is taken once per module; another module may take it for its
// own, unless a global or system class holds it for every module.
TEST(Classes, ANameIsTakenOncePerModuleUnlessGlobal) {
  static int module_a = 0, module_b = 0;
  const auto a = reinterpret_cast<HINSTANCE>(&module_a);
  const auto b = reinterpret_cast<HINSTANCE>(&module_b);
  auto reg = [](const char16_t* name, HINSTANCE module, WNDPROC proc, UINT style = 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.lpszClassName = name;
    SetLastError(0);
    return RegisterClassExW(&wc);
  };
  const WNDPROC proc_a = DefWindowProcW;
  const WNDPROC proc_b = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); };

  ASSERT_NE(reg(u"ScopedClass", a, proc_a), 0);
  EXPECT_EQ(reg(u"scopedclass", a, proc_b), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  ASSERT_NE(reg(u"ScopedClass", b, proc_b), 0);
  WNDCLASSEXW got{};
  got.cbSize = sizeof got;
  ASSERT_TRUE(GetClassInfoExW(b, u"ScopedClass", &got));
  EXPECT_EQ(got.lpfnWndProc, proc_b);
  ASSERT_TRUE(GetClassInfoExW(a, u"ScopedClass", &got));
  EXPECT_EQ(got.lpfnWndProc, proc_a);

  ASSERT_NE(reg(u"GlobalClass", a, proc_a, CS_GLOBALCLASS), 0);
  EXPECT_EQ(reg(u"GlobalClass", b, proc_b), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  EXPECT_EQ(reg(u"Button", b, proc_b), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  EXPECT_TRUE(UnregisterClassW(u"ScopedClass", a));
  EXPECT_TRUE(UnregisterClassW(u"ScopedClass", b));
  EXPECT_TRUE(UnregisterClassW(u"GlobalClass", a));
}

// A class reads back as it was registered, through GetClassInfoExW and
// through a window of it; its extra bytes start at zero.
TEST(Classes, AClassReadsBackAsRegistered) {
  static int module = 0;
  const auto instance = reinterpret_cast<HINSTANCE>(&module);
  const auto icon = reinterpret_cast<HICON>(0x5A10);
  const auto cursor = reinterpret_cast<HCURSOR>(0x5A20);
  const auto brush = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbClsExtra = 16;
  wc.cbWndExtra = 8;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = brush;
  wc.lpszMenuName = u"MainMenu";
  wc.lpszClassName = u"TestFullClass";
  const ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  WNDCLASSEXW got{};
  got.cbSize = sizeof got;
  ASSERT_EQ(GetClassInfoExW(instance, u"testfullclass", &got), atom);
  EXPECT_EQ(got.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(got.lpfnWndProc, &DefWindowProcW);
  EXPECT_EQ(got.cbClsExtra, 16);
  EXPECT_EQ(got.cbWndExtra, 8);
  EXPECT_EQ(got.hInstance, instance);
  EXPECT_EQ(got.hIcon, icon);
  EXPECT_EQ(got.hCursor, cursor);
  EXPECT_EQ(got.hbrBackground, brush);
  EXPECT_EQ(std::u16string(got.lpszMenuName), u"MainMenu");
  EXPECT_EQ(std::u16string(got.lpszClassName), u"TestFullClass");

  HWND w = CreateWindowExW(0, u"TestFullClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  ASSERT_TRUE(w);
  const struct {
    int index;
    ULONG_PTR want;
  } longs[] = {
      {GCL_STYLE, CS_DBLCLKS},
      {GCL_CBCLSEXTRA, 16},
      {GCL_CBWNDEXTRA, 8},
      {GCLP_HMODULE, reinterpret_cast<ULONG_PTR>(instance)},
      {GCLP_HICON, reinterpret_cast<ULONG_PTR>(icon)},
      {GCLP_HCURSOR, reinterpret_cast<ULONG_PTR>(cursor)},
      {GCLP_HBRBACKGROUND, reinterpret_cast<ULONG_PTR>(brush)},
      {GCW_ATOM, atom},
      {0, 0},  // the extra bytes, zero until set
      {8, 0},
  };
  for (const auto& l : longs) EXPECT_EQ(GetClassLongPtrW(w, l.index), l.want) << l.index;
  SetLastError(0);
  EXPECT_EQ(GetClassLongPtrW(w, 9), 0u);  // 9 + 8 runs past the 16 extra bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(u"TestFullClass", instance));
}

// A registration without a usable name or procedure is refused, and a
// lookup without a place for the answer or of a class nobody registered
// fails, each saying why.
TEST(Classes, BadRegistrationsAndLookupsAreRefused) {
  auto ex = [](LPCWSTR name, WNDPROC proc, UINT size = sizeof(WNDCLASSEXW)) {
    WNDCLASSEXW wc{};
    wc.cbSize = size;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return wc;
  };
  const WNDCLASSEXW rows[] = {
      ex(nullptr, DefWindowProcW),
      ex(u"", DefWindowProcW),
      ex(MAKEINTRESOURCEW(0xC123), DefWindowProcW),
      ex(u"TestBadClass", nullptr),
      ex(u"TestBadClass", DefWindowProcW, sizeof(WNDCLASSEXW) - 8),
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    SetLastError(0);
    EXPECT_EQ(RegisterClassExW(&rows[i]), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  SetLastError(0);
  EXPECT_EQ(RegisterClassExW(nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_EQ(RegisterClassW(nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  WNDCLASSEXW got{};
  got.cbSize = sizeof got;
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"TestBadClass", &got)) << "nothing was registered";
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  SetLastError(0);
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"Button", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A class name asked for without room for it.
  HWND w = CreateWindowExW(0, u"Button", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  WCHAR name[4] = u"abc";
  SetLastError(0);
  EXPECT_EQ(GetClassNameW(w, name, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(name), u"abc");
  DestroyWindow(w);
}

// What the factory of the test's control class does for the next window.
enum class Factory { Make, Refuse, RunOutOfMemory };
Factory g_factory = Factory::Make;
bool g_swatch_gone = false;

class Swatch final : public platform::Control {
 public:
  using Control::Control;
  ~Swatch() override { g_swatch_gone = true; }
  LRESULT on_message(UINT msg, WPARAM wp, LPARAM lp) override { return msg == WM_USER ? 42 : default_proc(msg, wp, lp); }
};

// A control class the platform's users register (the driver's own
// controls) is a system class: its windows come from any module, carry the
// object its factory made until they are gone, and take the class's cursor
// and background. A factory that makes nothing or runs out of memory fails
// the creation; a class without a name or a factory, or with a name taken,
// is refused.
TEST(Classes, ControlClassesCarryTheirObjectForEveryModule) {
  static int module = 0;
  const auto instance = reinterpret_cast<HINSTANCE>(&module);
  const auto brush = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_INFOBK + 1));
  platform::ControlClass cls;
  cls.name = u"TestSwatch";
  cls.class_style = 0;  // not a global class: only being the system's makes it reach every module
  cls.cursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.background = brush;
  cls.create = [](HWND h, const CREATESTRUCTW&) -> std::unique_ptr<platform::Control> {
    if (g_factory == Factory::Refuse) return nullptr;
    if (g_factory == Factory::RunOutOfMemory) throw std::bad_alloc();
    return std::make_unique<Swatch>(h);
  };
  const ATOM atom = platform::register_control_class(cls);
  ASSERT_NE(atom, 0);

  g_factory = Factory::Make;
  g_swatch_gone = false;
  HWND w = CreateWindowExW(0, u"testswatch", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 42);
  EXPECT_TRUE(platform::control_as<Swatch>(w));
  EXPECT_EQ(GetClassLongPtrW(w, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(cls.cursor));
  EXPECT_EQ(GetClassLongPtrW(w, GCLP_HBRBACKGROUND), reinterpret_cast<ULONG_PTR>(brush));
  DestroyWindow(w);
  EXPECT_TRUE(g_swatch_gone) << "the object goes with its window";

  const struct {
    Factory factory;
    DWORD error;
  } failing[] = {{Factory::Refuse, 0}, {Factory::RunOutOfMemory, ERROR_NOT_ENOUGH_MEMORY}};
  for (const auto& f : failing) {
    g_factory = f.factory;
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"TestSwatch", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    if (f.error) EXPECT_EQ(GetLastError(), f.error);
  }
  g_factory = Factory::Make;

  // A module cannot take the name for a class of its own.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = u"TestSwatch";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  EXPECT_EQ(platform::register_control_class(cls), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  platform::ControlClass unnamed = cls, unmade = cls;
  unnamed.name.clear();
  unmade.name = u"TestUnmade";
  unmade.create = nullptr;
  for (const auto* bad : {&unnamed, &unmade}) {
    SetLastError(0);
    EXPECT_EQ(platform::register_control_class(*bad), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// WM_GETTEXT fills at most the units it is given, the last one a NUL, and
// writes nothing into a buffer of none or a missing one.
TEST_F(Windows, TextIsCutToTheBufferGiven) {
  HWND p = top(u"Hello");
  char16_t buf[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(SendMessageW(p, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
  EXPECT_EQ(std::u16string_view(buf, 4), u"xxxx");
  EXPECT_EQ(SendMessageW(p, WM_GETTEXT, 4, 0), 0);
  EXPECT_EQ(SendMessageW(p, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_EQ(std::u16string_view(buf, 4), std::u16string_view(u"Hel\0", 4));
  EXPECT_EQ(SendMessageW(p, WM_GETTEXTLENGTH, 0, 0), 5);
  DestroyWindow(p);
}

TEST_F(Windows, GeometryFollowsFramesAndParents) {
  HWND p = top(u"P", WS_POPUP | WS_CAPTION | WS_BORDER);
  RECT r;
  ASSERT_TRUE(GetWindowRect(p, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 300);
  ASSERT_TRUE(GetClientRect(p, &r));
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  EXPECT_EQ(r.right, 300 - 2 * frame);
  EXPECT_EQ(r.bottom, 200 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
  RECT adjusted{0, 0, r.right, r.bottom};
  AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 300);

  // WM_MOVE gives the client area's origin: on the screen for a top-level
  // window, in the parent's client area for a child.
  ASSERT_TRUE(MoveWindow(p, 120, 90, 300, 200, TRUE));
  EXPECT_EQ(GET_X_LPARAM(g_moved_to), 120 + frame);
  EXPECT_EQ(GET_Y_LPARAM(g_moved_to), 90 + frame + GetSystemMetrics(SM_CYCAPTION));
  ASSERT_TRUE(MoveWindow(p, 100, 100, 300, 200, TRUE));

  HWND c = child(p, u"C", 1, WS_VISIBLE | WS_BORDER);
  ASSERT_TRUE(MoveWindow(c, 30, 40, 60, 50, TRUE));
  EXPECT_EQ(GET_X_LPARAM(g_moved_to), 31);
  EXPECT_EQ(GET_Y_LPARAM(g_moved_to), 41);
  ASSERT_TRUE(GetWindowRect(c, &r));
  EXPECT_EQ(r.left, 100 + frame + 30);
  EXPECT_EQ(r.top, 100 + frame + GetSystemMetrics(SM_CYCAPTION) + 40);
  POINT pt{0, 0};
  MapWindowPoints(c, p, &pt, 1);
  EXPECT_EQ(pt.x, 31);  // 30 and the child's own border
  EXPECT_EQ(pt.y, 41);
  POINT s{r.left + 1, r.top + 1};
  ASSERT_TRUE(ScreenToClient(c, &s));
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  DestroyWindow(p);
}

TEST_F(Windows, VisibilityEnablingAndFocus) {
  HWND p = top(u"P", WS_POPUP);
  HWND a = child(p, u"A", 1);
  HWND b = child(p, u"B", 2);
  EXPECT_FALSE(IsWindowVisible(a));  // the parent is hidden
  log_.clear();
  EXPECT_FALSE(ShowWindow(p, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_EQ(GetActiveWindow(), p);
  EXPECT_EQ(log_.starting("ACTIVATE"), (std::vector<std::string>{"ACTIVATE P 1"}));

  log_.clear();
  SetFocus(a);
  SetFocus(b);
  // GetFocus answers the new window while the old one hears WM_KILLFOCUS.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"SETFOCUS A from ", "KILLFOCUS A to B focus B", "SETFOCUS B from A"}));
  log_.clear();
  EXPECT_FALSE(EnableWindow(b, FALSE));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"KILLFOCUS B to  focus ", "ENABLE B 0"}));
  EXPECT_EQ(SetFocus(b), nullptr);  // a disabled window takes no focus
  EXPECT_TRUE(EnableWindow(b, TRUE));
  EXPECT_TRUE(IsWindowEnabled(b));
  DestroyWindow(p);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

// Activation leaves the active window, telling it where it went, before the
// next one hears where it came from; the focus does not stay behind in the
// window left. Activating the active window again tells nobody anything.
TEST_F(Windows, ActivationMovesFromWindowToWindow) {
  const auto [p, q, a, b] = two_windows();
  ASSERT_EQ(GetActiveWindow(), p);
  log_.clear();
  EXPECT_EQ(SetActiveWindow(b), p) << "a child stands for its top-level window";
  EXPECT_EQ(GetActiveWindow(), q);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"ACTIVATE P 0 with Q", "KILLFOCUS A to  focus ", "ACTIVATE Q 1 with P"}));
  log_.clear();
  EXPECT_EQ(SetActiveWindow(q), q);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_TRUE(SetForegroundWindow(a));
  EXPECT_EQ(GetForegroundWindow(), p);
  DestroyWindow(q);
  DestroyWindow(p);
}

// A window that hides hands activation to its owner when the owner can take
// it, else to another visible, enabled window; hiding an inactive window
// moves nothing.
TEST_F(Windows, HidingTheActiveWindowActivatesItsOwnerOrAnother) {
  HWND o = top(u"O", WS_POPUP);
  HWND x = top(u"X", WS_POPUP, o);
  HWND p = top(u"P", WS_POPUP, o);
  for (HWND h : {o, x, p}) ShowWindow(h, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), p);
  ShowWindow(p, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), o) << "the owner";
  ShowWindow(p, SW_SHOW);
  EnableWindow(o, FALSE);
  ShowWindow(p, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), x) << "a disabled owner is passed over";
  EnableWindow(o, TRUE);
  ShowWindow(p, SW_SHOW);
  ShowWindow(x, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), p) << "hiding an inactive window";
  for (HWND h : {p, x, o}) DestroyWindow(h);
}

// SetFocus activates the window's top-level window first, and refuses a
// disabled window or one inside a disabled parent, leaving the focus where
// it was. EnableWindow answers whether the window was disabled, and a call
// that changes nothing tells nothing.
TEST_F(Windows, FocusActivatesItsTopLevelWindowAndSkipsDisabledOnes) {
  HWND p = top(u"P", WS_POPUP);
  HWND q = top(u"Q", WS_POPUP);
  HWND a = child(p, u"A", 1);
  HWND inner = child(p, u"Inner", 2);
  HWND deep = child(inner, u"Deep", 3);
  HWND b = child(q, u"B", 4);
  ShowWindow(p, SW_SHOW);
  ShowWindow(q, SW_SHOW);
  SetFocus(a);
  ASSERT_EQ(GetActiveWindow(), p);
  SetFocus(b);
  EXPECT_EQ(GetActiveWindow(), q);
  EXPECT_EQ(GetFocus(), b);
  SetFocus(a);
  log_.clear();
  EXPECT_FALSE(EnableWindow(inner, TRUE)) << "it was enabled";
  EXPECT_TRUE(log_.starting("ENABLE").empty());
  EXPECT_FALSE(EnableWindow(inner, FALSE));
  EXPECT_TRUE(EnableWindow(inner, FALSE)) << "it was disabled";
  EXPECT_EQ(log_.starting("ENABLE"), (std::vector<std::string>{"ENABLE Inner 0"}));
  for (HWND refused : {inner, deep}) {
    EXPECT_EQ(SetFocus(refused), nullptr);
    EXPECT_EQ(GetFocus(), a) << name_of(refused);
  }
  EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(0x7FFF0)));
  DestroyWindow(q);
  DestroyWindow(p);
}

// A window that goes while its top-level window is activated for it takes
// no focus: GetFocus never answers a window that is gone.
TEST_F(Windows, AWindowGoneDuringItsActivationTakesNoFocus) {
  const auto [p, q, a, b] = two_windows();
  g_destroy_on_activate = b;
  SetFocus(b);
  ASSERT_FALSE(IsWindow(b));
  EXPECT_EQ(GetActiveWindow(), q);
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(q);
  DestroyWindow(p);
}

// The window losing the capture hears whom it went to; taking it again
// tells nothing.
TEST_F(Windows, CaptureChangesAreToldToTheWindowLosingIt) {
  HWND p = top(u"P", WS_POPUP);
  HWND a = child(p, u"A", 1);
  HWND b = child(p, u"B", 2);
  log_.clear();
  SetCapture(a);
  EXPECT_EQ(SetCapture(a), a);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(log_.starting("CAPTURECHANGED"),
            (std::vector<std::string>{"CAPTURECHANGED A to B", "CAPTURECHANGED B to "}));
  SetCapture(b);
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window lets go of the capture";
  DestroyWindow(p);
}

TEST_F(Windows, PaintComesFromThePumpForVisibleInvalidWindows) {
  HWND p = top(u"P", WS_POPUP);
  HWND c = child(p, u"C", 1);
  platform::pump_messages();
  log_.clear();
  InvalidateRect(p, nullptr, TRUE);
  platform::pump_messages();
  EXPECT_TRUE(log_.lines.empty()) << "a hidden window does not paint";
  ShowWindow(p, SW_SHOWNA);
  platform::pump_messages();
  // The parent paints before the child it passed the invalid area to.
  EXPECT_EQ(log_.starting("PAINT"), (std::vector<std::string>{"PAINT P", "PAINT C"}));
  log_.clear();
  platform::pump_messages();
  EXPECT_TRUE(log_.starting("PAINT").empty());
  RECT r;
  EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
  // The invalid area reaches the children it covers, in their own
  // coordinates (the child lies at 10,20 and is 50 by 30).
  const struct {
    const char* name;
    RECT area;
    bool child_invalid;
    RECT child_area;
  } areas[] = {
      {"over the child's lower right part", {40, 30, 200, 150}, true, {30, 10, 50, 30}},
      {"beside the child", {70, 0, 200, 150}, false, {}},
  };
  for (const auto& a : areas) {
    SCOPED_TRACE(a.name);
    InvalidateRect(p, &a.area, FALSE);
    r = {};
    EXPECT_EQ(GetUpdateRect(c, &r, FALSE) != FALSE, a.child_invalid);
    if (a.child_invalid) EXPECT_TRUE(EqualRect(&r, &a.child_area)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    log_.clear();
    platform::pump_messages();
    const std::vector<std::string> painted =
        a.child_invalid ? std::vector<std::string>{"PAINT P", "PAINT C"} : std::vector<std::string>{"PAINT P"};
    EXPECT_EQ(log_.starting("PAINT"), painted);
  }
  // A parent that clips its children keeps its invalid area to itself.
  SetWindowLongPtrW(p, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  log_.clear();
  InvalidateRect(p, nullptr, FALSE);
  platform::pump_messages();
  EXPECT_EQ(log_.starting("PAINT"), (std::vector<std::string>{"PAINT P"}));
  DestroyWindow(p);
}

// The z-order of siblings follows where SetWindowPos puts a window: first,
// last or after a given sibling, and nowhere new with SWP_NOZORDER.
TEST_F(Windows, SiblingsStackWhereSetWindowPosPutsThem) {
  HWND p = top(u"P", WS_POPUP);
  HWND a = child(p, u"A", 1);
  HWND b = child(p, u"B", 2);
  HWND c = child(p, u"C", 3);
  auto order = [&] {
    std::string s;
    for (HWND h = GetWindow(p, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) s += name_of(h);
    return s;
  };
  ASSERT_EQ(order(), "ABC");
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  const struct {
    const char* name;
    HWND window;
    HWND after;
    UINT flags;
    std::string want;
  } rows[] = {
      {"after a sibling", c, a, keep, "ACB"},
      {"to the bottom", a, HWND_BOTTOM, keep, "CBA"},
      {"to the top", b, HWND_TOP, keep, "BCA"},
      {"after the last sibling", b, a, keep, "CAB"},
      {"kept where it is", c, HWND_BOTTOM, keep | SWP_NOZORDER, "CAB"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(SetWindowPos(r.window, r.after, 0, 0, 0, 0, r.flags));
    EXPECT_EQ(order(), r.want);
  }
  DestroyWindow(p);
}

// A window that moves, grows or shrinks, shows or changes its frame paints
// again, and the place it left in its parent repaints; SWP_NOREDRAW and a
// call that changes nothing paint nothing. Only SWP_SHOWWINDOW shows a window.
TEST_F(Windows, MovingSizingAndShowingRepaintWhatChanged) {
  // The parent clips its children: each paints only for its own reasons.
  HWND p = top(u"P", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND c = child(p, u"C", 1);  // at 10,20, 50 by 30
  HWND h = child(p, u"H", 2, 0);
  ASSERT_TRUE(SetWindowPos(h, nullptr, 100, 60, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_FALSE(IsWindowVisible(h)) << "moving a hidden window";
  platform::pump_messages();
  const UINT still = SWP_NOZORDER | SWP_NOACTIVATE, in_place = still | SWP_NOMOVE | SWP_NOSIZE;
  const struct {
    const char* name;
    HWND window;
    RECT to;  // left, top, width, height
    UINT flags;
    bool visible;
    std::optional<RECT> parent_area;  // what the parent must repaint, if anything
    std::vector<std::string> painted;
  } rows[] = {
      {"moved", c, {15, 20, 50, 30}, still, true, RECT{10, 20, 60, 50}, {"PAINT P", "PAINT C"}},
      {"narrowed", c, {15, 20, 40, 30}, still, true, RECT{15, 20, 65, 50}, {"PAINT P", "PAINT C"}},
      {"moved without redraw", c, {20, 20, 40, 30}, still | SWP_NOREDRAW, true, std::nullopt, {}},
      {"nothing changed", c, {}, in_place, true, std::nullopt, {}},
      {"frame changed", c, {}, in_place | SWP_FRAMECHANGED, true, std::nullopt, {"PAINT C"}},
      {"shown", h, {}, in_place | SWP_SHOWWINDOW, true, std::nullopt, {"PAINT H"}},
      {"hidden", c, {}, in_place | SWP_HIDEWINDOW, false, RECT{20, 20, 60, 50}, {"PAINT P"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    ASSERT_TRUE(SetWindowPos(r.window, nullptr, r.to.left, r.to.top, r.to.right, r.to.bottom, r.flags));
    EXPECT_EQ(IsWindowVisible(r.window) != FALSE, r.visible);
    RECT u{};
    EXPECT_EQ(GetUpdateRect(p, &u, FALSE) != FALSE, r.parent_area.has_value());
    if (r.parent_area) EXPECT_TRUE(EqualRect(&u, &*r.parent_area)) << u.left << "," << u.top << " " << u.right << "," << u.bottom;
    platform::pump_messages();
    EXPECT_EQ(log_.starting("PAINT"), r.painted);
  }
  // A size below zero is none.
  ASSERT_TRUE(MoveWindow(h, 5, 5, -10, -1, FALSE));
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
  DestroyWindow(p);
}

// Calls on a window that is gone, or on the desktop where it cannot move,
// fail with ERROR_INVALID_WINDOW_HANDLE and change nothing they were given.
TEST_F(Windows, CallsOnAGoneWindowFailAndChangeNothing) {
  HWND p = top(u"P", WS_POPUP | WS_VISIBLE);
  HWND gone = child(p, u"G", 1);
  DestroyWindow(gone);
  platform::pump_messages();
  RECT rect{1, 2, 3, 4};
  POINT pt{5, 6};
  const struct {
    const char* name;
    std::function<BOOL()> call;
    bool says_why = true;  // sets ERROR_INVALID_WINDOW_HANDLE
  } rows[] = {
      {"InvalidateRect", [&] { return InvalidateRect(gone, nullptr, TRUE); }},
      {"ValidateRect", [&] { return ValidateRect(gone, nullptr); }},
      {"GetUpdateRect", [&] { return GetUpdateRect(gone, &rect, FALSE); }},
      {"UpdateWindow", [&] { return UpdateWindow(gone); }},
      {"SetWindowPos", [&] { return SetWindowPos(gone, nullptr, 1, 1, 1, 1, SWP_NOMOVE | SWP_NOSIZE); }},
      {"SetWindowPos on the desktop", [&] { return SetWindowPos(GetDesktopWindow(), nullptr, 1, 1, 1, 1, 0); }},
      {"GetWindowRect", [&] { return GetWindowRect(gone, &rect); }},
      {"GetClientRect", [&] { return GetClientRect(gone, &rect); }},
      {"GetWindowLongW", [&] { return GetWindowLongW(gone, 0) != 0 ? TRUE : FALSE; }},
      {"IsWindowVisible", [&] { return IsWindowVisible(gone); }, false},
      {"GetWindowTextW", [&] { WCHAR text[4]; return GetWindowTextW(gone, text, 4) != 0 ? TRUE : FALSE; }},
      {"GetWindowTextLengthW", [&] { return GetWindowTextLengthW(gone) != 0 ? TRUE : FALSE; }},
      {"EnableWindow", [&] { return EnableWindow(gone, FALSE); }},
      {"MapWindowPoints from it", [&] { return MapWindowPoints(gone, p, &pt, 1) != 0 ? TRUE : FALSE; }},
      {"MapWindowPoints to it", [&] { return MapWindowPoints(p, gone, &pt, 1) != 0 ? TRUE : FALSE; }},
      {"ClientToScreen", [&] { return ClientToScreen(gone, &pt); }, false},
      {"ScreenToClient", [&] { return ScreenToClient(gone, &pt); }, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetLastError(0);
    EXPECT_FALSE(r.call());
    if (r.says_why) EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(rect.left == 1 && rect.top == 2 && rect.right == 3 && rect.bottom == 4);
    EXPECT_TRUE(pt.x == 5 && pt.y == 6);
  }
  log_.clear();
  platform::pump_messages();
  EXPECT_TRUE(log_.starting("PAINT").empty());
  DestroyWindow(p);
}

TEST_F(Windows, ScrollBarsKeepTheirPageAndPositionInRange) {
  HWND p = top(u"P", WS_POPUP | WS_HSCROLL | WS_VSCROLL);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 30, 95, 0};
  // With a page of 30 the last position that shows a whole page is 70.
  EXPECT_EQ(SetScrollInfo(p, SB_HORZ, &si, TRUE), 70);
  si = SCROLLINFO{sizeof si, SIF_PAGE, 0, 0, 500, 0, 0};
  EXPECT_EQ(SetScrollInfo(p, SB_HORZ, &si, FALSE), 0);
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(p, SB_HORZ, &got));
  EXPECT_EQ(got.nPage, 100u);  // no bigger than the range
  EXPECT_EQ(got.nPos, 0);
  EXPECT_EQ(SetScrollPos(p, SB_VERT, 150, FALSE), 0);
  EXPECT_EQ(GetScrollPos(p, SB_VERT), 100);  // the default range is 0 to 100
  ASSERT_TRUE(SetScrollRange(p, SB_VERT, 10, 20, FALSE));
  EXPECT_EQ(GetScrollPos(p, SB_VERT), 20);  // pulled into the new range
  int lo = 0, hi = 0;
  ASSERT_TRUE(GetScrollRange(p, SB_VERT, &lo, &hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  EXPECT_FALSE(GetScrollInfo(p, SB_CTL, &got));
  // A record of another size is refused and changes nothing.
  SCROLLINFO wrong{sizeof wrong - 4, SIF_POS, 0, 0, 0, 15, 0};
  EXPECT_EQ(SetScrollInfo(p, SB_VERT, &wrong, FALSE), 0);
  EXPECT_EQ(GetScrollPos(p, SB_VERT), 20);
  EXPECT_FALSE(GetScrollInfo(p, SB_VERT, &wrong));
  EXPECT_EQ(SetScrollInfo(p, SB_VERT, nullptr, FALSE), 0);
  EXPECT_FALSE(GetScrollInfo(p, SB_VERT, nullptr));
  DestroyWindow(p);
}

// Scroll bar calls for a bar a window does not have (or with a record of
// the wrong size) fail, change nothing and say why.
TEST_F(Windows, ScrollBarCallsThatCannotBeMetSayWhy) {
  HWND p = top(u"P", WS_POPUP | WS_VSCROLL);
  SetScrollPos(p, SB_VERT, 5, FALSE);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 9, 0};
  SCROLLINFO wrong{sizeof wrong - 4, SIF_POS, 0, 0, 0, 9, 0};
  const struct {
    const char* name;
    std::function<LRESULT()> call;
  } rows[] = {
      {"SetScrollInfo of SB_CTL", [&] { return static_cast<LRESULT>(SetScrollInfo(p, SB_CTL, &si, FALSE)); }},
      {"SetScrollInfo of the wrong size", [&] { return static_cast<LRESULT>(SetScrollInfo(p, SB_VERT, &wrong, FALSE)); }},
      {"GetScrollInfo of the wrong size", [&] { return static_cast<LRESULT>(GetScrollInfo(p, SB_VERT, &wrong)); }},
      {"SetScrollRange of SB_CTL", [&] { return static_cast<LRESULT>(SetScrollRange(p, SB_CTL, 0, 9, FALSE)); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetLastError(0);
    EXPECT_EQ(r.call(), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetScrollPos(p, SB_VERT), 5);
  }
  DestroyWindow(p);
  SetLastError(0);
  EXPECT_FALSE(SetScrollRange(p, SB_VERT, 0, 9, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// Outside a drag the tracking position is the position, as settled.
TEST_F(Windows, ScrollTrackPositionFollowsThePosition) {
  HWND p = top(u"P", WS_POPUP | WS_VSCROLL);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
  SetScrollInfo(p, SB_VERT, &si, FALSE);
  SCROLLINFO got{sizeof got, SIF_TRACKPOS, 0, 0, 0, 0, -1};
  ASSERT_TRUE(GetScrollInfo(p, SB_VERT, &got));
  EXPECT_EQ(got.nTrackPos, 90);
  SetScrollPos(p, SB_VERT, 7, FALSE);
  ASSERT_TRUE(GetScrollInfo(p, SB_VERT, &got));
  EXPECT_EQ(got.nTrackPos, 7);
  DestroyWindow(p);
}

// A window that logs what painting gives it: the area and whether the
// background was already erased, and each WM_ERASEBKGND.
struct PaintLog {
  MessageLog log;
  bool paints = true;                    // false: answers WM_PAINT without BeginPaint
  std::optional<LRESULT> erase_answer;  // what WM_ERASEBKGND answers; none: the default procedure's
};
PaintLog* g_paint = nullptr;

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

LRESULT paint_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_paint && msg == WM_ERASEBKGND) {
    g_paint->log.add("ERASE " + name_of(h));
    if (g_paint->erase_answer) return *g_paint->erase_answer;
  }
  if (g_paint && msg == WM_PAINT) {
    if (!g_paint->paints) {
      g_paint->log.add("PAINT " + name_of(h) + " unpainted");
      return 0;
    }
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    g_paint->log.add("PAINT " + name_of(h) + " " + rect_text(ps.rcPaint) + " fErase " + std::to_string(ps.fErase));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Visible borderless popups of 100 by 80, of a class without a background
// brush, that log their painting.
class Painting : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_paint = &paint_;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = paint_proc;
    wc.lpszClassName = u"TestPaintWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
  }
  void TearDown() override {
    for (HWND h : windows_)
      if (IsWindow(h)) DestroyWindow(h);
    WindowTest::TearDown();
    UnregisterClassW(u"TestPaintWindow", nullptr);
    g_paint = nullptr;
  }
  HWND open(const char16_t* name) {
    HWND h = CreateWindowExW(0, u"TestPaintWindow", name, WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                             nullptr, nullptr);
    EXPECT_TRUE(h);
    windows_.push_back(h);
    platform::pump_messages();
    return h;
  }
  // What the pump has the windows paint now.
  std::vector<std::string> painted() {
    paint_.log.clear();
    platform::pump_messages();
    return paint_.log.lines;
  }

  PaintLog paint_;
  std::vector<HWND> windows_;
};

// Areas invalidated one after another paint together as the rectangle that
// holds them all, cut to the client area. The background is erased first
// when any of the calls asked for it, and the procedure hears whether that
// left it erased: the default procedure erases nothing without a class brush.
TEST_F(Painting, InvalidAreasAddUpAndEraseWhenAnyCallAsked) {
  HWND w = open(u"W");
  const struct {
    const char* name;
    std::vector<std::pair<std::optional<RECT>, BOOL>> calls;  // the area (none: all) and erase
    std::optional<LRESULT> erase_answer;
    std::vector<std::string> want;
  } rows[] = {
      {"two areas", {{RECT{10, 10, 20, 20}, FALSE}, {RECT{30, 5, 40, 15}, FALSE}}, 1, {"PAINT W 10,5,40,20 fErase 0"}},
      {"an erasing call, then one that does not",
       {{RECT{10, 10, 20, 20}, TRUE}, {RECT{30, 5, 40, 15}, FALSE}},
       1,
       {"ERASE W", "PAINT W 10,5,40,20 fErase 0"}},
      {"an area past the client area", {{RECT{90, 70, 200, 200}, FALSE}}, 1, {"PAINT W 90,70,100,80 fErase 0"}},
      {"all of it, left to the default procedure", {{std::nullopt, TRUE}}, std::nullopt,
       {"ERASE W", "PAINT W 0,0,100,80 fErase 1"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    paint_.erase_answer = r.erase_answer;
    for (const auto& [area, erase] : r.calls) EXPECT_TRUE(InvalidateRect(w, area ? &*area : nullptr, erase));
    EXPECT_EQ(painted(), r.want);
  }
}

// ValidateRect empties the update area only when it covers the whole of it,
// and an erase it empties does not come back with the next invalid area.
TEST_F(Painting, ValidatingEmptiesOnlyACoveredUpdateArea) {
  HWND w = open(u"W");
  paint_.erase_answer = 1;
  const RECT whole{0, 0, 100, 80}, part{10, 10, 30, 30}, beside{60, 60, 70, 70};
  const struct {
    const char* name;
    const RECT* area;
    bool still_invalid;
  } rows[] = {
      {"a part of it", &part, true},
      {"beside it", &beside, true},
      {"the whole window", &whole, false},
      {"no rectangle", nullptr, false},
  };
  const RECT area{10, 10, 50, 50};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    InvalidateRect(w, &area, TRUE);
    EXPECT_TRUE(ValidateRect(w, r.area));
    RECT u{};
    EXPECT_EQ(GetUpdateRect(w, &u, FALSE) != FALSE, r.still_invalid);
    const std::vector<std::string> want =
        r.still_invalid ? std::vector<std::string>{"ERASE W", "PAINT W 10,10,50,50 fErase 0"} : std::vector<std::string>{};
    EXPECT_EQ(painted(), want);
    InvalidateRect(w, &area, FALSE);
    EXPECT_EQ(painted(), std::vector<std::string>{"PAINT W 10,10,50,50 fErase 0"}) << "no erase left over";
  }
}

// BeginPaint takes the update area and its erase with it, also outside
// WM_PAINT: a second call finds nothing to erase and nothing left to paint.
TEST_F(Painting, BeginPaintTakesTheUpdateAreaAndItsErase) {
  HWND w = open(u"W");
  paint_.erase_answer = 1;
  InvalidateRect(w, nullptr, TRUE);
  paint_.log.clear();
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first" : "second");
    PAINTSTRUCT ps;
    ASSERT_TRUE(BeginPaint(w, &ps));
    EXPECT_EQ(paint_.log.lines, first ? std::vector<std::string>{"ERASE W"} : std::vector<std::string>{});
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    EndPaint(w, &ps);
    paint_.log.clear();
  }
  EXPECT_TRUE(painted().empty());
}

// A procedure that answers WM_PAINT without painting is asked once, through
// the pump or UpdateWindow, and the erase it did not take is dropped.
TEST_F(Painting, AnUnpaintedAnswerEndsThePaint) {
  HWND w = open(u"W");
  paint_.erase_answer = 1;
  paint_.paints = false;
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_EQ(painted(), std::vector<std::string>{"PAINT W unpainted"});
  EXPECT_TRUE(painted().empty());
  InvalidateRect(w, nullptr, TRUE);
  paint_.log.clear();
  EXPECT_TRUE(UpdateWindow(w));
  EXPECT_EQ(paint_.log.lines, std::vector<std::string>{"PAINT W unpainted"});
  RECT u;
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  paint_.paints = true;
  InvalidateRect(w, nullptr, FALSE);
  EXPECT_EQ(painted(), std::vector<std::string>{"PAINT W 0,0,100,80 fErase 0"});
}

// InvalidateRect without a window repaints every top-level window.
TEST_F(Painting, NoWindowMeansEveryWindow) {
  open(u"A");
  open(u"B");
  paint_.erase_answer = 1;
  EXPECT_TRUE(InvalidateRect(nullptr, nullptr, FALSE));
  auto lines = painted();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"PAINT A 0,0,100,80 fErase 0", "PAINT B 0,0,100,80 fErase 0"}));
}

// Windows left to the default procedure, of a class with a red background
// brush and of one without a brush.
class DefaultProcedure : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (auto [name, brush] : {std::pair{u"TestRedWindow", red_.get()}, std::pair{u"TestBareWindow", HBRUSH{}}}) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = DefWindowProcW;
      wc.hbrBackground = brush;
      wc.lpszClassName = name;
      ASSERT_NE(RegisterClassExW(&wc), 0);
    }
  }
  void TearDown() override {
    WindowTest::TearDown();
    UnregisterClassW(u"TestRedWindow", nullptr);
    UnregisterClassW(u"TestBareWindow", nullptr);
  }
  static HWND open(const char16_t* cls, DWORD style = WS_POPUP, HWND parent = nullptr, RECT r = {0, 0, 60, 40}) {
    return CreateWindowExW(0, cls, u"", style, r.left, r.top, r.right, r.bottom, parent, nullptr, nullptr, nullptr);
  }
  static constexpr uint32_t kRed = 0xC80000;
  UniqueHBrush red_{CreateSolidBrush(RGB(200, 0, 0))};
};

// The default procedure paints: it fills the class's background, or leaves
// the face colour a new window starts with, validates the window and gives
// its DC back.
TEST_F(DefaultProcedure, PaintingFillsTheClassBackgroundAndValidates) {
  const COLORREF f = GetSysColor(COLOR_3DFACE);
  const uint32_t face = (GetRValue(f) << 16) | (GetGValue(f) << 8) | GetBValue(f);
  for (auto [cls, want] : {std::pair{u"TestRedWindow", kRed}, std::pair{u"TestBareWindow", face}}) {
    SCOPED_TRACE(platform::to_utf8(cls));
    HWND w = open(cls, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(w);
    const size_t dcs = platform::live_device_contexts();
    InvalidateRect(w, nullptr, TRUE);
    SendMessageW(w, WM_PAINT, 0, 0);  // straight to the procedure, not through the pump
    RECT u;
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(platform::live_device_contexts(), dcs);
    auto px = platform::render_window(w);
    ASSERT_TRUE(px);
    for (POINT p : {POINT{0, 0}, POINT{30, 20}, POINT{59, 39}}) EXPECT_EQ(px->at(p.x, p.y), want) << p.x << "," << p.y;
    DestroyWindow(w);
  }
}

// A window DC covers the client area, GetWindowDC the whole window, and a
// child's DC only the part of it that its ancestors' client areas show.
// Each is given back whole; a window that is gone has none.
TEST_F(DefaultProcedure, WindowDcsCoverWhatTheWindowShows) {
  HWND p = open(u"TestBareWindow", WS_POPUP | WS_VISIBLE | WS_BORDER);  // a client area of 58 by 38
  // A child hanging over the parent's top left corner, and a grandchild
  // hanging past the child's right edge, above the parent's client area.
  HWND c = open(u"TestRedWindow", WS_CHILD | WS_VISIBLE, p, RECT{-10, -10, 30, 30});
  HWND g = open(u"TestRedWindow", WS_CHILD | WS_VISIBLE, c, RECT{20, 5, 30, 10});
  ASSERT_TRUE(p && c && g);
  const size_t dcs = platform::live_device_contexts();
  const struct {
    const char* name;
    HDC dc;
    HWND window;
    RECT shown;
  } rows[] = {
      {"a client DC", GetDC(p), p, {0, 0, 58, 38}},
      {"a window DC", GetWindowDC(p), p, {0, 0, 60, 40}},
      {"a child's", GetDC(c), c, {10, 10, 30, 30}},
      {"a grandchild's", GetDC(g), g, {0, 5, 10, 10}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    RECT box{};
    ASSERT_NE(GetClipBox(r.dc, &box), RGN_ERROR);
    EXPECT_TRUE(EqualRect(&box, &r.shown)) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    EXPECT_EQ(ReleaseDC(r.window, r.dc), 1);
  }
  EXPECT_EQ(platform::live_device_contexts(), dcs);
  DestroyWindow(p);
  for (auto get : {&GetDC, &GetWindowDC}) {
    SetLastError(0);
    EXPECT_EQ(get(c), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  }
}

// The default procedure gives the focus to a window that becomes active,
// closes a window on the system menu's Close and lets go of the capture when
// a mode is cancelled.
TEST_F(DefaultProcedure, ActivationFocusesAndSystemCommandsCloseAndCancelCapture) {
  HWND p = open(u"TestBareWindow");
  HWND q = open(u"TestBareWindow");
  ShowWindow(p, SW_SHOW);
  EXPECT_EQ(GetFocus(), p);
  ShowWindow(q, SW_SHOW);
  EXPECT_EQ(GetFocus(), q) << "the newly active window";
  SetCapture(q);
  SendMessageW(p, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), q) << "a window without the capture lets go of nobody else's";
  SendMessageW(q, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessageW(q, WM_SYSCOMMAND, 0xF010, 0);  // SC_MOVE
  EXPECT_TRUE(IsWindow(q));
  // The low four bits of the command are the system's own.
  SendMessageW(q, WM_SYSCOMMAND, SC_CLOSE | 2, 0);
  EXPECT_FALSE(IsWindow(q));
  DestroyWindow(p);
}

// Text given as nothing or as a resource ordinal (0xFFFF and an id, a
// picture's name in a dialog template) leaves a window without text.
TEST_F(DefaultProcedure, OnlyRealTextIsKept) {
  const char16_t ordinal[] = {0xFFFF, 7, 0};
  HWND w = CreateWindowExW(0, u"TestBareWindow", ordinal, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(GetWindowTextLengthW(w), 0);
  const struct {
    const char* name;
    LPCWSTR text;
  } rows[] = {
      {"no text", nullptr},
      {"an ordinal", ordinal},
      {"an integer resource", MAKEINTRESOURCEW(12)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(SetWindowTextW(w, u"Before"));
    EXPECT_TRUE(SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(r.text)));
    EXPECT_EQ(GetWindowTextLengthW(w), 0);
  }
  DestroyWindow(w);
}

TEST(Cursors, SystemCursorsLoadAndTheShownOneIsRecorded) {
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_TRUE(wait && arrow);
  EXPECT_NE(wait, arrow);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
  // Nested waits put back what they replaced.
  HCURSOR before = SetCursor(arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(arrow), wait);
  SetCursor(before);
}

TEST_F(Windows, OtherThreadsMayUseTheTablesButNotDestroyForeignWindows) {
  HWND p = top(u"P", WS_POPUP);
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  DWORD destroy_error = 0;
  BOOL destroyed = TRUE;
  HWND focus_was = p;
  DWORD focus_error = 0;
  std::thread worker([&] {
    destroyed = DestroyWindow(p);
    destroy_error = GetLastError();
    // Nor can it take the keyboard focus for them.
    focus_was = SetFocus(p);
    focus_error = GetLastError();
    while (!stop) {
      // Lookups of live, dead and made-up handles while the UI thread works.
      IsWindow(p);
      GetWindowLongPtrW(p, GWL_STYLE);
      IsWindow(reinterpret_cast<HWND>(0x12345));
      if (PostMessageW(p, WM_USER + 7, 0, 0)) ++posted;
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 200; ++i) {
    HWND c = child(p, u"C", i);
    platform::pump_messages();
    DestroyWindow(c);
  }
  // On a loaded machine the worker may not have run yet: let it post once
  // (within a limit) before stopping it.
  for (int i = 0; i < 2000 && posted == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  worker.join();
  platform::pump_messages();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(destroy_error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(focus_was, nullptr);
  EXPECT_EQ(focus_error, ERROR_WINDOW_OF_OTHER_THREAD);
  EXPECT_TRUE(IsWindow(p));
  EXPECT_GT(posted.load(), 0);
  DestroyWindow(p);
}

}  // namespace
}  // namespace windows_test
