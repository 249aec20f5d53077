// The printer's custom paper sizes dialog (115) on a printer sheet of the
// model printer, driven by the scripted user: new rows, the names it refuses,
// the sizes in both units and both figure types, and what OK leaves in the
// printer data and the spooler's forms (and what a failed write leaves).
#include "control_ids.h"
#include "page_state.h"
#include "sheet_printer_fixture.h"
#include "support/snapshot_file.h"

#include <custom_paper_dialog.h>
#include <edit_rules.h>
#include <modal_dialogs.h>
#include <resource_libraries.h>

#include <common/records/record_text.h>
#include <common/tables/user_papers.h>

#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/locale.h>
#include <platform/snapshot.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using custom_paper::Figures;


// One paper row as a test writes it, sizes in micrometres (100000 is 100.0 mm) and unit 0 for
// millimetres or 1 for inches. record_of turns it into the stored record, value_of packs the
// records into the printer data value, and the fixture's store() puts that on the printer before
// the dialog opens.
struct Paper {
  std::u16string name;
  int32_t width, length;
  uint16_t id;
  uint16_t unit = 0;
};

// The margins are fixed at 4.2 mm on all four sides, so a width of 100000 gives a right edge of
// 95800. Tests rely on this when they check that the printable area follows a changed size.
CustomPaperRecord record_of(const Paper& p) {
  CustomPaperRecord r{};
  write_wide_field(r.szName, p.name);
  r.nWidth.set(p.width);
  r.nLength.set(p.length);
  r.nImageLeft.set(4200);
  r.nImageTop.set(4200);
  r.nImageRight.set(p.width - 4200);
  r.nImageBottom.set(p.length - 4200);
  r.wPaperId.set(p.id);
  r.wUnit.set(p.unit);
  return r;
}

// Without a count the true number of papers is written. A given count replaces only the number,
// not the records, which is how the damaged values are made.
std::vector<BYTE> value_of(const std::vector<Paper>& papers, std::optional<int16_t> count = std::nullopt) {
  // Zeroed first, so unused slots hold the same bytes each time and whole values can be compared.
  CustomPaperData data{};
  data.nCount.set(count ? *count : static_cast<int16_t>(papers.size()));
  for (size_t i = 0; i < papers.size() && i < kCustomPaperRecords; ++i) data.Papers[i] = record_of(papers[i]);
  // The result has the full fixed size, however few papers there are.
  std::vector<BYTE> bytes(sizeof data);
  std::memcpy(bytes.data(), &data, sizeof data);
  return bytes;
}

std::u16string text_of(HWND dialog, int id) { return script::text(GetDlgItem(dialog, id)); }

