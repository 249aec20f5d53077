// The overlay form file dialog through uiproc.so's GetFormFileName, scripted
// as a user answers it: where it opens, what it remembers, its checks, the
// form name part of template 108 and the request it fills.
#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"
#include "support/test_printer.h"

#include <common/records/form_file_header.h>
#include <common/records/job_start_records.h>
#include <common/records/record_text.h>

#include <platform/commdlg.h>
#include <platform/help.h>
#include <platform/identity.h>
#include <platform/msgbox.h>
#include <platform/registry.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using GetFormFileNameFn = BOOL (*)(FormFileRequest*);

// The installed printer, the request and the key path in remembered() share this name, so a change
// here keeps the three in step.
constexpr char16_t kPrinter[] = u"Form Printer";
constexpr char16_t kDriver[] = u"test driver";

// The dialog is modal, so a test queues its script first and then calls get_; the script runs
// inside that call. What the script saw is left in opened_in_, caption_ and output_, to be checked
// once get_ has returned.
class FormFileDialog : public testing_support::RootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(testing_support::install_test_printer(kPrinter));
    auto profile = platform::user_profile_dir(platform::effective_user_name());
    ASSERT_TRUE(profile);
    profile_ = *profile;
    // The scripts step into this folder by its name, so it has to exist before a dialog opens.
    fs::create_directories(profile_ / "forms");
    // Tests count the recorded message boxes and rely on their own script answering first, so
    // nothing from an earlier test may be left in either list.
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    // Loaded here rather than at construction, so the printer and the profile folder are already
    // in place. The library has to stay loaded as long as get_ is used, which is why the fixture
    // owns it.
    uiproc_ = std::make_unique<testing_support::Deliverable>("uiproc");
    get_ = uiproc_->get<GetFormFileNameFn>("GetFormFileName");
    ASSERT_TRUE(get_);
  }
  void TearDown() override {
    // A script left over from a failed test would otherwise answer the next test's dialog.
    script::clear_dialog_scripts();
    platform::set_reported_version(0, 0);
  }

  // The value-initialised request starts with an empty path and form name. The pointers refer to
  // string literals and constants, so the request can be returned by value; hOwner stays the
  // caller's.
  FormFileRequest request(DWORD mode, HWND owner = nullptr) {
    FormFileRequest r{};
    r.dwMode = mode;
    r.pszMakerName = u"ARVELON";
    r.pszPrinterName = kPrinter;
    r.pszDriverName = kDriver;
    r.hOwner = owner;
    return r;
  }
  // A text script on the next dialog; the folder it opened in is kept.
  void queue(std::string text) {
    // The text is captured by value because the script runs after queue() has returned.
    script::queue_dialog_script([this, text](const script::ModalDialog& d) {
      // Read before the script runs, since its first steps may already move to another folder.
      opened_in_ = script::text(GetDlgItem(d.dialog, kFileDialogFolder));
      caption_ = d.caption;
      std::string out;
      auto s = script::run_script(d.dialog, text, out);
      EXPECT_TRUE(s) << (s ? "" : s.error().message);
      // Appended, not assigned: output_ gathers the reads of every dialog a test queues this way,
      // while opened_in_ and caption_ hold the latest one.
      output_ += out;
    });
  }
  std::u16string os(const fs::path& p) const { return platform::os_path(p); }
  std::u16string remembered() {
    UniqueHKey key;
    // Maker, driver and printer name follow each other in the path and must match what request()
    // passes.
    const std::u16string path = u"Software\\ARVELON\\" + std::u16string(kDriver) + u"\\" + kPrinter;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return u"<no key>";
    char16_t text[300] = {};
    // The buffer has 600 bytes and 598 are offered, so the last character stays zero and the text
    // ends even if the stored value has no terminator.
    DWORD size = sizeof text - 2;
    // A missing value gives a different marker from a missing key, so a test can also show that no
    // key was created.
    if (RegQueryValueExW(key.get(), u"FormInitialDir", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS)
      return u"<none>";
    return text;
  }
  // Writes a form file that consists of its header alone. Both names are given separately so that
  // a test can leave one empty or make them differ and see which one the dialog takes.
  void write_form(const fs::path& path, const char* ansi, std::u16string_view wide) {
    FormFileHeader h{};
    std::memcpy(h.dwMagic, kFormMagic, 4);
    h.wVersion.set(2);
    h.wHeaderSize.set(224);
    write_ansi_field(h.szFormName, ansi);
    write_wide_field(h.wszFormName, wide);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // when a dialog lists it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&h), sizeof h);
  }

  fs::path profile_;
  std::unique_ptr<testing_support::Deliverable> uiproc_;
  GetFormFileNameFn get_ = nullptr;
  std::u16string opened_in_, caption_;
  std::string output_;
};

