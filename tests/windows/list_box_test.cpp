// List boxes: items and their data, the three selection kinds, notifications
// and owner drawing.
#include "window_fixture.h"

#include "support/snapshot_file.h"

#include <platform/snapshot.h>

#include <set>

namespace windows_test {
namespace {

namespace script = platform::script;

constexpr int kSorted = 400, kQuiet = 401, kMulti = 402, kExtended = 403, kOwner = 404, kByData = 405;

LRESULT add(HWND lb, const char16_t* s) { return SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }

class Lists : public RecordedDialog {
 protected:
  void SetUp() override {
    RecordedDialog::SetUp();
    rec_.measure_height = 18;
    open({
        item(u"ListBox", kSorted, WS_TABSTOP | LBS_NOTIFY | LBS_SORT | WS_VSCROLL | LBS_USETABSTOPS, 5, 5, 80, 40),
        item(u"ListBox", kQuiet, WS_TABSTOP, 90, 5, 80, 40),
        item(u"ListBox", kMulti, WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL, 5, 50, 80, 40),
        item(u"ListBox", kExtended, WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL, 90, 50, 80, 40),
        item(u"ListBox", kOwner, WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
             5, 95, 80, 20),
        item(u"ListBox", kByData, WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_SORT, 90, 95, 80, 20),
    });
  }
};

// The list box class is the system's, with its class style: double clicks
// reach it as such.
TEST_F(Lists, ClassTakesDoubleClicks) {
  EXPECT_TRUE(GetClassLongPtrW(ctl(kSorted), GCL_STYLE) & CS_DBLCLKS);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"ListBox", &info));
  EXPECT_TRUE(info.style & CS_DBLCLKS);
}

TEST_F(Lists, ItemsSortFindAndCarryData) {
  HWND lb = ctl(kSorted);
  for (const char16_t* s : {u"pear", u"Apple", u"banana", u"apricot"}) add(lb, s);
  EXPECT_EQ(script::items(lb), (std::vector<std::u16string>{u"Apple", u"apricot", u"banana", u"pear"}));
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"zeta")), 1);  // no sorting here
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"AP")), 0);
  // The search starts after the given item and wraps.
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>(u"ap")), 2);
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRING, 2, reinterpret_cast<LPARAM>(u"ap")), 0);
  // A start past the last item searches from the top.
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRING, 5, reinterpret_cast<LPARAM>(u"ap")), 0);
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"BANANA")), 3);
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ban")), LB_ERR);
  EXPECT_EQ(SendMessageW(lb, LB_SETITEMDATA, 3, 0xBEEF), TRUE);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 3, 0), 0xBEEF);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 9, 0), LB_ERR);
  WCHAR buf[16];
  EXPECT_EQ(SendMessageW(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_EQ(std::u16string(buf), u"zeta");
  EXPECT_EQ(SendMessageW(lb, LB_GETTEXTLEN, 4, 0), 4);
  // The selection follows its item when others go.
  SendMessageW(lb, LB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 2);
  SendMessageW(lb, LB_DELETESTRING, 2, 0);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // Item data other than 0 is announced when its item goes.
  EXPECT_EQ(rec_.log.starting("DELETEITEM"), (std::vector<std::string>{"DELETEITEM 400 2 48879"}));
  int stops[] = {40, 80};
  EXPECT_TRUE(SendMessageW(lb, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
  const auto at = add(lb, u"name\tvalue");
  EXPECT_EQ(script::items(lb).at(static_cast<size_t>(at)), u"name\tvalue");
}

// A row's text after a tab starts at the list's next tab stop: left of the
// stop the row "a\tb" looks as the row "a" does, and "b" starts from the stop.
TEST_F(Lists, TextAfterATabStartsAtTheNextStop) {
  HWND lb = ctl(kSorted);
  int stops[] = {40};
  ASSERT_TRUE(SendMessageW(lb, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
  RECT stop{0, 0, 40, 0};
  MapDialogRect(dlg_, &stop);
  const int row = static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
  auto dark = [](uint32_t p) { return (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60; };
  add(lb, u"a");
  const auto alone = platform::render_window(lb);
  SendMessageW(lb, LB_DELETESTRING, 0, 0);
  add(lb, u"a\tb");
  const auto tabbed = platform::render_window(lb);
  ASSERT_TRUE(alone && tabbed);
  int after_stop = -1;  // the leftmost dark column from the stop on
  bool same_before_stop = true;
  for (int y = 1; y < row; ++y)
    for (int x = 1; x < tabbed->width - 20; ++x) {
      if (x < stop.right + 2) same_before_stop = same_before_stop && tabbed->at(x, y) == alone->at(x, y);
      else if (dark(tabbed->at(x, y)) && (after_stop < 0 || x < after_stop)) after_stop = x;
    }
  EXPECT_TRUE(same_before_stop);
  EXPECT_GE(after_stop, stop.right + 2) << "\"b\" from the stop";
  EXPECT_LT(after_stop, stop.right + 12);
}

// Items put in or taken out before the selection or the top row move them
// along; an insertion may append at the count.
TEST_F(Lists, TheSelectionAndTheTopRowFollowTheirItems) {
  HWND lb = ctl(kQuiet);
  for (const char16_t* s : {u"a", u"b", u"c"}) add(lb, s);
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"x")), 1);
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 4, reinterpret_cast<LPARAM>(u"end")), 4);
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 6, reinterpret_cast<LPARAM>(u"gap")), LB_ERR);
  EXPECT_EQ(script::items(lb), (std::vector<std::u16string>{u"a", u"x", u"b", u"c", u"end"}));
  // The last row shown alone, then taken: the row before it is the top.
  ASSERT_EQ(SendMessageW(lb, LB_SETTOPINDEX, 4, 0), 0);
  SendMessageW(lb, LB_DELETESTRING, 4, 0);
  EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 3);
}

