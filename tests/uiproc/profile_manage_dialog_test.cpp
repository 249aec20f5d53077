// The colour profile management dialog on the real document sheet, opened
// from the colour setting dialog's Manage Profiles button with the stand-in
// devproc, which reports the printer's profiles over its SNMP query: what is
// offered, moving, editing and its checks, and what OK and Cancel store.
#include "control_ids.h"
#include "document_sheet_fixture.h"
#include "page_state.h"
#include "support/snapshot_file.h"

#include <modal_dialogs.h>
#include <colour_setting_dialog.h>
#include <profile_lists.h>

#include <common/records/devoption_record.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/text.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;
using namespace sheet_page;

constexpr char16_t kPrinter[] = u"Profile Printer";
constexpr int kQualityTab = 5;

std::vector<std::u16string> rows(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  std::vector<std::u16string> out;
  const auto n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < n; ++row) {
    std::u16string line;
    for (int c = 0; c < 3; ++c) {
      char16_t text[100] = {};
      LVITEMW it{};
      it.iSubItem = c;
      it.pszText = text;
      it.cchTextMax = 100;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
      line += (c ? u"|" : u"") + std::u16string(text);
    }
    out.push_back(line);
  }
  return out;
}
bool on(HWND dialog, int id) { return script::enabled(GetDlgItem(dialog, id)); }
// The edit fields and their labels, usable together or not at all: the file
// name and location only for a row made by hand, the profile name for any
// selected row.
struct FieldStates {
  bool file, location, name;
};
void expect_fields(HWND d, FieldStates want) {
  const struct {
    int label, field;
    bool on;
  } pairs[] = {{IDC_PROFILE_FILE_LABEL, IDC_PROFILE_FILE_EDIT, want.file},
               {IDC_PROFILE_LOCATION_LABEL, IDC_PROFILE_LOCATION, want.location},
               {IDC_PROF_LABEL, IDC_PROF_EDIT, want.name}};
  for (const auto& p : pairs) {
    EXPECT_EQ(on(d, p.label), p.on) << "label " << p.label;
    EXPECT_EQ(on(d, p.field), p.on) << "field " << p.field;
  }
}

std::vector<std::u16string> stored(HANDLE printer, LONG (*reader)(HANDLE, ProfileRows&, DWORD&)) {
  ProfileRows read;
  DWORD count = 0;
  reader(printer, read, count);
  std::vector<std::u16string> out;
  for (DWORD i = 0; i < count; ++i)
    out.push_back(read_wide_field(read[i].szDownloadName) + u"|" + read_wide_field(read[i].szProfileName) + u"|" +
                  platform::to_utf16(std::to_string(read[i].dwSrcType.get())));
  return out;
}

void snapshot(HWND dialog, const std::string& name) {
  testing_support::write_snapshot(dialog, name);
}

class ProfileManageDialog : public DocumentSheetTest {
 protected:
  ProfileManageDialog() : DocumentSheetTest(kPrinter) {}

