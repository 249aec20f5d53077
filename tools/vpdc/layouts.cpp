#include "layouts.h"

#include <platform/codepage.h>
#include <platform/text.h>

#include <cerrno>
#include <cstdlib>

namespace vpdc {
namespace {

using T = FieldType;

// Option entry: most feature sections.
constexpr Field kOption[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"value", T::I32, 12, 4},
    {"text", T::Chars, 16, 128},
};
// Tray and media entry ("InTray", "MediaType", "Collate", ...).
constexpr Field kTray[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"value", T::I32, 12, 4},
    {"flags", T::I32, 24, 4},      {"text", T::Chars, 28, 128},
};
// Resolution entry.
constexpr Field kResolution[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"horizontal", T::I32, 20, 4},
    {"vertical", T::I32, 24, 4},   {"third", T::I32, 28, 4},      {"bits", T::I32, 32, 4},
};
// Short entry ("TabPaperPaperSize", device options and settings).
constexpr Field kShort[] = {
    {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"value", T::I32, 12, 4},
    {"word1", T::I32, 16, 4},      {"word2", T::I32, 20, 4},      {"word3", T::I32, 24, 4},
};

// Paper size entry: the "UserPaper" entry gives the smallest size in
// width/length and the largest in max_width/max_length; each block counts
// only when its flag is set. dots_flag: the dot sizes at 600 dpi and at a
// second resolution are given; margins_flag: the margin in 0.1 mm (the first
// of the four margins); margin_dots_flag: the margin in dots at a resolution,
// and a second one; margin_points_flag: the margin in points. text is the
// PrintTicket name of the paper; related* name the paper of half its size.
#define VPDC_PAPER_METRICS                                                                        \
  {"keyword", T::AnsiRef, 0, 4}, {"display", T::WideRef, 8, 4}, {"id", T::I32, 16, 4},            \
      {"width", T::I32, 24, 4}, {"length", T::I32, 28, 4}, {"max_width", T::I32, 32, 4},          \
      {"max_length", T::I32, 36, 4}, {"dots_flag", T::I32, 40, 4}, {"block_a", T::I32, 44, 4},     \
      {"width_dots", T::I32, 48, 4}, {"length_dots", T::I32, 52, 4},                              \
      {"resolution2", T::I32, 56, 4}, {"width_dots2", T::I32, 60, 4},                             \
      {"length_dots2", T::I32, 64, 4}, {"block_a_rest", T::Words, 68, 48},                        \
      {"b_flag", T::I32, 124, 4}, {"pair_b", T::Words, 128, 8}, {"margins", T::Words, 136, 16},   \
      {"margin_resolution", T::I32, 152, 4}, {"margin_dots", T::I32, 156, 4},                     \
      {"block_c", T::Words, 160, 12}, {"margin_resolution2", T::I32, 172, 4},                     \
      {"margin_dots2", T::I32, 176, 4}, {"block_c_rest", T::Words, 180, 92},                      \
      {"margin_points", T::I32, 272, 4}, {"block_d", T::Words, 276, 12},                          \
      {"margins_flag", T::I32, 288, 4}, {"margin_dots_flag", T::I32, 292, 4},                     \
      {"margin_points_flag", T::I32, 296, 4}, {"display2", T::WideRef, 308, 4}
