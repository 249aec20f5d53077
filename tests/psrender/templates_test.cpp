// The job-command template tables and the expansion of a named item list;
// the start-up of psrender.so through the platform loader.
#include "psrender_fixture.h"

#include <cmd_templates.h>
#include <psrender_state.h>
#include <ticket_text.h>

#include "support/deliverable.h"

#include <common/modeldata/vpd_reader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace psrender_test;

// Loads command tables from a compiled model file, expands named items and comma lists into text,
// and reopens the finished library. items_of closes a hand-written list with an empty item, the
// same end mark the loaded tables carry, and expand sends one name through ExpandTemplateItem into
// a recorder and hands back what was written. The table test goes through a real file in the test
// root, while the item tests need only items in memory. Lookups rely on the end item being there,
// because a name that is not found resolves to it.
std::vector<CmdTemplateItem> items_of(std::initializer_list<CmdTemplateItem> list) {
  std::vector<CmdTemplateItem> items(list);
  items.emplace_back();
  return items;
}

// The result is expected to be 1 even for a name that matches nothing or a list past its limits,
// so an empty string is the only sign that nothing was written.
std::string expand(const std::vector<CmdTemplateItem>& items, std::string_view name) {
  Recorder out;
  EXPECT_EQ(ExpandTemplateItem(JobCall{}, nullptr, nullptr, items, name, out.stream.get()), 1);
  return out.text();
}

class PsrenderTemplates : public testing_support::RootTest {};

TEST_F(PsrenderTemplates, TablesOfACompiledFile) {
  // Longer than both text limits, so the same string shows each cut: 511 characters remain in the
  // BeginPage table and 1023 in the PJL_StartCommand table.
  const std::string long_text(1100, 'x');
  const fs::path file = root_.path() / "cmd.VPD";
  compile_vpd(file, "format: commands\n"
                    "[BeginPage] templates\n"
                    "entry: MT_Plain\n"
                    "  Long = \"" + long_text + "\"\n"
                    "  Weight = \"Normal\"\n"
                    "entry: Empty\n"
                    "[PJL_StartCommand] templates\n"
                    "entry: E\n"
                    "  Long = \"" + long_text + "\"\n"
                    "  item = \"lower\"\n"
                    "  Item = \"upper\"\n"
                    "[PJL_Encryption] values\n"
                    "enckeyid = \"7x\"\n"
                    "ModelID = \"TARVIN6275\"\n");
  auto reader = VPD_OpenFile(platform::to_utf16(file.string()));
  ASSERT_TRUE(reader);
  const VpdReader& r = *reader->get();

  auto begin = LoadCmdTemplateTable(r, "BeginPage", kBeginPageTextBytes);
  ASSERT_TRUE(begin);
  ASSERT_EQ(cmd_entries(*begin).size(), 2u);
  // The loaded table ends with a nameless entry that cmd_entries leaves out, so code walking the
  // raw vector has to stop there.
  EXPECT_TRUE(begin->back().szName.empty());
  const auto plain = cmd_items(begin->front());
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].szText, std::string(511, 'x'));
  EXPECT_EQ(plain[1].szText, "Normal");
  // An entry without items holds only its end item.
  EXPECT_TRUE(cmd_items((*begin)[1]).empty());
  ASSERT_EQ((*begin)[1].pItems.size(), 1u);

  // Section names ignore case; item names do not.
  auto start = LoadCmdTemplateTable(r, "pjl_startcommand", kStartCommandTextBytes);
  ASSERT_TRUE(start);
  const auto& items = start->front().pItems;
  EXPECT_EQ(items[0].szText, std::string(1023, 'x'));
  EXPECT_EQ(FindCmdEntry(items, "Item"), 2u);
  EXPECT_EQ(FindCmdEntry(items, "item"), 1u);
  EXPECT_EQ(FindCmdEntry(items, "ITEM"), 3u);  // the end item
  // A section the model lacks gives no table at all, which a caller can tell from a table that
  // holds only its end mark.
  EXPECT_EQ(LoadCmdTemplateTable(r, "PJL_EndCommand", kStartCommandTextBytes), std::nullopt);

  // Decimal ids from their leading digits; a name is no number.
  PjlEncryptionIds ids;
  ReadPjlEncryption(r, ids);
  EXPECT_EQ(ids.key_id, 7u);
  EXPECT_EQ(ids.model_id, 0u);
}

