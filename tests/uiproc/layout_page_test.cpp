// The Layout page (101) on the real document sheet: psuiplug's sheet of a
// printer of the test root over the real uiproc, with the stand-in for
// devproc.
#include "document_sheet_fixture.h"
#include "page_state.h"

#include <layout_page.h>

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>
#include <common/records/option_rows.h>
#include <common/records/record_text.h>
#include <common/records/sheet_context.h>
#include <common/ui/owner_draw.h>
#include <common/ui/sheet_accessors.h>

#include <platform/codepage.h>
#include <platform/controls.h>
#include <platform/devmode.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/script.h>
#include <platform/spooler.h>
#include <platform/system.h>
#include <platform/text.h>
#include <platform/users.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"Layout Printer";
constexpr int kLayoutTab = 1;
// The model's installable options: "OpDuplex" is the fifth, "EnaOpDuplex"
// its second option.
constexpr size_t kDuplexOptionRow = 4;
constexpr uint32_t kDuplexInstalled = 1;

SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }
OEMDEV& record_of(HWND page) { return *Sheet_GetOEMDev(sheet_of(page)); }
bool enabled(HWND page, int id) { return script::enabled(GetDlgItem(page, id)); }
int selection(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }
std::vector<std::u16string> items(HWND page, int id) {
  std::vector<std::u16string> out;
  const int n = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char16_t buf[80] = {};
    SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.emplace_back(buf);
  }
  return out;
}
// The option values of a combo's rows (item data: the row, its head first).
std::vector<int32_t> row_values(HWND page, int id) {
  std::vector<int32_t> out;
  const int n = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const LRESULT data = SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(data) + offsetof(OptionHead, nValue), sizeof value);
    out.push_back(value);
  }
  return out;
}
// The picture the page draws for entry index of combo id is cell of the
// image and mask strips (the binding combo: with the refused-row overlay or
// none): both drawn on white and compared pixel for pixel.
testing::AssertionResult draws_cell(HWND page, int id, int index, int image, int mask, int cell,
                                    bool overlay = false) {
  constexpr int kWidth = 200, kHeight = 32;
  const auto draw = [&](const std::function<void(DRAWITEMSTRUCT&)>& paint) {
    return page_state::item_pixels(page, id, ODT_COMBOBOX, index, kWidth, kHeight, paint);
  };
  const auto drawn = draw([&](DRAWITEMSTRUCT& item) {
    SendMessageW(page, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
  });
  const auto expected = draw([&](DRAWITEMSTRUCT& item) {
    char16_t text[64] = {};
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
    HMODULE images = GetModuleHandleW(u"imageres.so");
    FillItemBackground(&item);
    if (id == 1046)
      DrawItemBitmapOverlayText(&item, images, image, mask, cell, text, overlay ? 779 : 0, overlay ? 780 : 0);
    else
      DrawItemBitmapText(&item, images, image, mask, cell, text, 32, 32);
  });
  if (drawn == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "entry " << index << " of " << id << " is not cell " << cell << " of "
                                     << image;
}
int index_of(HWND page, int id, std::u16string_view text) {
  const auto shown = items(page, id);
  const auto at = std::find(shown.begin(), shown.end(), text);
  return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
}
void pick(HWND page, int id, std::u16string_view text) {
  ASSERT_TRUE(script::select_text(GetDlgItem(page, id), text)) << id;
}
int current_tab(HWND sheet) {
  return static_cast<int>(SendMessageW(script::find_control(sheet, kSheetTabId), TCM_GETCURSEL, 0, 0));
}
// Leaving for the first tab: true when the page let the sheet go.
bool leave(HWND sheet) {
  (void)script::select_index(script::find_control(sheet, kSheetTabId), 0);
  return current_tab(sheet) == 0;
}

class LayoutPage : public DocumentSheetTest {
 protected:
  LayoutPage() : DocumentSheetTest(kPrinter) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentSheetTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) { d.Option[kDuplexOptionRow].set(kDuplexInstalled); }));
  }

  // Opens the document sheet on the Layout page.
  void run(const std::function<void(HWND sheet, HWND page)>& body) { open_sheet_on(kLayoutTab, 101, body); }
  // The printer's DevOption changed by edit.
  void edit_devoption(const std::function<void(DevOption&)>& edit) {
    DevOption devoption{};
    DWORD type = 0;
    DWORD needed = 0;
    GetPrinterDataW(printer_.get(), u"DevOption", &type, reinterpret_cast<BYTE*>(&devoption), sizeof devoption,
                    &needed);
    edit(devoption);
    ASSERT_EQ(SetPrinterDataW(printer_.get(), u"DevOption", REG_BINARY, reinterpret_cast<const BYTE*>(&devoption),
                              sizeof devoption),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void show_change_messages() {
    ASSERT_NO_FATAL_FAILURE(edit_devoption([](DevOption& d) { d.DisplayConstMsg.set(1); }));
  }
  // Leaves the page (PSN_KILLACTIVE), runs between, and comes back
  // (PSN_SETACTIVE).
  static void reactivate(HWND sheet, HWND page, const std::function<void()>& between = {}) {
    HWND tab = script::find_control(sheet, kSheetTabId);
    const int at = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    // By way of the Other page, which stores none of the layout's fields
    // (the Basic page would store its orientation over a changed one).
    constexpr int kOtherTab = 6;
    ASSERT_TRUE(script::select_index(tab, kOtherTab));
    if (between) between();
    ASSERT_TRUE(script::select_index(tab, at));
    ASSERT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
  }
};

// 4 pages per sheet, 2-sided on the left edge and chapters: leaving stores
// them with the derived job values and writes the chapters normalised.
TEST_F(LayoutPage, StoresTheLayoutAndNormalisesTheChapters) {
  run([&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
    EXPECT_TRUE(enabled(page, 1025));
    pick(page, 1025, u"4 Pages per Sheet");
    pick(page, 1286, u"2-Sided Printing");
    pick(page, 1046, u"Left Edge");
    ASSERT_TRUE(script::set_check(page, 1294, BST_CHECKED));
    ASSERT_TRUE(script::replace_text(page, 1147, u"10-8,3,4-5"));
    ASSERT_TRUE(leave(sheet));
    EXPECT_EQ(script::text(GetDlgItem(page, 1147)), u"3-5,8-10");
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(r.bNup, 1);
    EXPECT_EQ(r.nNup, 2);
    EXPECT_EQ(r.nDuplex, 2);
    EXPECT_EQ(r.nBinding, 15);
    EXPECT_EQ(r.bChapterMode, 1);
    EXPECT_EQ(read_wide_field(r.szChapterPage), u"3-5,8-10");
    EXPECT_EQ(r.byNupPages, 1);
    EXPECT_EQ(Sheet_GetPublicDM(sheet_of(page))->dmDuplex, DMDUP_VERTICAL);
  });
}

// The chapter check's results: each refusal keeps the page with its
// message; the text is left as typed.
TEST_F(LayoutPage, ChapterCheckRefusesWithItsMessage) {
  const struct {
    std::u16string text;
    std::u16string message;
  } rows[] = {
      {u"", u"This item cannot be left empty. \nEnter the pages that start chapters."},
      {u"1-4,3-5", u"\"3-4\" is not a page number."},
      {u"10000", u"Page numbers must lie between 1 and 9999."},
      {u"07", u"The chapter pages are not in a valid form (e.g. 1,5,12)."},
      {u"1-", u"The chapter pages are not in a valid form (e.g. 1,5,12)."},
      {u"1a", u"The chapter pages are not in a valid form (e.g. 1,5,12)."},
      {u"1,,2", u"The chapter pages are not in a valid form (e.g. 1,5,12)."},
      {u"1-2-3", u"The chapter pages are not in a valid form (e.g. 1,5,12)."},
      {u"1-51", u"At most 50 chapter pages can be entered."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.text));
    platform::clear_message_box_calls();
    run([&](HWND sheet, HWND page) {
      ASSERT_TRUE(script::set_check(page, 1294, BST_CHECKED));
      ASSERT_TRUE(script::replace_text(page, 1147, row.text));
      EXPECT_FALSE(leave(sheet));
      const auto boxes = platform::message_box_calls();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, u"Warning");
      EXPECT_EQ(boxes[0].text, row.message);
      EXPECT_EQ(script::text(GetDlgItem(page, 1147)), row.text);
    });
  }
}