TEST_F(FormFileDialog, CreateRemembersTheFolderOfTheChoice) {
  // First use: the profile folder; a name typed into a subfolder.
  queue("set 1152 \"forms\"\nclick 1\nset 1281 \"Invoice\"\nset 1152 \"inv\"\nclick 1\n");
  FormFileRequest r = request(kFormFileCreate);
  ASSERT_TRUE(get_(&r));
  EXPECT_EQ(opened_in_, os(profile_));
  EXPECT_EQ(caption_, u"Create New Overlay Form File");
  // The first click on OK, with "forms" typed, steps into the folder; the second, with "inv",
  // accepts the name, which gains the extension .VFO.
  EXPECT_EQ(std::u16string(r.szFormPath), os(profile_ / "forms" / "inv.VFO"));
  EXPECT_EQ(std::u16string(r.szFormName), u"Invoice");
  EXPECT_EQ(remembered(), os(profile_ / "forms"));

  // Next time it opens there; a cancel returns 0 and keeps the folder.
  queue("set 1152 \"elsewhere\"\nclick 2\n");
  FormFileRequest again = request(kFormFileCreate);
  EXPECT_FALSE(get_(&again));
  EXPECT_EQ(opened_in_, os(profile_ / "forms"));
  // The "elsewhere" typed before the cancel leaves no trace in the registry.
  EXPECT_EQ(remembered(), os(profile_ / "forms"));

  // A path given opens in its own folder; an empty name comes back empty.
  queue("set 1152 \"blank\"\nclick 1\n");
  FormFileRequest named = request(kFormFileCreate);
  const std::u16string start = os(profile_ / "start.VFO");
  // No terminator is copied; the zeroed field from request() supplies it.
  std::copy(start.begin(), start.end(), named.szFormPath);
  // All but the last character become x, so the field holds a properly ended string of full
  // length. Any character the dialog fails to clear then shows in the check over the whole field
  // below.
  std::fill(std::begin(named.szFormName), std::end(named.szFormName) - 1, u'x');
  ASSERT_TRUE(get_(&named));
  // The folder of the given path wins over the remembered one, which is still "forms" at this
  // point.
  EXPECT_EQ(opened_in_, os(profile_));
  EXPECT_EQ(std::u16string(named.szFormName), u"");
  EXPECT_TRUE(std::all_of(std::begin(named.szFormName), std::end(named.szFormName), [](char16_t c) { return !c; }))
      << "nothing of what the field held before stays behind the name";
  EXPECT_EQ(remembered(), os(profile_));

  // A file at the root is remembered in the root itself.
  queue("set 1152 \"/rootform\"\nclick 1\n");
  FormFileRequest at_root = request(kFormFileCreate);
  ASSERT_TRUE(get_(&at_root));
  EXPECT_EQ(std::u16string(at_root.szFormPath), os("/rootform.VFO"));
  // The parent of a file at the root is the separator itself; cutting the path before its last
  // separator would leave an empty text here.
  EXPECT_EQ(remembered(), os("/"));
}

// Picking an existing form to replace keeps the name the user typed for the
// new one: only import shows the picked form's name.
TEST_F(FormFileDialog, CreatePickingAnExistingFormKeepsTheTypedName) {
  write_form(profile_ / "wide.VFO", "", u"Wide Name");
  queue("set 1281 \"Mine\"\nselect 1120 \"wide.VFO\"\nread 1281\nclick 2\n");
  // The script cancels, so the call returns FALSE, yet what it read before that is still in
  // output_.
  FormFileRequest r = request(kFormFileCreate);
  EXPECT_FALSE(get_(&r));
  EXPECT_EQ(output_, "1281: Mine\n");
}