// Empty parts and unknown names are skipped, so ",a,,b," and "a,nothing,b" both give the texts of
// a and b. The quotes are handled on the joined text, not per item: the opening quote comes from
// open, the closing one and the marker from close, and the escaped quote at the end of open
// survives as a plain one.
TEST(PsrenderTemplateItems, CommaListsJoinTheirItems) {
  const auto items = items_of({
      {"List", ",a,,b,"},
      {"a", "<a/>"},
      {"b", "<b/>"},
      {"Missing", "a,nothing,b"},
      {"Quoted", "open,middle,close"},
      {"open", "\"<x>\\\""},
      {"middle", "%s{NS(zqpse)}y"},
      {"close", "</x>\" /OMIT"},
  });
  EXPECT_EQ(expand(items, "List"), "<a/><b/>");
  EXPECT_EQ(expand(items, "Missing"), "<a/><b/>");
  EXPECT_EQ(expand(items, "Quoted"), "<x>\"y</x>");
  EXPECT_EQ(expand(items, "NoSuchItem"), "");
  EXPECT_EQ(expand(items, "list"), "");
  // The table keeps its list text.
  EXPECT_EQ(items[0].szText, ",a,,b,");
}

// Each limit is met from both sides. Fifty names expand and fifty-one give nothing, not the first
// fifty; a list text of 511 characters is read and one of 512 is not; a joined text of 2046 + 1 =
// 2047 characters passes and 2046 + 2 = 2048 does not.
TEST(PsrenderTemplateItems, ListsPastTheirLimitsGiveNothing) {
  std::string fifty, fifty_one;
  for (int i = 0; i < 51; ++i) (i < 50 ? fifty : fifty_one) += "a,";
  // Replaces what the loop's last turn put here: fifty names, each with its comma, and one more
  // without. The trailing comma of the first list adds no name to its count.
  fifty_one = fifty + "a";
  const std::string long_list = std::string(511, ',') + "a";
  const std::string short_list = std::string(510, ',') + "a";
  const auto items = items_of({
      {"Fifty", fifty},
      {"FiftyOne", fifty_one},
      {"ShortList", short_list},
      {"LongList", long_list},
      {"Join2047", "big,c"},
      {"Join2048", "big,c,c"},
      {"big", std::string(1023, 'z') + std::string(1023, 'z')},
      {"c", "c"},
      {"a", "a"},
  });
  EXPECT_EQ(expand(items, "Fifty"), std::string(50, 'a'));
  EXPECT_EQ(expand(items, "FiftyOne"), "");
  EXPECT_EQ(expand(items, "ShortList"), "a");
  EXPECT_EQ(expand(items, "LongList"), "");
  EXPECT_EQ(expand(items, "Join2047").size(), 2047u);
  EXPECT_EQ(expand(items, "Join2048"), "");
}