// A text of 512 bytes or more in code page 932 is cut to at most 511 bytes
// as it changes, never inside a double-byte character; the record waits for
// the validation.
TEST_F(LayoutPage, ChapterTextIsCutToItsBytes) {
  const std::u16string kana = u"\u3042";  // two bytes in 932
  const struct {
    size_t digits;
    size_t kept_kana;  // of 150
  } rows[] = {{299, 106}, {300, 105}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.digits);
    std::u16string typed(row.digits, u'1');
    for (int i = 0; i < 150; ++i) typed += kana;
    run([&](HWND, HWND page) {
      ASSERT_TRUE(script::set_check(page, 1294, BST_CHECKED));
      const std::u16string stored = read_wide_field(record_of(page).szChapterPage);
      platform::set_ansi_code_page(932);
      SetDlgItemTextW(page, 1147, typed.c_str());
      const std::u16string shown = script::text(GetDlgItem(page, 1147));
      const size_t bytes = platform::wide_to_mb(shown).size();
      platform::set_ansi_code_page(1252);
      EXPECT_LE(bytes, 511u);
      EXPECT_EQ(shown, typed.substr(0, row.digits + row.kept_kana));
      EXPECT_EQ(read_wide_field(record_of(page).szChapterPage), stored);
    });
  }
}

// Booklet printing disables the binding controls, clears the binding
// margin and enables "Booklet Setting..."; 2-sided gives them back.
TEST_F(LayoutPage, BookletTakesTheBindingControls) {
  run([&](HWND, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1288, BST_CHECKED));
    ASSERT_EQ(record_of(page).bBinding, 1);
    EXPECT_TRUE(enabled(page, 1052));
    EXPECT_FALSE(enabled(page, 1128));
    pick(page, 1286, u"Booklet");
    ASSERT_EQ(record_of(page).nDuplex, 3);
    for (int id : {1288, 1046, 1052, 1049}) EXPECT_FALSE(enabled(page, id)) << id;
    EXPECT_TRUE(enabled(page, 1128));
    EXPECT_EQ(record_of(page).bBinding, 0);
    EXPECT_EQ(IsDlgButtonChecked(page, 1288), static_cast<UINT>(BST_UNCHECKED));
    pick(page, 1286, u"2-Sided Printing");
    for (int id : {1288, 1046, 1049}) EXPECT_TRUE(enabled(page, id)) << id;
    EXPECT_FALSE(enabled(page, 1052)) << "the margin is off";
    EXPECT_FALSE(enabled(page, 1128));
  });
}

// N-up turned on over a poster value with manual zoom asks first: No
// leaves N-up off and checks nothing; Yes turns the poster into 2up.
TEST_F(LayoutPage, PosterWithManualZoomAsksBeforeTurningNupOn) {
  ASSERT_NO_FATAL_FAILURE(show_change_messages());
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    platform::clear_message_box_calls();
    platform::set_message_box_policy([answer](const platform::MessageBoxCall&) { return answer; });
    run([&](HWND sheet, HWND page) {
      OEMDEV& r = record_of(page);
      r.bScaleAuto = 0;
      r.nNup = 7;
      ASSERT_TRUE(script::click(page, 1779));
      const auto boxes = platform::message_box_calls();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find(u"Poster printing needs automatic zoom."), std::u16string::npos);
      if (answer == IDNO) {
        EXPECT_EQ(r.bNup, 0);
        EXPECT_EQ(r.nNup, 7);
        EXPECT_EQ(IsDlgButtonChecked(page, 1779), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
      } else {
        EXPECT_EQ(r.bNup, 1);
        EXPECT_EQ(r.nNup, 1);
        EXPECT_EQ(items(page, 1025)[static_cast<size_t>(selection(page, 1025))], u"2 Pages per Sheet");
      }
    });
  }
  platform::set_message_box_policy({});
}

