// The members of the colour-setting family: each template's settings,
// read-only list, measured combos, Default fields and its small differences.
#include "color_setting_family.h"

namespace color_setting {
namespace {

// The LIST rows below go through this helper; the three RGB source lists do not, as their rows
// name the Get functions directly.
std::span<const OptionItem> entries(std::span<const OptionItem> rows) { return list_entries(rows); }

// The list is fetched when the function is called, not when the table is built, which is what lets
// the Setting rows be constexpr. The leading plus turns the lambda into the plain function pointer
// ListFn expects, and the sheet goes unused.
#define LIST(member) +[](SheetHandle) { return entries(color_dialog_lists().member); }
// Gives the address of the field inside whichever record is passed in, so one row can both read
// and write. A nested name such as ColorImage.nColorChg works too.
#define BYTE_OF(field) +[](OEMDEV& d) -> BYTE* { return &d.field; }
// Returns the stored little-endian wrapper rather than an int16_t, so callers go through its get
// and set.
#define WORD_OF(field) +[](OEMDEV& d) -> Le<int16_t>* { return &d.field; }
// The whole profile entry that goes with a word field; show, store and the profile copies work on
// it in place.
#define RECORD_OF(field) +[](OEMDEV& d) -> ProfileEntry* { return &d.field; }

// The catalogue, one row per setting control and form.
constexpr Setting kImageRgb{1504, Kind::RgbSource, &GetImageRgbProfList, nullptr, WORD_OF(nImageRGBColor),
                            RECORD_OF(ImageRGBSc)};
// The same combo and value as kImageRgb, but with no record: the combo gets no printer profiles
// and storing it leaves ImageRGBSc as it is. A template takes one of the two forms, never both.
constexpr Setting kImageRgbValue{1504, Kind::RgbValue, &GetImageRgbProfList, nullptr, WORD_OF(nImageRGBColor)};
// With no word or record function, a Choice row is saved and rolled back through its byte alone.
constexpr Setting kImageMatch{1354, Kind::Choice, LIST(image_match), BYTE_OF(ColorImage.nColorChg)};
constexpr Setting kImageGray{1335, Kind::Choice, LIST(image_gray), BYTE_OF(ColorImage.nMkBlack)};
// The closing 0 is changed_result: a change here is still marked handled but answers 0, where rows
// that leave it out answer 1.
constexpr Setting kImageDest{1599, Kind::Destination, LIST(image_destination), nullptr, WORD_OF(nImageDestColor),
                             RECORD_OF(ImageDestSc), 0};
constexpr Setting kImageHalftone{1332, Kind::Choice, LIST(image_halftone), BYTE_OF(ColorImage.nScreen)};
// A check row has no list, so it is skipped when combos are filled and never drawn as one.
constexpr Setting kImageEdge{2509, Kind::Check, nullptr, BYTE_OF(nImgEdge)};
constexpr Setting kTextRgb{1509, Kind::RgbSource, &GetTextRgbProfList, nullptr, WORD_OF(nCharRGBColor),
                           RECORD_OF(CharRGBSc)};
// Value-only form for the text column, found in the templates that also use kImageRgbValue.
constexpr Setting kTextRgbValue{1509, Kind::RgbValue, &GetTextRgbProfList, nullptr, WORD_OF(nCharRGBColor)};
constexpr Setting kTextMatch{1353, Kind::Choice, LIST(text_match), BYTE_OF(ColorChar.nColorChg)};
constexpr Setting kTextGray{1334, Kind::Choice, LIST(text_gray), BYTE_OF(ColorChar.nMkBlack)};
constexpr Setting kTextDest{1592, Kind::Destination, LIST(text_destination), nullptr, WORD_OF(nCharDestColor),
                            RECORD_OF(CharDestSc), 0};
constexpr Setting kTextHalftone{1330, Kind::Choice, LIST(text_halftone), BYTE_OF(ColorChar.nScreen)};
constexpr Setting kTextEdge{2510, Kind::Check, nullptr, BYTE_OF(nTextEdge)};
// Writes the same nGraphicsRGBColor and GraphRGBSc that a radio row can write. No template below
// has both a radio row and graphics column rows, so the two do not overwrite each other.
constexpr Setting kGraphRgb{1513, Kind::RgbSource, &GetGraphRgbProfList, nullptr, WORD_OF(nGraphicsRGBColor),
                            RECORD_OF(GraphRGBSc)};
constexpr Setting kGraphRgbValue{1513, Kind::RgbValue, &GetGraphRgbProfList, nullptr, WORD_OF(nGraphicsRGBColor)};
// Likewise shares its ColorGraphics byte with the radio rows, which copy it from another column
// instead.
constexpr Setting kGraphMatch{1516, Kind::Choice, LIST(graph_match), BYTE_OF(ColorGraphics.nColorChg)};
constexpr Setting kGraphGray{1519, Kind::Choice, LIST(graph_gray), BYTE_OF(ColorGraphics.nMkBlack)};
constexpr Setting kGraphDest{1584, Kind::Destination, LIST(graph_destination), nullptr, WORD_OF(nGraphDestColor),
                             RECORD_OF(GraphDestSc), 0};
constexpr Setting kGraphHalftone{1522, Kind::Choice, LIST(graph_halftone), BYTE_OF(ColorGraphics.nScreen)};
constexpr Setting kGraphEdge{2511, Kind::Check, nullptr, BYTE_OF(nGraphEdge)};
// The word and record functions serve show and the rollback in change; storing goes through
// StoreSimulationProfile and does not use them.
constexpr Setting kSimulation{1524, Kind::Simulation, LIST(simulation), nullptr, WORD_OF(nSimProfileMode),
                              RECORD_OF(SimProfile), 0};
// The two nulls fill the word and record places so that the final 0 lands on changed_result.
constexpr Setting kMatchPaper{1526, Kind::Check, nullptr, BYTE_OF(bMatchPaperColor), nullptr, nullptr, 0};
// As a Word row, a value missing from the list is replaced by the first entry and stored, where a
// Choice row would stay blank.
constexpr Setting kCmykGray{1627, Kind::Word, LIST(cmyk_gray), nullptr, WORD_OF(nSimCMYKGray)};
// Used by template 122 alone, which is also the one that adds copy::kDestProfile to its Default
// fields.
constexpr Setting kDestProfile{1525, Kind::Destination, LIST(destination_profile), nullptr,
                               WORD_OF(nDestProfileMode), RECORD_OF(DestProfile), 0};
// One source for the whole document: the templates with this row, 125, 2508 and 2590, have no RGB
// row for any column.
constexpr Setting kCommonRgb{1634, Kind::Word, LIST(common_rgb), nullptr, WORD_OF(nCommonRGBColor)};
// Keyed by the image button; the text button is matched to it in code. This form copies no RGB
// value, which suits 125 and 2508, where the columns have no RGB combo to copy from.
constexpr Setting kRadioBytes{kGraphicsAsImage, Kind::Radio, nullptr, BYTE_OF(nColorGraphics)};
// Also copies the RGB value but no record, in line with the value-only RGB rows of template 123.
constexpr Setting kRadioValue{kGraphicsAsImage, Kind::Radio, nullptr, BYTE_OF(nColorGraphics), nullptr, nullptr, 1,
                              RadioRule::Value};
// For templates whose columns use full RGB rows, so the graphics record has to follow the chosen
// profile too.
constexpr Setting kRadioRecord{kGraphicsAsImage, Kind::Radio, nullptr, BYTE_OF(nColorGraphics), nullptr, nullptr, 1,
                               RadioRule::Record};

// Group ids matter for help only; one that group_help() lacks adds no entry.
constexpr int kColumns[] = {1501, 1506, 1473};
// Adds 1523 for templates with a simulation row.
constexpr int kColumnsAndPostScript[] = {1501, 1506, 1473, 1523};
// Adds 1630 as well, for 122, the template with the extra destination profile row.
constexpr int kTwoColumnsAndGroups[] = {1501, 1506, 1473, 1523, 1630};

// 122: class 1, base.
constexpr Setting k122[] = {kImageRgb,  kImageMatch, kImageGray,  kImageHalftone, kTextRgb,  kTextMatch,  kTextGray,
                            kTextHalftone, kRadioRecord, kSimulation, kMatchPaper, kCmykGray, kDestProfile};
// Disabled when the sheet cannot edit the document. Both radio ids have to be written out, as the
// Setting row names just 1477, and ids with no row, such as the buttons 1528 and 1393, belong here
// too.
constexpr int kReadOnly122[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 1506, 1507,
                                1509, 1465, 1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1523,
                                1398, 1524, 1526, 1625, 1627, 1630, 1408, 1525, 1528, 1393, 1032};
// Matches the eleven rows of k122 that have a list. A new owner-drawn combo must be entered here
// as well as in the settings, since drawing requires both.
constexpr int kMeasured122[] = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509, 1524, 1525, 1627};

// 123: classes 1 and 3, stand-by.
constexpr Setting k123[] = {kImageRgbValue, kImageMatch, kImageGray, kImageHalftone, kTextRgbValue,
                            kTextMatch,     kTextGray,   kTextHalftone, kRadioValue};
// Holds 22 ids: the controls of k123, the second radio button and others that no row names.
constexpr int kReadOnly123[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 1506, 1507,
                                1509, 1465, 1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1032};
// The shorter list has 11 ids: the nine controls of k123, the text radio button and 1032. The
// other 11 ids of the list above stay enabled on a read-only sheet.
constexpr int kReadOnly123Class3[] = {1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330, 1477, 1475, 1032};
// The eight combos of k123; its radio row has nothing to measure. Template 2506 refers to this
// list too, so an edit here reaches both.
constexpr int kMeasured123[] = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509};

