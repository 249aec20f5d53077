// The dialog manager: creation from templates, modal loops and their
// scripts, the item helpers, the order of controls and the dialog keyboard.
#include "window_fixture.h"

#include <cstdlib>
#include <functional>

namespace windows_test {
namespace {

using platform::script::ModalDialog;

constexpr int kEdit = 100;
constexpr int kCheck = 101;
constexpr int kOpen = 102;
constexpr int kHidden = 103;
constexpr int kDisabled = 104;
constexpr int kStatic = 105;

MessageLog* g_log = nullptr;
std::vector<std::byte>* g_inner = nullptr;

std::vector<platform::DialogItem> standard_items() {
  return {
      item(u"Static", kStatic, SS_LEFT, 5, 5, 40, 8, u"&Name:"),
      item(u"Edit", kEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 50, 5, 80, 12, u"start"),
      item(u"Button", kCheck, WS_TABSTOP | BS_AUTOCHECKBOX, 5, 25, 80, 10, u"Check"),
      item(u"Button", kHidden, WS_TABSTOP | BS_PUSHBUTTON, 5, 40, 50, 14, u"Hidden"),
      item(u"Button", kDisabled, WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 60, 40, 50, 14, u"Off"),
      item(u"Button", kOpen, WS_TABSTOP | BS_PUSHBUTTON, 5, 60, 50, 14, u"Open..."),
      item(u"Button", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 100, 50, 14, u"OK"),
      item(u"Button", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 145, 100, 50, 14, u"Cancel"),
  };
}

// Logs what a dialog procedure sees; OK and Cancel end the dialog, kOpen
// opens the inner template as a nested modal dialog and ends with its result
// plus 100.
INT_PTR CALLBACK logging_dialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFONT: g_log->add("SETFONT"); return FALSE;
    case WM_INITDIALOG: {
      g_log->add("INITDIALOG " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wp))) + " " + std::to_string(lp));
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      ShowWindow(GetDlgItem(dlg, kHidden), SW_HIDE);
      if (lp == 77) EndDialog(dlg, 77);
      return TRUE;
    }
    case WM_ACTIVATE: g_log->add("ACTIVATE " + std::to_string(LOWORD(wp))); return FALSE;
    case WM_COMMAND:
      g_log->add(command_line(wp));
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      if (LOWORD(wp) == kOpen && HIWORD(wp) == BN_CLICKED) {
        const INT_PTR r = DialogBoxIndirectParamW(nullptr, as_template(*g_inner), dlg, logging_dialog, 5);
        EndDialog(dlg, r + 100);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1234);
      return TRUE;
    case WM_DESTROY: g_log->add("DESTROY"); return FALSE;
    default: return FALSE;
  }
}

class Dialogs : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_log = &log_;
    bytes_ = bytes_of(dialog(standard_items()));
    inner_ = bytes_of(dialog({item(u"Button", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 5, 50, 14, u"OK")}));
    g_inner = &inner_;
  }
  void TearDown() override {
    WindowTest::TearDown();
    g_log = nullptr;
    g_inner = nullptr;
  }
  HWND create(LPARAM param = 0) {
    return CreateDialogIndirectParamW(nullptr, as_template(bytes_), nullptr, logging_dialog, param);
  }

  MessageLog log_;
  std::vector<std::byte> bytes_;
  std::vector<std::byte> inner_;
};

