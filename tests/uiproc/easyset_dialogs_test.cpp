// The favourites' save dialog (167) and recall options dialog (170) from the
// real dialogres templates, on a document sheet of a printer of the test
// root: the strip on page template 100 opens the save dialog, a scripted user
// fills it, and the store, the list, the strip and the record are read back.
#include "control_ids.h"
#include "favourite_saving.h"
#include "page_state.h"
#include "sheet_printer_fixture.h"

#include "support/snapshot_file.h"

#include <easyset_ctrl.h>
#include <easyset_dialogs.h>
#include <easyset_store.h>
#include <edit_rules.h>
#include <modal_dialogs.h>
#include <resource_libraries.h>
#include <sheet_lists.h>
#include <sheet_objects.h>

#include <common/records/record_text.h>
#include <common/tables/default_oemdev.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/resource_id.h>
#include <platform/script.h>
#include <platform/security.h>
#include <platform/snapshot.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

// become() reopens the printer by this name, and the store is written and read back under it, so
// it has to stay the name the fixture gives its printer.
constexpr char16_t kPrinter[] = u"Sheet Printer";
constexpr char16_t kDriver[] = u"test driver";

// A page that refuses to be left: its fields failed their checks.
bool g_refuse_leaving = false;

// The strip's procedure sees each message first and its return value is dropped. The refusal comes
// after it, so it overwrites any result the strip left: TRUE in DWLP_MSGRESULT tells the sender of
// PSN_KILLACTIVE that the page stays, and returning TRUE makes the dialog manager hand that result
// on. Otherwise the answer is TRUE for WM_INITDIALOG, which leaves the initial focus to the dialog
// manager, and FALSE for the rest.
INT_PTR strip_page(HWND page, UINT msg, WPARAM wparam, LPARAM lparam) {
  EasySetCtrlProc(page, msg, wparam, lparam);
  if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_KILLACTIVE && g_refuse_leaving) {
    SetWindowLongPtrW(page, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

// Walks the list from its head and marks each name by its kind, so one comparison checks kind,
// name and order together: a private favourite named Office comes out as "P Office". A null list
// gives an empty vector, the same as a list without nodes.
std::vector<std::string> names_of(const EasySetList* list) {
  std::vector<std::string> out;
  for (const EasySetNode* n = list ? list->pHead : nullptr; n; n = n->pNext)
    out.push_back((n->bPrivate ? "P " : "S ") + platform::to_utf8(read_wide_field(n->header.szName)));
  return out;
}

// Frees a loaded list when the test's scope ends. A failed ASSERT returns from the test at once,
// so a call to EasySet_FreeList at the end of the body would be skipped.
struct ListOwner {
  EasySetList list;
  ~ListOwner() { EasySet_FreeList(&list); }
};

// Shared ground for both dialogs' tests. The sheet's state lives in page_, ps_ and live_ of the
// base fixture; a test fills the store, opens the page, and runs a dialog whose user is a queued
// script. Results are read both from the strip's list in memory and from the store.
class EasySetDialogs : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // An ASSERT inside a helper returns from that helper only. The wrapper here, and around
    // store() and become() in the tests, is what stops the caller as well.
    ASSERT_NO_FATAL_FAILURE(open_printer(kDriver));
    model().fsOverlay_DlgType = 0;  // forms on the device: no form files needed
    ps_.dwFlags = DM_USER_DEFAULT;
    live_ = default_oemdev();
    // The sheet starts on settings that belong to no favourite, which is the state in which the
    // strip offers Save.
    live_.byEasySetKind = kEasySetKindUntitled;
    g_refuse_leaving = false;
    // Scripts, message boxes and help calls are recorded outside the fixture object, so they
    // outlive a test. Clearing them lets each test count from zero.
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    platform::clear_help_calls();
  }
  void TearDown() override {
    // The page goes first, while the lists its strip uses still exist. A test may have destroyed
    // the window itself, hence the IsWindow check.
    if (page_window_ && IsWindow(page_window_)) DestroyWindow(page_window_);
    SheetLists_Release(&page_);
    SetFavouriteFactsSource(nullptr);
    // An empty name stands for the administrator, the user the next test expects to start with.
    platform::set_current_user_name("");
    script::clear_dialog_scripts();
    platform::set_message_box_policy({});
    SheetPrinterTest::TearDown();
  }

  // Stored favourites: shared ones (by an administrator), then private ones
  // of user (the administrator when empty).
  void store(const std::vector<std::u16string>& shared, const std::vector<std::u16string>& own,
             const char* user = "") {
    EasySetList stored;
    // The last argument of EasySet_Append is the kind: FALSE puts the favourite among the shared
    // ones, TRUE among the private ones.
    for (const auto& name : shared) ASSERT_TRUE(EasySet_Append(&stored, favourite(name.c_str()), FALSE));
    for (const auto& name : own) ASSERT_TRUE(EasySet_Append(&stored, favourite(name.c_str()), TRUE));
    ASSERT_TRUE(save_favourites(stored, printer_.get(), kPrinter, kDriver, user));
  }
  // Gives n distinct names, since a name may occur once per kind: numbered(u"S", 3) is S0, S1, S2,
  // and n of 0 gives an empty vector.
  static std::vector<std::u16string> numbered(const char16_t* stem, int n) {
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i) out.push_back(stem + platform::to_utf16(std::to_string(i)));
    return out;
  }
  // Built from live_ and page_ as they stand at the call, so a test that wants other settings in a
  // stored favourite has to change live_ before it calls store().
  EasySetNode* favourite(const char16_t* name) {
    return EasySet_CreateFromSettings(name, u"", kEasySetDefaultRecall, FALSE, FALSE, 0, printer_.get(), kPrinter,
                                      &live_, &page_);
  }
  // The printer reopened as the current user may: all rights for an
  // administrator, printing only for any other user.
  void become(const char* user) {
    // The name changes before the open, so that the new handle is asked for as the new user. A
    // handle keeps the rights it was opened with; changing the name alone would leave printer_
    // with the former user's access.
    platform::set_current_user_name(user);
    printer_.reset();
    // The first character decides: "" starts with the terminator and asks for full access, "guest"
    // asks for use only.
    PRINTER_DEFAULTSW rights{nullptr, nullptr, *user ? PRINTER_ACCESS_USE : PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, printer_.put(), &rights));
    // ps_ holds the bare handle, and the one it had was closed by the reset above.
    ps_.hPrinter = printer_.get();
  }

  // Page template 100 of dialogres, its messages handed to the strip first.
  HWND open_page() {
    page_window_ = CreateDialogParamW(dialogres_module(), MAKEINTRESOURCEW(100), nullptr, strip_page,
                                      reinterpret_cast<LPARAM>(&page_));
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void and this one
    // returns the window.
    EXPECT_TRUE(page_window_);
    ShowWindow(page_window_, SW_SHOW);
    PSHNOTIFY note{};
    // There is no property sheet around this page, so the notification a sheet sends when a page
    // comes to the front is sent by hand.
    note.hdr.code = PSN_SETACTIVE;
    SendMessageW(page_window_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    return page_window_;
  }
  // Looked up afresh on each call from the sheet's work data. The favourites are there once
  // open_page() has run; tests that follow pHead, pTail or pCurrent rely on that.
  EasySetList* list() { return easyset_list(*Sheet_GetWorkData(&page_)); }

  // The save dialog straight from a resource library, as the Save button
  // opens it.
  INT_PTR run_save(HMODULE dialogs, script::DialogScript user) {
    // The script must be queued before the dialog starts: the call below is modal and returns only
    // when the script has ended the dialog. Its result is the button that closed it, IDOK or
    // IDCANCEL.
    script::queue_dialog_script(std::move(user));
    return ui_dialogs::MyDialogBox(dialogs, page_window_, kSaveEasySetTemplate, &SaveEasySetDlgProc,
                                   reinterpret_cast<LPARAM>(&page_));
  }
  // The dialog works on the caller's own eight bytes: OK writes them, Cancel leaves them alone.
  // The parameter block may live on this stack because the modal call ends before the function
  // does. No owner window is passed, so no page has to be open.
  INT_PTR run_options(BYTE* selection, script::DialogScript user) {
    script::queue_dialog_script(std::move(user));
    EasySetOptParam param{&page_, selection};
    return ui_dialogs::MyDialogBox(dialogres_module(), nullptr, kEasySetOptTemplate, &EasySetOptDlgProc,
                                   reinterpret_cast<LPARAM>(&param));
  }

  // Null until open_page() runs. run_save() passes it on as the owner window, and a null owner is
  // accepted there, as the case without a list needs.
  HWND page_window_ = nullptr;
};