// 124: any other class, base (no image gray treatment).
constexpr Setting k124[] = {kImageRgb, kImageMatch,  kImageHalftone, kTextRgb,    kTextMatch,  kTextGray,
                            kTextHalftone, kRadioRecord, kSimulation,    kMatchPaper, kCmykGray};
// The list of 122 less five ids: 1469 and 1335 go with the absent image gray row, and 1630, 1408
// and 1525 are not named here.
constexpr int kReadOnly124[] = {1501, 1502, 1504, 1468, 1354, 1471, 1332, 1506, 1507, 1509, 1465, 1353, 1466, 1334,
                                1467, 1330, 1473, 1477, 1475, 1523, 1398, 1524, 1526, 1625, 1627, 1528, 1393, 1032};
// Nine combos, two fewer than for 122, because 1335 and 1525 have no row in k124.
constexpr int kMeasured124[] = {1330, 1332, 1334, 1353, 1354, 1504, 1509, 1524, 1627};

// 125: any other class, stand-by (common RGB source).
constexpr Setting k125[] = {kCommonRgb, kImageMatch, kImageHalftone, kTextMatch, kTextGray, kTextHalftone, kRadioBytes};
// 1632 and 1634 stand where the 123 list has the RGB ids 1502, 1504, 1507 and 1509.
constexpr int kReadOnly125[] = {1632, 1634, 1501, 1468, 1354, 1471, 1332, 1506, 1465,
                                1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1032};
