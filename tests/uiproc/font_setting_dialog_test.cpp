// The font settings dialog (121) and the font-download module it reads.
// The module stand-in (tests/support/fake_xlfontmod) fills the process-wide
// table through the real loader; the dialog runs from the real uiproc.so on
// a document sheet of the platform's driver sheet host, whose own TrueType
// and download items follow the choices.
#include "support/snapshot_file.h"
#include "document_sheet_fixture.h"
#include "page_state.h"

#include "core_items.h"
#include "font_download_module.h"
#include "font_substitution.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/compstui.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/loader.h>
#include <platform/script.h>
#include <platform/snapshot.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

using SetFn = void (*)(uint16_t, uint16_t, int);
using CallsFn = int (*)();

std::u16string path_of(const char* file) { return platform::to_utf16(std::string(file)); }

std::vector<std::u16string> table_names() {
  std::vector<std::u16string> names;
  for (const DownloadFontEntry& e : DownloadFontTable()) {
    if (e.szName[0] == u'\0') break;
    names.emplace_back(e.szName);
  }
  return names;
}

class FontDownloadTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept loaded: what the test sets lasts while the table loads and frees it.
    module_ = UniqueHModule(LoadLibraryW(path_of(FAKE_XLFONTMOD).c_str()));
    ASSERT_TRUE(module_.get());
    set_ = GetProcAddressAs<SetFn>(module_.get(), "FakeXLFont_Set");
    count_calls_ = GetProcAddressAs<CallsFn>(module_.get(), "FakeXLFont_CountCalls");
    ASSERT_TRUE(set_ && count_calls_);
    DownloadFontTable().fill(DownloadFontEntry{});
  }
  void TearDown() override { DownloadFontTable().fill(DownloadFontEntry{}); }
  bool fill() { return FillDownloadFontTable(path_of(FAKE_XLFONTMOD)); }

  UniqueHModule module_;
  SetFn set_ = nullptr;
  CallsFn count_calls_ = nullptr;
};

// 80 fonts give the table's 50, counted once; a later module of 3 ends the
// list after its third, whatever the earlier one left.
TEST_F(FontDownloadTable, TakesAtMostFiftyAndEndsAfterTheModulesFonts) {
  set_(80, 0, -1);
  ASSERT_TRUE(fill());
  EXPECT_EQ(count_calls_(), 1);
  ASSERT_EQ(table_names().size(), 50u);
  EXPECT_EQ(table_names()[49], u"Font 50");
  EXPECT_EQ(DownloadFontTable()[49].byIndex, 59);
  set_(3, 3, -1);
  ASSERT_TRUE(fill());
  EXPECT_EQ(table_names(), (std::vector<std::u16string>{u"Font 01", u"Font 02", u"Font 03"}));
  EXPECT_EQ(DownloadFontTable()[0].byIndex, 10);
}

// Below 50 the count is asked again and the second answer counts, held to
// the table too.
TEST_F(FontDownloadTable, SecondCountIsUsedAndHeldToTheTable) {
  const struct {
    uint16_t first, second;
    size_t fonts;
  } rows[] = {{10, 4, 4}, {10, 70, 50}, {0, 2, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.second);
    set_(r.first, r.second, -1);
    ASSERT_TRUE(fill());
    EXPECT_EQ(count_calls_(), 2);
    EXPECT_EQ(table_names().size(), r.fonts);
  }
}

// A name that fills its whole buffer ends within it.
TEST_F(FontDownloadTable, NameFillingItsBufferEndsWithinIt) {
  set_(2, 2, 1);
  ASSERT_TRUE(fill());
  const auto names = table_names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].size(), kDownloadFontNameChars - 1);
  EXPECT_EQ(names[1].substr(0, 7), u"Font 02");
}

