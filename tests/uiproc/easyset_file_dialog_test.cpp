// Favourite files through the favourite edit dialog's two actions, the
// system's open and save dialogs answered by a scripted user with template
// 169 of the real dialogres: the checks an import passes before the open
// dialog closes, the export's file and its retries, and a favourite carried
// from one printer to another.
#include "control_ids.h"
#include "favourite_file_text.h"
#include "sheet_printer_fixture.h"
#include "support/snapshot_file.h"

#include <easyset_ctrl.h>
#include <easyset_file_dialog.h>
#include <easyset_store.h>
#include <setting_data.h>

#include <common/records/record_text.h>

#include <platform/commdlg.h>
#include <platform/controls.h>
#include <platform/help.h>
#include <platform/memory.h>
#include <platform/msgbox.h>
#include <platform/root.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace script = platform::script;
using testing_support::PresetFile;

// The two names differ by the ending " Mono". On the colour driver a file whose model has that
// ending is refused, while the mono driver takes files of either name.
constexpr char16_t kColourDriver[] = u"ARVELON tarvin 6275 PS";
constexpr char16_t kMonoDriver[] = u"ARVELON tarvin 6275 PS Mono";

// A unique_ptr skips its deleter when it holds null, so a UniqueNode can take the result of a
// refused or cancelled import without a special case.
struct FreeNode {
  void operator()(EasySetNode* node) const { EasySet_FreeNode(node); }
};
using UniqueNode = std::unique_ptr<EasySetNode, FreeNode>;

// A favourite file of this driver in the model's language.
PresetFile favourite(std::string name) {
  // An import refuses a file with an empty language, which is what PresetFile starts with, so one
  // is filled in here. Model, system and version keep values the colour driver accepts without a
  // question.
  PresetFile f;
  f.name = std::move(name);
  f.comment = "A comment";
  f.language = "EN-US";
  return f;
}

// Binary mode keeps the byte order mark and the CR LF pairs as they are on disk. A file that
// cannot be opened gives an empty string, so a missing export shows up as a failed comparison.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Plays the edit dialog that owns the file dialogs: an import compares the name with the rows of
// this owner's list 1907. A test queues its script first and then calls import or export, because
// that call returns only after the file dialog has closed.
class EasySetFileDialog : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    // SetUp calls driver() rather than a constructor, where the override of a derived fixture
    // would not be reached. The macro is needed because a fatal failure inside a helper leaves the
    // helper alone, not its caller.
    ASSERT_NO_FATAL_FAILURE(open_printer(driver()));
    folder_ = root_.path() / "favourites";
    fs::create_directories(folder_);
    // Queued scripts and recorded messages live outside the fixture. A script left by an earlier
    // test would answer this test's first dialog, and old messages would spoil the counts.
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    // The edit dialog: its title and its list 1907 of entries.
    edit_ = CreateWindowExW(0, u"Static", u"Edit Favorites", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(edit_);
    // For a child window the menu parameter carries the control id, here 1907. Without LBS_SORT
    // the rows stay in the order in which they are added.
    list_ = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, edit_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_EDIT_EASY_LIST)), nullptr, nullptr);
    ASSERT_TRUE(list_);
  }
  void TearDown() override {
    script::clear_dialog_scripts();
    // Destroying the popup destroys its child list as well. This comes before the fixture's
    // members go, so the item data in the list does not outlive the entries it points to. The
    // handle is null when SetUp stopped early.
    if (edit_) DestroyWindow(edit_);
    SheetPrinterTest::TearDown();
  }
  virtual const char16_t* driver() { return kColourDriver; }

  // A row of list 1907, private or shared.
  void add_entry(std::u16string_view name, bool is_private) {
    SettingHeader h{};
    std::memcpy(h.magic, kSettingMagic, 4);
    h.nVersion.set(1);
    write_wide_field(h.szName, name);
    EasySetNode* node = EasySet_AllocNode(h, std::u16string_view(u"[OEMDEV]"));
    node->bPrivate = is_private ? 1 : 0;
    entries_.push_back(std::make_unique<EasySetEditEntry>());
    entries_.back()->pNode = node;
    // A string_view need not end in a null character, which LB_ADDSTRING relies on, so the name is
    // copied into a string first.
    const std::u16string text(name);
    const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The row holds a plain pointer to the entry. Each entry has its own heap block, so its
    // address stays the same when entries_ grows with later rows.
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entries_.back().get()));
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // Typing the folder into field 1152 and clicking OK opens that folder instead of closing the
  // dialog. The script lines that follow can then name files without a path.
  std::string path_script() { return "set 1152 \"" + platform::to_utf8(platform::os_path(folder_)) + "\"\nclick 1\n"; }

  // Runs the script on the next file dialog (after opening the folder).
  void queue(const std::string& text) {
    // The text is captured by value because the lambda runs later, when the dialog opens and queue
    // has already returned. Each queued script serves one dialog, so an export that asks twice
    // needs two, and both open the folder again.
    script::queue_dialog_script([this, text](const script::ModalDialog& d) {
      caption_ = d.caption;
      std::string out;
      auto s = script::run_script(d.dialog, path_script() + text, out);
      EXPECT_TRUE(s) << (s ? "" : s.error().message);
    });
  }
  // The added fields sit in a child dialog of the file dialog, where GetDlgItem on the outer
  // window would not find them. Hence the search through find_control.
  std::u16string field(HWND dialog, int id) { return script::text(script::find_control(dialog, id)); }

  std::vector<std::u16string> shown() {
    std::vector<std::u16string> out;
    for (const auto& call : platform::message_box_calls()) out.push_back(call.text);
    return out;
  }

  // The caller owns the node. Null stands for a cancelled dialog, which is also how a refused file
  // ends, since the refusal leaves the dialog open until the script cancels it.
  UniqueNode import() { return UniqueNode(EasySetFile_Import(edit_, printer_.get(), u"Sheet Printer")); }

  fs::path folder_;
  HWND edit_ = nullptr;
  HWND list_ = nullptr;
  std::vector<std::unique_ptr<EasySetEditEntry>> entries_;  // each owns its node
  std::u16string caption_;
};

