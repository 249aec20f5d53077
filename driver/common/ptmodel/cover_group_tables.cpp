// The Cover Page group: front and back covers, transparency interleaves and
// separator pages.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/group_table_source.h>

#include <iterator>

namespace tc = table_checks;

// A row with kFeatureRowValue opens a feature, and the rows after it, up to the next such row, are
// its options; the empty row ends the table. Keywords such as OFF and TRAY1 recur under several
// features, so an option is identified only within its block. The third column differs in each
// filled row. The 13 features have 54 options, which with the end row makes 68. The numbers beside
// the feature rows are array indexes, and adding an option shifts those after it.
constexpr OptionMapRow CoverOptionMap[] = {
    {"JobZQdmFrontCover", kFeatureRowValue, "UseFrontCover"},  // 0
    {"OFF", 0, "FrontCoverOFF"},
    {"ON", 1, "FrontCoverON"},
    {"JobZQdmFrontCoverMode", kFeatureRowValue, "FrontCover"},  // 3
    {"Blank", 1, "Blank_FCover"},
    {"PrintSimplex", 2, "Print_S_FCover"},
    {"PrintDuplex", 3, "Print_D_FCover"},
    {"Blank", 4, "Blank_FCover_PJL"},
    {"Print", 5, "Print_FCover_PJL"},
    {"JobZQdmFrontCoverTray", kFeatureRowValue, "FCoverTray"},  // 9
    {"AutoSelect", tray_bin("InTrayAuto"), "FCover_Auto"},
    {"TRAY1", tray_bin("InTray1"), "FCover_Tray1"},
    {"TRAY2", tray_bin("InTray2"), "FCover_Tray2"},
    {"TRAY3", tray_bin("InTray3"), "FCover_Tray3"},
    {"TRAY4", tray_bin("InTray4"), "FCover_Tray4"},
    {"TRAY5", tray_bin("InTray5"), "FCover_Tray5"},
    {"LCT", tray_bin("InTrayLCT"), "FCover_LCT"},
    {"Manual", tray_bin("InTrayManual"), "FCover_Manual"},
    {"JobZQdmBackCover", kFeatureRowValue, "UseBackCover"},  // 18
    {"OFF", 0, "BackCoverOFF"},
    {"ON", 1, "BackCoverON"},
    {"JobZQdmBackCoverMode", kFeatureRowValue, "BackCover"},  // 21
    {"Blank", 1, "Blank_BCover"},
    {"PrintSimplex", 2, "Print_S_BCover"},
    {"PrintDuplex", 3, "Print_D_BCover"},
    {"Blank", 4, "Blank_BCover_PJL"},
    {"Print", 5, "Print_BCover_PJL"},
    {"JobZQdmBackCoverTray", kFeatureRowValue, "BCoverTray"},  // 27
    {"AutoSelect", tray_bin("InTrayAuto"), "BCover_Auto"},
    {"TRAY1", tray_bin("InTray1"), "BCover_Tray1"},
    {"TRAY2", tray_bin("InTray2"), "BCover_Tray2"},
    {"TRAY3", tray_bin("InTray3"), "BCover_Tray3"},
    {"TRAY4", tray_bin("InTray4"), "BCover_Tray4"},
    {"TRAY5", tray_bin("InTray5"), "BCover_Tray5"},
    {"LCT", tray_bin("InTrayLCT"), "BCover_LCT"},
    {"Manual", tray_bin("InTrayManual"), "BCover_Manual"},
    {"JobZQdmOHPInterleave", kFeatureRowValue, "UseOHP_Interleave"},  // 36
    {"OFF", 0, "OHP_InterleaveOFF"},
    {"ON", 1, "OHP_InterleaveON"},
    {"JobZQdmOHPInterleaveType", kFeatureRowValue, "OHP_Interleave"},  // 39
    {"Blank", 1, "Blank_OHPInt"},
    {"Print", 2, "Duplicate_OHPInt"},
    {"JobZQdmOHPInterleaveTray", kFeatureRowValue, "OHPIntTray"},  // 42
    {"TRAY1", tray_bin("InTray1"), "OHPInt_Tray1"},
    {"TRAY2", tray_bin("InTray2"), "OHPInt_Tray2"},
    {"TRAY3", tray_bin("InTray3"), "OHPInt_Tray3"},
    {"TRAY4", tray_bin("InTray4"), "OHPInt_Tray4"},
    {"TRAY5", tray_bin("InTray5"), "OHPInt_Tray5"},
    {"LCT", tray_bin("InTrayLCT"), "OHPInt_LCT"},
    {"Manual", tray_bin("InTrayManual"), "OHPInt_Manual"},
    {"JobZQdmSeparatePage", kFeatureRowValue, "UseSeparatePage"},  // 50
    {"OFF", 0, "SeparatePageOFF"},
    {"ON", 1, "SeparatePageON"},
    {"JobZQdmSeparatePageType", kFeatureRowValue, "SeparatePage"},  // 53
    {"JobHeader", 1, "HeaderEachJob"},
    {"CopyHeader", 2, "HeaderEachCopy"},
    {"CopyTrailer", 3, "TrailerEachCopy"},
    {"JobZQdmSeparatePageTray", kFeatureRowValue, "SeparatePageTray"},  // 57
    {"AutoSelect", tray_bin("InTrayAuto"), "SPage_Auto"},
    {"TRAY1", tray_bin("InTray1"), "SPage_Tray1"},
    {"TRAY2", tray_bin("InTray2"), "SPage_Tray2"},
    {"TRAY3", tray_bin("InTray3"), "SPage_Tray3"},
    {"TRAY4", tray_bin("InTray4"), "SPage_Tray4"},
    {"TRAY5", tray_bin("InTray5"), "SPage_Tray5"},
    {"LCT", tray_bin("InTrayLCT"), "SPage_LCT"},
    {"Manual", tray_bin("InTrayManual"), "SPage_Manual"},
    {"JobZQdmSeparatePageAppliedPaperSize", kFeatureRowValue, "XPS_SeparatePagePaperSize"},  // 66
    {},  // 67
};

