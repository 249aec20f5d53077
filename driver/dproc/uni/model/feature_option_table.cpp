// The built-in option lists of the item features that neither the model nor
// devproc lists: rows point at tables other files own, except the radio and
// check box lists, which are made here once and never move.
#include "constraint_items.h"

#include "index_lists.h"
#include "option_name_tables.h"

#include <common/records/record_text.h>

#include <platform/text.h>

#include <deque>

namespace {

// Only the address of the first row is passed on and N is dropped, so a reader has nothing but the
// table's own end row to stop at. The table must outlive the row that points at it, which is why
// the argument has to be one of the lasting tables and not a local array.
template <class Row, size_t N>
OptionRows rows_of(const std::array<Row, N>& table) {
  return OptionRows::of(table.data());
}

struct RadioOption {
  std::string_view keyword;
  int32_t value;
};
// An initializer_list only refers to its elements. Here they live as long as kRadioFeatures,
// because the array is aggregate-initialised in place; a RadioFeature assembled inside a function
// and returned would be left pointing at dead options.
struct RadioFeature {
  std::string_view feature;
  std::initializer_list<RadioOption> options;
};

// What the settings record stores for each radio button.
const RadioFeature kRadioFeatures[] = {
    {"Orientation", {{"Portrait", 1}, {"Landscape", 2}}},
    {"Zoom", {{"ZoomAuto", 1}, {"ZoomManual", 0}}},
    {"UserPaper_Unit", {{"UserPaper_MM", 0}, {"UserPaper_Inch", 1}}},
    {"JobName", {{"JobNameAuto", 0}, {"JobNameCustom", 1}}},
    {"BindShift_Mode", {{"BindShift_Parallel", 0}, {"BindShift_Auto", 1}}},
    {"BindShift_Unit", {{"BindShift_MM", 0}, {"BindShift_Inch", 1}}},
    {"ImgShiftPrn_Unit", {{"ImgShiftPrn_MM", 0}, {"ImgShiftPrn_Inch", 1}}},
    {"PrintPosition", {{"PrnPos_TopEdge", 0}, {"PrnPos_Center", 1}, {"PrnPos_BackEdge", 2}}},
    {"CP_StampType", {{"CP_FixedStamp", 0}, {"CP_RecordStamp", 1}}},
    {"SelectColor_RB", {{"FullColor", 0}, {"Grayscale", 1}}},
    {"ColAdj_Object", {{"ColAdj_AllObject", 0}, {"ColAdj_EachObject", 1}}},
    {"Graphics", {{"Graph_MatchImage", 1}, {"Graph_MatchText", 0}}},
    {"ICM_Method", {{"ICM_Host", 2}, {"ICM_Printer", 3}, {"ICM_PrinterCalib", 4}}},
    {"ICM_Intent", {{"ICM_Pictures", 2}, {"ICM_Graphics", 1}, {"ICM_Proof", 3}, {"ICM_Match", 4}}},
    {"UserAuthentication_RB", {{"PublicUser", 0}, {"RecipientUser", 1}}},
    {"DestCustomize", {{"DestPrinterPort", 0}, {"DestPrinterName", 2}}},
    {"Paper_Unit", {{"Paper_MM", 0}, {"Paper_Inch", 1}}},
    {"CPE_CompositeMethod", {{"CPE_CopyProtect", 1}, {"CPE_Stamp", 0}}},
};

// The features whose list start-up takes from the model.
constexpr std::string_view kModelListed[] = {"DoubleSides", "MediaWeight", "MediaColor", "MediaPrePunched",
                                             "NME_Density"};

// The rows borrow addresses and copy no options. The lists from index_list are later refilled in
// place by their loaders, and the new rows then show here without any change to this table.
std::vector<FeatureOptionRow> named_rows() {
  namespace on = option_name;
  namespace il = index_list;
  const auto& image = il::color_lists(ColorObject::Image);
  const auto& text = il::color_lists(ColorObject::Text);
  const auto& graphics = il::color_lists(ColorObject::Graphics);
  // SetCoverModeDefaults needs a record to work on; scratch is dropped afterwards and only the two
  // returned lists are kept. They hold until set_cover_option_lists puts others in their place.
  OEMDEV scratch{};
  const CoverOptionLists covers = SetCoverModeDefaults(nullptr, scratch);
  // Some tables serve two features: HF_Type, HF_PagetoPrint and HF_Color use the NME_ tables, so a
  // change to one of those shows under both names.
  return {
      {"JobRetention", rows_of(on::JobRetention)},
      {"ServerSetting", rows_of(on::ServerSetting)},
      {"Nup_op", rows_of(on::Nup)},
      {"NupStyle", rows_of(on::NupStyle)},
      {"BorderLine_op", rows_of(on::BorderLine)},
      {"BookletBinding", rows_of(on::BookletBinding_Port)},
      {"PBCoverMode", rows_of(on::PBCoverMode)},
      {"PBCoverTray", rows_of(on::PBCoverTray)},
      {"FrontCover_op", OptionRows::of(covers.front)},
      {"BackCover_op", OptionRows::of(covers.back)},
      {"SeparatePage_op", rows_of(on::SeparatePage)},
      {"HFE_TextColor", rows_of(on::HFE_TextColor)},
      {"HFE_HeaderPosition", rows_of(on::HFE_HeaderPosition)},
      {"HFE_FooterPosition", rows_of(on::HFE_FooterPosition)},
      {"Ovl_Pages", rows_of(on::Ovl_Pages)},
      {"Ovl_Placement", rows_of(on::Ovl_Placement)},
      {"DevOvlSurfaceSelName", rows_of(on::DevOvlSurfaceSelName_1)},
      {"DevOvlSurfaceSelColor", rows_of(on::DevOvlSurfaceSelColor)},
      {"DevOvlSurfaceSelPlacement", rows_of(on::DevOvlSurfaceSelPlacement)},
      {"DevOvlBackSelName", rows_of(on::DevOvlSurfaceSelName_2)},
      {"DevOvlBackSelColor", rows_of(on::DevOvlBackSelColor)},
      {"DevOvlBackSelPlacement", rows_of(on::DevOvlBackSelPlacement)},
      {"DevOvlPages", rows_of(on::DevOvlPages)},
      {"WM_Style", rows_of(on::WM_Style)},
      {"WM_Color", rows_of(on::WM_Color)},
      {"WM_Box", rows_of(on::WM_Box)},
      {"NME_Type", rows_of(on::NME_Type)},
      {"NME_PagetoPrint", rows_of(on::NME_PagetoPrint)},
      {"NME_Color", rows_of(on::NME_Color)},
      {"HF_Type", rows_of(on::NME_Type)},
      {"HF_PagetoPrint", rows_of(on::NME_PagetoPrint)},
      {"HF_Color", rows_of(on::NME_Color)},
      {"DPE_DateTimePagetoPrint", rows_of(on::DPE_DateTimePagetoPrint)},
      {"DPE_DateTimeColor", rows_of(on::DPE_DateTimeColor)},
      {"DPE_PageNumColor", rows_of(on::DPE_PageNumColor)},
      {"DPE_PN_PageNumFormat", rows_of(on::DPE_PN_PageNumFormat)},
      {"CPE_SS_Color", rows_of(on::CPE_SS_Color)},
      {"CP_FixedStamp_op", rows_of(on::CPE_String)},
      {"CP_Color", rows_of(on::CPE_CP_Color_1)},
      {"CP_Pattern", rows_of(on::CPE_CP_Pattern)},
      {"CP_PatternSize", rows_of(on::CPE_TextSize)},
      {"CP_Angle", rows_of(on::CPE_TextAngle)},
      {"ColAdj_RGBProf", rows_of(on::ColAdj_RGBProf)},
      {"ColAdj_DestinationProf", rows_of(on::ColAdj_DestinationProf)},
      {"ColAdj_SimulationProf", rows_of(on::ColAdj_SimulationProf)},
      {"ColAdj_Simu_CMYKGray", rows_of(on::ColAdj_Simu_CMYKGray)},
      {"ColAdj_EachObject_op", rows_of(on::ColAdj_EachObject)},
      {"ColAdj_ColorMatchType", rows_of(on::ColAdj_ColorMatchType)},
      {"ColAdj_PureBlack", rows_of(on::ColAdj_PureBlack)},
      {"ColAdj_Screen", rows_of(on::ColAdj_Screen)},
      {"ColAdj_Smoothing", rows_of(on::ColAdj_Smoothing)},
      {"ColAdj_MatchBalance", rows_of(on::ColAdj_MatchBalance)},
      {"ColAdj_ScreenSmooth", rows_of(on::ColAdj_ScreenSmooth)},
      {"SelectColor", rows_of(on::SelectColor)},
      {"TwoColors", rows_of(on::TwoColors)},
      {"Pattern", rows_of(on::Pattern)},
      {"EdgeType_op", rows_of(on::EdgeType_op)},
      {"ImageCompression", rows_of(on::ImageCompression)},
      {"FontDownload", rows_of(on::FontDownload)},
      {"Vistaweb", rows_of(on::Vistaweb)},
      {"Overlay_Switch_op", rows_of(il::Overlay_Switch)},
      {"ColorSetting", rows_of(il::ColorSetting)},
      {"PrintWithBlack_op", rows_of(il::PrintWithBlack)},
      {"RGBProf", rows_of(il::RGBProf)},
      {"SimulationProf", rows_of(il::SimulationProf)},
      {"DestinationProf", rows_of(il::DestinationProf)},
      {"Simu_CMYKGray", rows_of(il::Simu_CMYKGray)},
      {"Img_RGBProf", rows_of(image.rgb_long)},
      {"Img_RGBColorMatch", rows_of(image.color_match)},
      {"Img_RGBGray", rows_of(image.gray)},
      {"Img_Halftone", rows_of(image.halftone)},
      {"Text_RGBProf", rows_of(text.rgb_long)},
      {"Text_RGBColorMatch", rows_of(text.color_match)},
      {"Text_RGBGray", rows_of(text.gray)},
      {"Text_Halftone", rows_of(text.halftone)},
      {"Graph_RGBProf", rows_of(graphics.rgb_long)},
      {"Graph_RGBColorMatch", rows_of(graphics.color_match)},
      {"Graph_RGBGray", rows_of(graphics.gray)},
      {"Graph_Halftone", rows_of(graphics.halftone)},
  };
}

// Makes one row with everything but size, keyword, value and icon left zero, the display text
// included. Since 0 is an ordinary value (ZoomManual has it), the value alone cannot tell a row
// from the end row; the size can, being zero only in the latter.
OptionItem option_row(std::string_view keyword, int32_t value) {
  OptionItem row{};
  row.head.cbSize = sizeof(OptionItem);
  write_ansi_field(row.head.szKeyword, keyword);
  row.head.nValue = value;
  row.head.wIconId = kOptionIconId;
  return row;
}

// rows points into made and duplex, so the three belong together. Moving a Table keeps those
// addresses good; a copy would still point into the original's lists.
struct Table {
  std::vector<FeatureOptionRow> rows;
  std::deque<std::vector<OptionItem>> made;  // the radio and check box lists; a deque never moves them
  std::vector<DuplexOptionItem> duplex;      // "DoubleSides", from the model
};

// Compares names exactly, case included, whereas row_of below ignores ASCII case.
bool has_row(const std::vector<FeatureOptionRow>& rows, std::string_view feature) {
  for (const auto& row : rows)
    if (row.szFeature == feature) return true;
  return false;
}

// The check boxes come last because has_row must already see the named, radio and model-listed
// features: those keep their own row. A check box that control_table lists twice also gets just
// one list, as its first occurrence adds the row that stops the second.
Table make_table() {
  Table t;
  t.rows = named_rows();
  for (const RadioFeature& radio : kRadioFeatures) {
    auto& list = t.made.emplace_back();
    for (const RadioOption& o : radio.options) list.push_back(option_row(o.keyword, o.value));
    list.push_back(OptionItem{});
    // The address is taken only after the last push_back, since a growing vector may move its
    // rows. The list must not grow after this point either.
    t.rows.push_back({radio.feature, OptionRows::of(list.data())});
  }
  // These start without options but must be present, because set_model_option_lists looks them up
  // and writes through the result.
  for (std::string_view feature : kModelListed) t.rows.push_back({feature, {}});
  for (const ControlTableRow& row : control_table()) {
    if (row.nType != kCheck || has_row(t.rows, row.szFeature)) continue;
    auto& list = t.made.emplace_back();
    const std::string feature(row.szFeature);
    // A check box named X gets XOff with value 0 and XOn with value 1, then the end row. The
    // joined names are temporaries, which is fine as option_row writes them into the row's own
    // field.
    list = {option_row(feature + "Off", 0), option_row(feature + "On", 1), OptionItem{}};
    t.rows.push_back({row.szFeature, OptionRows::of(list.data())});
  }
  // The closing row has an empty feature name. Walkers of the table can stop there, and row_of
  // passes over it.
  t.rows.push_back({{}, {}});
  return t;
}

// Built once, on the first call from whichever function below needs it. No row is added or removed
// afterwards, so pointers from row_of and the span from feature_option_table stay good.
Table& table() {
  static Table t = make_table();
  return t;
}

// Gives the first row of that name, or null. Without the test for an empty name, a search for ""
// would match the closing row and let a caller write to it. The setters below use the result
// unchecked, so each name they pass must stay in named_rows or kModelListed.
FeatureOptionRow* row_of(std::string_view feature) {
  for (auto& row : table().rows)
    if (!row.szFeature.empty() && platform::iequals_ascii(row.szFeature, feature)) return &row;
  return nullptr;
}

}  // namespace