  void SetUp() override {
    DocumentSheetTest::SetUp();
    add(0, "Office", "office.icc", "Prof_HDD", 6);
    add(0, "Photo", "photo.icc", "Prof_MemoryCard1", 6);
    add(0, "Taped", "tape.icc", "Prof_Tape", 6);
    add(2, "Gloss", "gloss.icc", "Prof_HDD", 10);
    add(2, "Matte", "matte.icc", "Prof_Memory", 10);
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDYES; });
  }
  void add(int list, const char* name, const char* file, const char* location, int space) {
    devproc_->get<FakeDevprocAddProfileFn>("FakeDevproc_AddProfile")(list, name, file, location, space);
  }
  int refreshes() {
    return devproc_->get<FakeDevprocDlgMessagesFn>("FakeDevproc_DlgMessages")(2505, kRefreshProfileChoices);
  }

  // The colour page with colour matching "Custom" and the printer's address
  // set by hand; body runs in the colour setting dialog its button opens.
  void open_colour(const std::function<void(const script::ModalDialog& colour, OEMDEV& record)>& body,
                   const std::function<void(OEMDEV& record)>& before = {},
                   const std::function<void(OEMDEV& record)>& after = {}) {
    open_sheet_on(kQualityTab, 2531, [&](HWND, HWND mono) {
      HWND sheet = GetParent(mono);
      PROPSHEETPAGEW psp = *sheet_of(mono);
      psp.pszTemplate = MAKEINTRESOURCEW(105);
      psp.dwFlags |= PSP_USETITLE;
      psp.pszTitle = u"Colour Quality";
      psp.pfnDlgProc = reinterpret_cast<DLGPROC>(GetProcAddress(GetModuleHandleW(u"uiproc.so"), "Prc_DocQualityProc"));
      ASSERT_TRUE(psp.pfnDlgProc);
      ASSERT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&psp))));
      HWND tab = script::find_control(sheet, kSheetTabId);
      ASSERT_TRUE(script::select_index(tab, static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) - 1));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_TRUE(script::select_text(GetDlgItem(page, 1028), u"Custom"));
      OEMDEV& record = record_of(page);
      ASSERT_EQ(record.nColorMatch, 8);
      DevOption* option = Sheet_GetDevOption(sheet_of(page));
      ASSERT_TRUE(option);
      option->CustomAcquisition = 2;
      write_wide_field(option->IPAddress, u"127.0.0.1");
      if (before) before(record);
      script::queue_dialog_script([&](const script::ModalDialog& colour) { body(colour, record); });
      ASSERT_TRUE(script::click(page, 1007));
      if (after) after(record);
    });
  }
  // The same, body running in dialog 126, opened from 2505's button.
  void open_manager(const std::function<void(HWND dialog, OEMDEV& record)>& body,
                    const std::function<void(OEMDEV& record)>& before = {},
                    const std::function<void(OEMDEV& record)>& after = {}) {
    open_colour(
        [&](const script::ModalDialog& colour, OEMDEV& record) {
          EXPECT_EQ(colour.template_id, 2505);
          script::queue_dialog_script([&](const script::ModalDialog& d) {
            EXPECT_EQ(d.template_id, 126);
            body(d.dialog, record);
          });
          EXPECT_TRUE(script::click(colour.dialog, 1528));
        },
        before, after);
  }
};

// Offered are the printer's profiles at locations the model has; they move
// to the driver's list, a row made by hand joins them, and OK stores both
// tabs' lists, which the colour dialog is asked to show again.
TEST_F(ProfileManageDialog, MovesAndNewRowsAreStoredAtOk) {
  // A destination row at a location the model does not know keeps its id.
  PrnProfileInfo odd{};
  write_wide_field(odd.szDownloadName, u"odd.icc");
  odd.dwSrcType.set(9);
  ASSERT_EQ(WriteDestinationProfList(printer_.get(), std::vector<PrnProfileInfo>{odd}), ERROR_SUCCESS);
  open_manager([&](HWND d, OEMDEV&) {
    EXPECT_EQ(rows(d, IDC_PROFILE_AVAILABLE),
              (std::vector<std::u16string>{u"office.icc|Office|Hard Disk", u"photo.icc|Photo|Memory Card"}));
    EXPECT_TRUE(rows(d, IDC_PROFILE_DRIVER).empty());
    EXPECT_FALSE(on(d, IDC_ADD_SEL));
    EXPECT_TRUE(on(d, IDC_PROFILE_ADD_ALL));
    EXPECT_FALSE(on(d, IDC_PROFILE_REMOVE));
    expect_fields(d, {.file = false, .location = false, .name = false});
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_AVAILABLE, 1));
    ASSERT_TRUE(script::click(d, IDC_ADD_SEL));
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER), (std::vector<std::u16string>{u"photo.icc|Photo|Memory Card"}));
    EXPECT_EQ(rows(d, IDC_PROFILE_AVAILABLE), (std::vector<std::u16string>{u"office.icc|Office|Hard Disk"}));
    // A printer row: its file name and location are the printer's.
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_DRIVER, 0));
    EXPECT_TRUE(on(d, IDC_PROFILE_REMOVE));
    expect_fields(d, {.file = false, .location = false, .name = true});

    // New: empty, so only the edits can be used until it has a name.
    ASSERT_TRUE(script::click(d, IDC_PROFILE_NEW));
    for (int id : {IDC_ADD_SEL, IDC_PROFILE_ADD_ALL, IDC_PROFILE_REMOVE, IDC_PROFILE_NEW, IDOK, IDC_PROFILE_AVAILABLE,
                   IDC_PROFILE_DRIVER, IDC_PROFILE_TAB})
      EXPECT_FALSE(on(d, id)) << id;
    expect_fields(d, {.file = true, .location = true, .name = true});
    ASSERT_TRUE(script::replace_text(d, IDC_PROFILE_FILE_EDIT, u"Mine.icc"));
    ASSERT_TRUE(script::replace_text(d, IDC_PROF_EDIT, u"My own"));
    ASSERT_TRUE(script::select_text(d, IDC_PROFILE_LOCATION, u"Printer Memory"));
    EXPECT_TRUE(on(d, IDOK));
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER)[1], u"Mine.icc|My own|Printer Memory");

    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_TAB, 1));
    EXPECT_EQ(rows(d, IDC_PROFILE_AVAILABLE),
              (std::vector<std::u16string>{u"gloss.icc|Gloss|Hard Disk", u"matte.icc|Matte|Printer Memory"}));
    ASSERT_TRUE(script::click(d, IDC_PROFILE_ADD_ALL));
    EXPECT_TRUE(rows(d, IDC_PROFILE_AVAILABLE).empty());
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER), (std::vector<std::u16string>{u"odd.icc||", u"gloss.icc|Gloss|Hard Disk",
                                                             u"matte.icc|Matte|Printer Memory"}));
    snapshot(d, "uiproc_manage_profiles_destination");
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_TAB, 0));
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER).size(), 2u) << "the first tab's rows were kept";
    snapshot(d, "uiproc_manage_profiles_rgb");
    EXPECT_EQ(refreshes(), 0);
    ASSERT_TRUE(script::click(d, IDOK));
  });
  EXPECT_EQ(refreshes(), 1);
  EXPECT_EQ(stored(printer_.get(), ReadRGBSourceProfList),
            (std::vector<std::u16string>{u"photo.icc|Photo|3", u"Mine.icc|My own|2"}));
  EXPECT_EQ(stored(printer_.get(), ReadDestinationProfList),
            (std::vector<std::u16string>{u"odd.icc||9", u"gloss.icc|Gloss|0", u"matte.icc|Matte|2"}));
}

