// What a page or dialog shows, control by control, and choices made on it
// as a user makes them: for tests that compare a whole page before and
// after something (leaving and coming back, Default, a new sheet) rather
// than the few controls they touched.
#pragma once

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/script.h>
#include <platform/system.h>
#include <platform/utf8.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace page_state {

struct Control {
  bool visible = false;
  bool enabled = false;
  UINT check = 0;
  int selection = -1;
  std::u16string text;
  std::vector<std::u16string> items;  // lists and combo boxes
  RECT place{};                        // in the window's client coordinates
  bool operator==(const Control& o) const {
    return visible == o.visible && enabled == o.enabled && check == o.check && selection == o.selection &&
           text == o.text && items == o.items && place.left == o.place.left && place.top == o.place.top &&
           place.right == o.place.right && place.bottom == o.place.bottom;
  }
};
// By control id; controls without an id of their own (-1, 0) are left out.
using State = std::map<int, Control>;

inline BOOL CALLBACK collect(HWND w, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

inline State capture(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&children));
  State out;
  for (HWND w : children) {
    const int id = GetDlgCtrlID(w);
    if (id <= 0 || out.count(id)) continue;
    const platform::script::ControlState s = platform::script::state(w);
    Control c{s.visible, s.enabled, s.check, s.selection, s.text, {}};
    if (s.class_name == u"ComboBox" || s.class_name == u"ListBox") c.items = platform::script::items(w);
    // An up-down's own position is what it last wrote: the value it
    // stands for is its buddy's text.
    if (s.class_name == u"msctls_updown32") c.selection = -1;
    // A track bar's choice is its thumb's place.
    if (s.class_name == u"msctls_trackbar32") c.selection = static_cast<int>(SendMessageW(w, TBM_GETPOS, 0, 0));
    GetWindowRect(w, &c.place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&c.place), 2);
    // A control moved out of the way at no size (the hint panel without
    // hints) shows nothing, whatever text it keeps.
    if (c.place.right - c.place.left <= 0 || c.place.bottom - c.place.top <= 0) {
      c.text.clear();
      c.place = RECT{};
    }
    out[id] = std::move(c);
  }
  return out;
}

inline std::string show(const Control& c) {
  std::string s = "visible " + std::to_string(c.visible) + ", enabled " + std::to_string(c.enabled) + ", check " +
                  std::to_string(c.check) + ", selection " + std::to_string(c.selection) + ", text \"" +
                  platform::to_utf8(c.text) + "\"";
  if (!c.items.empty()) s += ", " + std::to_string(c.items.size()) + " items";
  s += ", at " + std::to_string(c.place.left) + "," + std::to_string(c.place.top) + " " +
       std::to_string(c.place.right - c.place.left) + "x" + std::to_string(c.place.bottom - c.place.top);
  return s;
}

// "" when the two agree on every control but those of except; otherwise one
// line per control that differs.
inline std::string differences(const State& want, const State& got, const std::set<int>& except = {}) {
  std::string out;
  for (const auto& [id, c] : want) {
    if (except.count(id)) continue;
    const auto at = got.find(id);
    if (at == got.end()) {
      out += "\n  " + std::to_string(id) + ": gone";
    } else if (!(at->second == c)) {
      out += "\n  " + std::to_string(id) + ": " + show(c) + "\n    now " + show(at->second);
    }
  }
  for (const auto& [id, c] : got)
    if (!want.count(id) && !except.count(id)) out += "\n  " + std::to_string(id) + ": new";
  return out;
}

// A user's choice on a control.
struct Move {
  enum Kind { kPick, kCheck, kUncheck, kClick, kSet, kKey } kind;
  int id;
  std::u16string_view text = {};
  int key = 0;  // kKey: the virtual key pressed on the control
};

inline void make(HWND window, const std::vector<Move>& moves) {
  namespace script = platform::script;
  for (const Move& m : moves) {
    HWND control = GetDlgItem(window, m.id);
    ASSERT_TRUE(control) << m.id;
    Status done = Status{};
    switch (m.kind) {
      case Move::kPick: done = script::select_text(control, m.text); break;
      case Move::kCheck: done = script::set_check(control, BST_CHECKED); break;
      case Move::kUncheck: done = script::set_check(control, BST_UNCHECKED); break;
      case Move::kClick: done = script::click(control); break;
      case Move::kSet: done = script::replace_text(control, m.text); break;
      case Move::kKey: done = script::press_key(control, m.key); break;
    }
    ASSERT_TRUE(done) << "control " << m.id << ": " << done.error().message;
  }
}

