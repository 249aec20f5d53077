// The filter switches: for each filter feature the Devmode Property that tells
// the filters who does it, and the FeatureSetting keys that give the answer.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/table_checks.h>

#include <iterator>

namespace tc = table_checks;

constexpr FilterControlRow FilterControlMap[] = {
    {"ZQdmFeatureBookletPrint", "BookletPrint", "FltCtrlBookletPrint"},
    {"ZQdmFeatureFCoverPrint", "FCoverPrint", "FltCtrlFCoverPrint"},
    {"ZQdmFeatureBCoverPrint", "BCoverPrint", "FltCtrlBCoverPrint"},
    {"ZQdmSeparatePagePrint", "", "FltCtrlSeparatePagePrint"},
    {"ZQdmFeatureOHPInterleavePrint", "OHPPrint", "FltCtrlOHPInterleavePrint"},
    {"ZQdmImageShiftPrint", "ImageShiftPrint", "FltCtrlImageShiftPrint"},
    {"ZQdmOverlay", "Overlay_DlgType", "FltCtrlOverlay"},
    {"ZQdmSaveBlankPaper", "SaveBlankPaper", "FltCtrlSaveBlankPaper"},
    {"ZQdmPrintWithBlack", "PrintWithBlack", "FltCtrlPrintWithBlack"},
    {"ZQdmDeletePageZQdm", "", "FltCtrlDeletePageZQdm"},
};

// Exactly ten rows, every one with its Property and filter-control key; only
// the separator page and page deletion have no FeatureSetting fallback.
constexpr bool filter_controls_complete() {
  for (size_t i = 0; i < std::size(FilterControlMap); ++i) {
    const auto& row = FilterControlMap[i];
    if (tc::text(row.pszProperty).empty() || tc::text(row.pszFltCtrlKey).empty() || !row.pszFeatureKey) return false;
    if (tc::text(row.pszFeatureKey).empty() != (i == 3 || i == 9)) return false;
  }
  return true;
}
static_assert(std::size(FilterControlMap) == 10 && filter_controls_complete());
static_assert(tc::text(FilterControlMap[3].pszProperty) == "ZQdmSeparatePagePrint" &&
              tc::text(FilterControlMap[9].pszProperty) == "ZQdmDeletePageZQdm");

