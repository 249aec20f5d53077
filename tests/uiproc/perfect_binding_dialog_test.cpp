// The width dialogs on the real document sheet: perfect binding (2308) from
// the Finishing page of a model copy that binds, and TAB image shift (2322)
// from the Layout page. Widths typed in tenths, the range at OK whatever the
// cover mode, the spin at its end, the cover choices and Cancel.
#include "control_ids.h"
#include "page_dialog_fixture.h"

#include <platform/messages.h>
#include <platform/utf8.h>

#include <regex>

namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Width Dialogs Printer";
constexpr Opener kFromFinishing{2, 110, 2304, 2305};
constexpr Opener kFromLayout{1, 101, 2306, 2307};

class WidthDialogsTest : public PageDialogTest {
 protected:
  WidthDialogsTest() : PageDialogTest(kPrinter) {}

  void perfect_binding(const Body& body, const Prepare& prepare = {}) {
    ASSERT_NO_FATAL_FAILURE(use_model([](std::string& text) {
      text = std::regex_replace(text, std::regex("PerfectBinding( *)= Disable"), "PerfectBinding$1= Enable");
    }));
    open(kFromFinishing, 2308, body, prepare);
  }
};

// The spine width in tenths: 30.05 stores 300, 30.1 is not stored and OK
// names 1 and 30; a cover mode that prints the spine enables the width;
// Cancel gives back every byte.
TEST_F(WidthDialogsTest, SpineWidthTypedAndCheckedAtOk) {
  perfect_binding(
      [&](HWND dialog, OEMDEV& r) {
        OEMDEV at_open{};
        std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
        EXPECT_EQ(text_of(dialog, 2321), u"mm[1.0...30.0]");
        EXPECT_EQ(text_of(dialog, IDC_SPINE), u"15.0");
        EXPECT_TRUE(enabled(dialog, IDC_SPINE));
        ASSERT_TRUE(script::replace_text(dialog, IDC_SPINE, u"30.05"));
        EXPECT_EQ(text_of(dialog, IDC_SPINE), u"30.0") << "the edit takes as many characters as 30.0";
        EXPECT_EQ(r.nSpinWidth_mm.get(), 300);
        // Longer text set whole is read in tenths, the rest cut off.
        SetDlgItemTextW(dialog, IDC_SPINE, u"12.39");
        EXPECT_EQ(r.nSpinWidth_mm.get(), 123);
        SetDlgItemTextW(dialog, IDC_SPINE, u"30.05");
        EXPECT_EQ(r.nSpinWidth_mm.get(), 300);
        ASSERT_TRUE(script::replace_text(dialog, IDC_SPINE, u"30.1"));
        EXPECT_EQ(r.nSpinWidth_mm.get(), 300) << "30.1 is above the range";
        ASSERT_TRUE(script::click(dialog, IDOK));
        const auto texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], u"The value is out of range. \nEnter a spine width between 1 and 30 mm.");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SPINE));
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_MODE_COMBO), u"Print First Page on Cover"));
        EXPECT_EQ(r.nCoverMode, 2);
        EXPECT_FALSE(enabled(dialog, IDC_SPINE));
        ASSERT_TRUE(script::click(dialog, IDC_PERFECT_BINDING_DUPLEX));
        EXPECT_EQ(r.bCoverDuplex, 1);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_TRUE(same_bytes(at_open, r));
      },
      [](OEMDEV& r) {
        r.nCoverMode = 3;
        r.bCoverDuplex = 0;
        r.nSpinWidth_mm.set(150);
      });
}

// Cover choices the model's rules refuse go back in the record and on
// screen, and the width keeps the state of the mode kept; the others store
// at once, each in its own field.
TEST_F(WidthDialogsTest, RefusedCoverChoicesGoBack) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"