// Each choice is what its control shows now.
inline void expect_moves_shown(const State& state, const std::vector<Move>& moves) {
  for (const Move& m : moves) {
    const auto at = state.find(m.id);
    ASSERT_NE(at, state.end()) << m.id;
    const Control& c = at->second;
    switch (m.kind) {
      case Move::kPick:
        ASSERT_GE(c.selection, 0) << m.id;
        EXPECT_EQ(platform::to_utf8(c.items[static_cast<size_t>(c.selection)]), platform::to_utf8(m.text)) << m.id;
        break;
      case Move::kCheck: EXPECT_EQ(c.check, static_cast<UINT>(BST_CHECKED)) << m.id; break;
      case Move::kUncheck: EXPECT_EQ(c.check, static_cast<UINT>(BST_UNCHECKED)) << m.id; break;
      case Move::kClick:
      case Move::kKey: break;
      case Move::kSet: EXPECT_EQ(platform::to_utf8(c.text), platform::to_utf8(m.text)) << m.id; break;
    }
  }
}

// Every owner-drawn combo box, list box and list view in the window is as
// high per item as the window answers when asked now. The controls ask while
// they are made, before WM_INITDIALOG: an answer kept back until the window
// has its state leaves them at the font's height.
inline void expect_item_heights_as_answered(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&children));
  for (HWND w : children) {
    const auto style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
    const std::u16string kind = platform::script::state(w).class_name;
    const auto id = static_cast<UINT>(GetDlgCtrlID(w));
    const auto asked = [&](UINT type, UINT item, int shown) {
      MEASUREITEMSTRUCT m{type, id, item, 0, static_cast<UINT>(shown), 0};
      SendMessageW(window, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&m));
      EXPECT_EQ(static_cast<int>(m.itemHeight), shown) << "control " << id << ", item " << static_cast<int>(item);
    };
    if (kind == u"ComboBox" && (style & CBS_OWNERDRAWFIXED)) {
      asked(ODT_COMBOBOX, static_cast<UINT>(-1), static_cast<int>(SendMessageW(w, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)));
      asked(ODT_COMBOBOX, 0, static_cast<int>(SendMessageW(w, CB_GETITEMHEIGHT, 0, 0)));
    } else if (kind == u"ListBox" && (style & LBS_OWNERDRAWFIXED)) {
      asked(ODT_LISTBOX, 0, static_cast<int>(SendMessageW(w, LB_GETITEMHEIGHT, 0, 0)));
    } else if (kind == u"SysListView32" && (style & LVS_OWNERDRAWFIXED) &&
               SendMessageW(w, LVM_GETITEMCOUNT, 0, 0) > 0) {
      RECT row{};
      row.left = LVIR_BOUNDS;
      SendMessageW(w, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
      asked(ODT_LISTVIEW, 0, static_cast<int>(row.bottom - row.top));
    }
  }
}

// An owner-drawn list's or combo's rows are at least height pixels high,
// so that the picture each row draws is not cut.
inline void expect_rows_at_least(HWND window, int id, int height) {
  HWND w = GetDlgItem(window, id);
  const bool list = platform::script::state(w).class_name == u"ListBox";
  const auto row = static_cast<int>(SendMessageW(w, list ? LB_GETITEMHEIGHT : CB_GETITEMHEIGHT, 0, 0));
  EXPECT_GE(row, height) << "control " << id;
}

// The help topics of a window's controls as its description gives them:
// each topic with the controls F1 opens it for.
constexpr DWORD kNoTopic = static_cast<DWORD>(-1);  // the control has none
struct HelpTopic {
  DWORD topic;
  std::vector<DWORD> controls;
};

