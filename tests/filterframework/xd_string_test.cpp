/*
 * Tests a string class, in wide and narrow form, that keeps its text in one heap block with the
 * capacity stored in front. A new string has no block, and the tests tell that state apart from an
 * empty text, since some calls create storage and others leave it absent. Failures are thrown as
 * CXDException, which thrown_hr() turns into an HRESULT that can be compared. Many cases pass
 * pointers into the string's own block, because growing or rewriting the block must not spoil the
 * argument while it is being read.
 */
#include "xd_string.h"

#include <gtest/gtest.h>
#include <platform/codepage.h>
#include <platform/memory.h>
#include <platform/text.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// Runs the call and gives S_OK when nothing is thrown. An exception of another type passes through
// and fails the test.
template <class F>
HRESULT thrown_hr(F&& f) {
  try {
    f();
  } catch (const CXDException& e) {
    return e.hr;
  }
  return S_OK;
}

// Shows a string without a block as its own text, so it cannot be mistaken for an empty string in
// a comparison.
std::string utf8(const CXDString& s) {
  return s.get() ? platform::to_utf8(s.get()) : std::string("<no block>");
}

TEST(CXDString, CapacityGrowsByDoubling) {
  // Capacity starts at 128 and doubles until it exceeds the request, which leaves room for the
  // terminator: 127 fits in 128, but 128 needs 256. A request for 300 goes through 256 to 512.
  const struct {
    size_t first;   // request on a new string (SIZE_MAX: none)
    size_t second;  // request afterwards
    size_t want;
  } rows[] = {
      {SIZE_MAX, 0, 128},   {SIZE_MAX, 127, 128}, {SIZE_MAX, 128, 256},
      {SIZE_MAX, 300, 512}, {0, 127, 128},        {0, 128, 256},
      {128, 1000, 1024},    {300, 511, 512},      {300, 512, 1024},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.first << " then " << r.second);
    CXDString s;
    if (r.first != SIZE_MAX) s.Reserve(r.first);
    s.Assign(u"kept");
    s.Reserve(r.second);
    EXPECT_EQ(s.capacity(), r.want);
    EXPECT_EQ(utf8(s), "kept");
  }
}

TEST(CXDString, BlockStartsWithItsCapacityWord) {
  CXDString wide;
  wide.Reserve(0);
  // The pointer handed out is the text, so the start of the block lies one size_t before it. The
  // block is 8 + 128*2 = 264 bytes for wide text; a narrow request for 200 rounds up to 256 units
  // of one byte.
  const auto* block = reinterpret_cast<const unsigned char*>(wide.get()) - sizeof(size_t);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, block), 8u + 128u * 2u);
  size_t word = 0;
  std::memcpy(&word, block, sizeof word);
  EXPECT_EQ(word, 128u);

  CXDStringA narrow;
  narrow.Reserve(200);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, narrow.get() - sizeof(size_t)), 8u + 256u);
}

TEST(CXDString, UnrepresentableRequestsAreOutOfMemory) {
  CXDString s;
  // Adding room for the terminator to SIZE_MAX would wrap round to 0, so the request has to be
  // refused rather than met with a tiny block.
  EXPECT_EQ(thrown_hr([&] { s.Reserve(SIZE_MAX); }), E_OUTOFMEMORY);
  EXPECT_FALSE(s.has_block());
  s.Assign(u"abc");
  // The old text must survive a failed request, so the existing block cannot be given up before
  // the new size is known to be possible.
  EXPECT_EQ(thrown_hr([&] { s.Reserve(size_t{1} << 40); }), E_OUTOFMEMORY);
  EXPECT_EQ(utf8(s), "abc");
}

TEST(CXDString, FormatReplacesTheTextInTheCLocale) {
  CXDString s;
  s.Assign(u"old text");
  // The result is the length without the terminator: 6 characters up to the semicolon and 8 for
  // the number.
  EXPECT_EQ(s.Format(u"%s=%d;%.6f", u"w", -12, 2.5), 14);
  EXPECT_EQ(utf8(s), "w=-12;2.500000");

  // A long result grows the block in one go.
  const std::u16string long_text(1000, u'x');
  EXPECT_EQ(s.Format(u"%s", long_text), 1000);
  EXPECT_EQ(s.capacity(), 1024u);

  CXDString empty;
  EXPECT_EQ(empty.Format(u"%s", u""), 0);
  // An empty result still creates a block, so get() gives "" and not null.
  EXPECT_EQ(empty.capacity(), 128u);
  EXPECT_EQ(utf8(empty), "");

  // Whatever locale the process runs in, numbers keep the full stop.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  CXDStringA narrow;
  narrow.Format("%.2f", 1.5);
  if (german) std::setlocale(LC_NUMERIC, "C");
  EXPECT_STREQ(narrow.get(), "1.50");
}

