// The Finishing group: staples, punches, output trays, folding, combination
// and perfect binding.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/group_table_source.h>

#include <iterator>

namespace tc = table_checks;

// Describes the finishing settings in four tables joined by feature name. An option feature leads
// from FinishingFeatureList to its block of rows here, which pair each option name and value with
// a keyword, and to the layout row of the record member that stores the value. A numeric feature
// has no block and takes its limits from FinishingParameterDefs instead. The assertions tie the
// tables together during the build, so one added option means changing its count, the map size and
// each later row position in the same edit. OFF and ON recur in many blocks, so an option name has
// meaning only within its feature.
constexpr OptionMapRow FinishingOptionMap[] = {
    {"PageZQdmStaple", kFeatureRowValue, "Staple"},  // 0
    {"OFF", 0, "StapleOFF"},
    {"ON", 1, "StapleON"},
    {"PageZQdmStapleType", kFeatureRowValue, "Staple"},  // 3
    {"1StapleLeftTop", 3, "OneStapleLeftTop"},
    {"1StapleRightTop", 4, "OneStapleRightTop"},
    {"2StaplesLeft", 5, "TwoStaplesLeft"},
    {"2StaplesRight", 6, "TwoStaplesRight"},
    {"2StaplesTop", 7, "TwoStaplesTop"},
    {"2StaplesCenter", 8, "TwoStaplesCenter"},
    {"PageZQdmHolePunch", kFeatureRowValue, "HolePunch"},  // 10
    {"OFF", 0, "HolePunchOFF"},
    {"ON", 1, "HolePunchON"},
    {"PageZQdmHolePunchType", kFeatureRowValue, "HolePunch"},  // 13
    {"2Holes", 1, "TwoHoles"},
    {"3Holes", 2, "ThreeHoles"},
    {"4Holes", 3, "FourHoles"},
    {"2HolesLeft", 4, "TwoHolesLeft"},
    {"2HolesRight", 5, "TwoHolesRight"},
    {"2HolesTop", 6, "TwoHolesTop"},
    {"3HolesLeft", 7, "ThreeHolesLeft"},
    {"3HolesRight", 8, "ThreeHolesRight"},
    {"3HolesTop", 9, "ThreeHolesTop"},
    {"4HolesLeft", 10, "FourHolesLeft"},
    {"4HolesRight", 11, "FourHolesRight"},
    {"4HolesTop", 12, "FourHolesTop"},
    {"PageZQdmOutputTray", kFeatureRowValue, "OutputTray"},  // 26
    {"Default", 257, "OutTrayDefault"},
    {"MainTray", 258, "OutTrayMainTray"},
    {"SubTray", 271, "OutTraySubTray"},
    {"MFolderMainTray", 259, "MFolderMainTray"},
    {"MFolderSubTray", 260, "MFolderSubTray"},
    {"StackerAuto", 261, "StackerAuto"},
    {"Stacker1Main", 262, "StackerOneMain"},
    {"Stacker1Sub", 263, "StackerOneSub"},
    {"Stacker2Main", 264, "StackerTwoMain"},
    {"Stacker2Sub", 265, "StackerTwoSub"},
    {"SaddleSubTray", 266, "SaddleSubTray"},
    {"SaddleStitcher", 267, "SaddleStitcher"},
    {"SaddleMLeter", 268, "SaddleMLeter"},
    {"StaplerMainTray", 269, "StaplerMainTray"},
    {"StaplerSubTray", 270, "StaplerSubTray"},
    {"JobZQdmOutputOrder", kFeatureRowValue, "OutputOrder"},  // 42
    {"FaceDown1toN", 0, "FaceDownOneN"},
    {"FaceDownNto1", 1, "FaceDownNOne"},
    {"FaceUpNto1", 2, "FaceUpNOne"},
    {"FaceUp1toN", 3, "FaceUpOneN"},
    {"PageZQdmCenterStaple", kFeatureRowValue, "CenterStaple"},  // 47
    {"OFF", 0, "CenterStapleOFF"},
    {"ON", 1, "CenterStapleON"},
    {"PageZQdmCenterErase", kFeatureRowValue, "CenterErase"},  // 50
    {"OFF", 0, "CenterEraseOFF"},
    {"ON", 1, "CenterEraseON"},
    {"PageZQdmFolding", kFeatureRowValue, "Folding"},  // 53
    {"OFF", 0, "FoldingOFF"},
    {"ON", 1, "FoldingON"},
    {"PageZQdmFoldingType", kFeatureRowValue, "Folding"},  // 56
    {"HalfFoldIn", 3, "HalfFoldIn"},
    {"HalfFoldOut", 4, "HalfFoldOut"},
    {"Z_Fold1", 1, "Z_Fold1"},
    {"Z_Fold2", 2, "Z_Fold2"},
    {"LetterFoldIn", 5, "LetterFoldIn"},
    {"LetterFoldOut", 6, "LetterFoldOut"},
    {"ZigzagFoldIn", 7, "ZigzagFoldIn"},
    {"ZigzagFoldOut", 8, "ZigzagFoldOut"},
    {"DParallelFoldIn", 9, "DParallelFoldIn"},
    {"DParallelFoldOut", 10, "DParallelFoldOut"},
    {"GateFoldIn", 11, "GateFoldIn"},
    {"GateFoldOut", 12, "GateFoldOut"},
    {"MLetterFoldIn", 13, "MLetterFoldIn"},
    {"MLetterFoldOut", 14, "MLetterFoldOut"},
    {"MHalfFold", 15, "MHalfFold"},
    {"PageZQdmTrim", kFeatureRowValue, "Trim"},  // 72
    {"OFF", 0, "TrimOFF"},
    {"ON", 1, "TrimON"},
    {"JobZQdmCombination", kFeatureRowValue, "Combination"},  // 75
    {"OFF", 0, "CombinationOFF"},
    {"ON", 1, "CombinationON"},
    {"JobZQdmCombinationType", kFeatureRowValue, "Combination"},  // 78
    {"2In1", 1, "TwoInOne"},
    {"2Repeat", 2, "TwoRepeat"},
    {"2RepeatRL", 3, "TwoRepeatR_L"},
    {"2RepeatRR", 4, "TwoRepeatR_R"},
    {"2RepeatRU", 5, "TwoRepeatR_U"},
    {"2RepeatRD", 6, "TwoRepeatR_D"},
    {"JobZQdmDivideOutput", kFeatureRowValue, "DivideOutput"},  // 85
    {"OFF", 0, "DivideOutputOFF"},
    {"ON", 1, "DivideOutputON"},
    {"JobZQdmPileMode", kFeatureRowValue, "PileMode"},  // 88
    {"OFF", 0, "PileModeOFF"},
    {"ON", 1, "PileModeON"},
    {"JobZQdmTandem", kFeatureRowValue, "Tandem"},  // 91
    {"OFF", 0, "TandemOFF"},
    {"ON", 1, "TandemON"},
    {"PageZQdmPaperArrangement", kFeatureRowValue, "PaperArrangement"},  // 94
    {"PrioritizeArranging", 0, "PrioritizeArranging"},
    {"PrioritizeProductivity", 1, "PrioritizeProductivity"},
    {"JobZQdmPerfectBinding", kFeatureRowValue, "PerfectBinding"},  // 97
    {"OFF", 0, "PerfectBindingOFF"},
    {"ON", 1, "PerfectBindingON"},
    {"JobZQdmPerfectBindingCoverMode", kFeatureRowValue, "PBCoverMode"},  // 100
    {"Blank", 1, "Cover_Blank"},
    {"Print_1", 2, "Cover_Print_1"},
    {"Print_2", 3, "Cover_Print_2"},
    {"Print_3", 4, "Cover_Print_3"},
    {"JobZQdmPerfectBindingCoverTray", kFeatureRowValue, "PBCoverTray"},  // 105
    {"TRAY1", 1, "Cover_Tray_1"},
    {"TRAY2", 2, "Cover_Tray_2"},
    {"TRAY3", 3, "Cover_Tray_3"},
    {"TRAY4", 4, "Cover_Tray_4"},
    {"TRAY5", 5, "Cover_Tray_5"},
    {"PITRAY1", 9, "Cover_Tray_PI1"},
    {"PITRAY2", 10, "Cover_Tray_PI2"},
    {"PBTRAY", 14, "Cover_Tray_PB"},
    {"JobZQdmPerfectBindingCoverDuplex", kFeatureRowValue, "PBCoverDuplex"},  // 114
    {"OFF", 0, "PBCoverDuplexOFF"},
    {"ON", 1, "PBCoverDuplexON"},
    {"JobZQdmPerfectBindingCoverTriming", kFeatureRowValue, "PBCoverTriming"},  // 117
    {"OFF", 0, "PBCoverTrimingOFF"},
    {"ON", 1, "PBCoverTrimingON"},
    {},  // 120
};

