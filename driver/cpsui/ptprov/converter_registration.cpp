// Building the converter: the feature switches, the seven page groups, the
// option-property templates and what the model data adds to them.
#include <cpsui/ptprov/name_checks.h>
#include <cpsui/ptprov/pt_converter.h>

#include <platform/boundary.h>

#include <common/host/basic_conversions.h>

#include <devmode_ticket.h>
#include <installed_font_list.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

using ptprov::empty_text;

constexpr char kUndefinedText[] = "_Undefined_";
// Selected when the model answers a key without a text, so that a value row of this name can match
// it.
constexpr char kFeatureDefault[] = "_feature_default_";
constexpr char kNoColorSetting[] = "NO_COLOR_SETTING";
constexpr char kSeparatePage[] = "JobZQdmSeparatePage";
constexpr char kHalfPaper[] = "PageZQdmOutputHalfPaperSize";
constexpr char kTabPaper[] = "JobZQdmPerPageSettingTabPaperSize";
constexpr char kPaperSize[] = "PageZQdmPaperSize";
// LoadFeatureSwitches reads the table by index up to this number and has no end mark, so the table
// must hold at least this many rows.
constexpr int32_t kSwitchTableRows = 1280;
constexpr size_t kTemplateRows = 1030;

bool is_model_merged(std::string_view name) {
  return std::any_of(std::begin(ModelMergedFeatures), std::end(ModelMergedFeatures),
                     [&](const char* merged) { return merged && name == merged; });
}

int32_t leading_int(const char* text) { return text ? static_cast<int32_t>(ParseIntA(text)) : 0; }

// std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand: "
// +1.5" gives 1.5. Text after the number is ignored.
float leading_float(const char* text) {
  float value = 0;
  if (!text) return value;
  const char* end = text + std::strlen(text);
  while (text < end && *text == ' ') ++text;
  if (text < end && *text == '+') ++text;
  std::from_chars(text, end, value);  // no digits: 0, whatever the locale
  return value;
}

// Places of a decimal parameter: 1 plus the zeros right after the point.
int32_t decimals_of(const char* multiple) {
  const char* point = multiple ? std::strchr(multiple, '.') : nullptr;
  if (!point) return 1;
  // "0.1" and "0.25" give 1, "0.01" gives 2, and a multiple without a point gives 1 as well.
  int32_t n = 1;
  for (const char* p = point + 1; *p == '0'; ++p) ++n;
  return n;
}

}  // namespace

// The model may be null; the groups are then registered from the tables alone. The program and
// vendor names are set last, and only when every group registered and the model has feature
// settings.
CPTConverter::CPTConverter(CModelData* model) {
  if (model) {
    pModelData = model;
    nFigureType = model->nFigureType;
  }
  // The font list is not essential: a failure or lack of memory leaves it empty and the
  // construction goes on.
  try {
    if (FAILED(BuildInstalledFontList(&vecInstalledFonts))) vecInstalledFonts.clear();
  } catch (const std::bad_alloc&) {
    vecInstalledFonts.clear();
  }
  // A failure here leaves the converter with what was registered before it;
  // the lookups of names it lacks then fail on their own.
  LoadFeatureSwitches();
  const HRESULT registered = RegisterGroups();
  if (SUCCEEDED(registered) && pModelData && pModelData->HasFeatureSettings()) {
    if (FAILED(GetParentProcessFileName(szCallingProgram, TRUE))) szCallingProgram.fill(0);
    if (!pModelData->strVendorName.empty()) pszVendorName = pModelData->strVendorName.c_str();
  }
}

CPTConverter::~CPTConverter() = default;

