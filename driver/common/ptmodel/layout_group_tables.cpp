// The Layout group: N-up and posters, duplex and booklets, binding shift and
// image shift.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/group_table_source.h>

#include <iterator>

namespace tc = table_checks;

// Maps the page layout settings between feature and option names, keywords and members of the
// OEMDEV record. A feature name leads from LayoutFeatureList to its options in this map or, for a
// number or text, to its limits in LayoutParameterDefs, and to the storing member in
// LayoutFieldRows. A feature row opens a block that ends at the next feature row, so moving an
// option past one hands it to another feature. Values may have gaps: PageZQdmNin1Type goes from 5
// for 16in1 to 7 for Poster22. The assertions at the end compare the four tables during the build.
constexpr OptionMapRow LayoutOptionMap[] = {
    {"PageZQdmNin1", kFeatureRowValue, "Nup"},  // 0
    {"OFF", 0, "NupOFF"},
    {"ON", 1, "NupON"},
    {"PageZQdmNin1Type", kFeatureRowValue, "Nup"},  // 3
    {"2in1", 1, "2up"},
    {"4in1", 2, "4up"},
    {"6in1", 3, "6up"},
    {"9in1", 4, "9up"},
    {"16in1", 5, "16up"},
    {"Poster22", 7, "2x2"},
    {"Poster33", 8, "3x3"},
    {"Poster44", 9, "4x4"},
    {"Booklet", kFeatureRowValue, "Booklet"},  // 12
    {"PageZQdmNin1OrderType", kFeatureRowValue, "NupStyle"},  // 13
    {"LeftToRight", 0, "LeftToRight"},
    {"RightToLeft", 1, "RightToLeft"},
    {"TopToBottom", 2, "TopToBottom"},
    {"BottomToTop", 3, "BottomToTop"},
    {"UpperLeft_Rows", 4, "UpperLeft_Rows"},
    {"UpperLeft_Columns", 5, "UpperLeft_Colum"},
    {"UpperRight_Rows", 6, "UpperRight_Rows"},
    {"UpperRight_Columns", 7, "UpperRight_Colum"},
    {"PageZQdmNin1Border", kFeatureRowValue, "BorderLine"},  // 22
    {"OFF", 0, "BorderLineOFF"},
    {"ON", 1, "BorderLineON"},
    {"PageZQdmNin1BorderType", kFeatureRowValue, "BorderLine"},  // 25
    {"Frame", 1, "BorderLine_Frame"},
    {"Line", 2, "BorderLine_Line"},
    {"PageZQdmNin1PosterMarginLine", kFeatureRowValue, "PosterMarginLine"},  // 28
    {"OFF", 0, "PosterMarginLineOFF"},
    {"ON", 1, "PosterMarginLineON"},
    {"PageZQdmRotate180", kFeatureRowValue, "Rotate180"},  // 31
    {"OFF", 0, "Rotate180OFF"},
    {"ON", 1, "Rotate180ON"},
    {"JobZQdmDeleteBlankPaper", kFeatureRowValue, "SaveBlankPaper"},  // 34
    {"OFF", 0, "SaveBlankPaperOFF"},
    {"ON", 1, "SaveBlankPaperON"},
    {"JobZQdmChapter", kFeatureRowValue, "Chapter"},  // 37
    {"OFF", 0, "ChapterOFF"},
    {"ON", 1, "ChapterON"},
    {"PageZQdmDuplexType", kFeatureRowValue, "DoubleSides"},  // 40
    {"Simplex", 1, "Simplex"},
    {"Duplex", 2, "Duplex"},
    {"Booklet", 3, "Booklet"},
    {"Bookletreduction", 4, "Booklet_Noreduction"},
    {"PageZQdmAdhesiveBind", kFeatureRowValue, "AdhesiveBind"},  // 45
    {"OFF", 0, "AdhesiveBindOFF"},
    {"ON", 1, "AdhesiveBindON"},
    {"PageZQdmBookletBindingType", kFeatureRowValue, "BookletBinding_Port"},  // 48
    {"Left", 1, "BookletLeft"},
    {"Right", 2, "BookletRight"},
    {"Top", 3, "BookletTop"},
    {"Bottom", 4, "BookletBottom"},
    {"PageZQdmBookletBorder", kFeatureRowValue, "BookletBorder"},  // 53
    {"OFF", 0, "BookletBorderOFF"},
    {"ON", 1, "BookletBorderON"},
    {"PageZQdmBindShift", kFeatureRowValue, "BindingShift"},  // 56
    {"OFF", 0, "BindingShiftOFF"},
    {"ON", 1, "BindingShiftON"},
    {"JobZQdmBinding", kFeatureRowValue, "BindingEdge"},  // 59
    {"Auto", 14, "AutoBinding"},
    {"Left", 15, "LeftBinding"},
    {"Right", 16, "RightBinding"},
    {"Top", 17, "TopBinding"},
    {"LongedgeLeft", 0, "LongEdgeLeft"},
    {"LongedgeRight", 1, "LongEdgeRight"},
    {"ShortedgeTop", 6, "ShortEdgeTop"},
    {"ShortedgeBottom", 7, "ShortEdgeBottom"},
    {"LongedgeTop", 2, "LongEdgeTop"},
    {"LongedgeBottom", 3, "LongEdgeBottom"},
    {"ShortedgeLeft", 4, "ShortEdgeLeft"},
    {"ShortedgeRight", 5, "ShortEdgeRight"},
    {"PageZQdmBindShiftLengthSame", kFeatureRowValue, "BindShift_Same"},  // 72
    {"OFF", 0, "BindShift_SameOFF"},
    {"ON", 1, "BindShift_SameON"},
    {"PageZQdmBindShiftUnit", kFeatureRowValue, "BindShift_Unit"},  // 75
    {"MM", 0, "BindShift_MM"},
    {"Inch", 1, "BindShift_Inch"},
    {"PageZQdmBindShiftMode", kFeatureRowValue, "BindShift_Mode"},  // 78
    {"Parallel", 0, "BindShift_Parallel"},
    {"Auto", 1, "BindShift_Auto"},
    {"PageZQdmImageShift", kFeatureRowValue, "ImageShift"},  // 81
    {"OFF", 0, "ImageShiftOFF"},
    {"ON", 1, "ImageShiftON"},
    {"PageZQdmImageShiftUnit", kFeatureRowValue, "ImgShiftMFP_Unit"},  // 84
    {"MM", 0, "ImgShiftMFP_MM"},
    {"inch", 1, "ImgShiftMFP_Inch"},
    {"PageZQdmTABImageShift", kFeatureRowValue, "TABImageShift"},  // 87
    {"OFF", 0, "TABImageShiftOFF"},
    {"ON", 1, "TABImageShiftON"},
    {},  // 90
};