// The features stand in the same order as in the map, and the last column is the length of each
// option block: 8 for a cover tray, 7 for the transparency interleave's tray. Adding or removing
// an option there means changing the count here. The separator's applied paper size has no options
// and is marked kFieldComputed, so its count is 0.
constexpr FeatureListRow CoverFeatureList[] = {
    {"JobZQdmFrontCover", kFieldInRecord, 2},
    {"JobZQdmFrontCoverMode", kFieldInRecord, 5},
    {"JobZQdmFrontCoverTray", kFieldInRecord, 8},
    {"JobZQdmBackCover", kFieldInRecord, 2},
    {"JobZQdmBackCoverMode", kFieldInRecord, 5},
    {"JobZQdmBackCoverTray", kFieldInRecord, 8},
    {"JobZQdmOHPInterleave", kFieldInRecord, 2},
    {"JobZQdmOHPInterleaveType", kFieldInRecord, 2},
    {"JobZQdmOHPInterleaveTray", kFieldInRecord, 7},
    {"JobZQdmSeparatePage", kFieldInRecord, 2},
    {"JobZQdmSeparatePageType", kFieldInRecord, 3},
    {"JobZQdmSeparatePageTray", kFieldInRecord, 8},
    {"JobZQdmSeparatePageAppliedPaperSize", kFieldComputed, 0},
    {},
};

