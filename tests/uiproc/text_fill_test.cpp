// Filling the dialog text and message tables from small model data files: the
// slot a keyword names, what a later or empty text does, where long texts are
// cut, and that a broken or missing section leaves a table as it was.
#include "settings/model_image.h"

#include <common/tables/disp_string_table.h>
#include <message_tables.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using settings_test::ModelImage;

// make_unique value-initialises the table, so every slot starts out as an empty text.
std::unique_ptr<MsgStrTable> empty_table() { return std::make_unique<MsgStrTable>(); }

// The span carries the array's size, so reading stays inside the field. The result is a copy and
// does not depend on the row.
std::u16string text_of(const DispStringItem& row) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szText)));
}

// A text whose last character is a surrogate pair: cutting it one unit short
// of its end must drop the whole pair.
std::u16string ending_in_pair(size_t units) { return std::u16string(units - 2, u'a') + u"\U0001F5A8"; }

TEST(MessageSlots, KeywordNamesTheSlotOfItsFirstDigits) {
  // Only the first run of digits counts: M12x5 gives 12, not 125 or 5. A keyword without digits
  // gives slot 0, the highest slot is 998, and a larger number gives no slot instead of being
  // clipped or wrapped.
  const struct {
    const char* keyword;
    std::optional<size_t> slot;
  } cases[] = {
      {"Msg_007", 7},      {"Message", 0},  {"M12x5", 12},   {"MSG_0123", 123}, {"MSG_998", 998},
      {"MSG_999", std::nullopt},            {"MSG_1000", std::nullopt},
      {"MSG_99999999999999999999999", std::nullopt},
      {"MSG_18446744073709551621", std::nullopt},  // 2^64 + 5: wrapped round, slot 5
      {"MSG_0000000000000000000000005", 5},  // leading zeros are no overflow
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(message_slot(c.keyword), c.slot) << c.keyword;
}

TEST(MessageTables, FillsSlotsFromTheSection) {
  // The order of the items matters. The empty text for slot 7 comes after a real one, and the
  // second text for slot 12 comes after the first.
  auto reader = ModelImage()
                    .text_section("MessageStr", {{"Msg_007", "seven"},
                                                 {"Message", "caption"},
                                                 {"M12x5", "twelve"},
                                                 {"MSG_1000", "nowhere"},
                                                 {"MSG_012", "twelve again"},
                                                 {"MSG_007", ""},
                                                 {"MSG_998", "last"}})
                    .open();
  auto table = empty_table();
  ASSERT_TRUE(FillMsgStrTable(*reader.get(), "MessageStr", table.get()));
  EXPECT_EQ(message_text(table.get(), 7), u"seven") << "an empty text leaves the earlier one";
  EXPECT_EQ(message_text(table.get(), 0), u"caption");
  EXPECT_EQ(message_text(table.get(), 12), u"twelve again") << "a later item for a slot wins";
  EXPECT_EQ(message_text(table.get(), 998), u"last");
  // MSG_1000 filled nothing: not slot 100, not the end of the table.
  EXPECT_EQ(message_text(table.get(), 100), u"");
  // Sweeps all the remaining slots so that a text written to a wrong place is noticed wherever it
  // lands. ASSERT stops at the first one instead of reporting hundreds.
  for (size_t slot = 0; slot < kMsgSlots; ++slot) {
    if (slot == 0 || slot == 7 || slot == 12 || slot == 998) continue;
    ASSERT_EQ(message_text(table.get(), slot), u"") << slot;
  }
}

// A slot keeps 289 units and a terminator. The text of 289 fits and that of 290 loses its last
// unit. The third is 288 letters and a pair, so a cut at 289 would split the pair, and 288 units
// remain.
TEST(MessageTables, LongTextsAreCutOnACodePointBoundary) {
  const std::u16string t289(289, u'x');
  const std::u16string t290(290, u'y');
  auto reader = ModelImage()
                    .wide_text_section("HintStr", {{"H1", t289}, {"H2", t290}, {"H3", ending_in_pair(290)}})
                    .open();
  auto table = empty_table();
  ASSERT_TRUE(FillMsgStrTable(*reader.get(), "HintStr", table.get()));
  EXPECT_EQ(message_text(table.get(), 1), t289);
  EXPECT_EQ(message_text(table.get(), 2), t290.substr(0, 289));
  EXPECT_EQ(message_text(table.get(), 3), std::u16string(288, u'a'));
  // The slot's last unit stays the terminator even when the text had to be cut.
  EXPECT_EQ(table->slot[2][289], u'\0');

  // A text of 291 units is beyond what the file may hold: the section cannot
  // be read, and nothing of it is taken.
  auto bad = ModelImage().wide_text_section("HintStr", {{"H1", u"first"}, {"H2", std::u16string(291, u'z')}}).open();
  auto kept = empty_table();
  // Slot 1 is where the good item H1 would go, so a k that survives proves that nothing was stored
  // before the bad item was met.
  kept->slot[1][0] = u'k';
  EXPECT_FALSE(FillMsgStrTable(*bad.get(), "HintStr", kept.get()));
  EXPECT_EQ(message_text(kept.get(), 1), u"k");
}

TEST(MessageTables, MissingOrBrokenSectionsLeaveTheTable) {
  auto table = empty_table();
  // Slot 3 is named in both images below, by TIP_003 and by H_003, so either one being taken by
  // mistake would overwrite the x.
  table->slot[3][0] = u'x';
  const ModelImage images[] = {
      ModelImage().text_section("ToolChipStr", {{"TIP_003", "other section"}}),
      ModelImage()
          .text_section("HintStr", {{"H_003", "a"}, {"H_004", "b"}, {"H_005", "c"}})
          .damage(ModelImage::Damage::ChainBack),
  };
  for (const auto& image : images) {
    // The damaged image still opens; the failure must come from reading the section.
    auto reader = image.open();
    EXPECT_FALSE(FillMsgStrTable(*reader.get(), "HintStr", table.get()));
    EXPECT_EQ(message_text(table.get(), 3), u"x");
    // Slot 4 is named by the damaged section only, so it would show a fill that stopped halfway.
    EXPECT_EQ(message_text(table.get(), 4), u"");
  }
  // This image does hold ToolChipStr, which leaves the null table as the only reason to fail.
  auto reader = images[0].open();
  EXPECT_FALSE(FillMsgStrTable(*reader.get(), "ToolChipStr", nullptr)) << "a table start-up could not allocate";
}

TEST(MessageTables, LineBreakEscapesByWhereTheTextIsShown) {
  // A backslash and an n are two units and are replaced by two, so the text can be changed in
  // place. In the last case the first backslash is followed by another one and stays, while the
  // second forms the escape with the n.
  const struct {
    std::u16string text;
    LineBreaks style;
    std::u16string shown;
  } cases[] = {
      {u"One\\nTwo", LineBreaks::BlankLineFeed, u"One \nTwo"},
      {u"One\\nTwo", LineBreaks::CarriageReturnLineFeed, u"One\r\nTwo"},
      {u"\\n\\n", LineBreaks::BlankLineFeed, u" \n \n"},
      {u"C:\\new", LineBreaks::BlankLineFeed, u"C: \new"},  // the escape is taken wherever it stands
      {u"back\\", LineBreaks::BlankLineFeed, u"back\\"},
      {u"\\\\n", LineBreaks::BlankLineFeed, u"\\ \n"},
  };
  for (const auto& c : cases) {
    std::u16string buffer = c.text;
    // Makes the terminator part of the buffer handed over, so the size is one more than the text.
    buffer.push_back(u'\0');
    expand_line_breaks(buffer, c.style);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.shown);
    EXPECT_EQ(buffer.size(), c.text.size() + 1) << "the text keeps its length";
  }
  // Nothing is read or written beyond the text's end.
  std::u16string buffer = u"a\\";
  // The buffer becomes a, backslash, zero, n. A scan that ignored the zero could read on to the n
  // behind it.
  buffer += u'\0';
  buffer += u'n';
  expand_line_breaks(buffer, LineBreaks::BlankLineFeed);
  // The length of 4 is given because the literal would otherwise end at its embedded zero.
  EXPECT_EQ(buffer, std::u16string(u"a\\\0n", 4));
}