// Cancel after moves stores nothing, asks for no refresh and puts back the
// location the opening set to the model's default.
TEST_F(ProfileManageDialog, CancelChangesNothing) {
  open_manager(
      [&](HWND d, OEMDEV& record) {
        page_state::expect_help_topics(d,
                                       {{6910, {1532, 1533}},
                                        {6920, {1534}},
                                        {6925, {1535}},
                                        {6930, {1536}},
                                        {6915, {1537, 1538}},
                                        {6935, {1540}},
                                        {6945, {1542, 1543}},
                                        {6950, {1544, 1545}},
                                        {6955, {1621, 1640, 1624}}},
                                       {}, /*every_control_named=*/false);
        EXPECT_EQ(record.dwProfSrcType.get(), 0u) << "new rows start at the model's default";
        // Both lists' rows are as high as their icons, from the first one made.
        const auto row_height = [&](int id) {
          RECT row{};
          row.left = LVIR_BOUNDS;
          EXPECT_TRUE(SendDlgItemMessageW(d, id, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) << id;
          return row.bottom - row.top;
        };
        EXPECT_EQ(row_height(IDC_PROFILE_AVAILABLE), 16);
        page_state::expect_item_heights_as_answered(d);
        ASSERT_TRUE(script::click(d, IDC_PROFILE_ADD_ALL));
        EXPECT_EQ(row_height(IDC_PROFILE_DRIVER), 16);
        ASSERT_TRUE(script::click(d, IDCANCEL));
      },
      [](OEMDEV& record) { record.dwProfSrcType = 3; },
      [](OEMDEV& record) { EXPECT_EQ(record.dwProfSrcType.get(), 3u); });
  EXPECT_EQ(refreshes(), 0);
  EXPECT_TRUE(stored(printer_.get(), ReadRGBSourceProfList).empty());
  ProfileRows read;
  DWORD count = 77;
  ReadRGBSourceProfList(printer_.get(), read, count);
  EXPECT_EQ(count, 77u) << "no count was written";
}

// A printer that gives no answer about its profiles (within the question's
// bound) offers none, and the user is told.
TEST_F(ProfileManageDialog, APrinterThatDoesNotAnswerIsTold) {
  devproc_->get<FakeDevprocSetAnswerFn>("FakeDevproc_SetAnswer")("profiles", FALSE);
  platform::clear_message_box_calls();
  open_manager([&](HWND d, OEMDEV&) {
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Information could not be obtained from the printer"), std::u16string::npos);
    ASSERT_TRUE(script::click(d, IDCANCEL));
  });
}

// The checks: a name another row has at the same location (in another
// case), a printer profile already listed is not offered, the ten-row limit,
// and what Remove gives back.
TEST_F(ProfileManageDialog, DuplicatesLimitsAndRemove) {
  std::vector<PrnProfileInfo> cached;
  for (int n = 0; n < 8; ++n) {
    PrnProfileInfo p{};
    write_wide_field(p.szDownloadName, u"own" + platform::to_utf16(std::to_string(n)) + u".icc");
    cached.push_back(p);
  }
  PrnProfileInfo office{};
  write_wide_field(office.szDownloadName, u"OFFICE.ICC");
  cached.push_back(office);
  ASSERT_EQ(WriteRGBSourceProfList(printer_.get(), cached), ERROR_SUCCESS);
  add(0, "Office card", "office.icc", "Prof_MemoryCard1", 6);
  add(0, "Third", "third.icc", "Prof_HDD", 6);
  open_manager([&](HWND d, OEMDEV&) {
    // office.icc on the hard disk is listed already (in capitals); on the
    // card it is another profile.
    EXPECT_EQ(rows(d, IDC_PROFILE_AVAILABLE), (std::vector<std::u16string>{u"photo.icc|Photo|Memory Card",
                                                                u"office.icc|Office card|Memory Card",
                                                                u"third.icc|Third|Hard Disk"}));
    ASSERT_EQ(rows(d, IDC_PROFILE_DRIVER).size(), 9u);
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER)[8], u"OFFICE.ICC||Hard Disk");
    EXPECT_FALSE(on(d, IDC_PROFILE_ADD_ALL)) << "9 and 3 do not fit 10";
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_AVAILABLE, 0));
    EXPECT_TRUE(on(d, IDC_ADD_SEL));
    ASSERT_TRUE(script::click(d, IDC_ADD_SEL));
    EXPECT_FALSE(on(d, IDC_ADD_SEL));
    EXPECT_FALSE(on(d, IDC_PROFILE_NEW));

    // A hand-made row renamed to another row's name at its location.
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_DRIVER, 1));
    ASSERT_TRUE(script::replace_text(d, IDC_PROFILE_FILE_EDIT, u"OWN0.icc"));
    EXPECT_FALSE(on(d, IDOK));
    EXPECT_FALSE(on(d, IDC_PROFILE_TAB));
    EXPECT_FALSE(script::select_index(d, IDC_PROFILE_TAB, 1)) << "no tab change meanwhile";
    ASSERT_TRUE(script::select_text(d, IDC_PROFILE_LOCATION, u"Flash Memory"));
    EXPECT_TRUE(on(d, IDOK)) << "at another location it is another profile";
    ASSERT_TRUE(script::replace_text(d, IDC_PROFILE_FILE_EDIT, u""));
    EXPECT_FALSE(on(d, IDOK)) << "a name is needed";
    ASSERT_TRUE(script::replace_text(d, IDC_PROFILE_FILE_EDIT, u"ninechars.icc"));
    EXPECT_TRUE(on(d, IDOK)) << "the model takes long names";

    // Remove: a printer row goes back to the offer, a hand-made one is gone.
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_DRIVER, 9));
    ASSERT_TRUE(script::click(d, IDC_PROFILE_REMOVE));
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER).size(), 9u);
    EXPECT_EQ(rows(d, IDC_PROFILE_AVAILABLE).back(), u"photo.icc|Photo|Memory Card");
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_PROFILE_AVAILABLE, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2)
        << "the row given back is selected, ready to be added again";
    EXPECT_TRUE(on(d, IDC_ADD_SEL));
    ASSERT_TRUE(script::select_index(d, IDC_PROFILE_DRIVER, 0));
    ASSERT_TRUE(script::click(d, IDC_PROFILE_REMOVE));
    EXPECT_EQ(rows(d, IDC_PROFILE_DRIVER).size(), 8u);
    EXPECT_EQ(rows(d, IDC_PROFILE_AVAILABLE).size(), 3u);
    ASSERT_TRUE(script::click(d, IDOK));
  });
  const auto rgb = stored(printer_.get(), ReadRGBSourceProfList);
  ASSERT_EQ(rgb.size(), 8u);
  EXPECT_EQ(rgb[0], u"ninechars.icc||1");
}

