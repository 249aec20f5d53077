// The favourites strip on a test page of a document sheet of a printer of
// the test root over the compiled model: the page procedure hands every
// message to EasySetCtrlProc first, as the document pages do. The combo's
// entries and selection, choosing a favourite, the Save button's limits, the
// Apply that saves once per sheet, the release with the pages and the
// favourite facts the balloons read.
#include "control_ids.h"
#include "favourite_saving.h"
#include "sheet_printer_fixture.h"
#include "windows/window_fixture.h"

#include <easyset_ctrl.h>
#include <easyset_store.h>
#include <favourite_facts.h>
#include <sheet_lists.h>
#include <sheet_objects.h>

#include <common/records/record_text.h>
#include <common/tables/default_oemdev.h>

#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/common_controls.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using windows_test::bytes_of;
using windows_test::item;

constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

// PSN_SETACTIVE notes the page received (the strip's own refresh included).
int g_activations = 0;

INT_PTR strip_page(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  EasySetCtrlProc(page, msg, wparam, lparam);
  if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_SETACTIVE) ++g_activations;
  return msg == WM_INITDIALOG;
}

// PSM_CHANGED the sheet window received.
int g_sheet_changes = 0;

LRESULT CALLBACK sheet_window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == PSM_CHANGED) ++g_sheet_changes;
  return DefWindowProcW(window, msg, wparam, lparam);
}

class EasySetStrip : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    model().fsOverlay_DlgType = 0;  // forms on the device: no form files needed
    ps_.dwFlags = DM_USER_DEFAULT;  // the printer's defaults, not an application's document
    live_ = default_oemdev();
    g_activations = 0;
    auto t = windows_test::dialog({
        item(u"Static", IDC_EASY_SET_LABEL, 0, 5, 7, 50, 8, u"Favorites:"),
        item(u"ComboBox", IDC_EASY_SET_COMBO,
             WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 60, 5, 120, 90),
        item(u"Button", IDC_EASY_SET_SAVE, WS_TABSTOP | BS_PUSHBUTTON, 185, 5, 40, 14, u"Save..."),
        item(u"Button", IDC_EASY_SET_EDIT, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 230, 5, 40, 14, u"Edit..."),
    });
    t.cx = 300;
    t.cy = 60;
    bytes_ = bytes_of(t);
  }
  void TearDown() override {
    for (HWND page : pages_)
      if (IsWindow(page)) DestroyWindow(page);
    SheetLists_Release(&page_);
    SetFavouriteFactsSource(nullptr);
    sheet_lists_testing::set_connection_check(nullptr);
    platform::set_current_user_name("");
    SheetPrinterTest::TearDown();
  }

  // Stored favourites: shared ones (by an administrator), then private ones
  // of user (the administrator when empty); no order rows, so the sheet
  // lists the Default, the shared and the private ones.
  void store(std::vector<std::u16string> shared, std::vector<std::u16string> own, const char* user = "") {
    EasySetList stored;
    for (const auto& name : shared) ASSERT_TRUE(EasySet_Append(&stored, favourite(name.c_str()), FALSE));
    for (const auto& name : own) ASSERT_TRUE(EasySet_Append(&stored, favourite(name.c_str()), TRUE));
    ASSERT_TRUE(save_favourites(stored, printer_.get(), kPrinter, kDriver, user));
  }
  EasySetNode* favourite(const char16_t* name, const char16_t* comment = u"comment") {
    return EasySet_CreateFromSettings(name, comment, recall_, FALSE, FALSE, 0, printer_.get(), kPrinter, &live_,
                                      &page_);
  }
  HWND open_page(HWND sheet = nullptr) {
    HWND page = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), sheet, strip_page,
                                           reinterpret_cast<LPARAM>(&page_));
    EXPECT_TRUE(page);
    pages_.push_back(page);
    ShowWindow(page, SW_SHOW);
    notify(page, PSN_SETACTIVE);
    return page;
  }
  static LRESULT notify(HWND page, UINT code) {
    PSHNOTIFY note{};
    note.hdr.code = code;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
  }
  static void choose(HWND page, int at) {
    SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_EASY_SET_COMBO, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_EASY_SET_COMBO)));
  }

  EasySetList* list() { return easyset_list(*Sheet_GetWorkData(&page_)); }
  // The combo's entries as "text" with "*" for the item data of the list
  // node at that place, "0" for none, "?" for anything else.
  static std::vector<std::string> entries(HWND page, const EasySetList* list) {
    std::vector<std::string> out;
    const LRESULT n = SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETCOUNT, 0, 0);
    const EasySetNode* node = list ? list->pHead : nullptr;
    for (LRESULT i = 0; i < n; ++i) {
      char16_t text[64] = {};
      SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETLBTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
      const LPARAM data = SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      const char* mark = data == 0 ? "0" : data == reinterpret_cast<LPARAM>(node) ? "*" : "?";
      out.push_back(platform::to_utf8(text) + mark);
      if (node) node = node->pNext;
    }
    return out;
  }
  static void run(HWND page, std::string_view text) {
    std::string out;
    auto s = platform::script::run_script(page, text, out);
    ASSERT_TRUE(s) << s.error().message;
  }
  static LRESULT selected(HWND page) { return SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETCURSEL, 0, 0); }
  static bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

  const BYTE* recall_ = nullptr;  // the recall selection of the favourites made
  std::vector<std::byte> bytes_;
  std::vector<HWND> pages_;
};

