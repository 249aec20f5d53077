// The binding margin dialog (117) opened from the Layout page's button on the
// real document sheet: both units and the clamping unit switch, the side
// whose range OK reports, one-sided printing, a unit refused by a rule, and
// Cancel giving back every byte.
#include "page_dialog_fixture.h"
#include "page_state.h"

#include "balloons.h"
#include "bind_shift_dialog.h"
#include "control_ids.h"

#include <platform/gdi.h>
#include <platform/loader.h>
#include <platform/resources.h>
#include <platform/utf8.h>

#include <regex>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Binding Margin Printer";
constexpr Opener kFromLayout{1, 101, 1288, 1052};

class BindShiftDialogTest : public PageDialogTest {
 protected:
  BindShiftDialogTest() : PageDialogTest(kPrinter) {}

  void open(const Body& body, const Prepare& prepare = {}) {
    PageDialogTest::open(kFromLayout, 117, body, [&](OEMDEV& r) {
      // Two-sided, separate margins of 10 mm in mm unit unless prepare says
      // otherwise.
      r.nDuplex = 2;
      r.bBindingSame = 0;
      r.byBindingUnit = 0;
      r.nBindingUp.set(10);
      r.nBindingDown.set(10);
      r.nBindingUp_Inch.set(39);
      r.nBindingDown_Inch.set(39);
      if (prepare) prepare(r);
    });
  }
};

// Whole millimetres and hundredths of an inch: what typing stores in both
// forms, 50 mm switched to inch clamped to the inch range's 1.96, 1.97 refused
// while typing and at OK, and Cancel restoring the record.
TEST_F(BindShiftDialogTest, BothUnitsAndTheClampingSwitch) {
  open([&](HWND dialog, OEMDEV& r) {
    OEMDEV at_open{};
    std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
    EXPECT_EQ(text_of(dialog, 1347), u"mm [0...50]");
    EXPECT_EQ(text_of(dialog, 1348), u"mm [0...50]");
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"10");
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"25"));
    EXPECT_EQ(r.nBindingUp.get(), 25);
    EXPECT_EQ(r.nBindingUp_Inch.get(), 98);
    // Typed key by key: the last keystroke that gave a value in range stored.
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"51"));
    EXPECT_EQ(r.nBindingUp.get(), 5) << "51 is above the range: 5 stays";
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"2.5"));
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"25") << "no point in millimetres";
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"50"));
    EXPECT_EQ(r.nBindingUp_Inch.get(), 197);
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(r.byBindingUnit, 1);
    EXPECT_EQ(text_of(dialog, 1347), u"inch [0.00...1.96]");
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"1.96");
    EXPECT_EQ(r.nBindingUp_Inch.get(), 196);
    EXPECT_EQ(r.nBindingUp.get(), 50);
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_BACK), u"0.39");
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"1.50"));
    EXPECT_EQ(r.nBindingUp_Inch.get(), 150);
    EXPECT_EQ(r.nBindingUp.get(), 38);
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"1.97"));
    EXPECT_EQ(r.nBindingUp_Inch.get(), 190) << "1.97 is above the inch range: 1.9 stays";
    ASSERT_TRUE(script::click(dialog, IDOK));
    const auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a binding margin between 0.00 and 1.96 inches.");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_BINDING_MARGIN_FRONT));
    ASSERT_TRUE(script::click(dialog, IDCANCEL));
    EXPECT_TRUE(same_bytes(at_open, r));
  });
}

// The back side's own range: a back value outside it is not stored and OK
// names the back range; "Same as Front Side" takes the front values and
// disables the back.
TEST_F(BindShiftDialogTest, BackRangeAtOkAndSameAsFront) {
  ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
    text = std::regex_replace(text, std::regex(R"((\[BindShift_Back\] editrule\nlength: chars 1 4\n)value: 0 50)"),
                              "$1value: 0 30");
  }));
  open([&](HWND dialog, OEMDEV& r) {
    EXPECT_EQ(text_of(dialog, 1348), u"mm [0...30]");
    EXPECT_TRUE(enabled(dialog, IDC_BINDING_MARGIN_BACK));
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_BACK, u"40"));
    EXPECT_EQ(r.nBindingDown.get(), 4) << "40 is above the back range: 4 stays";
    ASSERT_TRUE(script::click(dialog, IDOK));
    auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a binding margin between 0 and 30 mm.");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_BINDING_MARGIN_BACK));
    platform::clear_message_box_calls();
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"45"));
    ASSERT_TRUE(script::click(dialog, IDC_SAME));
    EXPECT_EQ(r.bBindingSame, 1);
    EXPECT_FALSE(enabled(dialog, IDC_BINDING_MARGIN_BACK));
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_BACK), u"45");
    EXPECT_EQ(r.nBindingDown.get(), 45);
    EXPECT_EQ(r.nBindingDown_Inch.get(), 177);
    ASSERT_TRUE(script::click(dialog, 1243));
    ASSERT_TRUE(script::click(dialog, IDOK));
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(r.nBindingMode, 1);
  });
}