void snapshot(HWND window, const std::string& name) {
  testing_support::write_snapshot(window, name);
}

// A picture of the test's page, whose procedure runs only the favourites
// strip: the strip's controls show, the page's own stay as their template
// left them.
void snapshot_strip(HWND page, const std::string& name) {
  auto pixels = platform::render_window(page);
  ASSERT_TRUE(pixels);
  const std::vector<int> undrawn = platform::undrawn_controls(page, *pixels);
  // Only the strip's four controls have to show something; other ids in the undrawn list are
  // expected and ignored.
  for (int id : {IDC_EASY_SET_LABEL, IDC_EASY_SET_COMBO, IDC_EASY_SET_SAVE, IDC_EASY_SET_EDIT})
    EXPECT_EQ(std::count(undrawn.begin(), undrawn.end(), id), 0) << name << ": nothing drawn at " << id;
  testing_support::write_snapshot(*pixels, name);
}

TEST_F(EasySetDialogs, SaveThroughTheStripStoresAPrivateFavouriteAndSelectsIt) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {}));
  HWND page = open_page();
  ASSERT_TRUE(script::enabled(GetDlgItem(page, IDC_EASY_SET_SAVE)));
  // Filled inside the script and checked after it, because the controls are gone once the dialog
  // closes. The lambda takes it by reference, so it must outlive the click on Save.
  script::ControlState share;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(d.caption, u"Save Favorite");
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, IDC_SAVE_EASY_NAME_LABEL)), u"Name:");
    share = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_SHARING));
    // The box starts checked for this user, so without this step the favourite would be saved as a
    // shared one.
    EXPECT_TRUE(script::set_check(d.dialog, IDC_SAVE_EASY_SHARING, BST_UNCHECKED));
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Draft two-sided"));
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_COMMENT, u"For proofs"));
    EXPECT_TRUE(script::select_text(d.dialog, IDC_SAVE_EASY_ICON_LIST, u"012"));
    // An icon's row holds its whole cell with a pixel above and below.
    page_state::expect_rows_at_least(d.dialog, IDC_SAVE_EASY_ICON_LIST, kEasySetIconCell + 2);
    EXPECT_TRUE(script::focus(GetDlgItem(d.dialog, IDC_SAVE_EASY_COMMENT)));
    ASSERT_NO_FATAL_FAILURE(snapshot(d.dialog, "uiproc_save_easyset_167"));
    // Each entry is a help topic followed by the control ids that lead to it, so 1900 and 1901
    // both open 9600.
    page_state::expect_help_topics(
        d.dialog, {{9600, {1900, 1901}}, {9630, {1902, 1903}}, {9620, {1904}}, {9610, {1905, 1906}}}, {}, /*every_control_named=*/false);
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_SAVE));

  const auto records = script::modal_records();
  // ASSERT, since the record at index 0 is read next.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].template_id, kSaveEasySetTemplate);
  EXPECT_EQ(records[0].result, IDOK);
  // An administrator with room on both sides chooses.
  EXPECT_EQ(share.check, static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(share.enabled);

  // The strip lists the new favourite, selected; the record names it.
  EXPECT_EQ(names_of(list()), (std::vector<std::string>{"S Default", "S Office", "P Draft two-sided"}));
  // A new favourite is appended behind the others and made current, so the current node and the
  // tail are the same one.
  EXPECT_EQ(list()->pCurrent, list()->pTail);
  EXPECT_EQ(script::items(GetDlgItem(page, IDC_EASY_SET_COMBO)),
            (std::vector<std::u16string>{u"Default", u"Office", u"Draft two-sided"}));
  EXPECT_EQ(script::state(GetDlgItem(page, IDC_EASY_SET_COMBO)).selection, 2);
  // Save was enabled while the settings were untitled; now they are those of the selected
  // favourite, and the button goes off.
  EXPECT_FALSE(script::enabled(GetDlgItem(page, IDC_EASY_SET_SAVE)));
  EXPECT_EQ(live_.byEasySetKind, kEasySetKindPrivate);
  EXPECT_EQ(read_wide_field(live_.szEasySetName), u"Draft two-sided");
  ASSERT_NO_FATAL_FAILURE(snapshot_strip(page, "uiproc_page_100_strip"));

  // The user's stream holds it with its comment and icon, and the order
  // puts it last.
  ListOwner back;
  // Read back from the store, not from the strip's list, so a favourite that was added in memory
  // only would be noticed here.
  EasySet_LoadPrivate(kPrinter, kDriver, &back.list);
  ASSERT_EQ(names_of(&back.list), (std::vector<std::string>{"P Draft two-sided"}));
  EXPECT_EQ(read_wide_field(back.list.pHead->header.szComment), u"For proofs");
  EXPECT_EQ(back.list.pHead->header.wIconOn.get(), 1);
  EXPECT_EQ(back.list.pHead->header.wIconNo.get(), 12);
  EXPECT_EQ(back.list.pHead->header.wDefault.get(), 0);  // a saved favourite is never the Default
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  // Three rows, for the Default, Office and the new favourite: the order covers the Default too,
  // though it is not among the loaded private or shared favourites.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_TRUE(order[2].bPrivate);
  EXPECT_EQ(std::u16string(order[2].szName), u"Draft two-sided");
  EXPECT_TRUE(platform::message_box_calls().empty());
}

