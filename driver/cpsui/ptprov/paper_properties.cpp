// The ScoredProperties an option carries in a ticket or in PrintCapabilities:
// paper sizes in 0.01 mm and in dots (model papers, the user size, the half
// paper, the printer's user papers), the custom watermark colour, the
// watermark font's face name and the separator page's text settings.
#include <cpsui/ptprov/name_checks.h>
#include <cpsui/ptprov/pt_converter.h>

#include <installed_font_list.h>
#include <platform/boundary.h>
#include <platform/codepage.h>
#include <print_schema_doc.h>

#include <platform/format.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using ptprov::empty_text;

// These names are built from literals, so data() ends in a zero and can be passed on as a C
// string, as FillOptionProperties does.
constexpr std::string_view kPaperSize = "PageZQdmPaperSize";
constexpr std::string_view kOutputPaperSize = "PageZQdmOutputPaperSize";
constexpr std::string_view kHalfPaperSize = "PageZQdmOutputHalfPaperSize";
constexpr std::string_view kSeparatorPaperSize = "JobZQdmSeparatePageAppliedPaperSize";
constexpr int32_t kFollowsDocumentPaper = 357;
constexpr int32_t kDefaultMarginDot = 100;

bool is_paper_feature(std::string_view f) { return f == kPaperSize || f == kOutputPaperSize || f == kHalfPaperSize; }

// The value of a property, or fallback when the list has none.
int32_t item_value(const std::vector<ScoredValueItem>& items, std::string_view name, int32_t fallback) {
  // The first item of that name wins when a list holds it twice.
  for (const auto& i : items)
    if (i.name == name) return i.value;
  return fallback;
}

// Fills the size properties a template names; it keeps the others.
void fill_size(std::vector<ScoredValueItem>& items, int32_t width, int32_t height, int32_t width_dot,
               int32_t height_dot, int32_t margin_dot) {
  // The printable size takes the margin off both sides: 4960 dots with a margin of 100 leave 4760.
  for (auto& i : items) {
    if (i.name == "Width") i.value = width;
    else if (i.name == "Height") i.value = height;
    else if (i.name == "WidthDot") i.value = width_dot;
    else if (i.name == "HeightDot") i.value = height_dot;
    else if (i.name == "PrintableWidthDot") i.value = width_dot - 2 * margin_dot;
    else if (i.name == "PrintableHeightDot") i.value = height_dot - 2 * margin_dot;
  }
}

// A caller that wants only the number of items passes a null list; count must be there, and the
// public methods check it first.
HRESULT give(const std::vector<ScoredValueItem>& items, std::vector<ScoredValueItem>* list, int32_t* count) {
  if (list) *list = items;
  *count = static_cast<int32_t>(items.size());
  return S_OK;
}

}  // namespace

// The separator page's settings for the job at hand: the defaults, with the
// end text as the title on a page that follows the copies. Worked out on each
// call, so one such job does not retitle the separators of every later one.
std::vector<SeparatorPageSetting> CPTConverter::separator_settings_for_job(std::string_view type) const {
  std::vector<SeparatorPageSetting> settings = vecSeparatorSettings;
  if (type != "CopyTrailer") return settings;
  const char* end_text = nullptr;
  // The fixed text stands in when there is no model, when the model's answer fails and when its
  // text is empty. Only a TitleText setting already in the defaults is changed; none is added.
  if (!pModelData || FAILED(pModelData->GetSeparatorPagePos(&end_text)) || empty_text(end_text))
    end_text = "SeparatePage(End)";
  for (auto& s : settings)
    if (s.name == "TitleText") s.text = end_text;
  return settings;
}

