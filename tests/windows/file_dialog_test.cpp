// The open and save file dialogs, headless: a folder's list, the caller's hook
// dialog and its notifications, the checks the flags ask for, and the answers
// in OPENFILENAMEW, driven by scripts as a user drives them.
#include "window_fixture.h"

#include <platform/commdlg.h>
#include <platform/common_controls.h>
#include <platform/msgbox.h>
#include <platform/root.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using windows_test::MessageLog;

// Runs the open and save dialogs against a scratch folder and checks what they show, notify and
// write back. A test queues a script first and then calls GetOpenFileNameW or GetSaveFileNameW,
// which runs the script while the dialog is up; the answer is then read from file_ and from the
// record that ofn() built. During the call hook_proc receives the notifications, asks the dialog
// for its state and writes what it learns to the log behind g_hook, so a test can compare the
// order of events afterwards. The work area test at the end needs none of this.
constexpr int kHookEdit = 500;
constexpr int kHookButton = 501;
// An arbitrary handle value. It has to be the same in register_dialog_template, in the record's
// hInstance and in unregister_dialog_templates, or the template is not found or not removed.
const HINSTANCE kHookModule = reinterpret_cast<HINSTANCE>(0x5150);
constexpr WORD kHookTemplate = 77;
// Pairs of shown text and pattern, each string ended by a null. An empty string ends the list, so
// the literal's implicit null after the last written one is needed.
constexpr char16_t kFilter[] = u"Forms (*.VFO)\0*.VFO\0Everything\0*.*\0";

struct HookLog {
  MessageLog log;
  int refuse_file_ok = 0;  // how many CDN_FILEOK to refuse
  // Set in WM_INITDIALOG and good only while the dialog is up; scripts reach the template's own
  // controls through it.
  HWND hook = nullptr;
};
// The hook is a plain function with no room for a fixture pointer, so SetUp points this at the
// fixture's log and TearDown clears it.
HookLog* g_hook = nullptr;

std::string utf8(std::u16string_view s) { return platform::to_utf8(s); }