// Eight of the 29 features are parameters and have no option rows: -6 marks JobZQdmChapterText as
// a UTF-16 text, and -7 marks the seven integer lengths and widths. Any other number is the count
// of options in the map, such as 12 for JobZQdmBinding, whose options fill rows 60 to 71. Adding
// or removing an option there means changing the count here.
constexpr FeatureListRow LayoutFeatureList[] = {
    {"PageZQdmNin1", kFieldInRecord, 2},
    {"PageZQdmNin1Type", kFieldInRecord, 8},
    {"PageZQdmNin1OrderType", kFieldInRecord, 8},
    {"PageZQdmNin1Border", kFieldInRecord, 2},
    {"PageZQdmNin1BorderType", kFieldInRecord, 2},
    {"PageZQdmNin1PosterMarginLine", kFieldInRecord, 2},
    {"PageZQdmRotate180", kFieldInRecord, 2},
    {"JobZQdmDeleteBlankPaper", kFieldInRecord, 2},
    {"JobZQdmChapter", kFieldInRecord, 2},
    {"JobZQdmChapterText", kFieldInRecord, -6},
    {"PageZQdmDuplexType", kFieldInRecord, 4},
    {"PageZQdmAdhesiveBind", kFieldInRecord, 2},
    {"PageZQdmBookletBindingType", kFieldInRecord, 4},
    {"PageZQdmBookletBorder", kFieldInRecord, 2},
    {"PageZQdmBindShift", kFieldInRecord, 2},
    {"JobZQdmBinding", kFieldInRecord, 12},
    {"PageZQdmBindShiftLengthSame", kFieldInRecord, 2},
    {"PageZQdmBindShiftUnit", kFieldInRecord, 2},
    {"PageZQdmBindShiftLengthFront", kFieldInRecord, -7},
    {"PageZQdmBindShiftLengthBack", kFieldInRecord, -7},
    {"PageZQdmBindShiftMode", kFieldInRecord, 2},
    {"PageZQdmImageShift", kFieldInRecord, 2},
    {"PageZQdmImageShiftUnit", kFieldInRecord, 2},
    {"PageZQdmImageShiftLengthFrontHorizontal", kFieldInRecord, -7},
    {"PageZQdmImageShiftLengthFrontVertical", kFieldInRecord, -7},
    {"PageZQdmImageShiftLengthBackHorizontal", kFieldInRecord, -7},
    {"PageZQdmImageShiftLengthBackVertical", kFieldInRecord, -7},
    {"PageZQdmTABImageShift", kFieldInRecord, 2},
    {"PageZQdmTABImageShiftWidth", kFieldInRecord, -7},
    {},
};