// No module, or one without all four entry points (none of them called):
// the table stays as it was.
TEST_F(FontDownloadTable, AbsentOrIncompleteModuleLeavesTheTable) {
  set_(3, 3, -1);
  ASSERT_TRUE(fill());
  UniqueHModule incomplete(LoadLibraryW(path_of(FAKE_XLFONTMOD_NOTERM).c_str()));
  ASSERT_TRUE(incomplete.get());
  GetProcAddressAs<SetFn>(incomplete.get(), "FakeXLFont_Set")(5, 5, -1);
  EXPECT_FALSE(FillDownloadFontTable(u"/nonexistent/@*Sub*(XLFONTMOD).so"));
  EXPECT_FALSE(FillDownloadFontTable(path_of(FAKE_XLFONTMOD_NOTERM)));
  EXPECT_EQ(GetProcAddressAs<CallsFn>(incomplete.get(), "FakeXLFont_InitCalls")(), 0);
  EXPECT_EQ(table_names().size(), 3u);
}

// The pairs keep a terminator and cut on a character boundary; the sum
// counts all 32 bytes as unsigned; a stored count past the table reads as
// the table's 27.
TEST(FontSubstitution, NamesEndWithinTheirFieldsOnACharacterBoundary) {
  const struct {
    const char* name;
    UINT code_page;
    std::u16string truetype;
    size_t bytes;
    uint32_t sum;
  } rows[] = {
      {"short", 1252, u"Arial", 5, 489},
      {"unsigned bytes", 1252, u"\u00e9", 1, 0xE9},
      {"40 letters", 1252, std::u16string(40, u'a'), 31, 31 * 97},
      {"double-byte at the cut", 932, std::u16string(16, u'\u3042'), 30, 15 * (0x82 + 0xA0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    platform::set_ansi_code_page(r.code_page);
    OEMDEV d{};
    std::memset(d.SubTTFontName[3], 'x', sizeof d.SubTTFontName[3]);
    SetSubFontPair(d, 3, r.truetype, u"Courier", 7);
    EXPECT_EQ(strnlen(d.SubTTFontName[3], kSubFontNameBytes), r.bytes);
    EXPECT_EQ(d.SubTTFontName[3][kSubFontNameBytes - 1], '\0');
    EXPECT_EQ(d.SubTTFontNameNumber[3].get(), r.sum);
    EXPECT_EQ(std::string(d.SubPrnFontName[3]), "Courier");
    EXPECT_EQ(d.bySubPrnFontIndex[3], 7);
  }
  platform::set_ansi_code_page(1252);
  OEMDEV d{};
  d.SubFontEntryNum.set(40);
  EXPECT_EQ(SubFontEntryCount(d), 27u);
  d.SubFontEntryNum.set(4);
  EXPECT_EQ(SubFontEntryCount(d), 4u);
}

constexpr char16_t kPrinter[] = u"Font Setting Printer";
using MyDialogBoxFn = INT_PTR (*)(HMODULE, HWND, int, DLGPROC, LPARAM);

class FontSettingDialog : public DocumentSheetTest {
 protected:
  FontSettingDialog() : DocumentSheetTest(kPrinter) {}

  // The dialog opened from the Basic page on its sheet; body runs in it.
  // The sheet's host items as the sheet ended.
  std::vector<OPTITEM> open(const std::function<void(HWND dialog, OEMDEV& r)>& body,
                            const std::function<void(OEMDEV& r)>& prepare = {}, INT_PTR* result = nullptr) {
    testing_support::Deliverable uiproc("uiproc");
    testing_support::Deliverable dialogres("dialogres");
    const auto dialog_box = uiproc.get<MyDialogBoxFn>("MyDialogBox");
    const auto proc = uiproc.get<DLGPROC>("FontSettingDlgProc");
    if (!dialog_box || !proc) return {};
    bool opened = false;
    auto sheet = open_sheet_on(0, 100, [&](HWND, HWND page) {
      OEMDEV& r = sheet_page::record_of(page);
      if (prepare) prepare(r);
      if (read_only_) ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
      script::queue_dialog_script([&](const script::ModalDialog& d) {
        EXPECT_EQ(d.template_id, 121);
        opened = true;
        body(d.dialog, r);
      });
      const INT_PTR r2 = dialog_box(dialogres.module(), page, 121, proc,
                                    reinterpret_cast<LPARAM>(sheet_page::sheet_of(page)));
      if (result) *result = r2;
    });
    EXPECT_TRUE(opened);
    if (!sheet) return {};
    const auto items = sheet->host_items();
    return {items.begin(), items.end()};
  }

  bool read_only_ = false;
};

const OPTITEM* item_named(const std::vector<OPTITEM>& items, ULONG_PTR name_id) {
  for (const OPTITEM& i : items)
    if (reinterpret_cast<ULONG_PTR>(i.pName) == name_id) return &i;
  return nullptr;
}
const OPTITEM* item_of(const std::vector<OPTITEM>& items, BYTE pub_id) {
  for (const OPTITEM& i : items)
    if (i.DMPubID == pub_id) return &i;
  return nullptr;
}

RECT rect_in(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A document sheet: no table, the buttons right below the check box; the
// method and the substitution go to the record and, at OK, to the host's
// TrueType item and its download item (name 459) by row.
TEST_F(FontSettingDialog, DocumentSheetShowsNoTableAndTheHostItemsFollow) {
  INT_PTR result = 0;
  const auto items = open(
      [&](HWND dialog, OEMDEV& r) {
        page_state::expect_help_topics(dialog, {{6360, {1490, 1491}}, {6370, {1492}}, {9510, {1032}}}, {},
                                       /*every_control_named=*/false);
        // The table's printer-font combo goes with it: left showing below the
        // shortened dialog it would still take the focus on Tab.
        for (int id : {1493, 1494, 1495, 1496, 1497, 1498, 1499, 1500, 1283})
          EXPECT_FALSE(script::visible(GetDlgItem(dialog, id))) << id;
        RECT client{};
        GetClientRect(dialog, &client);
        const RECT box = rect_in(dialog, 1492), ok = rect_in(dialog, IDOK);
        EXPECT_GT(ok.top, box.bottom);
        EXPECT_LE(ok.bottom, client.bottom);
        EXPECT_LT(client.bottom - ok.bottom, 30) << "the dialog ends below its buttons";
        EXPECT_EQ(SendDlgItemMessageW(dialog, 1491, CB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1492), static_cast<UINT>(BST_UNCHECKED));
        ASSERT_TRUE(script::select_text(dialog, 1491, u"Bitmap"));
        EXPECT_EQ(r.nFontDownLoad, 2);
        ASSERT_TRUE(script::click(dialog, 1492));
        EXPECT_EQ(r.nTTFont, 0);
        // The picture to look at, where one is asked for.
        if (const char* folder = std::getenv("FONT_DIALOG_PNG"))
          EXPECT_TRUE(platform::snapshot_window(dialog, std::filesystem::path(folder) / "dialog-121.png"));
        testing_support::write_snapshot(dialog, "font_setting_121");
        ASSERT_TRUE(script::click(dialog, IDOK));
      },
      [](OEMDEV& r) {
        r.nTTFont = 1;
        r.nFontDownLoad = 1;
      },
      &result);
  EXPECT_EQ(result, IDOK);
  const OPTITEM* download = item_named(items, kCoreFontDownloadItemName);
  const OPTITEM* truetype = item_of(items, DMPUB_TTOPTION);
  ASSERT_TRUE(download && truetype);
  EXPECT_EQ(download->Sel, 2);
  EXPECT_EQ(truetype->Sel, 0);
}

// Rules of the model's copy forbid substituting and the bitmap download: the
// user's change to either is undone in the box and in the record.
TEST_F(FontSettingDialog, ChangesRefusedByARuleAreUndone) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: FontSubstitute
value: FontSubstitute = FontSubstituteOff
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: FontDownload
value: FontDownload = BitmapDownload
when: Copies >= 0
cstmsg: 10
)"));
  const auto items = open(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::click(dialog, 1492));
        EXPECT_EQ(r.nTTFont, 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1492), static_cast<UINT>(BST_UNCHECKED));
        ASSERT_TRUE(script::select_text(dialog, 1491, u"Bitmap"));
        EXPECT_EQ(r.nFontDownLoad, 1);
        EXPECT_EQ(script::text(GetDlgItem(dialog, 1491)), u"Outline");
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.nTTFont = 1;
        r.nFontDownLoad = 1;
      });
  const OPTITEM* download = item_named(items, kCoreFontDownloadItemName);
  ASSERT_TRUE(download);
  EXPECT_EQ(download->Sel, 1) << "the host's item shows the method kept";
}