// A small dialog table: a caption row, labels, a text-only row and the end.
std::array<DispStringItem, 5> sample_table() {
  // The row with id -1 has no control but can still be found by its keyword. The empty last row
  // marks the end.
  return {{
      {{151}, {}, "Dlg_Sample"},
      {{1001}, {}, "PaperSize"},
      {{1002}, {}, "Copies"},
      {{-1}, {}, "Filter"},
      {},
  }};
}

TEST(DispStringTables, FillRowsByKeywordIgnoringCase) {
  auto table = sample_table();
  auto reader = ModelImage()
                    .text_section("Dlg_Sample", {{"Dlg_Sample", "Sample"},
                                                 {"papersize", "Paper:"},
                                                 {"PAPERSIZE", "Paper Size:"},
                                                 {"Unknown", "nowhere"},
                                                 {"Filter", "Files (*.VSF)|*.VSF|"}})
                    .open();
  // Rows are found by keyword and not by position, and an item no row asks for, such as Unknown,
  // does not make the fill fail.
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Dlg_Sample", table));
  EXPECT_EQ(text_of(table[0]), u"Sample");
  EXPECT_EQ(text_of(table[1]), u"Paper Size:") << "the later of two items for one row wins";
  EXPECT_EQ(text_of(table[2]), u"") << "a row the section does not name keeps its text";
  EXPECT_EQ(text_of(table[3]), u"Files (*.VSF)|*.VSF|");
  EXPECT_EQ(text_of(table[4]), u"") << "nothing is written to the end row";
}