// A model without posters offers none.
TEST_F(LayoutPage, PostersOnlyWithThePosterSwitch) {
  std::vector<std::u16string> with;
  run([&](HWND, HWND page) { with = items(page, 1025); });
  EXPECT_EQ(std::count(with.begin(), with.end(), u"Poster 2 x 2"), 1);
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const size_t at = text.find("\nPoster ");
    if (at != std::string::npos) text.replace(at, text.find('\n', at + 1) - at, "\nPoster = Disable");
  }));
  run([&](HWND, HWND page) {
    for (const auto& item : items(page, 1025)) EXPECT_EQ(item.find(u"Poster"), std::u16string::npos);
    EXPECT_EQ(items(page, 1025).size(), with.size() - 3);
  });
}

// Stored values no row carries select nothing and never keep the page.
TEST_F(LayoutPage, UnknownStoredValuesSelectNothing) {
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
      OEMDEV& r = record_of(page);
      r.nNup = 6;
      r.nDuplex = 9;
    }));
    EXPECT_EQ(selection(page, 1025), -1);
    EXPECT_EQ(selection(page, 1286), -1);
    EXPECT_FALSE(enabled(page, 1025)) << "N-up is off";
    EXPECT_TRUE(leave(sheet));
  });
}

// The chapter text of a record without its terminator shows cut at the
// field's 512 characters (and then below 512 bytes as it is shown).
TEST_F(LayoutPage, UnterminatedChapterTextShowsCut) {
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
      for (auto& c : record_of(page).szChapterPage) c.set(u'7');
    }));
    EXPECT_EQ(script::text(GetDlgItem(page, 1147)), std::u16string(511, u'7'));
  });
}

// Booklet printing with N-up on: the model's change rule asks to turn
// N-up off; No puts the duplex combo and the record back.
TEST_F(LayoutPage, BookletWithNupDeclinedPutsDuplexBack) {
  ASSERT_NO_FATAL_FAILURE(show_change_messages());
  platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
    return (box.type & MB_YESNO) ? IDNO : IDOK;
  });
  run([&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
    pick(page, 1286, u"2-Sided Printing");
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    platform::clear_message_box_calls();
    pick(page, 1286, u"Booklet");
    EXPECT_EQ(platform::message_box_calls().size(), 1u);
    EXPECT_EQ(record_of(page).nDuplex, 2);
    EXPECT_EQ(record_of(page).bNup, 1);
    EXPECT_EQ(items(page, 1286)[static_cast<size_t>(selection(page, 1286))], u"2-Sided Printing");
    EXPECT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
  });
  platform::set_message_box_policy({});
}

// A model with the two-page combination lists the repeat rows of the
// sheet's orientation: up and down on portrait sheets, left and right on
// landscape ones, in the model's order.
TEST_F(LayoutPage, CombinationRowsFollowTheSheet) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const size_t at = text.find("\nEngine2in1 ");
    if (at != std::string::npos) text.replace(at, text.find('\n', at + 1) - at, "\nEngine2in1 = Enable");
    // The combination values the page and the normaliser use: 0 to 5.
    const std::string rows =
        "TwoInOne     = \"2 Pages on a Sheet\"        value=1    text=\"2IN1\"\n"
        "TwoRepeat    = \"2 Copies on a Sheet\"       value=2    text=\"2REPEAT\"\n";
    const size_t r = text.find(rows);
    if (r != std::string::npos)
      text.replace(r, rows.size(),
                   "TwoInOne = \"2 Pages on a Sheet\" value=0 text=\"2IN1\"\n"
                   "TwoRepeat = \"2 Copies on a Sheet\" value=1 text=\"2REPEAT\"\n"
                   "TwoRepeatR_L = \"Left\" value=2\nTwoRepeatR_R = \"Right\" value=3\n"
                   "TwoRepeatR_U = \"Up\" value=4\nTwoRepeatR_D = \"Down\" value=5\n");
  }));
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { record_of(page).nOrientation = 1; }));
    EXPECT_EQ(items(page, 1031),
              (std::vector<std::u16string>{u"2 Pages on a Sheet", u"2 Copies on a Sheet", u"Up", u"Down"}));
    EXPECT_TRUE(draws_cell(page, 1031, 0, 965, 966, 0));
    EXPECT_TRUE(draws_cell(page, 1031, 1, 973, 974, 0));
    EXPECT_TRUE(draws_cell(page, 1031, 2, 978, 977, 0));
    EXPECT_TRUE(draws_cell(page, 1031, 3, 975, 976, 0));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { record_of(page).nOrientation = 2; }));
    EXPECT_EQ(items(page, 1031),
              (std::vector<std::u16string>{u"2 Pages on a Sheet", u"2 Copies on a Sheet", u"Left", u"Right"}));
    EXPECT_TRUE(draws_cell(page, 1031, 0, 963, 964, 0));
    EXPECT_TRUE(draws_cell(page, 1031, 1, 967, 968, 0));
    EXPECT_TRUE(draws_cell(page, 1031, 2, 969, 970, 0));
    EXPECT_TRUE(draws_cell(page, 1031, 3, 971, 972, 0));
    // The two-page switch shows the record's and stores its own field.
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { record_of(page).bLayout = 1; }));
    EXPECT_EQ(IsDlgButtonChecked(page, 1296), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(enabled(page, 1031));
    ASSERT_TRUE(script::click(page, 1296));
    EXPECT_EQ(record_of(page).bLayout, 0);
    EXPECT_FALSE(enabled(page, 1031));
    // Pages per sheet turn the sheet, and the list turns with it.
    const std::vector<std::u16string> up_down{u"2 Pages on a Sheet", u"2 Copies on a Sheet", u"Up", u"Down"};
    const std::vector<std::u16string> left_right{u"2 Pages on a Sheet", u"2 Copies on a Sheet", u"Left", u"Right"};
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
      OEMDEV& r = record_of(page);
      r.nOrientation = 1;
      r.bNup = 0;
      r.nNup = 1;
    }));
    EXPECT_EQ(items(page, 1031), up_down);
    ASSERT_TRUE(script::click(page, 1779));
    EXPECT_EQ(items(page, 1031), left_right) << "2 pages per sheet";
    pick(page, 1025, u"4 Pages per Sheet");
    EXPECT_EQ(items(page, 1031), up_down);
    pick(page, 1025, u"2 Pages per Sheet");
    EXPECT_EQ(items(page, 1031), left_right);
    // So does a booklet, which the driver lays out on the turned sheet.
    ASSERT_TRUE(script::click(page, 1779));
    EXPECT_EQ(items(page, 1031), up_down);
    pick(page, 1286, u"Booklet");
    EXPECT_EQ(items(page, 1031), left_right);
    pick(page, 1286, u"1-Sided Printing");
    EXPECT_EQ(items(page, 1031), up_down);
  });
}

