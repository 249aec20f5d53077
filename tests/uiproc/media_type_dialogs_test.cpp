// The automatic tray's media dialog (164) opened from the Basic page of the
// real document sheet: the tray's values shown and stored, a refused choice
// undone, Default taken without a check, and Cancel.
#include "page_dialog_fixture.h"


namespace {

using namespace page_dialog;

constexpr char16_t kPrinter[] = u"Media Dialog Printer";
constexpr Opener kAutoTray{0, 100, 0, 1898};
constexpr int kType = 1003, kColor = 1091, kHole = 1094, kWeight = 1086, kDefault = 1032;

class MediaTypeDialogs : public PageDialogTest {
 protected:
  MediaTypeDialogs() : PageDialogTest(kPrinter) {}
  void auto_tray(const Body& body, const Prepare& prepare = {}) { open(kAutoTray, 164, body, prepare); }
};

std::u16string shown(HWND dialog, int id) { return script::text(GetDlgItem(dialog, id)); }

// The tray's values are shown, a choice stored; a stored value in no row
// shows nothing; Cancel gives back every byte.
TEST_F(MediaTypeDialogs, AutoTrayShowsAndStores) {
  auto_tray(
      [&](HWND dialog, OEMDEV& r) {
        OEMDEV at_open{};
        std::memcpy(static_cast<void*>(&at_open), &r, sizeof r);
        EXPECT_EQ(shown(dialog, kType), u"Recycled");
        EXPECT_EQ(SendDlgItemMessageW(dialog, kColor, CB_GETCURSEL, 0, 0), -1) << "999 is in no row";
        EXPECT_FALSE(script::visible(GetDlgItem(dialog, kWeight))) << "the model's media class has no weight";
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, kType), u"Coated"));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 264);
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, kHole), u"Not Pre-punched"));
        ASSERT_TRUE(script::click(dialog, IDCANCEL));
        EXPECT_TRUE(same_bytes(at_open, r));
      },
      [](OEMDEV& r) {
        r.PTInfoAuto.nPaperType2.set(258);
        r.PTInfoAuto.nPaperColor.set(999);
      });
}

// A prohibited type is undone; Default takes the default record's four
// values even where a rule prohibits one of them.
TEST_F(MediaTypeDialogs, AutoTrayRefusalAndDefault) {
  ASSERT_NO_FATAL_FAILURE(use_rules(R"(format: constraints
version: Ver_Cst "1"
rule: prohibit
target: MediaType
value: MediaType = Coated
when: Copies >= 0
cstmsg: 10

rule: prohibit
target: MediaType
value: MediaType = Plain
when: Copies >= 0
cstmsg: 10
)"));
  auto_tray(
      [&](HWND dialog, OEMDEV& r) {
        ASSERT_TRUE(script::select_text(GetDlgItem(dialog, kType), u"Coated"));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 258);
        EXPECT_EQ(shown(dialog, kType), u"Recycled");
        ASSERT_TRUE(script::click(dialog, kDefault));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 257) << "Plain, prohibited, taken all the same";
        EXPECT_NE(r.PTInfoAuto.nPaperColor.get(), 999);
        EXPECT_NE(r.PTInfoAuto.nPaperWeight.get(), 77);
        EXPECT_NE(SendDlgItemMessageW(dialog, kColor, CB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(shown(dialog, kType), u"Plain");
        ASSERT_TRUE(script::click(dialog, IDOK));
        EXPECT_EQ(r.PTInfoAuto.nPaperType2.get(), 257);
      },
      [](OEMDEV& r) {
        r.PTInfoAuto.nPaperType2.set(258);
        r.PTInfoAuto.nPaperColor.set(999);
        r.PTInfoAuto.nPaperWeight.set(77);
      });
}

}  // namespace