// The prefix b does not promise a yes or no value: bPageBorder stores 1 for Frame or 2 for Line,
// while the border switch itself is in bNupBorder_ui. For szChapterPage the size is in bytes, not
// characters, which the width check allows for. The rows follow the order of LayoutFeatureList,
// which helps reading, but fields_match_features joins them by name and does not depend on it.
constexpr FieldLayoutRow LayoutFieldRows[] = {
    PT_FIELD("PageZQdmNin1", bNup),
    PT_FIELD("PageZQdmNin1Type", nNup),
    PT_FIELD("PageZQdmNin1OrderType", nPageLayout),
    PT_FIELD("PageZQdmNin1Border", bNupBorder_ui),
    PT_FIELD("PageZQdmNin1BorderType", bPageBorder),
    PT_FIELD("PageZQdmNin1PosterMarginLine", nPosterMarginLine),
    PT_FIELD("PageZQdmRotate180", bRotate180),
    PT_FIELD("JobZQdmDeleteBlankPaper", bStopBlankPaper),
    PT_FIELD("JobZQdmChapter", bChapterMode),
    PT_FIELD("JobZQdmChapterText", szChapterPage),
    PT_FIELD("PageZQdmDuplexType", nDuplex),
    PT_FIELD("PageZQdmAdhesiveBind", bMusenToji),
    PT_FIELD("PageZQdmBookletBindingType", nBookletOrder),
    PT_FIELD("PageZQdmBookletBorder", bBookletBorder),
    PT_FIELD("PageZQdmBindShift", bBinding),
    PT_FIELD("JobZQdmBinding", nBinding),
    PT_FIELD("PageZQdmBindShiftLengthSame", bBindingSame),
    PT_FIELD("PageZQdmBindShiftUnit", byBindingUnit),
    PT_FIELD("PageZQdmBindShiftLengthFront", nBindingUp_Inch),
    PT_FIELD("PageZQdmBindShiftLengthBack", nBindingDown_Inch),
    PT_FIELD("PageZQdmBindShiftMode", nBindingMode),
    PT_FIELD("PageZQdmImageShift", bImgShift),
    PT_FIELD("PageZQdmImageShiftUnit", byImageShiftUnit),
    PT_FIELD("PageZQdmImageShiftLengthFrontHorizontal", nFrontImgShiftX_Inch),
    PT_FIELD("PageZQdmImageShiftLengthFrontVertical", nFrontImgShiftY_Inch),
    PT_FIELD("PageZQdmImageShiftLengthBackHorizontal", nBackImgShiftX_Inch),
    PT_FIELD("PageZQdmImageShiftLengthBackVertical", nBackImgShiftY_Inch),
    PT_FIELD("PageZQdmTABImageShift", bTABImageShift),
    PT_FIELD("PageZQdmTABImageShiftWidth", nTABWidth_mm),
    {nullptr, -1, -1},
};

// Each row has one fixed unit, even where a separate feature chooses between MM and inch. A shift
// of 9842 thousandths is 9.842 inches, about 250 mm, and 1960 is 1.96 inches, just under 50 mm.
// Image shifts may be negative, while binding shifts start at 0. PageZQdmTABImageShiftWidth counts
// tenths of a millimetre instead, so 100 to 150 means 10 to 15 mm, with 12.5 mm as default. For
// JobZQdmChapterText the limits are lengths in characters, from 0 to 495, so an empty text is
// within range.
constexpr ParameterDefRow LayoutParameterDefs[] = {
    {"JobZQdmChapterText", "ChapterText", "", "_Undefined_", "0", "495", "", "Characters", "", ""},
    {"PageZQdmBindShiftLengthFront", "BindShift_Front", "", "0", "0", "1960", "1", "1/1000 Inch", "", ""},
    {"PageZQdmBindShiftLengthBack", "BindShift_Back", "", "0", "0", "1960", "1", "1/1000 Inch", "", ""},
    {"PageZQdmImageShiftLengthFrontHorizontal", "ImgShiftPrn_FrontH", "", "0", "-9842", "9842", "1", "1/1000 Inch", "", ""},
    {"PageZQdmImageShiftLengthFrontVertical", "ImgShiftPrn_FrontV", "", "0", "-9842", "9842", "1", "1/1000 Inch", "", ""},
    {"PageZQdmImageShiftLengthBackHorizontal", "ImgShiftPrn_BackH", "", "0", "-9842", "9842", "1", "1/1000 Inch", "", ""},
    {"PageZQdmImageShiftLengthBackVertical", "ImgShiftPrn_BackV", "", "0", "-9842", "9842", "1", "1/1000 Inch", "", ""},
    {"PageZQdmTABImageShiftWidth", "TABImageShiftValue", "", "125", "100", "150", "1", "1/10 mm", "", ""},
    {},
};

