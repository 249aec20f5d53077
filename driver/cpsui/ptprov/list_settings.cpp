// The converter's printer and what depends on the user and the printer at the
// moment of a request: the options of the list-valued features, the per-user
// values of the computed settings, whether the model offers a feature, and
// the paper checks.
#include <cpsui/ptprov/name_checks.h>
#include <cpsui/ptprov/pt_converter.h>

#include <cpsui/ptprov/plugin_model_tables.h>
#include <cpsui/ptprov/user_setting_lists.h>

#include <devmode_ticket.h>
#include <installed_font_list.h>

#include <platform/boundary.h>
#include <platform/format.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using ptprov::empty_text;
using ptprov::one_of;

// These features all show the same list, the user's own papers.
constexpr std::string_view kPaperFeatures[] = {"PageZQdmPaperSize", "PageZQdmOutputPaperSize",
                                               "PageZQdmOutputHalfPaperSize"};
constexpr std::string_view kRGBProfileFeatures[] = {"JobZQdmPrintQualityColoradjustRGBColorProfileModeForPhoto",
                                                    "JobZQdmPrintQualityColoradjustRGBColorProfileModeForGraph",
                                                    "JobZQdmPrintQualityColoradjustRGBColorProfileModeForText"};
constexpr std::string_view kDestinationProfileFeatures[] = {
    "JobZQdmPrintQualityColoradjustDestinationProfileModeForText",
    "JobZQdmPrintQualityColoradjustDestinationProfileModeForPhoto",
    "JobZQdmPrintQualityColoradjustDestinationProfileModeForGraph"};
// The ticket name of a user paper when the feature's options have no "UserPaper" entry that
// supplies one.
constexpr char kCustomMediaSize[] = "psk:CustomMediaSize";

// Features a model's overlay switches offer, by the switch option they need.
struct OverlayRule {
  std::string_view option;
  // An initializer_list does not own its elements. They last here because the table is initialised
  // in place at namespace scope; a rule copied from a temporary would be left pointing at nothing.
  std::initializer_list<std::string_view> features;
};
// Consulted only when soft_and_printer_overlay() holds. A listed feature is disabled when the
// model's "Overlay_Switch" list lacks the rule's option, so JobZQdmOverlayCreate needs
// "Ovl_Host_Create"; a feature in none of the rules passes.
const OverlayRule kOverlayRules[] = {
    {"Ovl_Device_Print",
     {"JobZQdmOverlayDevOvlSurfacePrint", "JobZQdmOverlayDevOvlSurfaceSelName", "JobZQdmOverlayDevOvlSurfaceSelColor",
      "JobZQdmOverlayDevOvlSurfaceSelDensity", "JobZQdmOverlayDevOvlSurfaceSelPlacement",
      "JobZQdmOverlayDevOvlBackPrint", "JobZQdmOverlayDevOvlBackSelName", "JobZQdmOverlayDevOvlBackSelColor",
      "JobZQdmOverlayDevOvlBackSelDensity", "JobZQdmOverlayDevOvlBackSelPlacement",
      "JobZQdmOverlayDevOvlSameSurface", "JobZQdmOverlayDevOvlPages"}},
    {"Ovl_Host_Print",
     {"JobZQdmOverlayPrint", "JobZQdmOverlayList", "JobZQdmOverlayPrintPages", "JobZQdmOverlayPrintPlacement"}},
    {"Ovl_Host_Create", {"JobZQdmOverlayCreate"}},
};

// Model keys of features whose own key is not the model's FeatureSetting.
struct ModelKeyRule {
  std::string_view feature;
  const char* key;
};
// These replace the key GetFeatureKey found, and only when it found one that is not empty.
// JobZQdmPrintQualityTonerSave, for example, is then looked up as "Dnst_TonerSave".
constexpr ModelKeyRule kModelKeys[] = {
    {"JobZQdmCombinationType", "Engine2in1"},
    {"JobZQdmOHPInterleave", "OHP_Interleave"},
    {"JobZQdmOHPInterleaveType", "OHP_Interleave_op"},
    {"JobZQdmOverlayCreate", "Overlay"},
    {"JobZQdmPrintQualityColorMode2Color", "2Color"},
    {"JobZQdmPrintQualityTonerSave", "Dnst_TonerSave"},
};

