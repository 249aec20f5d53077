// The favourite edit dialog (168) from the real dialogres template on a
// document sheet of a test root, opened by the strip's Edit button: what
// the printhost script cannot reach (a store that refuses at OK, a list of
// one row, a user without administrator rights), and the summary builders
// on the compiled model's labels with records made for each case.
#include "control_ids.h"
#include "favourite_saving.h"
#include "page_state.h"
#include "sheet_printer_fixture.h"

#include <easyset_ctrl.h>
#include <easyset_dialogs.h>
#include <easyset_store.h>
#include <easyset_summary.h>
#include <index_lists.h>
#include <option_name_tables.h>
#include <resource_libraries.h>
#include <sheet_lists.h>
#include <sheet_objects.h>
#include <ui_text_tables.h>

#include <common/records/form_file_header.h>
#include <common/records/record_text.h>
#include <common/tables/default_oemdev.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/script.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

// Printer and driver name together pick out the private favourites and the stored order
// (EasySet_LoadPrivate and EasySet_ReadOrder take both), while the shared ones are read through
// the printer handle. become() reopens the printer by this name, so the fixture has to know a
// printer called this.
constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

// Stands in for the property page that carries the favourites strip. It passes each message to
// EasySetCtrlProc and drops the result. It returns TRUE just for WM_INITDIALOG, which lets the
// dialog manager set the first focus, and FALSE otherwise so that default handling still runs.
INT_PTR strip_page(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  EasySetCtrlProc(page, msg, wparam, lparam);
  return msg == WM_INITDIALOG;
}

// Flattens a list into strings that compare and print easily, in list order: a private favourite
// "Mine" gives "P Mine", a shared "Office" gives "S Office". A null list gives an empty vector,
// the same as a list without nodes.
std::vector<std::string> names_of(const EasySetList* list) {
  std::vector<std::string> out;
  for (const EasySetNode* n = list ? list->pHead : nullptr; n; n = n->pNext)
    out.push_back((n->bPrivate ? "P " : "S ") + platform::to_utf8(read_wide_field(n->header.szName)));
  return out;
}

// Frees the nodes a loader put into the list when the scope ends, also when an ASSERT returns
// early. The destructor frees what the list holds, so a node taken out by hand must be unlinked
// before it is freed.
struct ListOwner {
  EasySetList list;
  ~ListOwner() { EasySet_FreeList(&list); }
};

// A test here runs in a fixed order: store() writes the favourites, open_page() shows the strip, a
// script is queued, and a click on the strip's Edit button opens the modal dialog. The script runs
// while that dialog is open and must close it, because the click does not return before.
// Afterwards list() gives what the sheet holds and stored() what was written.
class EasySetEditDialog : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    model().fsOverlay_DlgType = 0;
    ps_.dwFlags = DM_USER_DEFAULT;
    // favourite() builds its nodes from this record as it stands at the time of the call. A test
    // can therefore give a stored favourite one value and the page another by changing live_
    // between store() and open_page().
    live_ = default_oemdev();
    live_.byEasySetKind = kEasySetKindUntitled;
    // Queued scripts and recorded message boxes outlive a test, so leftovers of an earlier one are
    // dropped here. Otherwise a stale script could drive the wrong dialog, and the tests that
    // expect one box or none would count wrongly.
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
  }
  void TearDown() override {
    // The window goes before the lists: it still passes messages to EasySetCtrlProc while it is
    // being destroyed, and that code works on page_. The window may be gone already or never have
    // been opened, hence both checks.
    if (page_window_ && IsWindow(page_window_)) DestroyWindow(page_window_);
    SheetLists_Release(&page_);
    SetFavouriteFactsSource(nullptr);
    // The user name is kept outside the fixture, so a test that became "guest" must not leave that
    // name to the next one. The empty name stands for the user with full rights, as in become().
    platform::set_current_user_name("");
    script::clear_dialog_scripts();
    platform::set_message_box_policy({});
    SheetPrinterTest::TearDown();
  }
  // Writes the named favourites, shared ones first, as the whole store: a later call replaces what
  // an earlier one wrote, on which the loop over room limits relies. The Default is not passed in,
  // yet it heads the sheet's list once the page is open. The ASSERT macros need a void function,
  // so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when it fails.
  void store(const std::vector<std::u16string>& shared, const std::vector<std::u16string>& own,
             const char* user = "") {
    EasySetList stored;
    for (const auto& name : shared) ASSERT_TRUE(EasySet_Append(&stored, favourite(name.c_str()), FALSE));
    for (const auto& name : own) ASSERT_TRUE(EasySet_Append(&stored, favourite(name.c_str()), TRUE));
    ASSERT_TRUE(save_favourites(stored, printer_.get(), kPrinter, kDriver, user));
  }
  // Makes a node with the given name, no icon (the FALSE and 0 before the printer) and the
  // settings now in live_. The caller passes it on to EasySet_Append.
  EasySetNode* favourite(const char16_t* name) {
    return EasySet_CreateFromSettings(name, u"", kEasySetDefaultRecall, FALSE, FALSE, 0, printer_.get(), kPrinter,
                                      &live_, &page_);
  }
  // Changes the user and reopens the printer with the rights that go with him: PRINTER_ACCESS_USE
  // for a named user, PRINTER_ALL_ACCESS for the empty name. The name is set first so that the
  // printer is opened as the new user. Use it after store(), which writes shared favourites, and
  // before open_page(), so that the page starts with the new handle.
  void become(const char* user) {
    platform::set_current_user_name(user);
    printer_.reset();
    PRINTER_DEFAULTSW rights{nullptr, nullptr, *user ? PRINTER_ACCESS_USE : PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, printer_.put(), &rights));
    // The sheet's own copy of the handle has to follow, since the reset above closed the one it
    // held.
    ps_.hPrinter = printer_.get();
  }
  // Creates the strip from dialog 100 of the dialogres module as a modeless window, with page_
  // handed to WM_INITDIALOG through lParam. The handle is kept in page_window_ so that TearDown
  // can destroy it even if the test stops early.
  HWND open_page() {
    page_window_ = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(100), nullptr, strip_page,
                                      reinterpret_cast<LPARAM>(&page_));
    EXPECT_TRUE(page_window_);
    ShowWindow(page_window_, SW_SHOW);
    PSHNOTIFY note{};
    // A property sheet would send PSN_SETACTIVE when it shows the page. There is no sheet around
    // this window, so the notification is sent by hand before a test uses the strip.
    note.hdr.code = PSN_SETACTIVE;
    SendMessageW(page_window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    return page_window_;
  }
  // The list the sheet works on in memory, as opposed to stored(), which reads the store afresh. A
  // test that checks both can tell a change that stayed in the sheet from one that was written.
  EasySetList* list() { return easyset_list(*Sheet_GetWorkData(&page_)); }
  // The whole store: shared and private favourites (names) and the order.
  std::vector<std::string> stored() {
    // Loads the three parts separately and joins them in a fixed order: shared names, private
    // names, then the order rows. With Office shared and Mine private the order part reads like
    // "order 0 Default", "order 0 Office", "order 1 Mine", where the digit is the row's private
    // flag. The Default turns up in the order alone, not among the loaded favourites.
    ListOwner shared, own;
    EasySet_LoadShared(printer_.get(), &shared.list);
    EasySet_LoadPrivate(kPrinter, kDriver, &own.list);
    std::vector<EasySetOrderRow> order;
    EasySet_ReadOrder(kPrinter, kDriver, &order);
    std::vector<std::string> out = names_of(&shared.list);
    for (auto& n : names_of(&own.list)) out.push_back(n);
    for (const auto& row : order)
      out.push_back("order " + std::to_string(row.bPrivate) + " " + platform::to_utf8(row.szName));
    return out;
  }

  // Null until open_page() has run. It holds one window at a time, so a test that opens the page
  // again must destroy the former one first.
  HWND page_window_ = nullptr;
};

// The script renames a private favourite and moves it, so the list, the private part and the order
// would each look different if anything had been kept or written. Both the sheet's list and the
// store are recorded before the dialog opens and compared after it.
TEST_F(EasySetEditDialog, AStoreThatRefusesAtOkKeepsTheDialogOpenAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  HWND page = open_page();
  const auto list_before = names_of(list());
  const auto store_before = stored();
  bool open_after_ok = false;
  // The script is queued before the click that opens the dialog and runs while that click is still
  // waiting, so capturing locals by reference works. Facts that vanish with the dialog are copied
  // into locals and checked afterwards.
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    // Each pair is a help topic and the control ids that must lead to it. The two controls under
    // kNoTopic must have none. With every_control_named off, controls missing from the table are
    // not counted as errors.
    page_state::expect_help_topics(
        d.dialog,
        {{9650, {1917, 1907}}, {9660, {1918}}, {9670, {1908}}, {9680, {1909}}, {9690, {1910}}, {9700, {1911}},
         {9710, {1912}}, {9720, {1900, 1901}}, {9740, {1902, 1903}}, {9750, {1904}}, {9730, {1905, 1906}},
         {9760, {1913}}, {9770, {1914}}, {9780, {1915}}, {page_state::kNoTopic, {1199, 1235}}},
        {}, /*every_control_named=*/false);
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Mine"));
    EXPECT_TRUE(script::replace_text(d.dialog, IDC_SAVE_EASY_NAME, u"Yours"));
    // The rows are Default, Office, Mine, so this moves the renamed row from the third place to
    // the second and gives the dialog a changed order to store as well as a changed name.
    EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_UP));
    // The rights are gone by OK: the shared favourites cannot be written,
    // and the private ones and the order must not be written alone.
    platform::set_current_user_name("guest");
    EXPECT_TRUE(script::click(d.dialog, IDOK));
    open_after_ok = IsWindow(d.dialog);
    // The refused OK leaves the dialog open, so the script has to close it by Cancel. Without this
    // the click on the Edit button would not return.
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  // Back to the first user before the store is read again, so that store_before and the second
  // stored() are taken under the same name.
  platform::set_current_user_name("");
  EXPECT_TRUE(open_after_ok);
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"The favorite could not be saved.");
  EXPECT_EQ(names_of(list()), list_before);
  EXPECT_EQ(stored(), store_before);
}

// The rows start as Default, Office, Mine, Draft. Draft is deleted, Mine becomes Yours and moves
// up one place past Office, which gives Default, Yours, Office. One OK has to carry all three
// kinds of change into the sheet's list, the store and the strip's combo box.
TEST_F(EasySetEditDialog, OkStoresRenamesMovesAndDeletionsAsOneList) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine", u"Draft"}));
  HWND page = open_page();
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    // The favourites' and the icons' rows hold a whole icon cell with a
    // pixel above and below.
    for (int id : {IDC_EDIT_EASY_LIST, IDC_SAVE_EASY_ICON_LIST})
      page_state::expect_rows_at_least(d.dialog, id, kEasySetIconCell + 2);
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Draft"));
    // A row whose name was cleared can still go; the list and OK come back.
    EXPECT_TRUE(script::replace_text(d.dialog, IDC_SAVE_EASY_NAME, u""));
    // An empty name blocks OK. The delete below has to work in that state and must lift the block,
    // because the row with the empty name is then gone.
    EXPECT_FALSE(script::enabled(GetDlgItem(d.dialog, IDOK)));
    // The question is asked while the click on Delete is being handled, so the answer must be
    // waiting before the click.
    platform::queue_message_box_answers({IDYES});
    EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_DELETE));
    EXPECT_TRUE(script::enabled(GetDlgItem(d.dialog, IDC_EDIT_EASY_LIST)));
    EXPECT_TRUE(script::enabled(GetDlgItem(d.dialog, IDOK)));
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Mine"));
    EXPECT_TRUE(script::replace_text(d.dialog, IDC_SAVE_EASY_NAME, u"Yours"));
    EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_UP));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  const std::vector<std::string> expected{"S Default", "P Yours", "S Office"};
  EXPECT_EQ(names_of(list()), expected);
  // The store keeps shared and private favourites apart, so Office comes before Yours here
  // although the list shows them the other way round. The order rows alone carry the mixed
  // sequence Default, Yours, Office.
  EXPECT_EQ(stored(), (std::vector<std::string>{"S Office", "P Yours", "order 0 Default", "order 1 Yours",
                                                "order 0 Office"}));
  // The strip's combo box must have been refilled after OK: same sequence as the list, followed by
  // the entry for untitled settings.
  EXPECT_EQ(script::items(GetDlgItem(page, IDC_EASY_SET_COMBO)),
            (std::vector<std::u16string>{u"Default", u"Yours", u"Office", u"Untitled"}));
}