// Includes 1634, so the common RGB combo is measured and drawn like the column combos.
constexpr int kMeasured125[] = {1330, 1332, 1334, 1353, 1354, 1634};

// 128: class 3, base.
constexpr Setting k128[] = {kImageRgb, kImageMatch, kImageGray,  kImageDest,  kImageHalftone, kTextRgb,
                            kTextMatch, kTextGray,  kTextDest,   kTextHalftone, kGraphRgb,    kGraphMatch,
                            kGraphGray, kGraphDest, kGraphHalftone, kSimulation, kMatchPaper,  kCmykGray};
// Names no radio button, since graphics has a column of its own here, and adds the three
// destination combos 1599, 1592 and 1584.
constexpr int kReadOnly128[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1597, 1599, 1471, 1332, 1506, 1507, 1509,
                                1465, 1353, 1466, 1334, 1589, 1592, 1467, 1330, 1473, 1511, 1513, 1514, 1516, 1517,
                                1519, 1582, 1584, 1520, 1522, 1523, 1398, 1524, 1526, 1625, 1627, 1393, 1528, 1032};
// All seventeen combos of k128. Template 2505 uses the same list, as the rows it adds are check
// boxes.
constexpr int kMeasured128[] = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509, 1513,
                                1516, 1519, 1522, 1524, 1584, 1592, 1599, 1627};

