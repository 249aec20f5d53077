/*
 * Builds small model data files and checks the option tables that BuildModelInfo makes from their
 * sections. ModelImage lays out the sections, ModelFile writes the image to a temporary directory
 * and opens a reader on it, and build() turns that into a ModelInfo whose tables the tests walk. A
 * table is an array of rows with a common head, closed by a row with an empty keyword. Later tests
 * ask for the default entry of a section, which is matched against such a table, and look at the
 * built-in binding positions.
 */
#include "settings/model_image.h"
#include "support/temp_root.h"

#include <common/tables/model_info.h>
#include <common/tables/option_tables.h>
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using settings_test::ModelImage;
using settings_test::OptionDef;
using settings_test::ResolutionDef;
using settings_test::ShortDef;
using settings_test::TrayDef;
using testing_support::TempRoot;

// A model data file on disk and its reader, for one test.
class ModelFile {
 public:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed open
  // is recorded with EXPECT and its message, and reader_ stays empty. reader() may be used only
  // when the open succeeded.
  explicit ModelFile(const ModelImage& image) : root_(false) {
    const auto path = image.write(root_.path());
    auto reader = VPD_OpenFile(platform::to_utf16(path.string()));
    EXPECT_TRUE(reader) << (reader ? "" : reader.error().message);
    if (reader) reader_ = std::move(*reader);
  }
  const VpdReader& reader() const { return *reader_.get(); }
  std::unique_ptr<ModelInfo> build(ModelInfoVariant variant = ModelInfoVariant::UiProc) const {
    return BuildModelInfo(reader(), {variant, 1});
  }

 private:
  // Members are destroyed in reverse order, so the reader goes before the directory that holds its
  // file; keep root_ first.
  TempRoot root_;
  UniqueVpdReader reader_;
};

std::u16string display_of(const char16_t* field, size_t n) {
  return std::u16string(platform::from_fixed(std::span<const char16_t>(field, n)));
}

// The values are not the positions of the entries, so a row numbered by position would be caught.
// The last entry has an empty text.
std::vector<OptionDef> three_options() {
  return {{"TrayMain", u"Main Tray", 257, "MAIN"},
          {"TrayShift", u"Shift Tray", 258, "SHIFT"},
          {"TrayBooklet", u"Booklet Tray", 263, ""}};
}

TEST(OptionTables, GenericTableCopiesEveryEntry) {
  ModelFile file(ModelImage().option_section("OutputTray", three_options(), 1));
  auto info = file.build();
  ASSERT_NE(info->pOutputTray, nullptr);
  auto rows = table_rows(info->pOutputTray.get());
  ASSERT_EQ(rows.size(), 3u);
  const auto& shift = rows[1];
  EXPECT_EQ(shift.head.cbSize, 272u);
  EXPECT_STREQ(shift.head.szKeyword, "TrayShift");
  EXPECT_EQ(display_of(shift.szDisplay, 48), u"Shift Tray");
  EXPECT_EQ(shift.head.nValue, 258);
  EXPECT_EQ(shift.head.dwFlags, 0u);
  EXPECT_EQ(shift.head.wIconId, 32515);
  EXPECT_STREQ(shift.szText, "SHIFT");
  // The end row is all zero.
  const auto* end = reinterpret_cast<const unsigned char*>(&info->pOutputTray[3]);
  EXPECT_TRUE(std::all_of(end, end + sizeof(OptionWideTextItem), [](unsigned char b) { return b == 0; }));
  // The lookup ignores case but needs the whole keyword: a prefix such as TrayBook finds nothing.
  EXPECT_EQ(find_option_row(info->pOutputTray.get(), "traybooklet"), &info->pOutputTray[2]);
  EXPECT_EQ(find_option_row(info->pOutputTray.get(), "TrayBook"), nullptr);
}