TEST_F(EasySetDialogs, APageThatRefusesToBeLeftKeepsTheSaveDialogShut) {
  HWND page = open_page();
  // Set only after the page is open. No script is queued, as the click must end in PSN_KILLACTIVE
  // being refused before a dialog is started; an empty record list proves it.
  g_refuse_leaving = true;
  ASSERT_TRUE(script::click(page, IDC_EASY_SET_SAVE));
  EXPECT_TRUE(script::modal_records().empty());
}

TEST_F(EasySetDialogs, SharingBoxFollowsRightsAndCounts) {
  const struct {
    const char* name;
    // The cases sit on both sides of two limits. Shared favourites count the Default: 28 stored
    // make 29 and leave room, 29 make 30 and force a private save. Private ones do not count it:
    // 19 leave room, 20 force a shared save, so the box is checked but disabled. A plain user can
    // save private ones only.
    int shared, own;  // stored, besides the Default
    const char* user;
    bool list;
    UINT check;
    bool enabled;
  } cases[] = {
      {"administrator without list", 0, 0, "", false, BST_CHECKED, true},
      {"administrator with room", 3, 5, "", true, BST_CHECKED, true},
      {"administrator, 29 shared with the Default", 28, 5, "", true, BST_CHECKED, true},
      {"administrator, 30 shared with the Default", 29, 5, "", true, BST_UNCHECKED, false},
      {"administrator, 19 private", 3, 19, "", true, BST_CHECKED, true},
      {"administrator, 20 private", 3, 20, "", true, BST_CHECKED, false},
      {"user", 0, 0, "guest", true, BST_UNCHECKED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shared favourites need an administrator's rights, so each round stores as one and switches
    // to the case's user afterwards. The private ones are stored for that user, or the list would
    // not show them.
    ASSERT_NO_FATAL_FAILURE(become(""));
    // The rounds rely on this replacing what the round before stored: after the case with 29
    // shared favourites, the next one needs exactly 3.
    ASSERT_NO_FATAL_FAILURE(store(numbered(u"S", c.shared), numbered(u"P", c.own), c.user));
    ASSERT_NO_FATAL_FAILURE(become(c.user));
    if (c.list) open_page();
    script::ControlState share, icons;
    std::u16string icon;
    run_save(dialogres_module(), [&](const script::ModalDialog& d) {
      share = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_SHARING));
      icons = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_BOX));
      icon = script::text(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_LIST));
      if (!c.list) {
        // Without a favourites list nothing can be stored: OK keeps the dialog.
        EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Nowhere"));
        EXPECT_TRUE(script::click(d.dialog, IDOK));
        EXPECT_TRUE(IsWindow(d.dialog));
      }
      if (*c.user) ASSERT_NO_FATAL_FAILURE(snapshot(d.dialog, "uiproc_save_easyset_167_user"));
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    EXPECT_EQ(share.check, c.check);
    EXPECT_EQ(share.enabled, c.enabled);
    // 80 icons: 56 proposed, the box checked.
    EXPECT_EQ(icons.check, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(icon, u"056");
    if (page_window_) DestroyWindow(page_window_);
    // Keeps run_save() from passing a destroyed window as owner, and TearDown from looking at it
    // again.
    page_window_ = nullptr;
  }
}