// The span covers the closing row too, and its rows can be written through.
std::span<FeatureOptionRow> feature_option_table() { return table().rows; }

// An unknown feature and one whose list is not set give the same empty result.
OptionRows feature_options(std::string_view feature) {
  const FeatureOptionRow* row = row_of(feature);
  return row ? row->options : OptionRows{};
}

// Stores pointers only: both lists must last until the next call replaces them.
void set_cover_option_lists(const CoverOptionLists& lists) {
  row_of("FrontCover_op")->options = OptionRows::of(lists.front);
  row_of("BackCover_op")->options = OptionRows::of(lists.back);
}

// Call it again whenever the model changes, and with null before its ModelInfo goes away: four of
// the features point straight into lists that info owns. Only the "DoubleSides" rows are copied,
// into duplex.
void set_model_option_lists(const ModelInfo* info) {
  Table& t = table();
  t.duplex.clear();
  if (info && info->pDoubleSides) {
    // The Layout page lists the model's rows in order: a row's combo value
    // is its position there.
    for (const OptionItem& row : table_rows(info->pDoubleSides.get()))
      t.duplex.push_back({row, static_cast<int32_t>(t.duplex.size()), 1});
    // The end row is added even if the model's list has no rows, so such a list reads as present
    // but empty, while a missing one leaves duplex empty. Three model rows get the combo values 0,
    // 1 and 2.
    t.duplex.push_back({});
  }
  // Set after the last push_back, because refilling duplex may have moved its buffer and left the
  // former pointer stale.
  row_of("DoubleSides")->options = t.duplex.empty() ? OptionRows{} : OptionRows::of(t.duplex.data());
  row_of("MediaWeight")->options = OptionRows::of(info ? info->pMediaWeight.get() : nullptr);
  row_of("MediaColor")->options = OptionRows::of(info ? info->pMediaColor.get() : nullptr);
  row_of("MediaPrePunched")->options = OptionRows::of(info ? info->pMediaPrePunched.get() : nullptr);
  row_of("NME_Density")->options = OptionRows::of(info ? info->pNME_Density.get() : nullptr);
}