TEST(PsrenderTemplateItems, ValuesAreEscapedAndOmitted) {
  CallContext ctx;
  ctx.dm.nCopies = 3;
  ctx.job_name(u"R&D <\"x\">");
  // Hands back the result beside the text, since an empty text occurs both with 1 (a dropped or
  // empty item) and with 0 (a failed one).
  auto write = [&](std::string_view text) {
    Recorder out;
    const int result = WriteTemplateItem(JobCall{}, &ctx.obj, nullptr, text, out.stream.get());
    return std::make_pair(result, out.text());
  };
  const struct {
    const char* name;
    std::string text;
    int result;
    std::string written;
  } cases[] = {
      {"no placeholder", "\"<a>b</a>\"", 1, "<a>b</a>"},
      {"value", "\"<v>%s{(Copies),3,ANSI,none}</v>\"", 1, "<v>3</v>"},
      {"markup in a value is escaped, quotes are not",
       "\"<v>%s{(JobNameCustom),80,UTF8,none}</v>\"", 1, "<v>R&amp;D &lt;'x'&gt;</v>"},
      {"empty value kept without the marker", "\"<v>%s{(Unknown),3,ANSI,none}</v>\"", 1, "<v></v>"},
      {"empty value dropped with the marker", "\"<v>%s{(Unknown),3,ANSI,none}</v>\" /OMIT", 1, ""},
      // The marker follows the closing quote, however many escapes come
      // before it.
      {"marker after escapes", "\"<v n=\\\"a\\\" m=\\\"b\\\">%s{(Unknown),3,ANSI,none}</v>\" /OMIT", 1, ""},
      {"marker with a value", "\"<v>%s{(Copies),3,ANSI,none}</v>\" /OMIT", 1, "<v>3</v>"},
      {"value in the wrong form", "\"<v>%s{API(Copies),3,ANSI,none}</v>\"", 1, "<v></v>"},
      {"enciphered value fails the item", "\"<v>%s{(Copies),3,ANSI,AES}</v>\"", 0, ""},
      {"a percent that opens nothing stops the scan", "\"<v>50% %s{(Copies),3,ANSI,none}</v>\"", 1,
       "<v>50% %s{(Copies),3,ANSI,none}</v>"},
      {"placeholder without a brace", "\"<v>%s{(Copies),3,ANSI,none</v>\"", 0, ""},
      {"trailing backslash", "\"<v>\\", 1, ""},
      {"empty item", "", 1, ""},
  };
  // A value in the wrong form counts as empty and the markup around it stays, whereas an
  // enciphered value or an unclosed placeholder fails the item and leaves no part of it in the
  // stream, not even the leading tag.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [result, written] = write(c.text);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(written, c.written);
  }
}

TEST(PsrenderNamespaces, TokensAndEscapes) {
  // With nothing passed as the first argument, both placeholders vanish and only the plain text
  // around them remains.
  EXPECT_EQ(ExpandNamespacePlaceholders({}, u"%s{NS(mspsf)}Feature %s{NS(zqpse)}X"), u"Feature X");
  EXPECT_EQ(StripNamespacePlaceholders(u"<%s{NS(mspsk)}A %s{NS(w3xs)}b"), u"<A b");
  EXPECT_EQ(EscapeTemplateValue(u"a&b<c>d\"e'"), u"a&amp;b&lt;c&gt;d\"e'");
  // A value goes into markup: what XML cannot carry is dropped, the rest kept.
  EXPECT_EQ(EscapeTemplateValue(u"B\u0001a\uFFFFd<"), u"Bad&lt;");
  // Only an accelerator in parentheses is cut, and the space before it stays; a bare ampersand
  // inside the text is left alone.
  EXPECT_EQ(CutAccelerator(u"Print (&P)"), u"Print ");
  EXPECT_EQ(CutAccelerator(u"Print &P"), u"Print &P");
}

TEST_F(PsrenderTemplates, LibraryLoadsAndFreesThroughTheLoader) {
  // The library object lives for one round, so the second round has to load again after the first
  // object is gone.
  for (int round = 0; round < 2; ++round) {
    testing_support::Deliverable psrender("psrender");
    ASSERT_TRUE(psrender);
    EXPECT_NE(psrender.get<void*>("DllMain"), nullptr);
    EXPECT_NE(psrender.get<void*>("DeletePrintTicket"), nullptr);
    EXPECT_NE(psrender.get<void*>("DeleteCapabilities"), nullptr);
    // uiproc was loaded and freed again for the default paper.
    EXPECT_EQ(GetModuleHandleW(platform::to_utf16((root_.driver_dir() / "uiproc.so").string()).c_str()), nullptr);
  }
}

}  // namespace
