// What the model data object gives the PrintTicket converter beyond option
// lists: option maps narrowed to the model's options, parameter ranges in
// PrintTicket units, the filter switches of every ticket and the
// separator-page settings.
#include <common/ptmodel/model_data.h>
#include <common/ptmodel/model_data_reads.h>
#include <common/ptmodel/print_ticket_tables.h>

#include <com_helpers.h>
#include <print_schema_doc.h>

#include <platform/bstr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace {


bool is_one_of(std::string_view s, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), s) != names.end();
}

// Edit-rule length kinds of text parameters.
constexpr int32_t kLengthInCharacters = 101;
constexpr int32_t kLengthInBytes = 102;

// Turns stored limits into the units of the ticket, chosen by keyword. The products are formed in
// 64 bits, since a 32-bit value times 10000 would overflow, and are held to 32 bits at the end.
// For "WM_TextDensity" the stored limits are replaced by 0 to 255 and the default is reversed: 55
// becomes 200.
ParamRange convert_range(std::string_view keyword, const char* parameter, int64_t def, int64_t min, int64_t max) {
  // Millimetres to thousandths of an inch, rounded to nearest.
  auto inch = [](int64_t tenths) { return clamp32((tenths * 1000 + 127) / 254); };
  if (is_one_of(keyword, {"UserPaper_Width", "UserPaper_Length"})) {
    // These parameters take the stored numbers unscaled. The null test is needed because
    // GetNumericRange passes no parameter name and a string_view must not be built from null.
    if (parameter && is_one_of(parameter, {"PageZQdmOrgUserPaperSettingWidthMM", "PageZQdmOrgUserPaperSettingLengthMM",
                                           "PageZQdmOutUserPaperSettingWidthMM", "PageZQdmOutUserPaperSettingLengthMM"}))
      return {clamp32(def), clamp32(min), clamp32(max)};
    // A stored 2100, which is 210 mm, gives (2100000 + 127) / 254 = 8268, or 8.268 inches.
    return {inch(def), inch(min), inch(max)};
  }
  // Image shift either way of the page: the range is symmetric about 0.
  if (is_one_of(keyword, {"ImgShiftMFP_FrontH", "ImgShiftMFP_FrontV", "ImgShiftMFP_BackH", "ImgShiftMFP_BackV"}))
    return {clamp32(def * 10000 / 254), clamp32(max * -10000 / 254), clamp32(max * 10000 / 254)};
  // The same scale as above, but with the stored minimum kept. The division drops the fraction: 10
  // gives 100000 / 254 = 393.
  if (is_one_of(keyword, {"ImgShiftMFP_FrontI", "ImgShiftMFP_FrontO", "ImgShiftMFP_BackI", "ImgShiftMFP_BackO",
                          "ImgShiftPrn_FrontH", "ImgShiftPrn_FrontV", "ImgShiftPrn_BackH", "ImgShiftPrn_BackV",
                          "BindShift_Front", "BindShift_Back"}))
    return {clamp32(def * 10000 / 254), clamp32(min * 10000 / 254), clamp32(max * 10000 / 254)};
  // The dialog keeps a density; the ticket a grey level.
  if (keyword == "WM_TextDensity") return {def < 0 ? 0 : def > 255 ? 255 : clamp32(255 - def), 0, 255};
  return {clamp32(def), clamp32(min), clamp32(max)};
}

// Ties the name of a separator-page setting to the place of its value in the record.
struct SeparatorField {
  const char* name;
  DWORD at;
  bool size;  // a font size in points, else the offset of a text
};
// Offsets count bytes from the start of the record. Four bytes are read at each, so 124 is the
// last that fits in kSeparatorRecordBytes.
constexpr SeparatorField kSeparatorFields[] = {
    {"TitleText", 12, false},          {"TitleFontName", 20, false},     {"TitleFontSizePoint", 24, true},
    {"UserSubjectText", 52, false},    {"UserFontName", 60, false},      {"UserFontSizePoint", 64, true},
    {"ModelFontName", 80, false},      {"ModelFontSizePoint", 84, true}, {"CopyCountSubjectText", 112, false},
    {"CopyCountFontName", 120, false}, {"CopyCountFontSizePoint", 124, true},
};
constexpr DWORD kSeparatorPositionAt = 32;
constexpr size_t kSeparatorRecordBytes = 128;

}  // namespace