// The table is read as one sequence: a key row, then its value rows, each followed by the features
// that value switches off. For a key the model sets to "B", the rows A, off x, B, off y switch off
// only y, because A does not match and B opens the block.
HRESULT CPTConverter::LoadFeatureSwitches() {
  return com_guard([&]() -> HRESULT {
    std::optional<std::string> selected;
    bool open = false;
    for (int32_t i = 0; i < kSwitchTableRows; ++i) {
      const FeatureSwitchRow& row = FeatureSwitchTable[i];
      if (!row.pszText) continue;
      switch (row.dwMark) {
        case kSwitchKey: {
          selected.reset();
          open = false;  // a block never runs into the next key
          // Without a model nothing is selected, so no value row opens a block and no feature is
          // switched off.
          if (!pModelData) break;
          const char* text = nullptr;
          // This key depends on a second list: a model without the "Color_Custom" option takes
          // NO_COLOR_SETTING whatever its own setting says. With that option, a setting without
          // text selects nothing rather than the default.
          if (std::string_view(row.pszText) == "Dlg_ColorSetting") {
            ModelOptionList colours;
            pModelData->GetOptionList("ColorSetting", &colours);
            const bool custom = std::any_of(colours.begin(), colours.end(),
                                            [](const CModelOption& o) { return o.strName == "Color_Custom"; });
            if (!custom) {
              selected = kNoColorSetting;
            } else if (SUCCEEDED(pModelData->GetFeatureSetting(row.pszText, &text)) && text) {
              selected = text;
            }
          } else if (SUCCEEDED(pModelData->GetFeatureSetting(row.pszText, &text))) {
            selected = text ? text : kFeatureDefault;
          }
          break;
        }
        case kSwitchValue:
          // Assigned at each value row, so the next value also closes the block of the one before
          // it.
          open = selected && *selected == row.pszText;
          if (open) selected.reset();  // no later value of the key opens
          break;
        case kFeatureOff:
          if (open) vecSwitchedOff.emplace_back(row.pszText);
          break;
        default:
          break;
      }
    }
    return S_OK;
  });
}

// The order matters: the templates and the media sizes build on what came before, and the tab
// paper names need the features of all groups. The first group that answers with a failure ends
// the registration, and the later steps are not run.
HRESULT CPTConverter::RegisterGroups() {
  return com_guard([&]() -> HRESULT {
    for (const PrintTicketGroup& group : PrintTicketGroups) {
      const HRESULT hr = RegisterGroup(group.fields.data(), group.fields.size(), group.option_map.data(),
                                       group.option_map.size(), group.features.data(), group.features.size(),
                                       group.parameters.data(), group.parameters.size());
      if (FAILED(hr)) return hr;
    }
    HRESULT hr = register_option_templates();
    if (FAILED(hr)) return hr;
    if (pModelData) {
      BuildMediaSizeProperties(pModelData, &mapFeatures, &mapOptionProperties);
      hr = pModelData->GetSeparatorPageSettings(&vecSeparatorSettings);
      if (SUCCEEDED(hr) && pModelData->IsFeatureSettingEqual("PPS_TabPaperSetting", "Enable")) {
        hr = apply_tab_paper_names();
      }
    }
    return hr;
  });
}

// Tab papers take the standard names of the document papers of the same
// name. A model may enable tab papers although no page group registers the
// tab paper feature; there is then nothing to rename, and that must not cost
// the converter its program and vendor names.
HRESULT CPTConverter::apply_tab_paper_names() {
  auto tab = mapFeatures.find(kTabPaper);
  if (tab == mapFeatures.end()) return S_OK;
  auto paper = mapFeatures.find(kPaperSize);
  // With tab papers registered, the document papers must be there too, as they are the source of
  // the names.
  if (paper == mapFeatures.end()) return E_FAIL;
  for (auto& option : tab->second.Options) {
    // The first document paper of the same name counts; a tab paper without a match keeps the name
    // it has.
    if (!option.pszName) continue;
    for (const auto& p : paper->second.Options)
      if (p.pszName && std::strcmp(p.pszName, option.pszName) == 0) {
        option.pszPTName = p.pszPTName;
        break;
      }
  }
  return S_OK;
}

