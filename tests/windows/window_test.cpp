// Windows: creation and destruction order, long values, subclassing, relations,
// geometry, focus, enabling, painting and use from other threads.
#include "window_fixture.h"

#include <platform/handles.h>
#include <platform/resources.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace windows_test {
namespace {

MessageLog* g_log = nullptr;
// The client origin the last WM_MOVE gave.
LPARAM g_moved_to = 0;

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
        g_log->add("ACTIVATE " + name_of(h) + " " + std::to_string(LOWORD(wp)));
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
  EXPECT_TRUE(IsChild(p, a));
  EXPECT_FALSE(IsChild(p, popup));
  EXPECT_EQ(FindWindowExW(p, nullptr, nullptr, u"b"), b);
  EXPECT_EQ(FindWindowExW(p, a, u"testlogwindow", nullptr), b);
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
  std::thread worker([&] {
    destroyed = DestroyWindow(p);
    destroy_error = GetLastError();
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
  EXPECT_TRUE(IsWindow(p));
  EXPECT_GT(posted.load(), 0);
  DestroyWindow(p);
}

}  // namespace
}  // namespace windows_test
