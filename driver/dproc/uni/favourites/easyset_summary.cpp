/*
 * Shows a print setting as a three-column list, one tab at a time: a label with an optional check
 * box, a value and a second value. The labels come from a module-wide table that
 * LoadEasySummaryTable reads from the model data file, so it has to run first or the labels come
 * out empty. CreateSummaryTabs and CreateSummaryColumns prepare the two controls;
 * EditEasySet_FillSummary then reads the id of the selected tab and passes the record to the
 * matching fill function. Each fill function calls begin, appends rows through a Rows object and
 * calls end. Model flags decide whether many of the rows appear at all, and stored numbers become
 * display text through option tables.
 */
#include "easyset_summary.h"

#include "control_ids.h"
#include "form_files.h"
#include "form_lists.h"
#include "index_lists.h"
#include "option_name_tables.h"
#include "paper_preview.h"
#include "uiproc_sheet.h"
#include "sheet_rules.h"
#include "settings_rules.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_module.h"
#include "uiproc_tables.h"

#include <common/host/model_files.h>
#include <common/modeldata/text_section.h>
#include <common/records/record_text.h>
#include <common/tables/model_info.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/format.h>
#include <platform/messages.h>
#include <platform/text.h>
#include <platform/window.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The one label table of the module, built on first use. Load, free and lookup all reach it
// through here, so a reload changes the text of rows added later but not of rows already in a
// list.
std::vector<EasySummaryRow>& table() {
  static std::vector<EasySummaryRow> rows;
  return rows;
}

// Starting widths of the first two columns; the third takes what is left of the client area. They
// hold only until the first fill, because end sizes all three columns again.
constexpr int kColumnWidths[] = {150, 100};
// Longest piece of the chapter text put in one row; FillSummaryLayout moves the rest to a second
// row.
constexpr size_t kChapterChars = 259;
// Length of the dash line that end writes into separator rows.
constexpr int kDashes = 60;

// Gives an empty string when formatting fails, so the cell stays blank instead of the fill
// stopping.
std::u16string number(int value) {
  auto text = platform::format(std::u16string_view(u"%d"), value);
  return text ? *text : std::u16string();
}
// value / 10 as "%d.%01d", value / 100 as "%d.%02d".
std::u16string decimal(int value, int digits) {
  const int unit = digits == 1 ? 10 : 100;
  // The sign is printed apart from the digits because integer division drops it for small values:
  // -5 with one digit has magnitude 5, which gives 0 and 5 and so "-0.5", while -5 / 10 alone
  // would print as plain 0. With two digits, 1234 becomes "12.34", and 1205 keeps its zero as
  // "12.05".
  const bool negative = value < 0;
  const int magnitude = negative ? -value : value;
  auto text = platform::format(std::u16string_view(digits == 1 ? u"%s%d.%01d" : u"%s%d.%02d"),
                               std::u16string_view(negative ? u"-" : u""), magnitude / unit, magnitude % unit);
  return text ? *text : std::u16string();
}

// The display text of the entry with the value in a table of rows; empty
// when none has it.
template <class Row>
std::u16string option_text(const Row* rows, int32_t value) {
  // The first row with the value wins, and a value the table does not know yields an empty cell
  // rather than an error.
  for (const Row& row : table_rows(rows))
    if (row.head.nValue == value) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return {};
}
// Overload for arrays of fixed size, whose used part ends at the first empty keyword. Without that
// stop, a zero-filled entry in the tail could match the value 0.
template <size_t N>
std::u16string option_text(const std::array<OptionItem, N>& rows, int32_t value) {
  for (const OptionItem& row : rows) {
    if (row.head.szKeyword[0] == '\0') break;
    if (row.head.nValue == value) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  }
  return {};
}
// Characters are read one by one through get(). The copy ends at a zero or at the end of the
// field, so a name that fills the whole field needs no terminator.
std::u16string packed_text(const PackedOptionItem& item) {
  std::u16string out;
  for (const auto& c : item.szDisplay) {
    if (c.get() == 0) break;
    out.push_back(c.get());
  }
  return out;
}
// Same lookup for packed rows, where the option sits in row.item. The scan ends at an empty
// keyword or at the end of the span, whichever comes first.
template <class Row>
std::u16string packed_option_text(std::span<const Row> rows, int32_t value) {
  for (const Row& row : rows) {
    if (row.item.szKeyword[0] == '\0') break;
    if (row.item.nValue.get() == value) return packed_text(row.item);
  }
  return {};
}

// Fills the list of one tab: rows go in order; the end sizes the columns.
class Rows {
 public:
  Rows(HWND list) : list_(list) {}
  // Appends a row and remembers its index in at_, which is where the following value calls write.
  // An add therefore has to come before the values that belong to it.
  int add(std::string_view key, int indent = 0) { return at_ = AddSummaryRow(list_, key, indent, false, false, next()); }
  int check(std::string_view key, bool on, int indent = 0) {
    return at_ = AddSummaryRow(list_, key, indent, true, on, next());
  }
  // Moves at_ as well, so a value call straight after this would write into the separator row.
  int separator() { return at_ = AddSummarySeparator(list_, next()); }
  // Writes into the row added last: column 1 is the value, column 2 the second value, and column 0
  // replaces the label itself. Before the first add, or after a failed insert, at_ is -1 and
  // SetSummaryValue ignores the call.
  void value(std::u16string_view text, int column = 1) { SetSummaryValue(list_, at_, column, text); }
  // For values that are labels themselves, such as "ES_Portrait": the key is translated through
  // the same table as the row labels.
  void label_value(std::string_view key, int column = 1) { value(GetEasySummaryText(key), column); }
  void add_value(std::string_view key, std::u16string_view text, int indent = 0) {
    add(key, indent);
    value(text);
  }

 private:
  // The position is the current item count, asked from the list each time, so rows stand in the
  // order of the calls and no counter has to be kept in step.
  int next() { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }
  HWND list_;
  int at_ = -1;
};

// Painting stays off from here until end turns it on again. A return between the two would leave
// the list frozen on screen, so the fill functions run straight through to end.
void begin(HWND list) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
}

// Used only to test whether a cell holds text, so a cut at the length limit does no harm.
std::u16string item_text(HWND list, int row, int column) { return ListViewText(list, row, column, 300); }

// Columns sized to content and header; with dashes, each separator row
// gets a line in every column that holds some text.
void end(HWND list, bool dashes) {
  // Widths are set before the dashes are written; the other way round, the 60-character lines
  // would count as content and stretch narrow columns. With this flag the last column also takes
  // the remaining width.
  for (int c = 0; c < 3; ++c) SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), LVSCW_AUTOSIZE_USEHEADER);
  if (dashes) {
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The columns in use are found in a pass of their own, before any dashes exist. Testing while
    // writing would let the dashes of one separator make a column look used.
    bool used[3] = {};
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 3; ++c)
        if (!item_text(list, r, c).empty()) used[c] = true;
    const std::u16string line(kDashes, u'-');
    for (int r = 0; r < rows; ++r) {
      LVITEMW item{};
      item.mask = LVIF_PARAM;
      item.iItem = r;
      SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // AddSummarySeparator stores 1 in lParam and AddSummaryRow stores 0, which is the only mark
      // that tells a separator from an ordinary row with no text.
      if (item.lParam != 1) continue;
      for (int c = 0; c < 3; ++c)
        if (used[c]) SetSummaryValue(list, r, c, line);
    }
  }
  // Turning redraw on does not by itself paint what changed meanwhile, hence the full invalidate
  // that follows.
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// A null list gives an empty span whatever the count says. The span only borrows the rows, so the
// work data has to outlive it.
std::span<const PaperListRow> papers(void* rows, DWORD count) {
  return rows ? std::span<const PaperListRow>(static_cast<const PaperListRow*>(rows), count)
              : std::span<const PaperListRow>{};
}