constexpr Field kPaper[] = {
    VPDC_PAPER_METRICS,
    {"text", T::Chars, 312, 128},          {"feed", T::I32, 440, 4},
    {"feed2", T::I32, 444, 4},             {"related", T::Chars, 448, 32},
    {"related_values", T::Words, 480, 12}, {"related_text", T::Chars, 492, 128},
};
// Output paper size entry: the paper entry's metrics up to its display2.
constexpr Field kOutPaper[] = {
    VPDC_PAPER_METRICS,
    {"out1", T::I32, 312, 4},
    {"out2", T::I32, 316, 4},
};
#undef VPDC_PAPER_METRICS
// Watermark preset: the limits are those of the settings record's watermark.
constexpr Field kWatermark[] = {
    {"keyword", T::AnsiRef, 0, 4},   {"title", T::WideRef, 20, 4, 31}, {"text", T::WideRef, 32, 4, 128},
    {"font", T::WideRef, 44, 4, 31}, {"style", T::I16, 48, 2},         {"size", T::I16, 52, 2},
    {"color", T::I32, 56, 4},        {"angle", T::I16, 60, 2},         {"x", T::I32, 64, 4},
    {"y", T::I32, 68, 4},            {"frame", T::I16, 72, 2},         {"background", T::U8, 76, 1},
    {"first_page", T::U8, 77, 1},    {"multi_stamp", T::U8, 78, 1},
};

// "Country": the language of the model's user interface in the first word.
constexpr Field kCountry[] = {
    {"language", T::I32, 0, 4}, {"keyword", T::AnsiRef, 4, 4}, {"display", T::WideRef, 8, 4},
};
// "MachineInfo": a machine type with per-machine values ("PrintableWidth").
constexpr Field kMachine[] = {
    {"keyword", T::Chars, 0, 16}, {"pairs", T::Pairs, 16, 8},
};

// "DDPXM_ErrMsg": the result texts of the settings export and import, ANSI
// as the entry points hand them on; a slot holds 289 characters.
constexpr Field kAnsiText[] = {
    {"keyword", T::AnsiRef, 0, 4},
    {"display", T::AnsiRef, 8, 4, 289},
};

// "SeparatorPage": one record, the section's default entry; the texts of
// the separator sheet and their fonts, and where the sheet goes.
constexpr Field kSeparator[] = {
    {"keyword", T::AnsiRef, 0, 4},        {"display", T::WideRef, 8, 4},
    {"title_text", T::AnsiRef, 12, 4},    {"title_font", T::AnsiRef, 20, 4},
    {"title_size", T::I32, 24, 4},        {"position", T::AnsiRef, 32, 4},
    {"user_text", T::AnsiRef, 52, 4},     {"user_font", T::AnsiRef, 60, 4},
    {"user_size", T::I32, 64, 4},         {"model_font", T::AnsiRef, 80, 4},
    {"model_size", T::I32, 84, 4},        {"copy_text", T::AnsiRef, 112, 4},
    {"copy_font", T::AnsiRef, 120, 4},    {"copy_size", T::I32, 124, 4},
};

// "ZShop": whether the consumables dialog offers the supplies shop.
constexpr Field kZShop[] = {
    {"keyword", T::AnsiRef, 0, 4},
    {"display", T::WideRef, 8, 4},
    {"shop", T::U8, 16, 1},
};

constexpr Layout kLayouts[] = {
    {1, "option", 148, kOption},
    {2, "tray", 156, kTray},
    {3, "resolution", 36, kResolution},
    {4, "short", 28, kShort},
    {5, "country", 12, kCountry},
    {6, "machine", 24, kMachine},
    {7, "paper", 620, kPaper},
    {8, "outpaper", 320, kOutPaper},
    {9, "watermark", 80, kWatermark},
    {10, "ansitext", 16, kAnsiText},
    {11, "separator", 128, kSeparator},
    {12, "zshop", 20, kZShop},
};