// With no row left there is nothing the name field could refer to and no row to select, so the
// dialog must still offer a way out: the list and OK enabled again, and the focus on OK.
TEST_F(EasySetEditDialog, DeletingTheOnlyRowLeavesTheFocusOnOk) {
  ASSERT_NO_FATAL_FAILURE(store({}, {u"Mine"}));
  HWND page = open_page();
  // Only "Mine" left in the sheet's list.
  EasySetNode* fallback = list()->pHead;
  // The next lines take the head out, so it has to be the Default. If another node came first, the
  // test would go on with the wrong favourite.
  ASSERT_TRUE(fallback && fallback->bDefault);
  // Removing unlinks the node and freeing releases it, in this order, since the list must not keep
  // a pointer to freed memory.
  EasySet_Remove(list(), fallback);
  EasySet_FreeNode(fallback);
  bool focus_on_ok = false;
  int rows = -1;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    // Its name cleared first: the list and OK are disabled until the delete.
    EXPECT_TRUE(script::replace_text(d.dialog, IDC_SAVE_EASY_NAME, u""));
    EXPECT_FALSE(script::enabled(GetDlgItem(d.dialog, IDC_EDIT_EASY_LIST)));
    platform::queue_message_box_answers({IDYES});
    EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_DELETE));
    // Row count, enabled states and focus are read inside the script, because the dialog and its
    // controls are gone by the time the click on the Edit button returns.
    rows = static_cast<int>(SendDlgItemMessageW(d.dialog, IDC_EDIT_EASY_LIST, LB_GETCOUNT, 0, 0));
    EXPECT_TRUE(script::enabled(GetDlgItem(d.dialog, IDC_EDIT_EASY_LIST)));
    EXPECT_TRUE(script::enabled(GetDlgItem(d.dialog, IDOK)));
    focus_on_ok = GetFocus() == GetDlgItem(d.dialog, IDOK);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(focus_on_ok);
}

// The preview parses the selected favourite (the first row at opening, then
// each one selected) into the live record; whichever button closes the
// dialog, the record is the one the page had when it opened.
TEST_F(EasySetEditDialog, PreviewedFavouritesLeaveTheLiveRecordAsThePageHadIt) {
  // The favourite is stored while live_ still has its default collate value, and the page's record
  // is flipped afterwards. If the default is 1, the stored favourite has 1 and the page 0, so a
  // preview and a restored record cannot be mistaken for each other.
  ASSERT_NO_FATAL_FAILURE(store({}, {u"Stored"}));
  // Neither the Default nor the stored favourite has the page's value.
  const BYTE stored = live_.bCollate;
  const BYTE page_value = stored ? 0 : 1;
  live_.bCollate = page_value;
  HWND page = open_page();
  // Both ways of closing run on the same page, Cancel first. The second round therefore also
  // depends on the first having put the page's value back.
  for (int button : {IDCANCEL, IDOK}) {
    // Starts as the value the check below rejects, so a script that never ran, or a preview that
    // never reached the live record, makes the test fail.
    BYTE previewed = page_value;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Stored"));
      previewed = live_.bCollate;
      EXPECT_TRUE(script::click(d.dialog, button));
    });
    ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
    EXPECT_EQ(previewed, stored) << "closed with " << button;
    EXPECT_EQ(live_.bCollate, page_value) << "closed with " << button;
  }
}

// The store is written while the fixture still has full access, with the private favourite filed
// under "guest"; only then do the user and the printer handle change. A shared row must come up
// with its name, sharing box and export disabled, and his own row with name and export enabled but
// sharing still closed to him.
TEST_F(EasySetEditDialog, AUserEditsHisOwnFavouritesAndOnlyReadsSharedOnes) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}, "guest"));
  ASSERT_NO_FATAL_FAILURE(become("guest"));
  HWND page = open_page();
  // Whole control states are copied in the script, since text and enabled flags cannot be read
  // once the dialog has closed. They are checked after the click has returned.
  script::ControlState shared_name, shared_box, shared_export, own_name, own_box, own_export, import, count;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    count = script::state(GetDlgItem(d.dialog, IDC_EDIT_EASY_COUNT));
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Office"));
    shared_name = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_NAME));
    shared_box = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_SHARING));
    shared_export = script::state(GetDlgItem(d.dialog, IDC_EDIT_EASY_EXPORT));
    import = script::state(GetDlgItem(d.dialog, IDC_EDIT_EASY_IMPORT));
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Mine"));
    own_name = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_NAME));
    own_box = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_SHARING));
    own_export = script::state(GetDlgItem(d.dialog, IDC_EDIT_EASY_EXPORT));
    EXPECT_TRUE(script::replace_text(d.dialog, IDC_SAVE_EASY_NAME, u"Still mine"));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  // The private side takes twenty favourites and one is stored, which leaves 20 - 1 = 19. The
  // shared places do not count for a user who cannot add there.
  EXPECT_EQ(count.text, u"Favorites you can add: 19");
  EXPECT_FALSE(shared_name.enabled);
  EXPECT_FALSE(shared_box.enabled);
  EXPECT_FALSE(shared_export.enabled);
  EXPECT_TRUE(import.enabled);
  EXPECT_TRUE(own_name.enabled);
  EXPECT_FALSE(own_box.enabled);
  EXPECT_TRUE(own_export.enabled);
  // OK stored his favourites without touching the shared ones.
  EXPECT_TRUE(platform::message_box_calls().empty());
  EXPECT_EQ(names_of(list()), (std::vector<std::string>{"S Default", "S Office", "P Still mine"}));
  // The private side is loaded from the store again, since the sheet's list alone would not show
  // that the new name was written. The shared Office row in the list above shows that nothing of
  // that side was lost.
  ListOwner own;
  EasySet_LoadPrivate(kPrinter, kDriver, &own.list);
  EXPECT_EQ(names_of(&own.list), (std::vector<std::string>{"P Still mine"}));
}

// A favourite may change sides only while the other side has room, and an
// import needs room among the private ones: each limit on both sides of
// its edge. The Default counts as shared.
TEST_F(EasySetEditDialog, SharingAndImportFollowTheRoomLeftOnEachSide) {
  // The shared side holds 30 with the Default, the private side 20. With 28 stored and the Default
  // there are 29 shared, so P0 may still be shared; with 29 stored there are 30 and it may not.
  // With 19 private ones S0 may become private and an import fits; with 20 neither is possible.
  // The row selected is on the side the favourite would leave.
  const struct {
    int shared, own;  // stored besides the Default
    const char16_t* select;
    bool sharing, import;
  } cases[] = {
      {28, 1, u"P0", true, true},
      {29, 1, u"P0", false, true},
      {1, 19, u"S0", true, true},
      {1, 20, u"S0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shared << " shared, " << c.own << " private");
    std::vector<std::u16string> shared, own;
    // Names are numbered per side, S0, S1 and P0, P1, so that S0 and P0 exist in each case and no
    // name repeats within a side.
    for (int i = 0; i < c.shared; ++i) shared.push_back(u"S" + platform::to_utf16(std::to_string(i)));
    for (int i = 0; i < c.own; ++i) own.push_back(u"P" + platform::to_utf16(std::to_string(i)));
    ASSERT_NO_FATAL_FAILURE(store(shared, own));
    // The page must be opened anew for each case to take up the favourites just stored, and
    // page_window_ can hold only one window, so the former one is destroyed first.
    if (page_window_) DestroyWindow(page_window_);
    HWND page = open_page();
    // Both results start as the opposite of what the case expects, so a script that did not run
    // cannot pass.
    bool sharing = !c.sharing, import = !c.import;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, c.select));
      sharing = script::enabled(GetDlgItem(d.dialog, IDC_SAVE_EASY_SHARING));
      import = script::enabled(GetDlgItem(d.dialog, IDC_EDIT_EASY_IMPORT));
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
    EXPECT_EQ(sharing, c.sharing);
    EXPECT_EQ(import, c.import);
  }
}

// Up and Down offer only the moves that stay within the list; a row moved
// to an end takes its button away, and the focus goes back to the list.
TEST_F(EasySetEditDialog, UpAndDownStopAtTheListsEnds) {
  // The rows are Default, Office, Mine, which gives one row at each end and one between them. That
  // is the smallest list showing all three states of the two buttons.
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  HWND page = open_page();
  std::vector<std::string> seen;
  bool focus_on_list = false;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    // Notes which buttons are enabled under a name for the moment: "middle up down" when both are,
    // "first down" when only Down is. One comparison at the end then covers the whole course.
    const auto buttons = [&](const char* at) {
      seen.push_back(std::string(at) + (script::enabled(GetDlgItem(d.dialog, IDC_EDIT_EASY_UP)) ? " up" : "") +
                     (script::enabled(GetDlgItem(d.dialog, IDC_EDIT_EASY_DOWN)) ? " down" : ""));
    };
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Default"));
    buttons("first");
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Office"));
    buttons("middle");
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Mine"));
    buttons("last");
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Office"));
    EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_DOWN));
    buttons("moved last");
    // Office is now the last row, so the Down button just clicked has been disabled. A disabled
    // button should not hold the keyboard focus, and the focus can be asked for only while the
    // dialog is open.
    focus_on_list = GetFocus() == GetDlgItem(d.dialog, IDC_EDIT_EASY_LIST);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  EXPECT_EQ(seen, (std::vector<std::string>{"first down", "middle up down", "last up", "moved last up"}));
  EXPECT_TRUE(focus_on_list);
}

// A deleted row's place goes to the row after it; the last row's to the
// new last row. The fields show the favourite then selected.
TEST_F(EasySetEditDialog, DeletingARowSelectsTheOneThatTookItsPlace) {
  // The rows are Default 0, Office 1, Mine 2, Draft 3. Deleting Office brings Mine to 1, which is
  // selected. Draft is then at 2 and last, so after its deletion the selection falls back to the
  // new last row, again Mine at 1. Both notes therefore read "1 Mine".
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine", u"Draft"}));
  HWND page = open_page();
  std::vector<std::string> after;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    for (const char16_t* name : {u"Office", u"Draft"}) {
      EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, name));
      platform::queue_message_box_answers({IDYES});
      EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_DELETE));
      // Index and name field are noted together, so a selection that moved without the fields
      // following it would show.
      after.push_back(std::to_string(SendDlgItemMessageW(d.dialog, IDC_EDIT_EASY_LIST, LB_GETCURSEL, 0, 0)) + " " +
                      platform::to_utf8(script::text(GetDlgItem(d.dialog, IDC_SAVE_EASY_NAME))));
    }
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  EXPECT_EQ(after, (std::vector<std::string>{"1 Mine", "1 Mine"}));
}

// Names must differ only within a side: a private favourite may take the
// name of a shared one.
TEST_F(EasySetEditDialog, AFavouriteMayTakeTheNameOfOneOnTheOtherSide) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  HWND page = open_page();
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Mine"));
    EXPECT_TRUE(script::replace_text(d.dialog, IDC_SAVE_EASY_NAME, u"Office"));
    // The renamed row is left before OK, so the new name has to be accepted when the selection
    // changes as well as when the favourites are stored.
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Default"));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  EXPECT_TRUE(platform::message_box_calls().empty());
  EXPECT_EQ(names_of(list()), (std::vector<std::string>{"S Default", "S Office", "P Office"}));
}