// Where the model asks for 8.3 names, nine characters before the dot are
// refused.
TEST_F(ProfileManageDialog, ShortNamesWhereTheModelAsksForThem) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const std::string from = "ColorProfile_FileName = TYPE1";
    if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), "ColorProfile_FileName = TYPE2");
  }));
  open_manager([&](HWND d, OEMDEV&) {
    ASSERT_TRUE(script::click(d, IDC_PROFILE_NEW));
    ASSERT_TRUE(script::replace_text(d, IDC_PROFILE_FILE_EDIT, u"ninechars.icc"));
    EXPECT_FALSE(on(d, IDOK));
    ASSERT_TRUE(script::replace_text(d, IDC_PROFILE_FILE_EDIT, u"eightchr.icc"));
    EXPECT_TRUE(on(d, IDOK));
    ASSERT_TRUE(script::click(d, IDCANCEL));
  });
}

// The rules are checked as the dialog opens, on the location the opening
// chose: while its stop icon shows, a row made by hand keeps the location
// list out of reach.
TEST_F(ProfileManageDialog, ARuledLocationStaysOutOfReachFromTheOpening) {
  for (const bool ruled : {false, true}) {
    SCOPED_TRACE(ruled ? "ruled" : "free");
    if (ruled)
      ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: change
target: Prof_Location
value: Prof_Location = Prof_HDD
when: Copies >= 0
chgmsg: 10
tooltip: 10
)"));
    open_manager([&](HWND d, OEMDEV&) {
      ASSERT_TRUE(script::click(d, IDC_PROFILE_NEW));
      expect_fields(d, {.file = true, .location = !ruled, .name = true});
      ASSERT_TRUE(script::click(d, IDCANCEL));
    });
  }
}