// The lparam changes type with the message: the caller's record in WM_INITDIALOG, an OFNOTIFYW in
// WM_NOTIFY. The hook dialog is a child of the file dialog, so GetParent(hook) is the window that
// answers the CDM_ messages. A wrong sender or record adds a line of its own, which breaks the
// exact comparison of the log in the open test.
INT_PTR CALLBACK hook_proc(HWND hook, UINT msg, WPARAM, LPARAM lparam) {
  if (!g_hook) return FALSE;
  if (msg == WM_INITDIALOG) {
    g_hook->hook = hook;
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lparam);
    g_hook->log.add("INITDIALOG " + std::to_string(ofn->lCustData));
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<const OFNOTIFYW*>(lparam);
  if (n->hdr.hwndFrom != GetParent(hook)) g_hook->log.add("NOTIFY from elsewhere");
  // The hook reads the caller's record through each notification.
  if (!n->lpOFN || n->lpOFN->lCustData != 42) g_hook->log.add("NOTIFY without the record");
  switch (n->hdr.code) {
    case CDN_INITDONE: g_hook->log.add("INITDONE"); break;
    case CDN_SELCHANGE: {
      std::array<char16_t, 300> path{};
      // The size returned counts the closing null, so a path of 27 characters gives 28.
      const LRESULT got = SendMessageW(GetParent(hook), CDM_GETFILEPATH, path.size(), reinterpret_cast<LPARAM>(path.data()));
      g_hook->log.add("SELCHANGE " + fs::path(utf8(path.data())).filename().string() + " " + std::to_string(got));
      break;
    }
    case CDN_FOLDERCHANGE: {
      // The folder's path and the name field as typed (empty in a folder
      // just opened); a buffer too small gets nothing but the size.
      std::array<char16_t, 300> folder{}, spec{};
      const LRESULT got = SendMessageW(GetParent(hook), CDM_GETFOLDERPATH, folder.size(),
                                       reinterpret_cast<LPARAM>(folder.data()));
      char16_t small[2] = {u'#', u'#'};
      const LRESULT small_got = SendMessageW(GetParent(hook), CDM_GETFOLDERPATH, 2, reinterpret_cast<LPARAM>(small));
      SendMessageW(GetParent(hook), CDM_GETSPEC, spec.size(), reinterpret_cast<LPARAM>(spec.data()));
      // The 1 in this line stands for several checks at once: both calls gave the same size, that
      // size is the path's length plus the null, and the two-character buffer still holds its '#'.
      g_hook->log.add("FOLDERCHANGE " + fs::path(utf8(folder.data())).filename().string() + " " +
                      std::to_string(got == small_got && got == static_cast<LRESULT>(utf8(folder.data()).size() + 1) &&
                                     small[0] == u'#') +
                      " [" + utf8(spec.data()) + "]");
      break;
    }
    case CDN_FILEOK: {
      std::array<char16_t, 300> spec{};
      SendMessageW(GetParent(hook), CDM_GETSPEC, spec.size(), reinterpret_cast<LPARAM>(spec.data()));
      // Silent while the name field agrees with the last part of the chosen path; a difference
      // adds a line.
      if (utf8(spec.data()) != fs::path(utf8(n->pszFile)).filename().string()) g_hook->log.add("SPEC " + utf8(spec.data()));
    }
      g_hook->log.add("FILEOK " + fs::path(utf8(n->pszFile)).filename().string());
      if (g_hook->refuse_file_ok > 0) {
        --g_hook->refuse_file_ok;
        // A dialog procedure passes a notification's result through DWLP_MSGRESULT and returns
        // TRUE; the nonzero result refuses the file. The count has already gone down, so with
        // refuse_file_ok at 1 the next OK goes through.
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

class FileDialog : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // mkdtemp writes the unique name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/file_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "Zeta");
    // The names cover the list's rules: two spellings of the filtered extension, one file outside
    // the filter, and a dot file that matches the pattern but is not to be listed. The folders
    // come first because a stream does not create them.
    for (const char* name : {"a.VFO", "c.vfo", "b.txt", ".hidden.VFO", "sub/inner.vfo"}) std::ofstream(dir_ / name) << "x";
    // The hook template: the area 1119 smaller than the dialog's controls,
    // an edit below it that has to move down, a button beside it that has
    // to move right.
    platform::DialogTemplate t = windows_test::dialog(
        {windows_test::item(u"Static", kFileDialogHookArea, 0, 0, 0, 60, 20),
         windows_test::item(u"Edit", kHookEdit, WS_BORDER | WS_TABSTOP, 4, 24, 80, 12),
         windows_test::item(u"Button", kHookButton, WS_TABSTOP, 64, 2, 30, 14)},
        WS_CHILD | DS_CONTROL | DS_SETFONT);
    t.cx = 100;
    t.cy = 40;
    platform::register_dialog_template(kHookModule, kHookTemplate, windows_test::bytes_of(t));
    g_hook = &hook_;
    platform::clear_message_box_calls();
  }
  void TearDown() override {
    g_hook = nullptr;
    platform::unregister_dialog_templates(kHookModule);
    platform::clear_message_box_calls();
    // The overload with an error code does not throw, so a failed removal cannot keep the base
    // TearDown from running.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    WindowTest::TearDown();
  }

  // The record holds bare pointers into file_ and folder_, so it is good only while the fixture
  // lives. Each call assigns folder_ anew, which can invalidate the folder pointer of an earlier
  // record: use one record before building the next.
  OPENFILENAMEW ofn(DWORD flags, bool hook = true) {
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.hInstance = kHookModule;
    o.lpstrFilter = kFilter;
    o.nFilterIndex = 1;
    o.lpstrFile = file_.data();
    o.nMaxFile = static_cast<DWORD>(file_.size());
    folder_ = platform::os_path(dir_);
    o.lpstrInitialDir = folder_.c_str();
    o.Flags = flags | OFN_EXPLORER;
    o.lpstrDefExt = u"VFO";
    // hook_proc looks for this value to tell that it was given the caller's record.
    o.lCustData = 42;
    if (hook) {
      o.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
      o.lpfnHook = hook_proc;
      o.lpTemplateName = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kHookTemplate));
    }
    return o;
  }
  std::string chosen() const { return utf8(file_.data()); }
  // A text script on the next file dialog; its failure fails the test.
  void queue(std::string text) {
    // The script runs later, inside the dialog call, so the lambda keeps its own copy of the text.
    script::queue_dialog_script([text](const script::ModalDialog& d) {
      std::string out;
      auto s = script::run_script(d.dialog, text, out);
      EXPECT_TRUE(s) << (s ? "" : s.error().message);
    });
  }

  fs::path dir_;
  std::array<char16_t, 260> file_{};
  std::u16string folder_;
  HookLog hook_;
};