// A chapter limit outside 31..99 counts as 30.
TEST_F(LayoutPage, ChapterLimitOutsideItsRangeIsThirty) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const size_t at = text.find("\nChapterMaxCnt ");
    if (at != std::string::npos) text.replace(at, text.find('\n', at + 1) - at, "\nChapterMaxCnt = 120");
  }));
  run([&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1294, BST_CHECKED));
    ASSERT_TRUE(script::replace_text(page, 1147, u"1-31"));
    EXPECT_FALSE(leave(sheet));
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"At most 30 chapter pages can be entered.");
    ASSERT_TRUE(script::replace_text(page, 1147, u"1-30"));
    EXPECT_TRUE(leave(sheet));
  });
}


// A model with the four-edge binding tables lists the edges that suit the
// sheet the pages land on: N-up 2 and 6 turn it. A layout no table fits
// (a stored N-up 6) leaves the combo empty and disabled, and only booklet
// printing may then leave the page. A stored edge the table lacks gives
// way to the table's first row.
TEST_F(LayoutPage, FourEdgeBindingTablesFollowTheSheet) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    const size_t at = text.find("\nBindingEdge ");
    if (at != std::string::npos) text.replace(at, text.find('\n', at + 1) - at, "\nBindingEdge = 4Bind");
  }));
  const struct {
    const char* name;
    short orientation;
    BYTE nup;  // 0: N-up off
    std::vector<int32_t> rows;
    std::u16string duplex_at_leaving;  // chosen with no change handler
    bool leaves;
    bool read_only = false;
  } cases[] = {
      {"portrait", 1, 0, {0, 1, 6, 7}, u"", true},
      {"landscape", 2, 0, {2, 3, 4, 5}, u"", true},
      {"portrait 2up", 1, 1, {2, 3, 4, 5}, u"", true},
      {"landscape 6up", 2, 3, {0, 1, 6, 7}, u"", true},
      {"portrait 4up", 1, 2, {0, 1, 6, 7}, u"", true},
      {"poster", 2, 7, {2, 3, 4, 5}, u"", true},
      {"stored 6", 1, 6, {}, u"", false},
      {"stored 6, booklet", 1, 6, {}, u"Booklet", true},
      {"stored 6, read-only sheet", 1, 6, {}, u"", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run([&](HWND sheet, HWND page) {
      if (c.read_only) ASSERT_NO_FATAL_FAILURE(mark_read_only(page));
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
        OEMDEV& r = record_of(page);
        r.nOrientation = c.orientation;
        r.bNup = c.nup != 0;
        r.nNup = c.nup ? c.nup : 1;
        r.nDuplex = 2;
        r.nBinding = 15;
      }));
      EXPECT_EQ(row_values(page, 1046), c.rows);
      // Each edge's picture, on the strip of the sides printed (a poster
      // prints one).
      constexpr int kEdgeCell[] = {0, 1, 4, 5, 6, 7, 2, 3};
      const bool one_side = record_of(page).nDuplex == 1;
      for (size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_TRUE(draws_cell(page, 1046, static_cast<int>(i), one_side ? 6069 : 6071, one_side ? 6070 : 6072,
                               kEdgeCell[static_cast<size_t>(c.rows[i])]));
      if (c.rows.empty()) {
        EXPECT_FALSE(enabled(page, 1046));
        EXPECT_EQ(record_of(page).nBinding, 15) << "nothing to fall back on";
      } else {
        EXPECT_EQ(selection(page, 1046), 0);
        EXPECT_EQ(record_of(page).nBinding, c.rows[0]) << "the first row stands in for 15";
      }
      if (!c.duplex_at_leaving.empty()) {
        const auto shown = items(page, 1286);
        const auto at = std::find(shown.begin(), shown.end(), c.duplex_at_leaving);
        ASSERT_NE(at, shown.end());
        SendDlgItemMessageW(page, 1286, CB_SETCURSEL, static_cast<WPARAM>(at - shown.begin()), 0);
      }
      EXPECT_EQ(leave(sheet), c.leaves);
    });
  }
}

// Posters are printed on one side: choosing one over 2-sided printing
// turns duplex off once the change is confirmed, the combo showing the
// first row (1-Sided); 2-sided printing chosen afterwards is refused with
// the model's message, and the combo, the record and the public duplex stay
// as they were with no change reported.
TEST_F(LayoutPage, PostersAreOneSided) {
  ASSERT_NO_FATAL_FAILURE(show_change_messages());
  platform::set_message_box_policy([](const platform::MessageBoxCall& box) {
    return (box.type & MB_YESNO) ? IDYES : IDOK;
  });
  run([&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
    pick(page, 1286, u"2-Sided Printing");
    platform::clear_message_box_calls();
    pick(page, 1025, u"Poster 2 x 2");
    EXPECT_EQ(platform::message_box_calls().size(), 1u) << "the change confirmed";
    EXPECT_EQ(record_of(page).nNup, 7);
    EXPECT_EQ(record_of(page).nDuplex, 1);
    EXPECT_EQ(items(page, 1286)[static_cast<size_t>(selection(page, 1286))], u"1-Sided Printing");
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    DEVMODEW& dm = *Sheet_GetPublicDM(sheet_of(page));
    dm.dmDuplex = DMDUP_SIMPLEX;
    platform::clear_message_box_calls();
    pick(page, 1286, u"2-Sided Printing");
    const auto boxes = platform::message_box_calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"oster"), std::u16string::npos) << platform::to_utf8(boxes[0].text);
    EXPECT_EQ(record_of(page).nDuplex, 1);
    EXPECT_EQ(items(page, 1286)[static_cast<size_t>(selection(page, 1286))], u"1-Sided Printing");
    EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
    EXPECT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
  });
  platform::set_message_box_policy({});
}