// The stored choices show as the dialog opens, a substitution checked; on a
// sheet the user may not edit every choice and Default are locked, while
// Help still opens the dialog's topic.
TEST_F(FontSettingDialog, OpensOnTheStoredChoicesAndLocksThemWhenReadOnly) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only);
    read_only_ = read_only;
    platform::clear_help_calls();
    open(
        [&](HWND dialog, OEMDEV&) {
          EXPECT_EQ(IsDlgButtonChecked(dialog, 1492), static_cast<UINT>(BST_CHECKED));
          EXPECT_EQ(script::text(GetDlgItem(dialog, 1491)), u"Outline");
          for (int id : {1490, 1491, 1492, 1493, 1494, 1495, 1497, 1498, 1499, 1500, 1283, 1032})
            if (read_only || script::visible(GetDlgItem(dialog, id)))
              EXPECT_EQ(script::enabled(GetDlgItem(dialog, id)), !read_only) << id;
          EXPECT_TRUE(script::enabled(GetDlgItem(dialog, IDCANCEL)));
          ASSERT_TRUE(script::click(dialog, IDHELP));
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        },
        [](OEMDEV& r) {
          r.nTTFont = 0;
          r.nFontDownLoad = 1;
        });
    const auto calls = platform::help_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, 6350u);
  }
}