// Requests out of range fail as the OS's do, and change nothing.
TEST_F(Lists, RequestsOutOfRangeFail) {
  HWND lb = ctl(kQuiet);
  EXPECT_EQ(SendMessageW(lb, LB_SETTOPINDEX, 0, 0), 0) << "an empty list's top is its first row";
  EXPECT_EQ(SendMessageW(lb, LB_SETTOPINDEX, 2, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 0);
  for (const char16_t* s : {u"a", u"b"}) add(lb, s);
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR) << "even though it worked";
  EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // Row heights go up to 255 pixels, also when the owner measures more.
  EXPECT_EQ(SendMessageW(lb, LB_SETITEMHEIGHT, 0, 255), 0);
  EXPECT_EQ(SendMessageW(lb, LB_SETITEMHEIGHT, 0, 256), LB_ERR);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0), 255);
  rec_.measure_height = 300;
  SendMessageW(ctl(kByData), LB_ADDSTRING, 0, 1);
  EXPECT_EQ(SendMessageW(ctl(kByData), LB_GETITEMHEIGHT, 0, 0), 255);
  // LB_GETSELITEMS fills no more than the room it is given.
  HWND multi = ctl(kMulti);
  for (const char16_t* s : {u"a", u"b", u"c"}) add(multi, s);
  for (int i : {0, 2}) ASSERT_TRUE(script::select_index(multi, i));
  int out[2] = {-1, -1};
  EXPECT_EQ(SendMessageW(multi, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(out)), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], -1);
}