// Three row shapes follow one another. A positive count with only a name opens a feature of that
// many options, a positive count with only a text opens an option of that many properties, and a
// negative count with both is one property. A feature of count 2 whose options have counts 1 and 3
// thus takes 2 option rows and 4 property rows.
HRESULT CPTConverter::register_option_templates() {
  std::string feature;
  int32_t feature_count = 0, options_done = 0;
  ScoredValueMap options;
  std::string option;
  int32_t option_count = 0;
  std::vector<ScoredValueItem> properties;
  bool in_option = false;

  auto finish_option = [&] {
    in_option = false;
    ++options_done;
    // A repeated option name keeps its first properties. The clear below gives the moved vector a
    // known empty state for the next option.
    if (!properties.empty()) options.emplace(option, std::move(properties));
    properties.clear();
    // The feature is stored only once its last option is complete. If a new feature row comes
    // earlier, what was collected so far is dropped.
    if (options_done == feature_count) {
      if (!options.empty() && !feature.empty()) mapOptionProperties.emplace(feature, std::move(options));
      options.clear();
    }
  };

  for (size_t i = 0; i < kTemplateRows; ++i) {
    const OptionPropertyTemplateRow& row = OptionPropertyTemplates[i];
    // A null name or text ends the table before kTemplateRows is reached.
    if (!row.pszName || !row.pszText) break;
    const bool has_name = row.pszName[0] != '\0', has_text = row.pszText[0] != '\0';
    if (row.nCount > 0 && has_name && !has_text) {
      feature = row.pszName;
      feature_count = row.nCount;
      options_done = 0;
      options.clear();
      in_option = false;
    } else if (row.nCount > 0 && !has_name && has_text) {
      option = row.pszText;
      option_count = row.nCount;
      properties.clear();
      in_option = true;
    } else if (row.nCount < 0 && has_name && has_text && in_option) {
      // Property rows outside an open option fall through unused, so a surplus row after the last
      // counted one is ignored.
      properties.push_back({row.pszName, leading_int(row.pszText)});
      // The separator page settings are kept a second time as text, since the property list holds
      // them only as numbers.
      if (feature == kSeparatePage) vecSeparatorSettings.push_back({row.pszName, row.pszText});
      if (static_cast<int32_t>(properties.size()) == option_count) finish_option();
    }
  }
  return S_OK;
}

HRESULT CPTConverter::RegisterGroup(const FieldLayoutRow* fields, size_t field_rows, const OptionMapRow* option_map,
                                    size_t option_rows, const FeatureListRow* features, size_t feature_rows,
                                    const ParameterDefRow* parameters, size_t parameter_rows) {
  if (!fields || !option_map || !features || !parameters) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    for (size_t i = 0; i < field_rows && fields[i].pszName; ++i) {
      // A row that would point outside the record is never entered: no
      // lookup may then read or write past it.
      const FieldLayoutRow& row = fields[i];
      // The subtraction is done in 64 bits and on the side of the limit, so a large offset cannot
      // overflow. With a size of 4, the last offset accepted is kOemDevSize - 4.
      if (row.nSize <= 0 || row.nOffset < 0 || row.nOffset > int64_t{kOemDevSize} - row.nSize) continue;
      // emplace keeps the first entry of a name, here and in the feature and parameter maps below,
      // so an earlier group wins over a later one.
      mapFieldLayout.emplace(row.pszName, FieldLayout{row.nSize, row.nOffset});
    }

    // Feature rows and option rows share one table, told apart by kFeatureRowValue. The index
    // finds a feature's row by name; its options follow that row directly.
    std::map<std::string_view, size_t> index;
    for (size_t i = 0; i < option_rows && option_map[i].pszName; ++i)
      if (option_map[i].nValue == kFeatureRowValue) index.emplace(option_map[i].pszName, i);

    // Every model call and lookup below leaves its result here and the group
    // answers with the last one: a feature whose section is no option list
    // ("JobName" is the job name's edit rule as well) fails only when nothing
    // after it succeeds.
    HRESULT result = S_OK;
    for (size_t i = 0; i < feature_rows && features[i].pszName; ++i) {
      const FeatureListRow& row = features[i];
      FeatureEntry entry;
      entry.nFieldKind = row.nFieldKind;
      // A parameter has no options and keeps its negative kind. Its model key is filled in by
      // register_parameter.
      if (row.nKind < 0) {
        entry.nKind = row.nKind;
      } else {
        auto at = index.find(row.pszName);
        // A feature without a row in the option map is left out altogether, and lookups of its
        // name fail.
        if (at == index.end()) continue;
        const OptionMapRow* feature_row = option_map + at->second;
        entry.pszModelKey = feature_row->pszDrvKeyword;
        // A count of 0 means the table lists no options; only a merged feature can then still get
        // some from the model.
        if (row.nKind > 0 || is_model_merged(row.pszName)) {
          entry.Options = feature_options(feature_row->pszDrvKeyword, row.pszName, row.nKind, feature_row,
                                          option_map + option_rows, result);
        }
        // The table's count is replaced by the number of options found: a row of count 5 of which
        // the model has 3 gets kind 3.
        entry.nKind = static_cast<int32_t>(entry.Options.size());
      }
      mapFeatures.emplace(row.pszName, std::move(entry));
    }

    // The parameters come after the features because register_parameter takes its kind from the
    // feature of the same name.
    for (size_t i = 0; i < parameter_rows && parameters[i].pszName; ++i) register_parameter(parameters[i], result);
    return result;
  });
}