// Runs the real dialog procedure against a printer of its own. A test stores a value, passes its
// user steps to open(), and afterwards compares what stored() and the spooler's forms hold. While
// the dialog is open its edits are visible through work_copy(); the printer's value is a separate
// copy that changes on OK.
class CustomPaperDialog : public SheetPrinterTest {
 protected:
  void SetUp() override {
    SheetPrinterTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open_printer(u"tarvin 6275"));
    // The printer sheet's context: its own printer and work data.
    doc_->byKind = kSheetPrinter;
    doc_->prn.hPrinter = printer_.get();
    doc_->prn.pDocContext = nullptr;
    // Scripts, recorded boxes and the box policy live outside the fixture, so leftovers of an
    // earlier test are dropped before this one starts.
    script::clear_dialog_scripts();
    platform::clear_message_box_calls();
    // Boxes are answered Yes unless a test sets another policy, so the question before a delete
    // lets the delete go on.
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDYES; });
  }
  void TearDown() override {
    script::clear_dialog_scripts();
    platform::set_message_box_policy({});
    // One test switches to en-GB; back to en-US here, so that the unit and paper defaults do not
    // depend on test order.
    platform::set_user_locale(0x0409);
    SheetPrinterTest::TearDown();
  }

  // MyDialogBox returns only when the dialog closes, so the script is queued first and the user
  // steps must end with a click that closes it. The user function is captured by reference, which
  // holds because the script runs before open() returns. The result is the id the dialog ended
  // with.
  INT_PTR open(const std::function<void(HWND)>& user, const char* picture = nullptr) {
    script::queue_dialog_script([&, picture](const script::ModalDialog& d) {
      if (picture) {
        testing_support::write_snapshot(d.dialog, picture);
      }
      // Cleared just before the user acts, so box_texts() counts only boxes those steps raise, not
      // any from the dialog's start.
      platform::clear_message_box_calls();
      user(d.dialog);
    });
    return ui_dialogs::MyDialogBox(dialogres_module(), nullptr, kCustomPaperTemplate, &CustPaperDlgProc,
                                   reinterpret_cast<LPARAM>(&page_));
  }

  // Writes the value directly, without the dialog, so a test can store what the dialog itself
  // would not. The ASSERT only leaves this function; callers wrap the call to stop as well.
  void store(const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"CustomPaperData", REG_BINARY, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Returns the value's exact bytes, cut to the length the spooler reports. A missing value, or
  // one above 2048 bytes, comes back empty.
  std::vector<BYTE> stored() {
    std::vector<BYTE> bytes(2048);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_.get(), u"CustomPaperData", &type, bytes.data(), static_cast<DWORD>(bytes.size()),
                        &needed) != ERROR_SUCCESS)
      return {};
    bytes.resize(needed);
    return bytes;
  }
  std::vector<CustomPaperRecord> stored_papers() {
    const auto bytes = stored();
    return ParseCustomPaperData(bytes.data(), bytes.size());
  }
  // A live view of the dialog's working data, not a copy: a check inside the user steps sees each
  // edit as it is made, before OK.
  const CustomPaperData& work_copy() {
    return *reinterpret_cast<const CustomPaperData*>(doc_->prn.WorkData.CustomPaperData);
  }

  // Registers a form straight with the spooler. Whether the dialog treats it as its own then
  // depends on the stored rows: a form with a row's name counts as its own, another one as
  // foreign.
  void add_form(const char16_t* name, LONG width, LONG length) {
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = const_cast<LPWSTR>(name);
    form.Size = {width, length};
    // The whole sheet is printable here, unlike the dialog's own forms with their 4.2 mm margins,
    // so a form that was replaced can be told from one left over.
    form.ImageableArea = {0, 0, width, length};
    ASSERT_TRUE(AddFormW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&form)));
  }
  // The result points into the given list and is valid only as long as that list is. Names are
  // compared exactly, so "Mine" and "mine" are two different forms here, although the dialog's
  // name check ignores case.
  const FORM_INFO_1W* find_form(const SpoolerForms& forms, std::u16string_view name) {
    for (const FORM_INFO_1W& f : forms.forms)
      if (form_name(f) == name) return &f;
    return nullptr;
  }
  bool has_form(std::u16string_view name) {
    const SpoolerForms forms = EnumSpoolerForms(printer_.get());
    return find_form(forms, name) != nullptr;
  }

  // Every later write of the named printer data value fails.
  void fail_writes_of(const char* value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root_.path() / "registry.db").c_str(), &db), SQLITE_OK);
    // A write may arrive as a new row or as a change to an existing one, so both get a trigger.
    // The trigger names are fixed, so a second call in the same test would fail to create them.
    for (const char* when : {"INSERT", "UPDATE"}) {
      // The condition on NEW.name limits the failure to this one value; other printer data can
      // still be written. Triggers belong to the database file, so they keep working after this
      // connection is closed.
      const std::string sql = std::string("CREATE TRIGGER forced_") + when + " BEFORE " + when +
                              " ON reg_values WHEN NEW.name = '" + value +
                              "' BEGIN SELECT RAISE(ABORT, 'forced'); END;";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
  }

  // Texts in the order the boxes appeared since the last clear.
  static std::vector<std::u16string> box_texts() {
    std::vector<std::u16string> texts;
    for (const auto& call : platform::message_box_calls()) texts.push_back(call.text);
    return texts;
  }
};