// The shape the registration relies on; a padded or cut table fails here.
static_assert(std::size(LayoutOptionMap) == 91 && tc::map_well_formed(LayoutOptionMap));
// The 29 features less eight parameters give 21, and the Booklet row, which has no feature behind
// it, makes 22. With 68 option rows and the end row the map reaches 91.
static_assert(tc::feature_rows(LayoutOptionMap) == 22);
// Booklet occurs twice in the map, as the feature row at 12 and as the option with value 3 of
// PageZQdmDuplexType. The second belongs to the duplex block and opens no block of its own.
static_assert(tc::blocks_unique(LayoutOptionMap, {}));
static_assert(std::size(LayoutFeatureList) == 30 && tc::feature_list_well_formed(LayoutFeatureList));
// The size equals that of the feature list because all 29 features live in the record. If one
// became computed, its layout row would have to go and this number would drop while the feature
// count stayed.
static_assert(std::size(LayoutFieldRows) == 30 && tc::fields_well_formed(LayoutFieldRows));
// Ten texts to a row make 90 for eight parameters and the end row.
static_assert(std::size(LayoutParameterDefs) * kParameterDefTexts == 90);
static_assert(tc::parameters_well_formed(LayoutParameterDefs));
// Booklet is passed as the exception because it is the only feature row of the map that
// LayoutFeatureList does not name.
static_assert(tc::features_match_map(LayoutFeatureList, LayoutOptionMap, {"Booklet"}));
// Names are compared here, not members, so which member holds the front shift and which the back
// is settled by LayoutFieldRows alone.
static_assert(tc::fields_match_features(LayoutFieldRows, LayoutFeatureList));
static_assert(tc::parameters_match_features(LayoutParameterDefs, LayoutFeatureList));
// The maximum of 495 characters needs at least 990 bytes in szChapterPage, and the size has to be
// even. An image shift member has to hold both -9842 and 9842, which is why both limits are
// tested. Raising a limit may therefore call for a wider member in the record.
static_assert(tc::field_widths_fit(LayoutFieldRows, LayoutFeatureList, LayoutOptionMap, LayoutParameterDefs));
// Fractions are expressed through the unit instead: 12.5 mm is the integer 125 in tenths of a
// millimetre.
static_assert(tc::parameters_of_kind(LayoutFeatureList, -4) == 0);  // no decimal parameter