// Overriding the driver name is enough: the inherited SetUp asks for it when it opens the printer,
// so the same helpers run against the mono driver.
class EasySetFileDialogMono : public EasySetFileDialog {
 protected:
  const char16_t* driver() override { return kMonoDriver; }
};

// A favourite with settings of its own, as the edit dialog holds it.
UniqueNode made_favourite(HANDLE printer) {
  // The record is freed when this function returns, so the favourite must carry the settings in
  // its own body. The export test later compares that body with the file.
  auto record = std::make_unique<OEMDEV>(default_oemdev());
  record->nDuplex = 3;
  record->nOrientation = 2;
  record->bStaple = 1;
  record->nCopies = 7;
  return UniqueNode(EasySet_CreateFromSettings(u"Carried", u"Both ways", nullptr, FALSE, FALSE, 0, printer,
                                               u"Sheet Printer", record.get(), nullptr));
}

// What an import of a file does: refused with a message (the dialog staying
// open, cancelled after), or accepted under a name.
struct ImportCase {
  const char* name;
  PresetFile file;
  std::string before;   // script lines after the file is selected, before OK
  std::u16string shown;  // a piece of the one message shown; empty: none
  std::string accepted;  // the favourite's name; empty: refused
};

class ImportRunner : public EasySetFileDialog {
 public:
  // Runs each case as its own import: write the file, queue the clicks, import, then compare the
  // messages and the node. A failed ASSERT returns from here and skips the remaining cases.
  void run(const std::vector<ImportCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const ImportCase& c = cases[i];
      SCOPED_TRACE(c.name);
      platform::clear_message_box_calls();
      const std::string file = "case" + std::to_string(i) + ".VSF";
      write(file, c.file.text());
      const bool refused = c.accepted.empty();
      // For case 0 this gives: select "case0.VSF", click OK. The lines of before come after the
      // selection, since selecting a file fills the name and comment and would overwrite typed
      // text. A refused case also clicks Cancel, because its dialog is still open.
      queue("select 1120 \"" + file + "\"\n" + c.before + "click 1\n" + (refused ? "click 2\n" : ""));
      UniqueNode node = import();
      const auto messages = shown();
      if (c.shown.empty()) {
        // The text after << is evaluated only when the check fails, that is when there is a
        // message, so front() is not called on an empty vector.
        EXPECT_TRUE(messages.empty()) << platform::to_utf8(messages.front());
      } else {
        // This must be an ASSERT: the next lines read element 0, which does not exist when no
        // message was shown.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.shown), std::u16string::npos) << platform::to_utf8(messages[0]);
        EXPECT_EQ(platform::message_box_calls()[0].caption, u"Import Favorite");
      }
      if (refused) {
        EXPECT_FALSE(node);
        continue;
      }
      ASSERT_TRUE(node);
      EXPECT_EQ(platform::to_utf8(read_wide_field(node->header.szName)), c.accepted);
      // Whatever the file says, an imported favourite belongs to the user and is not the default
      // one.
      EXPECT_EQ(node->bPrivate, 1u);
      EXPECT_EQ(node->bDefault, 0u);
    }
  }
};

