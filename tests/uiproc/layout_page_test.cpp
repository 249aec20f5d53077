// The Layout page (101) on the real document sheet: psuiplug's sheet of a
// printer of the test root over the real uiproc, with the stand-in for
// devproc.
#include "document_sheet_fixture.h"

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
  UniqueScreenDC screen{GetDC(nullptr)};
  const auto draw = [&](const std::function<void(DRAWITEMSTRUCT&)>& paint) {
    std::vector<COLORREF> pixels;
    UniqueMemDC dc{CreateCompatibleDC(screen.get())};
    UniqueHBitmap bitmap{CreateCompatibleBitmap(screen.get(), kWidth, kHeight)};
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(id);
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(page, id);
    item.hDC = dc.get();
    item.rcItem = all;
    paint(item);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc.get(), x, y));
    SelectObject(dc.get(), old);
    return pixels;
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
    ASSERT_NO_FATAL_FAILURE(reactivate(sheet, page, [&] { record_of(page).nOrientation = 2; }));
    EXPECT_EQ(items(page, 1031),
              (std::vector<std::u16string>{u"2 Pages on a Sheet", u"2 Copies on a Sheet", u"Left", u"Right"}));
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
      {"2-sided", 1, 0, 2, 1286, u"2-Sided Printing", 451, 452, 1},
      {"2-sided landscape", 2, 0, 2, 1286, u"2-Sided Printing", 449, 450, 1},
      {"booklet offered", 1, 0, 2, 1286, u"Booklet", 451, 452, 2},
      {"booklet refused by a poster", 1, 7, 1, 1286, u"Booklet", 451, 452, 3},
      {"booklet turns the sheet back", 1, 0, 3, 1286, u"Booklet", 451, 452, 2},
      {"left edge 1-sided portrait", 1, 0, 1, 1046, u"Left Edge", 6069, 6070, 0},
      {"left edge 2-sided landscape", 2, 0, 2, 1046, u"Left Edge", 6071, 6072, 6},
      {"top edge portrait", 1, 0, 2, 1046, u"Top Edge", 6071, 6072, 2},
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
    for (int id : {1288, 1289, 1290, 1291, 1294}) ASSERT_TRUE(script::set_check(page, id, BST_CHECKED)) << id;
    ASSERT_TRUE(script::replace_text(page, 1147, u"2-4"));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_TRUE(script::click(page, 1032));
    const OEMDEV& r = record_of(page);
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
    for (int id : {1779, 1288, 1289, 1290, 1291, 1294}) EXPECT_EQ(IsDlgButtonChecked(page, id), BST_UNCHECKED) << id;
    EXPECT_EQ(script::text(GetDlgItem(page, 1147)), chapters);
    EXPECT_EQ(shown(1286), duplex);
    EXPECT_EQ(shown(1046), binding);
    EXPECT_FALSE(enabled(page, 1025)) << "N-up is off again";
    EXPECT_TRUE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
    ASSERT_TRUE(script::click(sheet, kApplyNowId));
    ASSERT_TRUE(script::click(page, 1032));
    EXPECT_FALSE(script::enabled(GetDlgItem(sheet, kApplyNowId)));
  });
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