constexpr std::string_view kTrayPrefix = "JobZQdmTray";

}  // namespace

// ---------------------------------------------------------------- printer

HRESULT CPTConverter::SetPrinter(HANDLE printer) {
  if (!printer) return E_INVALIDARG;
  hPrinter = printer;
  // The path is the driver name, a backslash and the printer name without its leading backslashes:
  // driver "Drv" and printer "\\srv\p1" give "Drv\srv\p1". Zeroing the array first removes the
  // rest of a longer earlier path and terminates the new one.
  szPrinterPath.fill(0);
  std::array<WCHAR, MAX_PATH> driver{}, name{};
  if (HRESULT hr = GetDriverNameFromInfo1(printer, driver); FAILED(hr)) return hr;
  const std::u16string_view driver_name(driver.data());
  // Copied before the length test below, so szPrinterPath must hold at least what the MAX_PATH
  // driver buffer can.
  std::copy(driver_name.begin(), driver_name.end(), szPrinterPath.begin());
  if (HRESULT hr = GetPrinterNameFromInfo2(printer, name); FAILED(hr)) return hr;
  std::u16string_view printer_name(name.data());
  // A printer name too long for its buffer comes back empty: the path would
  // name no printer of its own.
  if (printer_name.empty() || driver_name.empty()) {
    szPrinterPath.fill(0);
    return E_FAIL;
  }
  while (!printer_name.empty() && printer_name.front() == u'\\') printer_name.remove_prefix(1);
  // The two ones stand for the separator and the terminator: "Drv" and "srv\p1" need 3 + 1 + 6 + 1
  // = 11 characters. A path that does not fit is refused whole, since a shortened one could name
  // another printer.
  if (driver_name.size() + 1 + printer_name.size() + 1 > szPrinterPath.size()) {
    szPrinterPath.fill(0);
    return E_FAIL;
  }
  szPrinterPath[driver_name.size()] = u'\\';
  std::copy(printer_name.begin(), printer_name.end(), szPrinterPath.begin() + driver_name.size() + 1);
  return S_OK;
}

const char* CPTConverter::pdl_type() const {
  const char* text = nullptr;
  // Null and empty differ: null means the type could not be read, an empty string that the model
  // data was read but gave no type.
  if (!pModelData || FAILED(pModelData->GetPDLType(&text))) return nullptr;  // the spooler's forms
  return text ? text : "";
}

CUserPaperList CPTConverter::paper_reader() const {
  return CUserPaperList(pszVendorName, hPrinter, szPrinterPath.data(), pdl_type());
}

HRESULT CPTConverter::user_papers() const {
  // An empty list counts as not read yet, so a user without papers is looked up again on each
  // call. Once filled, the list is not read again here, and papers added afterwards do not show up
  // through this method.
  if (!vecUserPapers.empty()) return S_OK;
  return paper_reader().BuildList(&vecUserPapers);
}

// ---------------------------------------------------------------- per user

HRESULT CPTConverter::ReadWatermarkOrderPublic(int32_t row, int32_t* is_public) const {
  // The reader is made anew for each request, as in the methods below, so it works with the handle
  // and path SetPrinter stored last.
  CUserWatermarkList reader(pszVendorName, hPrinter, szPrinterPath.data());
  return reader.GetOrderPublic(row, is_public);
}

HRESULT CPTConverter::ReadFormPath(int32_t index, void* buffer, int64_t* size) const {
  CUserSettingList reader(pszVendorName, hPrinter, szPrinterPath.data());
  return reader.ReadFormPath(index, buffer, size);
}

HRESULT CPTConverter::ReadCreateFormPath(void* buffer, int64_t* size) const {
  CUserSettingList reader(pszVendorName, hPrinter, szPrinterPath.data());
  return reader.ReadCreateFormPath(buffer, size);
}

HRESULT CPTConverter::ReadCreateFormName(void* buffer, int64_t* size) const {
  CUserSettingList reader(pszVendorName, hPrinter, szPrinterPath.data());
  return reader.ReadCreateFormName(buffer, size);
}

// ---------------------------------------------------------------- lists

