// The image shift dialog (135) opened from the Layout page's button on the
// real document sheet: signed shifts in both units rounded half away from
// zero, the group titles' ranges, the inch warning's sign, one-sided
// printing, an emptied edit, a unit refused by a rule, and Cancel.
#include "control_ids.h"
#include "page_dialog_fixture.h"

#include <platform/utf8.h>

#include <regex>

namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Image Shift Printer";
constexpr Opener kFromLayout{1, 101, 1291, 1212};

class ImageShiftDialogTest : public PageDialogTest {
 protected:
  ImageShiftDialogTest() : PageDialogTest(kPrinter) {}

  void open(const Body& body, const Prepare& prepare = {}) {
    PageDialogTest::open(kFromLayout, 135, body, [&](OEMDEV& r) {
      r.nDuplex = 2;
      r.byImageShiftUnit = 0;
      for (auto* f : {&r.nFrontImgShiftX, &r.nFrontImgShiftY, &r.nBackImgShiftX, &r.nBackImgShiftY,
                      &r.nFrontImgShiftX_Inch, &r.nFrontImgShiftY_Inch, &r.nBackImgShiftX_Inch, &r.nBackImgShiftY_Inch})
        f->set(0);
      if (prepare) prepare(r);
    });
  }

  // Every shift of the model's copy ranges over -mm..mm.
  void use_range(int mm) {
    ASSERT_NO_FATAL_FAILURE(use_model([mm](std::string& text) {
      text = std::regex_replace(text, std::regex(R"((\[ImgShiftPrn_\w+\] editrule\nlength: chars 1 5\n)value: -50 50 0)"),
                                "$1value: -" + std::to_string(mm) + " " + std::to_string(mm) + " 0");
    }));
  }
};

// Negative shifts convert to their mirror: -1.0 mm is -0.04 inch and back;
// each unit shows its own stored form; 2.00 inch lies outside -1.96..1.96
// and OK names that range; Cancel gives back every byte.
TEST_F(ImageShiftDialogTest, SignedShiftsInBothUnits) {
  open([&](HWND dialog, OEMDEV& r) {
    OEMDEV at_open{};
    std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
    EXPECT_EQ(text_of(dialog, 1262), u"Front Side [-50.0...+50.0mm]");
    EXPECT_EQ(text_of(dialog, 1263), u"Back Side [-50.0...+50.0mm]");
    EXPECT_EQ(text_of(dialog, 1260), u"mm");
    EXPECT_EQ(text_of(dialog, IDC_FRONT_H), u"0.0");
    ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_H, u"-1.0"));
    EXPECT_EQ(r.nFrontImgShiftX.get(), -10);
    EXPECT_EQ(r.nFrontImgShiftX_Inch.get(), -4);
    ASSERT_TRUE(script::replace_text(dialog, IDC_BACK_V, u"12.34"));
    EXPECT_EQ(r.nBackImgShiftY.get(), 123) << "tenths, truncated";
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(r.byImageShiftUnit, 1);
    EXPECT_EQ(text_of(dialog, 1262), u"Front Side [-1.96...+1.96inch]");
    EXPECT_EQ(text_of(dialog, 1386), u"inch");
    EXPECT_EQ(text_of(dialog, IDC_FRONT_H), u"-0.04");
    ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_V, u"-0.04"));
    EXPECT_EQ(r.nFrontImgShiftY_Inch.get(), -4);
    EXPECT_EQ(r.nFrontImgShiftY.get(), -10);
    ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_V, u"0.04"));
    EXPECT_EQ(r.nFrontImgShiftY.get(), 10);
    ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_V, u"2.00"));
    EXPECT_EQ(r.nFrontImgShiftY_Inch.get(), 4) << "2 is outside the range from its first key";
    ASSERT_TRUE(script::click(dialog, IDOK));
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter an image shift between -1.96 and 1.96 inches.");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_FRONT_V));
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
    EXPECT_TRUE(same_bytes(at_open, r));
  });
}

// The group titles and the inch warning for other ranges: the built-in
// -100..100 mm is -3.93..3.93 inch; -10..10 mm is -0.39..0.39, whose lower
// end keeps its minus in the four-number warning.
TEST_F(ImageShiftDialogTest, RangesInTitlesAndWarnings) {
  const struct {
    int mm;
    const char16_t* title_mm;
    const char16_t* title_inch;
    const char16_t* warning;
  } rows[] = {
      {100, u"Front Side [-100.0...+100.0mm]", u"Front Side [-3.93...+3.93inch]",
       u"Enter an image shift between -3.93 and 3.93 inches."},
      {10, u"Front Side [-10.0...+10.0mm]", u"Front Side [-0.39...+0.39inch]",
       u"Enter an image shift between -0.39 and 0.39 inches."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mm);
    ASSERT_NO_FATAL_FAILURE(use_range(row.mm));
    open([&](HWND dialog, OEMDEV&) {
      EXPECT_EQ(text_of(dialog, 1262), row.title_mm);
      ASSERT_TRUE(script::click(dialog, IDC_INCH));
      EXPECT_EQ(text_of(dialog, 1262), row.title_inch);
      ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_H, u""));
      ASSERT_TRUE(script::click(dialog, IDOK));
      const auto texts = box_texts();
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], std::u16string(u"The value is out of range. \n\n\n") + row.warning);
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_FRONT_H));
      ASSERT_TRUE(script::click(dialog, IDCANCEL));
    });
  }
}