// One-sided printing: the back follows the front from the opening on, its
// controls and "Same as Front Side" disabled; Cancel gives back the
// separate back value.
TEST_F(BindShiftDialogTest, OneSidedBackFollowsTheFront) {
  open(
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_TRUE(checked(dialog, IDC_SAME));
        for (int id : {IDC_SAME, 1345, IDC_BINDING_MARGIN_BACK, 1367, 1348}) EXPECT_FALSE(enabled(dialog, id)) << id;
        EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_BACK), u"12");
        EXPECT_EQ(r.nBindingDown.get(), 12);
        ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"20"));
        EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_BACK), u"20");
        EXPECT_EQ(r.nBindingDown.get(), 20);
        EXPECT_EQ(r.nBindingDown_Inch.get(), 79);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_EQ(r.bBindingSame, 0);
        EXPECT_EQ(r.nBindingDown.get(), 30);
        EXPECT_EQ(r.nBindingUp.get(), 12);
      },
      [](OEMDEV& r) {
        r.nDuplex = 1;
        r.nBindingUp.set(12);
        r.nBindingUp_Inch.set(47);
        r.nBindingDown.set(30);
        r.nBindingDown_Inch.set(118);
      });
}

// A rule of the model's copy forbids inch: the click is undone.
TEST_F(BindShiftDialogTest, UnitRefusedByARule) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: BindShift_Unit
value: BindShift_Unit = BindShift_Inch
when: Copies >= 0
cstmsg: 10
)"));
  open([&](HWND dialog, OEMDEV& r) {
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(r.byBindingUnit, 0);
    EXPECT_TRUE(checked(dialog, IDC_MM));
    EXPECT_FALSE(checked(dialog, IDC_INCH));
    EXPECT_EQ(text_of(dialog, 1347), u"mm [0...50]");
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"10");
  });
}

// A margin stored out of range opens and shows as it is; OK names the
// range; Cancel loses nothing.
TEST_F(BindShiftDialogTest, StoredValueOutOfRange) {
  open(
      [&](HWND dialog, OEMDEV& r) {
        OEMDEV at_open{};
        std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
        EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"32767");
        ASSERT_TRUE(script::click(dialog, IDOK));
        const auto texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], u"The value is out of range. \n\n\nEnter a binding margin between 0 and 50 mm.");
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_TRUE(same_bytes(at_open, r));
        EXPECT_EQ(r.nBindingUp.get(), 32767);
      },
      [](OEMDEV& r) { r.nBindingUp.set(32767); });
}

// The pixels of a picture drawn on white: by the dialog's own item, or
// (dialog null) the pair given blitted as the dialog is to blit it.
std::vector<COLORREF> picture_pixels(HWND dialog, BindShiftPicture pair = {}) {
  constexpr int kSize = 160;
  return page_state::button_item_pixels(dialog, IDC_BINDING_MARGIN_PICTURE, kSize, [&](DRAWITEMSTRUCT& item) {
    if (dialog) {
      SendMessageW(dialog, WM_DRAWITEM, IDC_BINDING_MARGIN_PICTURE, reinterpret_cast<LPARAM>(&item));
      return;
    }
    HMODULE images = GetModuleHandleW(u"imageres.so");
    UniqueHBitmap image(LoadBitmapW(images, MAKEINTRESOURCEW(pair.image)));
    UniqueHBitmap mask(LoadBitmapW(images, MAKEINTRESOURCEW(pair.mask)));
    BITMAP info{};
    GetObjectW(image.get(), sizeof info, &info);
    BlitMasked(item.hDC, 0, 0, info.bmWidth, info.bmHeight, image.get(), mask.get());
  });
}