// Sections whose rows keep display names of 32 characters.
constexpr std::string_view kShortDisplaySections[] = {
    "MediaWeight", "MediaColor", "Combination", "OutputOrder", "PerPageListPrintType", "MediaPrePunched",
    "PerPageListStaple", "MediaType", "HolePunch", "Staple", "Resolution", "MediaTypeList_Tray",
};
// Text sections whose items become option rows with 48-character names.
constexpr std::string_view kOptionTextSections[] = {
    "NME_Density", "Smoothing_op", "Thinning_op", "BindingEdge_MFP", "FCoverTray", "BCoverTray",
    "SeparatePageTray", "OHPIntTray", "PIFrontCover", "PIBackCover", "PerPageListPaperSrc",
    "MediaTypeList_Size", "MediaTypeList_Orient", "MediaTypeList_Type", "MediaTypeList_Weight",
    "MediaTypeList_Color", "MediaTypeList_Hole",
    // The option-name tables of the pages and dialogs.
    "JobRetention", "ServerSetting", "InterimSSC", "Nup", "NupStyle", "BindingEdge_PRN_Portrait",
    "BindingEdge_PRN_Landscape", "BorderLine", "BookletBinding_Port", "BookletBinding_Land", "PBCoverMode",
    "PBCoverTray", "FrontCover", "BackCover", "SeparatePage", "PerPageSetting", "HFE_SelectDevSetting",
    "HFE_PagetoPrint", "HFE_TextColor", "HFE_HeaderPosition", "HFE_FooterPosition", "Ovl_Pages", "Ovl_Placement",
    "DevOvlSurfaceSelName", "DevOvlSurfaceSelColor", "DevOvlSurfaceSelPlacement", "DevOvlBackSelColor",
    "DevOvlBackSelPlacement", "DevOvlPages", "WM_Style", "WM_Color", "WM_Box", "NME_Type", "NME_PagetoPrint",
    "NME_Color", "DateFormat", "TimeFormat", "DPE_DateTimePagetoPrint", "DPE_DateTimeColor", "DPE_DateTimePosition",
    "DPE_PageNumPrintCover", "DPE_PageNumSkipPages", "DPE_PageNumColor", "DPE_PageNumPosition",
    "DPE_PN_PageNumFormat", "CPE_CP_Color", "CPE_String", "CPE_StringTYPE3_op", "CPE_TextSize", "CPE_TextAngle",
    "CPE_CP_Effect", "CPE_CP_Placement", "CPE_CP_Pattern", "CPE_SS_Placement", "CPE_SS_Color", "ColAdj_RGBProf",
    "ColAdj_DestinationProf", "ColAdj_SimulationProf", "ColAdj_Simu_CMYKGray", "ColAdj_EachObject",
    "ColAdj_ColorMatchType", "ColAdj_PureBlack", "ColAdj_Screen", "ColAdj_Smoothing", "ColAdj_MatchBalance",
    "ColAdj_ScreenSmooth", "SelectColor", "TwoColors", "Pattern", "EdgeType_op", "ImageCompression",
    "FontDownload", "Vistaweb",
    // Lists made wholly from their sections.
    "Overlay_Switch", "ColorSetting", "PrintWithBlack_op", "RGBProf", "Text_RGBProf", "Img_RGBProf",
    "Graph_RGBProf", "Text_RGBColorMatch", "Img_RGBColorMatch", "Graph_RGBColorMatch", "Text_RGBGray",
    "Img_RGBGray", "Graph_RGBGray", "Text_Halftone", "Img_Halftone", "Graph_Halftone", "SimulationProf",
    "DestinationProf", "Simu_CMYKGray",
};
// Message tables: a slot holds 289 characters.
constexpr std::string_view kMessageSections[] = {
    "MessageStr", "ChgMessageStr", "CstMessageStr", "ToolChipStr", "ViewTipsStr", "HintStr",
};
// Texts that code copies out of a dialog text row into a shorter field, or
// reads past the rows into a longer one.
struct KeywordLimit {
  std::string_view section;
  std::string_view keyword;  // or its beginning, when prefix
  bool prefix;
  size_t limit;
};
constexpr KeywordLimit kKeywordLimits[] = {
    {"Property_0", "EasySetDefaults", false, 31},
    {"Property_0", "EasySetUntitled", false, 31},
    {"Dlg_VersionInfo", "Copyright", true, 90},
    {"DPE_PN_Preview", "DPE_PN_Preview_PageNum", false, 47},
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::iequals_ascii(text.substr(0, prefix.size()), prefix);
}