// F1 on each control of the window within the user's reach hands the help
// viewer the control and the window's table, and the viewer finds the
// control there; the table is the one the topics give, whole (so a topic
// off by one, a control named by a wrong id, or one the window hides also
// show), and the context menu key hands the same. Item help reaches the
// viewer only on systems before 6.0, which the check reports while it runs.
// A dialog whose table leaves its decorations out (hint, separator, stop
// icons) is checked with every_control_named false: only the table.
inline void expect_help_topics(HWND window, const std::vector<HelpTopic>& topics, const std::set<int>& except = {},
                               bool every_control_named = true) {
  using Pair = std::pair<DWORD, DWORD>;
  std::vector<Pair> expected;
  for (const auto& t : topics)
    for (DWORD id : t.controls) expected.emplace_back(id, t.topic);
  std::sort(expected.begin(), expected.end());
  const auto compare = [&](std::vector<Pair> got, const char* how) {
    std::sort(got.begin(), got.end());
    if (got == expected) return true;
    std::string diff;
    for (const auto& p : expected)
      if (!std::binary_search(got.begin(), got.end(), p))
        diff += " missing {" + std::to_string(p.first) + ", " + std::to_string(static_cast<int>(p.second)) + "}";
    for (const auto& p : got)
      if (!std::binary_search(expected.begin(), expected.end(), p))
        diff += " unexpected {" + std::to_string(p.first) + ", " + std::to_string(static_cast<int>(p.second)) + "}";
    ADD_FAILURE() << how << " hands another table:" << diff;
    return false;
  };
  platform::set_reported_version(5, 1);
  std::vector<HWND> children;
  EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&children));
  bool reached = false;
  bool same = true;
  for (HWND control : children) {
    const int id = GetDlgCtrlID(control);
    if (id <= 0 || id == 0xFFFF || except.count(id) || !IsWindowVisible(control)) continue;
    // The viewer has its own topics for a dialog's standard buttons.
    if (id == IDOK || id == IDCANCEL || id == IDHELP) continue;
    platform::clear_help_calls();
    if (!platform::script::help(control)) continue;  // disabled or covered
    const auto calls = platform::help_calls();
    if (calls.size() != 1) {
      ADD_FAILURE() << "control " << id << ": " << calls.size() << " help calls";
      continue;
    }
    EXPECT_EQ(calls[0].command, HELP_WM_HELP) << "control " << id;
    EXPECT_EQ(calls[0].window, control) << "control " << id;
    const auto& ids = calls[0].ids;
    if (every_control_named)
      EXPECT_TRUE(std::any_of(ids.begin(), ids.end(), [&](const auto& p) { return p.first == static_cast<DWORD>(id); }))
          << "control " << id << " has no entry";
    if (same) same = compare(ids, ("F1 on control " + std::to_string(id)).c_str());
    if (!reached) {
      reached = true;
      platform::clear_help_calls();
      EXPECT_TRUE(platform::script::context_menu(control));
      const auto menu = platform::help_calls();
      if (menu.size() == 1) {
        EXPECT_EQ(menu[0].command, HELP_CONTEXTMENU);
        EXPECT_EQ(menu[0].window, control);
        compare(menu[0].ids, "the context menu key");
      } else {
        ADD_FAILURE() << "the context menu key: " << menu.size() << " help calls";
      }
    }
  }
  EXPECT_TRUE(reached) << "no control took F1";
  platform::clear_help_calls();
  platform::set_reported_version(0, 0);
}

// The window's Help button opens its help topic, and only that.
inline void expect_help_button(HWND window, DWORD topic) {
  platform::clear_help_calls();
  ASSERT_TRUE(platform::script::click(window, IDHELP));
  const auto calls = platform::help_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].data, topic) << "the Help button";
  platform::clear_help_calls();
}

// The pixels, row by row, that paint draws into an owner-drawn item of
// control id of window over a white width x height area: a button's face, or
// a combo box's entry index (with its item data, as the system passes it).
inline std::vector<COLORREF> item_pixels(HWND window, int id, UINT type, int index, int width, int height,
                                         const std::function<void(DRAWITEMSTRUCT&)>& paint) {
  UniqueScreenDC screen{GetDC(nullptr)};
  UniqueMemDC dc{CreateCompatibleDC(screen.get())};
  UniqueHBitmap bitmap{CreateCompatibleBitmap(screen.get(), width, height)};
  SelectedObject selected(dc.get(), bitmap.get());
  const RECT all{0, 0, width, height};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DRAWITEMSTRUCT item{};
  item.CtlType = type;
  item.CtlID = static_cast<UINT>(id);
  item.itemID = static_cast<UINT>(index);
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = GetDlgItem(window, id);
  if (type == ODT_COMBOBOX)
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(item.hwndItem, CB_GETITEMDATA, item.itemID, 0));
  item.hDC = dc.get();
  item.rcItem = all;
  paint(item);
  std::vector<COLORREF> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc.get(), x, y));
  return out;
}

// An owner-drawn button's face over a white size x size square.
inline std::vector<COLORREF> button_item_pixels(HWND window, int id, int size,
                                                const std::function<void(DRAWITEMSTRUCT&)>& paint) {
  return item_pixels(window, id, ODT_BUTTON, 0, size, size, paint);
}

}  // namespace page_state