rule: prohibit
target: PBCoverMode
value: PBCoverMode = Cover_Print_2
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: PBCoverTray
value: PBCoverTray = Cover_Tray_3
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: PBCoverDuplex
value: PBCoverDuplex = PBCoverDuplexOn
when: Copies >= 0
cstmsg: 10
)"));
  const auto shown = [](HWND dialog, int id) {
    const auto all = script::items(GetDlgItem(dialog, id));
    const auto at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? std::u16string() : all[static_cast<size_t>(at)];
  };
  perfect_binding(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_MODE_COMBO), u"Print First Two Pages on Cover"));
        EXPECT_EQ(r.nCoverMode, 2);
        EXPECT_EQ(shown(dialog, IDC_MODE_COMBO), u"Print First Page on Cover");
        EXPECT_FALSE(enabled(dialog, IDC_SPINE));
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_MODE_COMBO), u"Print First and Last Pages on Cover"));
        EXPECT_EQ(r.nCoverMode, 4);
        EXPECT_TRUE(enabled(dialog, IDC_SPINE));
        const BYTE tray = r.nCoverTray;
        const std::u16string tray_shown = shown(dialog, IDC_TRAY_COMBO);
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TRAY_COMBO), u"Tray 3"));
        EXPECT_EQ(r.nCoverTray, tray);
        EXPECT_EQ(shown(dialog, IDC_TRAY_COMBO), tray_shown);
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, IDC_TRAY_COMBO), u"Tray 2"));
        EXPECT_NE(r.nCoverTray, tray);
        ASSERT_TRUE(script::click(dialog, IDC_PERFECT_BINDING_DUPLEX));
        EXPECT_EQ(r.bCoverDuplex, 0);
        EXPECT_FALSE(checked(dialog, IDC_PERFECT_BINDING_DUPLEX));
        ASSERT_TRUE(script::click(dialog, IDC_PERFECT_BINDING_TRIM));
        EXPECT_EQ(r.bCoverTrim, 1);
        EXPECT_EQ(r.bCoverDuplex, 0);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.nCoverMode = 2;
        r.nCoverTray = 1;
        r.bCoverDuplex = 0;
        r.bCoverTrim = 0;
      });
}

// Cover_Print_1 disables the width, yet OK still refuses a stored width of
// 0.5 mm; a valid one then closes the dialog.
TEST_F(WidthDialogsTest, DisabledWidthIsStillChecked) {
  perfect_binding(
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_FALSE(enabled(dialog, IDC_SPINE));
        EXPECT_EQ(text_of(dialog, IDC_SPINE), u"0.5");
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(box_texts().size(), 1u);
        EXPECT_EQ(r.nSpinWidth_mm.get(), 5);
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
      },
      [](OEMDEV& r) {
        r.nCoverMode = 2;
        r.nSpinWidth_mm.set(5);
      });
}

// The up arrow at the maximum keeps the maximum, written with one decimal;
// one step below it reaches it.
TEST_F(WidthDialogsTest, SpinAtTheMaximum) {
  perfect_binding(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::press_key(dialog, IDC_SPINE, VK_UP));
        EXPECT_EQ(text_of(dialog, IDC_SPINE), u"30.0");
        EXPECT_EQ(r.nSpinWidth_mm.get(), 300);
        ASSERT_TRUE(script::press_key(dialog, IDC_SPINE, VK_UP));
        EXPECT_EQ(text_of(dialog, IDC_SPINE), u"30.0");
        EXPECT_EQ(r.nSpinWidth_mm.get(), 300);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_TRUE(box_texts().empty());
      },
      [](OEMDEV& r) {
        r.nCoverMode = 4;
        r.nSpinWidth_mm.set(299);
      });
}