TEST_F(EasySetStrip, ListsTheFavouritesInOrderAndTheUntitledEntryWhenNoneIsCurrent) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  live_.byEasySetKind = kEasySetKindUntitled;
  HWND page = open_page();
  ASSERT_NE(list(), nullptr);
  const std::vector<std::string> want{"Default*", "Office*", "Mine*", "Untitled0"};
  EXPECT_EQ(entries(page, list()), want);
  EXPECT_EQ(selected(page), 3);
  EXPECT_TRUE(enabled(page, IDC_EASY_SET_SAVE));
  EXPECT_FALSE(enabled(page, IDC_EASY_SET_EDIT));
  // Each favourite's comment waits for the drop-down tip under its entry.
  ASSERT_EQ(list()->tip.tips.size(), 3u);
  EXPECT_EQ(list()->tip.tips[2].nIndex, 2);
  EXPECT_EQ(std::u16string(list()->tip.tips[2].szComment), u"comment");

  // The record naming a favourite selects it, without an "Untitled" entry.
  list()->pCurrent = list()->pHead->pNext;
  notify(page, PSN_SETACTIVE);
  EXPECT_EQ(entries(page, list()), (std::vector<std::string>{"Default*", "Office*", "Mine*"}));
  EXPECT_EQ(selected(page), 1);
  EXPECT_FALSE(enabled(page, IDC_EASY_SET_SAVE));

  // Facts for the balloons: the Default counts as shared.
  const FavouriteFacts facts = ReadFavouriteFacts(page, &page_);
  EXPECT_EQ(facts.nShared, 2);
  EXPECT_EQ(facts.nPrivate, 1);
}

TEST_F(EasySetStrip, AChangedSettingShowsUntitledAndChoosingAFavouriteAppliesIt) {
  static constexpr BYTE kPaper[8] = {1};  // the paper and its orientation
  recall_ = kPaper;
  live_.nOrientation = 2;
  ASSERT_NO_FATAL_FAILURE(store({u"Wide"}, {}));
  live_.nOrientation = 1;
  live_.byEasySetKind = kEasySetKindDefault;
  HWND page = open_page();
  list()->pCurrent = list()->pHead;
  notify(page, PSN_SETACTIVE);
  ASSERT_EQ(selected(page), 0);

  MarkEasySetModified(page, &live_);
  EXPECT_EQ(live_.byEasySetKind, kEasySetKindUntitled);
  EXPECT_EQ(read_wide_field(live_.szEasySetName), u"");
  EXPECT_EQ(list()->pCurrent, nullptr);
  EXPECT_EQ(entries(page, list()), (std::vector<std::string>{"Default*", "Wide*", "Untitled0"}));
  EXPECT_EQ(selected(page), 2);
  EXPECT_TRUE(enabled(page, IDC_EASY_SET_SAVE));

  // Choosing "Wide" applies its settings and refreshes the page.
  const int before = g_activations;
  choose(page, 1);
  EXPECT_EQ(list()->pCurrent, list()->pHead->pNext);
  EXPECT_EQ(live_.nOrientation, 2);
  EXPECT_EQ(g_activations, before + 1);
  EXPECT_EQ(entries(page, list()), (std::vector<std::string>{"Default*", "Wide*"}));
  EXPECT_EQ(selected(page), 1);
  EXPECT_FALSE(enabled(page, IDC_EASY_SET_SAVE));

  // "Untitled" applies nothing but still refreshes the page.
  MarkEasySetModified(page, &live_);
  live_.nOrientation = 1;
  choose(page, 2);
  EXPECT_EQ(list()->pCurrent, nullptr);
  EXPECT_EQ(live_.nOrientation, 1);
  EXPECT_EQ(g_activations, before + 2);
  EXPECT_EQ(selected(page), 2);
}