// Without LBS_NOINTEGRALHEIGHT a list shows whole rows, one at the least.
TEST_F(Lists, AShortListShowsOneWholeRow) {
  HWND lb = ctl(kQuiet);
  const int line = static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
  RECT w{}, c{};
  GetWindowRect(lb, &w);
  GetClientRect(lb, &c);
  const int frame = (w.bottom - w.top) - c.bottom;
  for (int given : {line / 2, line + line / 2}) {
    SCOPED_TRACE(given);
    SetWindowPos(lb, nullptr, 0, 0, w.right - w.left, frame + given, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(lb, &c);
    EXPECT_EQ(c.bottom, line);
  }
}

TEST_F(Lists, UserSelectionNotifiesOnlyWithLbsNotify) {
  for (int id : {kSorted, kQuiet})
    for (const char16_t* s : {u"a", u"b", u"c"}) add(ctl(id), s);
  rec_.log.clear();
  ASSERT_TRUE(script::select_index(dlg_, kSorted, 2));
  ASSERT_TRUE(script::select_text(dlg_, kQuiet, u"B"));
  EXPECT_EQ(SendMessageW(ctl(kSorted), LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(ctl(kQuiet), LB_GETCURSEL, 0, 0), 1);
  // The first list had the focus from the start; moving it on is told.
  EXPECT_EQ(commands_of(kSorted), (std::vector<std::string>{"COMMAND 400 1", "COMMAND 400 5"}));
  EXPECT_EQ(commands_of(kQuiet), (std::vector<std::string>{"COMMAND 401 4"}));  // focus is told anyway
  // A selection set by a message is not the user's: no notification.
  rec_.log.clear();
  SendMessageW(ctl(kSorted), LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(commands_of(kSorted).empty());
  ASSERT_TRUE(script::press_key(dlg_, kSorted, VK_DOWN));
  EXPECT_EQ(SendMessageW(ctl(kSorted), LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(commands_of(kSorted), (std::vector<std::string>{"COMMAND 400 4", "COMMAND 400 1"}));
  auto s = script::select_index(dlg_, kSorted, 7);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_INVALID_INDEX));
  // A button coming up with no press on the list before it chose nothing.
  rec_.log.clear();
  SendMessageW(ctl(kSorted), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(commands_of(kSorted).empty());
}

// Page Down and Page Up move by the rows the list shows whole, less one, so
// the row chosen last stays in sight; the view follows the selection and
// scrolls no further than it must.
TEST_F(Lists, KeysMoveTheSelectionByRowAndByPage) {
  HWND lb = ctl(kQuiet);
  for (int i = 0; i < 30; ++i) add(lb, platform::to_utf16(std::to_string(100 + i)).c_str());
  RECT c{};
  GetClientRect(lb, &c);
  const int rows = c.bottom / static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GE(rows, 2);
  ASSERT_LT(rows, 15);
  ASSERT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  const struct {
    int vk;
    int selected;
    int top;
  } steps[] = {
      {VK_UP, 0, 0},  // nothing chosen yet: the first row
      {VK_NEXT, rows - 1, 0},
      {VK_NEXT, 2 * (rows - 1), rows - 1},
      {VK_DOWN, 2 * rows - 1, rows},
      {VK_PRIOR, rows, rows},
      {VK_UP, rows - 1, rows - 1},
      {VK_END, 29, 30 - rows},
      {VK_NEXT, 29, 30 - rows},
      {VK_HOME, 0, 0},
      {VK_PRIOR, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.vk);
    ASSERT_TRUE(script::press_key(lb, step.vk));
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), step.selected);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), step.top);
  }
}

// A key or a letter that leaves the selection where it is tells nothing.
TEST_F(Lists, KeysThatMoveNothingNotifyNothing) {
  HWND lb = ctl(kSorted);
  for (const char16_t* s : {u"a", u"b"}) add(lb, s);
  ASSERT_TRUE(script::select_index(lb, 0));
  rec_.log.clear();
  for (int vk : {VK_UP, VK_HOME, VK_PRIOR}) ASSERT_TRUE(script::press_key(lb, vk));
  ASSERT_TRUE(script::type_text(lb, u"a"));
  EXPECT_TRUE(commands_of(kSorted).empty());
  ASSERT_TRUE(script::press_key(lb, VK_END));
  EXPECT_EQ(commands_of(kSorted), (std::vector<std::string>{"COMMAND 400 1"}));
}

