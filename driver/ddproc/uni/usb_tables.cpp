/*
 * Holds the constant tables that translate the printer's status keys and values into driver
 * keywords. Each option feature points to an ordered list of rules, and the lookup code takes the
 * first rule whose conditions hold, so a rule without conditions serves as the default and must
 * come last. The tray map names the status keys of each input tray and gathers the lists that turn
 * their values into size, orientation, media type, weight, color and hole keywords. Everything is
 * built at compile time and handed out by the two accessors at the end.
 */
#include "usb_tables.h"

#include <iterator>

namespace {
// A rule gives its number of conditions, the key and value pairs, then the resulting keyword. The
// number must match the pairs: a 0 here would make the rule hold for every printer. There is no
// default row, so another model yields no keyword.
constexpr UsbOptionRule kOpMachine[] = {
    {1, {{"MODEL", "qd7719"}}, "OpMachine1"},
};
constexpr UsbOptionRule kOpBody[] = {
    {1, {{"TYPE", "MFP"}}, "OpBodyMFP"},
    {1, {{"TYPE", "PRINTER"}}, "OpBodyPrinter"},
};
// Values compare as exact text and there is no default: "512" gives 512MB, while "2048" or a
// missing RAMSIZE leaves the option's value empty.
constexpr UsbOptionRule kOpMemory[] = {
    {1, {{"RAMSIZE", "128"}}, "128MB"},
    {1, {{"RAMSIZE", "192"}}, "192MB"},
    {1, {{"RAMSIZE", "256"}}, "256MB"},
    {1, {{"RAMSIZE", "384"}}, "384MB"},
    {1, {{"RAMSIZE", "512"}}, "512MB"},
    {1, {{"RAMSIZE", "640"}}, "640MB"},
    {1, {{"RAMSIZE", "768"}}, "768MB"},
    {1, {{"RAMSIZE", "896"}}, "896MB"},
    {1, {{"RAMSIZE", "1024"}}, "1024MB"},
};
// The two sizes are not compared as text. option_keyword reads MEMCARDSIZE as a number and looks
// up one of the first two rows by its result, so 512 gives EnaOpMemoryCard1CNG and 2048 gives
// EnaOpMemoryCard1COK. Renaming either result here without changing memory_card_keyword would
// leave the option empty. The last row applies when the status has no MEMCARDSIZE.
constexpr UsbOptionRule kOpMemoryCard1[] = {
    {1, {{"MEMCARDSIZE", "256"}}, "EnaOpMemoryCard1CNG"},
    {1, {{"MEMCARDSIZE", "1024"}}, "EnaOpMemoryCard1COK"},
    {0, {}, "DisOpMemoryCard1"},
};
// The pattern of most on/off options below: exactly "ENABLE" gives the Ena keyword, and any other
// value or a missing key falls through to the Dis row.
constexpr UsbOptionRule kOpHDD[] = {
    {1, {{"HDD", "ENABLE"}}, "EnaOpHDD"},
    {0, {}, "DisOpHDD"},
};
// Holds without a condition, so manual feed is reported as present whatever the device says.
constexpr UsbOptionRule kOpManualFeed[] = {
    {0, {}, "EnaOpManualFeed"},
};
constexpr UsbOptionRule kOpInTray1[] = {
    {1, {{"INTRAY1", "ENABLE"}}, "EnaOpInTray1"},
    {0, {}, "DisOpInTray1"},
};
constexpr UsbOptionRule kOpInTray2[] = {
    {1, {{"INTRAY2", "ENABLE"}}, "EnaOpInTray2"},
    {0, {}, "DisOpInTray2"},
};
constexpr UsbOptionRule kOpInTray3[] = {
    {1, {{"INTRAY3", "ENABLE"}}, "EnaOpInTray3"},
    {0, {}, "DisOpInTray3"},
};
constexpr UsbOptionRule kOpInTray4[] = {
    {1, {{"INTRAY4", "ENABLE"}}, "EnaOpInTray4"},
    {0, {}, "DisOpInTray4"},
};
constexpr UsbOptionRule kOpInTray5[] = {
    {1, {{"INTRAY5", "ENABLE"}}, "EnaOpInTray5"},
    {0, {}, "DisOpInTray5"},
};
// The status key here has no number, while the next four tables use OUTTRAY2 to OUTTRAY5.
constexpr UsbOptionRule kOpOutTray1[] = {
    {1, {{"OUTTRAY", "ENABLE"}}, "EnaOpOutTray1"},
    {0, {}, "DisOpOutTray1"},
};
constexpr UsbOptionRule kOpOutTray2[] = {
    {1, {{"OUTTRAY2", "ENABLE"}}, "EnaOpOutTray2"},
    {0, {}, "DisOpOutTray2"},
};
constexpr UsbOptionRule kOpOutTray3[] = {
    {1, {{"OUTTRAY3", "ENABLE"}}, "EnaOpOutTray3"},
    {0, {}, "DisOpOutTray3"},
};
constexpr UsbOptionRule kOpOutTray4[] = {
    {1, {{"OUTTRAY4", "ENABLE"}}, "EnaOpOutTray4"},
    {0, {}, "DisOpOutTray4"},
};
constexpr UsbOptionRule kOpOutTray5[] = {
    {1, {{"OUTTRAY5", "ENABLE"}}, "EnaOpOutTray5"},
    {0, {}, "DisOpOutTray5"},
};
constexpr UsbOptionRule kOpDuplex[] = {
    {1, {{"DUPLEXUNIT", "ENABLE"}}, "EnaOpDuplex"},
    {0, {}, "DisOpDuplex"},
};
// One key carries either the plain "ENABLE" or the name of a unit, so a unit name missing from
// this list ends in DisOpInTrayUnit.
constexpr UsbOptionRule kOpInTrayUnit[] = {
    {1, {{"INTRAY", "ENABLE"}}, "EnaOpInTrayUnit"},
    {1, {{"INTRAY", "LF-170"}}, "OpInTrayUnit1"},
    {1, {{"INTRAY", "LF-270"}}, "OpInTrayUnit2"},
    {1, {{"INTRAY", "LF-470"}}, "OpInTrayUnit3"},
    {0, {}, "DisOpInTrayUnit"},
};
constexpr UsbOptionRule kOpMailBinKit[] = {
    {1, {{"MAILBIN", "ENABLE"}}, "EnaOpMailBinKit"},
    {0, {}, "DisOpMailBinKit"},
};
// The keyword numbers do not follow the row order: the RW-620 values map to 4 to 6 and the RW-635
// values to 1 to 3, each in the order 2H, 3H, 4H.
constexpr UsbOptionRule kOpPunchKit[] = {
    {1, {{"PUNCHKIT", "ENABLE"}}, "EnaOpPunchKit"},
    {1, {{"PUNCHKIT", "RW-620(2H)"}}, "OpPunchKit4"},
    {1, {{"PUNCHKIT", "RW-620(3H)"}}, "OpPunchKit5"},
    {1, {{"PUNCHKIT", "RW-620(4H)"}}, "OpPunchKit6"},
    {1, {{"PUNCHKIT", "RW-635(2H)"}}, "OpPunchKit1"},
    {1, {{"PUNCHKIT", "RW-635(3H)"}}, "OpPunchKit2"},
    {1, {{"PUNCHKIT", "RW-635(4H)"}}, "OpPunchKit3"},
    {0, {}, "DisOpPunchKit"},
};
// These results have no "Op" after the prefix, unlike those of the other kits.
constexpr UsbOptionRule kOpSaddleKit[] = {
    {1, {{"SADDLEKIT", "ENABLE"}}, "EnaSaddleKit"},
    {0, {}, "DisSaddleKit"},
};
// With the default row alone, the result is the Dis keyword for any status. The same goes for the
// tables from here to kOpTrimmerUnit and for kOpCbFnUnit.
constexpr UsbOptionRule kOpMultiFoldUnit[] = {
    {0, {}, "DisOpMultiFoldUnit"},
};
constexpr UsbOptionRule kOpStacker[] = {
    {0, {}, "DisOpStacker"},
};
constexpr UsbOptionRule kOpStaplerUnit[] = {
    {0, {}, "DisOpStaplerUnit"},
};
constexpr UsbOptionRule kOpCoverSheetUnit[] = {
    {0, {}, "DisOpCoverSheetUnit"},
};
constexpr UsbOptionRule kOpZFoldUnit[] = {
    {0, {}, "DisOpZFoldUnit"},
};
constexpr UsbOptionRule kOpTrimmerUnit[] = {
    {0, {}, "DisOpTrimmerUnit"},
};
// The feature is looked up as OpFAXUnit, but its keywords end in FAXKit.
constexpr UsbOptionRule kOpFAXUnit[] = {
    {1, {{"FAXKIT", "ENABLE"}}, "EnaOpFAXKit"},
    {0, {}, "DisOpFAXKit"},
};
constexpr UsbOptionRule kOpCbFnUnit[] = {
    {0, {}, "DisOpCb-FnUnit"},
};
// The whole value is compared, so "RELAY_SERVER_AUTH" does not match the SERVER_AUTH row above it.
// An unlisted or missing value counts as authentication switched off.
constexpr UsbOptionRule kDevUserAuthentication[] = {
    {1, {{"ZQCERT", "DEVICE_AUTH"}}, "DevUserAuthentic_Engin"},
    {1, {{"ZQCERT", "SERVER_AUTH"}}, "DevUserAuthentic_GeneralSV"},
    {1, {{"ZQCERT", "RELAY_SERVER_AUTH"}}, "DevUserAuthentic_InterSV"},
    {0, {}, "DevUserAuthentic_Dis"},
};
// Switched by "ON", not by "ENABLE" as the hardware options are.
constexpr UsbOptionRule kDevAccountTrack[] = {
    {1, {{"ZQSECTION", "ON"}}, "DevAccountTrack_Ena"},
    {0, {}, "DevAccountTrack_Dis"},
};

// The name is what find_feature compares, ignoring case. Taking the rule count with std::size
// keeps it right when rows are added to a table.
constexpr UsbOptionFeature kFeatures[] = {
    {"OpMachine", std::size(kOpMachine), kOpMachine},
    {"OpBody", std::size(kOpBody), kOpBody},
    {"OpMemory", std::size(kOpMemory), kOpMemory},
    {"OpMemoryCard1", std::size(kOpMemoryCard1), kOpMemoryCard1},
    {"OpHDD", std::size(kOpHDD), kOpHDD},
    {"OpManualFeed", std::size(kOpManualFeed), kOpManualFeed},
    {"OpInTray1", std::size(kOpInTray1), kOpInTray1},
    {"OpInTray2", std::size(kOpInTray2), kOpInTray2},
    {"OpInTray3", std::size(kOpInTray3), kOpInTray3},
    {"OpInTray4", std::size(kOpInTray4), kOpInTray4},
    {"OpInTray5", std::size(kOpInTray5), kOpInTray5},
    {"OpOutTray1", std::size(kOpOutTray1), kOpOutTray1},
    {"OpOutTray2", std::size(kOpOutTray2), kOpOutTray2},
    {"OpOutTray3", std::size(kOpOutTray3), kOpOutTray3},
    {"OpOutTray4", std::size(kOpOutTray4), kOpOutTray4},
    {"OpOutTray5", std::size(kOpOutTray5), kOpOutTray5},
    {"OpDuplex", std::size(kOpDuplex), kOpDuplex},
    {"OpInTrayUnit", std::size(kOpInTrayUnit), kOpInTrayUnit},
    {"OpMailBinKit", std::size(kOpMailBinKit), kOpMailBinKit},
    {"OpPunchKit", std::size(kOpPunchKit), kOpPunchKit},
    {"OpSaddleKit", std::size(kOpSaddleKit), kOpSaddleKit},
    {"OpMultiFoldUnit", std::size(kOpMultiFoldUnit), kOpMultiFoldUnit},
    {"OpStacker", std::size(kOpStacker), kOpStacker},
    {"OpStaplerUnit", std::size(kOpStaplerUnit), kOpStaplerUnit},
    {"OpCoverSheetUnit", std::size(kOpCoverSheetUnit), kOpCoverSheetUnit},
    {"OpZFoldUnit", std::size(kOpZFoldUnit), kOpZFoldUnit},
    {"OpTrimmerUnit", std::size(kOpTrimmerUnit), kOpTrimmerUnit},
    {"OpFAXUnit", std::size(kOpFAXUnit), kOpFAXUnit},
    {"OpCb-FnUnit", std::size(kOpCbFnUnit), kOpCbFnUnit},
    {"DevUserAuthentication", std::size(kDevUserAuthentication), kDevUserAuthentication},
    {"DevAccountTrack", std::size(kDevAccountTrack), kDevAccountTrack},
};
// Adding or removing a feature means changing this number too, or the build stops.
static_assert(std::size(kFeatures) == 31);

// After the tray name come its status keys for size, direction, type, weight, color, hole and
// second side. InTrayLCT reads the same TRAY5 keys as InTray5, and InTrayManual the same TRAY6
// keys as InTray6, so each pair reports the same media under two names.
constexpr UsbTrayRow kTrayRows[] = {
    {"InTray1", "TRAY1PAPERSIZE", "TRAY1PAPERDIRECTION", "TRAY1PAPERTYPE", "TRAY1PAPERWEIGHT", "TRAY1PAPERCOLOR", "TRAY1PAPERHOLE", "TRAY1PAPERSECONDSIDE"},
    {"InTray2", "TRAY2PAPERSIZE", "TRAY2PAPERDIRECTION", "TRAY2PAPERTYPE", "TRAY2PAPERWEIGHT", "TRAY2PAPERCOLOR", "TRAY2PAPERHOLE", "TRAY2PAPERSECONDSIDE"},
    {"InTray3", "TRAY3PAPERSIZE", "TRAY3PAPERDIRECTION", "TRAY3PAPERTYPE", "TRAY3PAPERWEIGHT", "TRAY3PAPERCOLOR", "TRAY3PAPERHOLE", "TRAY3PAPERSECONDSIDE"},
    {"InTray4", "TRAY4PAPERSIZE", "TRAY4PAPERDIRECTION", "TRAY4PAPERTYPE", "TRAY4PAPERWEIGHT", "TRAY4PAPERCOLOR", "TRAY4PAPERHOLE", "TRAY4PAPERSECONDSIDE"},
    {"InTray5", "TRAY5PAPERSIZE", "TRAY5PAPERDIRECTION", "TRAY5PAPERTYPE", "TRAY5PAPERWEIGHT", "TRAY5PAPERCOLOR", "TRAY5PAPERHOLE", "TRAY5PAPERSECONDSIDE"},
    {"InTray6", "TRAY6PAPERSIZE", "TRAY6PAPERDIRECTION", "TRAY6PAPERTYPE", "TRAY6PAPERWEIGHT", "TRAY6PAPERCOLOR", "TRAY6PAPERHOLE", "TRAY6PAPERSECONDSIDE"},
    {"InTrayLCT", "TRAY5PAPERSIZE", "TRAY5PAPERDIRECTION", "TRAY5PAPERTYPE", "TRAY5PAPERWEIGHT", "TRAY5PAPERCOLOR", "TRAY5PAPERHOLE", "TRAY5PAPERSECONDSIDE"},
    {"InTrayManual", "TRAY6PAPERSIZE", "TRAY6PAPERDIRECTION", "TRAY6PAPERTYPE", "TRAY6PAPERWEIGHT", "TRAY6PAPERCOLOR", "TRAY6PAPERHOLE", "TRAY6PAPERSECONDSIDE"},
};
// Status value first, keyword second. No row is a default, so a size not listed gives an empty
// keyword. Matching is exact, which keeps "B5" (B5_ISO) apart from "JISB5" (B5_JIS).
constexpr UsbValuePair kSizes[] = {
    {"A3", "A3"},
    {"A4", "A4"},
    {"A5", "A5"},
    {"A6", "A6"},
    {"JISB4", "B4_JIS"},
    {"JISB5", "B5_JIS"},
    {"JISB6", "B6"},
    {"B5", "B5_ISO"},
    {"C5", "EnvelopeC5"},
    {"P220MMX330MM", "220330mm"},
    {"P12X18", "12x18inch"},
    {"LEDGER", "11x17inch"},
    {"LEGAL", "8half14"},
    {"8HALFX13", "8half13"},
    {"LETTER", "8half11"},
    {"P8QUATX13", "8qtr13"},
    {"8EIGHTHX13QUAT", "8hq13qtr"},
    {"P8X13", "8x13"},
    {"EXECUTIVE", "7qtr10half"},
    {"INVOICE", "5half8half"},
    {"ROC8K", "8K"},
    {"ROC16K", "16K"},
    {"DL", "EnvelopeDL"},
    {"MONARCH", "EnvelopeMonarch"},
    {"COM10", "Envelope10"},
    {"JPOST", "JpnPostcard"},
    {"POST4X6", "4x6PostCard"},
    {"WIDEA3", "A3W"},
    {"WIDEA4", "A4W"},
    {"WIDEA5", "A5W"},
    {"WIDEJISB4", "B4W"},
    {"WIDEJISB5", "B5W"},
    {"WIDEP11X17", "11x17W"},
    {"WIDEP8HALFX11", "8half11W"},
    {"WIDEP5HALFX8HALF", "5half8halfW"},
};
static_assert(std::size(kSizes) == 35);
constexpr UsbValuePair kOrientations[] = {{"LEF", "MediaTypeList_Portrait"}, {"SEF", "MediaTypeList_Landscape"}};
// Fields are type, color, second side and keyword, and an empty field accepts anything. Order
// matters: the rows with "ON" must precede the plain row of their type, which would otherwise
// match first. THICK with second side "ON" gives Thick1_2nd, without it Thick1. PAPER with both
// color and second side "ON" gives Color, as that row comes first.
constexpr UsbMediaTypeRule kMediaTypes[] = {
    {"PAPER", "ON", "", "Color"},
    {"PAPER", "", "ON", "PlainPaper2nd"},
    {"PAPER", "", "", "Plain"},
    {"SPECIAL", "", "", "Special"},
    {"ENVELOPE", "", "", "Envelope"},
    {"LETTERHEAD", "", "", "Letterhead"},
    {"SINGLESIDEDONLY", "", "", "SingleSided"},
    {"THICK", "", "ON", "Thick1_2nd"},
    {"THICK", "", "", "Thick1"},
    {"THICK2", "", "ON", "Thick2_2nd"},
    {"THICK2", "", "", "Thick2"},
    {"THICK3", "", "ON", "Thick3_2nd"},
    {"THICK3", "", "", "Thick3"},
    {"THICK4", "", "ON", "Thick4_2nd"},
    {"THICK4", "", "", "Thick4"},
    {"TRANSPARENCY", "", "", "OHP"},
};
static_assert(std::size(kMediaTypes) == 16);
// The empty status value matches everything, so the weight keyword is the same for each known
// tray; the color and hole lists below work alike.
constexpr UsbValuePair kWeights[] = {{"", "NoSettingW"}};
// The tray's color value still has an effect, through the Color row of kMediaTypes.
constexpr UsbValuePair kColors[] = {{"", "ColorNoSet"}};
constexpr UsbValuePair kHoles[] = {{"", "Punch_OFF"}};

// Filled by position, each list followed by its length. Sizes, orientations, weights, colors and
// holes share one element type, so swapping two of them would compile and give wrong keywords.
constexpr UsbTrayMap kTrayMap = {kTrayRows,     std::size(kTrayRows),     kSizes,  std::size(kSizes),
                                  kOrientations, std::size(kOrientations), kMediaTypes, std::size(kMediaTypes),
                                  kWeights,      std::size(kWeights),      kColors, std::size(kColors),
                                  kHoles,        std::size(kHoles)};

}  // namespace

// The span and the reference below refer to static data, so callers may keep pointers to rows, as
// find_feature and find_tray return them.
std::span<const UsbOptionFeature> UsbOptionFeatures() { return kFeatures; }
const UsbTrayMap& UsbTrays() { return kTrayMap; }
