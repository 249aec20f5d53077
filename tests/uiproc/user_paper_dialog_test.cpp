// The user-defined paper dialog (151) opened from the Basic page's paper
// combos on the real document sheet: ranges and values in both units, what
// typing stores in both forms of the record, the checks at OK, Cancel.
#include "control_ids.h"
#include "document_sheet_fixture.h"

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/ui/sheet_accessors.h>

#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/script.h>
#include <platform/text.h>
#include <platform/utf8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace {

namespace script = platform::script;

constexpr char16_t kPrinter[] = u"User Paper Printer";

SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }
OEMDEV& record_of(HWND page) { return *Sheet_GetOEMDev(sheet_of(page)); }
std::u16string text_of(HWND dialog, int id) { return script::text(GetDlgItem(dialog, id)); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::vector<std::u16string> box_texts() {
  std::vector<std::u16string> texts;
  for (const auto& call : platform::message_box_calls()) texts.push_back(call.text);
  return texts;
}

class UserPaperDialogTest : public DocumentSheetTest {
 protected:
  UserPaperDialogTest() : DocumentSheetTest(kPrinter) {}

  // The Basic page's combo (1000 document paper, 1040 output paper) picks
  // the custom size; body runs in the dialog. prepare edits the record first.
  void open(int combo, const std::function<void(HWND dialog, OEMDEV& r)>& body,
            const std::function<void(OEMDEV& r)>& prepare = {}) {
    platform::set_message_box_policy([](const platform::MessageBoxCall&) { return IDOK; });
    bool opened = false;
    open_sheet_on(0, 100, [&](HWND, HWND page) {
      OEMDEV& r = record_of(page);
      if (prepare) prepare(r);
      script::set_dialog_policy([&](const script::ModalDialog& d) {
        if (d.template_id != 151) return;
        opened = true;
        const PageWorkData* work = Sheet_GetWorkData(sheet_of(page));
        EXPECT_EQ(work->dwDialogMode & kDialogModeCustomPaper, combo == 1040 ? 2u : 0u);
        platform::clear_message_box_calls();
        body(d.dialog, r);
      });
      ASSERT_TRUE(script::select_text(GetDlgItem(page, combo), u"Custom Size")) << combo;
      script::set_dialog_policy({});
    });
    EXPECT_TRUE(opened);
  }

  // A copy of the model whose millimetres are whole and whose inch unit is
  // 1/100 inch, with the width's range in tenths of a millimetre (98.4 to
  // 320 mm unless given).
  void use_whole_mm_model(const char* width_range = "984 3200") {
    ASSERT_NO_FATAL_FAILURE(use_model([&](std::string& text) {
      text = std::regex_replace(text, std::regex("FigureType = MFP"), "FigureType = Plain");
      text = std::regex_replace(text, std::regex("value: 900 3200 2100"),
                                std::string("value: ") + width_range + " 2100");
    }));
  }
};

// Tenths of a millimetre and thousandths of an inch: the ranges of both
// units, typing in mm keeps the inch form in step, and switching shows the
// inch form the record holds.
TEST_F(UserPaperDialogTest, TenthsModelShowsBothUnits) {
  open(1000, [&](HWND dialog, OEMDEV& r) {
    ASSERT_TRUE(script::click(dialog, IDC_MM));
    EXPECT_EQ(text_of(dialog, 1273), u"mm [90.0...320.0]");
    EXPECT_EQ(text_of(dialog, 1411), u"mm [139.0...1200.0]");
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"250.5"));
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 2505);
    EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), 9862u);
    // A typed minus is refused; below the range nothing is stored.
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"12-5"));
    EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"125");
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 1250);
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"8"));
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 1250) << "below the range: not stored";
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"250.5"));
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(r.byUnitInUserDefPaper, 1);
    EXPECT_EQ(text_of(dialog, 1273), u"inch [3.544...12.598]");
    EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"9.862");
    ASSERT_TRUE(script::replace_text(dialog, IDC_LENGTH, u"11.000"));
    EXPECT_EQ(r.sizInUserDefPaperIN.cy.get(), 11000u);
    EXPECT_EQ(r.sizInUserDefPaperMM.cy.get(), 2794);
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_TRUE(box_texts().empty());
  });
}