HRESULT CPTConverter::GetOptionProperties(const char* feature, const char* option, int32_t paper_value,
                                          std::vector<ScoredValueItem>* list, int32_t* count,
                                          std::vector<SeparatorPageSetting>* separator) {
  if (empty_text(feature) || empty_text(option) || !count) return E_INVALIDARG;
  const std::string_view f(feature);
  // What the group does not answer, or a failure on the way, falls back to the
  // option's plain properties.
  std::optional<HRESULT> answered;
  void_guard([&] {
    // A failed HRESULT returned in here is still an answer and goes to the caller. Only nullopt,
    // or an exception that leaves answered unset, leads on to FillOptionProperties.
    answered = [&]() -> std::optional<HRESULT> {
      if (is_paper_feature(f) && (paper_value & kSpoolerFormBit)) {
        std::vector<ScoredValueItem> items;
        // The template is that of the generic UserPaper option, whatever option was passed: the
        // form itself is found by paper_value alone.
        if (HRESULT hr = GetMediaSizeProperties(feature, "UserPaper", &items); FAILED(hr)) return hr;
        FormSize size;
        const HRESULT hr = paper_reader().GetFormSize(paper_value, &size, f == kHalfPaperSize, GetResolutionDpi(nullptr));
        if (FAILED(hr)) return hr;  // no such form: the paper is left out, never written as 0 x 0
        // With no MarginDot in the template the margin is 0, and the printable size equals the
        // full size.
        fill_size(items, size.Width, size.Height, size.WidthDot, size.HeightDot, item_value(items, "MarginDot", 0));
        give(items, list, count);
        return hr;
      }
      if (f == "JobZQdmSeparatePage" && std::string_view(option) == "ON" && separator) {
        // The separator type's value is turned into its option name, since
        // separator_settings_for_job tells the types apart by name. The count is then that of the
        // settings, and list stays untouched.
        int32_t type = 0;
        if (HRESULT hr = read_int("JobZQdmSeparatePageType", &type); FAILED(hr)) return hr;
        char name[32] = {};
        int32_t length = sizeof name;
        if (HRESULT hr = GetOptionName("JobZQdmSeparatePageType", type, name, &length, nullptr); FAILED(hr)) return hr;
        *separator = separator_settings_for_job(name);
        *count = static_cast<int32_t>(separator->size());
        return S_OK;
      }
      return std::nullopt;
    }();
  });
  if (answered) return *answered;
  return FillOptionProperties(feature, option, list, count);
}

// The user size (or the half paper of it) in a size template of the current
// records: the sizes from the settings, dots at the public record's quality.
HRESULT CPTConverter::user_size_properties(const char* feature, const std::vector<ScoredValueItem>& base, bool half,
                                           std::vector<ScoredValueItem>* list, int32_t* count) const {
  if (!pCurrentOEMDev || !pCurrentDevmode) return E_FAIL;
  const std::string_view f(feature);
  const int32_t dpi = pCurrentDevmode->dmPrintQuality;
  int32_t width = 0, height = 0;
  if (half) {
    // The half paper is cut from the output size, unless the output paper has the value 357: then
    // it is cut from the document's user size.
    const ShortSize& source = pCurrentOEMDev->nOutPaperSize.get() == kFollowsDocumentPaper
                                  ? pCurrentOEMDev->sizInUserDefPaperMM
                                  : pCurrentOEMDev->sizOutUserDefPaperMM;
    // The stored sizes are tenths of a millimetre. The long side is halved and becomes the width:
    // 2970 x 4200 gives a width of 21000 and a height of 29700 in 0.01 mm.
    width = source.cy.get() * 10 / 2;
    height = source.cx.get() * 10;
  } else {
    const ShortSize& source =
        f == kPaperSize ? pCurrentOEMDev->sizInUserDefPaperMM : pCurrentOEMDev->sizOutUserDefPaperMM;
    width = source.cx.get() * 10;
    height = source.cy.get() * 10;
  }
  const int32_t width_dot = ConvHmmToDots(width, dpi), height_dot = ConvHmmToDots(height, dpi);
  int32_t margin = item_value(base, "MarginDot", kDefaultMarginDot);
  // A margin of zero or less in the template counts as none, so the printable size is worked out
  // with 100 dots.
  if (margin < 1) margin = kDefaultMarginDot;
  std::vector<ScoredValueItem> items = base;
  fill_size(items, width, height, width_dot, height_dot, margin);
  return give(items, list, count);
}