TEST_F(EasySetStrip, AFavouriteThatCannotBeUsedGoesBackAndSaysWhy) {
  // A stored favourite whose resolution no ticket can carry (as a file or a
  // stream planted with it would give).
  live_.nResoH.set(0);
  ASSERT_NO_FATAL_FAILURE(store({u"Broken"}, {}));
  live_ = default_oemdev();
  live_.byEasySetKind = kEasySetKindDefault;
  HWND page = open_page();
  list()->pCurrent = list()->pHead;
  notify(page, PSN_SETACTIVE);
  ASSERT_EQ(selected(page), 0);
  const OEMDEV before = live_;
  const DEVMODEW dm = dm_;
  platform::clear_message_box_calls();
  choose(page, 1);
  // Nothing applied; the strip shows the Default again and the user learns
  // which setting the favourite holds.
  EXPECT_EQ(list()->pCurrent, list()->pHead);
  EXPECT_EQ(selected(page), 0);
  EXPECT_EQ(std::memcmp(&live_, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&dm_, &dm, sizeof dm), 0);
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"\"Broken\""), std::u16string::npos) << platform::to_utf8(boxes[0].text);
  EXPECT_NE(boxes[0].text.find(u"(nResoH 0)"), std::u16string::npos) << platform::to_utf8(boxes[0].text);
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(EasySetStrip, RecordKindAndNameFollowTheCurrentFavourite) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine", u"Draft"}));
  live_.byEasySetKind = kEasySetKindUntitled;
  HWND page = open_page();
  const struct {
    int at;
    BYTE kind;
    const char16_t* name;
  } cases[] = {{0, kEasySetKindDefault, nullptr},
               {1, kEasySetKindShared, u"Office"},
               {2, kEasySetKindPrivate, u"Mine"},
               {3, kEasySetKindPrivate, u"Draft"}};  // the kind alone is no match
  for (const auto& c : cases) {
    EasySetNode* node = list()->pHead;
    for (int i = 0; i < c.at; ++i) node = node->pNext;
    list()->pCurrent = node;
    EasySetCtrl_SyncState(page, list(), &live_);
    EXPECT_EQ(live_.byEasySetKind, c.kind) << c.at;
    EXPECT_EQ(read_wide_field(live_.szEasySetName), read_wide_field(node->header.szName)) << c.at;
  }
  list()->pCurrent = nullptr;
  EasySetCtrl_SyncState(page, list(), &live_);
  EXPECT_EQ(live_.byEasySetKind, kEasySetKindUntitled);
  EXPECT_EQ(read_wide_field(live_.szEasySetName), u"");
}

// The record coming to name another favourite, or none, and a favourite
// chosen are changes the sheet must offer to apply; naming the same one
// again is none.
TEST_F(EasySetStrip, TheSheetLearnsOfEachChangeOfFavourite) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = sheet_window_proc;
  wc.lpszClassName = u"EasySetStripSheet";
  RegisterClassExW(&wc);
  HWND sheet = CreateWindowExW(0, u"EasySetStripSheet", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(sheet);
  live_.byEasySetKind = kEasySetKindUntitled;
  HWND page = open_page(sheet);
  g_sheet_changes = 0;
  std::vector<int> changes;
  list()->pCurrent = list()->pTail;
  EasySetCtrl_SyncState(page, list(), &live_);
  changes.push_back(g_sheet_changes);
  EasySetCtrl_SyncState(page, list(), &live_);
  changes.push_back(g_sheet_changes);
  list()->pCurrent = nullptr;
  EasySetCtrl_SyncState(page, list(), &live_);
  changes.push_back(g_sheet_changes);
  choose(page, 1);
  changes.push_back(g_sheet_changes);
  EXPECT_EQ(changes, (std::vector<int>{1, 1, 2, 3}));
  DestroyWindow(page);
  DestroyWindow(sheet);
}