TEST_F(Dialogs, CreationSendsFontThenInitDialogAndFocusesTheFirstTabStop) {
  HWND dlg = create(42);
  ASSERT_TRUE(dlg);
  ASSERT_GE(log_.lines.size(), 2u);
  // The procedure hears nothing of the window's own creation.
  EXPECT_EQ(log_.lines[0], "SETFONT");
  EXPECT_EQ(log_.lines[1], "INITDIALOG 100 42");
  EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 42);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit));
  DWORD start = 1, end = 0;
  SendDlgItemMessageW(dlg, kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);  // the dialog keyboard selects an edit's text
  EXPECT_EQ(end, 5u);
  // The template sizes the client area in units of its font: the average
  // width of the Latin letters and the font's height.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0)));
  SIZE letters{};
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters));
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  SelectObject(dc, old);
  DeleteDC(dc);
  const int unit_x = (letters.cx / 26 + 1) / 2;
  RECT du{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dlg, &du));
  EXPECT_EQ(du.right, unit_x);
  EXPECT_EQ(du.bottom, tm.tmHeight);
  RECT r;
  GetClientRect(dlg, &r);
  EXPECT_EQ(r.right, MulDiv(200, unit_x, 4));
  EXPECT_EQ(r.bottom, MulDiv(120, tm.tmHeight, 8));
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  EXPECT_FALSE(IsWindowVisible(dlg)) << "the template asked for no WS_VISIBLE";
  EXPECT_TRUE(GetWindowLongPtrW(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) << "DS_MODALFRAME draws the modal frame";
  // DWLP_MSGRESULT carries the answer of a handled notification.
  NMHDR nm{GetDlgItem(dlg, kEdit), kEdit, 1};
  EXPECT_EQ(SendMessageW(dlg, WM_NOTIFY, kEdit, reinterpret_cast<LPARAM>(&nm)), 1234);
  DestroyWindow(dlg);
  EXPECT_EQ(log_.lines.back(), "DESTROY");
  SetLastError(0);
  EXPECT_FALSE(MapDialogRect(dlg, &du)) << "a dialog that is gone has no units";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// Where a dialog opens: DS_CENTER centres its frame on the screen; otherwise
// the template's place is in its owner's client coordinates (the screen's
// without an owner).
TEST_F(Dialogs, OpenCentredOrAtTheTemplatesPlaceInTheOwner) {
  const auto bytes = [](DWORD style) {
    return bytes_of(dialog({}, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | style));
  };
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 300, 200, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  const auto centred = bytes(DS_CENTER);
  HWND dlg = CreateDialogIndirectParamW(nullptr, as_template(centred), owner, logging_dialog, 0);
  ASSERT_TRUE(dlg);
  RECT r{};
  GetWindowRect(dlg, &r);
  EXPECT_LE(std::abs((r.left + r.right) - kScreenWidth), 1) << r.left << "," << r.right;
  EXPECT_LE(std::abs((r.top + r.bottom) - kScreenHeight), 1) << r.top << "," << r.bottom;
  DestroyWindow(dlg);

  const auto placed = bytes(0);
  for (HWND parent : {owner, static_cast<HWND>(nullptr)}) {
    SCOPED_TRACE(parent ? "owned" : "no owner");
    dlg = CreateDialogIndirectParamW(nullptr, as_template(placed), parent, logging_dialog, 0);
    ASSERT_TRUE(dlg);
    RECT du{10, 10, 0, 0};  // the template's x and y
    MapDialogRect(dlg, &du);
    POINT client{0, 0};
    ClientToScreen(dlg, &client);
    GetWindowRect(dlg, &r);
    POINT at{du.left, du.top};
    if (parent) ClientToScreen(parent, &at);
    // The template's place is the client area's; the frame goes around it.
    EXPECT_EQ(r.left, at.x - (client.x - r.left));
    EXPECT_EQ(r.top, at.y - (client.y - r.top));
    DestroyWindow(dlg);
  }
  DestroyWindow(owner);
}

TEST_F(Dialogs, ModalDialogsEndWithTheirEndDialogValue) {
  const struct {
    const char* name;
    LPARAM param;
    platform::script::DialogScript script;
    INT_PTR want;
    bool by_default;
  } cases[] = {
      {"OK clicked", 0, [](const ModalDialog& d) { EXPECT_TRUE(platform::script::click(d.dialog, IDOK)); }, IDOK, false},
      {"Escape", 0,
       [](const ModalDialog& d) { EXPECT_TRUE(platform::script::press_key(d.dialog, kEdit, VK_ESCAPE)); }, IDCANCEL,
       false},
      {"Enter takes the default button", 0,
       [](const ModalDialog& d) { EXPECT_TRUE(platform::script::press_key(d.dialog, kEdit, VK_RETURN)); }, IDOK, false},
      {"own value", 0, [](const ModalDialog& d) { EXPECT_TRUE(EndDialog(d.dialog, 4711)); }, 4711, false},
      {"ended in WM_INITDIALOG", 77, nullptr, 77, false},
      {"nobody acts", 0, nullptr, IDCANCEL, true},
      {"the script does nothing", 0, [](const ModalDialog&) {}, IDCANCEL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::script::clear_dialog_scripts();
    if (c.script) platform::script::queue_dialog_script(c.script);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(bytes_), nullptr, logging_dialog, c.param), c.want);
    const auto records = platform::script::modal_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, c.want);
    EXPECT_EQ(records[0].ended_by_default, c.by_default);
    EXPECT_EQ(records[0].caption, u"Test dialog");
  }
}