// The cases run from the special to the general: custom colour, user size, paper taken over from
// the document, fonts, other papers, and last the plain dictionary. UserPaper must be caught
// before the general paper case, which would return the template without the current sizes.
HRESULT CPTConverter::FillOptionProperties(const char* feature, const char* option,
                                           std::vector<ScoredValueItem>* list, int32_t* count) {
  if (empty_text(feature) || empty_text(option) || !count) return E_INVALIDARG;
  const std::string_view f(feature), o(option);
  return com_guard([&]() -> HRESULT {
    auto dictionary = [&](std::string_view feature_name, std::string_view option_name) {
      const std::vector<ScoredValueItem>* found = nullptr;
      if (auto fe = mapOptionProperties.find(std::string(feature_name)); fe != mapOptionProperties.end())
        if (auto op = fe->second.find(std::string(option_name)); op != fe->second.end()) found = &op->second;
      return found;
    };
    if (f == "PageZQdmWatermarkTextFontColor" && o == "Custom") {
      int32_t colour = 0;
      if (HRESULT hr = read_int(feature, &colour); FAILED(hr)) return hr;
      std::vector<ScoredValueItem> items;
      if (const auto* t = dictionary(f, o)) items = *t;
      for (auto& i : items) {
        const char c = i.name.empty() ? '\0' : i.name[0];
        // The first letter of the item's name picks the byte, red lowest. The colour 0x336699
        // gives R 153, G 102 and B 51; items with another first letter keep their dictionary
        // value.
        const int shift = c == 'R' ? 0 : c == 'G' ? 8 : c == 'B' ? 16 : -1;
        if (shift >= 0) i.value = static_cast<int32_t>((static_cast<uint32_t>(colour) >> shift) & 0xFF);
      }
      return give(items, list, count);
    }
    if ((f == kPaperSize || f == kOutputPaperSize || f == kHalfPaperSize) && o == "UserPaper") {
      std::vector<ScoredValueItem> base;
      if (HRESULT hr = GetMediaSizeProperties(feature, option, &base); FAILED(hr)) return hr;
      return user_size_properties(feature, base, f == kHalfPaperSize, list, count);
    }
    if (f == kOutputPaperSize && o == "UsePaperSize") {
      if (!pCurrentOEMDev) return E_FAIL;
      // The output paper follows the document's, so the answer is worked out again under the
      // document paper feature. A spooler form goes through GetOptionProperties, which finds it by
      // value; other papers are matched by value to an option name, which comes back into this
      // method.
      const int32_t paper = pCurrentOEMDev->nPaperSize.get();
      std::vector<ScoredValueItem> items;
      int32_t n = 0;
      HRESULT hr = S_OK;
      if (paper & kSpoolerFormBit) {
        hr = GetOptionProperties(kPaperSize.data(), platform::format8("UserPaper%04d", paper).c_str(), paper, &items,
                                 &n, nullptr);
      } else if (const FeatureEntry* papers = find_feature(kPaperSize.data())) {
        auto row = std::find_if(papers->Options.begin(), papers->Options.end(),
                                [&](const OptionMapEntry& e) { return e.nValue == paper; });
        if (row != papers->Options.end() && !empty_text(row->pszName))
          hr = FillOptionProperties(kPaperSize.data(), row->pszName, &items, &n);
      }
      if (!items.empty()) give(items, list, count);
      return hr;
    }
    if (f == kOutputPaperSize && o == "NearyPaperSize") return S_OK;
    if (f == "PageZQdmWatermarkTextFontName") {
      // The font list is built on first use and kept. A failed build leaves it empty, so the next
      // font request tries again.
      if (vecInstalledFonts.empty() && FAILED(BuildInstalledFontList(&vecInstalledFonts))) vecInstalledFonts.clear();
      for (const auto& font : vecInstalledFonts)
        if (font.strName == o) return give({{font.strText, 0}}, list, count);
      *count = 0;
      return S_OK;
    }
    if (is_paper_feature(f) || f == kSeparatorPaperSize) {
      std::vector<ScoredValueItem> items;
      if (HRESULT hr = GetMediaSizeProperties(feature, option, &items); FAILED(hr)) return hr;
      return give(items, list, count);
    }
    if (const auto* t = dictionary(f, o)) return give(*t, list, count);
    *count = 0;
    return S_OK;
  });
}