// The icon list follows its box, off and on again.
TEST_F(EasySetDialogs, TheIconListFollowsItsBox) {
  open_page();
  std::vector<bool> list_enabled;
  run_save(dialogres_module(), [&](const script::ModalDialog& d) {
    // The box starts checked, so it is cleared first; each pass then makes a real change, and the
    // two answers arrive in the order the expectation names.
    for (UINT check : {BST_UNCHECKED, BST_CHECKED}) {
      EXPECT_TRUE(script::set_check(d.dialog, IDC_SAVE_EASY_ICON_BOX, check));
      list_enabled.push_back(script::enabled(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_LIST)));
    }
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(list_enabled, (std::vector<bool>{false, true}));
}

// An empty name: the model's rule for the field (at least one character)
// refuses it with its own length message; under a rule that lets it pass,
// the dialog's own message asks for a name.
TEST_F(EasySetDialogs, AnEmptyNameIsRefused) {
  open_page();
  // The rule belongs to a table the whole process shares, so what is changed here would reach
  // later tests if it were not put back.
  auto* rule = const_cast<EditRule*>(edit_rule::Find(IDC_SAVE_EASY_NAME));
  ASSERT_NE(rule, nullptr);
  const int32_t minimum = rule->nMinLength;
  const struct {
    const char* name;
    int32_t min_length;
    const char16_t* text;
  } cases[] = {
      {"the model's rule", minimum, u"Enter 1 to 31 characters."},
      {"a rule without minimum", 0, u"Enter a name for the favorite."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::clear_message_box_calls();
    rule->nMinLength = c.min_length;
    bool name_focused = false;
    const INT_PTR result = run_save(dialogres_module(), [&](const script::ModalDialog& d) {
      // No name is typed, so OK is refused and the dialog stays up. The focus is read at that
      // moment, and Cancel is then needed to let the modal call return.
      EXPECT_TRUE(script::click(d.dialog, IDOK));
      name_focused = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_NAME)).focused;
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    });
    // Put back before the first check, because the ASSERT below can leave the test early.
    rule->nMinLength = minimum;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(name_focused);
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Warning");
    EXPECT_NE(boxes[0].text.find(c.text), std::u16string::npos) << platform::to_utf8(boxes[0].text);
  }
  EXPECT_EQ(names_of(list()), (std::vector<std::string>{"S Default"}));
}