HRESULT CPTConverter::GetListOptions(const char* name, std::vector<ListOptionEntry>* entries,
                                     std::vector<OptionMapEntry>* options, int32_t* count) {
  if (empty_text(name) || !entries || !count) return E_FAIL;
  *count = 0;
  return com_guard([&]() -> HRESULT {
    entries->clear();
    const std::string_view n(name);
    int32_t number = 0;
    // rows names the list that gets appended. It is entries for all lists but the fonts, which
    // come straight from the converter's cached list and leave entries empty.
    const std::vector<ListOptionEntry>* rows = entries;
    // Reads number when called, so the count has to be fetched first. With a count of 3, a start
    // of 1 gives List0001 to List0003 and a start of 0 gives List0000 to List0002; a count of 0 or
    // less adds nothing.
    auto numbered = [&](int32_t first) {
      for (int32_t i = 0; i < number; ++i)
        entries->push_back({platform::format8("List%04d", first + i), std::string(), std::string()});
    };
    if (n == "PageZQdmWatermarkList") {
      CUserWatermarkList reader(pszVendorName, hPrinter, szPrinterPath.data());
      if (HRESULT hr = reader.GetCount(&number); FAILED(hr)) return hr;
      numbered(1);
    } else if (n == "PageZQdmWatermarkTextFontName") {
      // The font list is built on the first request and kept in the converter for the later ones.
      if (vecInstalledFonts.empty())
        if (HRESULT hr = BuildInstalledFontList(&vecInstalledFonts); FAILED(hr)) return hr;
      number = static_cast<int32_t>(vecInstalledFonts.size());
      rows = &vecInstalledFonts;
    } else if (n == "JobZQdmOverlayList") {
      CUserSettingList reader(pszVendorName, hPrinter, szPrinterPath.data());
      if (HRESULT hr = reader.ReadCount(nullptr, u"FormCount", &number); FAILED(hr)) return hr;
      numbered(1);
    } else if (one_of(n, kPaperFeatures)) {
      if (HRESULT hr = user_papers(); FAILED(hr)) return hr;
      // All user papers share one ticket name, taken from the first option called "UserPaper" if
      // that option has one. It has to be found before the papers are appended to the same
      // options.
      const char* pt_name = kCustomMediaSize;
      if (options)
        for (const auto& o : *options)
          if (o.pszName && std::string_view(o.pszName) == "UserPaper") {
            if (!empty_text(o.pszPTName)) pt_name = o.pszPTName;
            break;
          }
      for (const UserPaperEntry& paper : vecUserPapers) entries->push_back({paper.strOptionName, "", pt_name});
      number = static_cast<int32_t>(vecUserPapers.size());
    } else if (one_of(n, kRGBProfileFeatures) || one_of(n, kDestinationProfileFeatures)) {
      const bool rgb = one_of(n, kRGBProfileFeatures);
      CUserSettingList reader(pszVendorName, hPrinter, szPrinterPath.data());
      const HRESULT hr = rgb ? reader.ReadCount(u"Printer Resident\\RGB Source Profiles", u"RGBScNum", &number)
                             : reader.ReadCount(u"Printer Resident\\Destination Profiles", u"DESTiNum", &number);
      if (FAILED(hr)) return hr;
      // Profiles are numbered from 0, unlike watermarks and overlay forms, which start at 1.
      numbered(0);
    } else {
      // A feature without such a list is no error: the caller gets S_OK, a count of 0 and no
      // entries.
      return S_OK;
    }
    // A count of 0 or below is reported as 0 and leaves options alone.
    if (number < 1) return S_OK;
    *count = number;
    return AppendListOptions(options, rows);
  });
}

HRESULT CPTConverter::AppendListOptions(std::vector<OptionMapEntry>* options,
                                        const std::vector<ListOptionEntry>* entries) const {
  if (!options || !entries) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    for (const ListOptionEntry& e : *entries) {
      if (e.strName.empty()) continue;
      // An empty ticket name is passed as null, which is the case for the numbered lists.
      options->emplace_back(e.strName.c_str(), 0, nullptr, "", e.strPTName.empty() ? nullptr : e.strPTName.c_str());
    }
    return S_OK;
  });
}

