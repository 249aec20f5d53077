// Shared by the window system tests: dialog templates built in memory, a log
// of the messages a procedure saw, and a fixture that leaves no window, key or
// script behind.
#pragma once

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/script.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace windows_test {

// One line per message a procedure chose to log, e.g. "COMMAND 1006 9".
struct MessageLog {
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
  void clear() { lines.clear(); }
  // The lines that start with prefix, in order.
  std::vector<std::string> starting(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

inline std::string command_line(WPARAM wparam) {
  return "COMMAND " + std::to_string(LOWORD(wparam)) + " " + std::to_string(HIWORD(wparam));
}

inline platform::DialogItem item(std::u16string_view cls, int id, DWORD style, short x, short y, short cx, short cy,
                                 std::u16string_view title = u"") {
  platform::DialogItem i;
  i.class_name = platform::TemplateName::of(cls);
  i.id = static_cast<DWORD>(id);
  i.style = style | WS_CHILD | WS_VISIBLE;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  i.title = platform::TemplateName::of(title);
  return i;
}

inline platform::DialogTemplate dialog(std::vector<platform::DialogItem> items,
                                       DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT) {
  platform::DialogTemplate t;
  t.style = style;
  t.x = 10;
  t.y = 10;
  t.cx = 200;
  t.cy = 120;
  t.title = u"Test dialog";
  t.point_size = 8;
  t.face = u"MS Shell Dlg";
  t.items = std::move(items);
  return t;
}

inline std::vector<std::byte> bytes_of(const platform::DialogTemplate& t) {
  auto b = platform::write_dialog_template(t);
  EXPECT_TRUE(b) << (b ? "" : b.error().message);
  return b ? *b : std::vector<std::byte>{};
}

inline const DLGTEMPLATE* as_template(const std::vector<std::byte>& b) {
  return reinterpret_cast<const DLGTEMPLATE*>(b.data());
}

// A dialog procedure that records what the controls tell their dialog. Hooks
// let a test look at the controls from inside a notification.
struct Recorder {
  MessageLog log;
  std::function<void(HWND dlg, WPARAM, LPARAM)> on_command;
  std::function<void(const DRAWITEMSTRUCT&)> on_draw;  // sees each WM_DRAWITEM
  UINT measure_height = 0;  // the answer to WM_MEASUREITEM, when not 0
  bool colours = false;     // log which WM_CTLCOLOR* each control asks with
};
inline Recorder* g_recorder = nullptr;

inline INT_PTR CALLBACK recording_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Recorder* r = g_recorder;
  if (!r) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: r->log.add("INITDIALOG"); return TRUE;
    case WM_COMMAND:
      r->log.add(command_line(wp));
      if (r->on_command) r->on_command(dlg, wp, lp);
      return TRUE;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      r->log.add("MEASUREITEM " + std::to_string(m->CtlID) + " " + std::to_string(static_cast<int>(m->itemID)));
      if (r->measure_height) m->itemHeight = r->measure_height;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      r->log.add("DRAWITEM " + std::to_string(d->CtlID) + " " + std::to_string(static_cast<int>(d->itemID)) + " " +
                 std::to_string(d->itemAction) + " " + std::to_string(d->itemState));
      if (r->on_draw) r->on_draw(*d);
      return TRUE;
    }
    case WM_DELETEITEM: {
      const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lp);
      r->log.add("DELETEITEM " + std::to_string(d->CtlID) + " " + std::to_string(d->itemID) + " " +
                 std::to_string(d->itemData));
      return TRUE;
    }
    case WM_COMPAREITEM: {
      const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp);
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_CTLCOLORLISTBOX: r->log.add("CTLCOLORLISTBOX"); return FALSE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (r->colours) {
        const char* kind = msg == WM_CTLCOLORBTN ? "CTLCOLORBTN " : msg == WM_CTLCOLORSTATIC ? "CTLCOLORSTATIC " : "CTLCOLOREDIT ";
        r->log.add(kind + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lp))));
      }
      return FALSE;
    case WM_HELP: {
      const auto* h = reinterpret_cast<const HELPINFO*>(lp);
      r->log.add("HELP " + std::to_string(h->iCtrlId));
      return TRUE;
    }
    case WM_CONTEXTMENU: r->log.add("CONTEXTMENU " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wp)))); return TRUE;
    default: return FALSE;
  }
}

// The top-level windows of this thread.
inline std::vector<HWND> thread_windows() {
  std::vector<HWND> left;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&left));
  return left;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::script::clear_dialog_scripts();
    platform::release_all_keys();
  }
  void TearDown() override {
    const std::vector<HWND> left = thread_windows();
    EXPECT_TRUE(left.empty()) << left.size() << " top-level windows left behind";
    for (HWND h : left) DestroyWindow(h);
    platform::script::clear_dialog_scripts();
    platform::release_all_keys();
    g_recorder = nullptr;
  }
};

// A fixture with a recorded modeless dialog made from items, shown and idle.
class RecordedDialog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_recorder = &rec_;
  }
  void TearDown() override {
    // A test's hook may hold its locals: it must not outlive the test body.
    rec_.on_command = nullptr;
    rec_.on_draw = nullptr;
    if (IsWindow(dlg_)) DestroyWindow(dlg_);
    WindowTest::TearDown();
  }
  HWND open(std::vector<platform::DialogItem> items) {
    bytes_ = bytes_of(dialog(std::move(items)));
    dlg_ = CreateDialogIndirectParamW(nullptr, as_template(bytes_), nullptr, recording_proc, 0);
    EXPECT_TRUE(dlg_);
    ShowWindow(dlg_, SW_SHOW);
    platform::pump_messages();
    return dlg_;
  }
  HWND ctl(int id) const { return platform::script::find_control(dlg_, id); }
  // The recorded commands of one control.
  std::vector<std::string> commands_of(int id) const { return rec_.log.starting("COMMAND " + std::to_string(id) + " "); }

  Recorder rec_;
  std::vector<std::byte> bytes_;
  HWND dlg_ = nullptr;
};

}  // namespace windows_test