// The icon fields show the selected favourite's icon, the first of the list
// included, and OK keeps each favourite's own; the icon list follows the
// box, and the Default's icon cannot be changed.
TEST_F(EasySetEditDialog, EachFavouriteShowsAndKeepsItsOwnIcon) {
  // One favourite below uses icon number 10, which exists only when there are more than ten icons.
  ASSERT_GT(GetEasySetIconCount(), 10);
  // Like favourite(), but with the icon switch and the icon number chosen by the caller, because
  // favourite() makes nodes without an icon.
  const auto with_icon = [&](const char16_t* name, BOOL on, WORD icon) {
    return EasySet_CreateFromSettings(name, u"", kEasySetDefaultRecall, FALSE, on, icon, printer_.get(), kPrinter,
                                      &live_, &page_);
  };
  EasySetList stored;
  ASSERT_TRUE(EasySet_Append(&stored, with_icon(u"Ten", TRUE, 10), TRUE));
  ASSERT_TRUE(EasySet_Append(&stored, with_icon(u"Zero", TRUE, 0), TRUE));
  ASSERT_TRUE(EasySet_Append(&stored, with_icon(u"Plain", FALSE, 0), TRUE));
  ASSERT_TRUE(save_favourites(stored, printer_.get(), kPrinter, kDriver, ""));
  HWND page = open_page();
  // An icon's number and its place in the icon list are different things, so the place is looked
  // up. It must be above 0, or Ten could not be told from Zero, whose icon is the first in the
  // list.
  const LRESULT ten_at = GetEasySetIconPos(10);
  ASSERT_GT(ten_at, 0);
  LRESULT shown_ten = -1, shown_zero = -1;
  bool plain_list = true, plain_list_checked = false, default_box = true;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    // CB_GETCURSEL gives -1 when nothing is selected. Icon number 0 must show as index 0, which
    // makes sure that zero is taken as a real icon and not as none.
    const auto shown = [&] { return SendDlgItemMessageW(d.dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETCURSEL, 0, 0); };
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Ten"));
    shown_ten = shown();
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Zero"));
    shown_zero = shown();
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Plain"));
    plain_list = script::enabled(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_LIST));
    // The box is ticked just long enough to see the icon list become enabled, then cleared again.
    // Left ticked, Plain would be stored with an icon and the last comparison would fail.
    EXPECT_TRUE(script::set_check(d.dialog, IDC_SAVE_EASY_ICON_BOX, BST_CHECKED));
    plain_list_checked = script::enabled(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_LIST));
    EXPECT_TRUE(script::set_check(d.dialog, IDC_SAVE_EASY_ICON_BOX, BST_UNCHECKED));
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Default"));
    default_box = script::enabled(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_BOX));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  EXPECT_EQ(shown_ten, ten_at);
  EXPECT_EQ(shown_zero, 0);
  EXPECT_FALSE(plain_list);
  EXPECT_TRUE(plain_list_checked);
  EXPECT_FALSE(default_box);
  std::vector<std::string> icons;
  // Each string is the name, the icon switch and the icon number, so "Ten 1 10" is a favourite
  // with icon 10 switched on. The walk starts at the second node because the Default heads the
  // list.
  for (const EasySetNode* n = list()->pHead->pNext; n; n = n->pNext)  // past the Default
    icons.push_back(platform::to_utf8(read_wide_field(n->header.szName)) + " " +
                    std::to_string(n->header.wIconOn.get()) + " " + std::to_string(n->header.wIconNo.get()));
  EXPECT_EQ(icons, (std::vector<std::string>{"Ten 1 10", "Zero 1 0", "Plain 0 0"}));
}

// The summary follows the tab the user picks and the row he selects; it
// is filled only once it is shown.
TEST_F(EasySetEditDialog, TheSummaryShowsTheSelectedTabOfTheSelectedFavourite) {
  // The N-up switch is on only while Mine is being stored and off again before the page opens, so
  // Mine and the Default differ in the tick of exactly that row. The labels are the same for both,
  // so the tick is what proves that the summary changed favourite.
  live_.bNup = 1;
  ASSERT_NO_FATAL_FAILURE(store({}, {u"Mine"}));
  live_.bNup = 0;
  HWND page = open_page();
  std::vector<std::u16string> hidden, basic, layout, mine, default_again;
  // Reads the first column of each row. The zeroed item leaves iSubItem at 0, and the row index
  // goes in wParam, as LVM_GETITEMTEXTW expects.
  const auto labels = [](HWND dialog) {
    std::vector<std::u16string> out;
    HWND list = GetDlgItem(dialog, IDC_SUMMARY_LIST);
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t text[200] = {};
      LVITEMW item{};
      item.pszText = text;
      item.cchTextMax = 200;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out.push_back(text);
    }
    return out;
  };
  // The image of the list's first row, since iItem stays 0. It stands for the N-up switch only
  // while the layout tab is shown, where that row comes first.
  const auto nup_tick = [](HWND dialog) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    SendDlgItemMessageW(dialog, IDC_SUMMARY_LIST, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
  };
  int default_nup = -1, mine_nup = -1;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Default"));
    // Read before the summary is opened, so the list must still be empty here although a favourite
    // is already selected.
    hidden = labels(d.dialog);
    EXPECT_TRUE(script::click(d.dialog, IDC_EDIT_EASY_SHOW_SETTING));
    basic = labels(d.dialog);
    // The tab is changed by a key press and not by TCM_SETCURSEL, because that message sends no
    // TCN_SELCHANGE and the dialog would not learn of the change.
    EXPECT_TRUE(script::press_key(d.dialog, IDC_SUMMARY_TABS, VK_RIGHT));
    layout = labels(d.dialog);
    default_nup = nup_tick(d.dialog);
    EXPECT_TRUE(script::select_text(d.dialog, IDC_EDIT_EASY_LIST, u"Mine"));
    mine = labels(d.dialog);
    mine_nup = nup_tick(d.dialog);
    EXPECT_TRUE(script::press_key(d.dialog, IDC_SUMMARY_TABS, VK_LEFT));
    default_again = labels(d.dialog);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_EDIT));
  EXPECT_TRUE(hidden.empty());
  ASSERT_FALSE(basic.empty());
  EXPECT_EQ(basic.front(), u"Orientation");
  ASSERT_FALSE(layout.empty());
  EXPECT_EQ(layout.front(), u"Combination (N-up)");
  // Selecting another row keeps the chosen tab: Mine shows the same layout labels as the Default
  // did. Going back one tab then has to show the first tab's labels again.
  EXPECT_EQ(mine, layout);
  EXPECT_NE(default_nup, mine_nup);
  EXPECT_EQ(default_again, basic);
}

// The builders on a report list of their own, labels from the compiled
// model's "Easy_ShowSetting".
struct Row {
  // A copy of one list row, its three columns in order. The image is the zero-based index from the
  // image list, which is why the tests compare it with kSummaryChecked - 1. A data value of 1
  // marks a separator row.
  std::u16string label, value, details;
  int indent = 0;
  int image = -1;
  LPARAM data = 0;
};

// Runs the summary builders without any dialog: a test changes record_ or the model, calls a
// FillSummary function on list_ and reads the result with rows(). Filling again replaces the
// former rows, so one test can go through many cases on the same list.
class EasySummary : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    record_ = default_oemdev();
    // The builders reach the record through this pointer. Assigning a new default_oemdev() to
    // record_ later keeps the address, so the pointer stays good and no test has to set it again.
    data_.settings = &record_;
    list_ = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_VISIBLE | LVS_REPORT, 0, 0, 600, 300, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(list_);
    // The columns must exist before a builder writes values and details into them, and the label
    // table must be loaded before GetEasySummaryText can give any text.
    CreateSummaryColumns(list_);
    LoadEasySummaryTable();
  }
  void TearDown() override {
    FreeEasySummaryTable();
    DestroyWindow(list_);
    SheetPrinterTest::TearDown();
  }
  // Takes a snapshot of the list, so a later fill does not change rows already read. Text is
  // fetched per column, and indent, image and data with one more message. The 600-character buffer
  // leaves room for the longest cell the tests make, 259 characters.
  std::vector<Row> rows() {
    std::vector<Row> out;
    const int n = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      Row row;
      for (int c = 0; c < 3; ++c) {
        char16_t text[600] = {};
        LVITEMW item{};
        item.iSubItem = c;
        item.pszText = text;
        item.cchTextMax = 600;
        SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        (c == 0 ? row.label : c == 1 ? row.value : row.details) = text;
      }
      LVITEMW item{};
      // Only the parts named in the mask are filled in. This message takes the row from iItem,
      // unlike the text message above, which takes it from wParam.
      item.mask = LVIF_INDENT | LVIF_IMAGE | LVIF_PARAM;
      item.iItem = i;
      SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      row.indent = item.iIndent;
      row.image = item.iImage;
      row.data = item.lParam;
      out.push_back(row);
    }
    return out;
  }
  std::vector<std::u16string> labels() {
    std::vector<std::u16string> out;
    for (const Row& r : rows()) out.push_back(r.label);
    return out;
  }
  // Gives the first row with this label, or null. The pointer leads into the vector passed in, so
  // keep that vector in a variable if the row is to be used; on a temporary the result may only be
  // tested within the same expression.
  const Row* find(const std::vector<Row>& all, std::u16string_view label) {
    for (const Row& r : all)
      if (r.label == label) return &r;
    return nullptr;
  }

  OEMDEV record_{};
  SettingData data_;
  HWND list_ = nullptr;
};