// 2505: class 4, base: 128 with the edge check boxes.
constexpr Setting k2505[] = {kImageRgb,   kImageMatch, kImageGray,     kImageDest,  kImageHalftone, kImageEdge,
                             kTextRgb,    kTextMatch,  kTextGray,      kTextDest,   kTextHalftone,  kTextEdge,
                             kGraphRgb,   kGraphMatch, kGraphGray,     kGraphDest,  kGraphHalftone, kGraphEdge,
                             kSimulation, kMatchPaper, kCmykGray};
// The 42 ids of the 128 list plus the edge check boxes 2509, 2510 and 2511; a change to one list
// usually concerns the other.
constexpr int kReadOnly2505[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1597, 1599, 1471, 1332, 2509, 1506, 1507,
                                 1509, 1465, 1353, 1466, 1334, 1589, 1592, 1467, 1330, 2510, 1473, 1511, 1513, 1514,
                                 1516, 1517, 1519, 1582, 1584, 1520, 1522, 2511, 1523, 1398, 1524, 1526, 1625, 1627,
                                 1393, 1528, 1032};

// 2506: class 4, stand-by.
constexpr Setting k2506[] = {kImageRgbValue, kImageMatch, kImageGray, kImageHalftone, kImageEdge,
                             kTextRgbValue,  kTextMatch,  kTextGray,  kTextHalftone,  kTextEdge,
                             kGraphRgbValue, kGraphMatch, kGraphGray, kGraphHalftone, kGraphEdge};
// Has the edge check boxes and the graphics column, but no destination or simulation combo and
// neither of the buttons 1528 and 1393.
constexpr int kReadOnly2506[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 2509, 1506,
                                 1507, 1509, 1465, 1353, 1466, 1334, 1467, 1330, 2510, 1473, 1511,
                                 1513, 1514, 1516, 1517, 1519, 1520, 1522, 2511, 1032};

// 2507: class 5, base.
constexpr Setting k2507[] = {kImageRgb, kImageMatch,  kImageGray,  kImageHalftone, kTextRgb,  kTextMatch,
                             kTextGray, kTextHalftone, kRadioRecord, kSimulation,  kMatchPaper, kCmykGray};
// The 124 list with 1469 and 1335 put back, because k2507 does have the image gray row.
constexpr int kReadOnly2507[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 1506,
                                 1507, 1509, 1465, 1353, 1466, 1334, 1467, 1330, 1473, 1477,
                                 1475, 1523, 1398, 1524, 1526, 1625, 1627, 1528, 1393, 1032};
// The nine combos of 124 plus 1335, for the same row.
constexpr int kMeasured2507[] = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509, 1524, 1627};

// 2508: class 5, stand-by.
constexpr Setting k2508[] = {kCommonRgb, kImageMatch, kImageGray,    kImageHalftone,
                             kTextMatch, kTextGray,   kTextHalftone, kRadioBytes};
// The 125 list with 1469 and 1335 added, giving 20 ids.
constexpr int kReadOnly2508[] = {1632, 1634, 1501, 1468, 1354, 1469, 1335, 1471, 1332, 1506,
                                 1465, 1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1032};
// Seven combos: those of 125 and the image gray one.
constexpr int kMeasured2508[] = {1330, 1332, 1334, 1335, 1353, 1354, 1634};

// 2529 and 2530: class 6, halftone only.
constexpr Setting k2529[] = {kImageHalftone, kTextHalftone, kGraphHalftone};
// Of these ids, 1332, 1330 and 1522 are the halftone combos that k2529 stores.
constexpr int kReadOnly2529[] = {1501, 1471, 1332, 1506, 1467, 1330, 1473, 1520, 1522, 1032};
// An id without a row in k2529, such as 1634, would get a height if asked for, but draw_item
// declines it because no setting is found.
constexpr int kMeasured2529[] = {1330, 1332, 1334, 1353, 1354, 1634};