// Each combo entry shows the cell its value, the sheet's orientation and
// the engine's flags call for.
TEST_F(LayoutPage, PicturesFollowValueSheetAndFlags) {
  const struct {
    const char* name;
    short orientation;
    BYTE nup;  // 0: N-up off
    BYTE duplex;
    int id;
    std::u16string entry;
    int image, mask, cell;
  } cases[] = {
      {"2up portrait", 1, 0, 1, 1025, u"2 Pages per Sheet", 6050, 6051, 2},
      {"4up landscape", 2, 0, 1, 1025, u"4 Pages per Sheet", 6050, 6051, 5},
      {"16up portrait", 1, 0, 1, 1025, u"16 Pages per Sheet", 6050, 6051, 10},
      {"poster 2x2", 1, 0, 1, 1025, u"Poster 2 x 2", 6050, 6051, 16},
      {"poster 3x3 landscape", 2, 0, 1, 1025, u"Poster 3 x 3", 6050, 6051, 19},
      {"6up landscape", 2, 0, 1, 1025, u"6 Pages per Sheet", 6050, 6051, 7},
      {"9up portrait", 1, 0, 1, 1025, u"9 Pages per Sheet", 6050, 6051, 8},
      {"poster 4x4 portrait", 1, 0, 1, 1025, u"Poster 4 x 4", 6050, 6051, 20},
      {"1-sided", 1, 0, 1, 1286, u"1-Sided Printing", 451, 452, 0},
      {"2-sided", 1, 0, 2, 1286, u"2-Sided Printing", 451, 452, 1},
      {"2-sided landscape", 2, 0, 2, 1286, u"2-Sided Printing", 449, 450, 1},
      {"booklet offered", 1, 0, 2, 1286, u"Booklet", 451, 452, 2},
      {"booklet refused by a poster", 1, 7, 1, 1286, u"Booklet", 451, 452, 3},
      {"booklet turns the sheet back", 1, 0, 3, 1286, u"Booklet", 451, 452, 2},
      {"left edge 1-sided portrait", 1, 0, 1, 1046, u"Left Edge", 6069, 6070, 0},
      {"left edge 2-sided landscape", 2, 0, 2, 1046, u"Left Edge", 6071, 6072, 6},
      {"top edge portrait", 1, 0, 2, 1046, u"Top Edge", 6071, 6072, 2},
      {"top edge landscape", 2, 0, 2, 1046, u"Top Edge", 6071, 6072, 4},
      {"right edge portrait", 1, 0, 1, 1046, u"Right Edge", 6069, 6070, 1},
      {"right edge landscape", 2, 0, 1, 1046, u"Right Edge", 6069, 6070, 7},
      {"automatic portrait: the left edge", 1, 0, 1, 1046, u"Auto", 6069, 6070, 0},
  };
  run([&](HWND sheet, HWND page) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
        OEMDEV& r = record_of(page);
        r.nOrientation = c.orientation;
        r.bNup = c.nup != 0;
        r.nNup = c.nup ? c.nup : 2;
        r.nDuplex = c.duplex;
        r.bScaleAuto = 1;
      }));
      ASSERT_EQ(record_of(page).nDuplex, c.duplex);
      const int at = index_of(page, c.id, c.entry);
      ASSERT_GE(at, 0);
      EXPECT_TRUE(draws_cell(page, c.id, at, c.image, c.mask, c.cell));
    }
  });
}

// Refused options change the pictures: a refused poster row moves the
// poster cells to their second set, and a refused binding edge carries the
// overlay.
TEST_F(LayoutPage, RefusedOptionsChangeThePictures) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "5"

rule: prohibit
target: Nup_op
value: Nup_op = 3x3
when: DoubleSides == Duplex
cstmsg: 12

rule: prohibit
target: BindingEdge_MFP
value: BindingEdge_MFP = RightBinding
when: DoubleSides == Duplex
cstmsg: 12
)"));
  run([&](HWND sheet, HWND page) {
    for (const BYTE duplex : {1, 2}) {
      SCOPED_TRACE(duplex);
      const bool refused = duplex == 2;
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
        OEMDEV& r = record_of(page);
        r.nOrientation = 1;
        r.bNup = 1;
        r.nNup = 2;
        r.nDuplex = duplex;
      }));
      EXPECT_TRUE(draws_cell(page, 1025, index_of(page, 1025, u"4 Pages per Sheet"), 6050, 6051, 4));
      EXPECT_TRUE(draws_cell(page, 1025, index_of(page, 1025, u"Poster 2 x 2"), 6050, 6051, refused ? 22 : 16));
      EXPECT_TRUE(draws_cell(page, 1046, index_of(page, 1046, u"Right Edge"), refused ? 6071 : 6069,
                             refused ? 6072 : 6070, 1, refused));
      EXPECT_TRUE(draws_cell(page, 1046, index_of(page, 1046, u"Left Edge"), refused ? 6071 : 6069,
                             refused ? 6072 : 6070, 0));
    }
  });
}

