// The paper, output paper, media type and tray tables, the built-in tray
// table with its special-tray columns, the tray and cover defaults of the
// settings record, and the media lists of the tray and media dialogs, on
// small model images built in code.
#include "settings/model_image.h"

#include <common/tables/media_lists.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>
#include <common/tables/paper_tables.h>
#include <common/records/record_text.h>
#include <common/tables/tray_tables.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;
using settings_test::OptionDef;
using settings_test::OutPaperDef;
using settings_test::PaperDef;
using settings_test::TrayDef;

using Model = settings_test::BuiltModel;

// The span is built from the array's own length N, so the reader knows where the field ends even
// when no terminator is stored, and the result is an owned copy that can be compared with a
// literal.
template <size_t N>
std::u16string text_of(const char16_t (&field)[N]) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(field)));
}

// Walks the rows table_rows finds, which leaves out the closing row, and keeps their order.
// Comparing the result with a vector therefore checks the content, the order and the length of a
// list at once.
std::vector<std::string> keywords_of(const OptionItem* list) {
  std::vector<std::string> out;
  for (const auto& row : table_rows(list)) out.push_back(row.head.szKeyword);
  return out;
}

// Builds an entry whose display name equals its keyword. The other fields keep the defaults of
// PaperDef, and a test sets the ones it needs afterwards.
PaperDef paper(std::string keyword, int32_t id, int32_t width, int32_t length) {
  PaperDef p;
  p.keyword = std::move(keyword);
  // Reads p.keyword and not the parameter, which the line before has moved from.
  p.display = platform::to_utf16(p.keyword);
  p.id = id;
  p.width = width;
  p.length = length;
  return p;
}

// The fourth value is the flags field and is set to 1 here, because an InTray entry with flags 0
// gets no row. The text stays empty.
std::vector<TrayDef> trays(std::initializer_list<std::pair<const char*, int32_t>> list) {
  std::vector<TrayDef> out;
  for (const auto& [keyword, id] : list) out.push_back(TrayDef{keyword, platform::to_utf16(keyword), id, 1, ""});
  return out;
}