// The options of one feature: its table rows as the model has them.
std::vector<OptionMapEntry> CPTConverter::feature_options(const char* section, const char* name, int32_t count,
                                                          const OptionMapRow* feature_row,
                                                          const OptionMapRow* table_end, HRESULT& result) {
  // The rows that belong to the feature: count rows after its feature row,
  // never past the table or into the next feature.
  std::vector<const OptionMapRow*> rows;
  for (const OptionMapRow* r = feature_row + 1;
       r < table_end && static_cast<int32_t>(rows.size()) < count && r->pszName && r->nValue != kFeatureRowValue; ++r)
    rows.push_back(r);
  auto table_rows = [&] {
    std::vector<OptionMapEntry> out;
    for (const OptionMapRow* r : rows) out.emplace_back(r->pszName, r->nValue, r->pszDrvKeyword, "", nullptr);
    return out;
  };

  ModelOptionList model;
  if (pModelData && !empty_text(section)) {
    // The half papers are read from the model's paper sizes, not from an option list of their
    // section.
    const HRESULT hr = std::string_view(name) == kHalfPaper ? pModelData->LoadPaperSizes(&model)
                                                            : pModelData->GetOptionList(section, &model);
    result = hr;
    if (FAILED(hr)) model.clear();
  }
  for (auto& o : model) o.strValue.clear();
  // No model, no section, a failed call and an empty list end the same way: the feature gets its
  // table rows unchanged.
  if (model.empty()) return table_rows();

  std::vector<OptionMapEntry> entries;
  // Here the table gives the order and the names, and the model decides which rows stay. Rows
  // without a keyword and rows whose keyword the model lacks are dropped; options only the model
  // has are not added.
  if (count > 0 && !is_model_merged(name)) {
    for (const OptionMapRow* r : rows) {
      if (!r->pszDrvKeyword) continue;
      auto o = std::find_if(model.begin(), model.end(), [&](const CModelOption& m) { return m.strName == r->pszDrvKeyword; });
      if (o == model.end()) continue;
      const char* pt_name = nullptr;
      if (!o->strPTName.empty()) {
        result = pModelData->GetOptionPTName(section, r->pszDrvKeyword, &pt_name);
      }
      // The model's value replaces the table's only where nEnable is set. The standard name stays
      // null when the model gives none.
      entries.emplace_back(r->pszName, o->nEnable ? o->nValue : r->nValue, r->pszDrvKeyword, "", pt_name);
    }
  } else {
    // A merged feature starts from its table rows, if it has any, and the model's options are
    // merged into them.
    if (count > 0) entries = table_rows();
    result = pModelData->MergeOptionMap(section, &model, &entries);
  }
  // When nothing of the table survived, the whole table is used. A feature of count 0 has no rows
  // to fall back on and may stay empty.
  if (entries.empty() && count > 0) return table_rows();
  return entries;
}

