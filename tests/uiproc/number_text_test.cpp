// The small utilities of the pages: fixed-point text, 8.3 names, the numeric
// edit filter on a real edit control, the comma pair, heap texts, language
// tags and watermark order rows.
#include "control_ids.h"
#include "windows/window_fixture.h"

#include <number_text.h>
#include <text_utilities.h>

#include <platform/memory.h>
#include <platform/text.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Returns the text up to the terminator the formatter wrote. The '#' fill holds no terminator, so
// size must be 1 to 32: with 0 nothing would be written and the string would be read past the
// buffer.
std::u16string fixed(void (*format)(LONG, LPWSTR, size_t), LONG value, size_t size = 32) {
  char16_t buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  format(value, buffer, size);
  return buffer;
}

// The sign has to be handled apart from the whole part: -5 in hundredths has a whole part of 0,
// which carries no minus, yet the text must be "-0.05".
TEST(NumberText, Formats) {
  const struct {
    void (*format)(LONG, LPWSTR, size_t);
    LONG value;
    const char16_t* text;
  } rows[] = {
      {FormatFixed2, -5, u"-0.05"},   {FormatFixed2, 1234, u"12.34"}, {FormatFixed1, -15, u"-1.5"},
      {FormatFixed3, 7, u"0.007"},    {FormatFixed2, 0, u"0.00"},     {FormatFixed1, 10, u"1.0"},
      {FormatFixed3, -1000, u"-1.000"},
      // The magnitude of the most negative value does not fit in 32 bits.
      {FormatFixed2, INT32_MIN, u"-21474836.48"}, {FormatFixed3, INT32_MAX, u"2147483.647"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.text));
    EXPECT_EQ(fixed(r.format, r.value), r.text);
  }
  // Cut to the buffer, always terminated; a size of 0 writes nothing.
  EXPECT_EQ(fixed(FormatFixed2, 1234, 4), u"12.");
  // The size counts the terminator, so 2 leaves room for just the first character of "-0.05".
  EXPECT_EQ(fixed(FormatFixed2, -5, 2), u"-");
  // Terminated in advance and checked directly, since the helper cannot read back a buffer that
  // was never written.
  char16_t untouched[2] = {u'#', u'\0'};
  FormatFixed2(5, untouched, 0);
  EXPECT_EQ(untouched[0], u'#');
}

// Digits beyond the scale are dropped, not rounded: "2.345" gives 234 and "-2.0625" gives -2062. A
// stray character after the point still uses up a decimal place, as a zero: "1.x5" reads as 1.05,
// so 105. Leading spaces are skipped, but a tab ends the number at 0.
TEST(NumberText, Parses) {
  const struct {
    LONG (*parse)(LPCWSTR);
    const char16_t* text;
    LONG value;
  } rows[] = {
      {ParseFixed2, u"  +7.1", 710},  {ParseFixed2, u"-.5", -50},     {ParseFixed2, u"2.345", 234},
      {ParseFixed2, u"1.x5", 105},    {ParseFixed2, u"12.5", 1250},   {ParseFixed2, u"-0.05", -5},
      {ParseFixed2, u"3", 300},       {ParseFixed2, u"", 0},          {ParseFixed2, u"abc", 0},
      {ParseFixed2, u"7mm", 700},     {ParseFixed3, u"1.5", 1500},    {ParseFixed3, u"-2.0625", -2062},
      {ParseFixed3, u"0.x1", 10},      {ParseFixed2, u"\t5", 0},
      // Beyond the 32-bit range the value stops at its ends.
      {ParseFixed2, u"1234567890123456789012345678901234567890", INT32_MAX},
      {ParseFixed2, u"-1234567890123456789012345678901234567890", INT32_MIN},
      {ParseFixed2, u"21474836.47", INT32_MAX},  {ParseFixed2, u"-21474836.48", INT32_MIN},
      {ParseFixed2, u"21474836.48", INT32_MAX},  {ParseFixed3, u"2147484", INT32_MAX},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.text));
    // At the upper edge, "21474836.48" scales to 2147483648, one more than INT32_MAX, so it stops
    // there, while the same digits with a minus just fit.
    EXPECT_EQ(r.parse(r.text), r.value);
  }
  EXPECT_EQ(ParseFixed2(nullptr), 0);
}