// Narrows the converter's map to what the model offers and adds what the map lacks. It works from
// the cache, so a section not yet cached leaves the entries as they are, with S_OK.
HRESULT CModelData::MergeOptionMap(const char* section, const ModelOptionList* options,
                                   std::vector<OptionMapEntry>* entries) const {
  if (!section || !options || !entries || options->empty()) return E_INVALIDARG;
  const ModelOptionList* model_options = cached(section);
  if (!model_options) return S_OK;
  try {
    // A model option without a row of its own uses its keyword as the entry's name too.
    auto model_entry = [](const CModelOption& o) {
      return OptionMapEntry(o.strName.c_str(), o.nValue, o.strName.c_str(), o.strValue.c_str(), o.strPTName.c_str());
    };
    std::vector<OptionMapEntry> merged;
    // A row is dropped if it has no driver keyword or if the model lacks or does not enable that
    // option.
    for (const auto& e : *entries) {
      if (!e.pszDrvKeyword) continue;
      auto o = std::find_if(model_options->begin(), model_options->end(),
                            [&](const CModelOption& m) { return m.strName == e.pszDrvKeyword; });
      if (o == model_options->end() || !o->nEnable) continue;
      // The name and keyword come from the row, the value and PrintTicket name from the model.
      merged.emplace_back(e.pszName, o->nValue, e.pszDrvKeyword, o->strValue.c_str(), o->strPTName.c_str());
    }
    // Every enabled model option that no remaining row names joins the map,
    // however many rows remain: two rows may name one option, and counting
    // rows against options would then drop a model option from tickets and
    // capabilities.
    const size_t remaining = merged.size();
    // With rows A, A and B, and a model that enables A and C, the two A rows remain, B goes and C
    // is added. The search covers the remaining rows alone, and its iterators are taken afresh
    // each time because push_back may move the vector.
    for (const auto& o : *model_options) {
      if (!o.nEnable) continue;
      const bool named = std::any_of(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(remaining),
                                     [&](const OptionMapEntry& e) { return o.strName == e.pszDrvKeyword; });
      if (!named) merged.push_back(model_entry(o));
    }
    // Kept and added rows alike leave with an empty strText.
    for (auto& e : merged) e.strText.clear();
    *entries = std::move(merged);
  } catch (const std::bad_alloc&) {
    // The entries stay as they were.
  }
  return S_OK;
}

// A section not cached, an unknown keyword and an option without a PrintTicket name all give S_OK
// with null. The pointer leads into the cached list.
HRESULT CModelData::GetOptionPTName(const char* section, const char* keyword, const char** pt_name) const {
  if (!section || !section[0] || !keyword || !keyword[0] || !pt_name) return E_INVALIDARG;
  *pt_name = nullptr;
  if (const ModelOptionList* list = cached(section)) {
    auto o = std::find_if(list->begin(), list->end(), [&](const CModelOption& m) { return m.strName == keyword; });
    if (o != list->end() && !o->strPTName.empty()) *pt_name = o->strPTName.c_str();
  }
  return S_OK;
}

// Serves text and integer parameters, told apart by type. A missing section, an unreadable record
// or an unsuitable type is S_OK with *found 0, so callers must look at *found before they use the
// range.
HRESULT CModelData::GetParamRange(const char* keyword, int32_t type, ParamRange* range, int32_t* found,
                                  const char* parameter_name) const {
  if (!keyword || !keyword[0] || !range || !found || type < -8 || type > -2) return E_INVALIDARG;
  if (!pReader.get()) return E_FAIL;
  *found = 0;
  const VpdReader& file = *pReader.get();
  // The offset test that goes with this lookup keeps the additions below from wrapping around 32
  // bits.
  auto section = vpd_find_section(file, keyword);
  if (!section || !*section || (*section)->offset > std::numeric_limits<DWORD>::max() - sizeof(VpdSectionHeader) -
                                                        sizeof(VpdSectionInfo) - sizeof(VpdRangeRecord))
    return S_OK;
  // The three edit-rule blocks, then the value limits behind them.
  auto rule = VPD_ReadRecord<VpdRangeRecord>(file, (*section)->offset + kVpdRangeAt);
  // The full record may fail to read where its first nine numbers can still be read. Those are
  // enough for a text parameter, while an integer one needs the limits behind them.
  if (!rule) {
    auto blocks = VPD_ReadRecord<std::array<Le<int32_t>, 9>>(file, (*section)->offset + kVpdRangeAt);
    if (!blocks || !is_text_parameter(type)) return S_OK;
    // Zeroed first, so the value limits that were not read are defined.
    VpdRangeRecord partial{};
    std::copy(blocks->begin(), blocks->end(), partial.nBlock);
    rule = partial;
  }
  if (is_text_parameter(type)) {
    // Text parameters use the third block: its first number tells how the length is counted, the
    // next two are the shortest and longest length. Both kinds give the same range, with default
    // 0.
    const int32_t kind = rule->nBlock[6].get();
    if (kind != kLengthInCharacters && kind != kLengthInBytes) return S_OK;
    *range = {0, rule->nBlock[7].get(), rule->nBlock[8].get()};
    *found = 1;
    return S_OK;
  }
  if (!is_integer_parameter(type)) return S_OK;  // decimals keep their own limits
  *range = convert_range(keyword, parameter_name, rule->nDefault.get(), rule->nMin.get(), rule->nMax.get());
  *found = 1;
  return S_OK;
}

