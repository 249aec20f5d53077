// Item texts and value placeholders: unquoting, the placeholder grammar and
// its limits, and how values from the job and the user are made inert.
#include "psrender_fixture.h"

#include <value_text.h>

#include <common/records/oemdev_record.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using psrender_test::CallContext;

// Checks the steps that turn template text into output: unquoting an item's text, expanding a
// "%s{...}" placeholder, and writing a value with its quotes and line breaks treated according to
// where it came from. Malformed text shows as nullopt from UnquoteItemText and as result 0 from
// ExpandValuePlaceholder, which reads settings from the record behind a CallContext. The later
// tests send the same kind of text both straight to the writers and through a whole placeholder.
TEST(PsrenderUnquote, EscapesAndEnds) {
  const struct {
    const char* name;
    std::string source;
    // nullopt means an escape cut off at the end of the text. A bad hex digit is no failure: it
    // counts as 0, so "\x4z" gives 0x40, '@'.
    std::optional<std::string> expected;
  } cases[] = {
      {"quoted text", "\"abc\" /OMIT", "abc"},
      {"no leading quote", "abc", "abc"},
      {"hex escapes", "\"\\x41\\x4a\"", "AJ"},
      {"lower and upper case hex", "\\x4a\\x4A", "JJ"},
      {"other escaped character", "\\q", "q"},
      {"escaped quote does not end", "\"a\\\"b\"c", "a\"b"},
      {"escaped backslash", "a\\\\b", "a\\b"},
      {"line feed and return", "a\\nb\\rc", "a\nb\rc"},
      {"non-hex after \\x gives a NUL byte", "a\\xzzb", std::string("a\0b", 3)},
      {"half hex keeps its high digit", "\\x4z", "@"},
      {"trailing backslash", "\"ab\\", std::nullopt},
      {"short \\x", "ab\\x4", std::nullopt},
      {"bare \\x", "ab\\x", std::nullopt},
      {"NUL ends", std::string("ab\0cd", 5), "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnquoteItemText(c.source, 2048), c.expected);
  }
  // The limit counts characters of the result: the opening quote takes no room, and no place is
  // kept for a terminator.
  EXPECT_EQ(UnquoteItemText("\"abcdef\"", 3), "abc");
}

TEST(PsrenderPlaceholder, GrammarAndLimits) {
  CallContext ctx;
  ctx.dm.nCopies = 12;
  const struct {
    const char* name;
    std::string text;
    // 1 means the text was read, even when it holds no placeholder or an unknown name and the
    // value is empty; 0 means the placeholder is malformed or asks in the wrong form.
    int result;
    std::string value;
  } cases[] = {
      {"maxlen 3", "%s{(Copies),3,ANSI,none}", 1, "12"},
      {"maxlen 1 cuts", "%s{(Copies),1,ANSI,none}", 1, "1"},
      {"maxlen 0 gives nothing", "%s{(Copies),0,ANSI,none}", 1, ""},
      {"maxlen of four characters is malformed", "%s{(Copies),1234,ANSI,none}", 0, ""},
      {"maxlen -1 is the whole buffer", "%s{(Copies),-1,ANSI,none}", 1, "12"},
      {"maxlen that is no number is 0", "%s{(Copies),ab,ANSI,none}", 1, ""},
      {"name compared with its case", "%s{(copies),3,ANSI,none}", 1, ""},
      {"unknown name", "%s{(NoSuchValue),3,ANSI,none}", 1, ""},
      {"settings name in the API form", "%s{API(Copies),3,ANSI,none}", 0, ""},
      {"api in lower case is the API form", "%s{api(Copies),3,ANSI,none}", 0, ""},
      {"Api is the API form", "%s{Api(Copies),3,ANSI,none}", 0, ""},
      {"no placeholder", "plain text", 1, ""},
      {"a percent that opens no placeholder", "100%", 1, ""},
      {"text before the placeholder", "x=%s{(Copies),3,ANSI,none}", 1, "12"},
      {"no closing parenthesis", "%s{(Copies,3,ANSI,none}", 0, ""},
      {"name of 32 characters", "%s{(" + std::string(32, 'N') + "),3,ANSI,none}", 0, ""},
      {"missing third comma", "%s{(Copies),3,ANSI}", 0, ""},
      {"missing brace", "%s{(Copies),3,ANSI,none", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlaceholderValue v = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, c.text);
    EXPECT_EQ(v.result, c.result);
    EXPECT_EQ(v.value, c.value);
    // must_fail stays false even for malformed text; the cipher loop further down is where it is
    // expected to be set.
    EXPECT_FALSE(v.must_fail);
  }
  ctx.dm.nCopies = 999;
  EXPECT_EQ(ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(Copies),-1,ANSI,none}").value, "999");
  // The last argument is a second limit. Here it is 1 against a maxlen of 2, and the smaller one
  // wins: 999 becomes 9.
  EXPECT_EQ(ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(Copies),2,ANSI,none}", 1).value, "9");
  // Without a settings record a settings value cannot be read.
  EXPECT_EQ(ExpandValuePlaceholder(JobCall{}, nullptr, nullptr, "%s{(Copies),3,ANSI,none}").result, 0);
}

TEST(PsrenderPlaceholder, CodeSetAndCipherSwitch) {
  // Fixes the ANSI code page, so that the accented letter is the one byte E9 below, whatever the
  // host uses.
  platform::set_ansi_code_page(1252);
  CallContext ctx;
  ctx.job_name(u"Caf\u00e9");
  const auto utf8 = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(JobNameCustom),80,UTF8,none}");
  EXPECT_EQ(utf8.value, "Caf\xc3\xa9");
  // Only "UTF8" selects UTF-8; "utf8" is the ANSI code page.
  const auto ansi = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(JobNameCustom),80,utf8,none}");
  EXPECT_EQ(ansi.value, "Caf\xe9");
  // A UTF-8 cut never splits a character.
  EXPECT_EQ(ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(JobNameCustom),4,UTF8,none}").value, "Caf");

  // Encipherment is asked for but cannot be done: the value fails and is
  // never handed out plain, whatever the cipher word.
  for (const char* cipher : {"DES", "AES", "AESX"}) {
    SCOPED_TRACE(cipher);
    const auto v = ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, std::string("%s{(JobNameCustom),80,UTF8,") + cipher + "}");
    EXPECT_EQ(v.result, 0);
    EXPECT_TRUE(v.value.empty());
    EXPECT_TRUE(v.must_fail);
    EXPECT_NE(v.cipher, CipherSwitch::None);
  }
  EXPECT_EQ(ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(JobNameCustom),80,UTF8,des}").cipher, CipherSwitch::None);
}