TEST_F(EasySetDialogs, ANameTheSameKindHasIsRefused) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {}));
  open_page();
  // The flags start with the value that fails, so a script that never ran cannot pass for one that
  // found the right state.
  bool name_focused = false, open_after_refusal = false;
  const INT_PTR result = run_save(dialogres_module(), [&](const script::ModalDialog& d) {
    // A shared favourite of that name exists: refused while shared...
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Office"));
    // The sharing box is still checked as the dialog set it, so this first attempt is for a shared
    // favourite and meets the stored one. A name has to be unique within its kind only.
    EXPECT_TRUE(script::click(d.dialog, IDOK));
    open_after_refusal = IsWindow(d.dialog);
    name_focused = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_NAME)).focused;
    // ...and saved as a private one.
    EXPECT_TRUE(script::set_check(d.dialog, IDC_SAVE_EASY_SHARING, BST_UNCHECKED));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(open_after_refusal);
  EXPECT_TRUE(name_focused);
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Warning");
  EXPECT_NE(boxes[0].text.find(u"A favorite named \"Office\" already exists."), std::u16string::npos);
  EXPECT_EQ(names_of(list()), (std::vector<std::string>{"S Default", "S Office", "P Office"}));
  // A shared favourite is stored with the printer's data.
  const INT_PTR shared = run_save(dialogres_module(), [&](const script::ModalDialog& d) {
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Team"));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  EXPECT_EQ(shared, IDOK);
  ListOwner back;
  EasySet_LoadShared(printer_.get(), &back.list);
  // The Default appears in the sheet's list but not here: the printer's data holds the saved
  // shared favourites alone.
  EXPECT_EQ(names_of(&back.list), (std::vector<std::string>{"S Office", "S Team"}));
}

TEST_F(EasySetDialogs, WithoutIconsAFavouriteIsSavedWithoutIcon) {
  open_page();
  // The page is opened first because its template comes from dialogres_module(), which cannot be
  // counted on after this call.
  free_resource_libraries();  // imageres gone: no icon strip
  script::ControlState box, icons;
  // The template comes from the copy of dialogres the fixture holds.
  const INT_PTR result = run_save(folder_module_.get(), [&](const script::ModalDialog& d) {
    box = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_BOX));
    icons = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_LIST));
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Plain"));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  // Loaded again before any check, so that a failing ASSERT does not leave later tests without the
  // resource libraries.
  load_resource_libraries(folder_module_.get());
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(box.enabled);
  EXPECT_EQ(box.check, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_FALSE(icons.enabled);
  // The favourite just saved is the last in the list. It is a shared one, as the sharing box was
  // left checked.
  ASSERT_EQ(list()->pTail->header.wIconOn.get(), 0);
  EXPECT_EQ(names_of(list()).back(), "S Plain");
}