TEST(DispStringTables, AnEmptyTextKeepsWhatAnotherSectionGave) {
  // One table filled from two sections, as the N-up dialog's from the
  // layout page's section and its own.
  auto table = sample_table();
  auto reader = ModelImage()
                    .text_section("Property_2", {{"PaperSize", "From the page"}, {"Copies", "Copies:"}})
                    .text_section("Dlg_Sample", {{"PaperSize", ""}, {"Copies", "Number of copies:"}})
                    .open();
  // The page's section has to be read first. Read the other way round, Copies would end as the
  // page's shorter text.
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Property_2", table));
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Dlg_Sample", table));
  EXPECT_EQ(text_of(table[1]), u"From the page");
  EXPECT_EQ(text_of(table[2]), u"Number of copies:");
}

TEST(DispStringTables, OnlyTheFirstRowOfAKeywordIsFilled) {
  // Both rows carry the same keyword and the search stops at the first match, so the second row
  // keeps its empty text.
  std::array<DispStringItem, 4> table{{{{1340}, {}, "DepartmentPassword"}, {{0}, {}, "DepartmentPassword"}, {}, {}}};
  auto reader = ModelImage().text_section("Dlg_AccountTrackSetting", {{"DepartmentPassword", "Code:"}}).open();
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Dlg_AccountTrackSetting", table));
  EXPECT_EQ(text_of(table[0]), u"Code:");
  EXPECT_EQ(text_of(table[1]), u"");
}

TEST(DispStringTables, RowTextsKeep47Characters) {
  auto table = sample_table();
  // A row's text field has 48 units, the last one for the terminator. Of 48 letters 47 remain; 46
  // letters and a pair come down to 46, because a cut at 47 would split the pair.
  const std::u16string t47(47, u'p');
  auto reader = ModelImage()
                    .wide_text_section("Dlg_Sample",
                                       {{"Dlg_Sample", t47}, {"PaperSize", std::u16string(48, u'q')},
                                        {"Copies", ending_in_pair(48)}})
                    .open();
  ASSERT_TRUE(FillDispStringTable(*reader.get(), "Dlg_Sample", table));
  EXPECT_EQ(text_of(table[0]), t47);
  EXPECT_EQ(text_of(table[1]), std::u16string(47, u'q'));
  EXPECT_EQ(text_of(table[2]), std::u16string(46, u'a'));
  EXPECT_EQ(table[1].szText[47], u'\0');
  EXPECT_EQ(std::string(table[1].szKeyword), "PaperSize") << "the keyword behind the text is intact";
}

TEST(DispStringTables, MissingOrBrokenSectionsLeaveTheTable) {
  auto table = sample_table();
  // Marks the PaperSize row, which all three images name, so any text taken from them would
  // replace the x.
  table[1].szText[0] = u'x';
  // The first image lacks the wanted section and the other two have it damaged. Both damaged ones
  // list Copies first, so a fill that wrote rows while still reading could leave a text in row 2.
  const ModelImage images[] = {
      ModelImage().text_section("Dlg_Other", {{"PaperSize", "other"}}),
      ModelImage()
          .text_section("Dlg_Sample", {{"Copies", "c"}, {"PaperSize", "p"}, {"Dlg_Sample", "s"}})
          .damage(ModelImage::Damage::ChainBack),
      ModelImage().text_section("Dlg_Sample", {{"Copies", "c"}, {"PaperSize", "p"}}).damage(
          ModelImage::Damage::CountPastFile),
  };
  for (const auto& image : images) {
    auto reader = image.open();
    // The same table goes through all three images, so a change made by one would also fail the
    // rounds after it.
    EXPECT_FALSE(FillDispStringTable(*reader.get(), "Dlg_Sample", table));
    EXPECT_EQ(text_of(table[1]), u"x");
    EXPECT_EQ(text_of(table[2]), u"");
  }
}

}  // namespace