// Default takes the layout back to the printer's defaults, shows them and
// reports the change; a second Default changes nothing.
TEST_F(LayoutPage, DefaultPutsTheLayoutBack) {
  run([&](HWND sheet, HWND page) {
    const OEMDEV before = record_of(page);
    const std::u16string chapters = script::text(GetDlgItem(page, 1147));
    const auto shown = [&](int id) { return items(page, id)[static_cast<size_t>(selection(page, id))]; };
    const std::u16string duplex = shown(1286), binding = shown(1046);
    ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
    pick(page, 1025, u"4 Pages per Sheet");
    pick(page, 1286, u"2-Sided Printing");
    pick(page, 1046, u"Right Edge");
    for (int id : {1288, 1289, 1290, 1291, 1294, 2306}) ASSERT_TRUE(script::set_check(page, id, BST_CHECKED)) << id;
    ASSERT_TRUE(script::replace_text(page, 1147, u"2-4"));
    // The units the margin and shift dialogs last used.
    record_of(page).byBindingUnit = before.byBindingUnit ? 0 : 1;
    record_of(page).byImageShiftUnit = before.byImageShiftUnit ? 0 : 1;
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_TRUE(script::click(page, 1032));
    const OEMDEV& r = record_of(page);
    EXPECT_EQ(r.bTABImageShift, before.bTABImageShift);
    EXPECT_EQ(r.byBindingUnit, before.byBindingUnit);
    EXPECT_EQ(r.byImageShiftUnit, before.byImageShiftUnit);
    EXPECT_EQ(r.bNup, before.bNup);
    EXPECT_EQ(r.nNup, before.nNup);
    EXPECT_EQ(r.nDuplex, before.nDuplex);
    EXPECT_EQ(r.nBinding, before.nBinding);
    EXPECT_EQ(r.bBinding, before.bBinding);
    EXPECT_EQ(r.bRotate180, before.bRotate180);
    EXPECT_EQ(r.bStopBlankPaper, before.bStopBlankPaper);
    EXPECT_EQ(r.bImgShift, before.bImgShift);
    EXPECT_EQ(r.bChapterMode, before.bChapterMode);
    EXPECT_EQ(read_wide_field(r.szChapterPage), read_wide_field(before.szChapterPage));
    for (int id : {1779, 1288, 1289, 1290, 1291, 1294, 2306})
      EXPECT_EQ(IsDlgButtonChecked(page, id), BST_UNCHECKED) << id;
    EXPECT_EQ(script::text(GetDlgItem(page, 1147)), chapters);
    EXPECT_EQ(shown(1286), duplex);
    EXPECT_EQ(shown(1046), binding);
    EXPECT_FALSE(enabled(page, 1025)) << "N-up is off again";
    EXPECT_TRUE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
    // A unit alone is a change too.
    record_of(page).byImageShiftUnit = before.byImageShiftUnit ? 0 : 1;
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_EQ(r.byImageShiftUnit, before.byImageShiftUnit);
    EXPECT_TRUE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
  });
}

// Leaving the page works out what the job prints from the layout: the
// N-up frame only for a grid layout, booklet printing's own order and
// frame, and a poster's paste margin as its frame; whatever the fields held
// before is replaced.
TEST_F(LayoutPage, LeavingDerivesTheJobsFramesAndOrders) {
  const struct {
    const char* name;
    BYTE nup_on, nup, duplex;
    BYTE frame_chosen, booklet_order, booklet_frame, paste;
    BYTE nup_border, nup_pages, order_out, poster_border;
  } cases[] = {
      {"4-up framed", 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 0},
      {"4-up unframed", 1, 2, 1, 0, 2, 1, 1, 0, 1, 1, 0},
      {"N-up off", 0, 2, 1, 1, 2, 1, 1, 0, 1, 1, 0},
      {"booklet framed", 0, 2, 3, 0, 2, 1, 1, 1, 0, 2, 0},
      {"booklet unframed", 0, 2, 3, 1, 2, 0, 1, 0, 0, 2, 0},
      {"poster pasted", 1, 7, 1, 1, 2, 1, 1, 2, 1, 1, 1},
      {"poster unpasted", 1, 8, 1, 1, 2, 1, 0, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run([&](HWND sheet, HWND page) {
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
        OEMDEV& r = record_of(page);
        r.nOrientation = 1;
        r.bScaleAuto = 1;
        r.bNup = c.nup_on;
        r.nNup = c.nup;
        r.nDuplex = c.duplex;
        r.bNupBorder_ui = c.frame_chosen;
        r.nBookletOrder = c.booklet_order;
        r.bBookletBorder = c.booklet_frame;
        r.nPosterMarginLine = c.paste;
      }));
      OEMDEV& r = record_of(page);
      ASSERT_EQ(r.nDuplex, c.duplex);
      r.bNupBorder = 9;
      r.byNupPages = 9;
      r.byBookletOrder = 9;
      r.bPosterBorder = 9;
      ASSERT_TRUE(leave(sheet));
      EXPECT_EQ(r.bNupBorder, c.nup_border);
      EXPECT_EQ(r.byNupPages, c.nup_pages);
      EXPECT_EQ(r.byBookletOrder, c.order_out);
      EXPECT_EQ(r.bPosterBorder, c.poster_border);
    });
  }
}

// Each check that switches a feature on enables the button of its
// settings, and only while it is on.
TEST_F(LayoutPage, EachCheckEnablesItsSettingsButton) {
  const struct {
    int check;
    std::vector<int> follow;
  } rows[] = {
      {1779, {1124, 1025}},  // N-up: Style Setting... and the pages per sheet
      {1288, {1052}},        // binding margin
      {1291, {1212}},        // image shift
      {1294, {1147, 1035}},  // chapters: the pages and their label
      {2306, {2307}},        // tab paper shift
  };
  run([&](HWND, HWND page) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.check);
      ASSERT_EQ(IsDlgButtonChecked(page, row.check), static_cast<UINT>(BST_UNCHECKED));
      for (int id : row.follow) EXPECT_FALSE(enabled(page, id)) << id;
      ASSERT_TRUE(script::click(page, row.check));
      for (int id : row.follow) EXPECT_TRUE(enabled(page, id)) << id;
      ASSERT_TRUE(script::click(page, row.check));
      for (int id : row.follow) EXPECT_FALSE(enabled(page, id)) << id;
    }
  });
}