// The TAB width: its own range (10.0 to 15.0 mm, not the spine's), 12.5
// stored, 15.1 refused at OK naming 10 and 15, Default the model's 12.5 mm.
TEST_F(WidthDialogsTest, TabWidth) {
  open(
      kFromLayout, 2322,
      [&](HWND dialog, OEMDEV& r) {
        EXPECT_EQ(text_of(dialog, 2327), u"mm[10.0...15.0]");
        EXPECT_EQ(text_of(dialog, IDC_TABIMAGE_SHIFT_TAB), u"11.0");
        ASSERT_TRUE(script::replace_text(dialog, IDC_TABIMAGE_SHIFT_TAB, u"12.5"));
        EXPECT_EQ(r.nTABWidth_mm.get(), 125);
        ASSERT_TRUE(script::replace_text(dialog, IDC_TABIMAGE_SHIFT_TAB, u"15.1"));
        EXPECT_EQ(r.nTABWidth_mm.get(), 150);
        ASSERT_TRUE(script::click(dialog, IDOK));
        const auto texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], u"The value is out of range. \nEnter a tab paper shift between 10 and 15 mm.");
        ASSERT_TRUE(script::replace_text(dialog, IDC_TABIMAGE_SHIFT_TAB, u"14"));
        ASSERT_TRUE(script::click(dialog, 1032));
        EXPECT_EQ(text_of(dialog, IDC_TABIMAGE_SHIFT_TAB), u"12.5");
        EXPECT_EQ(r.nTABWidth_mm.get(), 125);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(box_texts().size(), 1u);
      },
      [](OEMDEV& r) { r.nTABWidth_mm.set(110); });
}

// The TAB width at and past both ends of its range: an end typed is stored
// and OK takes it; a width past an end, or none at all, is not stored (the
// record keeps the last width in range typed on the way) and OK refuses it.
TEST_F(WidthDialogsTest, TabWidthRangeIncludesBothEnds) {
  const struct {
    const char16_t* typed;
    int stored;
    bool accepted;
  } cases[] = {
      {u"10.0", 100, true}, {u"15.0", 150, true}, {u"9.9", 110, false}, {u"15.1", 150, false}, {u"", 110, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.typed));
    open(
        kFromLayout, 2322,
        [&](HWND dialog, OEMDEV& r) {
          ASSERT_TRUE(script::replace_text(dialog, IDC_TABIMAGE_SHIFT_TAB, c.typed));
          EXPECT_EQ(r.nTABWidth_mm.get(), c.stored);
          ASSERT_TRUE(script::click(dialog, IDOK));
          EXPECT_EQ(box_texts().empty(), c.accepted);
          if (!c.accepted) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_TABIMAGE_SHIFT_TAB));
            ASSERT_TRUE(script::click(dialog, IDCANCEL));
          }
        },
        [](OEMDEV& r) { r.nTABWidth_mm.set(110); });
  }
}

// The TAB width edit keeps a number only: typing stops at as many
// characters as 15.0, text put in whole is cut at its first character that
// is not part of a number. The spin steps from the width the user typed, not
// from the one shown when the dialog opened, and stops at the range's ends.
TEST_F(WidthDialogsTest, TabWidthEditKeepsANumberAndTheSpinStepsFromIt) {
  open(
      kFromLayout, 2322,
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::replace_text(dialog, IDC_TABIMAGE_SHIFT_TAB, u"13.05"));
        EXPECT_EQ(text_of(dialog, IDC_TABIMAGE_SHIFT_TAB), u"13.0");
        SetDlgItemTextW(dialog, IDC_TABIMAGE_SHIFT_TAB, u"12.5mm");
        EXPECT_EQ(text_of(dialog, IDC_TABIMAGE_SHIFT_TAB), u"12.5");
        EXPECT_EQ(r.nTABWidth_mm.get(), 125);
        ASSERT_TRUE(script::press_key(dialog, IDC_TABIMAGE_SHIFT_TAB, VK_UP));
        EXPECT_EQ(text_of(dialog, IDC_TABIMAGE_SHIFT_TAB), u"12.6");
        EXPECT_EQ(r.nTABWidth_mm.get(), 126);
        ASSERT_TRUE(script::replace_text(dialog, IDC_TABIMAGE_SHIFT_TAB, u"10.0"));
        ASSERT_TRUE(script::press_key(dialog, IDC_TABIMAGE_SHIFT_TAB, VK_DOWN));
        EXPECT_EQ(text_of(dialog, IDC_TABIMAGE_SHIFT_TAB), u"10.0");
        EXPECT_EQ(r.nTABWidth_mm.get(), 100);
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_TRUE(box_texts().empty());
      },
      [](OEMDEV& r) { r.nTABWidth_mm.set(110); });
}

}  // namespace