// The tray media entry that applies to the record, or null.
const PTInfo* tray_media(const OEMDEV& r) {
  const ModelInfo& m = uiproc_model();
  constexpr int kAutoTray = 7;
  // Automatic tray selection has one media entry of its own, but only on models with media detail.
  // On other models the value 7 goes on to the checks below like any tray value.
  if (r.nDefaultSource.get() == kAutoTray && m.fsMediaTypeDetail) return &r.PTInfoAuto;
  if (!m.fsPaperSourceTraySetting) return nullptr;
  // PTInfoEach is indexed by the position of the tray in the model's table, not by its stored
  // value: a source that matches the third row uses PTInfoEach[2]. A match in the eleventh row or
  // later has no entry and gives null. The pointer refers into the record and is valid only as
  // long as the record is.
  int at = 0;
  for (const TrayInfo& tray : table_rows(m.pInTray.get())) {
    if (tray.head.nValue == r.nDefaultSource.get()) return at < 10 ? &r.PTInfoEach[at] : nullptr;
    ++at;
  }
  return nullptr;
}

// A downloaded profile as "download (profile) location" or "download
// location".
std::u16string profile_text(const ProfileEntry& profile) {
  std::u16string out;
  FormatProfileDisplayName(profile, uiproc_model_info(), out);
  return out;
}

// The rows an image, text or graphics group can show. Callers pass them as a list, and the order
// of that list is the order on screen.
enum class ObjectRow { RGBProf, ColorMatch, Gray, Halftone, Destination, Edge };

// Ties an object kind to the start of its label keys. object_row appends the rest, so "ES_Img_"
// and "RGBGray" give "ES_Img_RGBGray"; a key composed this way will not be found by searching for
// the whole string.
struct ObjectKeys {
  ColorObject object;
  const char* prefix;  // "ES_Img_", "ES_Text_", "ES_Graph_"
};
constexpr ObjectKeys kImage{ColorObject::Image, "ES_Img_"};
constexpr ObjectKeys kText{ColorObject::Text, "ES_Text_"};
constexpr ObjectKeys kGraphics{ColorObject::Graphics, "ES_Graph_"};

// Adds a single row for one object. The kind of object picks the option lists, the settings block
// and the record fields; everything that is neither image nor text is treated as graphics.
void object_row(Rows& rows, const OEMDEV& r, const ObjectKeys& keys, ObjectRow what) {
  const index_list::ColorObjectLists& lists = index_list::color_lists(keys.object);
  const ColorObjectSettings& s = keys.object == ColorObject::Image  ? r.ColorImage
                                 : keys.object == ColorObject::Text ? r.ColorChar
                                                                    : r.ColorGraphics;
  const std::string prefix = keys.prefix;
  switch (what) {
    case ObjectRow::RGBProf: {
      const int value = keys.object == ColorObject::Image  ? r.nImageRGBColor.get()
                        : keys.object == ColorObject::Text ? r.nCharRGBColor.get()
                                                           : r.nGraphicsRGBColor.get();
      const ProfileEntry& p = keys.object == ColorObject::Image  ? r.ImageRGBSc
                              : keys.object == ColorObject::Text ? r.CharRGBSc
                                                                 : r.GraphRGBSc;
      // The mode number has two meanings: up to 255 it is a value of the option list, above that
      // it says a downloaded profile is in use and the name comes from the profile entry in the
      // record. So 255 is looked up, while 256 shows profile_text.
      rows.add_value(prefix + "RGBProf", value > 255 ? profile_text(p) : option_text(lists.rgb_long, value), 2);
      break;
    }
    case ObjectRow::ColorMatch: rows.add_value(prefix + "RGBColorMatch", option_text(lists.color_match, s.nColorChg), 2); break;
    case ObjectRow::Gray: rows.add_value(prefix + "RGBGray", option_text(lists.gray, s.nMkBlack), 2); break;
    case ObjectRow::Halftone: rows.add_value(prefix + "Halftone", option_text(lists.halftone, s.nScreen), 2); break;
    case ObjectRow::Destination: {
      const int value = keys.object == ColorObject::Image  ? r.nImageDestColor.get()
                        : keys.object == ColorObject::Text ? r.nCharDestColor.get()
                                                           : r.nGraphDestColor.get();
      const ProfileEntry& p = keys.object == ColorObject::Image  ? r.ImageDestSc
                              : keys.object == ColorObject::Text ? r.CharDestSc
                                                                 : r.GraphDestSc;
      // Here the limit for a downloaded profile is 128, not 256 as for the RGB profile: 127 is
      // looked up in the list, 128 takes the name from the profile entry.
      rows.add_value(prefix + "Destination",
                     value >= 128 ? profile_text(p) : option_text(lists.destination, value), 2);
      break;
    }
    case ObjectRow::Edge: {
      // The graphics edge has no label of its own.
      const BYTE on = keys.object == ColorObject::Image  ? r.nImgEdge
                      : keys.object == ColorObject::Text ? r.nTextEdge
                                                         : r.nGraphEdge;
      // Graphics borrows the text label, but the state of the box still comes from nGraphEdge.
      rows.check(keys.object == ColorObject::Image ? "ES_Img_Edge" : "ES_Text_Edge", on != 0, 2);
      break;
    }
  }
}

void object_rows(Rows& rows, const OEMDEV& r, const ObjectKeys& keys, std::initializer_list<ObjectRow> what) {
  for (ObjectRow w : what) object_row(rows, r, keys, w);
}

// The simulation group: a heading at indent 1 with its rows at indent 2. As with destinations, a
// mode of 128 or more means a downloaded profile.
void simulation_rows(Rows& rows, const OEMDEV& r) {
  rows.add("ES_PSProfile", 1);
  const int sim = r.nSimProfileMode.get();
  rows.add_value("ES_SimulationProf",
                 sim >= 128 ? profile_text(r.SimProfile) : option_text(index_list::SimulationProf, sim), 2);
  rows.check("ES_MatchPaperColor", r.bMatchPaperColor != 0, 2);
  rows.add_value("ES_Simu_CMYKGray", option_text(index_list::Simu_CMYKGray, r.nSimCMYKGray.get()), 2);
}

// For variants in which graphics has no settings of its own: the row only says whose settings it
// follows, the image's when nColorGraphics is set and the text's when it is zero.
void graphics_with_value(Rows& rows, const OEMDEV& r) {
  rows.add("ES_Graphics", 1);
  rows.label_value(r.nColorGraphics ? "ES_Graph_MatchImage" : "ES_Graph_MatchText");
}