// Ids 512, 513 and 515 in use: the next row gets 514 and copies the selected
// row's size, margins and unit, not its name.
TEST_F(CustomPaperDialog, AddCopiesTheSelectedRowWithTheLowestFreeId) {
  // The gap at 514 tells the lowest free id apart from the highest plus one, which would be 516.
  // Only "Two" is in inches, so the unit shows which row was copied.
  ASSERT_NO_FATAL_FAILURE(store(value_of({{u"One", 100000, 150000, 512},
                                          {u"Two", 120000, 180000, 513, 1},
                                          {u"Five", 130000, 190000, 515}})));
  const INT_PTR r = open([&](HWND d) {
    ASSERT_TRUE(script::select_index(d, IDC_CUSTOM_PAPER_LIST, 1));
    ASSERT_TRUE(script::click(d, IDC_CUSTOM_PAPER_ADD));
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_CUSTOM_PAPER_LIST, LB_GETCOUNT, 0, 0), 4);
    // The new row goes to the end of the list and becomes the selected one, so the edits below act
    // on it.
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_CUSTOM_PAPER_LIST, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(text_of(d, IDC_PAPER_NAME_EDIT), u"");
    EXPECT_FALSE(script::enabled(GetDlgItem(d, IDOK))) << "a row without name";
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_INCH), BST_CHECKED);
    ASSERT_TRUE(script::replace_text(d, IDC_PAPER_NAME_EDIT, u"Copy"));
    ASSERT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(r, IDOK);
  const auto papers = stored_papers();
  ASSERT_EQ(papers.size(), 4u);
  const CustomPaperRecord& added = papers[3];
  EXPECT_EQ(read_wide_field(added.szName), u"Copy");
  EXPECT_EQ(added.wPaperId.get(), 514);
  EXPECT_EQ(added.nWidth.get(), 120000);
  EXPECT_EQ(added.nLength.get(), 180000);
  // 115800: the margins come along with the size.
  EXPECT_EQ(added.nImageRight.get(), 120000 - 4200);
  EXPECT_EQ(added.wUnit.get(), 1);
}

// Without a selection (no rows): the locale's paper with the model's
// user-paper margins (4.2 mm) and the locale's unit.
TEST_F(CustomPaperDialog, AddWithoutRowsTakesTheLocalePaper) {
  const struct {
    const char* name;
    LCID locale;
    int32_t width, length;
    uint16_t unit;
    // Both cases run on one printer, and the form registered by the first OK is still there in the
    // second, when no stored row claims it any more. The same name would then be refused.
    const char16_t* paper;  // each its own: the first one's form stays
  } cases[] = {{"en-US", 0x0409, 215900, 279400, 1, u"Mine"}, {"en-GB", 0x0809, 210000, 297000, 0, u"Yours"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::set_user_locale(c.locale));
    // Empties the rows again for each case, so 512 is the lowest free id both times.
    ASSERT_NO_FATAL_FAILURE(store(value_of({})));
    const INT_PTR r = open([&](HWND d) {
      EXPECT_FALSE(script::enabled(GetDlgItem(d, IDC_PAPER_NAME_EDIT))) << "no row to edit";
      ASSERT_TRUE(script::click(d, IDC_CUSTOM_PAPER_ADD));
      ASSERT_TRUE(script::replace_text(d, IDC_PAPER_NAME_EDIT, c.paper));
      ASSERT_TRUE(script::click(d, IDOK));
    });
    EXPECT_EQ(r, IDOK);
    const auto papers = stored_papers();
    ASSERT_EQ(papers.size(), 1u);
    const CustomPaperRecord& p = papers[0];
    EXPECT_EQ(p.wPaperId.get(), 512);
    // For en-US this is Letter: 8.5 inches at 25400 micrometres each are 215900.
    EXPECT_EQ(p.nWidth.get(), c.width);
    EXPECT_EQ(p.nLength.get(), c.length);
    EXPECT_EQ(p.nImageLeft.get(), 4200);
    EXPECT_EQ(p.nImageTop.get(), 4200);
    EXPECT_EQ(p.nImageRight.get(), c.width - 4200);
    EXPECT_EQ(p.nImageBottom.get(), c.length - 4200);
    EXPECT_EQ(p.wUnit.get(), c.unit);
  }
}