// Links each feature kept in the record to the member that holds its value; the separator's three
// lie in the nested CoverPrinter. The computed paper size has no row. The end row is spelled out
// with -1 here, unlike the other tables' empty rows.
constexpr FieldLayoutRow CoverFieldRows[] = {
    PT_FIELD("JobZQdmFrontCover", bFrontCover),
    PT_FIELD("JobZQdmFrontCoverMode", nFrontCoverMode),
    PT_FIELD("JobZQdmFrontCoverTray", nFrontCoverTray),
    PT_FIELD("JobZQdmBackCover", bBackCover),
    PT_FIELD("JobZQdmBackCoverMode", nBackCoverMode),
    PT_FIELD("JobZQdmBackCoverTray", nBackCoverTray),
    PT_FIELD("JobZQdmOHPInterleave", bOHP),
    PT_FIELD("JobZQdmOHPInterleaveType", nOHPMode),
    PT_FIELD("JobZQdmOHPInterleaveTray", nOHPTray),
    PT_FIELD("JobZQdmSeparatePage", CoverPrinter.bSeparator),
    PT_FIELD("JobZQdmSeparatePageType", CoverPrinter.nSeparatorMode),
    PT_FIELD("JobZQdmSeparatePageTray", CoverPrinter.nSeparatorTray),
    {nullptr, -1, -1},
};

// The group defines no parameters, but an array needs an element, so the end row stands alone.
constexpr ParameterDefRow CoverParameterDefs[] = {
    {},
};

// The shape the registration relies on; a padded or cut table fails here.
static_assert(std::size(CoverOptionMap) == 68 && tc::map_well_formed(CoverOptionMap));
static_assert(tc::feature_rows(CoverOptionMap) == 13);
// The two mode features are named as exceptions because each lists "Blank" twice; other blocks get
// no such allowance.
static_assert(tc::blocks_unique(CoverOptionMap, {"JobZQdmFrontCoverMode", "JobZQdmBackCoverMode"}));
static_assert(std::size(CoverFeatureList) == 14 && tc::feature_list_well_formed(CoverFeatureList));
// Twelve fields and the end row. That this equals the number of features is a coincidence, as the
// computed feature has no field.
static_assert(std::size(CoverFieldRows) == 13 && tc::fields_well_formed(CoverFieldRows));
// The table has one row, so this also pins kParameterDefTexts at 10.
static_assert(std::size(CoverParameterDefs) * kParameterDefTexts == 10);
static_assert(tc::parameters_well_formed(CoverParameterDefs));
static_assert(tc::features_match_map(CoverFeatureList, CoverOptionMap));
static_assert(tc::fields_match_features(CoverFieldRows, CoverFeatureList));
static_assert(tc::parameters_match_features(CoverParameterDefs, CoverFeatureList));
// Takes all four tables because a field's width is in one and the values it must hold are in
// others.
static_assert(tc::field_widths_fit(CoverFieldRows, CoverFeatureList, CoverOptionMap, CoverParameterDefs));
static_assert(tc::parameters_of_kind(CoverFeatureList, -4) == 0);  // no decimal parameter

// Feature rows where the table places them.
static_assert(tc::feature_row_at(CoverOptionMap, 0, "JobZQdmFrontCover", "UseFrontCover"));
// Each position is the previous one plus the feature row and its options: 0 + 1 + 2 = 3 here, then
// 3 + 1 + 5 = 9 for the tray.
static_assert(tc::feature_row_at(CoverOptionMap, 3, "JobZQdmFrontCoverMode", "FrontCover"));
static_assert(tc::feature_row_at(CoverOptionMap, 9, "JobZQdmFrontCoverTray", "FCoverTray"));
static_assert(tc::feature_row_at(CoverOptionMap, 18, "JobZQdmBackCover", "UseBackCover"));
static_assert(tc::feature_row_at(CoverOptionMap, 21, "JobZQdmBackCoverMode", "BackCover"));
static_assert(tc::feature_row_at(CoverOptionMap, 27, "JobZQdmBackCoverTray", "BCoverTray"));
static_assert(tc::feature_row_at(CoverOptionMap, 36, "JobZQdmOHPInterleave", "UseOHP_Interleave"));
static_assert(tc::feature_row_at(CoverOptionMap, 39, "JobZQdmOHPInterleaveType", "OHP_Interleave"));
static_assert(tc::feature_row_at(CoverOptionMap, 42, "JobZQdmOHPInterleaveTray", "OHPIntTray"));
static_assert(tc::feature_row_at(CoverOptionMap, 50, "JobZQdmSeparatePage", "UseSeparatePage"));
static_assert(tc::feature_row_at(CoverOptionMap, 53, "JobZQdmSeparatePageType", "SeparatePage"));
static_assert(tc::feature_row_at(CoverOptionMap, 57, "JobZQdmSeparatePageTray", "SeparatePageTray"));
static_assert(tc::feature_row_at(CoverOptionMap, 66, "JobZQdmSeparatePageAppliedPaperSize",
                                 "XPS_SeparatePagePaperSize"));

