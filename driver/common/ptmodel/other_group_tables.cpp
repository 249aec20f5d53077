// The Other group: the overlay background of slide programs, rectangle output
// and e-mail notification.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/group_table_source.h>

#include <iterator>

namespace tc = table_checks;

// Four tables describe one page group and are joined by the feature name string. A feature row in
// the map opens a block, and the option rows below it belong to it until the next feature row. The
// field rows place each value in OEMDEV, and a feature that takes typed text has a parameter
// definition instead of a block. The static_asserts compare the tables at compile time, so a
// feature added to one must also go into the others that apply to it.
constexpr OptionMapRow OtherOptionMap[] = {
    {"JobZQdmOverlayRemoveWBGonPPT", kFeatureRowValue, "OverlayForPPT"},  // 0
    {"OFF", 0, "OverlayForPPTOFF"},
    {"ON", 1, "OverlayForPPTON"},
    {"JobZQdmRectOutMode", kFeatureRowValue, "RectOutMode"},  // 3
    {"OFF", 0, "RectOutModeOFF"},
    {"ON", 1, "RectOutModeON"},
    {"JobZQdmEmailNotify", kFeatureRowValue, "EmailNotify"},  // 6
    {"OFF", 0, "EmailNotifyOFF"},
    {"ON", 1, "EmailNotifyON"},
    {},  // 9
};

// The address is a parameter, so it has a negative number here and no rows in the option map.
constexpr FeatureListRow OtherFeatureList[] = {
    {"JobZQdmOverlayRemoveWBGonPPT", kFieldInRecord, 2},
    {"JobZQdmRectOutMode", kFieldInRecord, 2},
    {"JobZQdmEmailNotify", kFieldInRecord, 2},
    {"JobZQdmEmailAddress", kFieldInRecord, -6},
    {},
};

// The end row spells out -1 because {} would leave an offset of 0, which is a possible field
// position.
constexpr FieldLayoutRow OtherFieldRows[] = {
    PT_FIELD("JobZQdmOverlayRemoveWBGonPPT", bPPTRmvWhiteBkg),
    PT_FIELD("JobZQdmRectOutMode", bRectOutMode),
    PT_BYTES("JobZQdmEmailNotify", 6556, 1),
    PT_BYTES("JobZQdmEmailAddress", 6558, 258),
    {nullptr, -1, -1},
};

constexpr ParameterDefRow OtherParameterDefs[] = {
    {"JobZQdmEmailAddress", "EmailNotificationSetting", "", "0", "0", "128", "", "Characters", "", ""},
    {},
};

// The shape the registration relies on; a padded or cut table fails here.
static_assert(std::size(OtherOptionMap) == 10 && tc::map_well_formed(OtherOptionMap));
static_assert(tc::feature_rows(OtherOptionMap) == 3);
static_assert(tc::blocks_unique(OtherOptionMap, {}));
static_assert(std::size(OtherFeatureList) == 5 && tc::feature_list_well_formed(OtherFeatureList));
static_assert(std::size(OtherFieldRows) == 5 && tc::fields_well_formed(OtherFieldRows));
// Two rows, the end row included, of ten texts each give 20.
static_assert(std::size(OtherParameterDefs) * kParameterDefTexts == 20);
static_assert(tc::parameters_well_formed(OtherParameterDefs));
static_assert(tc::features_match_map(OtherFeatureList, OtherOptionMap));
static_assert(tc::fields_match_features(OtherFieldRows, OtherFeatureList));
static_assert(tc::parameters_match_features(OtherParameterDefs, OtherFeatureList));
// The address allows 128 characters; with a terminator that is 129 two-byte units, or the 258
// bytes of its field row.
static_assert(tc::field_widths_fit(OtherFieldRows, OtherFeatureList, OtherOptionMap, OtherParameterDefs));
static_assert(tc::parameters_of_kind(OtherFeatureList, -4) == 0);  // no decimal parameter

// Feature rows where the table places them.
static_assert(tc::feature_row_at(OtherOptionMap, 0, "JobZQdmOverlayRemoveWBGonPPT", "OverlayForPPT"));
// Each block is one feature row and two options, so the blocks start at 0, 3 and 6; an option
// added to an earlier block moves the later indexes.
static_assert(tc::feature_row_at(OtherOptionMap, 3, "JobZQdmRectOutMode", "RectOutMode"));
static_assert(tc::feature_row_at(OtherOptionMap, 6, "JobZQdmEmailNotify", "EmailNotify"));