TEST(CXDString, FormatRejectsNullAndMismatchedFormats) {
  CXDString s;
  s.Assign(u"kept");
  EXPECT_EQ(thrown_hr([&] { s.Format(nullptr); }), E_INVALIDARG);
  // One value for two conversions, and below it a text for %d: both are refused before the old
  // text is touched.
  EXPECT_EQ(thrown_hr([&] { s.Format(u"%d %d", 1); }), E_INVALIDARG);
  EXPECT_EQ(thrown_hr([&] { s.Format(u"%d", u"text"); }), E_INVALIDARG);
  EXPECT_EQ(utf8(s), "kept");
}

TEST(CXDString, AssignCopiesOrLeavesAlone) {
  CXDString s;
  // Null means no change, whether or not there is a block, while "" is a real value that replaces
  // the text.
  s.Assign(nullptr);
  EXPECT_FALSE(s.has_block());
  s.Assign(u"");
  EXPECT_EQ(utf8(s), "");
  s.Assign(u"longer text");
  s.Assign(u"");
  EXPECT_EQ(utf8(s), "");
  s.Assign(u"abcdef");
  // Source and destination overlap in the same block, so the copy must not overwrite characters it
  // has yet to read.
  s.Assign(s.get() + 2);  // a tail of itself
  EXPECT_EQ(utf8(s), "cdef");
  s.Assign(nullptr);
  EXPECT_EQ(utf8(s), "cdef");
}

TEST(CXDString, AssignIfDifferent) {
  CXDString s;
  // The refusal comes after storage has been made, so the string holds a block even though the
  // call failed.
  EXPECT_EQ(thrown_hr([&] { s.AssignIfDifferent(nullptr); }), E_FAIL);
  EXPECT_TRUE(s.has_block());
  EXPECT_EQ(s.capacity(), 128u);

  s.AssignIfDifferent(u"same");
  const WCHAR* before = s.get();
  s.AssignIfDifferent(u"same");
  EXPECT_EQ(s.get(), before);
  s.AssignIfDifferent(u"other");
  EXPECT_EQ(utf8(s), "other");
}

TEST(CXDString, AppendGrowsAndKeepsTheText) {
  CXDString s;
  // Null adds nothing but still creates the block, so the string reads as empty afterwards.
  s.Append(nullptr);
  EXPECT_TRUE(s.has_block());
  EXPECT_EQ(s.capacity(), 128u);
  EXPECT_EQ(utf8(s), "");

  const std::u16string chunk(100, u'a');
  s.Append(chunk.c_str()).Append(chunk.c_str()).Append(u"");
  EXPECT_EQ(s.GetLength(), 200);
  EXPECT_EQ(s.capacity(), 256u);

  // Appending the string to itself survives the block moving.
  s.Append(s.get());
  // 200 + 200 characters and a terminator no longer fit in 256, so the block grows while the
  // argument points into the old one.
  EXPECT_EQ(s.GetLength(), 400);
  EXPECT_EQ(s.capacity(), 512u);
}