// The dialog offers form files and nothing else.
TEST_F(FormFileDialog, OnlyFormFilesAreOffered) {
  write_form(profile_ / "wide.VFO", "", u"Wide Name");
  std::ofstream(profile_ / "notes.txt") << "x";
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kFileDialogTypeCombo)), u"Form file(*.VFO)");
    std::string out;
    EXPECT_TRUE(script::run_script(d.dialog, "select 1120 \"wide.VFO\"\n", out));
    // notes.txt lies in the same folder as wide.VFO, so the failed selection comes from the
    // file-type filter and not from a wrong folder.
    EXPECT_FALSE(script::run_script(d.dialog, "select 1120 \"notes.txt\"\n", out)) << "not listed";
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  FormFileRequest r = request(1);
  EXPECT_FALSE(get_(&r));
}

TEST_F(FormFileDialog, AnExistingFileAsksAndNoKeepsTheDialog) {
  std::ofstream(profile_ / "old.VFO") << "x";
  // Each answer is queued before the click that raises the question, because the box appears while
  // that click is still being handled.
  queue("set 1152 \"old\"\nanswer no\nclick 1\nset 1152 \"old\"\nanswer yes\nclick 1\n");
  FormFileRequest r = request(kFormFileCreate);
  ASSERT_TRUE(get_(&r));
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 2u) << "asked twice: No kept the dialog open";
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(std::u16string(r.szFormPath), os(profile_ / "old.VFO"));
}

TEST_F(FormFileDialog, ImportShowsTheFormNameAndRefusesAMissingFolder) {
  // The three files cover the choice of name: an empty ANSI name falls back to the wide one, a
  // filled ANSI name wins over the wide one, and junk has no valid header. Junk's 300 bytes exceed
  // the 224 that the valid headers state, so its content and not its length is at fault.
  write_form(profile_ / "forms" / "wide.VFO", "", u"Wide Name");
  write_form(profile_ / "forms" / "ansi.VFO", "Ansi Name", u"ignored");
  std::ofstream(profile_ / "forms" / "junk.VFO") << std::string(300, 'j');
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(d.caption, u"Import Overlay Form File");
    const auto edit = script::state(script::find_control(d.dialog, 1281));
    EXPECT_FALSE(edit.enabled);
    EXPECT_FALSE(script::enabled(script::find_control(d.dialog, 1282)));
    EXPECT_EQ(script::text(script::find_control(d.dialog, 1282)), u"Overlay Name:");
    std::string out;
    // The path into the missing folder raises a message box and leaves the dialog open, hence the
    // final click on Cancel to end it.
    auto s = script::run_script(d.dialog,
                                "select 1120 \"forms\"\nclick 1\nselect 1120 \"wide.VFO\"\nread 1281\n"
                                "select 1120 \"ansi.VFO\"\nread 1281\nselect 1120 \"junk.VFO\"\nread 1281\n"
                                "set 1152 \"nope/x.VFO\"\nanswer ok\nclick 1\nclick 2\n",
                                out);
    EXPECT_TRUE(s) << (s ? "" : s.error().message);
    EXPECT_EQ(out, "1281: Wide Name\n1281: Ansi Name\n1281: Ansi Name\n") << "a file without a header keeps the name";
  });
  FormFileRequest r = request(1);
  EXPECT_FALSE(get_(&r));
  const auto boxes = platform::message_box_calls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"does not exist"), std::u16string::npos);
  EXPECT_EQ(remembered(), u"<no key>") << "nothing chosen, nothing remembered, no key made";
}