TEST_F(EasySetStrip, SaveKeepsToTheLimitsOfTheUser) {
  std::vector<std::u16string> shared, own;
  for (int i = 0; i < 29; ++i) shared.push_back(u"S" + platform::to_utf16(std::to_string(i)));
  for (int i = 0; i < 20; ++i) own.push_back(u"P" + platform::to_utf16(std::to_string(i)));
  live_.byEasySetKind = kEasySetKindUntitled;
  const struct {
    int shared, own;
    bool guest, can_save;
  } cases[] = {
      {29, 19, false, true},   // an administrator: 49 with the Default
      {29, 20, false, false},  // 50 with the Default
      {3, 19, true, true},     // a user: private favourites count, shared ones do not
      {3, 20, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shared) + " shared, " + std::to_string(c.own) + (c.guest ? " own, user" : " own"));
    platform::set_current_user_name("");
    printer_.reset();
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, printer_.put(), &all));
    ps_.hPrinter = printer_.get();
    ASSERT_NO_FATAL_FAILURE(
        store({shared.begin(), shared.begin() + c.shared}, {own.begin(), own.begin() + c.own}, c.guest ? "guest" : ""));
    if (c.guest) {
      // A user may open the printer for printing only.
      printer_.reset();
      PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
      ASSERT_TRUE(OpenPrinterW(kPrinter, printer_.put(), &use));
      ps_.hPrinter = printer_.get();
    }
    HWND page = open_page();
    EXPECT_EQ(enabled(page, IDC_EASY_SET_SAVE), c.can_save);
    DestroyWindow(page);
    EXPECT_EQ(easyset_list(*Sheet_GetWorkData(&page_)), nullptr);
  }
}

TEST_F(EasySetStrip, AnApplicationsDocumentOnAConnectionCanOnlyChoose) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {}));
  ps_.dwFlags = 0;  // an application's document
  sheet_lists_testing::set_connection_check([](HANDLE) { return true; });
  live_.byEasySetKind = kEasySetKindUntitled;
  HWND page = open_page();
  EnableWindow(GetDlgItem(page, IDC_EASY_SET_EDIT), TRUE);
  notify(page, PSN_SETACTIVE);
  EXPECT_FALSE(enabled(page, IDC_EASY_SET_SAVE));
  EXPECT_FALSE(enabled(page, IDC_EASY_SET_EDIT));
  choose(page, 1);
  EXPECT_EQ(list()->pCurrent, list()->pHead->pNext);
}

TEST_F(EasySetStrip, ApplyOnManyPagesSavesOnceByTheFirstAndDestroyReleases) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  HWND first = open_page();
  HWND second = open_page();
  HWND third = open_page();
  notify(second, PSN_APPLY);
  EXPECT_EQ(Sheet_GetWorkData(&page_)->hApplyOwner, second);

  // The order the others would write is not written.
  std::vector<EasySetOrderRow> order;
  list()->pHead->pNext->pNext->bPrivate = FALSE;  // "Mine" now shared in memory only
  notify(first, PSN_APPLY);
  notify(third, PSN_APPLY);
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  ASSERT_EQ(order.size(), 3u);  // the Default, "Office", "Mine"
  EXPECT_TRUE(order[2].bPrivate);
  // The owner writes it.
  notify(second, PSN_APPLY);
  order.clear();
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_FALSE(order[2].bPrivate);
  list()->pHead->pNext->pNext->bPrivate = TRUE;

  // The first page gone takes the favourites and the cache with it.
  DestroyWindow(first);
  EXPECT_EQ(easyset_list(*Sheet_GetWorkData(&page_)), nullptr);
  EXPECT_EQ(Sheet_GetWorkData(&page_)->pPublicWmk, nullptr);
  EXPECT_EQ(ReadFavouriteFacts(second, &page_).nShared, 0);
}