// The third column is the kind. Zero or more is the number of option rows in the feature's block,
// such as 15 for PageZQdmOutputTray, whose options fill rows 27 to 41. The value -7 marks an
// integer parameter, which has no block and is bounded by FinishingParameterDefs. All 24 named
// rows are marked as kept in the record, so each needs a layout row as well.
constexpr FeatureListRow FinishingFeatureList[] = {
    {"PageZQdmStaple", kFieldInRecord, 2},
    {"PageZQdmStapleType", kFieldInRecord, 6},
    {"PageZQdmHolePunch", kFieldInRecord, 2},
    {"PageZQdmHolePunchType", kFieldInRecord, 12},
    {"PageZQdmOutputTray", kFieldInRecord, 15},
    {"JobZQdmOutputOrder", kFieldInRecord, 4},
    {"PageZQdmCenterStaple", kFieldInRecord, 2},
    {"PageZQdmCenterErase", kFieldInRecord, 2},
    {"PageZQdmFolding", kFieldInRecord, 2},
    {"PageZQdmFoldingType", kFieldInRecord, 15},
    {"PageZQdmTrim", kFieldInRecord, 2},
    {"JobZQdmCombination", kFieldInRecord, 2},
    {"JobZQdmCombinationType", kFieldInRecord, 6},
    {"JobZQdmDivideOutput", kFieldInRecord, 2},
    {"PageZQdmDivideOutputRange", kFieldInRecord, -7},
    {"JobZQdmPileMode", kFieldInRecord, 2},
    {"JobZQdmTandem", kFieldInRecord, 2},
    {"PageZQdmPaperArrangement", kFieldInRecord, 2},
    {"JobZQdmPerfectBinding", kFieldInRecord, 2},
    {"JobZQdmPerfectBindingCoverMode", kFieldInRecord, 4},
    {"JobZQdmPerfectBindingCoverTray", kFieldInRecord, 8},
    {"JobZQdmPerfectBindingCoverDuplex", kFieldInRecord, 2},
    {"JobZQdmPerfectBindingCoverTriming", kFieldInRecord, 2},
    {"JobZQdmPerfectBindingSpinWidth", kFieldInRecord, -7},
    {},
};