// Does without a parameter type and therefore has no short-record fallback for texts. Unlike
// GetParamRange it accepts a null found and answers S_OK when the file is closed.
HRESULT CModelData::GetNumericRange(const char* name, ParamRange* range, int32_t* found) const {
  if (!name || !name[0] || !range) return E_INVALIDARG;
  if (found) *found = 0;
  if (!pReader.get()) return S_OK;
  const VpdReader& file = *pReader.get();
  auto section = vpd_find_section(file, name);
  // Guards the addition in the next read against wrapping around.
  if (!section || !*section || (*section)->offset > std::numeric_limits<DWORD>::max() - kVpdRangeAt) return S_OK;
  const auto rule = VPD_ReadRecord<VpdRangeRecord>(file, (*section)->offset + kVpdRangeAt);
  if (!rule) return S_OK;
  *range = convert_range(name, nullptr, rule->nDefault.get(), rule->nMin.get(), rule->nMax.get());
  if (found) *found = 1;
  return S_OK;
}

// Goes through FilterControlMap and adds one property to the document for each row that yields a
// value. A row's own setting comes before the feature it is tied to.
HRESULT CModelData::WriteFilterControls(CXDPrintSchemaDoc* doc) const {
  if (!doc) return E_INVALIDARG;
  if (vecFeatureSetting.empty()) return E_FAIL;
  HRESULT hr = S_OK;
  for (const auto& row : FilterControlMap) {
    // Points into the stored settings or to a literal, so nothing is copied until the conversion
    // below.
    std::string_view value;
    // An own setting with empty text counts as absent and lets the feature key decide.
    if (const KeyTextPair* own = find_setting(row.pszFltCtrlKey); own && !own->strText.empty()) {
      value = own->strText;
    } else if (row.pszFeatureKey && row.pszFeatureKey[0]) {
      const KeyTextPair* feature = find_setting(row.pszFeatureKey);
      // Without a value the row adds nothing to the ticket.
      if (!feature || feature->strText.empty()) continue;
      value = feature->strText;
      if (feature->strKey == "Overlay_DlgType") {
        // Overlays the driver lays (alone or beside the printer's) are the
        // filter's; printer-only overlays are not.
        if (value == "SoftOverlay" || value == "SoftAndPrinter2Overlay") value = "Driver";
        else if (value == "PrinterOverlay") value = "Printer";
        else continue;
      }
    } else {
      continue;
    }
    const Bstr property = Bstr::adopt(AnsiToBstr(row.pszProperty));
    // The view is copied into a string first because the conversion takes a plain character
    // pointer, which needs a terminating NUL.
    const Bstr text = Bstr::adopt(AnsiToBstr(std::string(value).c_str()));
    if (!property.get() || !text.get()) return hr;
    hr = doc->AddDevmodeProperty(property.get(), text.get());
  }
  return hr;
}

// The caller passes the settings with their names filled in. Names found in kSeparatorFields get
// the model's value, others keep their text. The page position is stored in the object for
// GetSeparatorPagePos.
HRESULT CModelData::GetSeparatorPageSettings(std::vector<SeparatorPageSetting>* settings) {
  if (!settings || settings->empty()) return E_INVALIDARG;
  if (!pReader.get()) return E_FAIL;
  try {
    const VpdReader& file = *pReader.get();
    auto section = vpd_find_section(file, "SeparatorPage");
    if (!section) return section.error().code;
    // A model without this section or without a default item is no error; the caller's settings
    // stand.
    if (!*section || (*section)->info.dwDefaultItem.get() == 0) return S_OK;
    std::vector<std::byte> record(kSeparatorRecordBytes);
    if (auto s = VPD_ReadBlock(file, (*section)->info.dwDefaultItem.get(), record); !s) return s.error().code;

    // Read everything before changing anything: a damaged record leaves the
    // settings as they were.
    std::vector<SeparatorPageSetting> updated = *settings;
    for (auto& setting : updated) {
      auto field = std::find_if(std::begin(kSeparatorFields), std::end(kSeparatorFields),
                                [&](const SeparatorField& f) { return setting.name == f.name; });
      if (field == std::end(kSeparatorFields)) continue;
      if (field->size) {
        // A size of 12 becomes the text "12"; zero or a negative number keeps the caller's size.
        if (const int32_t points = entry_int(record, field->at); points > 0) setting.text = std::to_string(points);
        continue;
      }
      auto text = read_model_ansi(file, entry_dword(record, field->at));
      if (!text) return text.error().code;
      // An empty text in the model does not wipe the caller's default.
      if (!text->empty()) setting.text = std::move(*text);
    }
    // Read before the settings are handed over, since a failure here must leave them unchanged
    // too.
    auto position = read_model_ansi(file, entry_dword(record, kSeparatorPositionAt));
    if (!position) return position.error().code;
    *settings = std::move(updated);
    // An empty position keeps the one stored earlier.
    if (!position->empty()) strSeparatorPagePos = std::move(*position);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Gives null until GetSeparatorPageSettings has read a position that is not empty.
HRESULT CModelData::GetSeparatorPagePos(const char** position) const {
  if (!position) return E_INVALIDARG;
  *position = strSeparatorPagePos.empty() ? nullptr : strSeparatorPagePos.c_str();
  return S_OK;
}