TEST_F(EasySetStrip, TheOpenListShowsTheHighlightedFavouritesComment) {
  EasySetList stored;
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Office", u"Two-sided, stapled"), FALSE));
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Plain", u""), FALSE));
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Draft", u"Toner saving"), FALSE));
  ASSERT_TRUE(EasySet_SaveShared(&stored, printer_.get()));
  EasySet_FreeList(&stored);
  HWND page = open_page();
  const EasySetTipState& tip = list()->tip;

  ASSERT_NO_FATAL_FAILURE(run(page, "drop 1132\nhover 1132 1\nwait 100\n"));
  ASSERT_NE(tip.nTimerId, 0u);
  ASSERT_TRUE(tip.hTip);
  auto state = platform::tooltip_state(tip.hTip);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->tools.size(), 1u);
  EXPECT_EQ(state->tools[0].text, u"Two-sided, stapled");
  EXPECT_EQ(state->tools[0].flags & (TTF_TRACK | TTF_ABSOLUTE), TTF_TRACK | TTF_ABSOLUTE);
  EXPECT_EQ(state->max_width, 1024);
  EXPECT_TRUE(state->tracking);
  // Beside the entry: the list's right edge, at the entry's top.
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(GetDlgItem(page, IDC_EASY_SET_COMBO), &info));
  RECT frame{};
  GetWindowRect(info.hwndList, &frame);
  const LONG height = static_cast<LONG>(SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(state->track_pos.x, frame.right);
  EXPECT_EQ(state->track_pos.y, frame.top + height);
  // Moving on to another commented entry moves the tip and changes its text.
  ASSERT_NO_FATAL_FAILURE(run(page, "hover 1132 3\nwait 100\n"));
  state = platform::tooltip_state(tip.hTip);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->tools.size(), 1u);
  EXPECT_EQ(state->tools[0].text, u"Toner saving");
  EXPECT_TRUE(state->tracking);
  EXPECT_EQ(state->track_pos.y, frame.top + 3 * height);

  // An empty comment shows none; the Default has none either.
  ASSERT_NO_FATAL_FAILURE(run(page, "hover 1132 2\nwait 100\n"));
  EXPECT_EQ(tip.hTip, nullptr);
  ASSERT_NO_FATAL_FAILURE(run(page, "hover 1132 1\nwait 100\n"));
  EXPECT_TRUE(tip.hTip);
  // Closing the list ends the timer and the tip.
  ASSERT_NO_FATAL_FAILURE(run(page, "close 1132 cancel\n"));
  EXPECT_EQ(tip.hTip, nullptr);
  EXPECT_EQ(tip.nTimerId, 0u);
  platform::advance_ui_clock(500);
  EXPECT_EQ(tip.hTip, nullptr);
}

// A tip for a favourite scrolled out of the open list would stand beside
// another entry or below the list: it is hidden until the entry is back.
TEST_F(EasySetStrip, TheTipHidesWhileItsFavouriteIsScrolledOutOfTheList) {
  EasySetList stored;
  for (int i = 0; i < 20; ++i) {
    const std::u16string n = platform::to_utf16(std::to_string(i));
    ASSERT_TRUE(EasySet_Append(&stored, favourite((u"Favourite " + n).c_str(), (u"Comment " + n).c_str()), FALSE));
  }
  ASSERT_TRUE(EasySet_SaveShared(&stored, printer_.get()));
  EasySet_FreeList(&stored);
  HWND page = open_page();
  HWND combo = GetDlgItem(page, IDC_EASY_SET_COMBO);
  const int last = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1;
  ASSERT_EQ(last, 20);
  const struct {
    const char* name;
    int hovered;
    int top;
    bool shown;
  } cases[] = {
      {"above the rows shown", 1, 5, false},
      {"below the rows shown", last, 0, false},
      {"the first row shown", 5, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(run(page, "drop 1132\nhover 1132 " + std::to_string(c.hovered) + "\nwait 100\n"));
    ASSERT_TRUE(list()->tip.hTip);
    ASSERT_TRUE(platform::tooltip_state(list()->tip.hTip)->tracking);
    ASSERT_EQ(SendMessageW(combo, CB_SETTOPINDEX, static_cast<WPARAM>(c.top), 0), 0);
    platform::advance_ui_clock(100);
    const auto state = platform::tooltip_state(list()->tip.hTip);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->tracking, c.shown);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    RECT frame{};
    GetWindowRect(info.hwndList, &frame);
    if (c.shown) EXPECT_EQ(state->track_pos.y, frame.top);
    ASSERT_NO_FATAL_FAILURE(run(page, "close 1132 cancel\n"));
  }
}