// One message covers unreadable content, a wrong format number and a foreign language alike, so
// these cases can be told apart by their trace name but not by their text.
constexpr char16_t kNotFavourite[] = u"not a favorite file";

TEST_F(ImportRunner, EachCheckOfAnImport) {
  // One row of each kind shows that the name check looks at bPrivate: typing "Mine" is refused,
  // while typing "Shared one" is accepted.
  add_entry(u"Mine", true);
  add_entry(u"Shared one", false);
  // The file is taken by value, so each case changes its own copy and plain stays as it is for the
  // next row.
  const auto with = [](PresetFile f, auto&& change) {
    change(f);
    return f;
  };
  PresetFile plain = favourite("From file");
  // In the row with 40 characters a valid name is typed after the selection and the file is still
  // refused, so the file's own name is what counts. An answer line has to precede the click,
  // because the question appears during it. The row answered with Yes must stay last, as its
  // message is examined after the loop.
  run({
      {"a sound file", plain, "", u"", "From file"},
      {"a language differing in case", with(plain, [](PresetFile& f) { f.language = "en-us"; }), "", u"",
       "From file"},
      {"another language", with(plain, [](PresetFile& f) { f.language = "JA"; }), "", kNotFavourite, ""},
      {"no language", with(plain, [](PresetFile& f) { f.language = ""; }), "", kNotFavourite, ""},
      {"versionnum 2", with(plain, [](PresetFile& f) { f.versionnum = "2"; }), "", kNotFavourite, ""},
      {"a 40-character name", with(plain, [](PresetFile& f) { f.name = std::string(40, 'n'); }),
       "set 1901 \"Typed\"\n", kNotFavourite, ""},
      {"a body value out of range", with(plain, [](PresetFile& f) { f.changes = {{"nDuplex", "70000"}}; }), "",
       kNotFavourite, ""},
      {"a list above 999", with(plain, [](PresetFile& f) { f.tail = "[Overlay]\r\nFormListNum=1000\r\n"; }), "",
       kNotFavourite, ""},
      {"no [OEMDEV]", with(plain, [](PresetFile& f) { f.with_oemdev = false; }), "", kNotFavourite, ""},
      // Settings no ticket can be made of are named, not imported: a key
      // the file lacks reads as 0.
      {"no horizontal resolution", with(plain, [](PresetFile& f) { f.changes = {{"nResoH", ""}}; }), "",
       u"cannot print with (nResoH 0)", ""},
      {"a negative vertical resolution", with(plain, [](PresetFile& f) { f.changes = {{"nResoV", "-600"}}; }), "",
       u"cannot print with (nResoV -600)", ""},
      {"a control character in the watermark",
       with(plain, [](PresetFile& f) { f.changes = {{"WmkInfo.szWmkStr", "\"Bad\x01Text\""}}; }), "",
       u"cannot print with (WmkInfo.szWmkStr \"Bad\\x01Text\")", ""},
      {"a control character in a shared watermark",
       with(plain, [](PresetFile& f) { f.tail = "[Watermark_Public]\r\nWMInfoCnt=1\r\nWMInfo1.szWmkTitle=\"T\x03\"\r\n"; }),
       "", u"cannot print with (watermark szWmkTitle \"T\\x03\")", ""},
      {"the mono driver's file on the colour driver",
       with(plain, [](PresetFile& f) { f.model = "ARVELON tarvin 6275 PS Mono"; }), "",
       u"another driver (ARVELON tarvin 6275 PS Mono, not ARVELON tarvin 6275 PS)", ""},
      {"another system", with(plain, [](PresetFile& f) { f.system = "Windows NT x86"; }), "",
       u"another system (Windows NT x86, not Windows NT x64)", ""},
      {"an empty name", plain, "set 1901 \"\"\n", u"Enter a name", ""},
      {"a private favourite's name typed", plain, "set 1901 \"Mine\"\n", u"private favorite with this name", ""},
      {"a shared favourite's name typed", plain, "set 1901 \"Shared one\"\n", u"", "Shared one"},
      {"another version, No", with(plain, [](PresetFile& f) { f.version = "1.2.7"; }), "answer no\n",
       u"version 1.2.7 (this is 1.2.6)", ""},
      {"another version, Yes", with(plain, [](PresetFile& f) { f.version = "1.2.7"; }), "answer yes\n",
       u"version 1.2.7 (this is 1.2.6)", "From file"},
  });
  // The version question is a Yes/No with No as its default.
  ASSERT_EQ(platform::message_box_calls().size(), 1u);
  // run clears the messages before each case, so the one left here belongs to the last row.
  // Comparing the masked value with both flags fails if either is missing; testing for nonzero
  // would accept one of them.
  EXPECT_EQ(platform::message_box_calls()[0].type & (MB_YESNO | MB_DEFBUTTON2), UINT{MB_YESNO | MB_DEFBUTTON2});
}