// The page shows the record's switches as it comes up, each on its own
// check box, and a click stores each in its own field.
TEST_F(LayoutPage, ChecksShowAndStoreTheirOwnFields) {
  const struct {
    int id;
    BYTE OEMDEV::*field;
  } rows[] = {
      {1779, &OEMDEV::bNup},          {1288, &OEMDEV::bBinding},    {1289, &OEMDEV::bRotate180},
      {1290, &OEMDEV::bStopBlankPaper}, {1291, &OEMDEV::bImgShift}, {1294, &OEMDEV::bChapterMode},
      {2306, &OEMDEV::bTABImageShift},
  };
  run([&](HWND sheet, HWND page) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.id);
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
        OEMDEV& r = record_of(page);
        for (const auto& other : rows) r.*other.field = 0;
        r.*row.field = 1;
      }));
      for (const auto& other : rows)
        EXPECT_EQ(IsDlgButtonChecked(page, other.id) == BST_CHECKED, other.id == row.id) << other.id;
      ASSERT_TRUE(script::click(page, row.id));
      EXPECT_EQ(record_of(page).*row.field, 0);
      for (const auto& other : rows) EXPECT_EQ(record_of(page).*other.field, 0) << other.id;
    }
  });
}

// 2-sided printing tells the host which edge the sheet turns on: the long
// edge for a left binding of a portrait page, the short edge for a top
// binding; 1-sided printing is simplex.
TEST_F(LayoutPage, DuplexTellsTheHostTheEdgeItTurnsOn) {
  const struct {
    std::u16string duplex, edge;
    short host;
  } rows[] = {
      {u"2-Sided Printing", u"Left Edge", DMDUP_VERTICAL},
      {u"2-Sided Printing", u"Top Edge", DMDUP_HORIZONTAL},
      {u"1-Sided Printing", u"Left Edge", DMDUP_SIMPLEX},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(platform::to_utf8(row.duplex + u" " + row.edge));
    run([&](HWND sheet, HWND page) {
      ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { record_of(page).nOrientation = 1; }));
      pick(page, 1286, u"2-Sided Printing");
      pick(page, 1046, row.edge);
      pick(page, 1286, u"1-Sided Printing");
      Sheet_GetPublicDM(sheet_of(page))->dmDuplex = 0;
      pick(page, 1286, row.duplex);
      EXPECT_EQ(Sheet_GetPublicDM(sheet_of(page))->dmDuplex, row.host);
    });
  }
}

// Booklet printing with both covers printed takes the back cover from the
// front cover's tray.
TEST_F(LayoutPage, BookletTakesTheBackCoverFromTheFrontCoversTray) {
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] {
      OEMDEV& r = record_of(page);
      r.bFrontCover = 1;
      r.nFrontCoverTray.set(3);
      r.nBackCoverTray.set(1);
    }));
    pick(page, 1286, u"2-Sided Printing");
    EXPECT_EQ(record_of(page).nBackCoverTray.get(), 1) << "2-sided printing keeps both";
    pick(page, 1286, u"Booklet");
    EXPECT_EQ(record_of(page).nBackCoverTray.get(), 3);
  });
}

// The chapter pages take at most five characters a chapter of the model's
// limit, and never fewer than 160.
TEST_F(LayoutPage, ChapterTextLengthFollowsTheChapterLimit) {
  const struct {
    const char* limit;  // nullptr: the model's own 50
    LRESULT chars;
  } rows[] = {{nullptr, 250}, {"99", 495}, {"100", 160}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.limit ? row.limit : "50");
    if (row.limit)
      ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
        const size_t at = text.find("\nChapterMaxCnt ");
        if (at != std::string::npos)
          text.replace(at, text.find('\n', at + 1) - at, std::string("\nChapterMaxCnt = ") + row.limit);
      }));
    run([&](HWND, HWND page) { EXPECT_EQ(SendDlgItemMessageW(page, 1147, EM_GETLIMITTEXT, 0, 0), row.chars); });
  }
}

// Choosing a poster remembers the pages per sheet it replaced, for the
// Basic page to go back to.
TEST_F(LayoutPage, PosterRemembersTheLayoutItReplaced) {
  run([&](HWND, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
    pick(page, 1025, u"4 Pages per Sheet");
    EXPECT_EQ(LayoutPrePosterNup(sheet_of(page)), -1);
    pick(page, 1025, u"Poster 2 x 2");
    EXPECT_EQ(LayoutPrePosterNup(sheet_of(page)), 2);
    EXPECT_EQ(record_of(page).byPosterPages, 2);
    pick(page, 1025, u"Poster 4 x 4");
    EXPECT_EQ(record_of(page).byPosterPages, 4);
    EXPECT_EQ(LayoutPrePosterNup(sheet_of(page)), 7) << "the poster it replaced";
  });
}

// What the style dialog keeps with OK shows on the page at once and turns
// Apply on; Cancel leaves the page's pages per sheet as they were.
TEST_F(LayoutPage, StyleSettingShowsItsChoiceOnThePage) {
  const auto shown = [](HWND page) { return items(page, 1025)[static_cast<size_t>(selection(page, 1025))]; };
  for (const int close : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(close == IDOK ? "OK" : "Cancel");
    run([&](HWND sheet, HWND page) {
      ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
      pick(page, 1025, u"2 Pages per Sheet");
      ASSERT_TRUE(script::click(sheet, kApplyNowId));
      bool opened = false;
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 116) return;
        opened = true;
        EXPECT_TRUE(script::select_text(GetDlgItem(d.dialog, 1025), u"9 Pages per Sheet"));
        EXPECT_TRUE(script::click(d.dialog, close));
      });
      ASSERT_TRUE(script::click(page, 1124));
      script::set_dialog_policy({});
      ASSERT_TRUE(opened);
      EXPECT_EQ(shown(page), close == IDOK ? u"9 Pages per Sheet" : u"2 Pages per Sheet");
      EXPECT_EQ(record_of(page).nNup, close == IDOK ? 4 : 1);
      EXPECT_EQ(script::enabled(GetDlgItem(sheet, kApplyNowId)), close == IDOK);
      EXPECT_TRUE(enabled(page, 1124));
    });
  }
}