// Every switch the summary shows as a ticked row, each checked both ways,
// with the model feature it needs on (the shipped model turns some off) and
// off (the row is left out).
TEST_F(EasySummary, EverySwitchRowTicksItsField) {
  using Fill = void (*)(SheetHandle, HWND, const SettingData&);
  // One line per switch: the label's key, the builder that shows it, the model feature it depends
  // on, how to set the field, and the row's indent. Some setters also set a field without which
  // the row is not listed, such as bWmk = 1 for the watermark's detail rows and nDuplex = 3 for
  // the booklet border.
  const struct {
    const char* key;
    Fill fill;
    // A pointer to member, so the loop can turn the feature on, off and back for any line of the
    // table without knowing its name.
    int32_t ModelInfo::*feature;  // null: always shown
    void (*set)(OEMDEV&, BYTE);
    int indent;
  } switches[] = {
      {"ES_Collate", FillSummaryBasic, &ModelInfo::fsCollate, [](OEMDEV& r, BYTE v) { r.bCollate = v; }, 0},
      {"ES_JobOffset", FillSummaryBasic, &ModelInfo::fsJobOffset, [](OEMDEV& r, BYTE v) { r.bJobOffset = v; }, 0},
      {"ES_PaperOption1", FillSummaryBasic, &ModelInfo::fsPaperOption1,
       [](OEMDEV& r, BYTE v) { r.bPaperOption1 = v; }, 0},
      {"ES_Nup", FillSummaryLayout, nullptr, [](OEMDEV& r, BYTE v) { r.bNup = v; }, 0},
      {"ES_BorderLine", FillSummaryLayout, nullptr, [](OEMDEV& r, BYTE v) { r.bNupBorder_ui = v; }, 1},
      {"ES_Combination", FillSummaryLayout, &ModelInfo::fsEngine2in1, [](OEMDEV& r, BYTE v) { r.bLayout = v; }, 0},
      {"ES_Rotate180", FillSummaryLayout, nullptr, [](OEMDEV& r, BYTE v) { r.bRotate180 = v; }, 0},
      {"ES_Chapter", FillSummaryLayout, &ModelInfo::fsChapter, [](OEMDEV& r, BYTE v) { r.bChapterMode = v; }, 0},
      {"ES_AdhesiveBind", FillSummaryLayout, &ModelInfo::fsAdhesiveBind, [](OEMDEV& r, BYTE v) { r.bMusenToji = v; },
       0},
      {"ES_BindingShift", FillSummaryLayout, &ModelInfo::fsBindingShift, [](OEMDEV& r, BYTE v) { r.bBinding = v; },
       0},
      {"ES_BindShift_Same", FillSummaryLayout, &ModelInfo::fsBindingShift,
       [](OEMDEV& r, BYTE v) { r.bBindingSame = v; }, 1},
      {"ES_ImageShift", FillSummaryLayout, &ModelInfo::fsImageShift, [](OEMDEV& r, BYTE v) { r.bImgShift = v; }, 0},
      {"ES_TABImageShift", FillSummaryLayout, &ModelInfo::fsTABImageShift,
       [](OEMDEV& r, BYTE v) { r.bTABImageShift = v; }, 0},
      {"ES_Staple", FillSummaryFinishing, &ModelInfo::fsStaple, [](OEMDEV& r, BYTE v) { r.bStaple = v; }, 0},
      {"ES_HolePunch", FillSummaryFinishing, &ModelInfo::fsHolePunch, [](OEMDEV& r, BYTE v) { r.bPunch = v; }, 0},
      {"ES_Folding", FillSummaryFinishing, &ModelInfo::fsFolding, [](OEMDEV& r, BYTE v) { r.bFolding = v; }, 0},
      {"ES_CenterStaple", FillSummaryFinishing, &ModelInfo::fsCenterStaple,
       [](OEMDEV& r, BYTE v) { r.bCenterStapleFold = v; }, 0},
      {"ES_CenterErase", FillSummaryFinishing, &ModelInfo::fsCenterErase,
       [](OEMDEV& r, BYTE v) { r.bCenterErase = v; }, 0},
      {"ES_Trim", FillSummaryFinishing, &ModelInfo::fsTrim, [](OEMDEV& r, BYTE v) { r.bTrim = v; }, 0},
      {"ES_DivideOutput", FillSummaryFinishing, &ModelInfo::fsDivideOutput, [](OEMDEV& r, BYTE v) { r.bPageLoop = v; },
       0},
      {"ES_PileMode", FillSummaryFinishing, &ModelInfo::fsPileMode, [](OEMDEV& r, BYTE v) { r.bPileMode = v; }, 0},
      {"ES_Tandem", FillSummaryFinishing, &ModelInfo::fsTandem, [](OEMDEV& r, BYTE v) { r.bTandem = v; }, 0},
      {"ES_PerfectBinding", FillSummaryFinishing, &ModelInfo::fsPerfectBinding,
       [](OEMDEV& r, BYTE v) { r.bPerfectBinding = v; }, 0},
      {"ES_PBCoverDuplex", FillSummaryFinishing, &ModelInfo::fsPerfectBinding,
       [](OEMDEV& r, BYTE v) { r.bCoverDuplex = v; }, 1},
      {"ES_PBCoverTriming", FillSummaryFinishing, &ModelInfo::fsPerfectBinding,
       [](OEMDEV& r, BYTE v) { r.bCoverTrim = v; }, 1},
      {"ES_FrontCover", FillSummaryCover, nullptr, [](OEMDEV& r, BYTE v) { r.bFrontCover = v; }, 0},
      {"ES_BackCover", FillSummaryCover, nullptr, [](OEMDEV& r, BYTE v) { r.bBackCover = v; }, 0},
      {"ES_SeparatePage", FillSummaryCover, nullptr, [](OEMDEV& r, BYTE v) { r.CoverPrinter.bSeparator = v; }, 0},
      {"ES_OHP_Interleave", FillSummaryCover, &ModelInfo::fsOHP_Interleave, [](OEMDEV& r, BYTE v) { r.bOHP = v; }, 0},
      {"ES_Watermark", FillSummaryStamp, nullptr, [](OEMDEV& r, BYTE v) { r.bWmk = v; }, 0},
      {"ES_WM_Transparent", FillSummaryStamp, nullptr, [](OEMDEV& r, BYTE v) { r.bWmk = 1, r.WmkInfo.bBkGrnd = v; },
       1},
      {"ES_WM_FirstPage", FillSummaryStamp, nullptr, [](OEMDEV& r, BYTE v) { r.bWmk = 1, r.WmkInfo.bFstPg = v; }, 1},
      {"ES_WM_Repeat", FillSummaryStamp, nullptr, [](OEMDEV& r, BYTE v) { r.bWmk = 1, r.WmkInfo.bMultiStamp = v; },
       1},
      {"ES_PaperOption2", FillSummaryBasic, &ModelInfo::fsPaperOption2,
       [](OEMDEV& r, BYTE v) { r.bPaperOption2 = v; }, 0},
      {"ES_BookletBorder", FillSummaryLayout, &ModelInfo::fsBookletPrint,
       [](OEMDEV& r, BYTE v) { r.nDuplex = 3, r.bBookletBorder = v; }, 1},
      {"ES_Smoothing", FillSummaryQuality, &ModelInfo::fsSmoothing, [](OEMDEV& r, BYTE v) { r.bSmoothing = v; }, 0},
      {"ES_RectOutMode", FillSummaryOther, &ModelInfo::fsRectOutMode, [](OEMDEV& r, BYTE v) { r.bRectOutMode = v; },
       0},
      {"ES_OverlayForPPT", FillSummaryOther, nullptr, [](OEMDEV& r, BYTE v) { r.bPPTRmvWhiteBkg = v; }, 0},
      {"ES_Dnst_TonerSave", FillSummaryQuality, &ModelInfo::fsDnst_TonerSave,
       [](OEMDEV& r, BYTE v) { r.bTonerSave = v; }, 0},
      {"ES_Dnst_DraftPrint", FillSummaryQuality, &ModelInfo::fsDnst_DraftPrint,
       [](OEMDEV& r, BYTE v) { r.bDraftPrint = v; }, 0},
      {"ES_PrintWithBlack", FillSummaryQuality, &ModelInfo::fsPrintWithBlack,
       [](OEMDEV& r, BYTE v) { r.bPrintBlack = v; }, 0},
  };
  for (const auto& row : switches) {
    SCOPED_TRACE(row.key);
    const std::u16string label = GetEasySummaryText(row.key);
    ASSERT_FALSE(label.empty());
    // Each switch starts from a fresh default record, so a field set for the line before cannot
    // bring a row in or keep it out.
    record_ = default_oemdev();
    record_.nNup = 2;  // not a poster: the style and border rows show
    const int32_t shipped_feature = row.feature ? model().*row.feature : 0;
    for (const bool on : {true, false}) {
      if (row.feature) model().*row.feature = 1;
      row.set(record_, on ? 1 : 0);
      row.fill(&page_, list_, data_);
      const auto all = rows();
      const Row* found = find(all, label);
      ASSERT_TRUE(found) << "feature on";
      // The constants count from 1 as list view state images do, while the row's image index
      // counts from 0, hence the - 1.
      EXPECT_EQ(found->image, (on ? kSummaryChecked : kSummaryUnchecked) - 1) << (on ? "on" : "off");
      EXPECT_EQ(found->indent, row.indent);
    }
    if (row.feature) {
      model().*row.feature = 0;
      // The field is switched on while the feature is off, so a missing row can only be due to the
      // feature and not to the setting.
      row.set(record_, 1);
      row.fill(&page_, list_, data_);
      EXPECT_FALSE(find(rows(), label)) << "feature off";
      model().*row.feature = shipped_feature;
    }
  }
}

// Every row that names a choice or a length shows the record's value, in
// each of its forms (the unit chosen, the mode), with the model feature the
// row needs turned on.
TEST_F(EasySummary, EveryValueRowShowsTheRecordsChoice) {
  using Fill = void (*)(SheetHandle, HWND, const SettingData&);
  const auto label = [](const char* key) { return GetEasySummaryText(key); };
  // The wanted text is either another summary label, for rows that name a choice, or the number as
  // it should be printed. Since the table holds results of label(), the summary labels must be
  // loaded before it is built, which SetUp has done.
  const struct {
    const char* key;
    Fill fill;
    int32_t ModelInfo::*feature;  // null: always shown
    void (*set)(OEMDEV&);
    std::u16string want;  // a summary text key's text, or the value itself
    // The headings the row follows, in turn, where its label is not unique.
    std::vector<const char*> under = {};
  } cases[] = {
      {"ES_Orientation", FillSummaryBasic, nullptr, [](OEMDEV& r) { r.nOrientation = 1; }, label("ES_Portrait")},
      {"ES_Orientation", FillSummaryBasic, nullptr, [](OEMDEV& r) { r.nOrientation = 2; }, label("ES_Landscape")},
      {"ES_BindShift_Mode", FillSummaryLayout, &ModelInfo::fsBindingShift, [](OEMDEV& r) { r.nBindingMode = 1; },
       label("ES_BindShift_Auto")},
      {"ES_BindShift_Mode", FillSummaryLayout, &ModelInfo::fsBindingShift, [](OEMDEV& r) { r.nBindingMode = 0; },
       label("ES_BindShift_Parallel")},
      {"ES_BindShift_Unit", FillSummaryLayout, &ModelInfo::fsBindingShift, [](OEMDEV& r) { r.byBindingUnit = 1; },
       label("ES_BindShift_Inch")},
      {"ES_BindShift_Unit", FillSummaryLayout, &ModelInfo::fsBindingShift, [](OEMDEV& r) { r.byBindingUnit = 0; },
       label("ES_BindShift_MM")},
      {"ES_BindShift_Front", FillSummaryLayout, &ModelInfo::fsBindingShift,
       [](OEMDEV& r) {
         // Both units get a value of their own, so a builder that read the field of the unit not
         // chosen would show 47 or 0.47 in place of 12. Millimetres of the binding shift are whole
         // numbers.
         r.byBindingUnit = 0;
         r.nBindingUp = 12;
         r.nBindingUp_Inch = 47;
       },
       u"12"},
      {"ES_BindShift_Front", FillSummaryLayout, &ModelInfo::fsBindingShift,
       [](OEMDEV& r) {
         // The inch field counts hundredths: 47 shows as 0.47. The next case shows that 8 becomes
         // 0.08, with the nought kept after the point.
         r.byBindingUnit = 1;
         r.nBindingUp = 12;
         r.nBindingUp_Inch = 47;
       },
       u"0.47"},
      {"ES_BindShift_Back", FillSummaryLayout, &ModelInfo::fsBindingShift,
       [](OEMDEV& r) {
         r.byBindingUnit = 1;
         r.nBindingDown = 3;
         r.nBindingDown_Inch = 8;
       },
       u"0.08"},
      {"ES_ImgShiftPrn_Unit", FillSummaryLayout, &ModelInfo::fsImageShift, [](OEMDEV& r) { r.byImageShiftUnit = 1; },
       label("ES_ImgShiftPrn_Inch"), {"ES_ImageShift"}},
      {"ES_ImgShiftPrn_Unit", FillSummaryLayout, &ModelInfo::fsImageShift, [](OEMDEV& r) { r.byImageShiftUnit = 0; },
       label("ES_ImgShiftPrn_MM"), {"ES_ImageShift"}},
      {"ES_ImgShiftPrn_FrontH", FillSummaryLayout, &ModelInfo::fsImageShift,
       [](OEMDEV& r) {
         // Unlike the binding shift, the image shift counts tenths of a millimetre, so 25 shows as
         // 2.5.
         r.byImageShiftUnit = 0;
         r.nFrontImgShiftX = 25;
         r.nFrontImgShiftX_Inch = 10;
       },
       u"2.5", {"ES_ImageShift", "ES_ImgShiftPrn_Front"}},
      {"ES_ImgShiftPrn_BackV", FillSummaryLayout, &ModelInfo::fsImageShift,
       [](OEMDEV& r) {
         // Inches are hundredths here too, and both decimals are kept: 10 shows as 0.10.
         r.byImageShiftUnit = 1;
         r.nBackImgShiftY = 25;
         r.nBackImgShiftY_Inch = 10;
       },
       u"0.10", {"ES_ImageShift", "ES_ImgShiftPrn_Back"}},
      {"ES_PrintPositionSetting", FillSummaryLayout, &ModelInfo::fsPrintPosition,
       [](OEMDEV& r) { r.nPrintPosition = 1; }, label("ES_PrnPos_Center")},
      {"ES_PrintPositionSetting", FillSummaryLayout, &ModelInfo::fsPrintPosition,
       [](OEMDEV& r) { r.nPrintPosition = 2; }, label("ES_PrnPos_BackEdge")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_FALSE(c.want.empty());
    record_ = default_oemdev();
    const int32_t shipped = c.feature ? model().*c.feature : 0;
    if (c.feature) model().*c.feature = 1;
    c.set(record_);
    c.fill(&page_, list_, data_);
    const auto all = rows();
    // The search goes on from where the last heading was found. A heading that is missing leaves
    // the position at the end, where each further search stays, so the row counts as not found and
    // no row from another group is taken.
    auto at = all.begin();
    for (const char* key : c.under) at = std::find_if(at, all.end(), [&](const Row& r) { return r.label == label(key); });
    at = std::find_if(at, all.end(), [&](const Row& r) { return r.label == label(c.key); });
    const Row* found = at == all.end() ? nullptr : &*at;
    // The model's value is put back before the assertion, which may leave the function, so a
    // failed case does not alter the model for what follows.
    if (c.feature) model().*c.feature = shipped;
    ASSERT_TRUE(found);
    EXPECT_EQ(platform::to_utf8(found->value), platform::to_utf8(c.want));
  }
}

// The paper summary's media rows come from the media entry of the tray the
// record feeds from: each tray's own, the automatic tray's where media are
// set in detail, and none for a tray past the tenth, which has no entry.
TEST_F(EasySummary, MediaRowsComeFromTheTraysOwnEntry) {
  // Three different weights are needed to tell the entries apart: the first for the automatic tray
  // and as filler, the second for tray two, the third for tray ten.
  const auto weights = table_rows(model().pMediaWeight.get());
  ASSERT_GE(weights.size(), 3u);
  const auto weight_of = [&](size_t row) { return std::u16string(platform::from_fixed(std::span(weights[row].szDisplay))); };
  // Takes the model's tray table away for the test and puts it back at the end of the scope, also
  // after a failed ASSERT. The reference must stay the first member, because the second is
  // initialised through it.
  struct Trays {
    ModelInfo& m;
    OptionTable<TrayInfo> shipped = std::move(m.pInTray);
    ~Trays() { m.pInTray = std::move(shipped); }
  } trays{model()};
  // make_unique clears the array, so the thirteenth row keeps an empty keyword and ends the table
  // for code that walks it. Tray n gets the value 100 + n: the second is 102, the tenth 110, the
  // eleventh 111.
  model().pInTray = std::make_unique<TrayInfo[]>(13);  // twelve trays and the end row
  for (int i = 0; i < 12; ++i) {
    TrayInfo& tray = model().pInTray[static_cast<size_t>(i)];
    platform::copy_to_fixed(std::span(tray.head.szKeyword), "Tray" + std::to_string(i + 1));
    tray.head.nValue = 101 + i;
  }
  const struct {
    const char* what;
    int32_t source;
    // Source 102 uses entry index 1 and source 110 index 9, the last one. Source 111 would need
    // index 10, which does not exist, so no weight row may appear. Source 7 takes the entry of the
    // automatic tray.
    std::optional<size_t> weight;  // the row of the weight shown
  } cases[] = {
      {"the second tray", 102, 1},
      {"the tenth tray", 110, 2},
      {"the eleventh tray", 111, std::nullopt},
      {"the automatic tray", 7, 0},
  };
  const std::u16string label = GetEasySummaryText("ES_MediaWeight");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    record_ = default_oemdev();
    record_.nDefaultSource.set(c.source);
    record_.PTInfoAuto.nPaperWeight.set(weights[0].head.nValue);
    // All entries get the first weight before the second and the tenth receive their own. A lookup
    // that is off by one would then show the first weight and fail.
    for (auto& entry : record_.PTInfoEach) entry.nPaperWeight.set(weights[0].head.nValue);
    record_.PTInfoEach[1].nPaperWeight.set(weights[1].head.nValue);
    record_.PTInfoEach[9].nPaperWeight.set(weights[2].head.nValue);
    FillSummaryBasic(&page_, list_, data_);
    const auto all = rows();
    const Row* found = find(all, label);
    ASSERT_EQ(found != nullptr, c.weight.has_value());
    if (found) EXPECT_EQ(found->value, weight_of(*c.weight));
  }
}