// Each filling of the list (after an edit, say) replaces the comments the
// tips show: a comment changed since an earlier filling is shown as it is.
TEST_F(EasySetStrip, TheTipShowsTheCommentOfTheLastFilling) {
  EasySetList stored;
  ASSERT_TRUE(EasySet_Append(&stored, favourite(u"Office", u"Before"), FALSE));
  ASSERT_TRUE(EasySet_SaveShared(&stored, printer_.get()));
  EasySet_FreeList(&stored);
  HWND page = open_page();
  write_wide_field(list()->pHead->pNext->header.szComment, u"After");
  notify(page, PSN_SETACTIVE);
  ASSERT_NO_FATAL_FAILURE(run(page, "drop 1132\nhover 1132 1\nwait 100\n"));
  ASSERT_TRUE(list()->tip.hTip);
  const auto state = platform::tooltip_state(list()->tip.hTip);
  ASSERT_TRUE(state);
  ASSERT_EQ(state->tools.size(), 1u);
  EXPECT_EQ(state->tools[0].text, u"After");
  // A filling while the tip shows takes the tip away with the old entries.
  const HWND shown = list()->tip.hTip;
  notify(page, PSN_SETACTIVE);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(list()->tip.hTip, nullptr);
  ASSERT_NO_FATAL_FAILURE(run(page, "close 1132 cancel\n"));
}

TEST_F(EasySetStrip, IconsOfferedFollowTheModelsFinishing) {
  ASSERT_EQ(GetEasySetIconCount(), 80);
  HWND page = open_page();
  const auto offered = [&] {
    SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_RESETCONTENT, 0, 0);
    FillEasySetIconCombo(page, IDC_EASY_SET_COMBO);
    std::vector<int> numbers;
    const LRESULT n = SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char16_t text[8] = {};
      SendDlgItemMessageW(page, IDC_EASY_SET_COMBO, CB_GETLBTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(std::char_traits<char16_t>::length(text), 3u);
      numbers.push_back(std::stoi(platform::to_utf8(text)));
    }
    return numbers;
  };
  const auto range = [](std::vector<int>& out, int low, int high) {
    for (int n = low; n <= high; ++n) out.push_back(n);
  };

  model().fsStaple = 0;
  model().fsHolePunch = 0;
  std::vector<int> plain;
  range(plain, 0, 2);
  range(plain, 8, 31);
  range(plain, 56, 79);
  EXPECT_EQ(offered(), plain);
  EXPECT_EQ(GetEasySetIconPos(56), 27);
  EXPECT_EQ(GetEasySetIconPos(6), static_cast<int>(plain.size()) - 1);   // not offered
  EXPECT_EQ(GetEasySetIconPos(80), static_cast<int>(plain.size()) - 1);  // past the strip

  model().fsStaple = 1;  // staple icons come back, punch icons stay away
  std::vector<int> stapled;
  range(stapled, 0, 2);
  range(stapled, 6, 43);
  range(stapled, 56, 79);
  EXPECT_EQ(offered(), stapled);
  EXPECT_EQ(GetEasySetIconPos(6), 3);

  model().fsHolePunch = 1;
  EXPECT_EQ(offered().size(), 80u);
}