TEST(CXDString, Find) {
  const struct {
    const char* name;
    const char16_t* text;
    const char16_t* needle;
    int want;
  } rows[] = {
      {"null", u"abc", nullptr, -1},    {"empty needle", u"abc", u"", 0},
      {"in empty text", u"", u"x", -1}, {"first of two", u"abcabc", u"bc", 1},
      {"absent", u"abc", u"abd", -1},   {"whole", u"abc", u"abc", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CXDString s;
    s.Assign(r.text);
    EXPECT_EQ(s.Find(r.needle), r.want);
  }
  CXDString no_block;
  // An empty needle matches at 0 even in a string that had no block, and the search creates one.
  EXPECT_EQ(no_block.Find(u""), 0);
  EXPECT_TRUE(no_block.has_block());
}

TEST(CXDString, GetLengthMakesStorage) {
  CXDString s;
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_TRUE(s.has_block());
}

TEST(CXDString, Delete) {
  // A negative index counts as 0 and a negative count deletes nothing. The range must end within
  // the text: index 6 with count 0 is allowed, 7 is not. The last row adds up to more than an int
  // can hold and must still be refused. The wanted length is unused in failing rows.
  const struct {
    int index, count;
    HRESULT hr;
    int want_length;
    const char* want;
  } rows[] = {
      {2, 4, S_OK, 2, "ab"},
      {3, 4, E_INVALIDARG, 0, "abcdef"},
      {-5, 2, S_OK, 4, "cdef"},
      {0, -3, S_OK, 6, "abcdef"},
      {6, 0, S_OK, 6, "abcdef"},
      {0, 6, S_OK, 0, ""},
      {7, 0, E_INVALIDARG, 0, "abcdef"},
      {0x7FFFFFFF, 0x7FFFFFFF, E_INVALIDARG, 0, "abcdef"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.index << ", " << r.count);
    CXDString s;
    s.Assign(u"abcdef");
    int length = -1;
    EXPECT_EQ(thrown_hr([&] { length = s.Delete(r.index, r.count); }), r.hr);
    if (r.hr == S_OK) {
      EXPECT_EQ(length, r.want_length);
    }
    EXPECT_EQ(utf8(s), r.want);
  }
}

TEST(CXDString, ReplaceAll) {
  // The scan goes left to right and never looks again at text it has put in. "aaa" with "aa" for
  // "a" matches once and keeps the last character, giving "aa"; replacing "a" by "aa" ends after
  // three matches instead of running on.
  const struct {
    const char* name;
    const char16_t* text;
    const char16_t* old_text;
    const char16_t* new_text;
    int want_count;
    const char16_t* want;
  } rows[] = {
      {"escape ampersands", u"a&b&c", u"&", u"&amp;", 2, u"a&amp;b&amp;c"},
      {"shrink without overlap", u"aaa", u"aa", u"a", 1, u"aa"},
      {"null old", u"abc", nullptr, u"x", 0, u"abc"},
      {"empty old", u"abc", u"", u"x", 0, u"abc"},
      {"new holds old", u"aaa", u"a", u"aa", 3, u"aaaaaa"},
      {"null new deletes", u"a-b-c", u"-", nullptr, 2, u"abc"},
      {"absent", u"abc", u"x", u"y", 0, u"abc"},
      {"whole text", u"abc", u"abc", u"", 1, u""},
      {"same length", u"xyxy", u"y", u"z", 2, u"xzxz"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CXDString s;
    s.Assign(r.text);
    EXPECT_EQ(s.ReplaceAll(r.old_text, r.new_text), r.want_count);
    EXPECT_EQ(utf8(s), platform::to_utf8(r.want));
  }
}

TEST(CXDString, ReplaceAllGrowsOnceAcrossBlocks) {
  CXDString s;
  const std::u16string text(120, u'<');
  s.Assign(text.c_str());
  // Each character becomes four, so 480 characters and the terminator need a block of 512.
  EXPECT_EQ(s.ReplaceAll(u"<", u"&lt;"), 120);
  EXPECT_EQ(s.GetLength(), 480);
  EXPECT_EQ(s.capacity(), 512u);
  EXPECT_EQ(s.Find(u"<"), -1);

  // Arguments that live inside the string itself.
  CXDString t;
  t.Assign(u"ab-ab");
  // The old text is the tail "ab" and the new text the whole "ab-ab", both read from the block
  // being rewritten. Each "ab" is replaced around the one hyphen that stays.
  EXPECT_EQ(t.ReplaceAll(t.get() + 3, t.get()), 2);
  EXPECT_EQ(utf8(t), "ab-ab-ab-ab");
}

TEST(CopyTextBounded, Cases) {
  // The failures leave different things behind. Text cut at the capacity is written with its
  // terminator before the error is thrown; a count above the capacity is refused with the
  // destination untouched, even where the source would fit; a count of 0x7FFFFFFF empties the
  // destination.
  const struct {
    const char* name;
    size_t capacity;
    const char16_t* src;
    size_t count;
    HRESULT hr;
    const char16_t* want;  // destination afterwards, prefilled with "zzzzzzz"
  } rows[] = {
      {"fits", 4, u"ab", 3, S_OK, u"ab"},
      {"cut at capacity", 4, u"abcdef", 4, STRSAFE_E_INSUFFICIENT_BUFFER, u"abc"},
      {"count below length", 8, u"abcdef", 2, S_OK, u"ab"},
      {"exactly capacity - 1", 4, u"abc", 3, S_OK, u"abc"},
      {"capacity below count", 4, u"ab", 5, STRSAFE_E_INSUFFICIENT_BUFFER, u"zzzzzzz"},
      {"null source", 4, nullptr, 3, S_OK, u"zzzzzzz"},
      {"count zero", 4, u"ab", 0, S_OK, u"zzzzzzz"},
      {"capacity zero", 0, u"ab", 1, E_INVALIDARG, u"zzzzzzz"},
      {"capacity too large", 0x80000000u, u"ab", 1, E_INVALIDARG, u"zzzzzzz"},
      {"count too large", 8, u"ab", 0x7FFFFFFF, E_INVALIDARG, u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The real buffer has 8 units, so the row with the huge capacity relies on the refusal coming
    // before any write.
    WCHAR dst[8] = u"zzzzzzz";
    EXPECT_EQ(thrown_hr([&] { CopyTextBounded(dst, r.capacity, r.src, r.count); }), r.hr);
    EXPECT_EQ(platform::to_utf8(dst), platform::to_utf8(r.want));
  }
  EXPECT_EQ(thrown_hr([] { CopyTextBounded(static_cast<WCHAR*>(nullptr), 4, u"ab", 1); }),
            E_INVALIDARG);
}

TEST(CXDStringA, AssignFromWide) {
  CXDStringA s;
  s.AssignFromWide(u"");
  EXPECT_FALSE(s.has_block());
  s.AssignFromWide(nullptr);
  EXPECT_FALSE(s.has_block());
  s.AssignFromWide(u"Letter");
  EXPECT_STREQ(s.get(), "Letter");
  EXPECT_EQ(s.capacity(), 128u);

  // Only characters that take one byte in the code page are accepted. The first text needs two
  // bytes for its second character, so the call fails and also drops the block that held "Letter".
  // The page is set back before the checks, since later tests expect 1252.
  platform::set_ansi_code_page(932);
  const HRESULT hr = thrown_hr([&] { s.AssignFromWide(u"A\u65e5"); });
  CXDStringA single_bytes;
  single_bytes.AssignFromWide(u"A\uff71");  // half-width katakana: one byte in 932
  platform::set_ansi_code_page(1252);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_FALSE(s.has_block());
  EXPECT_STREQ(single_bytes.get(), "A\xb1");
}

TEST(CXDStringA, SharesTheWideOperations) {
  CXDStringA s;
  EXPECT_EQ(s.Format("%s-%u", "PT", 7u), 4);
  s.Append("-x");
  // The text is now "PT-7-x", so the needle begins at 3, and both hyphens are then replaced.
  EXPECT_EQ(s.Find("7-"), 3);
  EXPECT_EQ(s.ReplaceAll("-", "_"), 2);
  EXPECT_STREQ(s.get(), "PT_7_x");
  EXPECT_EQ(thrown_hr([&] { s.Delete(2, 10); }), E_INVALIDARG);
  // The index is raised to 0 and the count stays 2, so "PT" goes and four characters are left.
  EXPECT_EQ(s.Delete(-3, 2), 4);
  EXPECT_STREQ(s.get(), "_7_x");
}

TEST(CXDStringA, SetTextCopiesUpToTheLengthOrTheTerminator) {
  const struct {
    const char* name;
    const char* text;
    size_t length;
    HRESULT hr;
    const char* want;
  } rows[] = {
      {"cut at the length", "abcdef", 3, S_OK, "abc"},
      {"stops at the terminator", "ab", 40, S_OK, "ab"},
      {"null text changes nothing", nullptr, 3, S_OK, "old"},
      {"length 0 changes nothing", "abc", 0, S_OK, "old"},
      {"largest length refused", "abc", 0x7FFFFFFF, E_INVALIDARG, "old"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CXDStringA s;
    s.Assign("old");
    EXPECT_EQ(thrown_hr([&] { s.SetText(r.text, r.length); }), r.hr);
    EXPECT_STREQ(s.get(), r.want);
  }
  // A text inside the string's own block survives the block growing.
  CXDStringA s;
  s.Assign("abcdef");
  // Storage is reserved for the length asked for, not for the four characters found, so the block
  // has to grow while the text is read from the old one.
  s.SetText(s.get() + 2, 500);
  EXPECT_STREQ(s.get(), "cdef");
  EXPECT_GT(s.capacity(), 500u);
}

TEST(CXDString, AnsiTexts) {
  CXDString s;
  s.Assign(u"old");
  // Null and "" both leave the old text, unlike Assign, where "" empties the string.
  s.SetAnsiText(nullptr);
  s.SetAnsiText("");
  EXPECT_EQ(utf8(s), "old");
  // Byte E9 is read through the ANSI code page and becomes one wide character.
  s.SetAnsiText("Caf\xe9");
  EXPECT_EQ(utf8(s), "Caf\u00e9");

  // Equal content keeps the block as it is; other content replaces it.
  const WCHAR* block = s.get();
  s.AssignAnsiIfDifferent("Caf\xe9");
  EXPECT_EQ(s.get(), block);
  s.AssignAnsiIfDifferent("Tea");
  EXPECT_EQ(utf8(s), "Tea");
  // A null text is an error here, although SetAnsiText ignores it, and the present text is kept.
  EXPECT_EQ(thrown_hr([&] { s.AssignAnsiIfDifferent(nullptr); }), E_FAIL);
  EXPECT_EQ(utf8(s), "Tea");

  // A text longer than the first block.
  const std::string long_text(300, 'x');
  s.SetAnsiText(long_text.c_str());
  EXPECT_EQ(s.GetLength(), 300);
}

}  // namespace