// 2589: class 7, base.
constexpr Setting k2589[] = {kImageRgb,  kImageMatch, kImageGray,     kImageHalftone, kTextRgb,    kTextMatch,
                             kTextGray,  kTextHalftone, kGraphRgb,    kGraphMatch,    kGraphGray,  kGraphHalftone,
                             kSimulation, kMatchPaper, kCmykGray};
// The 128 list without the six ids around the destination combos, 1597 and 1599, 1589 and 1592,
// 1582 and 1584, which leaves 36.
constexpr int kReadOnly2589[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 1506, 1507, 1509,
                                 1465, 1353, 1466, 1334, 1467, 1330, 1473, 1511, 1513, 1514, 1516, 1517,
                                 1519, 1520, 1522, 1523, 1398, 1524, 1526, 1625, 1627, 1393, 1528, 1032};
// All fourteen combos of k2589, the graphics column included.
constexpr int kMeasured2589[] = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509, 1513, 1516, 1519, 1522, 1524, 1627};

// 2590: class 7, stand-by (common RGB source).
constexpr Setting k2590[] = {kCommonRgb, kImageMatch, kImageGray,    kImageHalftone, kTextMatch,
                             kTextGray,  kTextHalftone, kGraphMatch, kGraphGray,     kGraphHalftone};
// Begins with the common RGB pair and has no radio button, since graphics has its own three
// combos.
constexpr int kReadOnly2590[] = {1632, 1634, 1501, 1468, 1354, 1469, 1335, 1471, 1332, 1506, 1465, 1353,
                                 1466, 1334, 1467, 1330, 1473, 1514, 1516, 1517, 1519, 1520, 1522, 1032};
constexpr int kMeasured2590[] = {1330, 1332, 1334, 1335, 1353, 1354, 1634};

// Each column's RGB and destination bits bring their records along. There is no kGraphicsMode
// because the templates built on this set have no radio row.
constexpr uint32_t kDefaults128 = copy::kImageRgb | copy::kImageBlock | copy::kImageDest | copy::kTextRgb | copy::kTextBlock | copy::kTextDest |
                                  copy::kGraphRgb | copy::kGraphBlock | copy::kGraphDest | copy::kSimulation | copy::kMatchPaper | copy::kCmykGray;
// Restores the radio choice but not the graphics block or RGB value. Those are derived: when OK
// stores the radio row, it copies them from the column combos, which by then show the defaults.
constexpr uint32_t kDefaults124 = copy::kImageRgb | copy::kImageBlock | copy::kTextRgb | copy::kTextBlock | copy::kGraphicsMode | copy::kSimulation |
                                  copy::kMatchPaper | copy::kCmykGray;
// Takes the common RGB value in place of the per-column ones; the graphics bytes again follow from
// the radio row at OK.
constexpr uint32_t kDefaults125 = copy::kCommonRgb | copy::kImageBlock | copy::kTextBlock | copy::kGraphicsMode;