// A valid name has one dot with 1 to 8 characters before it and 1 to 3 after it. A space is
// accepted within the name.
TEST(NumberText, EightDotThreeNames) {
  const struct {
    const char16_t* name;
    bool valid;
  } rows[] = {
      {u"FORM1.DAT", true},     {u"A.B", true},       {u"FORMNAM1.DA", true},  {u"FORM1", false},
      {u"FORMNAME1.DAT", false}, {u"A.B.C", false},   {u"FO+RM.DAT", false},   {u"FORM.DATA", false},
      {u".DAT", false},          {u"FORM.", false},   {u"", false},            {u"A[1].DAT", false},
      {u"A|B.DAT", false},       {u"A B.DAT", true},  {u"A\\B.DAT", false},    {u"A:B.C", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.name));
    EXPECT_EQ(IsValid83FileName(r.name), r.valid);
  }
  EXPECT_FALSE(IsValid83FileName(nullptr));
}

// The split is at the first comma, so "a,b,c" leaves "b,c" as the second part. Without a comma
// both parts are empty; the text does not go to the first.
TEST(NumberText, CommaPair) {
  char16_t first[kCommaFirstChars], second[kCommaSecondChars];
  const struct {
    const char16_t* text;
    const char16_t* first;
    const char16_t* second;
  } rows[] = {
      {u"a,b,c", u"a", u"b,c"}, {u"abc", u"", u""}, {u",x", u"", u"x"}, {u"x,", u"x", u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.text));
    // Refilled for each row so that an empty result must come from a written terminator, not from
    // what the previous row left.
    std::fill(std::begin(first), std::end(first), u'#');
    std::fill(std::begin(second), std::end(second), u'#');
    SplitCommaPair(r.text, first, second);
    EXPECT_EQ(std::u16string(first), r.first);
    EXPECT_EQ(std::u16string(second), r.second);
  }
  // Long parts are cut to their buffers.
  const std::u16string long_text = std::u16string(300, u'a') + u"," + std::u16string(120, u'b');
  SplitCommaPair(long_text.c_str(), first, second);
  // Each part keeps one place for its terminator. Cutting the first part does not move the second,
  // which still starts after the comma.
  EXPECT_EQ(std::u16string(first), std::u16string(259, u'a'));
  EXPECT_EQ(std::u16string(second), std::u16string(95, u'b'));
}

TEST(NumberText, HeapTexts) {
  LPWSTR copy = DupStringW(u"Tray");
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::u16string(copy), u"Tray");
  // LocalSize counts bytes and may report more than was asked for, hence a lower bound: 4
  // characters plus 2 make 12 bytes.
  EXPECT_GE(LocalSize(copy), 6u * sizeof(char16_t));  // two spare characters
  LPWSTR joined = AppendStringW(copy, u" 2");  // frees copy
  ASSERT_TRUE(joined);
  EXPECT_EQ(std::u16string(joined), u"Tray 2");
  // A null result leaves the old text with the caller, so assigning it straight over the only
  // pointer would leak that text.
  EXPECT_EQ(AppendStringW(joined, nullptr), nullptr);  // joined is kept
  EXPECT_EQ(std::u16string(joined), u"Tray 2");
  EXPECT_EQ(AppendStringW(nullptr, u"x"), nullptr);
  EXPECT_EQ(DupStringW(nullptr), nullptr);
  LocalFree(joined);
}