// With the poster feature on, 8 counts as a poster size and 2 as an ordinary N-up. The same record
// is filled with both, so the margin line row and the page order row must change places.
TEST_F(EasySummary, PosterSizesShowTheMarginLineAndNoStyleOrBorder) {
  model().fsPoster = 1;
  record_.bNup = 1;
  record_.nNup = 8;
  record_.nPosterMarginLine = 1;
  FillSummaryLayout(&page_, list_, data_);
  const auto all = rows();
  const Row* margin = find(all, u"Poster Margin Line");
  ASSERT_TRUE(margin);
  EXPECT_EQ(margin->indent, 1);
  EXPECT_EQ(margin->image, kSummaryChecked - 1);
  EXPECT_FALSE(find(all, u"Page Order"));
  EXPECT_FALSE(find(all, u"Border Line"));
  record_.nNup = 2;
  FillSummaryLayout(&page_, list_, data_);
  EXPECT_TRUE(find(rows(), u"Page Order"));
  EXPECT_FALSE(find(rows(), u"Poster Margin Line"));
}

// A row takes at most 259 characters of the chapter text and the rest goes into the value of a
// second row without a label. 259 characters need no second row, 260 leave 1 and 300 leave 41.
TEST_F(EasySummary, AChapterTextPastItsRowGoesOnAnUnlabelledRow) {
  model().fsChapter = 1;
  const struct {
    size_t length;
    size_t rest;
  } cases[] = {{259, 0}, {260, 1}, {300, 41}};
  for (const auto& c : cases) {
    std::u16string text;
    // The letters run through the alphabet again and again, so a cut in the wrong place changes
    // the text. Character 259, the first of the second row, is a z because 259 = 9 * 26 + 25.
    for (size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
    write_wide_field(record_.szChapterPage, u"");
    write_wide_field(record_.szChapterPage, text);
    FillSummaryLayout(&page_, list_, data_);
    const auto all = rows();
    size_t at = 0;
    while (at < all.size() && all[at].label != u"Chapter Start Pages") ++at;
    ASSERT_LT(at, all.size()) << c.length;
    EXPECT_EQ(all[at].value, text.substr(0, 259)) << c.length;
    // A following row with an empty label is taken as the rest of the text. At 259 characters the
    // next row must have a label of its own or not exist.
    const bool has_rest = at + 1 < all.size() && all[at + 1].label.empty();
    EXPECT_EQ(has_rest, c.rest > 0) << c.length;
    if (has_rest) EXPECT_EQ(all[at + 1].value, text.substr(259)) << c.length;
  }
}

// The switch is off, so the tick is clear and the detail rows such as the text are left out, yet
// the first row still names the selected watermark. Position 1 counts from zero and means the
// second entry.
TEST_F(EasySummary, AWatermarkSwitchedOffStillNamesTheSelectedOne) {
  WMOrder first{}, second{};
  write_wide_field(first.szName, u"Draft");
  write_wide_field(second.szName, u"Secret");
  second.bPublic = 1;
  data_.watermark_order = {first, second};
  record_.bWmk = 0;
  record_.wWmkListPos = 1;
  FillSummaryStamp(&page_, list_, data_);
  const auto all = rows();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].label, u"Watermark");
  EXPECT_EQ(all[0].value, u"Secret");
  EXPECT_EQ(all[0].image, kSummaryUnchecked - 1);
  EXPECT_FALSE(find(all, u"Text"));
  // The separators: dashes in the columns some row fills, none elsewhere.
  // Only the shared watermark's row fills the details column.
  const std::u16string dashes(60, u'-');
  int separators = 0;
  for (const Row& r : all) {
    // The data value tells separators from ordinary rows, since their text is what is being
    // tested.
    if (r.data != 1) continue;
    ++separators;
    EXPECT_EQ(r.label, dashes);
    EXPECT_EQ(r.details, dashes);
  }
  EXPECT_EQ(separators, 2);
  // Now only the watermark that is not shared is listed, while the position stays at 1, past the
  // end of the list. No row fills the details column any more, so the separators must leave it
  // blank and keep their dashes in the label column.
  data_.watermark_order = {first};
  FillSummaryStamp(&page_, list_, data_);
  for (const Row& r : rows())
    if (r.data == 1) {
      EXPECT_EQ(r.label, dashes);
      EXPECT_EQ(r.details, u"");
    }
}

// The model's overlay kind decides which rows follow the watermark: one row for kind 0, three for
// kind 2, and for kind 1 the same three after the row for creating a form.
TEST_F(EasySummary, OverlayRowsFollowTheModelsKind) {
  model().fsOverlay = 1;
  const struct {
    int32_t type;
    std::vector<std::u16string> labels;
  } cases[] = {
      {0, {u"Form Overlay"}},
      {1, {u"Create Form", u"Form Overlay", u"Pages", u"Placement"}},
      {2, {u"Form Overlay", u"Pages", u"Placement"}},
  };
  for (const auto& c : cases) {
    model().fsOverlay_DlgType = c.type;
    record_.bOverlay_Switch = 0;
    FillSummaryStamp(&page_, list_, data_);
    auto all = labels();
    // Row 0 belongs to the watermark and is skipped. Only as many rows as the case names are
    // compared, so what follows them is left open.
    std::vector<std::u16string> head(all.begin() + 1, all.begin() + 1 + static_cast<long>(c.labels.size()));
    EXPECT_EQ(head, c.labels) << c.type;
  }
  // Kind 2 printing device forms lists their sides.
  record_.bOverlay_Switch = 1;
  record_.nOverlay_Switch_op = 2;
  FillSummaryStamp(&page_, list_, data_);
  const auto all = rows();
  ASSERT_GT(all.size(), 3u);
  EXPECT_EQ(all[1].label, u"Form Overlay");
  EXPECT_EQ(all[2].label, u"Front Side");
  EXPECT_EQ(all[3].indent, 2);
}

// The forms: a host form file shows with the form name its header gives
// (ANSI, else wide) and alone without one; a device form with its title and
// location; each list row puts the form's own name first.
TEST_F(EasySummary, FormRowsNameTheFormsAndTheirTitles) {
  model().fsOverlay = 1;
  model().fsOverlay_DlgType = 1;
  // The process id in the folder's name keeps test programs that run at the same time from writing
  // over each other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("summary-forms-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Writes a file that consists of the header alone, with the given ANSI and wide names, and
  // returns an entry with its full path. The rows are expected to show just the file's own name.
  // The stream is a temporary and closes at the end of its statement, so the file is complete
  // before a builder reads it.
  auto form_file = [&](const char* file, const char* ansi, std::u16string_view wide) {
    FormFileHeader h{};
    std::memcpy(h.dwMagic, kFormMagic, 4);
    h.wVersion.set(2);
    h.wHeaderSize.set(sizeof h);
    write_ansi_field(h.szFormName, ansi);
    for (size_t i = 0; i < wide.size(); ++i) h.wszFormName[i].set(wide[i]);
    std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(&h), sizeof h);
    FormEntry e{};
    write_wide_field(e.host.szPath, platform::to_utf16((dir / file).string()));
    return e;
  };
  // The three files cover the choice of name: an ANSI name only, a wide name only, and neither.
  // The last shows as the bare file name without brackets.
  data_.forms = {form_file("a.vfo", "Letterhead", u""), form_file("b.vfo", "", u"Wide Name"),
                 form_file("c.vfo", "", u"")};
  record_.bOverlay = 1;
  const struct {
    int16_t at;
    std::u16string shown;
  } cases[] = {{0, u"a.vfo (Letterhead)"}, {1, u"b.vfo (Wide Name)"}, {2, u"c.vfo"}};
  for (const auto& c : cases) {
    record_.nFormListPos = c.at;
    FillSummaryStamp(&page_, list_, data_);
    const auto shown = rows();
    const Row* overlay = find(shown, u"Form Overlay");
    ASSERT_TRUE(overlay) << c.at;
    EXPECT_EQ(overlay->value, c.shown);
  }
  // These rows come from the last fill, where the third form was selected. The other forms are
  // still listed, so the list does not depend on the selection.
  auto all = rows();
  const std::vector<std::pair<std::u16string, std::u16string>> want = {
      {u"a.vfo", u"Letterhead"}, {u"b.vfo", u"Wide Name"}, {u"c.vfo", u""}};
  for (const auto& [name, title] : want) {
    const Row* row = find(all, name);
    ASSERT_TRUE(row) << platform::to_utf8(name);
    EXPECT_EQ(row->value, title);
    EXPECT_EQ(row->indent, 1);
  }
  // Device forms.
  model().fsOverlay_DlgType = 0;
  // A device form has no file to read a title from; location and title are both in the entry. The
  // location goes first and the title becomes the value.
  FormEntry device{};
  write_ansi_field(device.device.szFname, "LOGO.OVL");
  write_ansi_field(device.device.szFormName, "Logo");
  data_.forms = {device};
  record_.nFormListPos = 0;
  FillSummaryStamp(&page_, list_, data_);
  all = rows();
  const Row* row = find(all, u"LOGO.OVL");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value, u"Logo");
  std::filesystem::remove_all(dir);
}

