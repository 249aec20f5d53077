// Inside the window system: the tables of windows, classes, queues and timers.
//
// One mutex guards every table and every field of a Window. It is never held
// while a window procedure, a timer procedure or a hook runs: code takes what
// it needs under the lock, lets go, then calls out. Window procedures may
// therefore destroy windows, create others or pump the queue re-entrantly.
#pragma once

#include <platform/controls.h>
#include <platform/errors.h>
#include <platform/handle_table.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::win {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menu_name;
  bool system = false;  // built in: found from every module
  std::function<std::unique_ptr<Control>(HWND, const CREATESTRUCTW&)> make_control;
  std::vector<unsigned char> extra_bytes;
  int windows = 0;
};

// What the dialog manager keeps for a dialog window. Only the dialog's own
// thread touches it, so it needs no lock of its own.
struct DialogState {
  HWND saved_focus = nullptr;
  int default_id = 0;
  HFONT font = nullptr;
  SIZE base_units{8, 16};  // of the font the template named, else the system font's
  bool ended = false;
  INT_PTR result = 0;
  HWND disabled_owner = nullptr;  // the owner a modal loop disabled
};

// A window's own scroll bar; the OS starts them at the range 0 to 100.
struct ScrollState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  DWORD thread = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  std::u16string text;
  RECT rect{};  // in the parent's client coordinates (the screen for top-level)
  LONG_PTR id = 0;
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  std::vector<unsigned char> extra;
  std::shared_ptr<Control> control;
  std::shared_ptr<DialogState> dialog;
  bool has_update = false;
  bool erase_pending = false;
  RECT update{};
  bool destroying = false;
  ScrollState scroll[2];  // SB_HORZ, SB_VERT
};

struct ThreadState {
  std::deque<MSG> posted;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  LONG last_message_time = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  ULONGLONG due = 0;
  DWORD thread = 0;
  ULONGLONG serial = 0;
};

struct System {
  std::mutex mu;
  HandleTable<Window, HWND> windows{kHandleRangeWindows, ERROR_INVALID_WINDOW_HANDLE};
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC000;
  std::unordered_map<DWORD, ThreadState> threads;
  std::vector<Timer> timers;
  ULONGLONG timer_serial = 0;
  UINT_PTR next_thread_timer = 0x7F00;
  ULONGLONG clock = 0;
  HWND desktop = nullptr;
};

using Lock = std::unique_lock<std::mutex>;

// A queue that never runs empty (a procedure that posts to itself for every
// message it gets) would keep a pump, or a modal loop waiting to go idle,
// turning for ever. After this many messages in a row the pump returns and a
// modal loop ends its dialog as if nobody were left to act.
constexpr int kBusyQueueLimit = 50000;

// The system, with the desktop and the standard classes in place.
System& sys();
DWORD this_thread();

// Under the lock.
std::shared_ptr<Window> find_locked(HWND hwnd);
// find_locked for the calls that report an unknown window
// (ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<Window> find_locked_or_fail(HWND hwnd);
ThreadState& thread_locked(DWORD thread);
bool is_top_level_locked(const Window& w);
HWND top_level_locked(HWND hwnd);
bool visible_locked(HWND hwnd);
bool is_descendant_locked(HWND ancestor, HWND hwnd);
RECT client_rect_locked(const Window& w);
POINT client_origin_locked(HWND hwnd);
RECT frame_insets(DWORD style, DWORD ex_style);

// Without the lock.
std::shared_ptr<Window> find(HWND hwnd);  // sets ERROR_INVALID_WINDOW_HANDLE
bool is_top_level(HWND hwnd);
bool is_dialog(HWND hwnd);
std::shared_ptr<DialogState> dialog_state(HWND hwnd);
std::u16string class_name_of(HWND hwnd);
// The live windows of a class (name compared without case), oldest first.
std::vector<HWND> windows_of_class(std::u16string_view class_name);
void set_style_bits(HWND hwnd, DWORD set, DWORD clear);
// Where the thumb of a window's scroll bar lies on a track of that many
// pixels between the two arrow buttons: [start, end) from the track's start.
// There is none (start == end) while the page is 0 or covers the range.
struct ThumbSpan {
  int start = 0;
  int end = 0;
};
ThumbSpan scroll_thumb(HWND hwnd, int bar, int track);

// Internal steps shared between files.
void register_standard_classes(System& s);
ATOM add_class_locked(System& s, std::shared_ptr<WindowClass> cls);
std::shared_ptr<WindowClass> find_class(LPCWSTR name, HINSTANCE instance);
// Focus without the activation step of SetFocus (null: nobody has it).
HWND set_focus_internal(HWND hwnd);
void invalidate_locked(Window& w, const RECT* rect, bool erase);
void activate_window(HWND hwnd);
void on_window_hidden(HWND hwnd);
void drop_thread_state_locked(HWND hwnd);
void kill_timers_of_locked(HWND hwnd);
HWND find_paint_window(DWORD thread, HWND filter);
void validate_all(HWND hwnd);
LRESULT control_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Copies text into a WM_GETTEXT buffer of max units (at most max - 1
// characters and a NUL); answers the count copied.
LRESULT copy_text_out(std::u16string_view text, WPARAM max, LPARAM buffer);

// Where picture statics load their pictures (null until the resources area
// sets it).
PictureSource picture_source();

// Window DCs (window_dc.cpp): a DC over the window's part of its top-level
// window's surface, its client area or the whole window; the display's for
// no window or the desktop. Deleted with DeleteDC.
HDC window_dc(HWND hwnd, bool whole_window);
// The pixels of a top-level window's surface (empty before its first DC).
Pixels surface_pixels(HWND top);

}  // namespace platform::win
