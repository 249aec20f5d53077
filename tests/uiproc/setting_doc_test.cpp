// The settings text document: texts read and written back, the set and get
// operations with their quoting and missing-key answers, and settings files
// on disk (encodings, limits, failed and interrupted saves).
#include <setting_doc.h>

#include "support/temp_root.h"

#include <platform/errors.h>
#include <platform/files.h>
#include <platform/handles.h>
#include <platform/memory.h>
#include <platform/security.h>
#include <platform/text.h>
#include <platform/users.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The length is passed as a count of UTF-16 units, so the text needs no closing NUL. The wrapper
// owns the parsed document. A refused parse leaves it holding null, so the tests check get()
// before they use it.
UniqueSettingDoc parse(std::u16string_view text) {
  return UniqueSettingDoc(SetDoc_ParseText(text.data(), static_cast<DWORD>(text.size())));
}

// SetDoc_ToText reports the length in bytes, so it is halved to get UTF-16 units. The buffer
// belongs to the caller: it is copied first and then released with GlobalFree. A null result turns
// into the text "(failed)", which shows up as a plain mismatch in the comparing test.
std::u16string text_of(const SettingDoc* doc) {
  DWORD bytes = 0;
  LPWSTR text = SetDoc_ToText(doc, &bytes);
  if (!text) return u"(failed)";
  std::u16string out(text, bytes / sizeof(char16_t));
  GlobalFree(text);
  return out;
}

// Keeps two outcomes apart: "(default)" means the call worked but found no value for the key,
// "(failed)" means the call itself returned FALSE.
std::u16string value_of(const SettingDoc* doc, const char16_t* section, const char16_t* key) {
  char16_t out[1024];
  if (!SetDoc_GetValue(doc, section, key, u"(default)", out, 1024)) return u"(failed)";
  return out;
}

// Texts are compared in their UTF-8 form so that a mismatch prints as readable text and not as a
// row of UTF-16 units.
std::string utf8(std::u16string_view s) { return platform::to_utf8(s); }