TEST_F(EasySetFileDialog, SelectingAFileShowsItsNameOrEmptiesTheFields) {
  write("good.VSF", favourite("Good one").text());
  write("junk.VSF", "hello\r\n");
  // This script is written out rather than queued through the helper because the fields are read
  // between steps of a single open dialog. Capturing by reference works since the lambda runs
  // inside the import call below, while these locals exist.
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    std::string out;
    ASSERT_TRUE(script::run_script(d.dialog, path_script() + "select 1120 \"good.VSF\"\n", out));
    EXPECT_EQ(field(d.dialog, IDC_SAVE_EASY_NAME), u"Good one");
    EXPECT_EQ(field(d.dialog, IDC_SAVE_EASY_COMMENT), u"A comment");
    // The junk file is selected straight after the good one, so empty fields mean the earlier
    // texts were removed and not merely never set.
    ASSERT_TRUE(script::run_script(d.dialog, "select 1120 \"junk.VSF\"\n", out));
    EXPECT_EQ(field(d.dialog, IDC_SAVE_EASY_NAME), u"");
    EXPECT_EQ(field(d.dialog, IDC_SAVE_EASY_COMMENT), u"");
    ASSERT_TRUE(script::run_script(d.dialog, "click 1\n", out));
    EXPECT_EQ(platform::message_box_calls().size(), 1u);
    // A name typed without its extension is found with it.
    HWND hook = GetParent(script::find_control(d.dialog, IDC_SAVE_EASY_NAME));
    char16_t path[260] = {};
    // The name is typed but OK is not clicked, so the path has to be worked out from the edit
    // field's text: "good" becomes good.VSF in the open folder.
    ASSERT_TRUE(script::run_script(d.dialog, "set 1152 \"good\"\n", out));
    EXPECT_TRUE(EasyFileDlg_GetPath(hook, nullptr, path));
    EXPECT_EQ(std::u16string(path), platform::os_path(folder_ / "good.VSF"));
    // Neither "none" nor "none.VSF" exists in the folder, so there is no path to give.
    ASSERT_TRUE(script::run_script(d.dialog, "set 1152 \"none\"\n", out));
    EXPECT_FALSE(EasyFileDlg_GetPath(hook, nullptr, path));
    // The name takes 30 characters, the comment 255.
    EXPECT_TRUE(script::type_text(script::find_control(d.dialog, IDC_SAVE_EASY_NAME), std::u16string(40, u'n')));
    EXPECT_EQ(field(d.dialog, IDC_SAVE_EASY_NAME).size(), 30u);
    testing_support::write_snapshot(d.dialog, "easyset_import_dialog");
    ASSERT_TRUE(script::run_script(d.dialog, "click 2\n", out));
  });
  EXPECT_FALSE(import());
  // at(0) throws when no message was recorded, which fails the test instead of reading past an
  // empty vector.
  EXPECT_NE(shown().at(0).find(kNotFavourite), std::u16string::npos);
}