TEST(OptionTables, OneUnreadableEntryGivesNoTableAndANote) {
  // The middle one of three entries names a keyword far past the end of the file.
  auto bytes = ModelImage().option_section("OutputTray", three_options(), 1).bytes();
  {
    // This first reader only serves to locate the middle entry, index 1 counting from 0. The
    // damage goes into bytes, which is then opened again as a new image.
    auto image = VPD_OpenImage(bytes);
    ASSERT_TRUE(image);
    auto section = vpd_find_section(*image->get(), "OutputTray");
    ASSERT_TRUE(section && *section);
    auto entry = vpd_item_offset(*image->get(), **section, 1);
    ASSERT_TRUE(entry);
    const uint32_t far = 0x7FFFFFF0;
    std::memcpy(bytes.data() + *entry + offsetof(VpdOptionEntry, dwKeyword), &far, 4);
  }
  auto reader = VPD_OpenImage(std::move(bytes));
  ASSERT_TRUE(reader);
  auto info = BuildModelInfo(*reader->get(), {ModelInfoVariant::UiProc, 1});
  // The build itself still succeeds: a damaged section costs its own table, not the whole model.
  ASSERT_NE(info, nullptr);
  // No table with a hole in it: none at all, and the reason noted.
  EXPECT_EQ(info->pOutputTray, nullptr);
  ASSERT_EQ(info->damaged_sections.size(), 1u);
  const std::string& note = info->damaged_sections[0].message;
  EXPECT_NE(note.find("OutputTray"), std::string::npos) << note;
  EXPECT_NE(note.find("entry 1"), std::string::npos) << note;
  EXPECT_EQ(info->damaged_sections[0].code, HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
}

TEST(OptionTables, EachSectionHasItsRowKindAndIcon) {
  // row_bytes is both the cbSize the first row must report and the stride to the next one. Two
  // sections, Combination and Folding, get icon 0; the others get 32515.
  const struct {
    const char* section;
    size_t row_bytes;
    uint16_t icon;
  } kinds[] = {
      {"OutputTray", 272, 32515},       {"MediaWeight", 240, 32515},      {"MediaColor", 240, 32515},
      {"Combination", 240, 0},          {"Folding", 272, 0},              {"HolePunch", 288, 32515},
      {"OutputOrder", 240, 32515},      {"PerPageListPrintType", 240, 32515}, {"MediaPrePunched", 240, 32515},
      {"Staple", 288, 32515},           {"PerPageListStaple", 240, 32515}, {"OutputMethod", 272, 32515},
      {"OvlForm_Location", 272, 32515}, {"Prof_Location", 272, 32515},   {"OHP_Interleave", 272, 32515},
      {"PaperArrangement", 272, 32515}, {"DoubleSides", 144, 32515},
  };
  ModelImage image;
  for (const auto& k : kinds) image.option_section(k.section, three_options());
  ModelFile file(image);
  auto info = file.build();
  // The head every row kind shares, read through cbSize as other code walks it.
  auto head_of = [](const auto& table) -> const OptionHead* { return table ? &table[0].head : nullptr; };
  // The tables have different row types, so each is reduced to a pointer to the head of its first
  // row. A section added to kinds needs a branch here as well, or the null result fails the test.
  auto head = [&](const char* section) -> const OptionHead* {
    const std::string s = section;
    if (s == "OutputTray") return head_of(info->pOutputTray);
    if (s == "MediaWeight") return head_of(info->pMediaWeight);
    if (s == "MediaColor") return head_of(info->pMediaColor);
    if (s == "Combination") return head_of(info->pCombination);
    if (s == "Folding") return head_of(info->pFolding);
    if (s == "HolePunch") return head_of(info->pHolePunch);
    if (s == "OutputOrder") return head_of(info->pOutputOrder);
    if (s == "PerPageListPrintType") return head_of(info->pPerPageListPrintType);
    if (s == "MediaPrePunched") return head_of(info->pMediaPrePunched);
    if (s == "Staple") return head_of(info->pStaple);
    if (s == "PerPageListStaple") return head_of(info->pPerPageListStaple);
    if (s == "OutputMethod") return head_of(info->pOutputMethod);
    if (s == "OvlForm_Location") return head_of(info->pOvlForm_Location);
    if (s == "Prof_Location") return head_of(info->pProf_Location);
    if (s == "OHP_Interleave") return head_of(info->pOHP_Interleave);
    if (s == "PaperArrangement") return head_of(info->pPaperArrangement);
    if (s == "DoubleSides") return head_of(info->pDoubleSides);
    return nullptr;
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.section);
    const OptionHead* first = head(k.section);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cbSize, k.row_bytes);
    EXPECT_EQ(first->wIconId, k.icon);
    // Step through the rows by their size, to the end row.
    const auto* at = reinterpret_cast<const unsigned char*>(first);
    std::vector<std::string> keywords;
    for (;;) {
      const auto* row = reinterpret_cast<const OptionHead*>(at);
      // The keyword is the end mark, since some tables keep their cbSize in the end row.
      if (row->szKeyword[0] == '\0') break;
      keywords.push_back(row->szKeyword);
      at += k.row_bytes;
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"TrayMain", "TrayShift", "TrayBooklet"}));
  }
  EXPECT_TRUE(info->damaged_sections.empty());
  for (const auto& row : table_rows(info->pStaple.get()))
    for (int32_t pos : row.nFinishPos) EXPECT_EQ(pos, 0);
}