// A modal dialog that cannot open answers -1 and says why, and leaves the
// queued script to the next dialog that opens.
TEST_F(Dialogs, ModalDialogsThatCannotOpenFailCleanly) {
  HWND gone = create();
  DestroyWindow(gone);
  auto cut = bytes_;
  cut.resize(10);
  bool ran = false;
  platform::script::queue_dialog_script([&](const ModalDialog&) { ran = true; });
  const struct {
    const char* name;
    std::function<INT_PTR()> open;
    DWORD error;
  } rows[] = {
      {"a gone owner",
       [&] { return DialogBoxIndirectParamW(nullptr, as_template(bytes_), gone, logging_dialog, 0); },
       ERROR_INVALID_WINDOW_HANDLE},
      {"a cut template", [&] { return platform::dialog_box(cut, nullptr, nullptr, logging_dialog, 0, 0); },
       ERROR_INVALID_DATA},
      {"no template", [&] { return DialogBoxIndirectParamW(nullptr, nullptr, nullptr, logging_dialog, 0); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetLastError(0);
    EXPECT_EQ(r.open(), -1);
    EXPECT_EQ(GetLastError(), r.error);
  }
  EXPECT_TRUE(platform::script::modal_records().empty());
  EXPECT_FALSE(ran);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(bytes_), nullptr, logging_dialog, 0), IDCANCEL);
  EXPECT_TRUE(ran);
}

TEST_F(Dialogs, NestedModalDialogsTakeTheirScriptsInOrderAndDisableTheirOwners) {
  HWND outer = nullptr;
  platform::script::queue_dialog_script([&](const ModalDialog& d) {
    outer = d.dialog;
    EXPECT_TRUE(IsWindowVisible(d.dialog));
    EXPECT_EQ(GetActiveWindow(), d.dialog);
    EXPECT_TRUE(platform::script::click(d.dialog, kOpen));
  });
  platform::script::queue_dialog_script([&](const ModalDialog& d) {
    // The outer dialog waits, disabled, under the inner one.
    EXPECT_FALSE(IsWindowEnabled(outer));
    EXPECT_EQ(GetWindow(d.dialog, GW_OWNER), outer);
    EXPECT_EQ(GetWindowLongPtrW(d.dialog, DWLP_USER), 5);
    // A user cannot reach the disabled dialog's controls.
    auto s = platform::script::click(outer, IDOK);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    log_.clear();
    EXPECT_TRUE(platform::script::click(d.dialog, IDOK));
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(bytes_), nullptr, logging_dialog, 0), IDOK + 100);
  // When the inner dialog went, the outer one got its input and activation back.
  EXPECT_NE(std::find(log_.lines.begin(), log_.lines.end(), "ACTIVATE 1"), log_.lines.end());
  const auto records = platform::script::modal_records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].result, IDOK);
  EXPECT_EQ(records[1].result, IDOK + 100);
  EXPECT_TRUE(records[0].scripted && records[1].scripted);
}