// Profile values from 256 up are not in the built-in list, so 300 must take its name from the
// record, while a value below 256 shows the list's own text. Both run with the same download names
// in the record, which shows that a built-in profile ignores them.
TEST_F(EasySummary, ProfilesAboveTheBuiltInOnesAreNamedFromTheRecord) {
  model().fsDlg_ColorSetting = 7;
  record_.nColorMatch = 0;  // automatic: variant 7 lists its rows anyway
  write_wide_field(record_.ImageRGBSc.szDownloadName, u"DL01");
  write_wide_field(record_.ImageRGBSc.szProfileName, u"Studio");
  // A built-in source: the image list's first named row.
  int16_t builtin_value = -1;
  std::u16string builtin;
  // Looks for any named row with a value below 256, so the test does not depend on a particular
  // entry of the list. If there is none, builtin_value stays -1 and the assertion below stops the
  // test.
  for (const OptionItem& row : index_list::color_lists(ColorObject::Image).rgb_long)
    if (row.head.szKeyword[0] && row.szDisplay[0] && row.head.nValue < 256) {
      builtin_value = static_cast<int16_t>(row.head.nValue);
      builtin = row.szDisplay;
      break;
    }
  ASSERT_GE(builtin_value, 0);
  const struct {
    int16_t value;
    bool downloaded;
  } cases[] = {{300, true}, {builtin_value, false}};
  for (const auto& c : cases) {
    record_.nImageRGBColor = c.value;
    FillSummaryQuality(&page_, list_, data_);
    const auto all = rows();
    const Row* image = find(all, u"Image");
    ASSERT_TRUE(image) << c.value;
    // The source row has to follow the object's heading directly. The pointer steps to the next
    // element of the vector, which all keeps alive.
    const Row* source = image + 1;
    EXPECT_EQ(source->label, u"RGB Source");
    if (c.downloaded)
      EXPECT_EQ(source->value.substr(0, 12), u"DL01 (Studio") << c.value;
    else
      EXPECT_EQ(source->value, builtin);
    EXPECT_TRUE(find(all, u"Graphics")) << c.value;
  }
}

TEST_F(EasySummary, TheCompiledModelsColourVariantShowsEdgesForCustomColour) {
  // The rows counted below are those of variant 4, which the other variant test leaves to this
  // one. If the compiled model had another variant the counts would mean nothing, so the test
  // stops here.
  ASSERT_EQ(model().fsDlg_ColorSetting, 4);
  // With colour setting 8 the image, text and graphics parts each bring an edge row and an output
  // profile, hence three of both. Setting 0 is automatic and must bring none of the edge rows.
  record_.nColorMatch = 8;
  FillSummaryQuality(&page_, list_, data_);
  const auto all = labels();
  EXPECT_EQ(std::count(all.begin(), all.end(), u"Edge Enhancement"), 3);
  EXPECT_EQ(std::count(all.begin(), all.end(), u"Simulation"), 0);
  // Each object's output profile from its own list.
  const auto with_values = rows();
  int destinations = 0;
  for (const Row& r : with_values)
    if (r.label == u"Output Profile") {
      ++destinations;
      EXPECT_EQ(r.value, u"Auto");
    }
  EXPECT_EQ(destinations, 3);
  record_.nColorMatch = 0;
  FillSummaryQuality(&page_, list_, data_);
  const auto automatic = labels();
  EXPECT_EQ(std::count(automatic.begin(), automatic.end(), u"Edge Enhancement"), 0);
}

TEST_F(EasySummary, WithoutLabelsAndOptionsTheRowsStayEmpty) {
  // A value that no tray has must leave the row in place with an empty value, so an unknown
  // setting does not shift or drop rows.
  record_.nDefaultSource = 9999;  // in no tray list
  FillSummaryBasic(&page_, list_, data_);
  const auto with_labels = rows();
  const Row* tray = find(with_labels, u"Paper Source");
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->value, u"");
  // With the labels released the same rows must come back with blank labels, in the same number.
  // TearDown releases the table once more, so the function has to cope with one that is already
  // empty.
  FreeEasySummaryTable();
  FillSummaryBasic(&page_, list_, data_);
  const auto without = rows();
  ASSERT_EQ(without.size(), with_labels.size());
  for (const Row& r : without) EXPECT_EQ(r.label, u"");
}

// The label is a text with places for the two limits, 25 and 400, and a percent sign that must
// come through as itself. The current zoom stands in the details column and not in the label.
TEST_F(EasySummary, TheZoomLabelTakesOnlyItsTwoNumbers) {
  FillSummaryBasic(&page_, list_, data_);
  const auto all = rows();
  ASSERT_GT(all.size(), 3u);
  EXPECT_EQ(all[3].label, u"Zoom (25 - 400 %)");
  EXPECT_EQ(all[3].details, u"100%");
}

TEST_F(EasySummary, AUserDefinedPaperShowsItsSizeInItsUnit) {
  model().bFigureTypeMFP = 0;
  record_.nPaperSize = 256;
  // Millimetres are kept in tenths and inches in hundredths: 2100 by 2970 gives 210x297mm, 850 by
  // 1100 gives 8.5x11 inches. Noughts at the end and a point with nothing after it are dropped.
  record_.sizInUserDefPaperMM.cx = 2100;
  record_.sizInUserDefPaperMM.cy = 2970;
  record_.sizInUserDefPaperIN.cx = 850;
  record_.sizInUserDefPaperIN.cy = 1100;
  const struct {
    BYTE unit;
    std::u16string size;
  } cases[] = {{0, u"(210x297mm)"}, {1, u"(8.5x11\")"}};
  for (const auto& c : cases) {
    record_.byUnitInUserDefPaper = c.unit;
    FillSummaryBasic(&page_, list_, data_);
    const auto all = rows();
    ASSERT_GT(all.size(), 1u);
    EXPECT_EQ(all[1].label, u"Original Size");
    const std::u16string& value = all[1].value;
    // The size stands at the end, after the paper's name, so only the tail is compared. The length
    // is checked first because substr throws when the start lies past the end.
    ASSERT_GE(value.size(), c.size.size()) << int(c.unit);
    EXPECT_EQ(value.substr(value.size() - c.size.size()), c.size) << platform::to_utf8(value);
  }
}

// The last named row of a choice table: its value and the text the
// summary should show for it.
template <class Row>
std::pair<int32_t, std::u16string> last_choice(std::span<const Row> rows) {
  // Stays at -1 and an empty text when the table has no named row, which the caller's check for a
  // non-empty text then reports.
  std::pair<int32_t, std::u16string> out{-1, u""};
  for (const Row& row : rows) {
    // An empty keyword ends the table. A row with a keyword but no display text is passed over,
    // because nothing could be expected to show for it.
    if (row.head.szKeyword[0] == '\0') break;
    if (row.szDisplay[0]) out = {row.head.nValue, std::u16string(platform::from_fixed(std::span(row.szDisplay)))};
  }
  return out;
}
// For the model's tables, which are kept as pointers: table_rows finds their length. Row is the
// type of the table's entries here and not the summary row struct above.
template <class Row>
std::pair<int32_t, std::u16string> last_choice(const Row* rows) {
  return last_choice(table_rows(rows));
}