// nValue is the row's position: 0, 1, 2. The horizontal resolution 0x104B0 is cut to its low 16
// bits, 0x04B0 = 1200, and 8 colour bits turn into 24 while 1 and 24 are kept.
TEST(OptionTables, ResolutionRowsAreNumberedByPosition) {
  ModelFile file(ModelImage().resolution_section(
      "Resolution", {ResolutionDef{"Reso600", u"600 dpi", 600, 600, 848, 24},
                     ResolutionDef{"Reso1200", u"1200 dpi", 0x104B0, 1200, 1697, 8},
                     ResolutionDef{"Reso600Mono", u"600 dpi (mono)", 600, 600, 848, 1}}));
  auto info = file.build();
  ASSERT_NE(info->pResolution, nullptr);
  auto rows = table_rows(info->pResolution.get());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].head.nValue, 0);
  EXPECT_EQ(rows[1].head.nValue, 1);
  EXPECT_EQ(rows[2].head.nValue, 2);
  EXPECT_EQ(rows[1].nResoH, 1200);  // the low 16 bits
  EXPECT_EQ(rows[1].nResoHV, 1697);
  EXPECT_EQ(rows[0].nColorBits, 24);
  EXPECT_EQ(rows[1].nColorBits, 24);  // 8 bits is no mode of the printer
  EXPECT_EQ(rows[2].nColorBits, 1);
  EXPECT_EQ(display_of(rows[2].szDisplay, 32), u"600 dpi (mono)");
  // Unlike the generic tables, whose end row is all zero, this one keeps cbSize at the end; only
  // the empty keyword marks it.
  EXPECT_EQ(info->pResolution[3].head.cbSize, 120u);
  EXPECT_EQ(info->pResolution[3].head.szKeyword[0], '\0');
}

TEST(OptionTables, CollateAndTabPaperRows) {
  // One 128-byte block holds both collate texts in slots of 64 bytes, each padded with zeros:
  // First starts at 0 and Second at 64.
  std::string texts(128, '\0');
  texts.replace(0, 5, "First");
  texts.replace(64, 6, "Second");
  ModelFile file(ModelImage()
                     .tray_section("Collate", {TrayDef{"CollateOn", u"", 1, 2, texts}})
                     .short_section("TabPaperPaperSize", {ShortDef{"A4Tab", u"A4 Tab", 9, {2225, 2970, 125}}}));
  auto info = file.build();
  ASSERT_NE(info->pCollate, nullptr);
  const CollateItem& collate = info->pCollate[0];
  EXPECT_EQ(collate.head.cbSize, 180u);
  EXPECT_STREQ(collate.head.szKeyword, "CollateOn");
  EXPECT_EQ(collate.head.nValue, 1);
  EXPECT_EQ(collate.nCollateKind, 2);
  EXPECT_STREQ(collate.szCollateText1, "First");
  EXPECT_STREQ(collate.szCollateText2, "Second");
  EXPECT_EQ(info->pCollate[1].head.cbSize, 180u);

  ASSERT_NE(info->pTabPaperPaperSize, nullptr);
  const TabPaperItem& tab = info->pTabPaperPaperSize[0];
  EXPECT_EQ(tab.head.cbSize, 156u);
  EXPECT_EQ(tab.head.nValue, 9);
  EXPECT_EQ(tab.nTabPaperWidth, 2225);
  EXPECT_EQ(tab.nTabPaperLength, 2970);
  EXPECT_EQ(tab.nTabHorzOffset, 125);
  EXPECT_EQ(display_of(tab.szDisplay, 48), u"A4 Tab");
  EXPECT_EQ(info->pTabPaperPaperSize[1].head.cbSize, 156u);
}

