// List boxes: items and their data, the three selection kinds, notifications
// and owner drawing.
#include "window_fixture.h"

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
        item(u"ListBox", kOwner, WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 5, 95, 80, 20),
        item(u"ListBox", kByData, WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_SORT, 90, 95, 80, 20),
    });
  }
};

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
  // The list shows two items of 18 pixels in its 33: both are drawn.
  const std::string entire = std::to_string(ODA_DRAWENTIRE);
  EXPECT_EQ(rec_.log.starting("DRAWITEM"),
            (std::vector<std::string>{"DRAWITEM 404 0 " + entire + " 0", "DRAWITEM 404 1 " + entire + " 0"}));
  rec_.log.clear();
  ASSERT_TRUE(script::select_index(dlg_, kOwner, 1));
  const std::string select = std::to_string(ODA_SELECT);
  const auto draws = rec_.log.starting("DRAWITEM 404 1 " + select);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front(), "DRAWITEM 404 1 " + select + " " + std::to_string(ODS_SELECTED | ODS_FOCUS));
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

}  // namespace
}  // namespace windows_test