// A modal dialog destroyed without EndDialog still gives its owner its
// input back.
TEST_F(Dialogs, ADestroyedModalDialogGivesItsOwnerItsInputBack) {
  HWND owner = create();
  ShowWindow(owner, SW_SHOW);
  platform::script::queue_dialog_script([&](const ModalDialog& d) {
    EXPECT_FALSE(IsWindowEnabled(owner));
    DestroyWindow(d.dialog);
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(inner_), owner, logging_dialog, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(Dialogs, DialogBoxParamFindsRegisteredTemplates) {
  auto* module = reinterpret_cast<HINSTANCE>(0x7000);
  platform::register_dialog_template(module, 310, bytes_);
  platform::script::queue_dialog_script([](const ModalDialog& d) {
    EXPECT_EQ(d.template_id, 310);
    EXPECT_EQ(GetWindowLongPtrW(d.dialog, GWLP_ID), 310) << "the window id is the template id";
    EndDialog(d.dialog, 9);
  });
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(310), nullptr, logging_dialog, 0), 9);
  HWND modeless = CreateDialogParamW(module, MAKEINTRESOURCEW(310), nullptr, logging_dialog, 0);
  EXPECT_EQ(GetWindowLongPtrW(modeless, GWLP_ID), 310);
  DestroyWindow(modeless);
  // From memory: no id, unless the caller names the template it copied.
  modeless = CreateDialogIndirectParamW(module, as_template(bytes_), nullptr, logging_dialog, 0);
  EXPECT_EQ(GetWindowLongPtrW(modeless, GWLP_ID), 0);
  DestroyWindow(modeless);
  modeless = platform::create_dialog(bytes_, module, nullptr, logging_dialog, 0, 2505);
  EXPECT_EQ(GetWindowLongPtrW(modeless, GWLP_ID), 2505);
  DestroyWindow(modeless);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(311), nullptr, logging_dialog, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(311), nullptr, logging_dialog, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // A source (a resource library, say) answers for templates nobody registered.
  auto* library = reinterpret_cast<HINSTANCE>(0x7100);
  platform::add_dialog_template_source([bytes = bytes_, library](HINSTANCE m, LPCWSTR name) {
    return m == library && IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == 320
               ? std::optional<std::vector<std::byte>>(bytes)
               : std::nullopt;
  });
  modeless = CreateDialogParamW(library, MAKEINTRESOURCEW(320), nullptr, logging_dialog, 0);
  EXPECT_EQ(GetWindowLongPtrW(modeless, GWLP_ID), 320);
  DestroyWindow(modeless);
  // A template the loader cannot build fails cleanly, keeping the script.
  auto bad = dialog({item(u"NoSuchControl", 1, 0, 0, 0, 10, 10)});
  platform::register_dialog_template(module, 312, bytes_of(bad));
  bool ran = false;
  platform::script::queue_dialog_script([&](const ModalDialog&) { ran = true; });
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(312), nullptr, logging_dialog, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(bytes_), nullptr, logging_dialog, 0), IDCANCEL);
  EXPECT_TRUE(ran);
  platform::unregister_dialog_templates(module);
}

TEST_F(Dialogs, ItemHelpersReadAndWriteNumbersTextAndChecks) {
  HWND dlg = create();
  const struct {
    const char16_t* text;
    BOOL is_signed;
    UINT value;
    BOOL ok;
  } numbers[] = {
      {u"42", TRUE, 42, TRUE},
      {u"  -17", TRUE, static_cast<UINT>(-17), TRUE},
      {u"-17", FALSE, 0, FALSE},
      {u"12abc", TRUE, 12, TRUE},
      {u"abc", TRUE, 0, FALSE},
      {u"", FALSE, 0, FALSE},
      {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},
      {u"2147483648", TRUE, 0, FALSE},
      {u"-2147483648", TRUE, 0x80000000u, TRUE},
  };
  for (const auto& n : numbers) {
    SCOPED_TRACE(platform::to_utf8(n.text));
    SetDlgItemTextW(dlg, kEdit, n.text);
    BOOL ok = 7;
    EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, n.is_signed), n.value);
    EXPECT_EQ(ok, n.ok);
  }
  ASSERT_TRUE(SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-5), TRUE));
  WCHAR buf[4];
  EXPECT_EQ(GetDlgItemTextW(dlg, kEdit, buf, 4), 2u);
  EXPECT_EQ(std::u16string(buf), u"-5");
  SetDlgItemInt(dlg, kEdit, 123456, FALSE);
  EXPECT_EQ(GetDlgItemTextW(dlg, kEdit, buf, 4), 3u);  // cut to the buffer
  EXPECT_EQ(std::u16string(buf), u"123");
  EXPECT_FALSE(SetDlgItemTextW(dlg, 999, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  ASSERT_TRUE(CheckDlgButton(dlg, kCheck, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 999), 0u);
  DestroyWindow(dlg);
}

// A helper given an id without a control, or a dialog that is gone, fails
// and leaves the caller's buffer and flag saying so.
TEST_F(Dialogs, ItemHelpersWithoutTheirControlFailCleanly) {
  HWND dlg = create();
  WCHAR buf[8] = u"stale";
  for (int room : {8, 1}) {
    buf[0] = u's';
    EXPECT_EQ(GetDlgItemTextW(dlg, 999, buf, room), 0u);
    EXPECT_EQ(buf[0], 0) << room;
  }
  BOOL ok = TRUE;
  EXPECT_EQ(GetDlgItemInt(dlg, 999, &ok, TRUE), 0u);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CheckDlgButton(dlg, 999, BST_CHECKED));
  // A range of one checks its button and answers that it did.
  EXPECT_TRUE(CheckRadioButton(dlg, kCheck, kCheck, kCheck));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
  DestroyWindow(dlg);
  SetLastError(0);
  EXPECT_FALSE(CheckRadioButton(dlg, kCheck, kCheck, kCheck));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Dialogs, TabOrderSkipsHiddenDisabledAndNonTabControls) {
  HWND dlg = create();
  auto id_of = [](HWND h) { return h ? GetDlgCtrlID(h) : 0; };
  HWND edit = GetDlgItem(dlg, kEdit);
  EXPECT_EQ(id_of(GetNextDlgTabItem(dlg, edit, FALSE)), kCheck);
  EXPECT_EQ(id_of(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kCheck), FALSE)), kOpen);
  EXPECT_EQ(id_of(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDCANCEL), FALSE)), kEdit);  // wraps
  EXPECT_EQ(id_of(GetNextDlgTabItem(dlg, edit, TRUE)), IDCANCEL);
  EXPECT_EQ(id_of(GetNextDlgTabItem(dlg, nullptr, TRUE)), IDCANCEL);
  // The Tab key walks the same order, and lands on an edit with its text selected.
  ShowWindow(dlg, SW_SHOW);
  ASSERT_TRUE(platform::script::press_key(dlg, kCheck, VK_TAB));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kOpen));
  // Focus on a push button makes it the default; Enter then clicks it.
  EXPECT_EQ(GetWindowLongPtrW(GetFocus(), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_PUSHBUTTON));
  ASSERT_TRUE(platform::script::press_key(nullptr, VK_TAB, {.shift = true}));
  ASSERT_TRUE(platform::script::press_key(nullptr, VK_TAB, {.shift = true}));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(0, 5));
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
  log_.clear();
  ASSERT_TRUE(platform::script::press_key(nullptr, VK_RETURN));
  EXPECT_EQ(log_.starting("COMMAND"), (std::vector<std::string>{"COMMAND 1 0", "COMMAND 100 512"}));
  DestroyWindow(dlg);
}