// Lays out the colour rows for one of the dialog variants 1 to 7. The order of the calls is the
// order on screen, with headings at indent 1 and settings at indent 2. A number outside the range
// adds nothing.
void variant_rows(Rows& rows, const OEMDEV& r, int variant) {
  using enum ObjectRow;
  switch (variant) {
    case 1:
    case 2:
    case 5:
      rows.add("ES_Image", 1);
      // Variant 2 differs from 1 and 5 only here: its image group has no gray row, though its text
      // group does.
      if (variant == 2)
        object_rows(rows, r, kImage, {RGBProf, ColorMatch, Halftone});
      else
        object_rows(rows, r, kImage, {RGBProf, ColorMatch, Gray, Halftone});
      rows.add("ES_Text", 1);
      object_rows(rows, r, kText, {RGBProf, ColorMatch, Gray, Halftone});
      graphics_with_value(rows, r);
      simulation_rows(rows, r);
      // Only variant 1 closes with one destination profile for the whole page; variants 3 and 4
      // give each object its own instead.
      if (variant == 1) {
        rows.add("ES_PSProfile2", 1);
        const int dest = r.nDestProfileMode.get();
        rows.add_value("ES_DestinationProf",
                       dest >= 128 ? profile_text(r.DestProfile) : option_text(index_list::DestinationProf, dest), 2);
      }
      break;
    case 3:
    case 4:
      // Variants 3 and 4 share three full groups with a destination row in each. Variant 4 adds an
      // edge box at the end of each group, and variant 3 ends with the simulation group in its
      // place.
      rows.add("ES_Image", 1);
      object_rows(rows, r, kImage, {RGBProf, ColorMatch, Gray, Destination, Halftone});
      if (variant == 4) object_row(rows, r, kImage, Edge);
      rows.add("ES_Text", 1);
      object_rows(rows, r, kText, {RGBProf, ColorMatch, Gray, Destination, Halftone});
      if (variant == 4) object_row(rows, r, kText, Edge);
      rows.add("ES_Graphics", 1);
      object_rows(rows, r, kGraphics, {RGBProf, ColorMatch, Gray, Destination, Halftone});
      if (variant == 4)
        object_row(rows, r, kGraphics, Edge);
      else
        simulation_rows(rows, r);
      break;
    case 6:
      // The smallest variant: a halftone row per object, with no profile and no simulation rows.
      rows.add("ES_Image", 1);
      object_row(rows, r, kImage, Halftone);
      rows.add("ES_Text", 1);
      object_row(rows, r, kText, Halftone);
      rows.add("ES_Graphics", 1);
      object_row(rows, r, kGraphics, Halftone);
      break;
    case 7:
      // Like variant 5, except that graphics gets a full group of its own instead of following
      // image or text.
      rows.add("ES_Image", 1);
      object_rows(rows, r, kImage, {RGBProf, ColorMatch, Gray, Halftone});
      rows.add("ES_Text", 1);
      object_rows(rows, r, kText, {RGBProf, ColorMatch, Gray, Halftone});
      rows.add("ES_Graphics", 1);
      object_rows(rows, r, kGraphics, {RGBProf, ColorMatch, Gray, Halftone});
      simulation_rows(rows, r);
      break;
    default: break;
  }
}

std::u16string wide(const auto& field) { return platform::read_wide_field(field); }

}  // namespace

// The span views a static array, so it stays valid after the call. The label lookup does not
// consult this list, and nothing here ties it to the keys the fill functions use: a key added to a
// row has to be added here by hand.
std::span<const std::string_view> EasySummaryKeys() {
  static constexpr std::string_view kKeys[] = {
    "ES_AdhesiveBind", "ES_BCoverTray", "ES_BackCover", "ES_BindShift_Auto", "ES_BindShift_Back",
    "ES_BindShift_Front", "ES_BindShift_Inch", "ES_BindShift_MM", "ES_BindShift_Mode", "ES_BindShift_Parallel",
    "ES_BindShift_Same", "ES_BindShift_Unit", "ES_BindingEdge", "ES_BindingShift", "ES_BookletBinding",
    "ES_BookletBorder", "ES_BorderLine", "ES_CenterErase", "ES_CenterStaple", "ES_Chapter", "ES_ChapterText",
    "ES_ColAdj_Brightness", "ES_Collate", "ES_ColorAdjustment", "ES_ColorSetting", "ES_Combination", "ES_Copies",
    "ES_DestinationProf", "ES_DevOvlPages", "ES_DevOvlSurfacePrint", "ES_DevOvlSurfaceSelColor",
    "ES_DevOvlSurfaceSelDensity", "ES_DevOvlSurfaceSelPlacement", "ES_DevOvlbackPrint", "ES_DevOvlbackSelColor",
    "ES_DevOvlbackSelDensity", "ES_DevOvlbackSelPlacement", "ES_DivideFinish", "ES_DivideOutput", "ES_Dnst_Density",
    "ES_Dnst_DraftPrint", "ES_Dnst_TonerSave", "ES_DoubleSides", "ES_FCoverTray", "ES_Folding", "ES_FrontCover",
    "ES_Graph_Destination", "ES_Graph_Halftone", "ES_Graph_MatchImage", "ES_Graph_MatchText",
    "ES_Graph_RGBColorMatch", "ES_Graph_RGBGray", "ES_Graph_RGBProf", "ES_Graphics", "ES_HolePunch",
    "ES_ICM_Graphics", "ES_ICM_Host", "ES_ICM_Intent", "ES_ICM_Match", "ES_ICM_Method", "ES_ICM_Pictures",
    "ES_ICM_Printer", "ES_ICM_PrinterCalib", "ES_ICM_Proof", "ES_Image", "ES_ImageShift", "ES_ImgShiftPrn_Back",
    "ES_ImgShiftPrn_BackH", "ES_ImgShiftPrn_BackV", "ES_ImgShiftPrn_Front", "ES_ImgShiftPrn_FrontH",
    "ES_ImgShiftPrn_FrontV", "ES_ImgShiftPrn_Inch", "ES_ImgShiftPrn_MM", "ES_ImgShiftPrn_Unit", "ES_Img_Destination",
    "ES_Img_Edge", "ES_Img_Halftone", "ES_Img_RGBColorMatch", "ES_Img_RGBGray", "ES_Img_RGBProf", "ES_InTray",
    "ES_JobOffset", "ES_Landscape", "ES_MatchPaperColor", "ES_MediaColor", "ES_MediaPrePunched", "ES_MediaType",
    "ES_MediaWeight", "ES_Nup", "ES_NupStyle", "ES_OHPIntTray", "ES_OHP_Interleave", "ES_Orientation",
    "ES_OutPaperSize", "ES_OutputOrder", "ES_OutputTray", "ES_Overlay", "ES_OverlayForPPT", "ES_Overlay_Switch",
    "ES_OvlList", "ES_Ovl_Create", "ES_Ovl_Pages", "ES_Ovl_Placement", "ES_PBCoverDuplex", "ES_PBCoverMode",
    "ES_PBCoverTray", "ES_PBCoverTriming", "ES_PBSpinWidth", "ES_PSProfile", "ES_PSProfile2", "ES_PaperArrangement",
    "ES_PaperOption1", "ES_PaperOption2", "ES_PaperSize", "ES_PerfectBinding", "ES_PileMode", "ES_Portrait",
    "ES_PosterMarginLine", "ES_PrintPositionSetting", "ES_PrintWithBlack", "ES_PrnPos_BackEdge", "ES_PrnPos_Center",
    "ES_PrnPos_TopEdge", "ES_ProfList", "ES_Prof_Destination", "ES_Prof_RGBColor", "ES_RectOutMode", "ES_Resolution",
    "ES_Rotate180", "ES_SeparatePage", "ES_SeparatePageTray", "ES_Simu_CMYKGray", "ES_SimulationProf", "ES_Smoothing",
    "ES_Staple", "ES_TABImageShift", "ES_TABImageShiftValue", "ES_Tandem", "ES_Text", "ES_Text_Destination",
    "ES_Text_Edge", "ES_Text_Halftone", "ES_Text_RGBColorMatch", "ES_Text_RGBGray", "ES_Text_RGBProf", "ES_Trim",
    "ES_WMList", "ES_WM_Angle", "ES_WM_Box", "ES_WM_Color", "ES_WM_FirstPage", "ES_WM_Font", "ES_WM_Pos_X",
    "ES_WM_Pos_Y", "ES_WM_Position", "ES_WM_Repeat", "ES_WM_Sharing", "ES_WM_Size", "ES_WM_String", "ES_WM_Style",
    "ES_WM_Transparent", "ES_Watermark", "ES_Zoom", "ES_ZoomAuto", "ES_ZoomManual",
  };
  return kKeys;
}