// Names of model papers, output papers, other rows and other programs'
// forms are refused in any case; the dialog stays open on the name.
TEST_F(CustomPaperDialog, TakenNamesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(store(value_of({{u"First", 100000, 150000, 512}, {u"Second", 100000, 150000, 513}})));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Foreign", 100000, 100000));
  // Taken after the setup and before the dialog, as the reference for both the printer's value and
  // the working data.
  const std::vector<BYTE> before = stored();
  const INT_PTR r = open([&](HWND d) {
    // Row 0 is selected throughout, so each name is tried on "First". The lower-case "a4",
    // "SECOND" and "foreign" differ from the taken names only in case.
    for (const char16_t* name : {u"A4", u"a4", u"Nearest Paper Size", u"SECOND", u"foreign"}) {
      SCOPED_TRACE(platform::to_utf8(name));
      platform::clear_message_box_calls();
      ASSERT_TRUE(script::replace_text(d, IDC_PAPER_NAME_EDIT, name));
      ASSERT_TRUE(script::click(d, IDOK));
      const auto texts = box_texts();
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], u"Enter a name that no other custom paper size has: \"" + std::u16string(name) + u"\".");
      EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_PAPER_NAME_EDIT));
      // Changing rows is refused the same way.
      platform::clear_message_box_calls();
      // Leaving a row checks its name first. After the refusal the list goes back to row 0, so the
      // bad name stays with the row it was typed for.
      ASSERT_TRUE(script::select_index(d, IDC_CUSTOM_PAPER_LIST, 1));
      EXPECT_EQ(box_texts().size(), 1u);
      EXPECT_EQ(SendDlgItemMessageW(d, IDC_CUSTOM_PAPER_LIST, LB_GETCURSEL, 0, 0), 0);
    }
    ASSERT_TRUE(script::click(d, IDCANCEL));
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(stored(), before) << "Cancel writes nothing";
  // Cancel must also undo the edits in the working data, not merely skip the write, since the
  // sheet goes on using that copy.
  EXPECT_EQ(std::memcmp(doc_->prn.WorkData.CustomPaperData, before.data(), before.size()), 0);
}

// A form this dialog registered earlier may be named again; OK replaces the
// dialog's old forms by the rows' and leaves other programs' forms alone.
TEST_F(CustomPaperDialog, OkReplacesOwnFormsOnly) {
  // The forms "Mine" and "Gone" added next match these rows, which makes them the dialog's own;
  // "Foreign" has no row.
  ASSERT_NO_FATAL_FAILURE(store(value_of({{u"Mine", 100000, 150000, 512}, {u"Gone", 110000, 160000, 513}})));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Mine", 100000, 150000));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Gone", 110000, 160000));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Foreign", 100000, 100000));
  const INT_PTR r = open([&](HWND d) {
    ASSERT_TRUE(script::replace_text(d, IDC_PAPER_NAME_EDIT, u"Renamed"));
    // Moving on takes over "Renamed" for row 0, which also frees the name "Mine" for the row added
    // below.
    ASSERT_TRUE(script::select_index(d, IDC_CUSTOM_PAPER_LIST, 1));
    ASSERT_TRUE(script::click(d, IDC_CUSTOM_PAPER_DELETE));
    EXPECT_EQ(box_texts().size(), 1u) << "asked before deleting";
    // The delete freed id 513, so this row gets it again.
    ASSERT_TRUE(script::click(d, IDC_CUSTOM_PAPER_ADD));
    // Matches the old form "Mine" when case is ignored. It is accepted because that form belongs
    // to the dialog and no row bears the name any longer.
    ASSERT_TRUE(script::replace_text(d, IDC_PAPER_NAME_EDIT, u"mine"));
    ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_WIDTH_EDIT, u"200.0"));
    ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_LENGTH_EDIT, u"250.0"));
    // Drops the delete question, so that the check after OK sees only boxes raised by OK itself.
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::click(d, IDOK));
    EXPECT_TRUE(box_texts().empty());
  });
  EXPECT_EQ(r, IDOK);
  const auto bytes = stored();
  // Two rows still produce a value of full size, with the count telling how many records are in
  // use.
  ASSERT_EQ(bytes.size(), kCustomPaperDataBytes);
  const auto papers = ParseCustomPaperData(bytes.data(), bytes.size());
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(read_wide_field(papers[0].szName), u"Renamed");
  EXPECT_EQ(read_wide_field(papers[1].szName), u"mine");
  EXPECT_EQ(papers[1].wPaperId.get(), 513);
  EXPECT_EQ(papers[1].nWidth.get(), 200000);
  EXPECT_EQ(papers[1].nImageRight.get(), 200000 - 4200) << "the printable area follows the size";
  EXPECT_EQ(papers[1].nImageBottom.get(), 250000 - 4200);
  const SpoolerForms forms = EnumSpoolerForms(printer_.get());
  EXPECT_TRUE(find_form(forms, u"Foreign"));
  EXPECT_FALSE(find_form(forms, u"Gone"));
  // Only the form under its old spelling has to be gone; the exact comparison keeps "mine" from
  // matching here.
  EXPECT_FALSE(find_form(forms, u"Mine"));
  const FORM_INFO_1W* renamed = find_form(forms, u"Renamed");
  const FORM_INFO_1W* added = find_form(forms, u"mine");
  ASSERT_TRUE(renamed && added);
  EXPECT_EQ(added->Size.cx, 200000);
  EXPECT_EQ(added->Size.cy, 250000);
  EXPECT_EQ(added->ImageableArea.left, 4200);
  EXPECT_EQ(added->ImageableArea.right, 200000 - 4200);
  // A new name alone leaves the row's size as it was.
  EXPECT_EQ(renamed->Size.cx, 100000);
}