// The words of a text, split at blanks and tabs.
std::vector<std::string_view> blank_separated(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

bool listed(std::span<const std::string_view> names, std::string_view section) {
  for (auto n : names)
    if (platform::iequals_ascii(n, section)) return true;
  return false;
}

int field_named(const Layout& layout, std::string_view name) {
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::span<const Layout> all_layouts() { return kLayouts; }

const Layout* find_layout(std::string_view name) {
  for (const auto& l : kLayouts)
    if (l.name == name) return &l;
  return nullptr;
}

const Layout* find_layout(uint32_t id) {
  for (const auto& l : kLayouts)
    if (l.id == id) return &l;
  return nullptr;
}

int key_field(const Layout& layout) { return field_named(layout, "keyword"); }
int label_field(const Layout& layout) { return field_named(layout, "display"); }

uint32_t narrow_label_offset(const Layout& layout) {
  const int label = label_field(layout);
  if (label < 0 || layout.fields[label].offset != 8 || layout.fields[label].type != FieldType::WideRef) return 0;
  for (const Field& f : layout.fields)
    if (f.offset <= 4 && 4 < f.offset + f.size) return 0;
  return 4;
}

std::string narrow_label(const std::u16string& text) { return platform::wide_to_mb(text, 1252); }

std::optional<PairList> parse_pairs(std::string_view text, std::string& error) {
  PairList pairs;
  for (std::string_view word : blank_separated(text)) {
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0 || word.find('=', eq + 1) != std::string_view::npos) {
      error = "expected KEY=VALUE, got ";
      error += word;
      return std::nullopt;
    }
    if (eq > 15 || word.size() - eq - 1 > 15) {
      error = "keys and values hold at most 15 characters: ";
      error += word;
      return std::nullopt;
    }
    pairs.emplace_back(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
  }
  return pairs;
}

std::string pairs_text(const PairList& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) out += (out.empty() ? "" : " ") + key + "=" + value;
  return out;
}

std::optional<std::vector<int32_t>> parse_words(std::string_view text, size_t count, std::string& error) {
  std::vector<int32_t> words;
  for (std::string_view w : blank_separated(text)) {
    const std::string word(w);
    errno = 0;
    char* stop = nullptr;
    const long long v = std::strtoll(word.c_str(), &stop, 10);
    if (errno || *stop || word[0] == '+' || v < INT32_MIN || v > INT32_MAX) {
      error = "expected 32-bit numbers, got " + word;
      return std::nullopt;
    }
    if (words.size() == count) {
      error = "more than " + std::to_string(count) + " numbers";
      return std::nullopt;
    }
    words.push_back(static_cast<int32_t>(v));
  }
  return words;
}

std::string words_text(const std::vector<int32_t>& words) {
  size_t n = words.size();
  while (n > 0 && words[n - 1] == 0) --n;
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? " " : "") + std::to_string(words[i]);
  return out;
}

size_t display_limit(std::string_view section, std::string_view keyword, const Layout* layout) {
  if (listed(kShortDisplaySections, section)) return 31;
  if (layout || listed(kOptionTextSections, section)) return 47;
  if (listed(kMessageSections, section)) return 289;
  if (platform::iequals_ascii(section, "Version")) return 31;
  for (const auto& k : kKeywordLimits) {
    if (!platform::iequals_ascii(section, k.section)) continue;
    if (k.prefix ? starts_with_ignoring_case(keyword, k.keyword) : platform::iequals_ascii(keyword, k.keyword))
      return k.limit;
  }
  // Dialog and page texts fill rows of 48 characters.
  if (starts_with_ignoring_case(section, "Property_") || starts_with_ignoring_case(section, "Dlg_")) return 47;
  return kMaxString;
}

}  // namespace vpdc