// Feature rows where the table places them.
static_assert(tc::feature_row_at(LayoutOptionMap, 0, "PageZQdmNin1", "Nup"));
static_assert(tc::feature_row_at(LayoutOptionMap, 3, "PageZQdmNin1Type", "Nup"));
// No option follows, so the next feature row comes at 13. Taking this row out would move every
// later position down by one.
static_assert(tc::feature_row_at(LayoutOptionMap, 12, "Booklet", "Booklet"));
static_assert(tc::feature_row_at(LayoutOptionMap, 13, "PageZQdmNin1OrderType", "NupStyle"));
// The order type before it has eight options with values 0 to 7, which gives 13 + 1 + 8.
static_assert(tc::feature_row_at(LayoutOptionMap, 22, "PageZQdmNin1Border", "BorderLine"));
// This block has no entry for off, as its values start at 1. The switch at 22 carries that choice
// under the same keyword, BorderLine.
static_assert(tc::feature_row_at(LayoutOptionMap, 25, "PageZQdmNin1BorderType", "BorderLine"));
static_assert(tc::feature_row_at(LayoutOptionMap, 28, "PageZQdmNin1PosterMarginLine", "PosterMarginLine"));
static_assert(tc::feature_row_at(LayoutOptionMap, 31, "PageZQdmRotate180", "Rotate180"));
static_assert(tc::feature_row_at(LayoutOptionMap, 34, "JobZQdmDeleteBlankPaper", "SaveBlankPaper"));
static_assert(tc::feature_row_at(LayoutOptionMap, 37, "JobZQdmChapter", "Chapter"));
// JobZQdmChapterText stands before this feature in the feature list but is a parameter without
// rows, so the position is 37 + 1 + 2.
static_assert(tc::feature_row_at(LayoutOptionMap, 40, "PageZQdmDuplexType", "DoubleSides"));
static_assert(tc::feature_row_at(LayoutOptionMap, 45, "PageZQdmAdhesiveBind", "AdhesiveBind"));
// The keyword ends in _Port although nothing in the feature name says so; keywords have to be
// looked up and cannot be built from feature names.
static_assert(tc::feature_row_at(LayoutOptionMap, 48, "PageZQdmBookletBindingType", "BookletBinding_Port"));
static_assert(tc::feature_row_at(LayoutOptionMap, 53, "PageZQdmBookletBorder", "BookletBorder"));
static_assert(tc::feature_row_at(LayoutOptionMap, 56, "PageZQdmBindShift", "BindingShift"));
static_assert(tc::feature_row_at(LayoutOptionMap, 59, "JobZQdmBinding", "BindingEdge"));
// Twelve binding options precede this row, hence 59 + 1 + 12.
static_assert(tc::feature_row_at(LayoutOptionMap, 72, "PageZQdmBindShiftLengthSame", "BindShift_Same"));
static_assert(tc::feature_row_at(LayoutOptionMap, 75, "PageZQdmBindShiftUnit", "BindShift_Unit"));
// The front and back shift lengths lie between the unit and the mode in the feature list, but as
// parameters they add no rows here: 75 + 1 + 2 = 78.
static_assert(tc::feature_row_at(LayoutOptionMap, 78, "PageZQdmBindShiftMode", "BindShift_Mode"));
static_assert(tc::feature_row_at(LayoutOptionMap, 81, "PageZQdmImageShift", "ImageShift"));
// The second option is spelled inch in this block and Inch in PageZQdmBindShiftUnit, both with
// value 1, so take the spelling from the block concerned.
static_assert(tc::feature_row_at(LayoutOptionMap, 84, "PageZQdmImageShiftUnit", "ImgShiftMFP_Unit"));
// The last block: its options fill rows 88 and 89, and the end row is 90.
static_assert(tc::feature_row_at(LayoutOptionMap, 87, "PageZQdmTABImageShift", "TABImageShift"));

// Binding lists the four automatic and plain edges first, with values 14 to
// 17 ahead of the edge values 0 to 7.
static_assert(tc::options_are(LayoutOptionMap, "JobZQdmBinding",
                              {"Auto", "Left", "Right", "Top", "LongedgeLeft", "LongedgeRight", "ShortedgeTop",
                               "ShortedgeBottom", "LongedgeTop", "LongedgeBottom", "ShortedgeLeft", "ShortedgeRight"}));
// These samples pin both ends of the 14 to 17 group and the last row of the block. ShortedgeRight
// is the twelfth option yet has value 5, and ShortedgeTop with 6 comes before LongedgeTop with 2,
// so sorting the rows or numbering them by position would change what a stored nBinding means.
static_assert(tc::option_value(LayoutOptionMap, "JobZQdmBinding", "Auto") == 14 &&
              tc::option_value(LayoutOptionMap, "JobZQdmBinding", "Top") == 17 &&
              tc::option_value(LayoutOptionMap, "JobZQdmBinding", "ShortedgeRight") == 5);

// The model data spells these two keywords without the final letter.
static_assert(tc::same(tc::keyword_of(LayoutOptionMap, "PageZQdmNin1OrderType", "UpperLeft_Columns"),
                       "UpperLeft_Colum"));
// Only the keyword is short; the option name on the left keeps its full spelling. Completing the
// keyword in the map would break the build here.
static_assert(tc::same(tc::keyword_of(LayoutOptionMap, "PageZQdmNin1OrderType", "UpperRight_Columns"),
                       "UpperRight_Colum"));

// The "Booklet" feature row stays, without options, where no feature reaches it.
static_assert(tc::block_size(LayoutOptionMap, "Booklet") == 0);
// Without a feature there can be no layout row for Booklet either, since field_widths_fit fails on
// a field whose name it cannot find in the feature list. Listing Booklet as a feature would also
// mean revisiting the exception passed to features_match_map.
static_assert(tc::find_feature(LayoutFeatureList, "Booklet") == nullptr);