// A write that fails warns and keeps the dialog open, the stored value and
// every form as they were.
TEST_F(CustomPaperDialog, FailedWriteKeepsValueAndForms) {
  ASSERT_NO_FATAL_FAILURE(store(value_of({{u"Mine", 100000, 150000, 512}})));
  ASSERT_NO_FATAL_FAILURE(add_form(u"Mine", 100000, 150000));
  const std::vector<BYTE> before = stored();
  // Has to come after store(), which writes the same value and would fail as well.
  ASSERT_NO_FATAL_FAILURE(fail_writes_of("CustomPaperData"));
  const INT_PTR r = open([&](HWND d) {
    ASSERT_TRUE(script::replace_text(d, IDC_PAPER_NAME_EDIT, u"Other"));
    ASSERT_TRUE(script::click(d, IDOK));
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"The custom paper sizes could not be saved. They are kept as they were.");
    // After the warning the user can still correct the row or cancel; the failed OK must not end
    // the dialog.
    EXPECT_TRUE(IsWindow(d));
    ASSERT_TRUE(script::click(d, IDCANCEL));
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(stored(), before);
  // The forms may change only once the value is written. Otherwise the spooler would list "Other"
  // while the stored rows still say "Mine".
  EXPECT_TRUE(has_form(u"Mine"));
  EXPECT_FALSE(has_form(u"Other"));
}

// The length may not be below the width; ten rows disable Add and show the
// icon; a row going brings Add back.
TEST_F(CustomPaperDialog, LengthBelowWidthAndTheTenRowLimit) {
  // Ids 512 to 521, the full ten records the value has room for.
  std::vector<Paper> ten;
  for (uint16_t i = 0; i < 10; ++i)
    ten.push_back({u"P" + platform::to_utf16(std::to_string(i)), 100000, 150000, static_cast<uint16_t>(512 + i)});
  ASSERT_NO_FATAL_FAILURE(store(value_of(ten)));
  const INT_PTR r = open([&](HWND d) {
    EXPECT_FALSE(script::enabled(GetDlgItem(d, IDC_CUSTOM_PAPER_ADD)));
    EXPECT_TRUE(script::visible(GetDlgItem(d, IDC_CUSTOM_PAPER_CUSTOM_PAPER_SIZES_BUTTON)));
    // For a moment the width of 200.0 exceeds the length of 150.0. Typing is let through, because
    // the two edits are compared only on OK.
    ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_WIDTH_EDIT, u"200.0"));
    ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_LENGTH_EDIT, u"150.0"));
    ASSERT_TRUE(script::click(d, IDOK));
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"The length must not be smaller than the width.");
    // The message speaks of the length, yet the focus goes to the width edit.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_CUSTOM_PAPER_WIDTH_EDIT));
    ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_LENGTH_EDIT, u"250.0"));
    ASSERT_TRUE(script::click(d, IDC_CUSTOM_PAPER_DELETE));
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_CUSTOM_PAPER_LIST, LB_GETCOUNT, 0, 0), 9);
    // Deleting changes the working data at once, while the printer keeps all ten rows until OK, as
    // the last check shows.
    EXPECT_EQ(work_copy().nCount.get(), 9);
    EXPECT_TRUE(script::enabled(GetDlgItem(d, IDC_CUSTOM_PAPER_ADD)));
    EXPECT_FALSE(script::visible(GetDlgItem(d, IDC_CUSTOM_PAPER_CUSTOM_PAPER_SIZES_BUTTON)));
    ASSERT_TRUE(script::click(d, IDCANCEL));
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(stored_papers().size(), 10u);
}

