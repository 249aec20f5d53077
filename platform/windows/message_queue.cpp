// Sending, posting, retrieving and dispatching messages; the pump.
#include "window_system.h"

#include <array>
#include <atomic>

namespace platform::win {
namespace {

// Carries window messages from sender to window procedure. Sending calls the procedure directly,
// while posting appends to a per-thread queue that peeking later reads. A peek tries posted
// messages first, then windows that need painting, then due timers. The pump takes messages one at
// a time, offers keyboard ones to the enclosing dialog, and translates and dispatches the rest.
// Queues, windows and timers are guarded by the system mutex; key states sit in a separate table
// of atomics.
bool in_range(UINT msg, UINT first, UINT last) { return (first == 0 && last == 0) || (msg >= first && msg <= last); }

bool is_keyboard(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

// The character a key types, as TranslateMessage makes it.
WCHAR char_of_key(int vk, bool shift) {
  // Letter key codes are the uppercase characters: 'B' (66) without shift gives 66 - 65 + 97 = 98,
  // 'b'.
  if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(shift ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<WCHAR>(vk);
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return u' ';
    // Zero means the key types nothing, and TranslateMessage then posts no WM_CHAR.
    default: return 0;
  }
}

// One byte per virtual key: bit 0x80 is set while the key is down, bit 1 flips on each new press.
std::array<std::atomic<uint8_t>, 256>& key_table() {
  static std::array<std::atomic<uint8_t>, 256> keys{};
  return keys;
}

// The dialog whose keyboard handles a message: the top-level dialog above the
// message's window.
HWND keyboard_dialog_for(HWND hwnd) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  return top && is_dialog(top) ? top : nullptr;
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  {
    // The lock covers only the lookup. The procedure runs after its release, so it can itself send
    // or post messages.
    Lock lk(sys().mu);
    auto w = find_locked_or_fail(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, msg, wparam, lparam) : 0;
}

BOOL PostThreadMessageW(DWORD thread, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto& s = sys();
  Lock lk(s.mu);
  MSG m{};
  m.message = msg;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(s.clock);
  thread_locked(thread).posted.push_back(m);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Hands over before locking, since PostThreadMessageW takes the same mutex itself.
  if (!hwnd) return PostThreadMessageW(this_thread(), msg, wparam, lparam);
  auto& s = sys();
  Lock lk(s.mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return FALSE;
  MSG m{hwnd, msg, wparam, lparam, static_cast<DWORD>(s.clock), {0, 0}, 0};
  // Goes to the queue of the thread recorded for the window, which need not be the caller's.
  thread_locked(w->thread).posted.push_back(m);
  return TRUE;
}

// A range of 0 to 0 accepts every message. Without PM_REMOVE a posted message stays queued and a
// timer stays due.
BOOL PeekMessageW(LPMSG out, HWND filter, UINT first, UINT last, UINT remove) {
  if (!out) return FALSE;
  auto& s = sys();
  const DWORD thread = this_thread();
  {
    Lock lk(s.mu);
    auto& ts = thread_locked(thread);
    for (auto it = ts.posted.begin(); it != ts.posted.end();) {
      // Messages for windows that have gone are dropped, as the OS does.
      if (it->hwnd && !find_locked(it->hwnd)) {
        // Happens before the filter test, so stale messages go even when the caller only peeks or
        // asks for another window.
        it = ts.posted.erase(it);
        continue;
      }
      if ((!filter || it->hwnd == filter) && in_range(it->message, first, last)) {
        *out = *it;
        if (remove & PM_REMOVE) ts.posted.erase(it);
        ts.last_message_time = static_cast<LONG>(out->time);
        return TRUE;
      }
      ++it;
    }
  }
  // Paint messages are never taken from the queue: the window is found anew on each peek, until it
  // is validated.
  if (in_range(WM_PAINT, first, last)) {
    if (HWND p = find_paint_window(thread, filter)) {
      *out = MSG{p, WM_PAINT, 0, 0, static_cast<DWORD>(platform::ui_clock()), {0, 0}, 0};
      return TRUE;
    }
  }
  if (in_range(WM_TIMER, first, last)) {
    Lock lk(s.mu);
    Timer* due = nullptr;
    for (auto& t : s.timers) {
      if (t.thread != thread || t.due > s.clock || (filter && t.hwnd != filter)) continue;
      // The earliest due time wins, and equal times go to the lower serial.
      if (!due || t.due < due->due || (t.due == due->due && t.serial < due->serial)) due = &t;
    }
    if (due) {
      *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc),
                 static_cast<DWORD>(s.clock), {0, 0}, 0};
      // Counts from now, not from the missed due time: due 100, period 50, clock 260 gives 310, so
      // a late timer fires once rather than catching up.
      if (remove & PM_REMOVE) due->due = s.clock + due->elapse;
      thread_locked(thread).last_message_time = static_cast<LONG>(s.clock);
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that still belongs to a live timer is called.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool live = false;
    {
      auto& s = sys();
      Lock lk(s.mu);
      for (const auto& t : s.timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) live = true;
    }
    // Called with the mutex released, so the callback can use functions that lock it.
    if (live) proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  const LRESULT r = SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that answers WM_PAINT without painting would be asked again
  // at once, for ever; the pump takes the answer as done.
  if (msg->message == WM_PAINT) validate_all(msg->hwnd);
  return r;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  const WCHAR c = char_of_key(static_cast<int>(msg->wParam), GetKeyState(VK_SHIFT) < 0);
  if (!c) return FALSE;
  // Joins the back of the queue, behind messages already waiting; the WM_KEYDOWN itself is still
  // dispatched by the pump.
  PostMessageW(msg->hwnd, WM_CHAR, c, msg->lParam);
  return TRUE;
}

LONG GetMessageTime() {
  Lock lk(sys().mu);
  return thread_locked(this_thread()).last_message_time;
}

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t k = key_table()[static_cast<size_t>(vk)].load();
  // The high bit makes the result negative while the key is down: 0x81 gives 0x8001, and 0x01
  // gives 1.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return (key_table()[static_cast<size_t>(vk)].load() & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

namespace platform {

int pump_messages() {
  int n = 0;
  MSG m;
  // The limit lets the pump return even if handlers keep posting, so messages may remain
  // afterwards.
  while (n < win::kBusyQueueLimit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++n;
    if (m.hwnd && is_keyboard(m.message)) {
      // A message the dialog handled is counted but neither translated nor dispatched, or it would
      // act twice.
      if (HWND dlg = keyboard_dialog_for(m.hwnd); dlg && IsDialogMessageW(dlg, &m)) continue;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return n;
}

void set_key_state(int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  auto set = [](int k, bool d) {
    auto& slot = key_table()[static_cast<size_t>(k)];
    uint8_t v = slot.load();
    // Auto-repeat must not toggle: from 0x00 a press gives 0x81, a repeat keeps 0x81, release
    // gives 0x01, and the next press 0x80.
    if (d && !(v & 0x80)) v ^= 1;  // each press toggles
    v = static_cast<uint8_t>(d ? (v | 0x80) : (v & ~0x80));
    slot.store(v);
  };
  set(vk, down);
  switch (vk) {
    // Left and right keys also update the generic key, which is the one TranslateMessage asks
    // about for shift.
    case VK_LSHIFT:
    case VK_RSHIFT: set(VK_SHIFT, down); break;
    case VK_LCONTROL:
    case VK_RCONTROL: set(VK_CONTROL, down); break;
    case VK_LMENU:
    case VK_RMENU: set(VK_MENU, down); break;
    default: break;
  }
}

void release_all_keys() {
  // Clears the down bit but keeps the toggle, so 0x81 becomes 0x01.
  for (auto& k : key_table()) k.store(static_cast<uint8_t>(k.load() & 1));
}

}  // namespace platform