// Default brings the method, the substitution and the name pairs back, not
// the indexes and sums; Cancel puts the whole record back.
TEST_F(FontSettingDialog, DefaultCopiesThePairsOnlyAndCancelRestores) {
  INT_PTR result = 0;
  open(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::click(dialog, 1032));
        EXPECT_NE(std::strncmp(r.SubTTFontName[0], "Changed", 8), 0);
        EXPECT_EQ(r.bySubPrnFontIndex[0], 77);
        EXPECT_EQ(r.SubTTFontNameNumber[0].get(), 5u);
        EXPECT_EQ(r.nFontDownLoad, 0);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_EQ(std::strncmp(r.SubTTFontName[0], "Changed", 8), 0);
        EXPECT_EQ(r.nFontDownLoad, 3);
      },
      [](OEMDEV& r) {
        std::memset(r.SubTTFontName[0], 0, sizeof r.SubTTFontName[0]);
        std::memcpy(r.SubTTFontName[0], "Changed", 7);
        r.bySubPrnFontIndex[0] = 77;
        r.SubTTFontNameNumber[0].set(5);
        r.nFontDownLoad = 3;
      },
      &result);
  EXPECT_EQ(result, IDCANCEL);
}

// A stand-by context: the table of TrueType faces with their printer fonts,
// fed by the module beside uiproc, on the context's default-settings area.
class StandbyFontSettingDialog : public FontSettingDialog {
 protected:
  void SetUp() override {
    FontSettingDialog::SetUp();
    // The module beside uiproc is the stand-in the test keeps loaded, so
    // what the test sets is what uiproc reads.
    const std::filesystem::path link = root_.driver_dir() / "@*Sub*(XLFONTMOD).so";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(FAKE_XLFONTMOD, link);
    module_ = UniqueHModule(LoadLibraryW(path_of(FAKE_XLFONTMOD).c_str()));
    ASSERT_TRUE(module_.get());
    GetProcAddressAs<SetFn>(module_.get(), "FakeXLFont_Set")(3, 3, -1);
    context_ = std::make_unique<StandbySheetContext>();
    context_->wEditPermission = 1;
    page_.lParam = reinterpret_cast<LPARAM>(context_.get());
  }