// An id without a tag is shown as four upper-case hex digits: 99 is 0x63, hence "0063".
TEST(NumberText, LanguageTags) {
  const struct {
    int id;
    const char16_t* tag;
  } rows[] = {{2052, u"ZH-CN"}, {99, u"0063"}, {90, u"005A"}, {9, u"EN"}, {1033, u"EN-US"}, {58, u"MT"}, {0, u"0000"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(std::u16string(ui_language_name(r.id)), r.tag);
  }
}

TEST(NumberText, WatermarkOrderRows) {
  WMInfo record{};
  std::strcpy(record.szKey, "Confidential");
  // Copies the letters without a terminator; the zeroed record supplies it.
  for (size_t i = 0; i < 5; ++i) record.szWmkTitle[i].set(u"Title"[i]);
  WMOrder row{};
  SetWatermarkOrderItem(&row, &record, true);
  EXPECT_EQ(row.bPublic.get(), 1);
  EXPECT_STREQ(row.szKey, "Confidential");
  EXPECT_EQ(row.szName[4].get(), u'e');
  EXPECT_TRUE(IsSameWatermarkKey(&row, &record));
  SetWatermarkOrderItem(&row, &record, false);
  EXPECT_EQ(row.bPublic.get(), 0);

  // The titles stay equal here, so the differing key alone must decide.
  WMInfo other = record;
  std::strcpy(other.szKey, "Draft");
  EXPECT_FALSE(IsSameWatermarkKey(&row, &other));
  // An empty key never matches a record with one, whatever the titles.
  WMOrder keyless = row;
  std::memset(keyless.szKey, 0, sizeof keyless.szKey);
  EXPECT_FALSE(IsSameWatermarkKey(&keyless, &record));
  // Both keys empty: the titles decide.
  WMInfo untitled = record;
  std::memset(untitled.szKey, 0, sizeof untitled.szKey);
  EXPECT_TRUE(IsSameWatermarkKey(&keyless, &untitled));
  // Only the case of the first letter changes, which shows that titles are compared
  // case-sensitively.
  untitled.szWmkTitle[0].set(u't');
  EXPECT_FALSE(IsSameWatermarkKey(&keyless, &untitled));
}

// Hosts one edit control in a real dialog, because the filter reaches the control through its
// dialog and id.
class NumericEdit : public windows_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    bytes_ = windows_test::bytes_of(
        windows_test::dialog({windows_test::item(u"Edit", IDC_EDIT, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12)}));
    dlg_ = CreateDialogIndirectParamW(nullptr, windows_test::as_template(bytes_), nullptr,
                                      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_TRUE(dlg_);
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, so the dialog may not exist.
    if (IsWindow(dlg_)) DestroyWindow(dlg_);
    WindowTest::TearDown();
  }
  std::vector<std::byte> bytes_;
  HWND dlg_ = nullptr;
};

// The result is the text's length when every character was accepted, and 0 after a cut. Everything
// from the refused character on goes, so "12-3" keeps "12" and loses the 3 too. An allowed minus
// is not tied to the front: "1-2" passes whole.
TEST_F(NumericEdit, CutsAtTheFirstRefusedCharacter) {
  const struct {
    const char16_t* typed;
    bool minus, point;
    const char16_t* kept;
    int result;
  } rows[] = {
      {u"-12.5", true, false, u"-12", 0}, {u"12-3", false, false, u"12", 0}, {u"-12.5", true, true, u"-12.5", 5},
      {u"1-2", true, false, u"1-2", 3},   {u"a1", true, true, u"", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(platform::to_utf8(r.typed));
    SetDlgItemTextW(dlg_, IDC_EDIT, r.typed);
    char16_t text[32];
    GetDlgItemTextW(dlg_, IDC_EDIT, text, 32);
    EXPECT_EQ(FilterNumericEdit(dlg_, IDC_EDIT, text, r.minus, r.point), r.result);
    EXPECT_EQ(std::u16string(text), r.kept);
    // Read back separately, since the filter must cut both the caller's buffer and the control's
    // own text.
    char16_t shown[32];
    GetDlgItemTextW(dlg_, IDC_EDIT, shown, 32);
    EXPECT_EQ(std::u16string(shown), r.kept);
    if (r.result == 0) {
      // Starts at 99 so that an unanswered query cannot pass for the caret position 0 expected of
      // "a1".
      DWORD start = 99, end = 99;
      SendDlgItemMessageW(dlg_, IDC_EDIT, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      // After a cut the caret stands behind the kept text with nothing selected, at 3 for "-12",
      // so typing goes on from there.
      EXPECT_EQ(start, std::u16string_view(r.kept).size());
      EXPECT_EQ(end, start);
    }
  }
}

}  // namespace
