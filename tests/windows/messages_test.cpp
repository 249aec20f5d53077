// The queue, the pump, timers on the virtual clock and the scripted keyboard.
#include "window_fixture.h"

#include <thread>

namespace windows_test {
namespace {

MessageLog* g_log = nullptr;

LRESULT queue_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_USER: g_log->add("USER " + std::to_string(wp)); return 0;
    case WM_CHAR: g_log->add("CHAR " + std::to_string(wp)); return 0;
    case WM_USER + 1: SetTimer(h, wp, 10, nullptr); return 0;
    case WM_TIMER: g_log->add("TIMER " + std::to_string(wp) + " at " + std::to_string(platform::ui_clock())); return 0;
    case WM_PAINT: {
      g_log->add("PAINT");
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

void timer_proc(HWND, UINT msg, UINT_PTR id, DWORD time) {
  g_log->add("PROC " + std::to_string(msg == WM_TIMER) + " " + std::to_string(id == 5) + " at " + std::to_string(time));
}

class Queue : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_log = &log_;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = queue_proc;
    wc.lpszClassName = u"TestQueueWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    hwnd_ = CreateWindowExW(0, u"TestQueueWindow", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    start_ = platform::ui_clock();
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    WindowTest::TearDown();
    UnregisterClassW(u"TestQueueWindow", nullptr);
    g_log = nullptr;
  }
  std::string at(ULONGLONG offset) const { return std::to_string(start_ + offset); }

  MessageLog log_;
  HWND hwnd_ = nullptr;
  ULONGLONG start_ = 0;
};

TEST_F(Queue, PostedMessagesWaitForThePumpAndComeFirst) {
  ShowWindow(hwnd_, SW_SHOWNA);
  SetTimer(hwnd_, 1, 10, nullptr);
  platform::advance_ui_clock(0);
  log_.clear();
  InvalidateRect(hwnd_, nullptr, TRUE);
  PostMessageW(hwnd_, WM_USER, 1, 0);
  PostMessageW(hwnd_, WM_USER, 2, 0);
  EXPECT_TRUE(log_.lines.empty());
  platform::advance_ui_clock(10);
  // Posted messages, then the paint, then the timer that is due.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"USER 1", "USER 2", "PAINT", "TIMER 1 at " + at(10)}));
  KillTimer(hwnd_, 1);
}

// PeekMessage takes the first message its window and range filters let
// through and leaves the others in their order; PM_NOREMOVE only looks.
TEST_F(Queue, PeekTakesTheFirstMessageItsFiltersLetThrough) {
  HWND other = CreateWindowExW(0, u"TestQueueWindow", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(other, WM_USER, 1, 0);
  PostMessageW(hwnd_, WM_APP, 2, 0);
  PostMessageW(hwnd_, WM_USER, 3, 0);
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, hwnd_, WM_USER, WM_USER, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessageW(&m, hwnd_, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&m, hwnd_, WM_APP, WM_APP, PM_REMOVE));
  platform::pump_messages();
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"USER 1", "USER 3"}));
  DestroyWindow(other);
}

// A key pressed in the queue types its character when the pump translates
// it: letters follow the shift key, keys without a character type nothing.
TEST_F(Queue, ThePumpTurnsKeysIntoTheCharactersTheyType) {
  const struct {
    int vk;
    bool shift;
    const char* typed;  // the logged WM_CHAR, or "" for none
  } keys[] = {
      {'A', false, "CHAR 97"}, {'A', true, "CHAR 65"}, {'7', false, "CHAR 55"},
      {VK_SPACE, false, "CHAR 32"}, {VK_RETURN, false, "CHAR 13"}, {VK_BACK, false, "CHAR 8"},
      {VK_TAB, false, "CHAR 9"},    {VK_ESCAPE, false, "CHAR 27"},
      {VK_F1, false, ""},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.vk);
    log_.clear();
    platform::set_key_state(VK_SHIFT, k.shift);
    PostMessageW(hwnd_, WM_KEYDOWN, static_cast<WPARAM>(k.vk), 1);
    platform::pump_messages();
    EXPECT_EQ(log_.starting("CHAR"), *k.typed ? std::vector<std::string>{k.typed} : std::vector<std::string>{});
  }
}