TEST(OptionTables, TextItemTablesTakeTheirNumbersFromTheKeyword) {
  ModelImage image;
  image.text_section("NME_Density", {{"NME_Density_Light", "Light"},
                                     {"NME_Density_Normal", "Normal"},
                                     {"NME_Density_Dark", "Dark"},
                                     {"NME_Density_Extra", "Extra"}})
      .text_section("Smoothing_op", {{"Smoothing_Level1", "Level 1"}, {"Smoothing_Level3", "Level 3"},
                                     {"SmoothingAuto", "Auto"}, {"Level12x", "Odd"}})
      .text_section("Thinning_op", {{"Thinning_2", "Thin"}})
      .text_section("BindingEdge_MFP", {{"leftbinding", "Left"}, {"TopBinding", "Top"}, {"SideBinding", "Side"}});
  ModelFile file(image);
  auto info = file.build();
  auto values = [](const OptionItem* table) {
    std::vector<int32_t> v;
    for (const auto& row : table_rows(table)) v.push_back(row.head.nValue);
    return v;
  };
  // Light, Normal and Dark give 1, 2 and 3; a density keyword that is not known falls back to 2,
  // the value of Normal.
  EXPECT_EQ(values(info->pNME_Density.get()), (std::vector<int32_t>{1, 2, 3, 2}));
  // The digit in the keyword gives the level, and a keyword without one gives 0. Level12x gives 2,
  // which is its last digit, and not 12.
  EXPECT_EQ(values(info->pSmoothing_op.get()), (std::vector<int32_t>{1, 3, 0, 2}));
  EXPECT_EQ(values(info->pThinning_op.get()), (std::vector<int32_t>{2}));
  // Matching ignores case, so leftbinding gives 15; TopBinding gives 17 and the unknown
  // SideBinding 0. The numbers agree with builtin_binding_table().
  EXPECT_EQ(values(info->pBindingEdge_MFP.get()), (std::vector<int32_t>{15, 17, 0}));
  EXPECT_EQ(display_of(info->pNME_Density[2].szDisplay, 48), u"Dark");
  EXPECT_EQ(info->pNME_Density[0].head.cbSize, 144u);
  EXPECT_EQ(info->pNME_Density[0].head.wIconId, 32515);

  auto peer = file.build(ModelInfoVariant::Peer);
  // Only the variant differs from the build above: for Peer the binding rows still exist, but
  // their values stay 0.
  EXPECT_EQ(values(peer->pBindingEdge_MFP.get()), (std::vector<int32_t>{0, 0, 0}));
}

// An empty section and an absent one differ: the first gives a table that can be walked and has no
// rows, the second a null pointer.
TEST(OptionTables, EmptySectionGivesOnlyTheEndRow) {
  ModelFile file(ModelImage().option_section("Staple", {}).option_section("MediaWeight", {}));
  auto info = file.build();
  ASSERT_NE(info->pStaple, nullptr);
  EXPECT_TRUE(table_rows(info->pStaple.get()).empty());
  EXPECT_EQ(info->pStaple[0].head.cbSize, 0u);
  EXPECT_EQ(info->pFolding, nullptr);  // absent
}