// Screen coordinates, so controls of the hook dialog and of the file dialog can be compared
// although their parents differ.
RECT window_rect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

TEST_F(FileDialog, OpenListsFoldersThenFilteredFilesAndGoesIntoAFolder) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(d.caption, u"Open");
    HWND list = GetDlgItem(d.dialog, kFileDialogList);
    // Folders come before files and case does not count in the order: by character code "Zeta"
    // would precede "sub". The pattern *.VFO takes c.vfo too, and .hidden.VFO stays out.
    EXPECT_EQ(script::items(list), (std::vector<std::u16string>{u"..", u"sub", u"Zeta", u"a.VFO", u"c.vfo"}));
    // Our controls lie in the hook's area, the hook's own edit below them.
    const RECT area = window_rect(GetDlgItem(hook_.hook, kFileDialogHookArea));
    const RECT name = window_rect(GetDlgItem(d.dialog, kFileDialogName));
    EXPECT_GE(name.top, area.top);
    EXPECT_LE(name.bottom, area.bottom);
    EXPECT_GE(window_rect(GetDlgItem(hook_.hook, kHookEdit)).top, window_rect(GetDlgItem(d.dialog, IDCANCEL)).bottom);
    EXPECT_GE(window_rect(GetDlgItem(hook_.hook, kHookButton)).left, window_rect(GetDlgItem(d.dialog, IDOK)).right);
    EXPECT_TRUE(IsWindowVisible(hook_.hook));
    // The dialog's own controls in columns: the buttons one size, one under
    // the other, beside the fields, which share their left and right edges;
    // the list reaches as far right as the buttons.
    const RECT ok = window_rect(GetDlgItem(d.dialog, IDOK)), cancel = window_rect(GetDlgItem(d.dialog, IDCANCEL));
    const RECT field = window_rect(GetDlgItem(d.dialog, kFileDialogName));
    const RECT type = window_rect(GetDlgItem(d.dialog, kFileDialogTypeCombo));
    EXPECT_EQ(cancel.left, ok.left);
    EXPECT_EQ(cancel.right, ok.right);
    EXPECT_EQ(cancel.bottom - cancel.top, ok.bottom - ok.top);
    // A RECT's bottom lies one past the last row, so the buttons may touch but not overlap.
    EXPECT_GT(cancel.top, ok.bottom - 1);
    EXPECT_EQ(type.left, field.left);
    EXPECT_EQ(type.right, field.right);
    EXPECT_LT(field.right, ok.left);
    EXPECT_EQ(window_rect(list).right, ok.right);

    // Combo indices count from 0 while nFilterIndex counts from 1, so 1 here is the second filter.
    ASSERT_TRUE(script::select_index(d.dialog, kFileDialogTypeCombo, 1));
    EXPECT_EQ(script::items(list).size(), 6u) << "b.txt joins under the second filter";
    ASSERT_TRUE(script::select_index(d.dialog, kFileDialogTypeCombo, 0));
    std::string out;
    // The first OK (control 1) opens the selected folder instead of ending the dialog; the second
    // accepts the file, whose name the selection has put in the name field.
    auto s = script::run_script(d.dialog, "select 1120 \"sub\"\nclick 1\nselect 1120 \"inner.vfo\"\nread 1152\nclick 1\n", out);
    EXPECT_TRUE(s) << (s ? "" : s.error().message);
    EXPECT_EQ(out, "1152: inner.vfo\n");
  });
  OPENFILENAMEW o = ofn(OFN_PATHMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  const std::string expected = (dir_ / "sub" / "inner.vfo").string();
  EXPECT_EQ(chosen(), expected);
  // Both offsets count characters from the start of the path. For a path of 37 characters ending
  // in "/inner.vfo" the name starts at 28 and the extension, after its dot, at 34.
  EXPECT_EQ(o.nFileOffset, expected.size() - std::string("inner.vfo").size());
  EXPECT_EQ(o.nFileExtension, expected.size() - 3);
  EXPECT_EQ(o.Flags & OFN_EXTENSIONDIFFERENT, 0u) << "vfo is VFO, case aside";
  const std::string full = std::to_string(expected.size() + 1);
  // Opening the folder gives a FOLDERCHANGE but no FILEOK, and the folder the dialog starts in is
  // not announced.
  EXPECT_EQ(hook_.log.lines, (std::vector<std::string>{"INITDIALOG 42", "INITDONE", "SELCHANGE sub " + std::to_string((dir_ / "sub").string().size() + 1),
                                                       "FOLDERCHANGE sub 1 []", "SELCHANGE inner.vfo " + full, "FILEOK inner.vfo"}));
}