// Tenths of a millimetre and thousandths of an inch on this model: list
// texts, edits, and a unit switch there and back keeps the micrometres.
TEST_F(CustomPaperDialog, ShowsBothUnitsAndKeepsMicrometres) {
  // 210123 is no whole number of tenths, so any rounding that got stored would show: 210.1 mm
  // would come back as 210100.
  ASSERT_NO_FATAL_FAILURE(store(value_of({{u"Metric", 210123, 297000, 512}, {u"Letterish", 215900, 279400, 513, 1}})));
  const INT_PTR r = open(
      [&](HWND d) {
        const auto rows = script::items(GetDlgItem(d, IDC_CUSTOM_PAPER_LIST));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], u"Metric\t(210.1 x 297.0mm)");
        EXPECT_EQ(rows[1], u"Letterish\t(8.500 x 11.000inch)");
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"210.1");
        EXPECT_EQ(text_of(d, 1557), u"mm [90.0...320.0]");
        ASSERT_TRUE(script::click(d, IDC_INCH));
        // 210123 / 25400 is 8.2726, shown as 8.273. Reading that text back would give 210134, so
        // the unit switch must not go through the edit's text.
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"8.273");
        // Inch limits are rounded inwards: 90.0 mm is 3.5433 inches and becomes 3.544, 320.0 mm is
        // 12.5984 and becomes 12.598. Both shown ends are thus values the range allows.
        EXPECT_EQ(text_of(d, 1557), u"inch [3.544...12.598]");
        ASSERT_TRUE(script::click(d, IDC_MM));
        EXPECT_EQ(work_copy().Papers[0].nWidth.get(), 210123) << "showing never stores";
        // An up-down step stays inside the range.
        ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_LENGTH_EDIT, u"1200.0"));
        // 1200.0 mm is already the upper limit of the length.
        ASSERT_TRUE(script::press_key(d, IDC_CUSTOM_PAPER_LENGTH_EDIT, VK_UP));
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_LENGTH_EDIT), u"1200.0");
        ASSERT_TRUE(script::press_key(d, IDC_CUSTOM_PAPER_LENGTH_EDIT, VK_DOWN));
        // One step is the last shown digit, here a tenth of a millimetre, and unlike the unit
        // switch it is stored straight away.
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_LENGTH_EDIT), u"1199.9");
        EXPECT_EQ(work_copy().Papers[0].nLength.get(), 1199900);
        ASSERT_TRUE(script::select_index(d, IDC_CUSTOM_PAPER_LIST, 1));
        // The second row has its own unit, so selecting it turns the edits to inches.
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"8.500");
        page_state::expect_help_topics(
            d,
            {{8100, {1546, 1547}}, {8110, {1548, 1549}}, {8120, {1550}}, {8130, {1551}}, {8140, {1552, 1553}},
             {8150, {1554, 1555, 1556, 1557}}, {8160, {1558, 1559, 1560, 1561}}, {8170, {1409, 1240, 1241}},
             {page_state::kNoTopic, {1015, 1016, 1069}}},
            {}, /*every_control_named=*/false);
        ASSERT_TRUE(script::click(d, IDCANCEL));
      },
      "uiproc_custom_paper_115");
  EXPECT_EQ(r, IDCANCEL);
}