void LoadEasySummaryTable() {
  auto& rows = table();
  // Cleared before anything can fail, so a load that stops at one of the returns below leaves an
  // empty table rather than the labels of an earlier model. Nothing is reported; the rows then
  // simply appear without labels.
  rows.clear();
  auto path = model_file_path(ModelFile::ModelData, DriverFolder::beside(uiproc_module()));
  if (!path) return;
  auto reader = VPD_OpenFile(*path);
  if (!reader) return;
  auto items = read_text_section(*reader->get(), "Easy_ShowSetting");
  if (!items) return;
  rows.reserve(items->size());
  for (const VpdText& item : *items) {
    EasySummaryRow row{};
    // A longer keyword is cut to leave one byte free, and the row starts out zeroed, so key is
    // always terminated. GetEasySummaryText relies on that when it compares.
    const size_t key = std::min(item.keyword.size(), sizeof row.key - 1);
    std::memcpy(row.key, item.keyword.data(), key);
    platform::copy_to_fixed(std::span(row.text), item.text);
    rows.push_back(row);
  }
}

// Swapping with an empty vector gives the memory back; clear alone would keep the capacity.
// Lookups after this return empty text until the table is loaded again.
void FreeEasySummaryTable() { std::vector<EasySummaryRow>().swap(table()); }

std::u16string GetEasySummaryText(std::string_view key) {
  // Rows without a label are added with an empty key and end here, without a search.
  if (key.empty()) return {};
  // A linear search that ignores ASCII case. If the model data holds a key twice, the first entry
  // in file order is used, and an unknown key gives an empty label.
  for (const EasySummaryRow& row : table())
    if (platform::iequals_ascii(row.key, key)) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.text)));
  return {};
}

// Fills the tab control in a fixed order. Each tab carries its number, from 1 to 7, and
// EditEasySet_FillSummary chooses the page by it, so moving or adding an entry here means changing
// the switch there as well.
void CreateSummaryTabs(HWND tabs) {
  struct Tab {
    std::span<const DispStringItem> rows;
    const char* keyword;
  };
  const Tab kTabs[] = {
      {ui_text::Property_1, "Prop_Basic"},    {ui_text::Property_2, "Prop_Layout"},
      {ui_text::Property_12, "Prop_Finisher"}, {ui_text::Property_3, "Prop_CoverPage"},
      {ui_text::Property_4, "Prop_WatermarksForms"}, {ui_text::Property_6, "Prop_Quality"},
      {ui_text::Property_Other, "Prop_Other"},
  };
  // Old tabs are removed first, so the call can be repeated without doubling them.
  SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
  int at = 0;
  for (const Tab& tab : kTabs) {
    // A title that is not found leaves the tab blank, but the tab is still inserted, so the
    // numbers of the tabs after it do not shift.
    const DispStringItem* row = find_disp_string(tab.rows, tab.keyword);
    std::u16string title;
    // "&" marks a mnemonic: dropped, "&&" leaves one.
    for (const char16_t* c = row ? row->szText : u""; *c; ++c) {
      // "&Basic" becomes "Basic": the next character is not another "&", so this one is skipped.
      // In "A&&B" the pointer moves to the second "&", which is kept, giving "A&B". A lone "&" at
      // the end sees the terminator next and is dropped as well.
      if (*c == u'&') {
        if (c[1] != u'&') continue;
        ++c;
      }
      title.push_back(*c);
    }
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = title.data();
    // Numbers start at 1, so the first tab has 1 and the seventh has 7.
    item.lParam = at + 1;
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
    ++at;
  }
  // Selecting a tab by message sends no change notification to the dialog, so the caller has to
  // fill the list itself afterwards.
  SendMessageW(tabs, TCM_SETCURSEL, 0, 0);
}

// Sets up the styles, the check box images and three columns. Columns that already exist are not
// removed, so a second call on the same list would insert three more.
void CreateSummaryColumns(HWND list) {
  // The first argument is a mask: only the full-row style is touched and other extended styles
  // stay as they are.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  if (HIMAGELIST checks = CreateCheckImageList())
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(checks));
  RECT client{};
  GetClientRect(list, &client);
  const char* keywords[] = {"EditEasy_Control", "EditEasy_Value1", "EditEasy_Value2"};
  for (int c = 0; c < 3; ++c) {
    const DispStringItem* row = find_disp_string(ui_text::Dlg_EditEasySet, keywords[c]);
    std::u16string heading = row ? std::u16string(row->szText) : std::u16string();
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = heading.data();
    column.iSubItem = c;
    // With a client width of 400 the columns are 150, 100 and 150. With 200 the rest would be -50,
    // which is raised to 0.
    column.cx = c < 2 ? kColumnWidths[c]
                      : std::max<int>(0, (client.right - client.left) - kColumnWidths[0] - kColumnWidths[1]);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
}