// The dialog opens in the unit the record keeps, with that unit's ranges
// (an inch minimum rounded up into the range) and the record's values.
TEST_F(UserPaperDialogTest, OpensInTheRecordsUnitWithItsRanges) {
  for (const BYTE unit : {BYTE{0}, BYTE{1}}) {
    SCOPED_TRACE(unit);
    open(
        1000,
        [&](HWND dialog, OEMDEV&) {
          EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_INCH), unit ? BST_CHECKED : BST_UNCHECKED);
          EXPECT_EQ(text_of(dialog, 1273), unit ? u"inch [3.544...12.598]" : u"mm [90.0...320.0]");
          EXPECT_EQ(text_of(dialog, 1411), unit ? u"inch [5.473...47.244]" : u"mm [139.0...1200.0]");
          EXPECT_EQ(text_of(dialog, IDC_WIDTH), unit ? u"8.500" : u"215.9");
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        },
        [&](OEMDEV& r) {
          r.byUnitInUserDefPaper = unit;
          r.sizInUserDefPaperMM.cx.set(2159);
          r.sizInUserDefPaperIN.cx.set(8500);
        });
  }
}

// Whole millimetres: the shown minimum 98 means 98.4 mm; switching to inch
// shows the stored 3.88, not a conversion of the 98 typed.
TEST_F(UserPaperDialogTest, WholeMillimetresMeanTheRangeEnds) {
  ASSERT_NO_FATAL_FAILURE(use_whole_mm_model());
  open(1000, [&](HWND dialog, OEMDEV& r) {
    ASSERT_TRUE(script::click(dialog, IDC_MM));
    EXPECT_EQ(text_of(dialog, 1273), u"mm [98...320]");
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"98"));
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 984);
    EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), 388u);
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"9.8"));
    EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"98") << "no point in whole millimetres";
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 984);
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(text_of(dialog, 1273), u"inch [3.88...12.59]");
    EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"3.88");
    // Below the range in whole millimetres the warning gives the exact end.
    ASSERT_TRUE(script::click(dialog, IDC_MM));
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"50"));
    ASSERT_TRUE(script::click(dialog, IDOK));
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a width between 98(98.4) and 320 mm.");
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// In whole millimetres the warning names each end as it is shown, and
// follows an end whose rounding lies outside the range with the exact end
// (the lower rounded down, the upper rounded up), an end rounded inwards
// alone.
TEST_F(UserPaperDialogTest, WholeMillimetreWarningGivesTheExactEndPastARoundedOne) {
  const struct {
    const char* range;
    const char16_t* typed;
    const char16_t* ends;
  } rows[] = {
      {"984 3196", u"50", u"98(98.4) and 320(319.6)"},
      {"986 3194", u"400", u"99 and 319"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.range);
    ASSERT_NO_FATAL_FAILURE(use_whole_mm_model(row.range));
    open(1000, [&](HWND dialog, OEMDEV&) {
      ASSERT_TRUE(script::click(dialog, IDC_MM));
      ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, row.typed));
      ASSERT_TRUE(script::click(dialog, IDOK));
      EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"The value is out of range. \n\n\nEnter a width between " +
                                                          std::u16string(row.ends) + u" mm."});
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    });
  }
}

// Opened in inch on a model of hundredths, OK without typing keeps both
// stored forms as they were, even where they do not convert into each other.
TEST_F(UserPaperDialogTest, InchOkWithoutTypingKeepsBothForms) {
  ASSERT_NO_FATAL_FAILURE(use_whole_mm_model());
  OEMDEV before{};
  open(
      1000,
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_TRUE(checked(dialog, IDC_INCH));
        EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"8.30");
        std::memcpy(static_cast<void*>(&before), &r, sizeof r);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_TRUE(box_texts().empty());
        EXPECT_EQ(std::memcmp(&before.byUnitInUserDefPaper, &r.byUnitInUserDefPaper,
                              offsetof(OEMDEV, nOutPaperSize) - offsetof(OEMDEV, byUnitInUserDefPaper)),
                  0);
      },
      [](OEMDEV& r) {
        r.byUnitInUserDefPaper = 1;
        r.sizInUserDefPaperMM.cx.set(2100);
        r.sizInUserDefPaperIN.cx.set(830);  // 2100 converts to 827
        r.sizInUserDefPaperMM.cy.set(2970);
        r.sizInUserDefPaperIN.cy.set(1169);
      });
}