HRESULT CPTConverter::register_parameter(const ParameterDefRow& row, HRESULT& result) {
  const char* const texts[kParameterDefTexts] = {row.pszName,    row.pszModelKey, row.pszExtra,   row.pszDefault,
                                                 row.pszMinimum, row.pszMaximum,  row.pszMultiple, row.pszUnit,
                                                 row.pszMandatory, row.pszSelection};
  // A row with a missing text is skipped and leaves the group's result as it was.
  if (std::any_of(std::begin(texts), std::end(texts), [](const char* t) { return t == nullptr; })) return S_OK;
  int32_t kind = 0;
  // A parameter must also be registered as a feature, or it is not entered.
  result = GetFeatureKind(row.pszName, &kind);
  if (FAILED(result)) return result;
  // Only the definition is treated as an integer; the feature entry keeps its own kind.
  if (std::string_view(row.pszName) == "PageZQdmWatermarkTextFontColor") kind = kParamInteger;

  const bool text_kind = is_text_parameter(kind);
  const char* default_text = row.pszDefault[0] ? row.pszDefault : text_kind ? kUndefinedText : "0";
  ParameterDefinition def;
  // The definition keeps pointers to the row's texts instead of copies, so the parameter rows must
  // outlive the converter. Only the default text is copied.
  def.pszModelKey = row.pszModelKey;
  def.nKind = kind;
  def.pszParamExtra = row.pszExtra;
  def.pszMultiple = row.pszMultiple;
  def.pszUnit = row.pszUnit;
  def.pszMandatory = row.pszMandatory[0] ? row.pszMandatory : "Unconditional";
  def.pszSelection = row.pszSelection[0] ? row.pszSelection : "PickOne";

  ParamRange range;
  int32_t found = 0;
  if (pModelData && row.pszModelKey[0]) {
    result = pModelData->GetParamRange(row.pszModelKey, kind, &range, &found, row.pszName);
    // A failed range query falls back to the default and limits of the table row.
    if (FAILED(result)) found = 0;
  }
  auto copy_default = [&](const char* text) {
    // A longer default is cut so that the closing NUL still fits.
    const size_t n = std::min(std::strlen(text), def.szDefault.size() - 1);
    std::memcpy(def.szDefault.data(), text, n);
    def.szDefault[n] = '\0';
  };
  if (found) {
    if (is_integer_parameter(kind)) {
      def.nDefault = range.nDefault;
      def.nMin = range.nMin;
      def.nMax = range.nMax;
    } else if (text_kind) {
      // With a range from the model the text default is the undefined mark, not the row's default;
      // that one goes only into nDefault as a number.
      copy_default(kUndefinedText);
      def.nDefault = leading_int(default_text);
      def.nMin = range.nMin;
      def.nMax = range.nMax;
    }
  } else if (kind == kParamDecimal) {
    def.fDefault = leading_float(default_text);
    def.fMin = leading_float(row.pszMinimum);
    def.fMax = leading_float(row.pszMaximum);
    def.nDecimals = decimals_of(row.pszMultiple);
  } else {
    if (text_kind) copy_default(default_text);
    else def.nDefault = leading_int(default_text);
    def.nMin = leading_int(row.pszMinimum);
    def.nMax = leading_int(row.pszMaximum);
  }
  mapParameters.emplace(row.pszName, def);
  if (auto entry = mapFeatures.find(row.pszName); entry != mapFeatures.end()) {
    // The feature entry carries the key and the extra text too, so they can be read without the
    // parameter map.
    entry->second.pszModelKey = row.pszModelKey;
    entry->second.pszParamExtra = row.pszExtra;
  }
  return S_OK;
}