// One-sided printing: the back is disabled, not shown, and never blocks
// OK, even holding a value out of range, which stays as it was.
TEST_F(ImageShiftDialogTest, OneSidedBackNeverBlocksOk) {
  open(
      [&](HWND dialog, OEMDEV& r) {
        for (int id : {1263, IDC_BACK_H, 1266, IDC_BACK_V, 1649}) EXPECT_FALSE(enabled(dialog, id)) << id;
        EXPECT_EQ(text_of(dialog, IDC_BACK_H), u"");
        ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_H, u"5.5"));
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_TRUE(box_texts().empty());
        EXPECT_EQ(r.nFrontImgShiftX.get(), 55);
        EXPECT_EQ(r.nBackImgShiftX.get(), 32767);
      },
      [](OEMDEV& r) {
        r.nDuplex = 1;
        r.nBackImgShiftX.set(32767);
      });
}

// A front shift stored out of range opens and shows; OK names the mm range
// of that field and stays; Cancel loses nothing.
TEST_F(ImageShiftDialogTest, StoredShiftOutOfRange) {
  open(
      [&](HWND dialog, OEMDEV& r) {
        OEMDEV at_open{};
        std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
        EXPECT_EQ(text_of(dialog, IDC_BACK_V), u"3276.7");
        ASSERT_TRUE(script::click(dialog, IDOK));
        const auto texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter an image shift between -50 and 50 mm.");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_BACK_V));
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_TRUE(same_bytes(at_open, r));
      },
      [](OEMDEV& r) { r.nBackImgShiftY.set(32767); });
}

// A rule of the model's copy forbids inch: the click is undone.
TEST_F(ImageShiftDialogTest, UnitRefusedByARule) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: ImgShiftPrn_Unit
value: ImgShiftPrn_Unit = ImgShiftPrn_Inch
when: Copies >= 0
cstmsg: 10
)"));
  open([&](HWND dialog, OEMDEV& r) {
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(r.byImageShiftUnit, 0);
    EXPECT_TRUE(checked(dialog, IDC_MM));
    EXPECT_EQ(text_of(dialog, 1262), u"Front Side [-50.0...+50.0mm]");
  });
}

// Each unit's ends, both signs: typed at an end a shift is stored in both
// forms, a millimetre end's inch form held inside the inch range (-50.0 mm
// converts to -1.97 inch); typed past it, the value its keys gave on the way
// stays.
TEST_F(ImageShiftDialogTest, EachUnitTakesItsEndsAndNothingPast) {
  const struct {
    bool inch;
    std::u16string_view typed;
    int16_t mm, inch_form;
  } rows[] = {
      {false, u"-50.0", -500, -196}, {false, u"50.0", 500, 196},  {false, u"50.1", 500, 196},
      {false, u"-50.1", -500, -196}, {true, u"-1.96", -498, -196}, {true, u"1.96", 498, 196},
      {true, u"1.97", 483, 190},     {true, u"-1.97", -483, -190},
  };
  open([&](HWND dialog, OEMDEV& r) {
    for (const auto& row : rows) {
      SCOPED_TRACE(platform::to_utf8(row.typed));
      if (row.inch && !checked(dialog, IDC_INCH)) ASSERT_TRUE(script::click(dialog, IDC_INCH));
      ASSERT_TRUE(script::replace_text(dialog, IDC_FRONT_H, row.typed));
      EXPECT_EQ(r.nFrontImgShiftX.get(), row.mm);
      EXPECT_EQ(r.nFrontImgShiftX_Inch.get(), row.inch_form);
    }
  });
}

// The arrow keys step every shift by its unit's last decimal, written with
// the unit's decimals and stored in both forms.
TEST_F(ImageShiftDialogTest, ArrowsStepEachShiftByItsLastDecimal) {
  const struct {
    int edit;
    Le<int16_t> OEMDEV::*mm;
    Le<int16_t> OEMDEV::*inch;
  } fields[] = {
      {IDC_FRONT_H, &OEMDEV::nFrontImgShiftX, &OEMDEV::nFrontImgShiftX_Inch},
      {IDC_FRONT_V, &OEMDEV::nFrontImgShiftY, &OEMDEV::nFrontImgShiftY_Inch},
      {IDC_BACK_H, &OEMDEV::nBackImgShiftX, &OEMDEV::nBackImgShiftX_Inch},
      {IDC_BACK_V, &OEMDEV::nBackImgShiftY, &OEMDEV::nBackImgShiftY_Inch},
  };
  open([&](HWND dialog, OEMDEV& r) {
    for (const auto& f : fields) {
      SCOPED_TRACE(f.edit);
      ASSERT_TRUE(script::press_key(dialog, f.edit, VK_UP));
      EXPECT_EQ(text_of(dialog, f.edit), u"0.1");
      EXPECT_EQ((r.*f.mm).get(), 1);
    }
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    for (const auto& f : fields) {
      SCOPED_TRACE(f.edit);
      ASSERT_TRUE(script::replace_text(dialog, f.edit, u"0.00"));
      ASSERT_TRUE(script::press_key(dialog, f.edit, VK_DOWN));
      EXPECT_EQ(text_of(dialog, f.edit), u"-0.01");
      EXPECT_EQ((r.*f.inch).get(), -1);
    }
  });
}

}  // namespace