// Size and offset come from the OEMDEV member itself, so reordering the record needs no edit here,
// whereas renaming a member stops the build. Member names often differ from the feature names, as
// with bLayout for JobZQdmCombination and bPageLoop for JobZQdmDivideOutput, so search by the
// feature string. The last row is spelled out because fields_well_formed demands a null name with
// -1 in both numbers.
constexpr FieldLayoutRow FinishingFieldRows[] = {
    PT_FIELD("PageZQdmStaple", bStaple),
    PT_FIELD("PageZQdmStapleType", nStapleMode),
    PT_FIELD("PageZQdmHolePunch", bPunch),
    PT_FIELD("PageZQdmHolePunchType", nPunchNum),
    PT_FIELD("PageZQdmOutputTray", nOutBin),
    PT_FIELD("JobZQdmOutputOrder", nOutputMode),
    PT_FIELD("PageZQdmCenterStaple", bCenterStapleFold),
    PT_FIELD("PageZQdmCenterErase", bCenterErase),
    PT_FIELD("PageZQdmFolding", bFolding),
    PT_FIELD("PageZQdmFoldingType", nFoldingMode),
    PT_FIELD("PageZQdmTrim", bTrim),
    PT_FIELD("JobZQdmCombination", bLayout),
    PT_FIELD("JobZQdmCombinationType", nLayoutMode),
    PT_FIELD("JobZQdmDivideOutput", bPageLoop),
    PT_FIELD("PageZQdmDivideOutputRange", nPageLoopNum),
    PT_FIELD("JobZQdmPileMode", bPileMode),
    PT_FIELD("JobZQdmTandem", bTandem),
    PT_FIELD("PageZQdmPaperArrangement", bPaperArrangement),
    PT_FIELD("JobZQdmPerfectBinding", bPerfectBinding),
    PT_FIELD("JobZQdmPerfectBindingCoverMode", nCoverMode),
    PT_FIELD("JobZQdmPerfectBindingCoverTray", nCoverTray),
    PT_FIELD("JobZQdmPerfectBindingCoverDuplex", bCoverDuplex),
    PT_FIELD("JobZQdmPerfectBindingCoverTriming", bCoverTrim),
    PT_FIELD("JobZQdmPerfectBindingSpinWidth", nSpinWidth_mm),
    {nullptr, -1, -1},
};