  INT_PTR run(const std::function<void(HWND dialog)>& body) {
    testing_support::Deliverable uiproc("uiproc");
    testing_support::Deliverable dialogres("dialogres");
    const auto dialog_box = uiproc.get<MyDialogBoxFn>("MyDialogBox");
    const auto proc = uiproc.get<DLGPROC>("FontSettingDlgProc");
    if (!dialog_box || !proc) return -1;
    bool opened = false;
    script::queue_dialog_script([&](const script::ModalDialog& d) {
      opened = true;
      body(d.dialog);
    });
    const INT_PTR result = dialog_box(dialogres.module(), nullptr, 121, proc, reinterpret_cast<LPARAM>(&page_));
    EXPECT_TRUE(opened);
    return result;
  }

  OEMDEV& record() { return context_->DefaultOEMDev; }

  UniqueHModule module_;
  std::unique_ptr<StandbySheetContext> context_;
  PROPSHEETPAGEW page_{};
};

std::u16string list_text(HWND dialog, int id, int index) {
  char16_t text[80] = {};
  SendDlgItemMessageW(dialog, id, id == 1496 ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(text));
  return text;
}
int list_index(HWND dialog, int id, std::u16string_view text) {
  const bool list = id == 1496;
  const int n = static_cast<int>(SendDlgItemMessageW(dialog, id, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (list_text(dialog, id, i) == text) return i;
  return -1;
}

// The stored pair shows beside its face; a second face takes a printer font;
// OK writes the pairs in the list's order with the module's indexes and the
// byte sums; the methods leave out the automatic and the native download.
TEST_F(StandbyFontSettingDialog, TablePairsFacesWithTheModulesFontsAndOkStoresThem) {
  SetSubFontPair(record(), 0, u"Liberation Serif", u"Font 02", 0);
  SetSubFontPair(record(), 1, u"No Such Face", u"Font 01", 0);
  record().SubFontEntryNum.set(2);
  record().nFontDownLoad = 1;
  const INT_PTR result = run([&](HWND dialog) {
    for (int id = 1493; id <= 1500; ++id) EXPECT_TRUE(script::visible(GetDlgItem(dialog, id))) << id;
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1491, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1283, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(list_text(dialog, 1283, 0), u"<Not use>");
    const int serif = list_index(dialog, 1496, u"Liberation Serif");
    const int sans = list_index(dialog, 1496, u"DejaVu Sans");
    ASSERT_GE(serif, 0);
    ASSERT_GE(sans, 0);
    ASSERT_TRUE(script::select_index(dialog, 1496, serif));
    EXPECT_EQ(script::text(GetDlgItem(dialog, 1499)), u"Liberation Serif");
    EXPECT_EQ(list_text(dialog, 1283, static_cast<int>(SendDlgItemMessageW(dialog, 1283, CB_GETCURSEL, 0, 0))),
              u"Font 02");
    ASSERT_TRUE(script::select_index(dialog, 1496, sans));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1283, CB_GETCURSEL, 0, 0), 0) << "no pair: the not-use row";
    ASSERT_TRUE(script::select_text(dialog, 1283, u"Font 03"));
    if (const char* folder = std::getenv("FONT_DIALOG_PNG"))
      EXPECT_TRUE(platform::snapshot_window(dialog, std::filesystem::path(folder) / "dialog-121-standby.png"));
    testing_support::write_snapshot(dialog, "font_setting_121_standby");
    ASSERT_TRUE(script::click(dialog, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  const OEMDEV& d = record();
  ASSERT_EQ(d.SubFontEntryNum.get(), 2);
  // List order: DejaVu before Liberation.
  EXPECT_STREQ(d.SubTTFontName[0], "DejaVu Sans");
  EXPECT_STREQ(d.SubPrnFontName[0], "Font 03");
  EXPECT_EQ(d.bySubPrnFontIndex[0], 12);
  EXPECT_STREQ(d.SubTTFontName[1], "Liberation Serif");
  EXPECT_EQ(d.bySubPrnFontIndex[1], 11);
  EXPECT_EQ(d.SubTTFontNameNumber[1].get(), SubFontNameSum(d.SubTTFontName[1]));
  EXPECT_EQ(d.nFontDownLoad, 1);
}

// The face the list shows first keeps its stored pair: shown as the dialog
// opens and stored again at OK.
TEST_F(StandbyFontSettingDialog, FirstFaceOfTheListKeepsItsPair) {
  std::u16string first;
  run([&](HWND dialog) {
    first = list_text(dialog, 1496, 0);
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
  ASSERT_FALSE(first.empty());
  SetSubFontPair(record(), 0, first, u"Font 03", 12);
  record().SubFontEntryNum.set(1);
  const INT_PTR result = run([&](HWND dialog) {
    ASSERT_TRUE(script::select_index(dialog, 1496, 0));
    EXPECT_EQ(list_text(dialog, 1283, static_cast<int>(SendDlgItemMessageW(dialog, 1283, CB_GETCURSEL, 0, 0))),
              u"Font 03");
    ASSERT_TRUE(script::click(dialog, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(record().SubFontEntryNum.get(), 1);
  EXPECT_EQ(std::string(record().SubTTFontName[0]), platform::to_utf8(first));
  EXPECT_STREQ(record().SubPrnFontName[0], "Font 03");
}

// 27 faces with a printer font: an unpaired face cannot take one, a paired
// one can still change its own; Cancel puts the area back.
TEST_F(StandbyFontSettingDialog, TwentySevenPairsLockTheChoiceForUnpairedFaces) {
  SetSubFontPair(record(), 0, u"Liberation Serif", u"Font 02", 11);
  record().SubFontEntryNum.set(1);
  const OEMDEV before = record();
  const INT_PTR result = run([&](HWND dialog) {
    const int serif = list_index(dialog, 1496, u"Liberation Serif");
    ASSERT_GE(serif, 0);
    const LRESULT paired = SendDlgItemMessageW(dialog, 1496, LB_GETITEMDATA, static_cast<WPARAM>(serif), 0);
    ASSERT_NE(paired, 0);
    // More faces than this machine has, each paired like the stored one.
    for (int i = 0; i < 26; ++i) {
      const std::u16string face = u"Extra Face " + platform::to_utf16(std::to_string(i));
      const LRESULT at = SendDlgItemMessageW(dialog, 1496, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
      SendDlgItemMessageW(dialog, 1496, LB_SETITEMDATA, static_cast<WPARAM>(at), paired);
    }
    const int sans = list_index(dialog, 1496, u"DejaVu Sans");
    ASSERT_TRUE(script::select_index(dialog, 1496, sans));
    EXPECT_FALSE(script::enabled(GetDlgItem(dialog, 1283)));
    ASSERT_TRUE(script::select_index(dialog, 1496, list_index(dialog, 1496, u"Liberation Serif")));
    EXPECT_TRUE(script::enabled(GetDlgItem(dialog, 1283)));
    ASSERT_TRUE(script::select_text(dialog, 1283, u"<Not use>"));
    ASSERT_TRUE(script::select_index(dialog, 1496, sans));
    EXPECT_TRUE(script::enabled(GetDlgItem(dialog, 1283))) << "26 pairs left";
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(std::memcmp(&record(), &before, sizeof(OEMDEV)), 0);
}

}  // namespace