// Sorts by name and then drops repeated names, which std::unique finds only when they stand side
// by side. The order in which the options were added is lost, except among those with equal or no
// names.
HRESULT CPTConverter::SortOptions(std::vector<OptionMapEntry>* options) {
  if (!options) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    // Options without a name sort first and are never taken for duplicates.
    auto less = [](const OptionMapEntry& a, const OptionMapEntry& b) {
      // Two options without names count as equal, and one without a name comes before one with a
      // name. The sort needs this consistent order, and strcmp must not be given a null pointer.
      if (!a.pszName || !b.pszName) return !a.pszName && b.pszName;
      return std::strcmp(a.pszName, b.pszName) < 0;  // strcmp compares as unsigned char
    };
    // The sort has to be stable so that of several options with one name the one added first
    // survives: B, A and a second B become A, B, B, and the erase removes the second B.
    std::stable_sort(options->begin(), options->end(), less);
    auto same = [](const OptionMapEntry& a, const OptionMapEntry& b) {
      return a.pszName && b.pszName && std::strcmp(a.pszName, b.pszName) == 0;
    };
    options->erase(std::unique(options->begin(), options->end(), same), options->end());
    return S_OK;
  });
}

// ---------------------------------------------------------------- availability

HRESULT CPTConverter::IsFeatureEnabled(const char* name, int32_t* enabled) const {
  // The calling program, the model's trays and option lists, and the switched-off names are tried
  // in turn, and the first to object disables the feature. If none does, the model's setting under
  // the feature's key decides.
  if (!name || !enabled) {
    if (enabled) *enabled = 0;
    return E_INVALIDARG;
  }
  const std::string_view n(name);
  // Holds the code of a model step that could not be carried out. It is returned only when the
  // name turns out to be switched off; otherwise the key lookup supplies the code.
  HRESULT result = S_OK;
  auto disabled = [&](HRESULT hr) {
    *enabled = 0;
    return hr;
  };
  // The filter pipeline never writes the computed settings.
  if (std::u16string_view(szCallingProgram.data()) == u"printfilterpipelinesvc.exe")
    if (const FeatureEntry* entry = find_feature(name); entry && entry->nFieldKind == kFieldComputed)
      return disabled(S_OK);

  // Option lists of the model: a step is skipped when its list cannot be read.
  auto lacks_option = [&](const char* section, std::string_view option) {
    ModelOptionList list;
    if (const HRESULT hr = pModelData->GetOptionList(section, &list); FAILED(hr)) {
      result = hr;
      return false;
    }
    return std::none_of(list.begin(), list.end(), [&](const CModelOption& o) { return o.strName == option; });
  };
  if (pModelData) {
    // The number after the prefix is compared with the model's tray count, and valid numbers start
    // at 0: with nTrayCount 3, trays 0 to 2 pass and tray 3 is disabled. A suffix that does not
    // begin with a digit counts as 0. Names containing JobZQdmTrayAuto carry no tray number and
    // skip the test.
    const size_t at = n.find(kTrayPrefix);
    if (at != std::string_view::npos && n.find("JobZQdmTrayAuto") == std::string_view::npos) {
      if (at != 0 || n.size() == kTrayPrefix.size()) {
        result = E_FAIL;
      } else {
        int64_t tray = 0;
        for (char c : n.substr(kTrayPrefix.size())) {
          if (c < '0' || c > '9') break;
          // Capping at INT32_MAX on every digit keeps the next multiplication within 64 bits,
          // however long the number is.
          tray = std::min<int64_t>(tray * 10 + (c - '0'), INT32_MAX);
        }
        if (tray >= pModelData->nTrayCount) return disabled(S_OK);
      }
    }
    if (n == "JobZQdmPrintQualityICMMethod" || n == "JobZQdmPrintQualityICMTarget") {
      if (lacks_option("ColorSetting", "Color_ICM")) return disabled(S_OK);
    }
    if (soft_and_printer_overlay()) {
      for (const OverlayRule& rule : kOverlayRules)
        if (std::find(rule.features.begin(), rule.features.end(), n) != rule.features.end() &&
            lacks_option("Overlay_Switch", rule.option))
          return disabled(S_OK);
    }
  }
  // Applies even without model data, so a switched-off feature cannot reach the enabled answer
  // below.
  if (std::find(vecSwitchedOff.begin(), vecSwitchedOff.end(), n) != vecSwitchedOff.end()) return disabled(result);

  const char* key = nullptr;
  if (HRESULT hr = GetFeatureKey(name, &key); FAILED(hr)) return disabled(hr);
  // A feature without a key is not governed by the model's settings, and without model data there
  // is nothing to ask; both count as enabled.
  if (empty_text(key) || !pModelData) {
    *enabled = 1;
    return S_OK;
  }
  for (const ModelKeyRule& rule : kModelKeys)
    if (rule.feature == n) key = rule.key;
  return pModelData->IsFeatureEnabled(key, enabled);
}