// The same on a model image of whole millimetres and hundredths of an inch
// whose width rule starts at 98.4 mm: typing the shown minimum stores the
// exact one, and the arrows step whole millimetres from what was typed.
TEST_F(CustomPaperDialog, WholeMillimetreModel) {
  // The model and the edit rule are shared tables, not copies: the dialog reads the changed
  // entries, and later tests would too. Both old values are therefore kept and put back once the
  // dialog has closed.
  ModelInfo& m = model();
  auto* rule = const_cast<EditRule*>(edit_rule::Find(IDC_CUSTOM_PAPER_WIDTH_EDIT));
  ASSERT_TRUE(rule);
  const auto figure = m.bFigureTypeMFP;
  const auto width_min = rule->nMinValue;
  m.bFigureTypeMFP = 0;
  // Rules count in tenths of a millimetre, so this is 98.4 mm.
  rule->nMinValue = 984;
  ASSERT_NO_FATAL_FAILURE(store(value_of({{u"Metric", 210123, 297000, 512}, {u"Letterish", 215900, 279400, 513, 1}})));
  const INT_PTR r = open(
      [&](HWND d) {
        const auto rows = script::items(GetDlgItem(d, IDC_CUSTOM_PAPER_LIST));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], u"Metric\t(210 x 297mm)");
        EXPECT_EQ(rows[1], u"Letterish\t(8.50 x 11.00inch)");
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"210");
        // The minimum of 98.4 is shown as 98, a figure slightly below the real limit, which is why
        // typing it needs special handling.
        EXPECT_EQ(text_of(d, 1557), u"mm [98...320]");
        // The arrow steps from the typed value.
        ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_WIDTH_EDIT, u"250"));
        ASSERT_TRUE(script::press_key(d, IDC_CUSTOM_PAPER_WIDTH_EDIT, VK_UP));
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"251");
        ASSERT_TRUE(script::replace_text(d, IDC_CUSTOM_PAPER_WIDTH_EDIT, u"98"));
        // Taken literally, 98 would be 98000 and outside the range; the shown minimum stands for
        // the exact one.
        EXPECT_EQ(work_copy().Papers[0].nWidth.get(), 98400);
        ASSERT_TRUE(script::click(d, IDC_INCH));
        // 98.4 mm is 3.874 inches; rounded up to 3.88 it stays within the range.
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"3.88");
        EXPECT_EQ(text_of(d, 1557), u"inch [3.88...12.59]");
        ASSERT_TRUE(script::select_index(d, IDC_CUSTOM_PAPER_LIST, 1));
        EXPECT_EQ(text_of(d, IDC_CUSTOM_PAPER_WIDTH_EDIT), u"8.50");
        ASSERT_TRUE(script::click(d, IDCANCEL));
      },
      "uiproc_custom_paper_115_whole_mm");
  // Put back before the last check, so the result of that check cannot affect the restore.
  m.bFigureTypeMFP = figure;
  rule->nMinValue = width_min;
  EXPECT_EQ(r, IDCANCEL);
}

// Damaged values load without reading past them: a count above ten or past
// the bytes, a unit of 7 (shown as millimetres, kept), the same id twice.
TEST_F(CustomPaperDialog, DamagedValuesLoad) {
  const std::vector<Paper> two{{u"A", 100000, 150000, 512, 7}, {u"B", 100000, 150000, 512}};
  // The count claims five records of which two are filled; the others are zeroed slots and still
  // load as rows.
  std::vector<BYTE> short_value = value_of(two, 5);
  short_value.resize(300);  // four whole records: the fifth would run past the value
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    // A count of 12 is cut to the ten records a value can hold, 300 bytes give the four that fit
    // whole, and a negative count gives none.
    int rows;
  } cases[] = {{"count 12", value_of(two, 12), 10}, {"300 bytes", short_value, 4}, {"count -1", value_of(two, -5), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(store(c.bytes));
    const INT_PTR r = open([&](HWND d) {
      const auto rows = script::items(GetDlgItem(d, IDC_CUSTOM_PAPER_LIST));
      ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
      // Without rows there is nothing further to check. The cast makes this return void like the
      // rest of the lambda.
      if (rows.empty()) return (void)script::click(d, IDCANCEL);
      EXPECT_EQ(IsDlgButtonChecked(d, IDC_MM), BST_CHECKED) << "unit 7 shows as millimetres";
      EXPECT_EQ(rows[0], u"A\t(100.0 x 150.0mm)");
      // The working data must carry the reduced count as well, since code that loops over Papers
      // relies on it.
      EXPECT_LE(work_copy().nCount.get(), 10);
      ASSERT_TRUE(script::click(d, IDCANCEL));
    });
    EXPECT_EQ(r, IDCANCEL);
    // Loading a damaged value does not repair it on the printer; Cancel leaves even the wrong
    // count in place.
    EXPECT_EQ(stored(), c.bytes) << "nothing written";
  }
}