TEST_F(FormFileDialog, TheNamePartLinesUpAndHelpsByState) {
  platform::set_reported_version(5, 1);  // the viewer that takes item help
  platform::clear_help_calls();
  std::vector<DWORD> help_ids;
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND edit = script::find_control(d.dialog, 1281);
    HWND combo = GetDlgItem(d.dialog, kFileDialogTypeCombo);
    RECT e{}, c{};
    GetWindowRect(edit, &e);
    GetWindowRect(combo, &c);
    EXPECT_EQ(e.left, c.left);
    EXPECT_EQ(e.right, c.right);
    EXPECT_GT(e.top, c.bottom) << "below the file-type row";
    // Its label spans from the file-type label's left edge to just before the combo box.
    RECT l{}, tl{};
    GetWindowRect(script::find_control(d.dialog, 1282), &l);
    GetWindowRect(GetDlgItem(d.dialog, kFileDialogTypeLabel), &tl);
    EXPECT_EQ(l.left, tl.left);
    // With the combo box at 100 and the file-type label ending at 80, the name label ends at 98;
    // if the file-type label ended at 99, the name label would end there too.
    EXPECT_EQ(l.right, std::max(tl.right, c.left - 2));
    // 31 characters at most.
    EXPECT_TRUE(script::type_text(edit, std::u16string(40, u'n')));
    EXPECT_EQ(script::text(edit).size(), 31u);
    EXPECT_TRUE(script::help(edit));
    testing_support::write_snapshot(d.dialog, "form_file_dialog_create");
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  FormFileRequest r = request(kFormFileCreate);
  EXPECT_FALSE(get_(&r));
  // Each help call carries pairs of control and topic; flattening them checks the topics and their
  // number, whichever control they belong to.
  for (const auto& call : platform::help_calls())
    for (const auto& [control, id] : call.ids) help_ids.push_back(id);
  EXPECT_EQ(help_ids, (std::vector<DWORD>{4180, 4180}));

  // On import the name only shows: its help says so. A disabled field takes
  // no keys; its help comes from a right click, which its dialog hears.
  platform::clear_help_calls();
  // The list is filled by appending, so the topics of the create dialog must go before the import
  // dialog is checked.
  help_ids.clear();
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    HWND edit = script::find_control(d.dialog, 1281);
    // The message goes to the parent, with the edit field's handle as the window that was clicked.
    SendMessageW(GetParent(edit), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), 0);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  FormFileRequest import = request(1);
  EXPECT_FALSE(get_(&import));
  for (const auto& call : platform::help_calls())
    for (const auto& [control, id] : call.ids) help_ids.push_back(id);
  EXPECT_EQ(help_ids, (std::vector<DWORD>{4170, 4170}));
}

// Opened for a window, the dialog is that window's: centred over it.
TEST_F(FormFileDialog, WithAnOwnerItIsOwnedAndCentredOverIt) {
  HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 40, 30, 500, 400, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owner);
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(GetWindow(d.dialog, GW_OWNER), owner);
    RECT r{};
    GetWindowRect(d.dialog, &r);
    // The sum of two opposite edges is twice the centre, which avoids halving. The owner spans 40
    // to 540, sum 580; a dialog 401 wide placed at 90 ends at 491, sum 581, so a difference of 1
    // is just rounding.
    EXPECT_LE(std::abs((r.left + r.right) - (40 + 540)), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) - (30 + 430)), 1);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  FormFileRequest r = request(kFormFileCreate, owner);
  EXPECT_FALSE(get_(&r));
  DestroyWindow(owner);
}

TEST_F(FormFileDialog, WithoutAnOwnerItIsCentredAndInFront) {
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    RECT r{};
    GetWindowRect(d.dialog, &r);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The reference is the work area, which leaves out the taskbar, and not the full screen.
    EXPECT_LE(std::abs((r.left + r.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) - (work.top + work.bottom)), 1);
    EXPECT_EQ(GetWindowLongPtrW(d.dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "topmost only until shown";
    EXPECT_EQ(GetActiveWindow(), d.dialog);
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  FormFileRequest r = request(kFormFileCreate);
  EXPECT_FALSE(get_(&r));
  // No script is queued for the null request, as no dialog is expected to open.
  EXPECT_FALSE(get_(nullptr));
  // A path that does not end within its field counts as none.
  queue("click 2\n");
  FormFileRequest unended = request(kFormFileCreate);
  // Unlike the name field filled in the first test, this one has no zero at its end, so reading it
  // as a string would run past the field.
  std::fill(std::begin(unended.szFormPath), std::end(unended.szFormPath), u'a');
  EXPECT_FALSE(get_(&unended));
  // The earlier dialog here was cancelled and nothing is remembered, so the profile folder is what
  // remains when the path is ignored.
  EXPECT_EQ(opened_in_, os(profile_));
}

}  // namespace