// Every row that names a choice from a model or option table, a count or a
// length shows the record's own, with the model feature it needs turned on
// (the shipped model turns several off).
TEST_F(EasySummary, EveryChoiceAndCountRowShowsTheRecordsValue) {
  using Fill = void (*)(SheetHandle, HWND, const SettingData&);
  const ModelInfo& m = model();
  // Each pair holds the value to put into the record and the text the summary must show for it.
  // Taking the last named choice catches a builder that shows the first row whatever the record
  // says.
  const auto in_tray = last_choice(m.pInTray.get());
  const auto media = last_choice(m.pMediaType.get());
  const auto style = last_choice(std::span<const OptionItem>(option_name::NupStyle));
  const auto border = last_choice(std::span<const OptionItem>(option_name::BorderLine));
  const auto duplex = last_choice(m.pDoubleSides.get());
  const auto edge = last_choice(std::span<const OptionItem>(option_name::BindingEdge_MFP));
  const auto staple = last_choice(m.pStaple.get());
  const auto punch = last_choice(m.pHolePunch.get());
  const auto fold = last_choice(m.pFolding.get());
  const auto out_tray = last_choice(m.pOutputTray.get());
  const auto order = last_choice(m.pOutputOrder.get());
  const auto arrangement = last_choice(m.pPaperArrangement.get());
  const auto cover_mode = last_choice(std::span<const OptionItem>(option_name::PBCoverMode));
  const auto cover_tray = last_choice(std::span<const OptionItem>(option_name::PBCoverTray));
  const auto front_tray = last_choice(m.pFCoverTray.get());
  const auto back_tray = last_choice(m.pBCoverTray.get());
  const auto separator_tray = last_choice(m.pSeparatePageTray.get());
  const auto ohp = last_choice(m.pOHP_Interleave.get());
  const auto ohp_tray = last_choice(m.pOHPIntTray.get());
  const auto wm_style = last_choice(std::span<const OptionItem>(option_name::WM_Style));
  const auto wm_color = last_choice(std::span<const OptionItem>(option_name::WM_Color));
  const auto wm_box = last_choice(std::span<const OptionItem>(option_name::WM_Box));
  const auto colour = last_choice(std::span<const OptionItem>(index_list::ColorSetting));
  const auto resolution = last_choice(m.pResolution.get());
  const auto black = last_choice(std::span<const OptionItem>(index_list::PrintWithBlack));
  const struct {
    const char* key;
    Fill fill;
    int32_t ModelInfo::*feature;  // null: always shown
    // A std::function and not a plain function pointer as in the switch table, because many
    // setters capture the choices read above.
    std::function<void(OEMDEV&)> set;
    // Choices expect the text of their table row, counts the plain number, and lengths the number
    // with its decimals: 125 tenths of a millimetre show as 12.5 and 105 as 10.5. The style and
    // border cases also set nNup to 2, since those rows are missing for poster sizes.
    std::u16string want;
    int indent;
  } cases[] = {
      {"ES_InTray", FillSummaryBasic, nullptr, [&](OEMDEV& r) { r.nDefaultSource = int16_t(in_tray.first); },
       in_tray.second, 0},
      {"ES_MediaType", FillSummaryBasic, nullptr, [&](OEMDEV& r) { r.nMediaType = int16_t(media.first); },
       media.second, 0},
      {"ES_Copies", FillSummaryBasic, nullptr, [](OEMDEV& r) { r.nCopies = 37; }, u"37", 0},
      {"ES_NupStyle", FillSummaryLayout, nullptr, [&](OEMDEV& r) { r.nNup = 2, r.nPageLayout = BYTE(style.first); },
       style.second, 1},
      {"ES_BorderLine", FillSummaryLayout, nullptr,
       [&](OEMDEV& r) { r.nNup = 2, r.bPageBorder = BYTE(border.first); }, border.second, 1},
      {"ES_DoubleSides", FillSummaryLayout, nullptr, [&](OEMDEV& r) { r.nDuplex = BYTE(duplex.first); },
       duplex.second, 0},
      {"ES_TABImageShiftValue", FillSummaryLayout, &ModelInfo::fsTABImageShift,
       [](OEMDEV& r) { r.nTABWidth_mm = 125; }, u"12.5", 1},
      {"ES_Staple", FillSummaryFinishing, &ModelInfo::fsStaple,
       [&](OEMDEV& r) { r.nStapleMode = BYTE(staple.first); }, staple.second, 0},
      {"ES_HolePunch", FillSummaryFinishing, &ModelInfo::fsHolePunch,
       [&](OEMDEV& r) { r.nPunchNum = BYTE(punch.first); }, punch.second, 0},
      {"ES_Folding", FillSummaryFinishing, &ModelInfo::fsFolding,
       [&](OEMDEV& r) { r.nFoldingMode = BYTE(fold.first); }, fold.second, 0},
      {"ES_DivideFinish", FillSummaryFinishing, &ModelInfo::fsDivideOutput, [](OEMDEV& r) { r.nPageLoopNum = 12; },
       u"12", 1},
      {"ES_OutputTray", FillSummaryFinishing, &ModelInfo::fsOutputTray,
       [&](OEMDEV& r) { r.nOutBin = int16_t(out_tray.first); }, out_tray.second, 0},
      {"ES_OutputOrder", FillSummaryFinishing, &ModelInfo::fsOutputOrder,
       [&](OEMDEV& r) { r.nOutputMode = BYTE(order.first); }, order.second, 0},
      {"ES_PaperArrangement", FillSummaryFinishing, &ModelInfo::fsPaperArrangement,
       [&](OEMDEV& r) { r.bPaperArrangement = BYTE(arrangement.first); }, arrangement.second, 0},
      {"ES_PBCoverMode", FillSummaryFinishing, &ModelInfo::fsPerfectBinding,
       [&](OEMDEV& r) { r.nCoverMode = BYTE(cover_mode.first); }, cover_mode.second, 1},
      {"ES_PBCoverTray", FillSummaryFinishing, &ModelInfo::fsPerfectBinding,
       [&](OEMDEV& r) { r.nCoverTray = BYTE(cover_tray.first); }, cover_tray.second, 1},
      {"ES_PBSpinWidth", FillSummaryFinishing, &ModelInfo::fsPerfectBinding,
       [](OEMDEV& r) { r.nSpinWidth_mm = 105; }, u"10.5", 1},
      {"ES_FCoverTray", FillSummaryCover, nullptr,
       [&](OEMDEV& r) { r.nFrontCoverTray = int16_t(front_tray.first); }, front_tray.second, 1},
      {"ES_BCoverTray", FillSummaryCover, nullptr, [&](OEMDEV& r) { r.nBackCoverTray = int16_t(back_tray.first); },
       back_tray.second, 1},
      {"ES_SeparatePageTray", FillSummaryCover, nullptr,
       [&](OEMDEV& r) { r.CoverPrinter.nSeparatorTray = int16_t(separator_tray.first); }, separator_tray.second, 1},
      {"ES_OHP_Interleave", FillSummaryCover, &ModelInfo::fsOHP_Interleave,
       [&](OEMDEV& r) { r.nOHPMode = BYTE(ohp.first); }, ohp.second, 0},
      {"ES_OHPIntTray", FillSummaryCover, &ModelInfo::fsOHP_Interleave,
       [&](OEMDEV& r) { r.nOHPTray = int16_t(ohp_tray.first); }, ohp_tray.second, 1},
      {"ES_WM_String", FillSummaryStamp, nullptr,
       [](OEMDEV& r) { r.bWmk = 1, write_wide_field(r.WmkInfo.szWmkStr, u"COPY"); }, u"COPY", 1},
      {"ES_WM_Font", FillSummaryStamp, nullptr,
       [](OEMDEV& r) { r.bWmk = 1, write_wide_field(r.WmkInfo.szFontName, u"Serif"); }, u"Serif", 1},
      {"ES_WM_Style", FillSummaryStamp, nullptr, [&](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.nStyle = wm_style.first; },
       wm_style.second, 1},
      {"ES_WM_Color", FillSummaryStamp, nullptr,
       [&](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.crColor = uint32_t(wm_color.first); }, wm_color.second, 1},
      {"ES_WM_Size", FillSummaryStamp, nullptr, [](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.wSize = 72; }, u"72", 1},
      {"ES_WM_Box", FillSummaryStamp, nullptr, [&](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.wFrame = wm_box.first; },
       wm_box.second, 1},
      {"ES_WM_Pos_X", FillSummaryStamp, nullptr, [](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.ptWmkPos.x = -30; }, u"-30", 2},
      {"ES_WM_Pos_Y", FillSummaryStamp, nullptr, [](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.ptWmkPos.y = 45; }, u"45", 2},
      {"ES_WM_Angle", FillSummaryStamp, nullptr, [](OEMDEV& r) { r.bWmk = 1, r.WmkInfo.nAngle = 315; }, u"315", 1},
      {"ES_ColAdj_Brightness", FillSummaryQuality, &ModelInfo::fsDlg_ColorAdjust,
       [](OEMDEV& r) { r.nMonoBrightness = 4; }, u"4", 1},
      {"ES_ColorSetting", FillSummaryQuality, nullptr, [&](OEMDEV& r) { r.nColorMatch = BYTE(colour.first); },
       colour.second, 0},
      {"ES_Resolution", FillSummaryQuality, nullptr, [&](OEMDEV& r) { r.byResolution = BYTE(resolution.first); },
       resolution.second, 0},
      {"ES_PrintWithBlack", FillSummaryQuality, &ModelInfo::fsPrintWithBlack,
       [&](OEMDEV& r) { r.nPrintBlack = BYTE(black.first); }, black.second, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // An empty expectation would match a row that shows nothing, so a table without a named choice
    // fails here.
    ASSERT_FALSE(c.want.empty());
    record_ = default_oemdev();
    const int32_t shipped = c.feature ? model().*c.feature : 0;
    if (c.feature) model().*c.feature = 1;
    c.set(record_);
    c.fill(&page_, list_, data_);
    // Put back right after the fill, before any assertion can leave the loop.
    if (c.feature) model().*c.feature = shipped;
    const auto all = rows();
    const Row* found = find(all, GetEasySummaryText(c.key));
    ASSERT_TRUE(found);
    EXPECT_EQ(platform::to_utf8(found->value), platform::to_utf8(c.want));
    EXPECT_EQ(found->indent, c.indent);
  }
}

// An image shift left of or above the page's origin keeps its sign in
// either unit, and no shift shows as nought.
TEST_F(EasySummary, ImageShiftsShowTheirSignInEitherUnit) {
  model().fsImageShift = 1;
  // The hard cases are those between -1 and 0, where the whole part is 0 and has no sign of its
  // own: -5 tenths must give -0.5 and -7 hundredths -0.07. A shift of 0 still shows one decimal in
  // millimetres, and 0.0 must have no minus sign.
  const struct {
    BYTE inch;
    int16_t mm, in;
    std::u16string shown;
  } cases[] = {
      {0, -25, 0, u"-2.5"}, {0, -5, 0, u"-0.5"}, {0, 0, 0, u"0.0"}, {1, 0, -105, u"-1.05"}, {1, 0, -7, u"-0.07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.shown));
    record_.byImageShiftUnit = c.inch;
    record_.nBackImgShiftX = c.mm;
    record_.nBackImgShiftX_Inch = c.in;
    FillSummaryLayout(&page_, list_, data_);
    const auto all = rows();
    // "Back" also heads the binding shift's rows: the image shift's follows its switch.
    const auto labelled = [](const char* key) {
      return [key](const Row& r) { return r.label == GetEasySummaryText(key); };
    };
    auto at = std::find_if(all.begin(), all.end(), labelled("ES_ImageShift"));
    at = std::find_if(at, all.end(), labelled("ES_ImgShiftPrn_Back"));
    // The row after the heading is read next, so the heading must not be the last row. A heading
    // that was not found is at the end and fails here too.
    ASSERT_LT(at + 1, all.end());
    EXPECT_EQ(at[1].label, GetEasySummaryText("ES_ImgShiftPrn_BackH"));
    EXPECT_EQ(at[1].value, c.shown);
  }
  // Each side heads its two lengths.
  const char* keys[] = {"ES_ImageShift",        "ES_ImgShiftPrn_Unit",  "ES_ImgShiftPrn_Front", "ES_ImgShiftPrn_FrontH",
                        "ES_ImgShiftPrn_FrontV", "ES_ImgShiftPrn_Back", "ES_ImgShiftPrn_BackH", "ES_ImgShiftPrn_BackV"};
  // The eight rows must follow one another without a gap. The switch stands at 0, the unit and the
  // two side headings at 1, and the horizontal and vertical lengths under each side at 2.
  const int indents[] = {0, 1, 1, 2, 2, 1, 2, 2};
  const auto all = rows();
  const Row* at = find(all, GetEasySummaryText("ES_ImageShift"));
  ASSERT_TRUE(at);
  // Makes sure that all eight rows lie inside the vector before they are read through the pointer.
  ASSERT_LE(at + std::size(keys), all.data() + all.size());
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(at[i].label, GetEasySummaryText(keys[i])) << keys[i];
    EXPECT_EQ(at[i].indent, indents[i]) << keys[i];
  }
}

// Cover pages the device prints itself (modes 2 and 3) never show; the
// others name their mode from the table of the model's cover kind. A
// separator page shows its mode unless it is the plain one.
TEST_F(EasySummary, CoverRowsNameTheModeFromTheModelsKind) {
  // The text of the row with this value, or an empty string when the table has none. The expected
  // value then follows the table also for a mode the table does not list.
  const auto text_of = [](std::span<const OptionItem> table, int value) {
    for (const OptionItem& row : table)
      if (row.head.szKeyword[0] && row.head.nValue == value) return std::u16string(row.szDisplay);
    return std::u16string();
  };
  // A missing row gives "(no row)" and not an empty string, so it cannot pass for a row that is
  // there with no value.
  const auto value_of = [&](const char* key) {
    const auto all = rows();
    const Row* found = find(all, GetEasySummaryText(key));
    return found ? found->value : u"(no row)";
  };
  for (const int32_t kind : {1, 2}) {
    model().fsFCoverPrint = kind;
    model().fsBCoverPrint = kind;
    // The table must be the one that goes with the model's kind, because the two kinds have tables
    // of their own for the same mode numbers.
    const std::span<const OptionItem> front = kind == 1 ? std::span<const OptionItem>(option_name::FrontCover_1)
                                                        : std::span<const OptionItem>(option_name::FrontCover_2);
    const std::span<const OptionItem> back = kind == 1 ? std::span<const OptionItem>(option_name::BackCover_1)
                                                       : std::span<const OptionItem>(option_name::BackCover_2);
    // If the table gave no text for any mode, each comparison would be between empty strings. At
    // least one mode per kind must have a name for the loop to prove anything.
    bool named = false;
    for (const BYTE mode : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << int(mode));
      record_.nFrontCoverMode = mode;
      record_.nBackCoverMode = mode;
      FillSummaryCover(&page_, list_, data_);
      const bool device = mode == 2 || mode == 3;
      EXPECT_EQ(value_of("ES_FrontCover"), device ? u"" : text_of(front, mode));
      EXPECT_EQ(value_of("ES_BackCover"), device ? u"" : text_of(back, mode));
      named = named || !text_of(front, mode).empty();
    }
    EXPECT_TRUE(named);
  }
  // Mode 1 is the plain separator page and leaves the value empty; 0 and 2 show the text of their
  // table row.
  for (const BYTE mode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "separator mode " << int(mode));
    record_.CoverPrinter.nSeparatorMode = mode;
    FillSummaryCover(&page_, list_, data_);
    EXPECT_EQ(value_of("ES_SeparatePage"), mode == 1 ? u"" : text_of(option_name::SeparatePage, mode));
  }
}