TEST_F(EasySetFileDialog, ANameTypedWithoutItsExtensionIsImported) {
  write("typed.VSF", favourite("Typed file").text());
  // The file holds "Typed file" and "A comment". The result must carry "Kept" and "Note", so the
  // dialog's fields win over the file's texts.
  queue("set 1152 \"typed\"\nset 1901 \"Kept\"\nset 1906 \"Note\"\nclick 1\n");
  UniqueNode node = import();
  ASSERT_TRUE(node);
  EXPECT_EQ(read_wide_field(node->header.szName), u"Kept");
  EXPECT_EQ(read_wide_field(node->header.szComment), u"Note");
  EXPECT_EQ(caption_, u"Import Favorite");
}

// Help by the fields' state: import while they can be typed into, export
// while they are read-only.
TEST_F(EasySetFileDialog, HelpFollowsTheKindOfDialog) {
  platform::set_reported_version(5, 1);  // the viewer that takes item help
  platform::clear_help_calls();
  // Asks for help on two controls and then cancels. The cancel is what lets the import or export
  // call return, and why both give nothing.
  const auto help_on = [](const script::ModalDialog& d, int first, int second) {
    EXPECT_TRUE(script::help(script::find_control(d.dialog, first)));
    EXPECT_TRUE(script::help(script::find_control(d.dialog, second)));
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  };
  script::queue_dialog_script(
      [&](const script::ModalDialog& d) { help_on(d, IDC_SAVE_EASY_NAME, IDC_SAVE_EASY_COMMENT); });
  EXPECT_FALSE(import());
  UniqueNode node = made_favourite(printer_.get());
  ASSERT_TRUE(node);
  script::queue_dialog_script(
      [&](const script::ModalDialog& d) { help_on(d, IDC_SAVE_EASY_NAME_LABEL, IDC_SAVE_EASY_COMMENT_LABEL); });
  EXPECT_FALSE(EasySetFile_Export(edit_, printer_.get(), u"Sheet Printer", node.get()));
  platform::set_reported_version(0, 0);
  std::vector<DWORD> ids;
  // Two dialogs with two help requests each make four calls, and two table entries are picked from
  // each, hence eight ids. Import maps 1901 and 1905 to 9930 and 9935, export to 9940 and 9945.
  for (const auto& call : platform::help_calls())
    for (const auto& [control, id] : call.ids)
      if (control == static_cast<DWORD>(IDC_SAVE_EASY_NAME) ||
          control == static_cast<DWORD>(IDC_SAVE_EASY_COMMENT_LABEL))
        ids.push_back(id);
  // Each call hands the whole table: 1901 and 1905 of the import's two
  // calls, then of the export's.
  EXPECT_EQ(ids, (std::vector<DWORD>{9930, 9935, 9930, 9935, 9940, 9945, 9940, 9945}));
}

TEST_F(EasySetFileDialog, WithoutAnOwnerItComesToTheFront) {
  EasyFileRequest request{};
  request.bImport = TRUE;
  request.hPrinter = printer_.get();
  // The whole array is filled, so no null character ends the path. The dialog must treat this as
  // having no starting path and show an empty name, instead of reading beyond the array.
  std::fill(std::begin(request.szPath), std::end(request.szPath), u'a');  // no end: no path
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    EXPECT_EQ(GetActiveWindow(), d.dialog);
    // The dialog has to be in front when it opens, yet it must not keep the topmost style, which
    // would hold it above other programs' windows.
    EXPECT_EQ(GetWindowLongPtrW(d.dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(script::text(GetDlgItem(d.dialog, kFileDialogName)), u"");
    EXPECT_TRUE(script::click(d.dialog, IDCANCEL));
  });
  EXPECT_FALSE(EasyFileDlg_Run(&request));
  EXPECT_FALSE(EasyFileDlg_Run(nullptr));
}