// The length may not be smaller than the width where the model says so:
// message 220 keeps the dialog open; without its text OK goes through.
TEST_F(UserPaperDialogTest, WidthOverLength) {
  for (const bool empty_text : {false, true}) {
    SCOPED_TRACE(empty_text ? "slot 220 empty" : "slot 220");
    if (empty_text)
      ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
        text = std::regex_replace(text, std::regex("MSG_220 = \"[^\"]*\""), "MSG_220 = \"\"");
      }));
    open(1000, [&](HWND dialog, OEMDEV& r) {
      ASSERT_TRUE(script::click(dialog, IDC_MM));
      ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"300.0"));
      ASSERT_TRUE(script::replace_text(dialog, IDC_LENGTH, u"200.0"));
      ASSERT_TRUE(script::click(dialog, IDOK));
      const auto texts = box_texts();
      if (empty_text) {
        EXPECT_TRUE(texts.empty());
        EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 3000);
        EXPECT_EQ(r.sizInUserDefPaperMM.cy.get(), 2000);
        return;
      }
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], u"The length must not be smaller than the width.");
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_WIDTH));
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    });
  }
}

// Values stored out of range (unit 7, width 0) open and show; OK names the
// range and stays; Cancel gives back every byte, typing and the unit
// switch included.
TEST_F(UserPaperDialogTest, OutOfRangeWarnsAndCancelRestores) {
  open(
      1000,
      [&](HWND dialog, OEMDEV& r) {
        OEMDEV at_open{};
        std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
        EXPECT_TRUE(checked(dialog, IDC_INCH));
        EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"0.000");
        ASSERT_TRUE(script::click(dialog, IDOK));
        auto texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a width between 3.544 and 12.598 inches.");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_WIDTH));
        platform::clear_message_box_calls();
        ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u""));
        ASSERT_TRUE(script::replace_text(dialog, IDC_LENGTH, u"10.000"));
        ASSERT_TRUE(script::click(dialog, IDC_MM));
        ASSERT_TRUE(script::click(dialog, IDOK));
        texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a width between 90.0 and 320.0 mm.");
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_EQ(std::memcmp(&at_open, &r, sizeof r), 0);
        EXPECT_EQ(r.byUnitInUserDefPaper, 7);
      },
      [](OEMDEV& r) {
        r.byUnitInUserDefPaper = 7;
        r.sizInUserDefPaperMM.cx.set(0);
        r.sizInUserDefPaperIN.cx.set(0);
      });
}

}  // namespace

namespace {

// The output paper's custom size (combo 1040) is kept in its own fields;
// the document paper's stay as they were.
TEST_F(UserPaperDialogTest, OutputPaperHasItsOwnFields) {
  open(1040, [&](HWND dialog, OEMDEV& r) {
    const int16_t in_width = r.sizInUserDefPaperMM.cx.get();
    const uint32_t in_inch = r.sizInUserDefPaperIN.cx.get();
    ASSERT_TRUE(script::click(dialog, IDC_MM));
    EXPECT_EQ(r.byUnitOutUserDefPaper, 0);
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"250.0"));
    ASSERT_TRUE(script::replace_text(dialog, IDC_LENGTH, u"300.0"));
    EXPECT_EQ(r.sizOutUserDefPaperMM.cx.get(), 2500);
    EXPECT_EQ(r.sizOutUserDefPaperIN.cx.get(), 9843u);
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(r.sizOutUserDefPaperMM.cy.get(), 3000);
    EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), in_width);
    EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), in_inch);
  });
}

