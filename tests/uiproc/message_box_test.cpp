// Message boxes from the model's "MessageStr" texts, the check-box image
// list from imageres, and the two exported queries, on the compiled model.
#include "uiproc_state.h"

#include "support/deliverable.h"
#include "support/snapshot_file.h"
#include "support/temp_root.h"

#include <builtin_state.h>
#include <message_boxes.h>
#include <message_tables.h>
#include <module_startup.h>
#include <ui_utilities.h>

#include <platform/gdi.h>
#include <platform/locale.h>
#include <platform/loader.h>
#include <platform/msgbox.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs each test on a loaded model whose message table can be written to, so a test plants a text
// in a slot, shows it through the message box functions and reads back the recorded box.
class ModelMessages : public AttachedModelTest {
 protected:
  void SetUp() override {
    AttachedModelTest::SetUp();
    // Clearing after the base set-up also drops boxes recorded while the model was being attached,
    // so last_box sees only the test's own.
    platform::clear_message_box_calls();
  }
  void TearDown() override {
    AttachedModelTest::TearDown();
    // An empty policy removes one a test may have installed, so the next test does not inherit it.
    platform::set_message_box_policy({});
  }
  // Overwrites the slot in the live table, so the next box built from it shows the new text. The
  // slot is used as an index without a check and must lie inside the table.
  void set_slot(size_t slot, std::u16string_view text) {
    platform::copy_to_fixed(std::span<char16_t>(message_table(MsgTable::MessageStr)->slot[slot]), text);
  }
  platform::MessageBoxCall last_box() {
    // The EXPECT records a failure but does not stop, so an empty list must still yield a blank
    // box; back() on it would be undefined.
    const auto calls = platform::message_box_calls();
    EXPECT_FALSE(calls.empty());
    return calls.empty() ? platform::MessageBoxCall{} : calls.back();
  }
};

TEST_F(ModelMessages, CaptionAndTextComeFromTheModel) {
  // One answer is queued, for the first box; the second box is expected to give IDOK without one.
  platform::queue_message_box_answers({IDNO});
  // Caption "Warning", text "The value is out of range.\n" and the range.
  EXPECT_EQ(MsgStrBox(nullptr, 1, 2, 11, MB_YESNO | MB_ICONQUESTION, 1, 999), IDNO);
  const auto box = last_box();
  EXPECT_EQ(box.caption, u"Warning");
  // Slot 2 supplies the first line and slot 11 the second, whose two numbers are 1 and 999.
  EXPECT_EQ(box.text, u"The value is out of range. \nEnter a number of copies between 1 and 999.");
  EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION);

  // Texts for the two-text form.
  EXPECT_EQ(MsgStrBoxStr(nullptr, 1, 2, 12, MB_OK, u"76.2", u"215.9"), IDOK);
  EXPECT_EQ(last_box().text, u"The value is out of range. \nEnter a width between 76.2 and 215.9 mm.");

  // Eight characters hold the seven letters and the terminator exactly; with a size of 4 only
  // three letters remain.
  char16_t loaded[8];
  LoadMsgStr(1, loaded, 8);
  EXPECT_EQ(std::u16string(loaded), u"Warning");
  LoadMsgStr(1, loaded, 4);
  EXPECT_EQ(std::u16string(loaded), u"War");
  // Slots outside the table read as empty.
  for (int slot : {-1, 999, 100000}) {
    // The buffer still holds "War" when slot -1 is read, so the empty result shows that the call
    // wrote to it.
    LoadMsgStr(slot, loaded, 8);
    EXPECT_EQ(loaded[0], u'\0') << slot;
  }
}

TEST_F(ModelMessages, TextsThatAreNotFormatsForTheirArgumentsAreShownAsTheyStand) {
  set_slot(900, u"%s %n %x");
  // Three conversions for two arguments: formatting this would read an argument that was not
  // passed.
  set_slot(901, u"%d %d %d");
  set_slot(902, u"%5.2f of %d");
  set_slot(903, u"%s and %s");
  // The star would take 7 as the width and 42 as the value; the text is expected unformatted
  // instead.
  set_slot(904, u"%*d");
  // Using fewer arguments than given is accepted: %% becomes one percent sign, %X takes 7, and 42
  // is left over.
  set_slot(905, u"100%% of %X");
  const struct {
    int slot;
    bool texts;
    const char16_t* shown;
  } rows[] = {
      {900, false, u"%s %n %x"}, {900, true, u"%s %n %x"}, {901, false, u"%d %d %d"}, {902, false, u"%5.2f of %d"},
      {903, false, u"%s and %s"}, {903, true, u"A and B"}, {904, false, u"%*d"},      {905, false, u"100% of 7"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.shown));
    if (r.texts) MsgStrBoxStr(nullptr, 1, r.slot, 0, MB_OK, u"A", u"B");
    else MsgStrBox(nullptr, 1, r.slot, 0, MB_OK, 7, 42);
    EXPECT_EQ(last_box().text, r.shown);
  }
}

TEST_F(ModelMessages, TextAndAppendedSlotStopAt289Characters) {
  set_slot(910, std::u16string(200, u'a'));
  set_slot(911, std::u16string(200, u'b'));
  MsgStrBox(nullptr, 1, 910, 911, MB_OK, 0, 0);
  // 200 characters of the first slot leave room for 89 of the second, 289 in all.
  EXPECT_EQ(last_box().text, std::u16string(200, u'a') + std::u16string(89, u'b'));
  // A formatted text that grows past the limit is cut there too.
  set_slot(912, std::u16string(285, u'c') + u"%d");
  MsgStrBox(nullptr, 1, 912, 0, MB_OK, 123456789, 0);
  // 285 characters plus the first four digits of 123456789 reach 289.
  EXPECT_EQ(last_box().text, std::u16string(285, u'c') + u"1234");
  // An appended slot of 0 or below adds nothing.
  MsgStrBox(nullptr, 1, 7, 0, MB_OK, 0, 0);
  EXPECT_EQ(last_box().text, u"Notice");
}