// The picture shows the binding mode chosen for the sheet and the edge of
// the layout; a click on the other mode stores it and shows its picture.
TEST_F(BindShiftDialogTest, PictureFollowsModeSheetAndEdge) {
  const struct {
    short orientation;
    BYTE edge;
  } cases[] = {{1, 16}, {2, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " " << int(c.edge));
    open(
        [&](HWND dialog, OEMDEV& r) {
          EXPECT_EQ(picture_pixels(dialog), picture_pixels(nullptr, BindShiftPictureFor(false, c.orientation, c.edge)));
          ASSERT_TRUE(script::click(dialog, IDC_STRETCH));
          EXPECT_EQ(r.nBindingMode, 1);
          EXPECT_EQ(picture_pixels(dialog), picture_pixels(nullptr, BindShiftPictureFor(true, c.orientation, c.edge)));
          ASSERT_TRUE(script::click(dialog, IDC_PARALLEL));
          EXPECT_EQ(r.nBindingMode, 0);
          ASSERT_TRUE(script::click(dialog, IDCANCEL));
        },
        [&](OEMDEV& r) {
          r.nOrientation = c.orientation;
          r.nBinding = c.edge;
          r.nBindingMode = 0;
        });
  }
}

// Sixteen distinct pictures: parallel and stretch for eight sheet and edge
// cases.
TEST(BindShiftPicture, EveryCaseHasItsOwnPair) {
  std::set<std::pair<int, int>> seen;
  const struct {
    int orientation, edge;
  } cases[] = {{1, 1}, {1, 6}, {1, 7}, {1, 15}, {2, 2}, {2, 3}, {2, 5}, {2, 15}};
  for (const bool stretch : {false, true})
    for (const auto& c : cases) {
      const BindShiftPicture p = BindShiftPictureFor(stretch, c.orientation, c.edge);
      EXPECT_TRUE(seen.emplace(p.image, p.mask).second) << c.orientation << " " << c.edge;
    }
  EXPECT_EQ(BindShiftPictureFor(false, 1, 16), BindShiftPictureFor(false, 1, 1));
  EXPECT_EQ(BindShiftPictureFor(true, 2, 16), BindShiftPictureFor(true, 2, 5));
  EXPECT_EQ(BindShiftPictureFor(true, 2, 17), BindShiftPictureFor(true, 2, 2));
}

// Each unit's ends: typed at an end a margin is stored in both forms; typed
// past it, the value its keys gave on the way stays, and the up arrow and
// the unit switch take the end. Millimetres convert to the plain inch form,
// even past the inch range's end; inches through tenths of a millimetre
// rounded half up.
TEST_F(BindShiftDialogTest, EachUnitTakesItsEndsAndNothingPast) {
  const struct {
    bool inch;
    std::u16string_view typed;
    int16_t mm, inch_form;
  } rows[] = {
      {false, u"0", 0, 0},     {false, u"50", 50, 197},  {false, u"51", 5, 20},
      // 0.61 inch is 15.49 mm, 155 tenths: the half rounds up to 16.
      {true, u"0.00", 0, 0},   {true, u"0.61", 16, 61},  {true, u"1.96", 50, 196},
      {true, u"1.97", 48, 190},
  };
  open([&](HWND dialog, OEMDEV& r) {
    for (const auto& row : rows) {
      SCOPED_TRACE(platform::to_utf8(row.typed));
      if (row.inch && !checked(dialog, IDC_INCH)) ASSERT_TRUE(script::click(dialog, IDC_INCH));
      ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, row.typed));
      EXPECT_EQ(r.nBindingUp.get(), row.mm);
      EXPECT_EQ(r.nBindingUp_Inch.get(), row.inch_form);
    }
    // The up arrow from the refused 1.97 stops at the end.
    ASSERT_TRUE(script::press_key(dialog, IDC_BINDING_MARGIN_FRONT, VK_UP));
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"1.96");
    EXPECT_EQ(r.nBindingUp_Inch.get(), 196);
    // The unit switch takes a value typed past the end as the end.
    ASSERT_TRUE(script::click(dialog, IDC_MM));
    ASSERT_TRUE(script::replace_text(dialog, IDC_BINDING_MARGIN_FRONT, u"51"));
    ASSERT_TRUE(script::click(dialog, IDC_INCH));
    EXPECT_EQ(text_of(dialog, IDC_BINDING_MARGIN_FRONT), u"1.96");
    EXPECT_EQ(r.nBindingUp.get(), 50);
    EXPECT_EQ(r.nBindingUp_Inch.get(), 196);
  });
}

}  // namespace