// The figures of both model kinds, as the list and the edits show them and
// as typing reads them back.
TEST(CustomPaperFigures, ShowAndParseInBothFigureTypes) {
  CustomPaperRecord p{};
  write_wide_field(p.szName, u"P");
  p.nWidth.set(210123);
  p.nLength.set(297000);
  // The first flag of Figures picks the finer figures (tenths of a millimetre, thousandths of an
  // inch), the second picks inches. 210123 thus reads 210.1, 210, 8.273 or 8.27.
  const struct {
    Figures f;
    const char16_t* text;
  } rows[] = {{{true, false}, u"P\t(210.1 x 297.0mm)"},
              {{false, false}, u"P\t(210 x 297mm)"},
              {{true, true}, u"P\t(8.273 x 11.693inch)"},
              {{false, true}, u"P\t(8.27 x 11.69inch)"}};
  // The four numbers are the width and length ranges in tenths of a millimetre.
  for (const auto& r : rows) EXPECT_EQ(custom_paper::ListText(p, r.f, 900, 3200, 1390, 12000), r.text);

  // An inch value at an end of the range shows that end, rounded inwards.
  EXPECT_EQ(custom_paper::ShownValue(90000, {true, true}, 900, 3200), 3544);
  // Shown values are whole numbers of the last digit, so 12598 stands for 12.598 inches.
  EXPECT_EQ(custom_paper::ShownValue(320000, {true, true}, 900, 3200), 12598);
  // 3.5433 inches would round to 3.54, below the minimum; 3.55 is the first figure inside.
  EXPECT_EQ(custom_paper::ShownValue(90000, {false, true}, 900, 3200), 355);
  // The nearest figure, 12.60, would be 320040 micrometres and past the maximum.
  EXPECT_EQ(custom_paper::ShownValue(320000, {false, true}, 900, 3200), 1259);

  // Limits are in tenths of a millimetre, results in micrometres: 8.500 inches times 25400 gives
  // 215900. A typed figure equal to a limit as shown yields the exact limit; one next to it, such
  // as 99, is taken as it stands.
  const struct {
    Figures f;
    const char16_t* typed;
    int32_t min, max;
    int32_t um;
  } typed[] = {
      {{true, false}, u"210.57", 900, 3200, 210500},   // further decimals dropped
      {{false, false}, u"98", 984, 3200, 98400},       // the rounded minimum is the exact one
      {{false, false}, u"320", 900, 3196, 319600},     // the rounded maximum, too
      {{false, false}, u"99", 984, 3200, 99000},
      {{true, true}, u"8.500", 900, 3200, 215900},
      {{false, true}, u"8.50", 900, 3200, 215900},
  };
  for (const auto& t : typed) {
    SCOPED_TRACE(platform::to_utf8(t.typed));
    EXPECT_EQ(custom_paper::ParseSize(t.typed, t.f, t.min, t.max), t.um);
  }
  EXPECT_FALSE(custom_paper::ParseSize(u"99999999", {false, false}, 900, 3200)) << "past the 32-bit field";
  // The digits alone look harmless, but at 25400 micrometres an inch this is about 254 thousand
  // million. The size of the converted result decides, not that of the typed number.
  EXPECT_FALSE(custom_paper::ParseSize(u"9999999.99", {false, true}, 900, 3200));
}

}  // namespace