TEST_F(EasySetFileDialogMono, TheColourDriversFilesAreTakenToo) {
  write("colour.VSF", favourite("Colour").text());
  PresetFile mono = favourite("Mono");
  mono.model = "ARVELON tarvin 6275 PS Mono";
  write("mono.VSF", mono.text());
  // The first file carries the colour driver's model, the second the mono one. Neither import may
  // show a message, and the check at the end covers both because nothing clears the list in
  // between.
  queue("select 1120 \"colour.VSF\"\nclick 1\n");
  EXPECT_TRUE(import());
  queue("select 1120 \"mono.VSF\"\nclick 1\n");
  EXPECT_TRUE(import());
  EXPECT_TRUE(shown().empty());
}

TEST_F(EasySetFileDialog, AnExportWritesTheFavouritesText) {
  UniqueNode node = made_favourite(printer_.get());
  ASSERT_TRUE(node);
  // The layout and the read-only styles can be checked only while the dialog is up, so the checks
  // are part of the script that also completes the export.
  script::queue_dialog_script([&](const script::ModalDialog& d) {
    caption_ = d.caption;
    HWND name = script::find_control(d.dialog, IDC_SAVE_EASY_NAME);
    EXPECT_EQ(script::text(name), u"Carried");
    EXPECT_EQ(field(d.dialog, IDC_SAVE_EASY_COMMENT), u"Both ways");
    EXPECT_NE(GetWindowLongPtrW(name, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(GetWindowLongPtrW(script::find_control(d.dialog, IDC_SAVE_EASY_COMMENT), GWL_STYLE) & ES_READONLY, 0);
    // The name row lines up with the file-type row.
    RECT n{}, box{}, label{}, type_label{};
    // GetWindowRect gives screen coordinates, which allows comparing fields of the child dialog
    // with controls of the outer one although their parents differ.
    GetWindowRect(name, &n);
    GetWindowRect(GetDlgItem(d.dialog, kFileDialogTypeCombo), &box);
    GetWindowRect(script::find_control(d.dialog, IDC_SAVE_EASY_NAME_LABEL), &label);
    GetWindowRect(GetDlgItem(d.dialog, kFileDialogTypeLabel), &type_label);
    EXPECT_EQ(n.right, box.right);
    EXPECT_EQ(label.left, type_label.left);
    EXPECT_GT(n.top, box.bottom);
    testing_support::write_snapshot(d.dialog, "easyset_export_dialog");
    std::string out;
    // The name is typed without an extension, and the file is expected as out.VSF, so the export
    // has to add it.
    EXPECT_TRUE(script::run_script(d.dialog, path_script() + "set 1152 \"out\"\nclick 1\n", out));
  });
  ASSERT_TRUE(EasySetFile_Export(edit_, printer_.get(), u"Sheet Printer", node.get()));
  EXPECT_EQ(caption_, u"Export Favorite");
  const std::string text = read_file(folder_ / "out.VSF");
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
  // starts with these bytes: the UTF-8 byte order mark and then the first section.
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF[DriverInfo]\r\n", 0), 0u);
  for (const char* line : {"model=\"ARVELON tarvin 6275 PS\"\r\n", "version=\"1.2.6\"\r\n", "versionnum=1\r\n",
                           "system=\"Windows NT x64\"\r\n", "language=\"EN-US\"\r\n", "[EasySetName]\r\n",
                           "name=\"Carried\"\r\n", "comment=\"Both ways\"\r\n", "[OEMDEV]\r\n", "nDuplex=3\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The file is the favourite's text.
  UniqueSettingDoc doc(SetDoc_LoadFile(platform::os_path(folder_ / "out.VSF").c_str()));
  ASSERT_TRUE(doc.get());
  DWORD bytes = 0;
  const LPWSTR written = SetDoc_ToText(doc.get(), &bytes);
  ASSERT_TRUE(written);
  // Both sizes are in bytes and the text is UTF-16, so each is halved to get characters. Loading
  // the file and writing it out again must give the favourite's body exactly.
  EXPECT_EQ(std::u16string_view(written, bytes / 2),
            std::u16string_view(node->body, node->header.dwBodySize.get() / 2));
  // The text belongs to the caller. The comparison above is an EXPECT, so a mismatch still reaches
  // this release.
  GlobalFree(static_cast<HGLOBAL>(written));
}

TEST_F(EasySetFileDialog, AnExportThatCannotBeWrittenAsksAgain) {
  UniqueNode node = made_favourite(printer_.get());
  ASSERT_TRUE(node);
  std::ofstream(folder_ / "old.VSF") << "old";
  // No folder "missing": 243 and the dialog again; an existing file asks
  // first (No keeps the dialog); Cancel ends.
  queue("set 1152 \"missing/out\"\nclick 1\n");
  // One export call uses both scripts: the first dialog closes with a path that cannot be written,
  // and the second opens because of that. Without the second script the reopened dialog would have
  // no answers.
  queue("set 1152 \"old\"\nanswer no\nclick 1\nclick 2\n");
  EXPECT_FALSE(EasySetFile_Export(edit_, printer_.get(), u"Sheet Printer", node.get()));
  const auto messages = platform::message_box_calls();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].text.find(u"could not be exported"), std::u16string::npos);
  EXPECT_EQ(messages[0].caption, u"Edit Favorites");
  EXPECT_NE(messages[1].text.find(u"already exists"), std::u16string::npos);
  EXPECT_EQ(read_file(folder_ / "old.VSF"), "old");
  // A failed export must not create the missing folder on its way.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));

  // Yes replaces the file whole.
  queue("set 1152 \"old\"\nanswer yes\nclick 1\n");
  ASSERT_TRUE(EasySetFile_Export(edit_, printer_.get(), u"Sheet Printer", node.get()));
  // The old content was "old", so a file starting with the mark and the first section was
  // rewritten from its beginning and not appended to.
  EXPECT_EQ(read_file(folder_ / "old.VSF").rfind("\xEF\xBB\xBF[DriverInfo]", 0), 0u);
}

TEST_F(EasySetFileDialog, AFavouriteCarriedToAnotherPrinterGivesItsSettings) {
  UniqueNode node = made_favourite(printer_.get());
  ASSERT_TRUE(node);
  queue("set 1152 \"carried\"\nclick 1\n");
  ASSERT_TRUE(EasySetFile_Export(edit_, printer_.get(), u"Sheet Printer", node.get()));

  ASSERT_NO_FATAL_FAILURE(testing_support::add_test_printer(u"Second Printer", kColourDriver));
  UniquePrinter second;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Second Printer", second.put(), &all));
  queue("select 1120 \"carried.VSF\"\nclick 1\n");
  UniqueNode imported(EasySetFile_Import(edit_, second.get(), u"Second Printer"));
  ASSERT_TRUE(imported);
  EXPECT_EQ(read_wide_field(imported->header.szName), u"Carried");

  // Applied with every recall item, both give the same record.
  auto from_first = std::make_unique<OEMDEV>(default_oemdev());
  auto from_second = std::make_unique<OEMDEV>(default_oemdev());
  // byRestore selects which items are applied to a record. With every item set to 1 in both
  // headers, a difference between the two results can come only from the bodies.
  std::fill(std::begin(node->header.byRestore), std::end(node->header.byRestore), BYTE{1});
  std::fill(std::begin(imported->header.byRestore), std::end(imported->header.byRestore), BYTE{1});
  ASSERT_TRUE(EasySet_ParseInto(nullptr, node.get(), from_first.get()));
  ASSERT_TRUE(EasySet_ParseInto(nullptr, imported.get(), from_second.get()));
  EXPECT_EQ(std::memcmp(from_first.get(), from_second.get(), sizeof(OEMDEV)), 0);
  // Equal records alone would also result if neither favourite had been applied, so the carried
  // values are checked by number.
  EXPECT_EQ(from_second->nDuplex, 3);
  EXPECT_EQ(from_second->nCopies, 7);
  EXPECT_EQ(from_second->bStaple, 1);
}

}  // namespace