TEST_F(ModelMessages, NumberArgumentOfTheChapterMessage) {
  EXPECT_TRUE(MsgStrHasNumberArg());
  // The same query changes its answer once the slot holds %s, so it must read the table at each
  // call.
  set_slot(234, u"At most %s chapter pages.");
  EXPECT_FALSE(MsgStrHasNumberArg());
}

TEST_F(ModelMessages, CheckImagesAreCutFromTheirStrips) {
  HIMAGELIST list = CreateCheckImageList();
  ASSERT_TRUE(list);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_EQ(cx, 15);
  EXPECT_EQ(cy, 15);
  UniqueMemDC dc(CreateCompatibleDC(nullptr));
  // Each image gets a 20-pixel cell and starts 2 pixels in, so a 15-pixel image covers 2 to 16 and
  // does not touch its neighbour.
  UniqueHBitmap canvas(CreateBitmap(3 * 20, 20, 1, 32, nullptr));
  ASSERT_TRUE(canvas.get());
  HGDIOBJ old = SelectObject(dc.get(), canvas.get());
  RECT all{0, 0, 60, 20};
  // Grey differs from both the black lines and the white filling, so a transparent pixel can be
  // told from a drawn one.
  UniqueGdi<HBRUSH> grey(CreateSolidBrush(RGB(128, 128, 128)));
  FillRect(dc.get(), &all, grey.get());
  for (int i = 0; i < 3; ++i) ImageList_Draw(list, i, dc.get(), i * 20 + 2, 2, ILD_TRANSPARENT);
  // The masks are white around each box: the grey background shows there;
  // the boxes are drawn black on white; only the second carries a tick, and
  // only the third a filled square.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int x = i * 20 + 2, y = 2;
    EXPECT_EQ(GetPixel(dc.get(), x, y), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc.get(), x + 1, y + 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc.get(), x + 13, y + 13), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc.get(), x + 14, y + 14), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc.get(), x + 2, y + 2), RGB(255, 255, 255));
  }
  EXPECT_EQ(GetPixel(dc.get(), 20 + 2 + 6, 2 + 10), RGB(0, 0, 0));  // the tick
  EXPECT_EQ(GetPixel(dc.get(), 2 + 6, 2 + 10), RGB(255, 255, 255));  // none in the first
  EXPECT_EQ(GetPixel(dc.get(), 40 + 2 + 5, 2 + 5), RGB(0, 0, 0));   // the square
  // Sixteen times larger for a look at the snapshot.
  UniqueMemDC large_dc(CreateCompatibleDC(nullptr));
  UniqueHBitmap large(CreateBitmap(16 * 60, 16 * 20, 1, 32, nullptr));
  HGDIOBJ old_large = SelectObject(large_dc.get(), large.get());
  StretchBlt(large_dc.get(), 0, 0, 16 * 60, 16 * 20, dc.get(), 0, 0, 60, 20, SRCCOPY);
  // Both bitmaps leave their device contexts before the function ends: each is declared after its
  // context and so destroyed first, and GDI does not delete a bitmap that is still selected.
  SelectObject(large_dc.get(), old_large);
  SelectObject(dc.get(), old);
  testing_support::write_snapshot(platform::bitmap_pixels(large.get()), "check_images");
  ImageList_Destroy(list);
}

// The exports through the library itself, on the compiled model.
TEST(UiprocExports, DefaultPaperKeyAndCompanyName) {
  testing_support::TempRoot root;
  const struct {
    LCID locale;
    const char* key;
  } rows[] = {{0x0409, "Letter"}, {0x0809, "A4"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key);
    ASSERT_TRUE(platform::set_user_locale(r.locale));
    // Opened after the locale is set and once per row, so the queries start under that row's
    // locale.
    testing_support::Deliverable uiproc("uiproc");
    ASSERT_TRUE(uiproc);
    auto paper_key = uiproc.get<int (*)(LPSTR, int)>("Prc_GetDefaultInPaperKey");
    ASSERT_TRUE(paper_key);
    const int length = static_cast<int>(std::strlen(r.key));
    char small[3] = {'#', '#', '#'};
    // The result is the size needed including the terminator, whatever the buffer holds: 7 for
    // "Letter", although only "Le" fits here, and 3 for "A4", which fits exactly.
    EXPECT_EQ(paper_key(small, 3), length + 1);
    EXPECT_EQ(std::string(small), std::string(r.key, 2));
    char whole[32];
    EXPECT_EQ(paper_key(whole, 32), length + 1);
    EXPECT_EQ(std::string(whole), r.key);
    EXPECT_EQ(paper_key(nullptr, 0), length + 1);

    auto company = uiproc.get<void (*)(LPWSTR, int)>("GetCompanyName");
    ASSERT_TRUE(company);
    char16_t name[64];
    std::fill(std::begin(name), std::end(name), u'#');
    company(name, 64);
    EXPECT_EQ(std::u16string(name), u"ARVELON");
    // The size counts characters, not bytes, and includes the terminator, so 4 leaves three
    // letters.
    company(name, 4);
    EXPECT_EQ(std::u16string(name), u"ARV");
  }
  // The locale outlasts the loop, so the second row's 0x0809 is replaced before other tests run.
  platform::set_user_locale(0x0409);
}

}  // namespace