// Colour matched by the system names its method and intent; a value out
// of their range leaves the row without one.
TEST_F(EasySummary, SystemColourMatchingNamesItsMethodAndIntent) {
  // The two tables run side by side and are read with one index, so they must keep the same
  // length. The first and last entries, 0 and 5, lie just outside the valid range of 1 to 4.
  // Methods 1 and 2 share one text.
  const struct {
    BYTE method;
    const char* shown;  // null: the row stays empty
  } methods[] = {{0, nullptr},          {1, "ES_ICM_Host"},         {2, "ES_ICM_Host"},
                 {3, "ES_ICM_Printer"}, {4, "ES_ICM_PrinterCalib"}, {5, nullptr}};
  const struct {
    BYTE intent;
    const char* shown;
  } intents[] = {{0, nullptr},        {1, "ES_ICM_Graphics"}, {2, "ES_ICM_Pictures"},
                 {3, "ES_ICM_Proof"}, {4, "ES_ICM_Match"},    {5, nullptr}};
  record_.nColorMatch = 7;
  for (size_t i = 0; i < std::size(methods); ++i) {
    SCOPED_TRACE(i);
    record_.ColorICM.nMethod = methods[i].method;
    record_.ColorICM.nIntent = intents[i].intent;
    FillSummaryQuality(&page_, list_, data_);
    const auto all = rows();
    const Row* method = find(all, GetEasySummaryText("ES_ICM_Method"));
    const Row* intent = find(all, GetEasySummaryText("ES_ICM_Intent"));
    // Both rows must be there even for values out of range: the value stays empty, the row does
    // not disappear. With another colour setting, as at the end of the test, the method row is
    // gone.
    ASSERT_TRUE(method && intent);
    EXPECT_EQ(method->indent, 1);
    EXPECT_EQ(method->value, methods[i].shown ? GetEasySummaryText(methods[i].shown) : u"");
    EXPECT_EQ(intent->value, intents[i].shown ? GetEasySummaryText(intents[i].shown) : u"");
  }
  record_.nColorMatch = 8;
  FillSummaryQuality(&page_, list_, data_);
  EXPECT_FALSE(find(rows(), GetEasySummaryText("ES_ICM_Method")));
}

// The density row belongs to the adjustment dialog that has a density
// slider; the other type shows brightness alone.
TEST_F(EasySummary, TheDensityRowFollowsTheAdjustmentDialogsType) {
  model().fsDlg_ColorAdjust = 1;
  // A negative density, to show that the value is printed with its sign.
  record_.nMonoDensity = -3;
  for (const int32_t type : {0, 1, 2}) {
    model().fsDlg_ColorAdjustType = type;
    FillSummaryQuality(&page_, list_, data_);
    const auto all = rows();
    const Row* density = find(all, GetEasySummaryText("ES_Dnst_Density"));
    // Type 1 is the dialog without a density slider, so the row is missing for it and present for
    // 0 and 2. Brightness is expected for all three.
    EXPECT_EQ(density != nullptr, type != 1) << type;
    if (density) EXPECT_EQ(density->value, u"-3") << type;
    if (density) EXPECT_EQ(density->indent, 1) << type;
    EXPECT_TRUE(find(all, GetEasySummaryText("ES_ColAdj_Brightness"))) << type;
  }
}

// Each tab of the summary fills the part its title names, its mnemonic
// marks dropped; with no favourite selected the list is emptied.
TEST_F(EasySummary, EachTabFillsThePartItNames) {
  // A plain static window serves as the dialog. What matters is that its children carry the ids of
  // the tab control and the summary list, because EditEasySet_FillSummary is handed only the
  // parent.
  HWND dialog = CreateWindowExW(0, WC_STATICW, u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(dialog);
  HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 30, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SUMMARY_TABS)), nullptr, nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 30, 600, 300, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SUMMARY_LIST)), nullptr, nullptr);
  ASSERT_TRUE(tabs && list);
  // A title with a mnemonic and a literal ampersand.
  DispStringItem* layout = nullptr;
  for (DispStringItem& row : ui_text::Property_2)
    if (std::string_view(row.szKeyword) == "Prop_Layout") layout = &row;
  ASSERT_TRUE(layout);
  const std::u16string shipped_layout = layout->szText;
  // A single ampersand marks the mnemonic and is to be dropped, a doubled one stands for a real
  // ampersand: "&Layout && More" must become "Layout & More". The tab must still fill the layout
  // part although its title has changed.
  platform::copy_to_fixed(std::span(layout->szText), std::u16string_view(u"&Layout && More"));
  CreateSummaryTabs(tabs);
  // The title table is shared by the whole program, so the shipped text goes back as soon as the
  // tabs have been made, before any assertion can end the test.
  platform::copy_to_fixed(std::span(layout->szText), std::u16string_view(shipped_layout));
  CreateSummaryColumns(list);
  ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 7);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  // Watermark on and colour matching by the system, so that the stamp and quality parts have their
  // detail rows to compare too.
  record_.bWmk = 1;
  record_.nColorMatch = 7;
  using Fill = void (*)(SheetHandle, HWND, const SettingData&);
  const struct {
    const char16_t* title;
    Fill fill;
  } parts[] = {{u"Basic", FillSummaryBasic},       {u"Layout & More", FillSummaryLayout},
               {u"Finishing", FillSummaryFinishing}, {u"Cover Page", FillSummaryCover},
               {u"Stamp/Composition", FillSummaryStamp}, {u"Quality", FillSummaryQuality},
               {u"Other", FillSummaryOther}};
  // Lets labels() read another list by putting it in list_ for the moment. The second swap
  // restores list_, which TearDown destroys.
  const auto labels_of = [&](HWND of) {
    std::swap(of, list_);
    auto out = labels();
    std::swap(of, list_);
    return out;
  };
  for (int i = 0; i < 7; ++i) {
    char16_t title[100] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 100;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    SCOPED_TRACE(platform::to_utf8(title));
    EXPECT_EQ(std::u16string(title), parts[i].title);
    // Selecting a tab by message sends no notification, so the summary has to be filled by the
    // explicit call that follows. The same part is then filled straight into list_ as the pattern
    // to compare with.
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
    EditEasySet_FillSummary(dialog, &page_, &data_);
    parts[i].fill(&page_, list_, data_);
    EXPECT_EQ(labels_of(list), labels());
    // Two empty lists would be equal as well, so the part must have at least one row.
    EXPECT_FALSE(labels().empty());
  }
  OEMDEV* settings = data_.settings;
  // Without settings, as when no favourite is selected, the rows left by the last tab have to be
  // removed.
  data_.settings = nullptr;
  EditEasySet_FillSummary(dialog, &page_, &data_);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  data_.settings = settings;
  DestroyWindow(dialog);
}

// Custom colour lists, per object, the rows the model's colour dialog
// variant has, in its order; other colour settings list none of them.
TEST_F(EasySummary, EachColourDialogVariantListsItsOwnObjectRows) {
  // The simulation rows are the same for four of the variants listed below; variant 6 has none of
  // them.
  const std::vector<const char*> simulation = {"ES_PSProfile", "ES_SimulationProf", "ES_MatchPaperColor",
                                               "ES_Simu_CMYKGray"};
  const auto join = [](std::initializer_list<std::vector<const char*>> parts) {
    std::vector<const char*> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Text and image have the same five rows in variants 1 and 5: heading, profile, colour matching,
  // grey and halftone. The other variants add or leave out rows and so spell theirs out where they
  // differ.
  const std::vector<const char*> text4 = {"ES_Text", "ES_Text_RGBProf", "ES_Text_RGBColorMatch", "ES_Text_RGBGray",
                                          "ES_Text_Halftone"};
  const std::vector<const char*> image4 = {"ES_Image", "ES_Img_RGBProf", "ES_Img_RGBColorMatch", "ES_Img_RGBGray",
                                           "ES_Img_Halftone"};
  // The sequence of keys is the expected sequence of rows. Variants 4 and 7 are not in the table;
  // they have tests of their own above.
  const struct {
    int32_t variant;
    std::vector<const char*> keys;
  } cases[] = {
      {1, join({image4, text4, {"ES_Graphics"}, simulation, {"ES_PSProfile2", "ES_DestinationProf"}})},
      {2, join({{"ES_Image", "ES_Img_RGBProf", "ES_Img_RGBColorMatch", "ES_Img_Halftone"}, text4, {"ES_Graphics"},
                simulation})},
      {3, join({{"ES_Image", "ES_Img_RGBProf", "ES_Img_RGBColorMatch", "ES_Img_RGBGray", "ES_Img_Destination",
                 "ES_Img_Halftone", "ES_Text", "ES_Text_RGBProf", "ES_Text_RGBColorMatch", "ES_Text_RGBGray",
                 "ES_Text_Destination", "ES_Text_Halftone", "ES_Graphics", "ES_Graph_RGBProf",
                 "ES_Graph_RGBColorMatch", "ES_Graph_RGBGray", "ES_Graph_Destination", "ES_Graph_Halftone"},
                simulation})},
      {5, join({image4, text4, {"ES_Graphics"}, simulation})},
      {6, {"ES_Image", "ES_Img_Halftone", "ES_Text", "ES_Text_Halftone", "ES_Graphics", "ES_Graph_Halftone"}},
  };
  // With this value the graphics follow the image, which the check at the end of the loop expects
  // as the text of the graphics row.
  record_.nColorGraphics = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    model().fsDlg_ColorSetting = c.variant;
    for (const BYTE match : {8, 0}) {
      record_.nColorMatch = match;
      FillSummaryQuality(&page_, list_, data_);
      const auto all = rows();
      auto at = std::find_if(all.begin(), all.end(),
                             [](const Row& r) { return r.label == GetEasySummaryText("ES_ColorSetting"); });
      ASSERT_NE(at, all.end());
      // The rows between the colour setting and the resolution are the ones under test. Each is
      // noted with its indent, such as "1 " and the label for a heading, so a wrong level fails as
      // well as a wrong sequence.
      std::vector<std::string> shown, want;
      for (++at; at != all.end() && at->label != GetEasySummaryText("ES_Resolution"); ++at)
        shown.push_back(std::to_string(at->indent) + " " + platform::to_utf8(at->label));
      // The objects and the profile groups head the rows under them.
      const std::set<std::string_view> heads = {"ES_Image", "ES_Text", "ES_Graphics", "ES_PSProfile",
                                                "ES_PSProfile2"};
      // Only setting 8, custom colour, expects any rows. For 0 the wanted list stays empty, so a
      // single row left between the two markers fails.
      if (match == 8)
        for (const char* key : c.keys)
          want.push_back((heads.count(key) ? "1 " : "2 ") + platform::to_utf8(GetEasySummaryText(key)));
      EXPECT_EQ(shown, want) << "colour setting " << int(match);
      // Variants 3 and 6 list rows of their own under the graphics heading, so there the heading
      // has no such value to show. In the others it is a single row that says the graphics match
      // the image.
      if (match == 8 && c.variant != 3 && c.variant != 6) {
        const Row* graphics = find(all, GetEasySummaryText("ES_Graphics"));
        ASSERT_TRUE(graphics);
        EXPECT_EQ(graphics->value, GetEasySummaryText("ES_Graph_MatchImage"));
      }
    }
  }
}

}  // namespace