// ---------------------------------------------------------------- paper checks

int32_t CPTConverter::ExceedsUserPaperMax(const std::vector<ScoredValueItem>& list) const {
  // Returns 1 only for a size known to be too large; an empty list or a missing limit gives 0.
  if (list.empty()) return 0;
  auto width = mapParameters.find("PageZQdmOrgUserPaperSettingWidthMM");
  auto length = mapParameters.find("PageZQdmOrgUserPaperSettingLengthMM");
  if (width == mapParameters.end() || length == mapParameters.end()) return 0;
  int32_t w = 0, h = 0;
  for (const ScoredValueItem& item : list) {
    // The first value other than 0 counts for each side. A side that is not found stays 0 and
    // cannot exceed a limit of 0 or more.
    if (w && h) break;
    if (!w && item.name == "Width") w = item.value;
    else if (!h && item.name == "Height") h = item.value;
  }
  // The limits are in millimetres and the sizes are compared in tenths of that: a limit of 297
  // allows 2970, and 2971 is too large. The product is formed in 64 bits, where ten times any
  // 32-bit limit fits.
  return int64_t{width->second.nMax} * 10 < w || int64_t{length->second.nMax} * 10 < h ? 1 : 0;
}

int32_t CPTConverter::IsPaperOversize(int32_t paper_value) const {
  return win32_guard([&]() -> int {
    // The bit marks a spooler form, whose size the paper reader supplies. Any other value is one
    // of the converter's own papers, whose size comes from the option properties. A lookup that
    // fails on either way answers 0, not oversize.
    if (paper_value & kSpoolerFormBit) {
      const char* pdl = pdl_type();
      if (empty_text(pdl)) return 0;
      FormSize size;
      if (FAILED(paper_reader().GetFormSize(paper_value, &size, false, 600))) return 0;
      return ExceedsUserPaperMax({{"Width", size.Width}, {"Height", size.Height}});
    }
    const FeatureEntry* papers = find_feature("PageZQdmPaperSize");
    if (!papers) return 0;
    // The properties are filed by feature name and then option name, so the numeric value must
    // first be turned into its option's name.
    auto option = std::find_if(papers->Options.begin(), papers->Options.end(),
                               [&](const OptionMapEntry& o) { return o.nValue == paper_value; });
    if (option == papers->Options.end() || !option->pszName) return 0;
    auto feature = mapOptionProperties.find("PageZQdmPaperSize");
    if (feature == mapOptionProperties.end()) return 0;
    auto properties = feature->second.find(option->pszName);
    if (properties == feature->second.end() || properties->second.empty()) return 0;
    return ExceedsUserPaperMax(properties->second);
  });
}

HRESULT CPTConverter::GetDefaultPaperValue(int32_t* value) const {
  if (!value) return E_INVALIDARG;
  if (!PlugInModelInfo()) return E_FAIL;
  const FeatureEntry* papers = find_feature("PageZQdmPaperSize");
  if (!papers) return E_FAIL;
  return com_guard([&]() -> HRESULT {
    const std::string key = GetLocaleDefaultPaperKey();
    // When no paper carries the locale's keyword, the result is still S_OK and value is left
    // untouched, so the caller has to set it to a fallback beforehand.
    for (const auto& o : papers->Options)
      if (!empty_text(o.pszDrvKeyword) && key == o.pszDrvKeyword) {
        *value = o.nValue;
        return S_OK;
      }
    return S_OK;
  });
}
