// Queries of the feature dictionary, the resolution and paper properties of
// the current settings.
#include <cpsui/ptprov/name_checks.h>
#include <cpsui/ptprov/pt_converter.h>

#include <platform/boundary.h>

#include <cstring>
#include <string_view>

namespace {

using ptprov::empty_text;

}  // namespace

// A negative kind marks a parameter. Otherwise the kind is the number of options the feature was
// registered with, not the count its table row gave.
HRESULT CPTConverter::GetFeatureKind(const char* name, int32_t* kind) const {
  if (empty_text(name) || !kind) return E_INVALIDARG;
  const FeatureEntry* entry = find_feature(name);
  if (!entry) return E_FAIL;
  *kind = entry->nKind;
  return S_OK;
}

// Both outputs are optional, so a caller can ask for the count alone. The options are copied, and
// that copy may throw, hence the guard.
HRESULT CPTConverter::GetFeatureOptions(const char* name, std::vector<OptionMapEntry>* options,
                                        int32_t* count) const {
  if (empty_text(name)) return E_FAIL;
  const FeatureEntry* entry = find_feature(name);
  if (!entry) return E_FAIL;
  return com_guard([&]() -> HRESULT {
    if (options) *options = entry->Options;
    if (count) *count = static_cast<int32_t>(entry->Options.size());
    return S_OK;
  });
}

HRESULT CPTConverter::GetFeatureKey(const char* name, const char** key) const {
  if (!name || !key) return E_INVALIDARG;
  int32_t kind = 0;
  if (HRESULT hr = GetFeatureKind(name, &kind); FAILED(hr)) {
    *key = nullptr;
    return hr;
  }
  // A parameter's key comes from its definition. A parameter feature whose definition was not
  // registered gives a null key and E_FAIL.
  if (kind < 0) {
    auto it = mapParameters.find(name);
    *key = it == mapParameters.end() ? nullptr : it->second.pszModelKey;
    return it == mapParameters.end() ? E_FAIL : S_OK;
  }
  *key = find_feature(name)->pszModelKey;
  return S_OK;
}

// Without any record the answer is 600. A resolution whose option name is not found, or holds
// neither number, gives -1. "600" is tested first, so a name with both, such as "1200x600", counts
// as 600.
int32_t CPTConverter::GetResolutionDpi(const OEMDEV* record) const {
  if (!record) record = pCurrentOEMDev;
  if (!record) return 600;
  char name[kOptionNameBytes] = {};
  int32_t length = kOptionNameBytes;
  if (FAILED(GetOptionName("JobZQdmPrintQualityResolution", record->byResolution, name, &length, nullptr)) ||
      !name[0])
    return -1;
  const std::string_view option(name);
  if (option.find("600") != std::string_view::npos) return 600;
  if (option.find("1200") != std::string_view::npos) return 1200;
  return -1;
}

HRESULT CPTConverter::GetMediaSizeProperties(const char* feature, const char* option,
                                             std::vector<ScoredValueItem>* items) const {
  if (!feature || !option || !items) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    // Cleared before the first lookup, so a later failure never leaves the items of an earlier
    // call.
    items->clear();
    const int32_t dpi = GetResolutionDpi(nullptr);
    std::string_view f(feature);
    // Tab papers are looked up among the document papers, both for the option and for the paper
    // table.
    if (f == "JobZQdmPerPageSettingTabPaperSize") f = "PageZQdmPaperSize";
    const FeatureEntry* entry = find_feature(std::string(f).c_str());
    if (!entry) return E_FAIL;
    const OptionMapEntry* named = nullptr;
    for (const auto& o : entry->Options)
      if (o.pszName && std::strcmp(o.pszName, option) == 0) {
        named = &o;
        break;
      }
    // The model keyword links the two sides: the option name leads to it, and the paper record
    // carries it as its name.
    if (!named || !named->pszDrvKeyword || !pModelData) return E_FAIL;
    const PaperRecordList *papers = nullptr, *out_papers = nullptr, *half_papers = nullptr;
    const PaperRecordList* table = nullptr;
    if (HRESULT hr = pModelData->GetPaperTables(&papers, &out_papers, &half_papers, dpi); FAILED(hr)) return hr;
    if (f == "PageZQdmPaperSize" || f == "JobZQdmSeparatePageAppliedPaperSize") table = papers;
    else if (f == "PageZQdmOutputPaperSize") table = out_papers;
    else if (f == "PageZQdmOutputHalfPaperSize") table = half_papers;
    else return E_FAIL;
    if (!table) return E_FAIL;
    for (const PaperRecord& r : *table) {
      if (!r.bValid || r.strName != named->pszDrvKeyword) continue;
      *items = PaperSizeItems(r);
      return S_OK;
    }
    // S_FALSE passes SUCCEEDED: the option is known, but no valid record has its keyword and the
    // items stay empty.
    return S_FALSE;
  });
}