// Three entries exercise the copy: A3 has its optional parts switched on, A4 has them off though
// the data is filled in, and the user paper also supplies the limits kept beside the table.
TEST(PaperTable, RowsCarryTheEntryAndTheUserPaperLimits) {
  PaperDef a3 = paper("A3", 8, 2970, 4200);
  a3.display2 = u"297 x 420 mm";
  a3.text = "A3";
  a3.margins_flag = 1;
  // The margin slots map to the rectangle by position: slot 0 arrives as left, slot 1 as top and
  // slot 3 as bottom.
  a3.margins[0] = 42;
  a3.margins[3] = 50;
  a3.c_flag = 1;
  a3.block_c_first = 7;
  a3.feed = 1;
  // The related paper needs its keyword, its three values and its text together before the row is
  // marked as having one. The second value, 2100, is the one that arrives in nRelated2.
  a3.related = "A4";
  a3.related_values[0] = 9;
  a3.related_values[1] = 2100;
  a3.related_values[2] = 2970;
  a3.related_text = "A4";
  PaperDef a4 = paper("A4", 9, 2100, 2970);
  a4.margins[0] = 42;  // no margins flag: not copied
  a4.text = std::string(128, 't');  // fills its field without an end
  // Block D has a first value of 5 but its flag is off, so the row must show 0 there.
  a4.d_flag = 0;
  a4.block_d_first = 5;
  PaperDef user = paper("userpaper", 256, 900, 1390);  // the keyword in any case
  // The entry's own size is the lower limit and these two are the upper one, so the width range
  // becomes 900 to 3200 and the length range 1390 to 12000.
  user.max_width = 3200;
  user.max_length = 12000;
  user.margins_flag = 1;
  user.margins[1] = 30;
  user.d_flag = 1;
  user.block_d_first = 11;
  Model m(ModelImage().paper_section({a3, a4, user}, 1));
  ASSERT_NE(m.info->pPaperInfo, nullptr);
  auto rows = table_rows(m.info->pPaperInfo.get());
  // The user paper counts as a row as well; filling the limits does not take it out of the table.
  ASSERT_EQ(rows.size(), 3u);
  const PaperInfo& r3 = rows[0];
  EXPECT_EQ(r3.head.cbSize, 1004u);
  EXPECT_EQ(r3.head.nValue, 8);
  EXPECT_EQ(r3.head.wIconId, 32515);
  EXPECT_EQ(text_of(r3.szDisplay), u"A3");
  EXPECT_EQ(text_of(r3.szDisplayCopy), u"A3");
  EXPECT_EQ(text_of(r3.szDisplay2), u"297 x 420 mm");
  EXPECT_EQ(text_of(r3.szDisplay2Copy), u"297 x 420 mm");
  EXPECT_STREQ(r3.szText, "A3");
  EXPECT_EQ(r3.nWidth, 2970);
  EXPECT_EQ(r3.nLength, 4200);
  EXPECT_EQ(r3.rcMargin.left, 42);
  EXPECT_EQ(r3.rcMargin.bottom, 50);
  EXPECT_EQ(r3.BlockC[0][0], 7);
  EXPECT_EQ(r3.bFeedFlag, 1);
  EXPECT_EQ(r3.bRelatedPaper, 1);
  EXPECT_STREQ(r3.szRelatedPaper, "A4");
  EXPECT_EQ(r3.nRelated2, 2100);
  EXPECT_EQ(rows[1].rcMargin.left, 0);
  // The 128 characters of the source fill the field completely, so the copy keeps 127 and gives
  // the last place to the terminator.
  EXPECT_EQ(std::string(rows[1].szText), std::string(127, 't'));
  EXPECT_EQ(rows[1].BlockD[0], 0);
  // The closing row carries the record size like a real row, so the empty keyword is what tells it
  // apart.
  EXPECT_EQ(m.info->pPaperInfo[3].head.cbSize, 1004u);  // the end row
  EXPECT_EQ(m.info->pPaperInfo[3].head.szKeyword[0], '\0');

  EXPECT_EQ(m.info->nUserPaperWidthLow, 900);
  EXPECT_EQ(m.info->nUserPaperWidthHigh, 3200);
  EXPECT_EQ(m.info->nUserPaperLengthLow, 1390);
  EXPECT_EQ(m.info->nUserPaperLengthHigh, 12000);
  EXPECT_EQ(m.info->rcUserPaperMargin.top, 30);
  EXPECT_EQ(m.info->UserPaperExtra2[0], 11);
  EXPECT_EQ(m.info->UserPaperExtra[0][0], 0);  // its block C flag is off
}

// Two sections are damaged in different ways, one by an entry that lies past the end and one by a
// count larger than the file. Both must end as null tables and be listed as damaged, while the
// model itself still loads.
TEST(PaperTable, ADamagedSectionGivesNoTableAndNoUserPaperLimits) {
  PaperDef user = paper("UserPaper", 256, 900, 1390);
  user.max_width = 3200;
  Model m(ModelImage()
              .paper_section({user, paper("A4", 9, 2100, 2970)})
              .damage(ModelImage::Damage::EntryPastEnd)
              .tray_section("InTray", {TrayDef{"InTray1", u"", 257, 1, ""}})
              .damage(ModelImage::Damage::CountPastFile));
  EXPECT_EQ(m.info->pPaperInfo, nullptr);
  // The user paper is the first entry of the damaged section and has a width of 900, yet the
  // limits stay 0: nothing may be taken from a section that yields no table.
  EXPECT_EQ(m.info->nUserPaperWidthLow, 0);
  EXPECT_EQ(m.info->nUserPaperWidthHigh, 0);
  EXPECT_EQ(m.info->pInTray, nullptr);
  EXPECT_EQ(m.info->damaged_sections.size(), 2u);
}