// Numbers are held as text, and the width check parses the limits. JobZQdmPerfectBindingSpinWidth
// counts tenths of a millimetre, so its range of 1 to 300 is 0.1 mm to 30 mm and its default of 10
// is 1 mm. Raising a maximum can outgrow the record member, in which case the build fails until
// the member is widened.
constexpr ParameterDefRow FinishingParameterDefs[] = {
    {"PageZQdmDivideOutputRange", "DivideFinish", "", "1", "1", "9999", "1", "Page", "", ""},
    {"JobZQdmPerfectBindingSpinWidth", "PBSpinWidth", "", "10", "1", "300", "1", "1/10 mm", "", ""},
    {},
};

// The shape the registration relies on; a padded or cut table fails here.
static_assert(std::size(FinishingOptionMap) == 121 && tc::map_well_formed(FinishingOptionMap));
// The 24 named features less the two integer parameters, which have no options and so no feature
// row, give 22. With 98 option rows and the end row this makes the 121 rows asserted above.
static_assert(tc::feature_rows(FinishingOptionMap) == 22);
// The width check finds options through the feature name, so two blocks under one name would make
// that lookup ambiguous. Sharing a keyword is a different matter: PageZQdmStaple and
// PageZQdmStapleType both carry Staple.
static_assert(tc::blocks_unique(FinishingOptionMap, {}));
// Stands for 24 features and the end row; a new feature raises this number and, if it lives in the
// record, the size of the field table too.
static_assert(std::size(FinishingFeatureList) == 25 && tc::feature_list_well_formed(FinishingFeatureList));
static_assert(std::size(FinishingFieldRows) == 25 && tc::fields_well_formed(FinishingFieldRows));
// A definition row carries ten texts, so 30 means two parameters and the end row.
static_assert(std::size(FinishingParameterDefs) * kParameterDefTexts == 30);
static_assert(tc::parameters_well_formed(FinishingParameterDefs));
static_assert(tc::features_match_map(FinishingFeatureList, FinishingOptionMap));
// With 24 features in the record the function expects 25 layout rows, counting the end row. A
// layout row whose name no feature has would leave the total one too high and fail, even though
// each feature finds its own row.
static_assert(tc::fields_match_features(FinishingFieldRows, FinishingFeatureList));
// The width check reads the limits through the definition found by feature name, so a parameter
// feature has to have its row in FinishingParameterDefs.
static_assert(tc::parameters_match_features(FinishingParameterDefs, FinishingFeatureList));
// PageZQdmOutputTray shows why the width matters: its values run from 257 to 271, which a one-byte
// member could not hold. PageZQdmDivideOutputRange is tested through its limits 1 and 9999
// instead, as it has no option rows to loop over.
static_assert(tc::field_widths_fit(FinishingFieldRows, FinishingFeatureList, FinishingOptionMap,
                                   FinishingParameterDefs));