// The up arrow at the largest width keeps it; the step before reaches it
// and stores it in both forms.
TEST_F(UserPaperDialogTest, SpinAtTheMaximum) {
  open(1000, [&](HWND dialog, OEMDEV& r) {
    ASSERT_TRUE(script::click(dialog, IDC_MM));
    ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, u"319.9"));
    for (int step = 0; step < 2; ++step) {
      ASSERT_TRUE(script::press_key(dialog, IDC_WIDTH, VK_UP));
      EXPECT_EQ(text_of(dialog, IDC_WIDTH), u"320.0");
      EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), 3200);
      EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), 12598u);
    }
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
  });
}

// Each unit's ends, on the model of tenths and thousandths and on one of
// whole millimetres and hundredths whose width ends (98.4 and 319.6 mm) are
// not whole: typed at an end a width is stored in both forms, a millimetre
// end's inch form held inside the inch range (90.0 mm converts to 3.543
// inch), a rounded end shown meaning the end itself; typed past an end, the
// value its keys gave on the way stays.
TEST_F(UserPaperDialogTest, EachUnitTakesItsEndsAndNothingPast) {
  struct Row {
    bool inch;
    std::u16string_view typed;
    int16_t mm;
    uint32_t inch_form;
  };
  const struct {
    const char* name;
    bool whole_mm;
    std::vector<Row> rows;
  } models[] = {
      {"tenths",
       false,
       {{false, u"90.0", 900, 3544},
        {false, u"320.0", 3200, 12598},
        {false, u"320.1", 3200, 12598},
        {false, u"89.9", 3200, 12598},
        {true, u"3.544", 900, 3544},
        {true, u"12.598", 3200, 12598},
        {true, u"12.599", 3198, 12590},
        {true, u"3.543", 3198, 12590}}},
      {"whole millimetres",
       true,
       {{false, u"98", 984, 388},
        {false, u"320", 3196, 1258},
        {false, u"321", 3196, 1258},
        {false, u"97", 3196, 1258},
        {true, u"3.88", 986, 388},
        {true, u"12.58", 3195, 1258},
        {true, u"12.59", 3175, 1250}}},
  };
  for (const auto& model : models) {
    SCOPED_TRACE(model.name);
    if (model.whole_mm)
      ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
        text = std::regex_replace(text, std::regex("FigureType = MFP"), "FigureType = Plain");
        text = std::regex_replace(text, std::regex("value: 900 3200 2100"), "value: 984 3196 2100");
      }));
    open(1000, [&](HWND dialog, OEMDEV& r) {
      ASSERT_TRUE(script::click(dialog, IDC_MM));
      for (const Row& row : model.rows) {
        SCOPED_TRACE(platform::to_utf8(row.typed));
        if (row.inch && !checked(dialog, IDC_INCH)) ASSERT_TRUE(script::click(dialog, IDC_INCH));
        ASSERT_TRUE(script::replace_text(dialog, IDC_WIDTH, row.typed));
        EXPECT_EQ(r.sizInUserDefPaperMM.cx.get(), row.mm);
        EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), row.inch_form);
      }
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    });
  }
}

// Opened in inch on a model of hundredths, OK without typing checks the kept
// inch form against the inch range: its end passes, a hundredth past it is
// refused with the range.
TEST_F(UserPaperDialogTest, InchOkWithoutTypingChecksTheKeptForm) {
  ASSERT_NO_FATAL_FAILURE(use_whole_mm_model());
  for (const uint32_t width : {1259u, 1260u}) {
    SCOPED_TRACE(width);
    open(
        1000,
        [&](HWND dialog, OEMDEV& r) {
          ASSERT_TRUE(script::click(dialog, IDOK));
          const auto texts = box_texts();
          if (width == 1259u) {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(r.sizInUserDefPaperIN.cx.get(), 1259u);
            return;
          }
          ASSERT_EQ(texts.size(), 1u);
          EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a width between 3.88 and 12.59 inches.");
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        },
        [&](OEMDEV& r) {
          r.byUnitInUserDefPaper = 1;
          r.sizInUserDefPaperMM.cx.set(3198);
          r.sizInUserDefPaperIN.cx.set(width);
          r.sizInUserDefPaperMM.cy.set(3200);
          r.sizInUserDefPaperIN.cy.set(1260);
        });
  }
}

}  // namespace