TEST_F(FileDialog, ARefusedFileOkKeepsTheDialog) {
  hook_.refuse_file_ok = 1;
  // Two clicks on OK: the first is refused, and the second can succeed only if the dialog stayed
  // open with the name in place.
  queue("set 1152 \"c.vfo\"\nclick 1\nclick 1\n");
  OPENFILENAMEW o = ofn(0);
  ASSERT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(hook_.log.starting("FILEOK"), (std::vector<std::string>{"FILEOK c.vfo", "FILEOK c.vfo"}));
  EXPECT_EQ(chosen(), (dir_ / "c.vfo").string());
}

TEST_F(FileDialog, SaveChecksByFlags) {
  const struct Case {
    const char* name;
    DWORD flags;
    // An "answer" line comes before the click that raises the message box, because the click does
    // not return until the box is closed. "click 2" is Cancel, needed wherever the dialog stays
    // open.
    std::string script;
    BOOL result;
    std::string path;  // below the folder; "" when nothing is chosen
    bool different_extension;
    std::vector<UINT> boxes;  // the types of the message boxes shown
  } cases[] = {
      {"existing file, replace: yes", OFN_OVERWRITEPROMPT, "set 1152 \"a.VFO\"\nanswer yes\nclick 1\n", TRUE, "a.VFO",
       false, {MB_YESNO | MB_ICONWARNING}},
      {"existing file, replace: no keeps the dialog", OFN_OVERWRITEPROMPT,
       "set 1152 \"a.VFO\"\nanswer no\nclick 1\nclick 2\n", FALSE, "", false, {MB_YESNO | MB_ICONWARNING}},
      {"existing file without the prompt", 0, "set 1152 \"a.VFO\"\nclick 1\n", TRUE, "a.VFO", false, {}},
      {"the default extension added", OFN_OVERWRITEPROMPT, "set 1152 \"new\"\nclick 1\n", TRUE, "new.VFO", false, {}},
      {"another extension", OFN_OVERWRITEPROMPT, "set 1152 \"new.txt\"\nclick 1\n", TRUE, "new.txt", true, {}},
      {"a typed folder opens, then a name in it", 0, "set 1152 \"Zeta\"\nclick 1\nset 1152 \"x\"\nclick 1\n", TRUE,
       "Zeta/x.VFO", false, {}},
      {"a missing folder is refused", OFN_PATHMUSTEXIST, "set 1152 \"missing/x.VFO\"\nanswer ok\nclick 1\nclick 2\n",
       FALSE, "", false, {MB_OK | MB_ICONWARNING}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::clear_message_box_calls();
    // An answer left from the case before would be taken as the starting name, and would make a
    // cancelled case look as if it had chosen a file.
    file_.fill(u'\0');
    queue(c.script);
    OPENFILENAMEW o = ofn(c.flags);
    EXPECT_EQ(GetSaveFileNameW(&o), c.result);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(chosen(), c.path.empty() ? "" : (dir_ / c.path).string());
    // The flag describes a chosen file, so a cancelled case does not look at it.
    if (c.result) EXPECT_EQ((o.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different_extension);
    std::vector<UINT> boxes;
    for (const auto& box : platform::message_box_calls()) boxes.push_back(box.type);
    EXPECT_EQ(boxes, c.boxes);
  }
}

TEST_F(FileDialog, APathTooLongForTheBufferFails) {
  queue("set 1152 \"c.vfo\"\nclick 1\n");
  OPENFILENAMEW o = ofn(0, false);
  // Only the size told to the dialog shrinks; file_ itself keeps its 260 characters.
  o.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // On this failure the first character of the buffer carries a number, not text: a path of 29
  // characters needs 30 with its null.
  EXPECT_EQ(static_cast<size_t>(file_[0]), (dir_ / "c.vfo").string().size() + 1) << "the size needed";
  EXPECT_TRUE(hook_.log.lines.empty()) << "no hook without OFN_ENABLEHOOK";
}

TEST_F(FileDialog, WithoutATemplateTheNameComesFromTheFileGiven) {
  const std::u16string given = platform::os_path(dir_ / "sub" / "inner.vfo");
  std::copy(given.begin(), given.end(), file_.begin());
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kFileDialogName)), u"inner.vfo");
    // The list shows "sub" although lpstrInitialDir names its parent: the folder of the path in
    // lpstrFile wins.
    EXPECT_EQ(script::items(GetDlgItem(d.dialog, kFileDialogList)),
              (std::vector<std::u16string>{u"..", u"inner.vfo"}));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  OPENFILENAMEW o = ofn(0, false);
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no failure";
  EXPECT_EQ(std::u16string(file_.data()), given);

  OPENFILENAMEW bad = ofn(0, false);
  // This record and the next are refused for what they hold, so no script is queued for them.
  bad.lStructSize = 10;
  EXPECT_FALSE(GetOpenFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  OPENFILENAMEW missing = ofn(0);
  // SetUp registers only kHookTemplate for this module, so the next number finds nothing.
  missing.lpTemplateName = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kHookTemplate + 1));
  EXPECT_FALSE(GetOpenFileNameW(&missing));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

// A record used before: a longer name and an extension flag left in it do
// not show through the next answer.
TEST_F(FileDialog, AnAnswerReplacesWhatTheRecordHeldBefore) {
  // The last character stays null, giving a name of 259 characters. The answer has to write its
  // own null, or chosen() would read on into the z's.
  std::fill(file_.begin(), file_.end() - 1, u'z');
  queue("set 1152 \"c.vfo\"\nclick 1\n");
  OPENFILENAMEW o = ofn(0, false);
  o.Flags |= OFN_EXTENSIONDIFFERENT;
  ASSERT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(chosen(), (dir_ / "c.vfo").string());
  EXPECT_EQ(o.Flags & OFN_EXTENSIONDIFFERENT, 0u);
}

// The work area equals the full screen, so no part of it is set aside for a task bar.
TEST(WorkArea, IsTheScreen) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right - work.left, kScreenWidth);
  EXPECT_EQ(work.bottom - work.top, kScreenHeight);
}

}  // namespace