TEST_F(Queue, MessagesForDestroyedWindowsAreDropped) {
  PostMessageW(hwnd_, WM_USER, 1, 0);
  DestroyWindow(hwnd_);
  EXPECT_EQ(platform::pump_messages(), 0);
  EXPECT_FALSE(PostMessageW(hwnd_, WM_USER, 2, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // A thread message has no window and waits in the queue all the same,
  // with the time it was posted at, which GetMessageTime then answers.
  platform::advance_ui_clock(7);
  ASSERT_TRUE(PostMessageW(nullptr, WM_APP, 3, 4));
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.message, WM_APP);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(m.lParam, 4);
  EXPECT_EQ(m.time, static_cast<DWORD>(start_ + 7));
  EXPECT_EQ(GetMessageTime(), static_cast<LONG>(start_ + 7));
}

TEST_F(Queue, TimersFireOnlyWhenTheClockPassesThem) {
  ASSERT_EQ(SetTimer(hwnd_, 7, 100, nullptr), 7u);
  platform::pump_messages();
  platform::advance_ui_clock(99);
  EXPECT_TRUE(log_.lines.empty());
  platform::advance_ui_clock(1);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"TIMER 7 at " + at(100)}));
  log_.clear();
  // Every period passed fires once, at its own time.
  platform::advance_ui_clock(350);
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"TIMER 7 at " + at(200), "TIMER 7 at " + at(300), "TIMER 7 at " + at(400)}));
  log_.clear();
  // Setting it again starts its period anew.
  platform::advance_ui_clock(40);
  SetTimer(hwnd_, 7, 100, nullptr);
  platform::advance_ui_clock(60);
  EXPECT_TRUE(log_.lines.empty());
  ASSERT_TRUE(KillTimer(hwnd_, 7));
  platform::advance_ui_clock(1000);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_FALSE(KillTimer(hwnd_, 7));
}

TEST_F(Queue, TimersInterleaveInTimeOrderAndProceduresTakeTheirCalls) {
  SetTimer(hwnd_, 1, 30, nullptr);
  SetTimer(hwnd_, 2, 20, nullptr);
  SetTimer(hwnd_, 5, 25, timer_proc);
  // The minimum period is 10 ms.
  const UINT_PTR thread_timer = SetTimer(nullptr, 0, 1, timer_proc);
  ASSERT_NE(thread_timer, 0u);
  platform::advance_ui_clock(40);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"PROC 1 0 at " + at(10), "TIMER 2 at " + at(20), "PROC 1 0 at " + at(20),
                                                  "PROC 1 1 at " + at(25), "TIMER 1 at " + at(30), "PROC 1 0 at " + at(30),
                                                  "TIMER 2 at " + at(40), "PROC 1 0 at " + at(40)}));
  EXPECT_TRUE(KillTimer(nullptr, thread_timer));
  // A window's timers go with it.
  DestroyWindow(hwnd_);
  log_.clear();
  platform::advance_ui_clock(100);
  EXPECT_TRUE(log_.lines.empty());
}

void second_proc(HWND, UINT, UINT_PTR, DWORD time) { g_log->add("SECOND at " + std::to_string(time)); }

// A message waiting when the clock moves is handled before it moves, so a
// timer it starts counts from then. Setting a timer again replaces it: the
// new period and procedure count from the new call, and a thread timer keeps
// its id. A window that is gone or belongs to another thread takes no timer,
// and killing a timer nobody set fails.
TEST_F(Queue, SettingATimerAgainReplacesIt) {
  PostMessageW(hwnd_, WM_USER + 1, 9, 0);  // starts timer 9, of 10 ms
  platform::advance_ui_clock(10);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"TIMER 9 at " + at(10)}));
  ASSERT_TRUE(KillTimer(hwnd_, 9));
  log_.clear();

  ASSERT_EQ(SetTimer(hwnd_, 5, 100, timer_proc), 5u);
  ASSERT_EQ(SetTimer(hwnd_, 5, 30, second_proc), 5u);
  platform::advance_ui_clock(60);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"SECOND at " + at(40), "SECOND at " + at(70)}));
  ASSERT_TRUE(KillTimer(hwnd_, 5));
  log_.clear();
  const UINT_PTR thread_timer = SetTimer(nullptr, 0, 50, second_proc);
  ASSERT_NE(thread_timer, 0u);
  EXPECT_EQ(SetTimer(nullptr, thread_timer, 20, second_proc), thread_timer);
  platform::advance_ui_clock(50);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"SECOND at " + at(90), "SECOND at " + at(110)}));
  ASSERT_TRUE(KillTimer(nullptr, thread_timer));
  SetLastError(0);
  EXPECT_FALSE(KillTimer(nullptr, thread_timer));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  UINT_PTR foreign = 1;
  DWORD foreign_error = 0;
  std::thread([&] {
    foreign = SetTimer(hwnd_, 2, 10, nullptr);
    foreign_error = GetLastError();
  }).join();
  EXPECT_EQ(foreign, 0u);
  EXPECT_EQ(foreign_error, ERROR_WINDOW_OF_OTHER_THREAD);
  DestroyWindow(hwnd_);
  SetLastError(0);
  EXPECT_EQ(SetTimer(hwnd_, 3, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  log_.clear();
  platform::advance_ui_clock(100);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(Queue, KeyStateFollowsTheScriptedKeyboard) {
  EXPECT_EQ(GetKeyState(VK_RETURN), 0);
  platform::set_key_state(VK_RETURN, true);
  EXPECT_LT(GetKeyState(VK_RETURN), 0);
  EXPECT_EQ(GetKeyState(VK_RETURN) & 1, 1);  // toggled by the press
  platform::set_key_state(VK_LCONTROL, true);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetAsyncKeyState(VK_LCONTROL), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL), 0);
  platform::release_all_keys();
  EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
  EXPECT_EQ(GetKeyState(VK_RETURN), 1) << "the toggle outlasts the release";
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
}

}  // namespace
}  // namespace windows_test