// Every feature of this group is in the record, and field_widths_fit rejects kind -4 there, so a
// decimal parameter would take more than a new number on this line.
static_assert(tc::parameters_of_kind(FinishingFeatureList, -4) == 0);  // no decimal parameter

// Feature rows where the table places them.
static_assert(tc::feature_row_at(FinishingOptionMap, 0, "PageZQdmStaple", "Staple"));
// Each position is the previous one plus the feature row and its options, here 0 + 1 + 2. One more
// option in a block moves all later positions by one.
static_assert(tc::feature_row_at(FinishingOptionMap, 3, "PageZQdmStapleType", "Staple"));
static_assert(tc::feature_row_at(FinishingOptionMap, 10, "PageZQdmHolePunch", "HolePunch"));
static_assert(tc::feature_row_at(FinishingOptionMap, 13, "PageZQdmHolePunchType", "HolePunch"));
// The twelve punch types put this block at 13 + 1 + 12. Its values do not follow row order:
// SubTray is the third option but has 271, so a value has to be read from its row and not computed
// from the position.
static_assert(tc::feature_row_at(FinishingOptionMap, 26, "PageZQdmOutputTray", "OutputTray"));
static_assert(tc::feature_row_at(FinishingOptionMap, 42, "JobZQdmOutputOrder", "OutputOrder"));
static_assert(tc::feature_row_at(FinishingOptionMap, 47, "PageZQdmCenterStaple", "CenterStaple"));
static_assert(tc::feature_row_at(FinishingOptionMap, 50, "PageZQdmCenterErase", "CenterErase"));
static_assert(tc::feature_row_at(FinishingOptionMap, 53, "PageZQdmFolding", "Folding"));
// The switch at 53 and the fold type here share the keyword Folding but are stored apart, in
// bFolding and nFoldingMode. The type values run from 1 to 15 with no entry for off; that is said
// by the switch alone.
static_assert(tc::feature_row_at(FinishingOptionMap, 56, "PageZQdmFoldingType", "Folding"));
static_assert(tc::feature_row_at(FinishingOptionMap, 72, "PageZQdmTrim", "Trim"));
static_assert(tc::feature_row_at(FinishingOptionMap, 75, "JobZQdmCombination", "Combination"));
static_assert(tc::feature_row_at(FinishingOptionMap, 78, "JobZQdmCombinationType", "Combination"));
static_assert(tc::feature_row_at(FinishingOptionMap, 85, "JobZQdmDivideOutput", "DivideOutput"));
// PageZQdmDivideOutputRange comes just before this feature in the feature list but takes no rows
// in the map, so the position is simply 85 + 1 + 2.
static_assert(tc::feature_row_at(FinishingOptionMap, 88, "JobZQdmPileMode", "PileMode"));
static_assert(tc::feature_row_at(FinishingOptionMap, 91, "JobZQdmTandem", "Tandem"));
static_assert(tc::feature_row_at(FinishingOptionMap, 94, "PageZQdmPaperArrangement", "PaperArrangement"));
static_assert(tc::feature_row_at(FinishingOptionMap, 97, "JobZQdmPerfectBinding", "PerfectBinding"));
static_assert(tc::feature_row_at(FinishingOptionMap, 100, "JobZQdmPerfectBindingCoverMode", "PBCoverMode"));
// The tray values jump from 5 to 9 and from 10 to 14, so the count of eight options says nothing
// about the highest value. It does fix the next feature row, at 105 + 1 + 8 = 114.
static_assert(tc::feature_row_at(FinishingOptionMap, 105, "JobZQdmPerfectBindingCoverTray", "PBCoverTray"));
static_assert(tc::feature_row_at(FinishingOptionMap, 114, "JobZQdmPerfectBindingCoverDuplex", "PBCoverDuplex"));
// Its two options fill rows 118 and 119, which leaves 120 for the end row.
static_assert(tc::feature_row_at(FinishingOptionMap, 117, "JobZQdmPerfectBindingCoverTriming", "PBCoverTriming"));