// Each job replacement is one character for one: a double quote becomes a single quote and a
// control character a space, so CR LF leaves two spaces. In model texts a pair of backslashes
// becomes CR LF, taken from the left, which leaves the third of three standing.
TEST(PsrenderValueText, JobTextsAreInertModelTextsKeepTheirLineBreaks) {
  const struct {
    const char* name;
    std::u16string text;
    std::string job;    // a job or user text
    std::string model;  // a model data text
  } cases[] = {
      {"two backslashes", u"a\\\\b", "a\\\\b", "a\r\nb"},
      {"three backslashes", u"a\\\\\\b", "a\\\\\\b", "a\r\n\\b"},
      {"double quotes", u"say \"hi\"", "say 'hi'", "say \"hi\""},
      {"CR LF", u"one\r\ntwo", "one  two", "one\r\ntwo"},
      {"a new job command", u"x\"\r\n@PJL SET COPIES=99\r\n", "x'  @PJL SET COPIES=99  ",
       "x\"\r\n@PJL SET COPIES=99\r\n"},
      {"tab and delete", u"a\tb\x7f", "a b ", "a\tb\x7f"},
      {"markup stays for the escaping", u"<b>&", "<b>&", "<b>&"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool utf8 : {false, true}) {
      EXPECT_EQ(PutWideValueText(c.text, utf8, 2048, ValueOrigin::Job), c.job);
      EXPECT_EQ(PutWideValueText(c.text, utf8, 2048, ValueOrigin::Model), c.model);
      const std::string narrow = platform::wide_to_mb(c.text);
      EXPECT_EQ(PutValueText(narrow, utf8, 2048, ValueOrigin::Job), c.job);
    }
  }
  // The custom job name is a text of the user.
  CallContext ctx;
  // Takes a user's text through the whole placeholder path. With its quote and line break kept,
  // the "@PJL SET" would start a command of its own.
  ctx.job_name(u"A\\\\B\"\r\n@PJL SET");
  EXPECT_EQ(ExpandValuePlaceholder(JobCall{}, &ctx.obj, nullptr, "%s{(JobNameCustom),80,UTF8,none}").value,
            "A\\\\B'  @PJL SET");
  // The line-break pairs are found in the cut value.
  EXPECT_EQ(PutValueText("ab\\\\cd", false, 3, ValueOrigin::Model), "ab\\");
}

}  // namespace