// A feature the model does not have takes its controls off the page, and
// one it has shows them.
TEST_F(LayoutPage, ModelFeaturesShowTheirControls) {
  // As shipped: the first set on, the second off; then the other way round.
  const std::vector<int> shipped_on = {1288, 1052, 2224, 1291, 1212, 2212, 1294, 1147,
                                       1035, 2211, 2306, 2307, 1204, 1128};
  const std::vector<int> shipped_off = {2210, 1296, 1031, 1230, 2209};
  const auto expect_shown = [&](bool as_shipped) {
    run([&](HWND, HWND page) {
      for (int id : shipped_on) EXPECT_EQ(script::visible(GetDlgItem(page, id)), as_shipped) << id;
      for (int id : shipped_off) EXPECT_EQ(script::visible(GetDlgItem(page, id)), !as_shipped) << id;
    });
  };
  {
    SCOPED_TRACE("as shipped");
    expect_shown(true);
  }
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    set_values(text, {{"BindingShift", "Disable"}, {"ImageShift", "Disable"}, {"Chapter", "Disable"},
                      {"TABImageShift", "Disable"}, {"PrintPosition", "Disable"}, {"BookletPrint", "Disable"},
                      {"Engine2in1", "Enable"}, {"AdhesiveBind", "Enable"}});
  }));
  SCOPED_TRACE("swapped");
  expect_shown(false);
}

// A change the model's rules refuse leaves the record and the page as they
// were: pages per sheet with the page order and the poster pages, and the
// N-up switch itself.
TEST_F(LayoutPage, RefusedLayoutChangesLeaveEverythingAsItWas) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "5"

rule: prohibit
target: Nup_op
value: Nup_op = 3x3
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: Nup
value: Nup = NupOn
when: Rotate180 == Rotate180On
cstmsg: 10
)"));
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
  run([&](HWND, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1779, BST_CHECKED));
    pick(page, 1025, u"4 Pages per Sheet");
    OEMDEV& r = record_of(page);
    r.nPageLayout = 6;
    const BYTE pages = r.byPosterPages;
    pick(page, 1025, u"Poster 3 x 3");
    EXPECT_EQ(r.nNup, 2);
    EXPECT_EQ(r.nPageLayout, 6);
    EXPECT_EQ(r.byPosterPages, pages);
    EXPECT_EQ(items(page, 1025)[static_cast<size_t>(selection(page, 1025))], u"4 Pages per Sheet");
    ASSERT_TRUE(script::click(page, 1779));
    ASSERT_EQ(r.bNup, 0);
    ASSERT_TRUE(script::set_check(page, 1289, BST_CHECKED));
    ASSERT_EQ(r.bRotate180, 1);
    ASSERT_TRUE(script::click(page, 1779));
    EXPECT_EQ(r.bNup, 0);
    EXPECT_EQ(r.nNup, 2);
    EXPECT_EQ(IsDlgButtonChecked(page, 1779), static_cast<UINT>(BST_UNCHECKED));
  });
  platform::set_message_box_policy({});
}

// Typing chapter pages is a change the sheet can apply; the stored text
// put back is none.
TEST_F(LayoutPage, TypingChapterPagesTurnsApplyOn) {
  run([&](HWND sheet, HWND page) {
    ASSERT_TRUE(script::set_check(page, 1294, BST_CHECKED));
    ASSERT_TRUE(script::replace_text(page, 1147, u"2,5"));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
    SetDlgItemTextW(page, 1147, u"2,5");
    EXPECT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
    SetDlgItemTextW(page, 1147, u"2,6");
    EXPECT_TRUE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
  });
}

// N-up turned on over a poster asks about the zoom only when the zoom is
// manual and only when turning it on.
TEST_F(LayoutPage, PosterZoomQuestionOnlyForManualZoom) {
  ASSERT_NO_FATAL_FAILURE(show_change_messages());
  platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDYES; });
  run([&](HWND, HWND page) {
    OEMDEV& r = record_of(page);
    r.bScaleAuto = 1;
    r.nNup = 7;
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::click(page, 1779));
    EXPECT_TRUE(platform::message_box_calls().empty()) << "automatic zoom";
    EXPECT_EQ(r.bNup, 1);
    EXPECT_EQ(r.nNup, 7);
    r.bScaleAuto = 0;
    ASSERT_TRUE(script::click(page, 1779));
    EXPECT_TRUE(platform::message_box_calls().empty()) << "turning off";
    EXPECT_EQ(r.bNup, 0);
  });
  platform::set_message_box_policy({});
}

// A sheet shown read-only has the page's controls disabled, also after
// activation passes.
TEST_F(LayoutPage, ReadOnlySheetKeepsTheControlsDisabled) {
  run([&](HWND sheet, HWND page) {
    ASSERT_NO_FATAL_FAILURE(show_read_only(sheet, page));
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page));
    for (int id : {1779, 1025, 1286, 1046, 1288, 1289, 1290, 1291, 1294, 1147, 2306, 1032})
      EXPECT_FALSE(enabled(page, id)) << id;
  });
}

// The developer's clipping check (Help with its keys held) names the
// picture combos and keeps room for their pictures: the dialog base units'
// width and 32 (the favourites' combo: 34).
TEST_F(LayoutPage, ClipTestKeepsRoomForThePictures) {
  std::vector<std::u16string> report;
  run([&](HWND sheet, HWND page) { report = clip_test_report(sheet, page); });
  EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const std::u16string& line) {
    return line.starts_with(u"********** Layout Tab Start  ********************");
  }));
  const int base = LOWORD(GetDialogBaseUnits()) / 2 * 2;
  const sheet_page::ClipRow rows[] = {{u"EasySet Combo", base + 34},
                          {u"Nup Combo", base + 32},
                          {u"DoubleSides Combo", base + 32},
                          {u"BindingEdge Combo", base + 32}};
  sheet_page::expect_clip_rows(report, rows);
}

}  // namespace