// A model's rule for the file and profile names holds as they are typed:
// the characters it refuses are taken out.
TEST_F(ProfileManageDialog, TypedNamesKeepToTheModelsRules) {
  int replaced = 0;
  ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
    for (const char* name : {"[Prof_FileName] editrule\nlength: chars 0 260", "[Prof_ProfName] editrule\nlength: chars 0 30"}) {
      const std::string from = std::string(name) + "\nvalue: none none\ncheck: never 0 0 0 0";
      const std::string to = std::string(name) + "\nvalue: none none\nothers: remove \"*?\"\ncheck: typing 1 28 0 0";
      if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to), ++replaced;
    }
  }));
  ASSERT_EQ(replaced, 2);
  open_manager([&](HWND d, OEMDEV&) {
    ASSERT_TRUE(script::click(d, IDC_PROFILE_NEW));
    ASSERT_TRUE(script::type_text(d, IDC_PROFILE_FILE_EDIT, u"ab*c.icc"));
    EXPECT_EQ(script::text(GetDlgItem(d, IDC_PROFILE_FILE_EDIT)), u"abc.icc");
    ASSERT_TRUE(script::type_text(d, IDC_PROF_EDIT, u"My?own"));
    EXPECT_EQ(script::text(GetDlgItem(d, IDC_PROF_EDIT)), u"Myown");
    ASSERT_TRUE(script::click(d, IDCANCEL));
  });
}

// A model of colour class 6 gets the halftone-only template, which has
// neither profile button.
TEST_F(ProfileManageDialog, ColourClassSixHasNoProfileButtons) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const std::string from = "Dlg_ColorSetting     = TYPE4";
    if (const size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), "Dlg_ColorSetting = TYPE6");
  }));
  WORD seen = 0;
  open_colour([&](const script::ModalDialog& colour, OEMDEV&) {
    seen = colour.template_id;
    EXPECT_EQ(GetDlgItem(colour.dialog, 1528), nullptr);
    EXPECT_EQ(GetDlgItem(colour.dialog, 1393), nullptr);
    EXPECT_TRUE(script::click(colour.dialog, IDCANCEL));
  });
  EXPECT_EQ(seen, 2529);
}

}  // namespace