// There is no result to compare; the test passes when each loader returns without touching the
// null record.
TEST(OptionTables, LoadersLeaveANullRecordAlone) {
  ModelFile file(ModelImage().option_section("Staple", three_options()));
  LoadStaple(file.reader(), nullptr);
  LoadMachineInfo(file.reader(), nullptr);
  LoadBindingEdgeMFP(file.reader(), nullptr, true);
}

// The default entry of a section is looked up in the table the caller passes. A missing section,
// an entry the table lacks or a null table gives false and leaves the outputs as they were, so
// callers can set their fallback beforehand.
TEST(SectionDefaults, DefaultOptionOfAFeature) {
  const std::vector<OptionDef> sides = {{"OneSided", u"1-Sided Printing", 1, ""},
                                         {"TwoSided", u"2-Sided Printing (long edge binding, portrait pages)", 2, ""},
                                         {"Booklet", u"Booklet", 300, ""}};
  // The last argument of option_section is the index of the default entry: 1 is TwoSided with
  // value 2, 2 is Booklet with value 300.
  ModelFile file(ModelImage()
                     .option_section("DoubleSides", sides, 1)
                     .option_section("BookletDefault", sides, 2)
                     .option_section("StrangeDefault", {{"NotInTheTable", u"", 5, ""}}, 0)
                     .range_section("Copies", 1, 9999, 3));
  auto info = file.build();
  const OptionItem* table = info->pDoubleSides.get();

  int8_t byte = -1;
  EXPECT_TRUE(GetSectionDefaultValue(file.reader(), "doublesides", table, byte));
  EXPECT_EQ(byte, 2);
  EXPECT_TRUE(GetSectionDefaultValue(file.reader(), "BookletDefault", table, byte));
  // 300 is 0x12C, and an int8_t keeps only 0x2C = 44; the int16_t form below returns the full 300.
  EXPECT_EQ(byte, 44);  // the low byte of 300
  // Reset, so that the check after the three failing calls proves that none of them wrote to it.
  byte = -1;
  EXPECT_FALSE(GetSectionDefaultValue(file.reader(), "NoSection", table, byte));
  EXPECT_FALSE(GetSectionDefaultValue(file.reader(), "StrangeDefault", table, byte));
  EXPECT_FALSE(GetSectionDefaultValue(file.reader(), "DoubleSides", nullptr, byte));
  EXPECT_EQ(byte, -1);

  int16_t value = -1;
  std::u16string name = u"unchanged";
  EXPECT_TRUE(GetSectionDefaultOption(file.reader(), "DoubleSides", table, value, &name));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(name, u"2-Sided Printing (long edge binding, por");  // 40 characters
  EXPECT_EQ(name.size(), 40u);
  EXPECT_TRUE(GetSectionDefaultOption(file.reader(), "BookletDefault", table, value, nullptr));
  EXPECT_EQ(value, 300);
  value = -1;
  name = u"unchanged";
  EXPECT_FALSE(GetSectionDefaultOption(file.reader(), "StrangeDefault", table, value, &name));
  EXPECT_EQ(value, -1);
  EXPECT_EQ(name, u"unchanged");

  int32_t copies = -1;
  EXPECT_TRUE(GetSectionDefaultRange(file.reader(), "Copies", copies));
  EXPECT_EQ(copies, 3);
  copies = -1;
  EXPECT_FALSE(GetSectionDefaultRange(file.reader(), "Zoom", copies));
  EXPECT_EQ(copies, -1);
}

TEST(BuiltinBindingTable, HoldsTheFourPositions) {
  auto rows = builtin_binding_table();
  ASSERT_EQ(rows.size(), 4u);
  const char* keywords[] = {"AutoBinding", "LeftBinding", "RightBinding", "TopBinding"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_STREQ(rows[i].head.szKeyword, keywords[i]);
    // The rows are numbered on from 14: AutoBinding 14, LeftBinding 15, RightBinding 16,
    // TopBinding 17.
    EXPECT_EQ(rows[i].head.nValue, static_cast<int32_t>(14 + i));
  }
}

}  // namespace