// Rows are filled by position, so the five flags must keep their declared order: in 122, true,
// true, false, false, true sets owner_drawn_combos, download_manager and has_buttons. The hint
// page need not equal the id; 2505 uses 128 and 2507 uses 124. Bits may also reach past the
// visible rows: 2589 has no destination combo, yet its record-only bits reset the destination
// records and leave their modes alone. 2529 and 2530 share settings and differ in help context.
constexpr ColorTemplate kTemplates[] = {
    {122, 122, 6633, k122, kTwoColumnsAndGroups, kReadOnly122, kMeasured122, kDefaults124 | copy::kDestProfile, true, true,
     false, false, true, OnActivate::CheckThenRefill, OnRefresh::RefillThenStoreRadio},
    {123, 123, 6632, k123, kColumns, kReadOnly123, kMeasured123,
     copy::kImageRgb | copy::kImageBlock | copy::kTextRgb | copy::kTextBlock | copy::kGraphicsMode, true, false, false, false, false,
     OnActivate::CheckThenShow, OnRefresh::Nothing},
    {124, 124, 6633, k124, kColumnsAndPostScript, kReadOnly124, kMeasured124, kDefaults124, true, true, false, false,
     true, OnActivate::CheckThenRefill, OnRefresh::RefillThenStoreRadio},
    {125, 125, 6632, k125, kColumns, kReadOnly125, kMeasured125, kDefaults125, true, false, false, false, false,
     OnActivate::CheckThenShow, OnRefresh::Nothing},
    {128, 128, 6633, k128, kColumnsAndPostScript, kReadOnly128, kMeasured128, kDefaults128, true, true, false, false,
     true, OnActivate::CheckThenRefill, OnRefresh::Refill},
    {2505, 128, 6633, k2505, kColumnsAndPostScript, kReadOnly2505, kMeasured128,
     kDefaults128 | copy::kImageEdge | copy::kTextEdge | copy::kGraphEdge, false, true, true, true, true, OnActivate::Nothing,
     OnRefresh::Refill},
    {2506, 123, 6632, k2506, kColumns, kReadOnly2506, kMeasured123,
     copy::kImageRgb | copy::kImageBlock | copy::kImageEdge | copy::kTextRgb | copy::kTextBlock | copy::kTextEdge | copy::kGraphRgb | copy::kGraphBlock |
         copy::kGraphDestRecord | copy::kGraphEdge,
     false, false, false, false, false, OnActivate::Nothing, OnRefresh::Nothing},
    {2507, 124, 6633, k2507, kColumnsAndPostScript, kReadOnly2507, kMeasured2507, kDefaults124, false, true, false,
     false, true, OnActivate::CheckThenRefill, OnRefresh::RefillThenStoreRadio},
    {2508, 125, 6632, k2508, kColumns, kReadOnly2508, kMeasured2508, kDefaults125, false, false, false, false, false,
     OnActivate::CheckThenShow, OnRefresh::Nothing},
    {2529, 125, 6633, k2529, kColumns, kReadOnly2529, kMeasured2529, copy::kImageBlock | copy::kTextBlock | copy::kGraphBlock, false,
     false, false, false, false, OnActivate::CheckThenShow, OnRefresh::Nothing},
    {2530, 125, 6632, k2529, kColumns, kReadOnly2529, kMeasured2529, copy::kImageBlock | copy::kTextBlock | copy::kGraphBlock, false,
     false, false, false, false, OnActivate::CheckThenShow, OnRefresh::Nothing},
    {2589, 128, 6633, k2589, kColumnsAndPostScript, kReadOnly2589, kMeasured2589,
     copy::kImageRgb | copy::kImageBlock | copy::kImageDestRecord | copy::kTextRgb | copy::kTextBlock | copy::kTextDestRecord | copy::kGraphRgb | copy::kGraphBlock |
         copy::kGraphDestRecord | copy::kSimulation | copy::kMatchPaper | copy::kCmykGray,
     false, true, false, false, true, OnActivate::Nothing, OnRefresh::Refill},
    {2590, 123, 6632, k2590, kColumns, kReadOnly2590, kMeasured2590,
     copy::kCommonRgb | copy::kImageRgbRecord | copy::kImageBlock | copy::kTextRgbRecord | copy::kTextBlock | copy::kGraphRgbRecord | copy::kGraphBlock, false,
     false, false, false, false, OnActivate::Nothing, OnRefresh::Nothing},
};

// Equal to the 123 row of the table except for the read-only list, so a change to that row has to
// be made here too. It stands apart because it carries the same id, and a search by id could
// return only the first of the two.
constexpr ColorTemplate k123Class3{123, 123, 6632, k123, kColumns, kReadOnly123Class3, kMeasured123,
                                   copy::kImageRgb | copy::kImageBlock | copy::kTextRgb | copy::kTextBlock | copy::kGraphicsMode, true, false,
                                   false, false, false, OnActivate::CheckThenShow, OnRefresh::Nothing};

}  // namespace

// Tries the rows in order and returns the first match. The pointer is to a constant that lives as
// long as the program, so callers may keep it or use its address as a key, as the help tables do.
const ColorTemplate* FindColorTemplate(UINT id) {
  for (const ColorTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

// Handed out by reference for the same reason: its address is fixed and differs from that of the
// ordinary 123 row.
const ColorTemplate& ColorTemplate123ForClass3() { return k123Class3; }

}  // namespace color_setting
