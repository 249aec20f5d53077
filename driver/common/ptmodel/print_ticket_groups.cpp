// The page groups in registration order, and the option features whose options
// the model data may rebuild.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/table_checks.h>

#include <iterator>

namespace tc = table_checks;

// Gathers the tables of the page groups into one array that can be walked in order, and lists by
// name the features open to rebuilding from model data. Each span takes its length from the array
// bound in the header, so it includes the end row: Other yields 5 fields, 10 map rows, 5 features
// and 2 parameters. Cover's parameter span therefore has size 1 although it holds just the end
// row, and a reader must stop at the end row, not test for an empty span. The array order is the
// registration order, which no assert here checks.
constexpr PrintTicketGroup PrintTicketGroups[] = {
    {"Basic", BasicFieldRows, BasicOptionMap, BasicFeatureList, BasicParameterDefs},
    {"Layout", LayoutFieldRows, LayoutOptionMap, LayoutFeatureList, LayoutParameterDefs},
    {"Finishing", FinishingFieldRows, FinishingOptionMap, FinishingFeatureList, FinishingParameterDefs},
    {"Cover", CoverFieldRows, CoverOptionMap, CoverFeatureList, CoverParameterDefs},
    {"Stamp", StampFieldRows, StampOptionMap, StampFeatureList, StampParameterDefs},
    {"Quality", QualityFieldRows, QualityOptionMap, QualityFeatureList, QualityParameterDefs},
    {"Other", OtherFieldRows, OtherOptionMap, OtherFeatureList, OtherParameterDefs},
};

// There is no end row, so a reader needs the bound of 69: 5 paper and tray names, 4 names for each
// of 11 tray entries (Auto and 0000 to 0009), then 20 others.
constexpr const char* ModelMergedFeatures[] = {
    "PageZQdmPaperSize",
    "PageZQdmOutputPaperSize",
    "PageZQdmOutputHalfPaperSize",
    "PageZQdmInputTray",
    "PageZQdmMediaType",
    "JobZQdmTrayAuto_MediaType",
    "JobZQdmTrayAuto_MediaWeight",
    "JobZQdmTrayAuto_MediaColor",
    "JobZQdmTrayAuto_PrePunched",
    "JobZQdmTray0000_MediaType",
    "JobZQdmTray0000_MediaWeight",
    "JobZQdmTray0000_MediaColor",
    "JobZQdmTray0000_PrePunched",
    "JobZQdmTray0001_MediaType",
    "JobZQdmTray0001_MediaWeight",
    "JobZQdmTray0001_MediaColor",
    "JobZQdmTray0001_PrePunched",
    "JobZQdmTray0002_MediaType",
    "JobZQdmTray0002_MediaWeight",
    "JobZQdmTray0002_MediaColor",
    "JobZQdmTray0002_PrePunched",
    "JobZQdmTray0003_MediaType",
    "JobZQdmTray0003_MediaWeight",
    "JobZQdmTray0003_MediaColor",
    "JobZQdmTray0003_PrePunched",
    "JobZQdmTray0004_MediaType",
    "JobZQdmTray0004_MediaWeight",
    "JobZQdmTray0004_MediaColor",
    "JobZQdmTray0004_PrePunched",
    "JobZQdmTray0005_MediaType",
    "JobZQdmTray0005_MediaWeight",
    "JobZQdmTray0005_MediaColor",
    "JobZQdmTray0005_PrePunched",
    "JobZQdmTray0006_MediaType",
    "JobZQdmTray0006_MediaWeight",
    "JobZQdmTray0006_MediaColor",
    "JobZQdmTray0006_PrePunched",
    "JobZQdmTray0007_MediaType",
    "JobZQdmTray0007_MediaWeight",
    "JobZQdmTray0007_MediaColor",
    "JobZQdmTray0007_PrePunched",
    "JobZQdmTray0008_MediaType",
    "JobZQdmTray0008_MediaWeight",
    "JobZQdmTray0008_MediaColor",
    "JobZQdmTray0008_PrePunched",
    "JobZQdmTray0009_MediaType",
    "JobZQdmTray0009_MediaWeight",
    "JobZQdmTray0009_MediaColor",
    "JobZQdmTray0009_PrePunched",
    "JobZQdmCollate",
    "JobZQdmOutputMethod",
    "PageZQdmPaperOption1",
    "PageZQdmPaperOption2",
    "PageZQdmDuplexType",
    "PageZQdmStapleType",
    "PageZQdmHolePunchType",
    "PageZQdmOutputTray",
    "JobZQdmOutputOrder",
    "PageZQdmFoldingType",
    "JobZQdmCombinationType",
    "PageZQdmPaperArrangement",
    "JobZQdmFrontCoverTray",
    "JobZQdmBackCoverTray",
    "JobZQdmOHPInterleaveType",
    "JobZQdmOHPInterleaveTray",
    "JobZQdmSeparatePageTray",
    "JobZQdmPrintQualityColoradjustDestinationLocationForText",
    "JobZQdmPrintQualityColoradjustDestinationLocationForPhoto",
    "JobZQdmPrintQualityColoradjustDestinationLocationForGraph",
};

// Compares each name with those before it, by content and not by pointer, since equal literals may
// or may not share an address. It runs at compile time inside the static_assert below, so a
// repeated or empty name stops the build.
constexpr bool merged_names_unique() {
  for (size_t i = 0; i < std::size(ModelMergedFeatures); ++i) {
    if (tc::text(ModelMergedFeatures[i]).empty()) return false;
    // Stopping at i tests each pair once and keeps a name from being compared with itself; for i =
    // 0 the loop does not run.
    for (size_t j = 0; j < i; ++j)
      if (tc::text(ModelMergedFeatures[j]) == ModelMergedFeatures[i]) return false;
  }
  return true;
}
// The count repeats the bound in the header, so adding or removing a name means changing both.
static_assert(std::size(ModelMergedFeatures) == 69 && merged_names_unique());
static_assert(std::size(PrintTicketGroups) == 7);