TEST_F(EasySetDialogs, AStoreThatRefusesLeavesListAndStoreAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {}));
  // The sheet's settings are Office's: it stays the current favourite.
  live_.byEasySetKind = kEasySetKindShared;
  write_wide_field(live_.szEasySetName, u"Office");
  open_page();
  const auto before = names_of(list());
  // The node itself is kept, not its name: comparing pointers later shows that the refused save
  // left the same node current instead of rebuilding the list.
  const EasySetNode* current = list()->pCurrent;
  ASSERT_NE(current, nullptr);
  bool open_after_ok = false;
  const INT_PTR result = run_save(dialogres_module(), [&](const script::ModalDialog& d) {
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Team"));
    // The administrator's rights are gone by the time OK is pressed.
    platform::set_current_user_name("guest");
    EXPECT_TRUE(script::click(d.dialog, IDOK));
    open_after_ok = IsWindow(d.dialog);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  platform::set_current_user_name("");
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Warning");
  EXPECT_EQ(boxes[0].text, u"The favorite could not be saved.");
  EXPECT_EQ(names_of(list()), before);
  EXPECT_EQ(list()->pCurrent, current);
  ListOwner back;
  EasySet_LoadShared(printer_.get(), &back.list);
  EXPECT_EQ(names_of(&back.list), (std::vector<std::string>{"S Office"}));
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  // store() writes favourites but no order rows, so an empty order means that the failed save
  // wrote none either.
  EXPECT_TRUE(order.empty());
}

// With the icon box checked and no icon chosen, OK asks for one: the focus
// goes to the icon list and nothing is stored.
TEST_F(EasySetDialogs, AnIconBoxWithoutAnIconKeepsTheDialogOpen) {
  open_page();
  bool open_after_ok = false, icons_focused = false;
  const INT_PTR result = run_save(dialogres_module(), [&](const script::ModalDialog& d) {
    EXPECT_TRUE(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"No icon"));
    // An index of -1 clears the choice while the icon box stays checked. The message answers
    // CB_ERR for -1 even when it works, so its result is not tested.
    SendDlgItemMessageW(d.dialog, IDC_SAVE_EASY_ICON_LIST, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_TRUE(script::click(d.dialog, IDOK));
    open_after_ok = IsWindow(d.dialog);
    icons_focused = script::state(GetDlgItem(d.dialog, IDC_SAVE_EASY_ICON_LIST)).focused;
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  EXPECT_TRUE(icons_focused);
  EXPECT_EQ(names_of(list()), (std::vector<std::string>{"S Default"}));
  ListOwner back;
  EasySet_LoadShared(printer_.get(), &back.list);
  EXPECT_EQ(back.list.pHead, nullptr);
}

// A save killed after the favourite's stream is written and before its order
// row: neither reaches the store.
TEST_F(EasySetDialogs, SaveKilledBeforeItsOrderLeavesTheStoreAsItWas) {
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  std::vector<EasySetOrderRow> order_before;
  EasySet_ReadOrder(kPrinter, kDriver, &order_before);
  // Writes of a whole save, counted in a child that completes it.
  const auto save_in_child = [&](int kill_at) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    open_page();
    int rows = 0;
    platform::registry_testing::set_write_observer([&] {
      // The count starts at 1 for the first write, so a kill_at of 0 never matches and the save
      // runs to its end. Leaving through _exit skips destructors and the fixture's TearDown, as a
      // killed process would.
      if (++rows == kill_at) _exit(9);
    });
    script::queue_dialog_script([](const script::ModalDialog& d) {
      // Results are dropped in the child, since the parent cannot see a failed expectation there;
      // it judges by the exit status and by the store.
      static_cast<void>(script::set_check(d.dialog, IDC_SAVE_EASY_SHARING, BST_UNCHECKED));
      static_cast<void>(script::type_text(d.dialog, IDC_SAVE_EASY_NAME, u"Late"));
      static_cast<void>(script::click(d.dialog, IDOK));
    });
    static_cast<void>(script::click(page_window_, IDC_EASY_SET_SAVE));
    // The number of writes travels in the exit status, which has eight bits. Counts from 1 to 199
    // are passed as they are; none at all, or 200 and more, become 255, which the parent's check
    // against 200 rejects.
    _exit(rows > 0 && rows < 200 ? rows : 255);
  };
  int status = 0;
  pid_t pid = save_in_child(0);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  const int writes = WEXITSTATUS(status);
  ASSERT_LT(writes, 200);
  // The whole save took effect in that child: put the store back.
  ListOwner all;
  EasySet_LoadPrivate(kPrinter, kDriver, &all.list);
  // Proves that the counting child did complete its save; otherwise its number of writes would say
  // nothing about where the last one falls.
  ASSERT_EQ(names_of(&all.list), (std::vector<std::string>{"P Mine", "P Late"}));
  ASSERT_NO_FATAL_FAILURE(store({u"Office"}, {u"Mine"}));
  {
    EasySetList none;
    // The child also wrote order rows, which store() does not touch. Saving an empty list clears
    // them, so that the order read at the end can be expected empty.
    ASSERT_TRUE(EasySet_SaveOrder(&none, kPrinter, kDriver));
  }

  // The last write is the order's count, after every stream chunk.
  pid = save_in_child(writes);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 9);
  ListOwner back;
  EasySet_LoadPrivate(kPrinter, kDriver, &back.list);
  // Every earlier write of the save had been made when the child ended, yet Late is not there: a
  // save takes effect as a whole or not at all.
  EXPECT_EQ(names_of(&back.list), (std::vector<std::string>{"P Mine"}));
  std::vector<EasySetOrderRow> order;
  EasySet_ReadOrder(kPrinter, kDriver, &order);
  EXPECT_TRUE(order.empty());
}

class EasySetOptions : public EasySetDialogs {
 protected:
  // Runs after the base's SetUp, which sets the overlay type to 0. With these three model settings
  // on, the paper type, overlay and per page lists are offered in the dialog.
  void SetUp() override {
    EasySetDialogs::SetUp();
    model().fsPaperSourceTraySetting = 1;
    model().fsOverlay_DlgType = 1;
    model().fsPerPageSetting = 1;
  }
};

TEST_F(EasySetOptions, SelectAllAndDefaultKeepToTheUsersRights) {
  const struct {
    const char* name;
    const char* user;
    // One byte per list to recall. Bytes 0 to 6 go with the check boxes from IDC_EASY_OPT_FIRST to
    // the shared watermarks in order; byte 7 is the colour profiles'. What a user cannot change
    // keeps its byte: for guest, Select All turns 0,0,0,0,0,0,1,0 into 1,1,1,1,1,1,1,0, and the
    // administrator's Default leaves byte 7 at 1 because its box is hidden.
    std::array<BYTE, 8> before;
    int button;
    std::array<BYTE, 8> after;
  } cases[] = {
      {"user selects all: shared watermarks and profiles kept", "guest", {0, 0, 0, 0, 0, 0, 0, 0}, IDC_EASY_OPT_SELECT_ALL,
       {1, 1, 1, 1, 1, 1, 0, 0}},
      {"user's stored shared watermarks kept", "guest", {0, 0, 0, 0, 0, 0, 1, 0}, IDC_EASY_OPT_SELECT_ALL,
       {1, 1, 1, 1, 1, 1, 1, 0}},
      {"administrator selects all", "", {0, 0, 0, 0, 0, 0, 0, 0}, IDC_EASY_OPT_SELECT_ALL, {1, 1, 1, 1, 1, 1, 1, 0}},
      {"administrator's default clears all but profiles", "", {1, 1, 1, 1, 1, 1, 1, 1}, IDC_DEFAULT,
       {0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(become(c.user));
    std::array<BYTE, 8> selection = c.before;
    script::ControlState shared_wm, profiles;
    const INT_PTR result = run_options(selection.data(), [&](const script::ModalDialog& d) {
      EXPECT_TRUE(script::click(d.dialog, c.button));
      shared_wm = script::state(GetDlgItem(d.dialog, IDC_EASY_OPT_SHARED_WATERMARKS));
      profiles = script::state(GetDlgItem(d.dialog, IDC_EASY_OPT_COLOR_PROFILE));
      EXPECT_TRUE(script::click(d.dialog, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(selection, c.after);
    EXPECT_FALSE(profiles.visible);
    // Shared watermarks: an administrator's, and only with the watermarks.
    EXPECT_EQ(shared_wm.enabled, *c.user == 0 && c.button == IDC_EASY_OPT_SELECT_ALL);
    // Holds even where the stored byte is 1: the box then shows unchecked, but OK still hands the
    // 1 back.
    if (*c.user) EXPECT_EQ(shared_wm.check, static_cast<UINT>(BST_UNCHECKED));
  }
}

TEST_F(EasySetOptions, ChecksShowTheSelectionAndCancelKeepsIt) {
  std::array<BYTE, 8> selection{1, 0, 1, 0, 1, 1, 1, 0};
  std::vector<UINT> checks;
  bool shared_enabled_before = false, shared_enabled_after = true;
  const INT_PTR result = run_options(selection.data(), [&](const script::ModalDialog& d) {
    EXPECT_EQ(d.caption, u"Recall Options");
    // Relies on the seven ids being consecutive and in the order of the bytes, so the checks can
    // be compared with the first seven bytes of the selection.
    for (int id = IDC_EASY_OPT_FIRST; id <= IDC_EASY_OPT_SHARED_WATERMARKS; ++id)
      checks.push_back(script::state(GetDlgItem(d.dialog, id)).check);
    shared_enabled_before = script::enabled(GetDlgItem(d.dialog, IDC_EASY_OPT_SHARED_WATERMARKS));
    // Does two jobs: it must disable the dependent shared watermarks box, and it is the change
    // that Cancel has to throw away.
    EXPECT_TRUE(script::set_check(d.dialog, IDC_EASY_OPT_WATERMARKS, BST_UNCHECKED));
    shared_enabled_after = script::enabled(GetDlgItem(d.dialog, IDC_EASY_OPT_SHARED_WATERMARKS));
    ASSERT_NO_FATAL_FAILURE(snapshot(d.dialog, "uiproc_easyset_options_170"));
    page_state::expect_help_topics(d.dialog,
                                   {{9850, {1919}}, {9860, {1920}}, {9870, {1921}}, {9880, {1922}}, {9890, {1923}},
                                    {9900, {1924}}, {9910, {1925}}, {9920, {1926}}, {9921, {1928}}, {9923, {1034}},
                                    {9510, {1032}}},
                                   {}, /*every_control_named=*/false);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(checks, (std::vector<UINT>{1, 0, 1, 0, 1, 1, 1}));
  EXPECT_TRUE(shared_enabled_before);
  EXPECT_FALSE(shared_enabled_after);
  EXPECT_EQ(selection, (std::array<BYTE, 8>{1, 0, 1, 0, 1, 1, 1, 0}));
}

TEST_F(EasySetOptions, ListsTheModelLacksAreHiddenAndKeepTheirBytes) {
  model().fsPaperSourceTraySetting = 0;
  model().fsOverlay_DlgType = 0;  // "PrinterOverlay"
  model().fsPerPageSetting = 0;
  std::array<BYTE, 8> selection{};
  std::vector<bool> visible;
  run_options(selection.data(), [&](const script::ModalDialog& d) {
    // The last id is a list each model offers here; it shows that the test can tell a visible box
    // from a hidden one.
    for (int id : {IDC_EASY_OPT_PAPER_TYPE_LIST, IDC_EASY_OPT_OVERLAY_LIST, IDC_EASY_OPT_PER_PAGE_LIST,
                   IDC_EASY_OPT_COLOR_PROFILE, IDC_EASY_OPT_FIRST})
      visible.push_back(script::state(GetDlgItem(d.dialog, id)).visible);
    EXPECT_TRUE(script::click(d.dialog, IDC_EASY_OPT_SELECT_ALL));
    EXPECT_TRUE(script::click(d.dialog, IDOK));
  });
  EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false, true}));
  // Select All reaches the visible boxes only. Bytes 2, 3 and 4 belong to the three hidden lists
  // and byte 7 to the profiles, so they keep their 0 while the other four become 1.
  EXPECT_EQ(selection, (std::array<BYTE, 8>{1, 1, 0, 0, 0, 1, 1, 0}));
}

// The Help button opens each dialog's topic; F1 on a control hands the
// dialog's table to the old viewer of systems before 6.0.
TEST_F(EasySetOptions, HelpOpensEachDialogsTopicAndTable) {
  open_page();
  std::array<BYTE, 8> selection{};
  const struct {
    const char* name;
    int control;
    DWORD topic;
    // Pairs of control id and topic, the reverse of the grouping expect_help_topics() takes: topic
    // 9600 with 1900 and 1901 is two pairs here.
    std::vector<std::pair<DWORD, DWORD>> table;
  } cases[] = {
      {"save", IDC_SAVE_EASY_COMMENT, 9595,
       {{1900, 9600}, {1901, 9600}, {1902, 9630}, {1903, 9630}, {1904, 9620}, {1905, 9610}, {1906, 9610}}},
      {"options", IDC_EASY_OPT_WATERMARKS, 9845,
       {{1919, 9850}, {1920, 9860}, {1921, 9870}, {1922, 9880}, {1923, 9890}, {1924, 9900}, {1925, 9910},
        {1926, 9920}, {1928, 9921}, {1034, 9923}, {1032, 9510}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto user = [&](const script::ModalDialog& d) {
      EXPECT_TRUE(script::click(d.dialog, IDHELP));
      // 5.1 lies below 6.0, so F1 takes the way to the old viewer. The version is reset straight
      // after, so that it covers the F1 call alone.
      platform::set_reported_version(5, 1);
      EXPECT_TRUE(script::help(GetDlgItem(d.dialog, c.control)));
      platform::set_reported_version(0, 0);
      EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
    };
    platform::clear_help_calls();
    // The topic number tells the two cases apart; both dialogs can share the one script because it
    // touches only common buttons and the case's own control.
    if (c.topic == 9595)
      run_save(dialogres_module(), user);
    else
      run_options(selection.data(), user);
    const auto help = platform::help_calls();
    // The calls come in the order of the script: the Help button's first, with a single topic,
    // then F1's with the whole table.
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(help[0].data, c.topic);
    EXPECT_EQ(help[1].command, HELP_WM_HELP);
    EXPECT_EQ(help[1].ids, c.table);
  }
}

}  // namespace