// Gives the properties of a feature's options in one call. Each output may be null and is then
// skipped, and a feature the dictionary does not know still answers S_OK.
HRESULT CPTConverter::GetSubValues(const char* feature, ScoredValueMap* options, const char* selected,
                                   std::vector<ScoredValueItem>* selected_list, SeparatorSettingMap* parameters) {
  if (empty_text(feature)) return E_INVALIDARG;
  const std::string_view f(feature);
  return com_guard([&]() -> HRESULT {
    if (auto fe = mapOptionProperties.find(feature); fe != mapOptionProperties.end()) {
      // This replaces the caller's whole map, so it must come before the user papers are added
      // below, or they would be lost.
      if (options) *options = fe->second;
      if (!empty_text(selected) && selected_list) {
        // Cleared first, so an unknown option gives an empty list. When the feature itself is
        // unknown, the list keeps what it had.
        selected_list->clear();
        if (auto op = fe->second.find(selected); op != fe->second.end()) *selected_list = op->second;
      }
    }
    if (is_paper_feature(f)) {
      // A failure here ends the call after options may already have received the dictionary's
      // entries.
      if (HRESULT hr = user_papers(); FAILED(hr)) return hr;
      for (const UserPaperEntry& paper : vecUserPapers) {
        // Thousandths of a millimetre: 0.01 mm to the nearest, and dots at
        // 600 dpi through whole thousandths of an inch.
        int64_t w = paper.nWidth, h = paper.nLength;
        // Halved like the user size: 297000 x 420000 becomes 210000 wide and 297000 high.
        if (f == kHalfPaperSize) {
          const int64_t length = h;
          h = w;
          w = length / 2;
        }
        // Adding 127, half of 254, rounds to the nearest thousandth of an inch, while the step to
        // dots cuts the rest off. 210000 gives 8268 thousandths and then 4960 dots.
        auto dots = [](int64_t v) { return static_cast<int32_t>((v * 10 + 127) / 254 * 600 / 1000); };
        const int32_t width_dot = dots(w), height_dot = dots(h);
        if (options)
          (*options)[paper.strOptionName] = {{"Width", static_cast<int32_t>((w + 5) / 10)},
                                             {"Height", static_cast<int32_t>((h + 5) / 10)},
                                             {"WidthDot", width_dot},
                                             {"HeightDot", height_dot},
                                             {"MarginDot", kDefaultMarginDot},
                                             {"PrintableWidthDot", width_dot - 2 * kDefaultMarginDot},
                                             {"PrintableHeightDot", height_dot - 2 * kDefaultMarginDot}};
      }
    }
    // These are the plain defaults. The title for a page after the copies is set only in
    // separator_settings_for_job, when a job's own properties are asked for.
    if (f == "JobZQdmSeparatePage" && options && !options->empty() && parameters && options->count("ON"))
      (*parameters)["ON"] = vecSeparatorSettings;
    return S_OK;
  });
}

// Builds the separator's paper size element, with ISOA4 as the size in both directions. The
// caller's element is written only once the new node is known to exist.
HRESULT CPTConverter::ConvertSeparatorPaperSize(const char* name, int32_t direction, CXDPrintSchemaDoc* doc,
                                                xml::Node* element) {
  if (empty_text(name) || !doc || !element) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    const std::u16string feature = platform::mb_to_wide(name, CP_ACP);
    std::vector<ScoredValueItem> items;
    xml::Node built;
    HRESULT hr = S_OK;
    if (direction == 1) {
      int32_t count = 0;
      // Direction 1 takes the size by way of FillOptionProperties and makes a plain feature; other
      // directions read the dictionary directly and make a scored one.
      hr = FillOptionProperties("PageZQdmPaperSize", "ISOA4", &items, &count);
      if (FAILED(hr)) return hr;
      hr = doc->CreateDevmodeFeature(feature.c_str(), u"", items, &built);
    } else {
      // A dictionary without the paper feature or without ISOA4 fails the call, so no element
      // without a size is built.
      const auto paper = mapOptionProperties.find("PageZQdmPaperSize");
      if (paper == mapOptionProperties.end()) return E_FAIL;
      const auto a4 = paper->second.find("ISOA4");
      if (a4 == paper->second.end()) return E_FAIL;
      items = a4->second;
      hr = doc->CreateDevmodeScoredFeature(feature.c_str(), items, &built);
    }
    if (FAILED(hr)) return hr;
    // A call that succeeds but leaves no node is turned into an error here.
    if (!built) return E_INVALIDARG;
    *element = built;
    return hr;
  });
}