// A typed character picks the next item that starts with it, after the
// selected one and round again; each move is told.
TEST_F(Lists, TypingPicksTheNextItemStartingWithTheCharacter) {
  HWND lb = ctl(kSorted);
  for (const char16_t* s : {u"banana", u"cherry", u"blueberry", u"apple", u" blank"}) add(lb, s);
  ASSERT_EQ(script::items(lb), (std::vector<std::u16string>{u" blank", u"apple", u"banana", u"blueberry", u"cherry"}));
  const struct {
    char16_t c;
    int selected;
  } steps[] = {{u'b', 2}, {u'B', 3}, {u'b', 2}, {u'c', 4}, {u'z', 4}, {u' ', 0}, {u'\t', 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.c));
    const int before = static_cast<int>(SendMessageW(lb, LB_GETCURSEL, 0, 0));
    rec_.log.clear();
    ASSERT_TRUE(script::type_text(lb, std::u16string(1, step.c)));
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), step.selected);
    EXPECT_EQ(commands_of(kSorted),
              before != step.selected ? std::vector<std::string>{"COMMAND 400 1"} : std::vector<std::string>{});
  }
}

TEST_F(Lists, MultipleAndExtendedSelection) {
  for (int id : {kMulti, kExtended})
    for (const char16_t* s : {u"0", u"1", u"2", u"3"}) add(ctl(id), s);
  ASSERT_TRUE(script::select_index(dlg_, kMulti, 1));
  ASSERT_TRUE(script::select_index(dlg_, kMulti, 3));
  ASSERT_TRUE(script::select_index(dlg_, kMulti, 3));  // already chosen: no click
  EXPECT_EQ(SendMessageW(ctl(kMulti), LB_GETSELCOUNT, 0, 0), 2);
  int sel[4] = {};
  EXPECT_EQ(SendMessageW(ctl(kMulti), LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
  EXPECT_EQ(sel[0], 1);
  EXPECT_EQ(sel[1], 3);
  ASSERT_TRUE(script::deselect_index(ctl(kMulti), 1));
  EXPECT_EQ(SendMessageW(ctl(kMulti), LB_GETSEL, 1, 0), 0);
  EXPECT_EQ(SendMessageW(ctl(kMulti), LB_SETCURSEL, 0, 0), LB_ERR);
  // An extended list keeps one item per plain click; Ctrl adds and removes.
  ASSERT_TRUE(script::select_index(dlg_, kExtended, 0));
  ASSERT_TRUE(script::select_index(dlg_, kExtended, 2));
  EXPECT_EQ(SendMessageW(ctl(kExtended), LB_GETSELCOUNT, 0, 0), 1);
  ASSERT_TRUE(script::deselect_index(ctl(kExtended), 2));
  EXPECT_EQ(SendMessageW(ctl(kExtended), LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "the scripted Ctrl is released again";
}

// The items an extended list has selected, in order.
std::vector<int> selected_items(HWND lb) {
  std::vector<int> out(static_cast<size_t>(SendMessageW(lb, LB_GETCOUNT, 0, 0)));
  const auto n = SendMessageW(lb, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
  out.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
  return out;
}

// In an extended list an arrow key selects one item and sets the anchor;
// with Shift it selects from the anchor to the caret. In a multiple list
// arrows move only the caret and Space turns the caret's item on and off.
// LB_GETCURSEL of either names the caret.
TEST_F(Lists, KeyboardSelectionInMultipleAndExtendedLists) {
  for (int id : {kMulti, kExtended})
    for (const char16_t* s : {u"0", u"1", u"2", u"3", u"4"}) add(ctl(id), s);
  const script::Modifiers shift{.shift = true};
  const struct {
    int id;
    int vk;
    script::Modifiers mods;
    std::vector<int> selected;
    int caret;
  } steps[] = {
      {kExtended, VK_HOME, {}, {0}, 0},
      {kExtended, VK_DOWN, shift, {0, 1}, 1},
      {kExtended, VK_DOWN, shift, {0, 1, 2}, 2},
      {kExtended, VK_DOWN, {}, {3}, 3},
      {kExtended, VK_UP, shift, {2, 3}, 2},
      {kExtended, VK_HOME, shift, {0, 1, 2, 3}, 0},
      {kMulti, VK_DOWN, {}, {}, 0},
      {kMulti, VK_SPACE, {}, {0}, 0},
      {kMulti, VK_DOWN, {}, {0}, 1},
      {kMulti, VK_DOWN, {}, {0}, 2},
      {kMulti, VK_SPACE, {}, {0, 2}, 2},
      {kMulti, VK_HOME, {}, {0, 2}, 0},
      {kMulti, VK_SPACE, {}, {2}, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.id << " key " << step.vk << (step.mods.shift ? " shift" : ""));
    rec_.log.clear();
    ASSERT_TRUE(script::press_key(ctl(step.id), step.vk, step.mods));
    EXPECT_EQ(selected_items(ctl(step.id)), step.selected);
    EXPECT_EQ(SendMessageW(ctl(step.id), LB_GETCURSEL, 0, 0), step.caret) << "the caret";
    const std::string selchange = "COMMAND " + std::to_string(step.id) + " " + std::to_string(LBN_SELCHANGE);
    EXPECT_EQ(rec_.log.starting(selchange), std::vector<std::string>{selchange}) << "each key is told";
  }
}

// A selected row shows its text in the highlight text colour on the
// highlight; the other rows keep the window text colour, so a selected row
// stays readable whatever the scheme's highlight is.
TEST_F(Lists, ASelectedRowShowsItsTextInTheHighlightTextColour) {
  HWND lb = ctl(kQuiet);
  for (const char16_t* s : {u"Letter", u"Legal", u"A4"}) add(lb, s);
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  RECT wr{};
  GetWindowRect(lb, &wr);
  POINT origin{0, 0};
  ClientToScreen(lb, &origin);
  auto p = platform::render_window(lb);
  ASSERT_TRUE(p) << p.error().message;
  auto colours_of_row = [&](int index) {
    RECT r{};
    SendMessageW(lb, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    std::set<uint32_t> seen;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) seen.insert(p->at(origin.x - wr.left + x, origin.y - wr.top + y) & 0xFFFFFFu);
    return seen;
  };
  const auto selected = colours_of_row(1);
  EXPECT_TRUE(selected.count(rgb(COLOR_HIGHLIGHT)));
  EXPECT_TRUE(selected.count(rgb(COLOR_HIGHLIGHTTEXT)));
  EXPECT_FALSE(selected.count(rgb(COLOR_WINDOWTEXT)));
  for (int other : {0, 2}) {
    SCOPED_TRACE(other);
    const auto plain = colours_of_row(other);
    EXPECT_TRUE(plain.count(rgb(COLOR_WINDOWTEXT)));
    EXPECT_FALSE(plain.count(rgb(COLOR_HIGHLIGHT)));
  }
}

TEST_F(Lists, OwnerDrawnItemsAreMeasuredDrawnAndDeleted) {
  // The fixed list asked for its item height before the dialog's own
  // initialisation; the answer holds.
  ASSERT_FALSE(rec_.log.lines.empty());
  EXPECT_EQ(rec_.log.lines.front(), "MEASUREITEM 404 0");
  EXPECT_EQ(SendMessageW(ctl(kOwner), LB_GETITEMHEIGHT, 0, 0), 18);
  HWND lb = ctl(kOwner);
  for (const char16_t* s : {u"one", u"two", u"three"}) add(lb, s);
  SendMessageW(lb, LB_SETITEMDATA, 1, 7);
  rec_.log.clear();
  platform::pump_messages();
  // The list (made to show partial rows) shows two items of 18 pixels in its
  // 33: both are drawn.
  const std::string entire = std::to_string(ODA_DRAWENTIRE);
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 404 0 " + entire + " 0", "DRAWITEM 404 1 " + entire + " 0"}));
  rec_.log.clear();
  ULONG_PTR drawn_data = 0;
  rec_.on_draw = [&](const DRAWITEMSTRUCT& d) {
    if (d.itemID == 1) drawn_data = d.itemData;
  };
  const size_t dcs = platform::live_device_contexts();
  ASSERT_TRUE(script::select_index(dlg_, kOwner, 1));
  rec_.on_draw = nullptr;
  EXPECT_EQ(drawn_data, 7u) << "the owner draws with the item's data";
  EXPECT_EQ(platform::live_device_contexts(), dcs) << "the DC of drawing at once went back";
  const std::string select = std::to_string(ODA_SELECT);
  const auto draws = rec_.log.starting("DRAWITEM 404 1 " + select);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front(), "DRAWITEM 404 1 " + select + " " + std::to_string(ODS_SELECTED | ODS_FOCUS));
  // Choosing the chosen item again changes nothing to draw.
  rec_.log.clear();
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(rec_.log.starting("DRAWITEM").empty());
  // Only the caret's item of the focused list draws the focus (the list
  // scrolled to show the whole of item 1).
  InvalidateRect(lb, nullptr, TRUE);
  platform::pump_messages();
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 404 1 " + entire + " " + std::to_string(ODS_SELECTED | ODS_FOCUS),
                                      "DRAWITEM 404 2 " + entire + " 0"}));
  rec_.log.clear();
  SetFocus(ctl(kQuiet));
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 404 1 " + std::to_string(ODA_FOCUS) + " " + std::to_string(ODS_SELECTED)}));
  // A row that starts where the client area ends is not drawn.
  RECT c{};
  GetClientRect(lb, &c);
  ASSERT_EQ(SendMessageW(lb, LB_SETITEMHEIGHT, 0, c.bottom / 3), 0);
  ASSERT_EQ(c.bottom % 3, 0);
  for (const char16_t* t : {u"four", u"five"}) add(lb, t);
  rec_.log.clear();
  InvalidateRect(lb, nullptr, TRUE);
  platform::pump_messages();
  EXPECT_EQ(rec_.log.starting("DRAWITEM").size(), 3u);
  rec_.log.clear();
  DestroyWindow(dlg_);
  EXPECT_EQ(rec_.log.starting("DELETEITEM"), (std::vector<std::string>{"DELETEITEM 404 1 7"}));
}

TEST_F(Lists, ItemsWithoutStringsSortThroughTheOwner) {
  HWND lb = ctl(kByData);
  for (LPARAM v : {30, 10, 20}) SendMessageW(lb, LB_ADDSTRING, 0, v);
  // Variable items are measured one by one as they come.
  EXPECT_EQ(rec_.log.starting("MEASUREITEM 405").size(), 3u);
  std::vector<ULONG_PTR> order;
  for (int i = 0; i < 3; ++i) order.push_back(static_cast<ULONG_PTR>(SendMessageW(lb, LB_GETITEMDATA, i, 0)));
  EXPECT_EQ(order, (std::vector<ULONG_PTR>{10, 20, 30}));
  ULONG_PTR data = 0;
  EXPECT_EQ(SendMessageW(lb, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(&data)), static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(data, 30u);
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 1);
  SendMessageW(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(rec_.log.starting("DELETEITEM 405").size(), 3u);
}


// Lists with a horizontal scroll bar: the bar comes while the extent is wider
// than the client area, and the rows move with it.
constexpr int kWide = 410, kPlain = 411;

class WideLists : public RecordedDialog {
 protected:
  void SetUp() override {
    RecordedDialog::SetUp();
    open({
        item(u"ListBox", kWide, WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER, 5, 5,
             100, 50),
        item(u"ListBox", kPlain, WS_TABSTOP | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 110, 5, 80, 50),
    });
    lb_ = ctl(kWide);
    for (const char16_t* s : {u"WWWW first", u"second", u"third"}) add(lb_, s);
    GetClientRect(lb_, &full_);
  }
  void extent(HWND lb, int px) { SendMessageW(lb, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(px), 0); }
  void scroll(HWND lb, WORD code, WORD thumb = 0) { SendMessageW(lb, WM_HSCROLL, MAKEWPARAM(code, thumb), 0); }
  int pos() const { return GetScrollPos(lb_, SB_HORZ); }
  bool bar_shown(HWND lb) const { return (GetWindowLongPtrW(lb, GWL_STYLE) & WS_HSCROLL) != 0; }
  RECT row(HWND lb, int index) const {
    RECT r{};
    SendMessageW(lb, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // A point of the list's client area as a mouse message carries it on
  // the screen.
  LPARAM screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(lb_, &p);
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  }

  HWND lb_ = nullptr;
  RECT full_{};
};

TEST_F(WideLists, TheBarShowsOnlyWhileTheExtentIsWider) {
  const int w = full_.right;
  const int sb = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_FALSE(bar_shown(lb_)) << "no extent yet: no bar";
  const struct {
    int extent;
    bool bar;
  } cases[] = {{w - 1, false}, {w, false}, {w + 1, true}, {3 * w, true}, {w / 2, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extent);
    extent(lb_, c.extent);
    EXPECT_EQ(SendMessageW(lb_, LB_GETHORIZONTALEXTENT, 0, 0), c.extent);
    EXPECT_EQ(bar_shown(lb_), c.bar);
    RECT now{};
    GetClientRect(lb_, &now);
    EXPECT_EQ(now.right, w) << "the bar takes no width";
    EXPECT_EQ(now.bottom, full_.bottom - (c.bar ? sb : 0));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(lb_, SB_HORZ, &si));
    if (c.bar) {
      EXPECT_EQ(si.nMin, 0);
      EXPECT_EQ(si.nMax, c.extent - 1);
      EXPECT_EQ(si.nPage, static_cast<UINT>(w));
    }
    const RECT r = row(lb_, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, std::max(w, c.extent)) << "a row spans the extent";
  }
  // A list made without WS_HSCROLL answers its extent and nothing more.
  HWND plain = ctl(kPlain);
  add(plain, u"x");
  extent(plain, 1000);
  EXPECT_EQ(SendMessageW(plain, LB_GETHORIZONTALEXTENT, 0, 0), 1000);
  EXPECT_FALSE(bar_shown(plain));
  scroll(plain, SB_PAGERIGHT);
  EXPECT_EQ(row(plain, 0).left, 0);
}

// The bar follows the list's width as well as the extent: widened past
// the extent the list drops it, narrowed again it shows it.
TEST_F(WideLists, TheBarFollowsTheListsWidth) {
  extent(lb_, full_.right + 20);
  ASSERT_TRUE(bar_shown(lb_));
  RECT w{};
  GetWindowRect(lb_, &w);
  SetWindowPos(lb_, nullptr, 0, 0, w.right - w.left + 40, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(bar_shown(lb_));
  SetWindowPos(lb_, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(bar_shown(lb_));
}

TEST_F(WideLists, ScrollingStaysWithinTheExtent) {
  const int w = full_.right;
  extent(lb_, w + 100);
  scroll(lb_, SB_LINERIGHT);
  const int line = pos();
  EXPECT_GT(line, 0) << "a line is a character";
  EXPECT_LT(line, 20);
  const struct {
    WORD code;
    WORD thumb;
    int pos;
  } steps[] = {
      {SB_LINELEFT, 0, 0},         {SB_LINELEFT, 0, 0},   {SB_PAGERIGHT, 0, 100}, {SB_LINERIGHT, 0, 100},
      {SB_PAGELEFT, 0, 0},         {SB_THUMBTRACK, 40, 40}, {SB_ENDSCROLL, 0, 40}, {SB_THUMBPOSITION, 500, 100},
      {SB_LEFT, 0, 0},             {SB_RIGHT, 0, 100},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code << " thumb " << s.thumb);
    scroll(lb_, s.code, s.thumb);
    EXPECT_EQ(pos(), s.pos);
    const RECT r = row(lb_, 1);
    EXPECT_EQ(r.left, -s.pos) << "rows are drawn moved left by the position";
    EXPECT_EQ(r.right, w + 100 - s.pos);
  }
  // A narrower extent pulls the position back; one that fits takes the bar.
  extent(lb_, w + 30);
  EXPECT_EQ(pos(), 30);
  EXPECT_EQ(row(lb_, 0).left, -30);
  extent(lb_, w);
  EXPECT_FALSE(bar_shown(lb_));
  EXPECT_EQ(row(lb_, 0).left, 0);
  scroll(lb_, SB_RIGHT);
  EXPECT_EQ(row(lb_, 0).left, 0) << "without the bar nothing scrolls";
  // Shown again, the bar starts at the left.
  extent(lb_, w + 50);
  EXPECT_EQ(pos(), 0);
}

TEST_F(WideLists, ClicksOnTheBarScrollAndRowsStayClickable) {
  const int w = full_.right;
  extent(lb_, 3 * w);
  RECT c{};
  GetClientRect(lb_, &c);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  const int y = c.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2;
  EXPECT_EQ(SendMessageW(lb_, WM_NCHITTEST, 0, screen(w / 2, y)), HTHSCROLL);
  EXPECT_EQ(SendMessageW(lb_, WM_NCHITTEST, 0, screen(w / 2, c.bottom - 2)), HTCLIENT);
  auto click = [&](int x) {
    SendMessageW(lb_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTHSCROLL), screen(x, y));
    return pos();
  };
  const int line = click(w - arrow / 2);  // the right arrow
  EXPECT_GT(line, 0);
  EXPECT_EQ(click(w - arrow - 2), line + w) << "the track right of the thumb pages on";
  EXPECT_EQ(click(arrow + 1), line) << "the track left of the thumb pages back";
  EXPECT_EQ(click(arrow / 2), 0) << "the left arrow";
  EXPECT_EQ(click(w - arrow), line) << "the right arrow from its first column";
  // Scrolled to the far right, a row's middle lies left of the client
  // area: a user's click lands on the part that shows.
  scroll(lb_, SB_RIGHT);
  ASSERT_TRUE(script::select_index(dlg_, kWide, 1));
  EXPECT_EQ(SendMessageW(lb_, LB_GETCURSEL, 0, 0), 1);
  // Gone with the bar: the place is client area again.
  extent(lb_, 0);
  EXPECT_EQ(SendMessageW(lb_, WM_NCHITTEST, 0, screen(w / 2, y)), HTCLIENT);
}

TEST_F(WideLists, PictureMovesWithThePosition) {
  const int w = full_.right;
  extent(lb_, w + 60);
  SendMessageW(lb_, LB_SETCURSEL, 0, 0);
  RECT wr{}, client{};
  GetWindowRect(lb_, &wr);
  GetClientRect(lb_, &client);
  POINT origin{0, 0};
  ClientToScreen(lb_, &origin);
  const int dx = origin.x - wr.left, dy = origin.y - wr.top;
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t highlight = (GetRValue(h) << 16) | (GetGValue(h) << 8) | GetBValue(h);
  // The last column of the second row's text, and where the thumb ends.
  auto look = [&](int& text_x, int& thumb_x) {
    auto p = platform::render_window(lb_);
    ASSERT_TRUE(p) << p.error().message;
    const RECT r = row(lb_, 1);
    text_x = -1;
    for (int x = client.right - 1; x >= 0 && text_x < 0; --x)
      for (int yy = r.top; yy < r.bottom; ++yy)
        if ((p->at(dx + x, dy + yy) & 0xFFFFFFu) != 0xFFFFFFu) {
          text_x = x;
          break;
        }
    // The selected first row is highlighted across the whole client width.
    EXPECT_EQ(p->at(dx + client.right - 1, dy + 2) & 0xFFFFFFu, highlight);
    const int arrow = GetSystemMetrics(SM_CXHSCROLL);
    const int bar_y = dy + client.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2;
    // The thumb's right edge: the first shadow like the left arrow's right
    // edge past that arrow.
    const uint32_t shadow = p->at(dx + arrow - 1, bar_y) & 0xFFFFFFu;
    thumb_x = -1;
    for (int x = arrow; x < client.right - arrow && thumb_x < 0; ++x)
      if ((p->at(dx + x, bar_y) & 0xFFFFFFu) == shadow) thumb_x = x;
  };
  int text0 = 0, thumb0 = 0, text1 = 0, thumb1 = 0;
  look(text0, thumb0);
  scroll(lb_, SB_THUMBPOSITION, 20);
  look(text1, thumb1);
  ASSERT_GE(text0, 0);
  EXPECT_EQ(text1, text0 - 20) << "the text moved left by the position";
  ASSERT_GE(thumb0, 0) << "a thumb is drawn";
  EXPECT_GT(thumb1, thumb0) << "the thumb moved right";
  auto whole = platform::render_window(dlg_);
  ASSERT_TRUE(whole) << whole.error().message;
  testing_support::write_snapshot(*whole, "list_box_hscroll");
}

}  // namespace
}  // namespace windows_test