TEST_F(Dialogs, ChildDialogsJoinTheTabOrderOfTheirParent) {
  HWND dlg = create();
  auto page = dialog({item(u"Edit", 200, WS_TABSTOP, 0, 0, 40, 12), item(u"Edit", 201, WS_TABSTOP, 0, 20, 40, 12)},
                     WS_CHILD | WS_VISIBLE | DS_CONTROL);
  auto page_bytes = bytes_of(page);
  HWND child = CreateDialogIndirectParamW(nullptr, as_template(page_bytes), dlg, nullptr, 0);
  ASSERT_TRUE(child);
  EXPECT_EQ(GetParent(child), dlg);
  EXPECT_TRUE(GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_FALSE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CAPTION);
  HWND cancel = GetDlgItem(dlg, IDCANCEL);
  EXPECT_EQ(GetNextDlgTabItem(dlg, cancel, FALSE), GetDlgItem(child, 200));
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(child, 201), FALSE), GetDlgItem(dlg, kEdit));
  EXPECT_EQ(platform::script::find_control(dlg, 201), GetDlgItem(child, 201));
  EXPECT_EQ(GetDlgItem(dlg, 201), nullptr);
  DestroyWindow(dlg);
  EXPECT_FALSE(IsWindow(child));
}

// A dialog keeps the control the user was in while another window is
// active, and gives it the focus back when it is activated again.
TEST_F(Dialogs, ActivationGivesTheFocusBackToTheControlLeft) {
  HWND dlg = create();
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, kCheck));
  HWND other = CreateDialogIndirectParamW(nullptr, as_template(inner_), nullptr, logging_dialog, 0);
  ShowWindow(other, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), other);
  SetActiveWindow(dlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kCheck));
  DestroyWindow(other);
  DestroyWindow(dlg);
}