TEST(SettingDoc, TextsReadAndWrittenBack) {
  const struct {
    const char* name;
    std::u16string_view in;
    std::u16string_view out;
    // Rows without an edit test only the parse and the writing back. Rows with one change the
    // parsed document in between.
    std::function<void(SettingDoc&)> edit = nullptr;
  } rows[] = {
      {"a blank line before every header stays", u"top=1\r\n\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n",
       u"top=1\r\n\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
      {"a blank line goes between sections that lack one", u"[A]\r\na=1\r\n[B]\r\nb=2\r\n",
       u"[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
      {"a missing final CR LF is added", u"[A]\r\na=1", u"[A]\r\na=1\r\n"},
      {"a section ending in a comment gets no blank line", u"[A]\r\n;c\r\n[B]\r\n", u"[A]\r\n;c\r\n[B]\r\n"},
      {"an empty section keeps the blank-line state", u"[A]\r\na=1\r\n[B]\r\n[C]\r\n",
       u"[A]\r\na=1\r\n\r\n[B]\r\n\r\n[C]\r\n"},
      {"a comment behind the bracket is dropped", u"[A] ; note\r\nk=1\r\n", u"[A]\r\nk=1\r\n"},
      {"lines keep their spaces", u"  key = value  \r\n\t;x\r\n   \r\n", u"  key = value  \r\n\t;x\r\n   \r\n"},
      {"lone CR and LF stay inside a line", u"a=1\nb=2\rc\r\n", u"a=1\nb=2\rc\r\n"},
      {"replaced in place", u"[S]\r\na=1\r\nb=2\r\n", u"[S]\r\na=9\r\nb=2\r\n",
       [](SettingDoc& d) { ASSERT_TRUE(SetDoc_SetValue(&d, u"S", u"a", u"9")); }},
      {"appended to its section", u"[S]\r\na=1\r\n[T]\r\nt=1\r\n", u"[S]\r\na=1\r\nn=5\r\n\r\n[T]\r\nt=1\r\n",
       [](SettingDoc& d) { ASSERT_TRUE(SetDoc_SetValue(&d, u"S", u"n", u"5")); }},
      {"a new section at the end", u"[S]\r\na=1", u"[S]\r\na=1\r\n\r\n[N]\r\nn=5\r\n",
       [](SettingDoc& d) { ASSERT_TRUE(SetDoc_SetValue(&d, u"N", u"n", u"5")); }},
      {"two sections of one name: the first is set", u"[S]\r\nk=1\r\n[S]\r\nk=2\r\n",
       u"[S]\r\nk=7\r\n\r\n[S]\r\nk=2\r\n", [](SettingDoc& d) { ASSERT_TRUE(SetDoc_SetValue(&d, u"S", u"k", u"7")); }},
      {"a built document has a blank line between sections", u"[A]\r\n", u"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
       [](SettingDoc& d) {
         // An ASSERT in a lambda leaves only the lambda. The row's text comparison still runs
         // afterwards and shows what the document holds.
         ASSERT_TRUE(SetDoc_SetValue(&d, u"A", u"x", u"1"));
         ASSERT_TRUE(SetDoc_SetValue(&d, u"B", u"y", u"2"));
       }},
  };
  // Each row goes through parse, the optional edit and the writer, and only the final text is
  // compared. For "[A] a=1 [B] b=2" without a blank line the writer adds one before [B], because
  // the section before it ends in a key line; a last line that is a comment suppresses it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto doc = parse(row.in);
    ASSERT_TRUE(doc.get());
    if (row.edit) row.edit(*doc.get());
    EXPECT_EQ(utf8(text_of(doc.get())), utf8(row.out));
  }
}

// A set whose key or value does not read back as itself (an "=" or blanks
// in the key, blanks around the value) goes in as the line it makes, read
// as any such line is; a plain one replaces its key's line.
TEST(SettingDoc, SetLinesReadBackAsParsed) {
  const struct {
    const char16_t *key, *value, *text;
    // Lookups made after the set. A "-" is the default handed to the getter, so it stands for a
    // key that was not found.
    std::vector<std::pair<const char16_t*, const char16_t*>> reads;  // key, value ("-" missing)
  } rows[] = {
      {u"a=b", u"1", u"[S]\r\na=0\r\na=b=1\r\n", {{u"a", u"0"}, {u"a=b", u"-"}}},
      {u" a", u"2", u"[S]\r\na=0\r\n a=2\r\n", {{u"a", u"0"}, {u" a", u"-"}}},
      {u"a\t", u"3", u"[S]\r\na=0\r\na\t=3\r\n", {{u"a", u"0"}, {u"a\t", u"-"}}},
      {u"v", u" 4 ", u"[S]\r\na=0\r\nv= 4 \r\n", {{u"v", u"4"}}},
      {u";c", u"5", u"[S]\r\na=0\r\n;c=5\r\n", {{u";c", u"-"}}},
      {u"a", u"6", u"[S]\r\na=6\r\n", {{u"a", u"6"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(utf8(row.key));
    // A fresh document per row, so the appended line is compared against the same single a=0 line.
    auto doc = parse(u"[S]\r\na=0\r\n");
    ASSERT_TRUE(doc.get());
    ASSERT_TRUE(SetDoc_SetValue(doc.get(), u"S", row.key, row.value));
    EXPECT_EQ(utf8(text_of(doc.get())), utf8(row.text));
    // Setting key "a=b" to "1" makes the line "a=b=1", which is split at its first "=" into key
    // "a" and value "b=1". Looking up "a" still gives 0, because the earlier a=0 line comes first,
    // and "a=b" is found nowhere. In the same way " 4 " reads back as "4", and ";c=5" has become a
    // comment.
    for (const auto& [key, want] : row.reads) {
      char16_t out[16] = {};
      ASSERT_TRUE(SetDoc_GetValue(doc.get(), u"S", key, u"-", out, 16));
      EXPECT_EQ(utf8(out), utf8(want)) << utf8(key);
    }
  }
}

TEST(SettingDoc, LinesAndTheirKeys) {
  const auto doc = parse(
      u"first=0\r\n[ Inner Name ]\r\nkey = value\r\nblank=\r\n=lead\r\n   \r\n\r\n[]\r\n[open\r\n;c=1\r\n"
      u"Case=1\r\nlf=1\nnext=2\r\n[Dup]\r\nk=first\r\n[Dup]\r\nk=second\r\nonly=2\r\n");
  ASSERT_TRUE(doc.get());
  const auto& sections = doc.get()->sections;
  // Four sections: the unnamed one for first=0, " Inner Name " and the two named Dup. Neither "[]"
  // nor "[open" starts a section; both stay as ordinary lines of the section above them.
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections.front().name, u"");  // lines before the first header
  const SettingSection& inner = *std::next(sections.begin());
  EXPECT_EQ(inner.name, u" Inner Name ");
  const struct {
    std::u16string_view text;
    // In these rows 0 is a comment, 1 a line with a key and 2 a line whose key is empty. A line
    // without "=" is all key, spaces included, so "   " has kind 1. "=lead" has kind 2 but still
    // keeps its value.
    int kind;
    std::u16string_view key, value;
  } lines[] = {
      {u"key = value", 1, u"key", u"value"}, {u"blank=", 1, u"blank", u""}, {u"=lead", 2, u"", u"lead"},
      {u"   ", 1, u"   ", u""},              {u"", 2, u"", u""},           {u"[]", 1, u"[]", u""},
      {u"[open", 1, u"[open", u""},          {u";c=1", 0, u"", u""},       {u"Case=1", 1, u"Case", u"1"},
      {u"lf=1\nnext=2", 1, u"lf", u"1\nnext=2"},
  };
  // Has to be fatal: the loop below advances the line iterator once per expected row, and a
  // shorter list would take it past the end.
  ASSERT_EQ(inner.lines.size(), std::size(lines));
  auto line = inner.lines.begin();
  for (const auto& expected : lines) {
    SCOPED_TRACE(utf8(expected.text));
    EXPECT_EQ(line->text, expected.text);
    EXPECT_EQ(line->kind, expected.kind);
    EXPECT_EQ(line->key, expected.key);
    EXPECT_EQ(line->value, expected.value);
    ++line;
  }
  // Lookups match section and key exactly and stop at the first section of the name. The second
  // Dup is therefore out of reach, even for the key "only" that the first one lacks.
  const struct {
    const char16_t* section;
    const char16_t* key;
    std::u16string_view value;
  } lookups[] = {
      {u" Inner Name ", u"key", u"value"},
      {u"Inner Name", u"key", u"(default)"},   // the spaces belong to the name
      {u" Inner Name ", u"blank", u"(default)"},  // an empty value reads as missing
      {u" Inner Name ", u"case", u"(default)"},   // keys are case-sensitive
      {u" Inner Name ", u"Case", u"1"},
      {u" Inner Name ", u"next", u"(default)"},  // LF-only text is one line
      {u" Inner Name ", u"   ", u"(default)"},   // a key of spaces, with an empty value
      {u" Inner Name ", u";c", u"(default)"},
      {u"Dup", u"k", u"first"},
      {u"Dup", u"only", u"(default)"},  // only the first section of a name is found
  };
  for (const auto& l : lookups) {
    SCOPED_TRACE(utf8(l.section) + "/" + utf8(l.key));
    EXPECT_EQ(value_of(doc.get(), l.section, l.key), l.value);
  }
}

TEST(SettingDoc, LongNamesKeysAndValuesAreCutForLookup) {
  // All three are longer than their limits. The name is cut to 255 units and the key and value to
  // 1023 for lookup, while the stored line keeps all 1100 of each.
  const std::u16string name(300, u'n'), key(1100, u'k'), value(1100, u'v');
  const std::u16string text = u"[" + name + u"]\r\n" + key + u"=" + value + u"\r\n";
  auto doc = parse(text);
  ASSERT_TRUE(doc.get());
  EXPECT_EQ(doc.get()->sections.front().name.size(), kSettingNameChars);
  // Larger than the whole value, so the cut to 1023 units comes from the document and not from the
  // size of this buffer.
  std::vector<char16_t> out(2000);
  // The full 300-unit name still finds the section, so a name passed to a lookup is cut in the
  // same way as a parsed one. The first 1023 units of the key are enough to match its line.
  ASSERT_TRUE(SetDoc_GetValue(doc.get(), name.c_str(), key.substr(0, 1023).c_str(), u"", out.data(), 2000));
  EXPECT_EQ(std::u16string(out.data()), value.substr(0, 1023));
  // The line itself stays whole.
  EXPECT_EQ(text_of(doc.get()), u"[" + name.substr(0, 255) + u"]\r\n" + key + u"=" + value + u"\r\n");
}

TEST(SettingDoc, StringsAndNumbers) {
  UniqueSettingDoc doc(SetDoc_Create());
  ASSERT_TRUE(doc.get());
  // Holds every character that the writer escapes: double quote, apostrophe, backslash, CR and LF.
  // An unescaped CR LF would split the value over two lines of the document.
  const std::u16string tricky = u"say \"hi\", it's C:\\temp\r\nnext line";
  ASSERT_TRUE(SetDoc_SetStringW(doc.get(), u"S", u"tricky", tricky.c_str()));
  // SetDoc_GetValue returns the stored form with its quotes and backslashes; SetDoc_GetStringW
  // below takes them off again.
  EXPECT_EQ(value_of(doc.get(), u"S", u"tricky"), u"\"say \\\"hi\\\", it\\'s C:\\\\temp\\r\\nnext line\"");
  char16_t out[256] = {};
  ASSERT_TRUE(SetDoc_GetStringW(doc.get(), u"S", u"tricky", out, 256));
  EXPECT_EQ(std::u16string(out), tricky);

  ASSERT_TRUE(SetDoc_SetStringA(doc.get(), u"S", u"ansi", "caf\xE9"));  // the ANSI code page: 1252
  EXPECT_EQ(value_of(doc.get(), u"S", u"ansi"), u"\"caf\u00E9\"");
  char ansi[16] = {};
  ASSERT_TRUE(SetDoc_GetStringA(doc.get(), u"S", u"ansi", ansi, sizeof ansi));
  EXPECT_STREQ(ansi, "caf\xE9");
  // The text needs five bytes, four characters and the NUL, so a buffer of four is one short. The
  // ANSI getter then fails and leaves the buffer alone, unlike the wide getter, which cuts the
  // text to fit.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(SetDoc_GetStringA(doc.get(), u"S", u"ansi", small, sizeof small));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(small[0], 'x');

  const struct {
    const char* name;
    std::u16string_view raw;
    std::u16string_view read;
  } raws[] = {
      {"an unknown escape drops both characters", u"\\t", u""},
      {"unquoted text reads as it stands", u"plain \"text\"", u"plain \"text\""},
      {"a lone double quote", u"\"", u""},
      {"a closing quote after a backslash still closes", u"\"ab\\\"", u"ab"},
      {"a backslash at the very end", u"ab\\", u"ab"},
  };
  for (const auto& r : raws) {
    SCOPED_TRACE(r.name);
    // SetDoc_SetValue stores the text without quoting, so the string getter meets forms that
    // SetDoc_SetStringW would not write.
    ASSERT_TRUE(SetDoc_SetValue(doc.get(), u"S", u"raw", std::u16string(r.raw).c_str()));
    // Starts with a "?" so that an empty result has to be written by the getter and cannot be
    // mistaken for an untouched buffer.
    char16_t read[64] = {u'?'};
    ASSERT_TRUE(SetDoc_GetStringW(doc.get(), u"S", u"raw", read, 64));
    EXPECT_EQ(std::u16string(read), r.read);
  }

  const std::u16string hundred(100, u'h');
  ASSERT_TRUE(SetDoc_SetStringW(doc.get(), u"S", u"long", hundred.c_str()));
  char16_t cut[32];
  // The wide getter cuts and still returns TRUE: 32 units hold 31 characters and the NUL.
  ASSERT_TRUE(SetDoc_GetStringW(doc.get(), u"S", u"long", cut, 32));
  EXPECT_EQ(std::u16string(cut), hundred.substr(0, 31));

  // Missing keys: each getter's own answer.
  char16_t kept[8] = u"kept";
  // For a missing key all the typed getters return TRUE, so the return value does not tell a
  // caller whether the key was there. They differ in the output: the wide getter leaves the buffer
  // as it was, the ANSI one empties it and the integer one writes 0.
  EXPECT_TRUE(SetDoc_GetStringW(doc.get(), u"S", u"none", kept, 8));
  EXPECT_EQ(std::u16string(kept), u"kept");
  char emptied[8] = "kept";
  EXPECT_TRUE(SetDoc_GetStringA(doc.get(), u"S", u"none", emptied, 8));
  EXPECT_STREQ(emptied, "");
  EXPECT_EQ(value_of(doc.get(), u"S", u"none"), u"(default)");
  int32_t number = 7;
  EXPECT_TRUE(SetDoc_GetInt(doc.get(), u"S", u"none", &number));
  EXPECT_EQ(number, 0);

  // The unsigned argument is stored as a signed decimal with the same bits, so 0xFFFFFFFF becomes
  // -1 and 0x80000000 becomes -2147483648.
  ASSERT_TRUE(SetDoc_SetInt(doc.get(), u"S", u"max", 0xFFFFFFFFu));
  EXPECT_EQ(value_of(doc.get(), u"S", u"max"), u"-1");
  for (const auto& [value, text] : {std::pair<DWORD, std::u16string_view>{0, u"0"}, {7, u"7"},
                                    {0x7FFFFFFFu, u"2147483647"}, {0x80000000u, u"-2147483648"}}) {
    ASSERT_TRUE(SetDoc_SetInt(doc.get(), u"S", u"int", value));
    EXPECT_EQ(value_of(doc.get(), u"S", u"int"), text);
  }
  // Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0.
  // The accepted range runs from -2147483648 to 4294967295, with the upper half wrapping to
  // negative numbers. One step beyond either end is refused.
  const struct {
    std::u16string_view raw;
    bool ok;
    int32_t value;
  } numbers[] = {
      {u"-42", true, -42},
      {u"+17", true, 17},
      {u"12abc", true, 12},
      {u"abc", true, 0},
      {u"4294967295", true, -1},
      {u"-2147483648", true, INT32_MIN},
      {u"4294967296", false, 0},
      {u"-2147483649", false, 0},
      {u"99999999999999999999999999", false, 0},
  };
  for (const auto& n : numbers) {
    SCOPED_TRACE(utf8(n.raw));
    ASSERT_TRUE(SetDoc_SetValue(doc.get(), u"S", u"n", std::u16string(n.raw).c_str()));
    // A value that no row expects, to show that a refused number leaves the caller's variable
    // unchanged.
    int32_t v = 12345;
    EXPECT_EQ(SetDoc_GetInt(doc.get(), u"S", u"n", &v), n.ok ? TRUE : FALSE);
    if (n.ok) {
      EXPECT_EQ(v, n.value);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
      EXPECT_EQ(v, 12345);
    }
  }
}

TEST(SettingDoc, BadArguments) {
  UniqueSettingDoc doc(SetDoc_Create());
  char16_t out[8];
  int32_t n = 0;
  // Calls that return a document are reduced to TRUE or FALSE, so that one loop can check them
  // all. An empty value is refused as well, which means SetDoc_SetValue cannot be used to blank a
  // key. "parse nothing" passes a valid pointer with a length of 0.
  const struct {
    const char* name;
    std::function<BOOL()> call;
  } calls[] = {
      {"set without a value", [&] { return SetDoc_SetValue(doc.get(), u"S", u"k", u""); }},
      {"set without a section", [&] { return SetDoc_SetValue(doc.get(), u"", u"k", u"v"); }},
      {"set without a key", [&] { return SetDoc_SetValue(doc.get(), u"S", nullptr, u"v"); }},
      {"get into nothing", [&] { return SetDoc_GetValue(doc.get(), u"S", u"k", u"", out, 0); }},
      {"get from the empty section", [&] { return SetDoc_GetValue(doc.get(), u"", u"k", u"", out, 8); }},
      {"string from no section", [&] { return SetDoc_GetStringW(doc.get(), nullptr, u"k", out, 8); }},
      {"number of no document", [&] { return SetDoc_GetInt(nullptr, u"S", u"k", &n); }},
      {"parse nothing", [&] { return SetDoc_ParseText(u"x", 0) ? TRUE : FALSE; }},
      {"load no path", [&] { return SetDoc_LoadFile(u"") ? TRUE : FALSE; }},
      {"save to no path", [&] { return SetDoc_SaveFile(doc.get(), nullptr); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, otherwise the error left by the row before could satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

class SettingFileTest : public testing_support::RootTest {
 protected:
  fs::path dir() const { return root_.path() / "files"; }
  void SetUp() override { fs::create_directories(dir()); }
  static std::u16string w(const fs::path& p) { return platform::to_utf16(p.string()); }
  // Reads the raw bytes, byte order mark and CR LF included. A file that cannot be opened reads as
  // an empty string.
  static std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the next call looks at it.
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Counts the direct entries of a folder, subfolders included. The save tests use it to see that
  // no helper file stays behind.
  size_t files_in(const fs::path& d) const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(d), fs::directory_iterator()));
  }
};

TEST_F(SettingFileTest, JapaneseTextSavedAndLoadedBack) {
  // Three UTF-8 bytes per UTF-16 unit: more than twice the units plus one.
  const std::u16string japanese = u"設定名前印刷両面";
  UniqueSettingDoc doc(SetDoc_Create());
  ASSERT_TRUE(SetDoc_SetStringW(doc.get(), u"名前", japanese.c_str(), japanese.c_str()));
  const fs::path file = dir() / "japanese.txt";
  ASSERT_TRUE(SetDoc_SaveFile(doc.get(), w(file).c_str()));
  const std::string bytes = bytes_of(file);
  const std::string expected_text = utf8(u"[名前]\r\n" + japanese + u"=\"" + japanese + u"\"\r\n");
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + expected_text);
  // The text is 27 UTF-16 units and 63 UTF-8 bytes, and 63 is more than 2 * 27 + 1 = 55. A
  // conversion buffer of two bytes per unit plus one would be too small for it.
  EXPECT_GT(expected_text.size(), 2 * text_of(doc.get()).size() + 1);
  EXPECT_EQ(files_in(dir()), 1u);  // nothing left beside it

  UniqueSettingDoc back(SetDoc_LoadFile(w(file).c_str()));
  ASSERT_TRUE(back.get());
  char16_t out[64] = {};
  ASSERT_TRUE(SetDoc_GetStringW(back.get(), u"名前", japanese.c_str(), out, 64));
  EXPECT_EQ(std::u16string(out), japanese);

  // A file without the mark reads as UTF-8 too.
  put(file, expected_text);
  UniqueSettingDoc unmarked(SetDoc_LoadFile(w(file).c_str()));
  ASSERT_TRUE(unmarked.get());
  EXPECT_EQ(text_of(unmarked.get()), text_of(doc.get()));
}

TEST_F(SettingFileTest, BadFilesFailToLoad) {
  // The NUL row passes its length of 6, because the string would otherwise end at the NUL and
  // repeat the empty row. In the UTF-8 row 0xC3 needs a continuation byte, and 0x28 is none. In
  // the Latin-1 row 0xE9 opens a three-byte sequence that the CR breaks off.
  const struct {
    const char* name;
    std::string bytes;
    DWORD error;
  } rows[] = {
      {"empty", "", ERROR_INVALID_DATA},
      {"the mark only", "\xEF\xBB\xBF", ERROR_INVALID_DATA},
      {"a NUL first", std::string("\0[A]\r\n", 6), ERROR_INVALID_DATA},
      {"17 MiB", "\xEF\xBB\xBF" + std::string(17u << 20, 'a'), ERROR_FILE_TOO_LARGE},
      {"invalid UTF-8", "\xEF\xBB\xBF[A]\r\nk=\xC3\x28\r\n", ERROR_NO_UNICODE_TRANSLATION},
      {"Latin-1 text", "[A]\r\nk=caf\xE9\r\n", ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path file = dir() / "bad.txt";
    put(file, row.bytes);
    SetLastError(0);
    EXPECT_EQ(SetDoc_LoadFile(w(file).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), row.error);
  }
  EXPECT_EQ(SetDoc_LoadFile(w(dir() / "missing.txt").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SettingFileTest, FailedSaveLeavesTheOldFile) {
  UniqueSettingDoc doc(SetDoc_Create());
  ASSERT_TRUE(SetDoc_SetValue(doc.get(), u"S", u"k", u"new"));
  const fs::path locked = dir() / "locked";
  fs::create_directories(locked);
  const fs::path target = locked / "settings.txt";
  put(target, "old settings");

  // A user who may not write in the folder.
  auto alice = platform::open_user_token("alice");
  ASSERT_TRUE(alice);
  Unique<HANDLE, &CloseHandle> token(*alice);
  // From here to RevertToSelf the thread acts as alice. Only the save belongs in between, because
  // the checks that follow read the file as the test's own user.
  ASSERT_TRUE(ImpersonateLoggedOnUser(token.get()));
  const BOOL saved = SetDoc_SaveFile(doc.get(), w(target).c_str());
  // Read before RevertToSelf, which is a system call of its own and could replace the error of the
  // save.
  const DWORD error = GetLastError();
  RevertToSelf();
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(bytes_of(target), "old settings");

  // A folder whose permissions forbid writing (only where they bind: not for root).
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (geteuid() != 0) {
    EXPECT_FALSE(SetDoc_SaveFile(doc.get(), w(target).c_str()));
    EXPECT_EQ(bytes_of(target), "old settings");
  }
  // Write access has to come back before the later put() into this folder, and before the folder
  // can be cleaned up.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(files_in(locked), 1u);

  // A folder that does not exist.
  EXPECT_FALSE(SetDoc_SaveFile(doc.get(), w(dir() / "none" / "settings.txt").c_str()));

  // Text with no UTF-8 form (a lone surrogate) is refused, not written altered.
  const char16_t lone[] = {u'a', 0xD800, u'\0'};
  // The lone surrogate is accepted into the document. It is refused only by the save, where the
  // text has to become UTF-8.
  ASSERT_TRUE(SetDoc_SetStringW(doc.get(), u"S", u"k", lone));
  put(target, "old settings");
  EXPECT_FALSE(SetDoc_SaveFile(doc.get(), w(target).c_str()));
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(bytes_of(target), "old settings");
}

TEST_F(SettingFileTest, SaveKilledHalfWayLeavesTheOldFile) {
  UniqueSettingDoc doc(SetDoc_Create());
  // Each line is at least 45 bytes long, so the text comes to 180,000 bytes or more, far beyond
  // the 8192 allowed to the child.
  for (int i = 0; i < 4000; ++i) {
    const std::u16string key = u"key" + platform::to_utf16(std::to_string(i));
    ASSERT_TRUE(SetDoc_SetStringW(doc.get(), u"Big", key.c_str(), u"a value long enough to fill the file"));
  }
  const fs::path target = dir() / "settings.txt";
  put(target, "old settings");
  // The child works on its own copy of the document and sets the file size limit only for itself,
  // so the parent can still save in full afterwards.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The write that passes 8 KiB kills the process, as a crash or a kill
    // would in the middle of the save.
    rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    SetDoc_SaveFile(doc.get(), w(target).c_str());
    // Reached only if the save was not killed. The normal exit then fails the WIFSIGNALED check in
    // the parent. _exit also keeps the child from running the destructors and the rest of the test
    // program.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(bytes_of(target), "old settings");

  // Saved in full, the new text replaces it.
  ASSERT_TRUE(SetDoc_SaveFile(doc.get(), w(target).c_str()));
  UniqueSettingDoc back(SetDoc_LoadFile(w(target).c_str()));
  ASSERT_TRUE(back.get());
  EXPECT_EQ(text_of(back.get()), text_of(doc.get()));
}

}  // namespace