// Inserts a row and returns the index the list gave it, or -1 when the insert fails. The label is
// looked up by key, so an unknown key gives a row with empty text. Indent counts in widths of the
// check box image, not in pixels.
int AddSummaryRow(HWND list, std::string_view key, int indent, bool has_check, bool checked, int position) {
  std::u16string label = GetEasySummaryText(key);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_INDENT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = position;
  item.pszText = label.data();
  item.iIndent = indent;
  // Check states 1 and 2 are the list's first two frames (empty box, box
  // with its mark); a row without a box has no image.
  item.iImage = has_check ? (checked ? kSummaryChecked : kSummaryUnchecked) - 1 : -1;
  // Zero marks an ordinary row, which end leaves alone when it draws the dashes.
  item.lParam = 0;
  return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int AddSummarySeparator(HWND list, int position) {
  char16_t empty[1] = {};
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = position;
  item.pszText = empty;
  item.iImage = -1;
  // The mark end looks for. The row stays blank until then, because the dashes depend on which
  // columns turn out to be in use.
  item.lParam = 1;
  return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void SetSummaryValue(HWND list, int row, int column, std::u16string_view text) {
  // Covers the -1 that a failed insert leaves in Rows, so the values of a missing row are dropped
  // instead of landing elsewhere.
  if (row < 0) return;
  // The message needs a writable, terminated string, and a view promises neither: the first part
  // of a long chapter text, for instance, ends in the middle of its buffer.
  std::u16string copy(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = copy.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Redraws the list for the tab now selected, so it has to be called after a change of tab as well
// as after a change of setting. The fill functions dereference data.settings without a test of
// their own and rely on the check made here.
void EditEasySet_FillSummary(HWND dialog, SheetHandle sheet, const SettingData* data) {
  HWND list = GetDlgItem(dialog, IDC_SUMMARY_LIST);
  HWND tabs = GetDlgItem(dialog, IDC_SUMMARY_TABS);
  if (!list || !tabs) return;
  // With nothing to show, the list is emptied so that the rows of the previous setting do not stay
  // on screen.
  if (!data || !data->settings) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    return;
  }
  const LRESULT at = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  // With no tab selected, or if the tab cannot be read, the list keeps its current content.
  if (at < 0 || !SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item))) return;
  // The choice goes by the number stored in the tab, not by its position.
  switch (item.lParam) {
    case 1: FillSummaryBasic(sheet, list, *data); break;
    case 2: FillSummaryLayout(sheet, list, *data); break;
    case 3: FillSummaryFinishing(sheet, list, *data); break;
    case 4: FillSummaryCover(sheet, list, *data); break;
    case 5: FillSummaryStamp(sheet, list, *data); break;
    case 6: FillSummaryQuality(sheet, list, *data); break;
    case 7: FillSummaryOther(sheet, list, *data); break;
    default: break;
  }
}

void FillSummaryBasic(SheetHandle sheet, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  const ModelInfo& m = uiproc_model();
  begin(list);
  Rows rows(list);
  rows.add("ES_Orientation");
  // The value 1 is portrait here and in the booklet rows; every other value shows as landscape.
  rows.label_value(r.nOrientation == 1 ? "ES_Portrait" : "ES_Landscape");
  PaperPreviewInput in;
  in.record = &r;
  in.model = uiproc_model_info();
  // The paper lists are taken from the sheet only when there is one and it is not in standby.
  // Otherwise the input keeps its default lists, and the sizes are composed from the record and
  // the model alone.
  if (const PageWorkData* work = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr) {
    in.in_papers = papers(work->pInPaperList, work->cInPaperList);
    in.out_papers = papers(work->pOutPaperList, work->cOutPaperList);
  }
  const PaperSizeTexts paper = ComposePaperSizeTexts(in);
  rows.add_value("ES_PaperSize", paper.document);
  rows.add_value("ES_OutPaperSize", paper.output);
  // The label is model data: a format only for the two numbers.
  rows.add("ES_Zoom");
  {
    // The row is added with the raw label first, then column 0 is overwritten with the label
    // filled in with the zoom range. A label such as "Zoom [%d-%d]" on a model that gives no
    // limits would read "Zoom [25-400]". If formatting fails, the raw label stays.
    const std::u16string label = GetEasySummaryText("ES_Zoom");
    if (auto text = platform::format(std::u16string_view(label), m.nZoomMin ? m.nZoomMin : 25,
                                     m.nZoomMax ? m.nZoomMax : 400))
      rows.value(*text, 0);
    rows.label_value(r.bScaleAuto ? "ES_ZoomAuto" : "ES_ZoomManual");
    // Auto or manual stands in column 1 and the percentage in column 2. The doubled sign prints
    // one "%", so a scale of 100 shows as "100%".
    if (auto scale = platform::format(std::u16string_view(u"%d%%"), static_cast<int>(r.nScale.get())))
      rows.value(*scale, 2);
  }
  rows.add_value("ES_InTray", option_text(m.pInTray.get(), r.nDefaultSource.get()));
  rows.add_value("ES_MediaType", option_text(m.pMediaType.get(), r.nMediaType.get()));
  // Without a media entry for the selected tray, weight, colour and punching are left out
  // altogether, even when the model supports them.
  if (const PTInfo* media = tray_media(r)) {
    if (m.fsMediaWeight) rows.add_value("ES_MediaWeight", option_text(m.pMediaWeight.get(), media->nPaperWeight.get()));
    if (m.fsMediaColor) rows.add_value("ES_MediaColor", option_text(m.pMediaColor.get(), media->nPaperColor.get()));
    if (m.fsMediaPrePunched)
      rows.add_value("ES_MediaPrePunched", option_text(m.pMediaPrePunched.get(), media->nPaperPrePunched));
  }
  rows.add_value("ES_Copies", number(r.nCopies.get()));
  if (m.fsCollate) rows.check("ES_Collate", r.bCollate != 0);
  if (m.fsJobOffset) rows.check("ES_JobOffset", r.bJobOffset != 0);
  if (m.fsPaperOption1) rows.check("ES_PaperOption1", r.bPaperOption1 != 0);
  if (m.fsPaperOption2) rows.check("ES_PaperOption2", r.bPaperOption2 != 0);
  end(list, false);
}

void FillSummaryLayout(SheetHandle sheet, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  const ModelInfo& m = uiproc_model();
  begin(list);
  Rows rows(list);
  // Values 7 to 9 of nNup are poster printing, where one page spreads over several sheets. They
  // swap the page order and border rows for the margin line row.
  const bool poster = r.nNup >= 7 && r.nNup <= 9;
  rows.check("ES_Nup", r.bNup != 0);
  if (!poster || m.fsPoster) {
    // The table may be null and has no stored length, so its entries are counted up to the first
    // empty keyword to form the span for the lookup. A null table gives zero entries and therefore
    // an empty value.
    const NupOptionItem* nup = GetNupOptionTable(sheet, nullptr);
    size_t n = 0;
    while (nup && nup[n].item.szKeyword[0]) ++n;
    rows.value(packed_option_text(std::span<const NupOptionItem>(nup, n), r.nNup));
  }
  if (!poster) {
    rows.add_value("ES_NupStyle", option_text(option_name::NupStyle, r.nPageLayout), 1);
    rows.check("ES_BorderLine", r.bNupBorder_ui != 0, 1);
    // The line style goes into the value column of the border row above, beside its check box.
    rows.value(option_text(option_name::BorderLine, r.bPageBorder));
  } else {
    rows.check("ES_PosterMarginLine", r.nPosterMarginLine != 0, 1);
  }
  if (m.fsEngine2in1) {
    rows.check("ES_Combination", r.bLayout != 0);
    rows.value(option_text(m.pCombination.get(), r.nLayoutMode));
  }
  rows.check("ES_Rotate180", r.bRotate180 != 0);
  if (m.fsChapter) {
    rows.check("ES_Chapter", r.bChapterMode != 0);
    // Kept in a named string because both rows below are views into it. A text of 300 characters
    // shows 259 in the labelled row and the other 41 in the next one.
    const std::u16string text = wide(r.szChapterPage);
    rows.add_value("ES_ChapterText", std::u16string_view(text).substr(0, kChapterChars), 1);
    // A longer text goes on unlabelled: the row holds 259 characters.
    if (text.size() > kChapterChars) rows.add_value("", std::u16string_view(text).substr(kChapterChars), 1);
  }
  rows.add_value("ES_DoubleSides", option_text(m.pDoubleSides.get(), r.nDuplex));
  if (m.fsAdhesiveBind) rows.check("ES_AdhesiveBind", r.bMusenToji != 0);
  // Only duplex modes 3 and 4 are booklets. For them the binding names come from a table chosen by
  // orientation, so the same nBookletOrder can read differently in portrait and landscape.
  if (m.fsBookletPrint && (r.nDuplex == 3 || r.nDuplex == 4)) {
    rows.add_value("ES_BookletBinding",
                   r.nOrientation == 1 ? option_text(option_name::BookletBinding_Port, r.nBookletOrder)
                                       : option_text(option_name::BookletBinding_Land, r.nBookletOrder),
                   1);
    rows.check("ES_BookletBorder", r.bBookletBorder != 0, 1);
  }
  if (m.fsSeparatePagePrint) {
    // A negative answer means the direction of the sheet is not settled, and the row is left out.
    // Otherwise zero selects the portrait names and a positive value the landscape ones.
    const int sheet_landscape = GetNupSheetLandscape(r);
    if (sheet_landscape >= 0)
      rows.add_value("ES_BindingEdge", sheet_landscape ? option_text(option_name::BindingEdge_PRN_Landscape, r.nBinding)
                                                       : option_text(option_name::BindingEdge_PRN_Portrait, r.nBinding));
  } else {
    rows.add_value("ES_BindingEdge", option_text(option_name::BindingEdge_MFP, r.nBinding));
  }
  if (m.fsBindingShift) {
    rows.check("ES_BindingShift", r.bBinding != 0);
    rows.add("ES_BindShift_Mode", 1);
    rows.label_value(r.nBindingMode ? "ES_BindShift_Auto" : "ES_BindShift_Parallel");
    rows.add("ES_BindShift_Unit", 1);
    rows.label_value(r.byBindingUnit ? "ES_BindShift_Inch" : "ES_BindShift_MM");
    const bool inch = r.byBindingUnit != 0;
    // The record keeps a separate number for each unit, and nothing is converted here. Inches are
    // stored in hundredths, so 39 shows as "0.39"; millimetres are whole, so 10 shows as "10".
    rows.add_value("ES_BindShift_Front", inch ? decimal(r.nBindingUp_Inch.get(), 2) : number(r.nBindingUp.get()), 1);
    rows.add_value("ES_BindShift_Back", inch ? decimal(r.nBindingDown_Inch.get(), 2) : number(r.nBindingDown.get()), 1);
    rows.check("ES_BindShift_Same", r.bBindingSame != 0, 1);
  }
  if (m.fsImageShift) {
    const bool inch = r.byImageShiftUnit != 0;
    // Unlike the binding shift, millimetres are in tenths here: 125 shows as "12.5". Inches are
    // again in hundredths, so 49 shows as "0.49".
    const auto shift = [&](int mm, int in) { return inch ? decimal(in, 2) : decimal(mm, 1); };
    rows.check("ES_ImageShift", r.bImgShift != 0);
    rows.add("ES_ImgShiftPrn_Unit", 1);
    rows.label_value(inch ? "ES_ImgShiftPrn_Inch" : "ES_ImgShiftPrn_MM");
    rows.add("ES_ImgShiftPrn_Front", 1);
    rows.add_value("ES_ImgShiftPrn_FrontH", shift(r.nFrontImgShiftX.get(), r.nFrontImgShiftX_Inch.get()), 2);
    rows.add_value("ES_ImgShiftPrn_FrontV", shift(r.nFrontImgShiftY.get(), r.nFrontImgShiftY_Inch.get()), 2);
    rows.add("ES_ImgShiftPrn_Back", 1);
    rows.add_value("ES_ImgShiftPrn_BackH", shift(r.nBackImgShiftX.get(), r.nBackImgShiftX_Inch.get()), 2);
    rows.add_value("ES_ImgShiftPrn_BackV", shift(r.nBackImgShiftY.get(), r.nBackImgShiftY_Inch.get()), 2);
  }
  if (m.fsTABImageShift) {
    rows.check("ES_TABImageShift", r.bTABImageShift != 0);
    // This width is kept in tenths of a millimetre only and ignores the unit chosen for the image
    // shift.
    rows.add_value("ES_TABImageShiftValue", decimal(r.nTABWidth_mm.get(), 1), 1);
  }
  if (m.fsPrintPosition) {
    rows.add("ES_PrintPositionSetting");
    // A position above 2 has no label, so the row stands with an empty value.
    if (r.nPrintPosition <= 2)
      rows.label_value(r.nPrintPosition == 0   ? "ES_PrnPos_TopEdge"
                       : r.nPrintPosition == 1 ? "ES_PrnPos_Center"
                                               : "ES_PrnPos_BackEdge");
  }
  end(list, false);
}

// Each row appears only if the model has the feature. Where a feature has a mode, the box shows
// whether it is on and the value shows the stored mode, which is there even while the box is
// empty.
void FillSummaryFinishing(SheetHandle, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  const ModelInfo& m = uiproc_model();
  begin(list);
  Rows rows(list);
  if (m.fsStaple) {
    rows.check("ES_Staple", r.bStaple != 0);
    rows.value(option_text(m.pStaple.get(), r.nStapleMode));
  }
  if (m.fsHolePunch) {
    rows.check("ES_HolePunch", r.bPunch != 0);
    rows.value(option_text(m.pHolePunch.get(), r.nPunchNum));
  }
  if (m.fsFolding) {
    rows.check("ES_Folding", r.bFolding != 0);
    rows.value(option_text(m.pFolding.get(), r.nFoldingMode));
  }
  if (m.fsCenterStaple) rows.check("ES_CenterStaple", r.bCenterStapleFold != 0);
  if (m.fsCenterErase) rows.check("ES_CenterErase", r.bCenterErase != 0);
  if (m.fsTrim) rows.check("ES_Trim", r.bTrim != 0);
  if (m.fsDivideOutput) {
    rows.check("ES_DivideOutput", r.bPageLoop != 0);
    // The count is shown whether or not dividing is switched on.
    rows.add_value("ES_DivideFinish", number(r.nPageLoopNum.get()), 1);
  }
  if (m.fsOutputTray) rows.add_value("ES_OutputTray", option_text(m.pOutputTray.get(), r.nOutBin.get()));
  if (m.fsOutputOrder) rows.add_value("ES_OutputOrder", option_text(m.pOutputOrder.get(), r.nOutputMode));
  if (m.fsPaperArrangement)
    rows.add_value("ES_PaperArrangement", option_text(m.pPaperArrangement.get(), r.bPaperArrangement));
  if (m.fsPileMode) rows.check("ES_PileMode", r.bPileMode != 0);
  if (m.fsTandem) rows.check("ES_Tandem", r.bTandem != 0);
  if (m.fsPerfectBinding) {
    // The sub-rows follow the model flag and not this box, so they are listed even when perfect
    // binding is off.
    rows.check("ES_PerfectBinding", r.bPerfectBinding != 0);
    rows.add_value("ES_PBCoverMode", option_text(option_name::PBCoverMode, r.nCoverMode), 1);
    rows.add_value("ES_PBCoverTray", option_text(option_name::PBCoverTray, r.nCoverTray), 1);
    rows.check("ES_PBCoverDuplex", r.bCoverDuplex != 0, 1);
    rows.check("ES_PBCoverTriming", r.bCoverTrim != 0, 1);
    // The width is in tenths of a millimetre: 35 shows as "3.5".
    rows.add_value("ES_PBSpinWidth", decimal(r.nSpinWidth_mm.get(), 1), 1);
  }
  end(list, false);
}

void FillSummaryCover(SheetHandle, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  const ModelInfo& m = uiproc_model();
  begin(list);
  Rows rows(list);
  // Modes 2 and 3 (cover pages the device prints itself) are never shown.
  const auto cover_mode = [](const auto& table, int value) {
    return value == 2 || value == 3 ? std::u16string() : option_text(table, value);
  };
  rows.check("ES_FrontCover", r.bFrontCover != 0);
  // The model flag chooses between two name tables for the same stored mode, so the right flag has
  // to go with the right side: fsFCoverPrint for the front, fsBCoverPrint for the back.
  rows.value(m.fsFCoverPrint == 1 ? cover_mode(option_name::FrontCover_1, r.nFrontCoverMode)
                                  : cover_mode(option_name::FrontCover_2, r.nFrontCoverMode));
  rows.add_value("ES_FCoverTray", option_text(m.pFCoverTray.get(), r.nFrontCoverTray.get()), 1);
  rows.check("ES_BackCover", r.bBackCover != 0);
  rows.value(m.fsBCoverPrint == 1 ? cover_mode(option_name::BackCover_1, r.nBackCoverMode)
                                  : cover_mode(option_name::BackCover_2, r.nBackCoverMode));
  rows.add_value("ES_BCoverTray", option_text(m.pBCoverTray.get(), r.nBackCoverTray.get()), 1);
  rows.check("ES_SeparatePage", r.CoverPrinter.bSeparator != 0);
  // Mode 1 is not named: the row keeps its check box and leaves the value empty.
  if (r.CoverPrinter.nSeparatorMode != 1)
    rows.value(option_text(option_name::SeparatePage, r.CoverPrinter.nSeparatorMode));
  rows.add_value("ES_SeparatePageTray", option_text(m.pSeparatePageTray.get(), r.CoverPrinter.nSeparatorTray.get()),
                 1);
  // The only rows on this tab that depend on a model flag; covers and separator pages are listed
  // for every model.
  if (m.fsOHP_Interleave) {
    rows.check("ES_OHP_Interleave", r.bOHP != 0);
    rows.value(option_text(m.pOHP_Interleave.get(), r.nOHPMode));
    rows.add_value("ES_OHPIntTray", option_text(m.pOHPIntTray.get(), r.nOHPTray.get()), 1);
  }
  end(list, false);
}

namespace {

std::u16string host_form_name(const FormEntry& form) {
  std::u16string path = platform::read_wide_field(form.host.szPath);
  // Either kind of slash counts, and the last one decides: "forms\a/b.frm" gives "b.frm". A path
  // without a slash is returned whole.
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The form name the form file's header gives: its ANSI name, else its wide
// one; empty when the file does not read.
std::u16string host_form_title(const FormEntry& form) {
  const std::u16string path = platform::read_wide_field(form.host.szPath);
  FormFileHeader header{};
  // Opens the form file on each call, so showing host forms reads from disk every time the tab is
  // filled. A file that is missing or unreadable only costs the title.
  if (path.empty() || !ReadFormFileHeader(path.c_str(), &header)) return {};
  std::u16string title = platform::to_utf16(read_ansi_field(header.szFormName));
  if (title.empty())
    for (const auto& c : header.wszFormName) {
      if (c.get() == u'\0') break;
      title.push_back(c.get());
    }
  return title;
}

// Gives "name (title)", or just the file name when there is no title, so no empty brackets appear.
std::u16string host_form_text(const FormEntry& form) {
  const std::u16string title = host_form_title(form);
  return title.empty() ? host_form_name(form) : host_form_name(form) + u" (" + title + u")";
}

std::u16string location_text(int32_t value) {
  return option_text(uiproc_model().pOvlForm_Location.get(), value);
}

std::u16string device_form_text(const FormEntry& form, bool with_title) {
  const std::u16string name = platform::to_utf16(read_ansi_field(form.device.szFname));
  const std::u16string title = platform::to_utf16(read_ansi_field(form.device.szFormName));
  // The location comes from the model's table and may be empty, in which case the text simply ends
  // after the space.
  const std::u16string where = location_text(form.device.dwSrcType.get());
  if (!with_title) return name;
  return title.empty() ? name + u" " + where : name + u" (" + title + u") " + where;
}

void overlay_row(Rows& rows, const OEMDEV& r, const SettingData& data, int kind) {
  rows.check("ES_Overlay", r.bOverlay != 0);
  const int at = r.nFormListPos.get();
  // The list position is stored in the record, while the forms come with the setting, so the two
  // can disagree. A negative position or one past the end leaves the row with its box and no name,
  // as does an overlay that is off.
  if (!r.bOverlay || at < 0 || static_cast<size_t>(at) >= data.forms.size()) return;
  const FormEntry& form = data.forms[static_cast<size_t>(at)];
  // Kind 0 reads the device part of the entry and any other kind the host part, so kind has to
  // match the way the forms were collected.
  rows.value(kind == 0 ? device_form_text(form, true) : host_form_text(form));
}

}  // namespace

void FillSummaryStamp(SheetHandle, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  const ModelInfo& m = uiproc_model();
  begin(list);
  Rows rows(list);
  rows.check("ES_Watermark", r.bWmk != 0);
  // When the watermark is on, its title and details come from the copy inside the record. When it
  // is off, only the name at the stored list position is shown, provided the position lies within
  // the list.
  if (r.bWmk) {
    rows.value(wide(r.WmkInfo.szWmkTitle));
  } else if (r.wWmkListPos.get() < data.watermark_order.size()) {
    rows.value(wide(data.watermark_order[r.wWmkListPos.get()].szName));
  }
  if (r.bWmk) {
    const WMInfo& w = r.WmkInfo;
    rows.add_value("ES_WM_String", wide(w.szWmkStr), 1);
    rows.add_value("ES_WM_Font", wide(w.szFontName), 1);
    rows.add_value("ES_WM_Style", option_text(option_name::WM_Style, w.nStyle.get()), 1);
    // The colour is looked up as a plain number, so one that is not in the table shows as an empty
    // value.
    rows.add_value("ES_WM_Color", option_text(option_name::WM_Color, static_cast<int32_t>(w.crColor.get())), 1);
    rows.add_value("ES_WM_Size", number(w.wSize.get()), 1);
    rows.add_value("ES_WM_Box", option_text(option_name::WM_Box, w.wFrame.get()), 1);
    rows.add("ES_WM_Position", 1);
    rows.add_value("ES_WM_Pos_X", number(static_cast<int>(w.ptWmkPos.x.get())), 2);
    rows.add_value("ES_WM_Pos_Y", number(static_cast<int>(w.ptWmkPos.y.get())), 2);
    rows.add_value("ES_WM_Angle", number(w.nAngle.get()), 1);
    rows.check("ES_WM_Transparent", w.bBkGrnd != 0, 1);
    rows.check("ES_WM_FirstPage", w.bFstPg != 0, 1);
    rows.check("ES_WM_Repeat", w.bMultiStamp != 0, 1);
  }
  const int kind = OverlayKind();
  if (m.fsOverlay) {
    // Kind 1 shows form creation, the overlay and its page settings, and kind 0 the overlay row
    // alone. Other kinds go by the overlay switch, with the device settings listed in full only
    // when it is on with option 2.
    if (kind == 1) {
      rows.check("ES_Ovl_Create", r.bCreateForm != 0);
      overlay_row(rows, r, data, kind);
      rows.add_value("ES_Ovl_Pages", option_text(option_name::Ovl_Pages, r.nOverlay), 1);
      rows.add_value("ES_Ovl_Placement", option_text(option_name::Ovl_Placement, r.nFormLaying), 1);
    } else if (kind == 0) {
      overlay_row(rows, r, data, kind);
    } else if (r.bOverlay_Switch && r.nOverlay_Switch_op == 2) {
      const DevOvlSettings& d = r.DevOvlInfo;
      rows.check("ES_Overlay_Switch", true);
      rows.value(option_text(index_list::Overlay_Switch, r.nOverlay_Switch_op));
      // Writes the four rows of one side. Front and back have their own keys and name tables but
      // the same layout of settings, so a change here affects both.
      const auto side = [&](const char* print, bool on, const DevOvlSide& s, const char* color, const char* density,
                            const char* placement, const auto& colours, const auto& placements) {
        rows.check(print, on, 1);
        rows.add_value(color, option_text(colours, s.nDevOvlColor), 2);
        rows.add_value(density, number(s.nDevOvlDensity), 2);
        rows.add_value(placement, option_text(placements, s.nDevOvlPlacement), 2);
      };
      side("ES_DevOvlSurfacePrint", d.bDevOvlSurfacePrint != 0, d.DevOvlSurface, "ES_DevOvlSurfaceSelColor",
           "ES_DevOvlSurfaceSelDensity", "ES_DevOvlSurfaceSelPlacement", option_name::DevOvlSurfaceSelColor,
           option_name::DevOvlSurfaceSelPlacement);
      side("ES_DevOvlbackPrint", d.bDevOvlBackPrint != 0, d.DevOvlBack, "ES_DevOvlbackSelColor",
           "ES_DevOvlbackSelDensity", "ES_DevOvlbackSelPlacement", option_name::DevOvlBackSelColor,
           option_name::DevOvlBackSelPlacement);
      rows.add_value("ES_DevOvlPages", option_text(option_name::DevOvlPages, d.nDevOvlPages), 1);
    } else {
      rows.check("ES_Overlay_Switch", r.bOverlay_Switch != 0);
      // The option is named only when the switch is exactly 1; another non-zero value ticks the
      // box and leaves the value empty.
      if (r.bOverlay_Switch == 1) rows.value(option_text(index_list::Overlay_Switch, r.nOverlay_Switch_op));
      rows.add_value("ES_Ovl_Pages", option_text(option_name::Ovl_Pages, r.nOverlay), 1);
      rows.add_value("ES_Ovl_Placement", option_text(option_name::Ovl_Placement, r.nFormLaying), 1);
    }
  }
  // From here on the tab lists what is available rather than what is set, so these rows appear
  // even with the watermark and overlay off.
  rows.separator();
  rows.add("ES_WMList");
  for (const WMOrder& order : data.watermark_order) {
    rows.add_value("", wide(order.szName), 1);
    // The order list holds only names and keys; the text is in one of two lists, chosen by the
    // public flag. The first mark with the same key supplies it, and if none matches the row shows
    // its name alone.
    const auto& marks = order.bPublic.get() ? data.shared_watermarks : data.user_watermarks;
    for (const WMInfo& w : marks)
      if (std::strncmp(w.szKey, order.szKey, sizeof w.szKey) == 0) {
        rows.value(wide(w.szWmkStr));
        break;
      }
    // The row is still the one added for this entry, so the sharing note lands beside its text, in
    // column 2.
    if (order.bPublic.get()) rows.label_value("ES_WM_Sharing", 2);
  }
  rows.separator();
  rows.add("ES_OvlList");
  for (const FormEntry& form : data.forms) {
    // The form's own name stands where the label does.
    rows.add("", 1);
    // Device forms show file name, form name and location. Host forms have no location here, so
    // their column 2 stays empty.
    if (kind == 0) {
      rows.value(platform::to_utf16(read_ansi_field(form.device.szFname)), 0);
      rows.value(platform::to_utf16(read_ansi_field(form.device.szFormName)));
      rows.value(location_text(form.device.dwSrcType.get()), 2);
    } else {
      rows.value(host_form_name(form), 0);
      rows.value(host_form_title(form));
    }
  }
  // This tab has separator rows, so end is told to draw their dashes; the same holds for the
  // quality tab.
  end(list, true);
}

void FillSummaryQuality(SheetHandle sheet, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  const ModelInfo& m = uiproc_model();
  begin(list);
  Rows rows(list);
  if (m.fsSmoothing) {
    rows.check("ES_Smoothing", r.bSmoothing != 0);
    // The flag and the table are tested apart: a model may offer smoothing without levels, and
    // then only the box is shown.
    if (m.pSmoothing_op) rows.value(option_text(m.pSmoothing_op.get(), r.nSmoothing));
  }
  if (m.fsDnst_TonerSave) rows.check("ES_Dnst_TonerSave", r.bTonerSave != 0);
  if (m.fsDnst_DraftPrint) rows.check("ES_Dnst_DraftPrint", r.bDraftPrint != 0);
  if (m.fsDlg_ColorAdjust) {
    rows.add("ES_ColorAdjustment");
    // Dialog type 1 has no density, so only brightness follows the heading.
    if (m.fsDlg_ColorAdjustType != 1) rows.add_value("ES_Dnst_Density", number(r.nMonoDensity), 1);
    rows.add_value("ES_ColAdj_Brightness", number(r.nMonoBrightness), 1);
  }
  rows.add_value("ES_ColorSetting", option_text(index_list::ColorSetting, r.nColorMatch));
  const int variant = m.fsDlg_ColorSetting;
  // Colour setting 7 brings up the ICM rows.
  if (r.nColorMatch == 7) {
    const int method = r.ColorICM.nMethod;
    rows.add("ES_ICM_Method", 1);
    // Methods 1 and 2 share the host label, 3 is the printer and 4 the printer with calibration.
    // Any other value leaves the cell empty.
    if (method >= 1 && method <= 4)
      rows.label_value(method <= 2 ? "ES_ICM_Host" : method == 3 ? "ES_ICM_Printer" : "ES_ICM_PrinterCalib");
    const char* intents[] = {"ES_ICM_Graphics", "ES_ICM_Pictures", "ES_ICM_Proof", "ES_ICM_Match"};
    rows.add("ES_ICM_Intent", 1);
    // Intents count from 1 and the array from 0, so 2 picks "ES_ICM_Pictures". The range test
    // keeps the index within the four entries.
    if (r.ColorICM.nIntent >= 1 && r.ColorICM.nIntent <= 4) rows.label_value(intents[r.ColorICM.nIntent - 1]);
  }
  // Variant 7 shows its colour rows under every colour setting; variants 1 to 6 show them only
  // under setting 8.
  if (variant == 7)
    variant_rows(rows, r, 7);
  else if (r.nColorMatch == 8 && variant >= 1 && variant <= 6)
    variant_rows(rows, r, variant);
  rows.add_value("ES_Resolution", option_text(m.pResolution.get(), r.byResolution));
  if (m.fsPrintWithBlack) {
    rows.check("ES_PrintWithBlack", r.bPrintBlack != 0);
    rows.value(option_text(index_list::PrintWithBlack, r.nPrintBlack));
  }
  // Besides the model flag, the colour setting table must have a name for value 8, the setting
  // that opens the detailed rows of variants 1 to 6. If it has none, the profiles are not listed.
  if (m.fsColorSetting_MngProf && !option_text(index_list::ColorSetting, 8).empty()) {
    rows.separator();
    rows.add("ES_ProfList");
    // One group per profile type: a heading, then a row for each profile with the download name as
    // its value and the location in column 2. An empty list leaves the heading alone.
    const auto profiles = [&](const char* head, std::span<const PrnProfileInfo> list_of) {
      rows.add(head, 1);
      for (const PrnProfileInfo& p : list_of) {
        rows.add_value("", wide(p.szDownloadName), 2);
        rows.value(wide(p.szProfileName));
        rows.value(option_text(m.pProf_Location.get(), static_cast<int32_t>(p.dwSrcType.get())), 2);
      }
    };
    // The profiles come from the sheet and not from the setting, so every setting viewed on the
    // same sheet shows the same lists.
    profiles("ES_Prof_RGBColor", Sheet_RgbProfiles(sheet));
    profiles("ES_Prof_Destination", Sheet_DestProfiles(sheet));
  }
  end(list, true);
}

void FillSummaryOther(SheetHandle, HWND list, const SettingData& data) {
  const OEMDEV& r = *data.settings;
  begin(list);
  Rows rows(list);
  // Shown for every model, unlike the row below.
  rows.check("ES_OverlayForPPT", r.bPPTRmvWhiteBkg.get() != 0);
  if (uiproc_model().fsRectOutMode) rows.check("ES_RectOutMode", r.bRectOutMode != 0);
  end(list, false);
}