// The default button may sit in a child dialog: DM_SETDEFID finds it there
// and gives it the default look, and Enter presses it.
TEST_F(Dialogs, TheDefaultButtonIsFoundInsideChildDialogs) {
  HWND dlg = create();
  auto page_bytes = bytes_of(dialog({item(u"Button", 300, WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 40, 14, u"Apply")},
                                    WS_CHILD | WS_VISIBLE | DS_CONTROL));
  HWND page = CreateDialogIndirectParamW(nullptr, as_template(page_bytes), dlg, nullptr, 0);
  ASSERT_TRUE(page);
  ShowWindow(dlg, SW_SHOW);
  auto type_of = [](HWND b) { return GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK; };
  SendMessageW(dlg, DM_SETDEFID, 300, 0);
  EXPECT_EQ(type_of(GetDlgItem(page, 300)), static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(type_of(GetDlgItem(dlg, IDOK)), static_cast<LONG_PTR>(BS_PUSHBUTTON));
  log_.clear();
  ASSERT_TRUE(platform::script::press_key(dlg, kEdit, VK_RETURN));
  EXPECT_EQ(log_.starting("COMMAND 300"), (std::vector<std::string>{"COMMAND 300 0"}));
  DestroyWindow(dlg);
}

// A dialog paints its background with the brush its procedure answers to
// WM_CTLCOLORDLG, else with the face colour.
HBRUSH g_dialog_brush = nullptr;
INT_PTR CALLBACK brushed_dialog(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(g_dialog_brush);
  return msg == WM_INITDIALOG;
}

TEST_F(Dialogs, TheBackgroundIsTheDialogsBrushOrTheFaceColour) {
  auto rgb = [](COLORREF c) { return (uint32_t{GetRValue(c)} << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  const auto bare = bytes_of(dialog({}, WS_POPUP | DS_SETFONT));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  for (auto [brush, want] : {std::pair{red, 0xFF0000u}, std::pair{HBRUSH{}, rgb(GetSysColor(COLOR_3DFACE))}}) {
    SCOPED_TRACE(brush ? "own brush" : "face colour");
    g_dialog_brush = brush;
    HWND dlg = CreateDialogIndirectParamW(nullptr, as_template(bare), nullptr, brushed_dialog, 0);
    ShowWindow(dlg, SW_SHOW);
    auto px = platform::render_window(dlg);
    ASSERT_TRUE(px);
    RECT r;
    GetClientRect(dlg, &r);
    for (POINT p : {POINT{0, 0}, POINT{r.right / 2, r.bottom / 2}, POINT{r.right - 1, r.bottom - 1}})
      EXPECT_EQ(px->at(p.x, p.y), want) << p.x << "," << p.y;
    DestroyWindow(dlg);
  }
  g_dialog_brush = nullptr;
  DeleteObject(red);
}

TEST_F(Dialogs, CloseAsksForCancel) {
  HWND dlg = create();
  ShowWindow(dlg, SW_SHOW);
  log_.clear();
  SendMessageW(dlg, WM_CLOSE, 0, 0);
  EXPECT_TRUE(log_.lines.empty()) << "WM_CLOSE posts its command";
  platform::pump_messages();
  // EndDialog hides a modeless dialog; its edit loses the focus with it.
  EXPECT_EQ(log_.starting("COMMAND"), (std::vector<std::string>{"COMMAND 2 0", "COMMAND 100 512"}));
  EXPECT_FALSE(IsWindowVisible(dlg));
  DestroyWindow(dlg);
}

// Posts itself a message for every one it gets: its queue never runs empty.
INT_PTR CALLBACK restless_dialog(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG || msg == WM_USER) PostMessageW(dlg, WM_USER, 0, 0);
  return FALSE;
}

TEST_F(Dialogs, ADialogWhoseQueueNeverEmptiesStillEnds) {
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(inner_), nullptr, restless_dialog, 0), IDCANCEL);
  const auto records = platform::script::modal_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].ended_by_default);
  // The message it posted last is dropped with it.
  EXPECT_EQ(platform::pump_messages(), 0);
}

// Works through a run of posted messages: each WM_USER posts the next until
// its count is spent; a run started with lparam set then ends the dialog.
constexpr WPARAM kRun = 40000;  // most of the run after which a queue counts as never emptying
INT_PTR CALLBACK running_dialog(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) PostMessageW(dlg, WM_USER, kRun, 0);
  if (msg == WM_USER) {
    if (wparam > 0) PostMessageW(dlg, WM_USER, wparam - 1, lparam);
    else if (lparam) EndDialog(dlg, IDOK);
  }
  return msg == WM_INITDIALOG;
}

// The messages in a row are counted from each time the queue ran empty: a
// dialog busy twice, each time for less than the limit, is shown, gets its
// script and ends as it says.
TEST_F(Dialogs, EachRunOfMessagesIsCountedOnItsOwn) {
  bool ran = false;
  platform::script::queue_dialog_script([&](const ModalDialog& d) {
    ran = true;
    EXPECT_TRUE(IsWindowVisible(d.dialog));
    PostMessageW(d.dialog, WM_USER, kRun, 1);
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, as_template(inner_), nullptr, running_dialog, 0), IDOK);
  EXPECT_TRUE(ran);
  const auto records = platform::script::modal_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].ended_by_default);
}

}  // namespace
}  // namespace windows_test