// Starts from one complete case and takes away one part at a time, so a failure names the
// condition that is no longer checked.
TEST(PaperTable, RelatedPaperOnlyWhenNamedCompletely) {
  const struct {
    const char* name;
    const char* keyword;
    int32_t values[3];
    const char* text;
    int32_t want;
  } cases[] = {
      {"complete", "A5", {11, 1480, 2100}, "A5", 1},
      {"empty related text", "A5", {11, 1480, 2100}, "", 0},
      {"no related keyword", "", {11, 1480, 2100}, "A5", 0},
      {"a zero value", "A5", {11, 0, 2100}, "A5", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaperDef p = paper("A4", 9, 2100, 2970);
    p.related = c.keyword;
    std::copy(std::begin(c.values), std::end(c.values), p.related_values);
    p.related_text = c.text;
    Model m(ModelImage().paper_section({p}));
    ASSERT_NE(m.info->pPaperInfo, nullptr);
    // The flag is an exact 0 or 1. In the last case a single zero among the three values, {11, 0,
    // 2100}, is enough to turn it off although the keyword and the text are present.
    EXPECT_EQ(m.info->pPaperInfo[0].bRelatedPaper, c.want);
  }
}

// Output papers and media types have record layouts of their own, 440 and 240 bytes. The media
// types are written with the tray entry layout and flags 0, and still get their rows, so the flags
// test of InTray does not apply to them.
TEST(PaperTable, OutputPapersAndMediaTypes) {
  Model m(ModelImage()
              .outpaper_section({{"SameAsPaper", u"Same as Paper Size", 357, 0, 0, 0, 0},
                                 {"A3", u"A3", 8, 2970, 4200, 3, 4}})
              .tray_section("MediaType", {TrayDef{"MT_Plain", u"Plain", 257, 0, "PLAIN"},
                                          TrayDef{"MT_Transparency", u"Transparency", 262, 0, "OHP"}}));
  ASSERT_NE(m.info->pOutPaperSize, nullptr);
  const OutPaperInfo& a3 = m.info->pOutPaperSize[1];
  EXPECT_EQ(a3.head.cbSize, 440u);
  EXPECT_EQ(a3.head.nValue, 8);
  EXPECT_EQ(a3.nOut1, 3);
  EXPECT_EQ(a3.nOut2, 4);
  EXPECT_EQ(text_of(a3.szDisplayCopy), u"A3");
  EXPECT_EQ(text_of(a3.szDisplay2), u"");  // no second display name
  // Two entries went in, so index 2 is the closing row, and it has its size filled in too.
  EXPECT_EQ(m.info->pOutPaperSize[2].head.cbSize, 440u);

  ASSERT_NE(m.info->pMediaType, nullptr);
  const OptionTextItem& ohp = m.info->pMediaType[1];
  EXPECT_EQ(ohp.head.cbSize, 240u);
  EXPECT_EQ(ohp.head.nValue, 262);
  EXPECT_STREQ(ohp.szText, "OHP");
  EXPECT_EQ(text_of(ohp.szDisplay), u"Transparency");
  EXPECT_EQ(m.info->pMediaType[2].head.cbSize, 240u);
}

TEST(PaperTable, DefaultPaperByKeyword) {
  // The last argument is the index of the section's default entry. Index 1 is A4, which is why the
  // fallback cases below expect id 9.
  Model m(ModelImage().paper_section(
      {paper("Letter", 1, 2159, 2794), paper("A4", 9, 2100, 2970), paper(std::string(127, 'x'), 5, 2159, 3556)}, 1));
  // A keyword that matches a row wins. An unknown, absent or empty one falls back to the default
  // entry. The last case passes 133 characters; cut to 127 they equal the third row's keyword, so
  // the id is 5.
  const struct {
    const char* name;
    std::optional<std::string> keyword;
    int32_t want;
  } cases[] = {
      {"keyword in another case", "letter", 1},
      {"unknown keyword", "Tabloid", 9},
      {"no keyword", std::nullopt, 9},
      {"empty keyword", "", 9},
      {"only 127 characters count", std::string(127, 'x') + "Letter", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent keyword and an empty one are kept apart up to the call, so both ways of having no
    // keyword are tested.
    auto found = ReadDefaultPaperSize(m.r(), m.info.get(), c.keyword ? std::optional<std::string_view>(*c.keyword)
                                                                        : std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nPaperId, c.want);
    // The id is returned twice, directly and inside the copied entry, and the two must agree.
    EXPECT_EQ(found->entry.nPaperId.get(), c.want);
  }
  // With no paper section there is no default entry to fall back on, so the result is empty and
  // not some fixed paper.
  Model none(ModelImage().option_section("Staple", {}));
  EXPECT_FALSE(ReadDefaultPaperSize(none.r(), none.info.get(), "A4"));
}

// Flags 0 on the middle entry drops it, and the rows are packed: InTray3 moves from index 2 to
// index 1 and the closing row follows at index 2. A position in the section is therefore not an
// index into the table.
TEST(TrayTables, AnInvalidTrayMakesNoRowAndHidesNoneBehindIt) {
  auto entries = trays({{"InTray1", 257}, {"InTray2", 258}, {"InTray3", 259}});
  entries[1].flags = 0;
  entries[2].text = "TRAY3";
  Model m(ModelImage().tray_section("InTray", entries));
  ASSERT_NE(m.info->pInTray, nullptr);
  auto rows = table_rows(m.info->pInTray.get());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[1].head.szKeyword, "InTray3");
  EXPECT_EQ(rows[1].head.cbSize, 272u);
  EXPECT_EQ(rows[1].head.nValue, 259);
  EXPECT_EQ(rows[1].head.wIconId, 32515);
  EXPECT_STREQ(rows[1].szText, "TRAY3");
  EXPECT_EQ(m.info->pInTray[2].head.cbSize, 272u);
}

// ALL_InTray overwrites numbers and texts in the built-in tray table, and the special tray lists
// take their values from that table. The table is shared between models, so the order in which
// models are built matters here.
TEST(TrayTables, AllInTrayRenumbersTheSpecialTrays) {
  ModelImage image;
  // The lower-case intray2 still finds the built-in InTray2 row and gives it number 300. The text
  // of InTray3 is one character too long for its field, so 127 characters remain.
  image.tray_section("ALL_InTray", {TrayDef{"intray2", u"", 300, 0, "SECOND"}, TrayDef{"InTray9", u"", 999, 0, ""},
                                    TrayDef{"InTray3", u"", 259, 0, std::string(128, '3')}})
      .text_section("BCoverTray", {{"BCover_Tray2", "Tray 2"}, {"BCover_Manual", "Bypass"}, {"BCover_Other", "?"}})
      .text_section("PIFrontCover", {{"FCover_Tray1", "Tray 1"}, {"PIFTray1", "Upper"}})
      .text_section("OHPIntTray", {});
  Model m(image);
  // The lookup takes no model argument. It answers from the shared table, so it has to run before
  // another model is built.
  EXPECT_EQ(LookupSpecialTrayId("BCoverTray", "BCover_Tray2"), std::optional<int16_t>(300));
  ASSERT_NE(m.info->pBCoverTray, nullptr);
  const OptionItem* covers = m.info->pBCoverTray.get();
  EXPECT_EQ(keywords_of(covers), (std::vector<std::string>{"BCover_Tray2", "BCover_Manual", "BCover_Other"}));
  // BCover_Tray2 belongs to the InTray2 row and takes its new number 300. BCover_Manual keeps the
  // built-in 4, and BCover_Other is in no row, so it is listed with value 0 and not dropped.
  EXPECT_EQ(covers[0].head.nValue, 300);
  EXPECT_EQ(covers[1].head.nValue, 4);
  EXPECT_EQ(covers[2].head.nValue, 0);
  EXPECT_EQ(covers[0].head.cbSize, 144u);
  EXPECT_EQ(covers[0].head.wIconId, 32515);
  EXPECT_EQ(text_of(covers[1].szDisplay), u"Bypass");
  // A keyword counts only in its own section's column.
  EXPECT_EQ(m.info->pPIFrontCover[0].head.nValue, 0);
  EXPECT_EQ(m.info->pPIFrontCover[1].head.nValue, 1001);
  ASSERT_NE(m.info->pOHPIntTray, nullptr);  // stored although empty
  EXPECT_TRUE(table_rows(m.info->pOHPIntTray.get()).empty());
  // A section that is missing gives a null list, unlike the empty OHPIntTray section, so callers
  // can tell the two apart.
  EXPECT_EQ(m.info->pFCoverTray, nullptr);
  // The accessor hands out the list stored in the model, not a copy, so the addresses must be
  // equal.
  EXPECT_EQ(special_tray_list(*m.info, SpecialTray::BCoverTray), covers);
  std::map<std::string, std::string> texts;
  for (const auto& row : builtin_tray_table()) texts[row.szTray] = row.szTrayText;
  EXPECT_EQ(texts["InTray2"], "SECOND");
  EXPECT_EQ(texts["InTray3"], std::string(127, '3'));

  // The next model starts from the compiled-in numbers again.
  Model next(ModelImage().text_section("BCoverTray", {{"BCover_Tray2", "Tray 2"}}));
  // Without the reset this would still read 300 from the model before it.
  EXPECT_EQ(next.info->pBCoverTray[0].head.nValue, 258);
}

// Covers the lookup by section and keyword, and the default that is found through a section's
// default index.
TEST(TrayTables, SpecialTrayLookups) {
  Model m(ModelImage()
              .text_section("FCoverTray", {{"FCover_Tray1", "Tray 1"}, {"FCover_LCT", "LCT"}}, 1)
              .text_section("SeparatePageTray", {{"SPage_Nowhere", "?"}}, 0));
  const struct {
    const char* section;
    const char* keyword;
    // Section and keyword match in any case. A keyword from another section's column gives no
    // value, and neither does CoverTray, which is just the tail of real section names. The value
    // 32767 is the largest an int16_t can hold.
    std::optional<int16_t> want;
  } cases[] = {
      {"fcovertray", "fcover_tray1", 257},
      {"PerPageListPaperSrc", "PPSTraySameAsBody", 32767},
      {"PIBackCover", "PIBTray2", 1002},
      {"FCoverTray", "PIFTray1", std::nullopt},
      {"CoverTray", "FCover_Tray1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.keyword);
    EXPECT_EQ(LookupSpecialTrayId(c.section, c.keyword), c.want);
  }
  // Default index 1 selects FCover_LCT, whose number is 1000.
  EXPECT_EQ(GetSpecialTrayDefault(m.r(), "FCoverTray"), std::optional<int16_t>(1000));
  // The default entry exists here, but its keyword is in no tray row, so there is no number to
  // give. The section in the next check is not in the model at all, and the result is the same.
  EXPECT_EQ(GetSpecialTrayDefault(m.r(), "SeparatePageTray"), std::nullopt);
  EXPECT_EQ(GetSpecialTrayDefault(m.r(), "BCoverTray"), std::nullopt);
}

// The result has one row for each tray in InTray order. An item names a tray when it is longer
// than the tray keyword and ends with it in any case; the row then takes the item's keyword and
// text and the tray's number.
TEST(TrayTables, TrayNamesAreTheItemsEndingWithATrayKeyword) {
  ModelImage image;
  image.tray_section("InTray", trays({{"InTray1", 257}, {"InTray2", 258}, {"InTrayManual", 4}}))
      .text_section("MediaTypeList_Tray", {{"Unrelated", "?"},
                                           {"MediaTypeList_InTray2", "Second tray"},
                                           {"x_intraymanual", "Bypass"},
                                           {"InTray1", "exactly the keyword"}});
  Model m(image);
  ASSERT_NE(m.info->pMediaTypeList_Tray, nullptr);
  auto rows = table_rows(m.info->pMediaTypeList_Tray.get());
  // Four items and three trays give three rows: the trays decide the count, and the item Unrelated
  // leaves no trace.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows[0].head.szKeyword, "InTray1");  // no item is longer and ends with it
  EXPECT_EQ(text_of(rows[0].szDisplay), u"");
  EXPECT_STREQ(rows[1].head.szKeyword, "MediaTypeList_InTray2");
  EXPECT_EQ(text_of(rows[1].szDisplay), u"Second tray");
  EXPECT_EQ(rows[1].head.nValue, 258);
  // The keyword is stored as the item spells it, not as the tray table does.
  EXPECT_STREQ(rows[2].head.szKeyword, "x_intraymanual");
  EXPECT_EQ(rows[2].head.cbSize, 112u);
  EXPECT_EQ(rows[2].head.wIconId, 32515);
  EXPECT_EQ(m.info->pMediaTypeList_Tray[3].head.cbSize, 112u);

  // A matching item alone is not enough: with no tray table there is nothing to build rows from,
  // and the list stays null.
  Model without_trays(ModelImage().text_section("MediaTypeList_Tray", {{"MediaTypeList_InTray1", "Tray 1"}}));
  EXPECT_EQ(without_trays.info->pMediaTypeList_Tray, nullptr);
}

// Copies the record's media type and its automatic tray's weight, color and punching into the
// entries of the single trays. The automatic tray is recognized by its value 7: in the second case
// T7 is skipped although its keyword says nothing of the kind.
TEST(TrayDefaults, TrayMediaSkipTheAutomaticTrayAndStopAtTen) {
  const struct {
    const char* name;
    std::vector<TrayDef> trays;
    // Twelve trays less T7 leave eleven for ten entries, so the list ends with T11 and T12 gets no
    // entry.
    std::vector<std::string> filled;
  } cases[] = {
      {"automatic, tray 1, bypass", trays({{"InTrayAuto", 7}, {"InTray1", 257}, {"InTrayManual", 4}}),
       {"InTray1", "InTrayManual"}},
      {"twelve trays",
       trays({{"T1", 1}, {"T2", 2}, {"T3", 3}, {"T4", 4}, {"T5", 5}, {"T6", 6}, {"T7", 7}, {"T8", 8}, {"T9", 9},
              {"T10", 10}, {"T11", 11}, {"T12", 12}}),
       {"T1", "T2", "T3", "T4", "T5", "T6", "T8", "T9", "T10", "T11"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model m(ModelImage().tray_section("InTray", c.trays));
    OEMDEV dev = builtin_oemdev();
    // The four source values differ from one another, so a field filled from the wrong source
    // shows up in the checks below.
    dev.nMediaType = 262;
    dev.PTInfoAuto.nPaperWeight = 300;
    dev.PTInfoAuto.nPaperColor = 301;
    dev.PTInfoAuto.nPaperPrePunched = 2;
    FillTrayMediaDefaults(m.info.get(), dev);
    for (size_t i = 0; i < std::size(dev.PTInfoEach); ++i) {
      SCOPED_TRACE(i);
      const PTInfo& each = dev.PTInfoEach[i];
      if (i >= c.filled.size()) {
        // Entries beyond the trays found must keep their built-in bytes; they are not cleared.
        EXPECT_EQ(std::memcmp(&each, &builtin_oemdev().PTInfoEach[i], sizeof each), 0);
        continue;
      }
      EXPECT_EQ(read_ansi_field(each.szKey), c.filled[i]);
      EXPECT_EQ(each.nPaperType2.get(), 262);
      EXPECT_EQ(each.nPaperWeight.get(), 300);
      EXPECT_EQ(each.nPaperColor.get(), 301);
      EXPECT_EQ(each.nPaperPrePunched, 2);
    }
    // The first entry holds the first tray that is not skipped. In the first case that is InTray1
    // with 257, found at index 1 behind the automatic tray; in the second it is T1 with 1.
    EXPECT_EQ(dev.PTInfoEach[0].nValue.get(), c.trays[1].value == 257 ? 257u : 1u);
    // Nothing behind the ten entries is written.
    const size_t behind = offsetof(OEMDEV, PTInfoEach) + sizeof dev.PTInfoEach;
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&dev) + behind,
                          reinterpret_cast<const char*>(&builtin_oemdev()) + behind, sizeof dev - behind),
              0);
  }
  OEMDEV dev = builtin_oemdev();
  // A null model is allowed and leaves the whole record unchanged.
  FillTrayMediaDefaults(nullptr, dev);
  EXPECT_EQ(std::memcmp(&dev, &builtin_oemdev(), sizeof dev), 0);
}

// The section name chooses which fields are written, and the value comes from the section's
// default entry. Index 1 is Device with value 1, which differs from the 0 these fields would
// otherwise show.
TEST(TrayDefaults, LocationDefaults) {
  const std::vector<OptionDef> locations = {{"Host", u"This Computer", 0, ""}, {"Device", u"Printer", 1, ""}};
  Model m(ModelImage()
              .option_section("OvlForm_Location", locations, 1)
              .option_section("Prof_Location", locations, 1)
              .option_section("Other_Location", locations, 1));
  OEMDEV dev = builtin_oemdev();
  EXPECT_TRUE(SetLocationDefault(m.r(), "OvlForm_Location", m.info->pOvlForm_Location.get(), dev));
  EXPECT_EQ(dev.dwOvlSrcType.get(), 1u);
  // The overlay default must leave the profile sources alone; they change with the next call.
  EXPECT_EQ(dev.SimProfile.dwSrcType.get(), 0u);
  EXPECT_TRUE(SetLocationDefault(m.r(), "Prof_Location", m.info->pProf_Location.get(), dev));
  // One Prof_Location default sets the source of all five profiles together.
  for (const ProfileEntry* p : {&dev.CharRGBSc, &dev.ImageRGBSc, &dev.GraphRGBSc, &dev.SimProfile, &dev.DestProfile})
    EXPECT_EQ(p->dwSrcType.get(), 1u);
  OEMDEV other = builtin_oemdev();
  // A section that exists but has no fields of its own still succeeds and changes nothing. Failure
  // is kept for a missing section or a null list, as the last two checks show.
  EXPECT_TRUE(SetLocationDefault(m.r(), "Other_Location", m.info->pProf_Location.get(), other));
  EXPECT_EQ(std::memcmp(&other, &builtin_oemdev(), sizeof other), 0);
  EXPECT_FALSE(SetLocationDefault(m.r(), "Missing", m.info->pProf_Location.get(), other));
  EXPECT_FALSE(SetLocationDefault(m.r(), "Prof_Location", nullptr, other));
}

// The front and back covers are decided separately. Driver gives mode 1 and the three-row list;
// Printer and Disable both give mode 4 and the two-row PJL list.
TEST(TrayDefaults, CoverModesChooseTheCoverLists) {
  const struct {
    const char* front;
    const char* back;
    int front_mode, back_mode;
    std::vector<std::string> front_list, back_list;
  } cases[] = {
      {"Driver", "Driver", 1, 1, {"Blank_FCover", "Print_S_FCover", "Print_D_FCover"},
       {"Blank_BCover", "Print_S_BCover", "Print_D_BCover"}},
      {"Printer", "Driver", 4, 1, {"Blank_FCover_PJL", "Print_FCover_PJL"},
       {"Blank_BCover", "Print_S_BCover", "Print_D_BCover"}},
      {"Driver", "Disable", 1, 4, {"Blank_FCover", "Print_S_FCover", "Print_D_FCover"},
       {"Blank_BCover_PJL", "Print_BCover_PJL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.front) + "/" + c.back);
    Model m(ModelImage().table_section("FeatureSetting", {{"FCoverPrint", c.front}, {"BCoverPrint", c.back}}));
    OEMDEV dev = builtin_oemdev();
    const CoverOptionLists lists = SetCoverModeDefaults(m.info.get(), dev);
    EXPECT_EQ(dev.nFrontCoverMode, c.front_mode);
    EXPECT_EQ(dev.nBackCoverMode, c.back_mode);
    EXPECT_EQ(keywords_of(lists.front), c.front_list);
    EXPECT_EQ(keywords_of(lists.back), c.back_list);
    for (const auto& row : table_rows(lists.front)) {
      EXPECT_EQ(row.head.cbSize, 144u);
      EXPECT_EQ(row.head.wIconId, 32515);
      EXPECT_EQ(row.szDisplay[0], u'\0');
    }
  }
  OEMDEV dev = builtin_oemdev();
  // Without a model the call still sets the modes and returns usable lists. The front mode is then
  // 4, the same as for Printer.
  EXPECT_EQ(table_rows(SetCoverModeDefaults(nullptr, dev).back)[1].head.nValue, 5);
  EXPECT_EQ(dev.nFrontCoverMode, 4);
}

// Each list is made of the model's rows followed by an unknown row, which is added when the
// matching text section has a non-empty text for it. The sections are chosen so that the lists
// differ in which of the two parts they have.
TEST(MediaLists, CopiedRowsThenTheUnknownRowsThatHaveAText) {
  ModelImage image;
  image.paper_section({paper("A4", 9, 2100, 2970), paper("Letter", 1, 2159, 2794)})
      .tray_section("MediaType", {TrayDef{"MT_Plain", u"Plain", 257, 0, ""}})
      .option_section("MediaColor", {{"MC_White", u"White", 258, ""}})
      .option_section("MediaPrePunched", {{"MPP_Off", u"Not Pre-punched", 0, ""}})
      .text_section("MediaTypeList_Size", {{"MediaTypeList_Size_Unknown", std::string(60, 'u')}})
      .text_section("MediaTypeList_Orient", {{"mediatypelist_landscape", "Landscape"},
                                             {"MediaTypeList_Orient_Unknown", ""}})
      .text_section("MediaTypeList_Type", {{"Other", "x"}})
      .text_section("MediaTypeList_Weight", {{"MediaTypeList_Weight_Unknown", "Unknown Weight"}})
      .text_section("MediaTypeList_Hole", {{"MediaTypeList_Hole_Unknown", "Unknown"}});
  Model m(image);
  auto lists = BuildMediaTypeLists(m.r(), m.info.get());
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(keywords_of(lists->pPaperSize.get()),
            (std::vector<std::string>{"A4", "Letter", "MediaTypeList_Size_Unknown"}));
  const OptionItem& unknown = lists->pPaperSize[2];
  EXPECT_EQ(unknown.head.nValue, -1);
  // The text of 60 characters is cut to 47, which leaves room for the terminator in the display
  // field.
  EXPECT_EQ(text_of(unknown.szDisplay), std::u16string(47, u'u'));
  EXPECT_EQ(lists->pPaperSize[0].head.nValue, 9);
  EXPECT_EQ(lists->pPaperSize[0].head.dwFlags, 0u);
  EXPECT_EQ(lists->pPaperSize[0].head.wIconId, 32515);
  EXPECT_EQ(lists->pPaperSize[0].head.cbSize, 144u);
  // Only landscape has a text: it is the first row.
  ASSERT_EQ(table_rows(lists->pOrientation.get()).size(), 1u);
  EXPECT_EQ(lists->pOrientation[0].head.nValue, 2);
  // The section spells the keyword in lower case, but the row carries the list's own spelling.
  EXPECT_STREQ(lists->pOrientation[0].head.szKeyword, "MediaTypeList_Landscape");
  EXPECT_EQ(keywords_of(lists->pMediaType.get()), (std::vector<std::string>{"MT_Plain"}));
  // The model has no media weight section, so there are no rows to copy and the unknown row stands
  // alone.
  EXPECT_EQ(keywords_of(lists->pMediaWeight.get()), (std::vector<std::string>{"MediaTypeList_Weight_Unknown"}));
  EXPECT_EQ(keywords_of(lists->pMediaColor.get()), (std::vector<std::string>{"MC_White"}));
  EXPECT_EQ(keywords_of(lists->pPrePunched.get()),
            (std::vector<std::string>{"MPP_Off", "MediaTypeList_Hole_Unknown"}));
  // The unknown row has 255 here and -1 in the paper size list, so code that looks for it cannot
  // use one value for both.
  EXPECT_EQ(lists->pPrePunched[1].head.nValue, 255);
  // The call also clears the caller's pointer. The reference unknown points into the freed lists
  // and must not be used after this line.
  FreeMediaTypeLists(lists);
  EXPECT_EQ(lists, nullptr);

  // Without the hole section the pre-punched list ends right after its rows.
  Model plain(ModelImage().option_section("MediaPrePunched", {{"MPP_Off", u"Off", 0, ""}}));
  auto again = BuildMediaTypeLists(plain.r(), plain.info.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(keywords_of(again->pPrePunched.get()), (std::vector<std::string>{"MPP_Off"}));
  EXPECT_TRUE(table_rows(again->pOrientation.get()).empty());
  // A null model gives no lists at all, whereas a model that lacks the sections gives lists that
  // are empty.
  EXPECT_EQ(BuildMediaTypeLists(plain.r(), nullptr), nullptr);
}

// Section and keyword are compared in any case but as whole names: the item portrait with the text
// second is not taken for MediaTypeList_Portrait.
TEST(MediaLists, ListTexts) {
  Model m(ModelImage().text_section("MediaTypeList_Orient",
                                    {{"MediaTypeList_Portrait", "Portrait"}, {"Empty", ""}, {"portrait", "second"}}));
  EXPECT_EQ(GetMediaListText(m.r(), "mediatypelist_orient", "MEDIATYPELIST_PORTRAIT"), u"Portrait");
  // An item with an empty text gives the same answer as a missing item, so a caller needs just one
  // test before adding a row.
  EXPECT_EQ(GetMediaListText(m.r(), "MediaTypeList_Orient", "Empty"), std::nullopt);
  EXPECT_EQ(GetMediaListText(m.r(), "MediaTypeList_Orient", "Missing"), std::nullopt);
  // The keyword exists in the orientation section, but the search does not go beyond the section
  // that was asked for.
  EXPECT_EQ(GetMediaListText(m.r(), "MediaTypeList_Size", "MediaTypeList_Portrait"), std::nullopt);
}

}  // namespace