// Where a favourite entry's glyph, icon and text land on a memory surface:
// the columns whose pixels differ from the window colour.
TEST_F(EasySetStrip, OwnerDrawPlacesGlyphIconAndText) {
  constexpr int kWidth = 200, kHeight = 20;
  UniqueScreenDC screen(GetDC(nullptr));
  UniqueMemDC dc(CreateCompatibleDC(screen.get()));
  UniqueHBitmap surface(CreateCompatibleBitmap(screen.get(), kWidth, kHeight));
  HGDIOBJ old = SelectObject(dc.get(), surface.get());
  const COLORREF back = GetSysColor(COLOR_WINDOW);
  const auto inked = [&](int from, int to) {
    for (int x = from; x < to; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (GetPixel(dc.get(), x, y) != back) return true;
    return false;
  };
  const auto first_inked = [&](int from) {
    for (int x = from; x < kWidth; ++x)
      if (inked(x, x + 1)) return x;
    return -1;
  };
  HWND page = open_page();
  EasySetNode* node = favourite(u"Iconic");
  ASSERT_NE(node, nullptr);
  node->bPrivate = TRUE;
  EasySetEditEntry entry;  // owns the node
  entry.pNode = node;
  const int h = LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) / 2;

  const struct {
    const char* name;
    bool icon;
    UINT state;
    int mode;
    bool with_node;
    int text_left;
  } cases[] = {
      {"list entry with icon", true, 0, kEasySetDrawNode, true, 2 * h + 34},
      {"list entry without icon", false, 0, kEasySetDrawNode, true, 2 * h + 34},
      {"edit field with icon", true, ODS_COMBOBOXEDIT, kEasySetDrawNode, true, 2 * h + 34},
      {"edit field without icon", false, ODS_COMBOBOXEDIT, kEasySetDrawNode, true, 2 * h + 16},
      {"edit dialog entry", true, 0, kEasySetDrawEditEntry, true, 2 * h + 34},
      {"Untitled in the edit field", false, ODS_COMBOBOXEDIT, kEasySetDrawNode, false, h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node->header.wIconOn.set(c.icon ? 1 : 0);
    node->header.wIconNo.set(12);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.hwndItem = GetDlgItem(page, IDC_EASY_SET_COMBO);
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = c.state;
    item.hDC = dc.get();
    item.rcItem = all;
    item.itemData = !c.with_node                       ? 0
                    : c.mode == kEasySetDrawEditEntry ? reinterpret_cast<ULONG_PTR>(&entry)
                                                       : reinterpret_cast<ULONG_PTR>(node);
    DrawEasySetItem(page, &item, c.mode);
    EXPECT_FALSE(inked(0, h)) << "background";
    // Glyph and icon columns, where no text runs into them.
    if (c.with_node) EXPECT_TRUE(inked(h, h + 16)) << "sharing glyph";
    if (c.text_left >= h + 34) EXPECT_EQ(inked(h + 18, h + 34), c.icon) << "icon";
    const int text = first_inked(c.with_node ? (c.icon ? h + 34 : h + 16) : 0);
    EXPECT_GE(text, c.text_left);
    EXPECT_LE(text, c.text_left + 3);
  }

  // The glyph tells a user's own favourite from a shared one.
  const auto glyph_of = [&](BOOL is_private) {
    node->bPrivate = is_private;
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.hwndItem = GetDlgItem(page, IDC_EASY_SET_COMBO);
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc.get();
    item.rcItem = all;
    item.itemData = reinterpret_cast<ULONG_PTR>(node);
    DrawEasySetItem(page, &item, kEasySetDrawNode);
    std::vector<COLORREF> pixels;
    for (int x = h; x < h + 16; ++x)
      for (int y = 0; y < kHeight; ++y) pixels.push_back(GetPixel(dc.get(), x, y));
    return pixels;
  };
  EXPECT_NE(glyph_of(TRUE), glyph_of(FALSE));
  node->bPrivate = TRUE;

  // Item -1: only the focus rectangle, the inside untouched.
  const RECT all{0, 0, kWidth, kHeight};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DRAWITEMSTRUCT none{};
  none.CtlType = ODT_COMBOBOX;
  none.itemID = static_cast<UINT>(-1);
  none.itemAction = ODA_DRAWENTIRE;
  none.hDC = dc.get();
  none.rcItem = all;
  DrawEasySetItem(page, &none, kEasySetDrawNode);
  EXPECT_EQ(GetPixel(dc.get(), 10, kHeight / 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.get(), kWidth / 2, kHeight / 2), RGB(0, 0, 0));

  SelectObject(dc.get(), old);
}

}  // namespace