// Tray rows carry the compiled-in bin numbers. "AutoSelect" takes the
// automatic tray's number, not the "same as the body" record that carries the
// cover and separator keywords in the built-in table; the transparency
// interleave offers no automatic tray.
constexpr bool tray_rows_take_compiled_bins(const char* feature) {
  // Pairs an option keyword with the tray record whose number it must carry. A new tray keyword in
  // the map needs a pair here too, or the check fails.
  constexpr std::pair<const char*, std::string_view> kRecords[] = {
      {"AutoSelect", "InTrayAuto"}, {"TRAY1", "InTray1"}, {"TRAY2", "InTray2"},  {"TRAY3", "InTray3"},
      {"TRAY4", "InTray4"},         {"TRAY5", "InTray5"}, {"LCT", "InTrayLCT"}, {"Manual", "InTrayManual"},
  };
  auto block = tc::block_of(CoverOptionMap, feature);
  // Without this a misspelt feature name would skip the loop and pass.
  if (block.empty()) return false;
  for (const auto& row : block) {
    // Stays false both for a keyword that has no pair and for one whose number differs, so either
    // fails the feature. The search runs on after a match, which changes nothing because the
    // keywords in kRecords are distinct.
    bool found = false;
    for (auto [option, record] : kRecords)
      if (tc::same(option, row.pszName)) found = row.nValue == compiled_in_tray_id(record);
    if (!found) return false;
  }
  return true;
}
static_assert(tray_rows_take_compiled_bins("JobZQdmFrontCoverTray"));
static_assert(tray_rows_take_compiled_bins("JobZQdmBackCoverTray"));
static_assert(tray_rows_take_compiled_bins("JobZQdmOHPInterleaveTray"));
static_assert(tray_rows_take_compiled_bins("JobZQdmSeparatePageTray"));
// Ties the automatic tray to a literal number. The comparison above would still hold if tray_bin
// and compiled_in_tray_id changed together; this line would not. Both cover trays use the same
// tray_bin call and so carry 7 as well.
static_assert(tc::option_value(CoverOptionMap, "JobZQdmSeparatePageTray", "AutoSelect") == 7);
// Seven options, which is why this feature's count in CoverFeatureList is 7 and not 8.
static_assert(tc::options_are(CoverOptionMap, "JobZQdmOHPInterleaveTray",
                              {"TRAY1", "TRAY2", "TRAY3", "TRAY4", "TRAY5", "LCT", "Manual"}));

// The cover modes name "Blank" twice: the driver's blank cover (1) and the
// printer's (4).
static_assert(tc::options_with_value(CoverOptionMap, "JobZQdmFrontCoverMode", 4, {"Blank"}) &&
              tc::options_named(CoverOptionMap, "JobZQdmFrontCoverMode", "Blank") == 2);
// The keyword alone therefore cannot pick a mode; the value or the third column has to decide. For
// the back cover, 1 goes with Blank_BCover and 4 with Blank_BCover_PJL.
static_assert(tc::options_with_value(CoverOptionMap, "JobZQdmBackCoverMode", 4, {"Blank"}) &&
              tc::options_named(CoverOptionMap, "JobZQdmBackCoverMode", "Blank") == 2);
