// Construction, the loaders and the option lists of the model data object.
#include <common/ptmodel/model_data.h>
#include <common/ptmodel/model_data_reads.h>

#include <common/host/model_files.h>
#include <common/tables/tray_tables.h>
#include <common/modeldata/vpd_section.h>

#include <platform/spooler.h>

#include <algorithm>
#include <array>
#include <new>

namespace {

// The special-tray sections, in the column order of the built-in tray table.
constexpr const char* kTraySections[kSpecialTrayKinds] = {
    "FCoverTray", "BCoverTray", "SeparatePageTray", "OHPIntTray", "PIFrontCover", "PIBackCover", "PerPageListPaperSrc",
};

// Bytes of one entry of each row kind that reads entries (kinds 0 to 9).
constexpr DWORD kEntryBytes[10] = {156, 148, 16, 156, 320, 620, 36, 28, 28, 80};

// Kinds whose lists are kept in the option-list cache.
constexpr bool kept_in_cache(int32_t kind) {
  // Kinds 2, 6 and 9 are left out, so their sections are read from the file again at the next
  // request unless something else put them in the cache. Kind 10 has its own store,
  // mapSectionTexts.
  return kind == 0 || kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 8;
}

// A label without its mnemonic marker: "(&X)" goes whole, else the first "&".
std::string without_mnemonic(std::string label) {
  // "Paper(&P)" becomes "Paper" and "&Size" becomes "Size". A "(&" with no closing bracket falls
  // through to the second rule, which drops one "&" and keeps the bracket.
  const size_t open = label.find("(&");
  if (open != std::string::npos) {
    const size_t close = label.find(')', open + 2);
    if (close != std::string::npos) return label.erase(open, close - open + 1);
  }
  const size_t amp = label.find('&');
  if (amp != std::string::npos) label.erase(amp, 1);
  return label;
}

// Takes out the first match; a list without the name is left as it is.
void remove_first_named(ModelOptionList& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const CModelOption& o) { return o.strName == name; });
  if (it != list.end()) list.erase(it);
}

// The rows of a table section (key/value rows of row_size bytes); none when
// the section is missing or damaged.
std::vector<VpdTableRow> table_rows(const VpdReader& reader, std::string_view name, DWORD row_size) {
  // The result has two layers: an error for a damaged section and an empty optional for a missing
  // one. Both end as no rows, so the loaders keep their defaults.
  auto section = vpd_find_section(reader, name);
  if (!section || !*section) return {};
  auto rows = vpd_read_table(reader, **section, row_size);
  return rows ? std::move(*rows) : std::vector<VpdTableRow>{};
}

}  // namespace

// Offset 0 is a text that is not there and counts as success, so callers can tell it from a failed
// read.
Result<std::string> read_model_ansi(const VpdReader& reader, DWORD offset) {
  if (offset == 0) return std::string();
  return VPD_ReadStringA(reader, offset);
}

// If a step fails, pReader stays null and the members keep their defaults. GetOptionList then
// answers E_FAIL and the FeatureSetting queries see an empty table.
CModelData::CModelData() {
  try {
    const auto path = model_file_path(ModelFile::ModelData, DriverFolder::printer_driver_directory());
    if (!path) return;
    auto reader = VPD_OpenFile(*path, kVpdWholeFile);
    if (!reader) return;
    pReader = std::move(*reader);
    Load();
  } catch (const std::bad_alloc&) {
    // The object stays as far as it was built; every query checks what it has.
  }
}

CModelData::~CModelData() = default;

// After this GetOptionList answers E_FAIL even for a cached section, because it tests the reader
// first. MergeOptionMap and GetOptionPTName look into the cache directly and go on working.
void CModelData::CloseFile() { pReader = UniqueVpdReader(); }

// The feature settings come first: ResolveOptionPTNames goes through GetOptionList, which asks
// IsFeatureEnabled for each section, and that needs the sorted pairs.
void CModelData::Load() {
  LoadFeatureSettings();
  LoadFigureType();
  ResolveOptionPTNames();
  LoadPDLType();
  LoadVendorName();
}

// The sort is what find_setting's binary search rests on. Being stable, it leaves rows with the
// same key in file order, so the first one in the file is the one found.
void CModelData::LoadFeatureSettings() {
  for (auto& row : table_rows(*pReader.get(), "FeatureSetting", sizeof(VpdTableRow64)))
    vecFeatureSetting.push_back({std::move(row.key), std::move(row.value)});
  // Byte order, a key that begins a longer one first: what std::string's
  // comparison gives.
  std::stable_sort(vecFeatureSetting.begin(), vecFeatureSetting.end(),
                   [](const KeyTextPair& a, const KeyTextPair& b) { return a.strKey < b.strKey; });
}

// A FigureType row with some other value is passed over and the search goes on; with no usable row
// nFigureType stays 2.
void CModelData::LoadFigureType() {
  for (const auto& row : table_rows(*pReader.get(), "PaperSizeFigure", sizeof(VpdTableRow64))) {
    if (row.key != "FigureType") continue;
    if (row.value == "Printer") {
      nFigureType = 0;
      return;
    }
    if (row.value == "MFP") {
      nFigureType = 1;
      return;
    }
  }
}

void CModelData::LoadPDLType() {
  for (const auto& row : table_rows(*pReader.get(), "DevInfo", sizeof(VpdTableRow64)))
    if (row.key == "PDLType") {
      strPDLType = row.value;
      return;
    }
}

void CModelData::LoadVendorName() {
  for (const auto& row : table_rows(*pReader.get(), "RegistryKeySetting", sizeof(VpdTableRow288)))
    if (row.key == "VendorName") {
      strVendorName = row.value;
      return;
    }
}

// Runs once while loading and changes the cached lists themselves, so that later requests and
// GetOptionPTName see the names set here.
void CModelData::ResolveOptionPTNames() {
  ModelOptionList papers, out_papers;
  // These calls bring both sections into the cache; the local lists are copies. Without
  // FeatureSetting pairs GetOptionList hands back E_FAIL even when it filled the list, and this
  // step is skipped.
  if (SUCCEEDED(GetOptionList("PaperSize", &papers)) && !papers.empty() &&
      SUCCEEDED(GetOptionList("OutPaperSize", &out_papers)) && !out_papers.empty()) {
    auto cached_out = mapOptionLists.find("OutPaperSize");
    if (cached_out != mapOptionLists.end()) {
      for (auto& option : cached_out->second) {
        // The output paper "OutA4" takes the PrintTicket name of "A4". One without such a twin
        // gets a name made of the fixed prefix and its own keyword.
        auto twin = std::find_if(papers.begin(), papers.end(),
                                 [&](const CModelOption& p) { return "Out" + p.strName == option.strName; });
        option.strPTName = twin != papers.end() ? twin->strPTName : "%s{NS(zqpse)}" + option.strName;
      }
    }
  }

  const auto trays = builtin_tray_table();
  // The search for the NUL is bounded by the array, so a text that fills its field is still read
  // correctly.
  auto tray_text = [](const BuiltinTrayRow& row) {
    return std::string(row.szTrayText, std::find(row.szTrayText, std::end(row.szTrayText), '\0'));
  };
  // Looked up beforehand because the "SAMEASBODY" row takes this text in place of its own,
  // whichever column is being filled.
  std::string auto_text;
  for (const auto& row : trays)
    if (std::string_view(row.szTray) == "InTrayAuto") {
      auto_text = tray_text(row);
      break;
    }
  for (size_t column = 0; column < kSpecialTrayKinds; ++column) {
    ModelOptionList list;
    // The result is not needed: a disabled, missing or damaged section shows as an empty list.
    GetOptionList(kTraySections[column], &list);
    if (list.empty()) continue;
    for (auto& option : list) {
      for (const auto& row : trays) {
        const char* keyword = row.szSpecial[column];
        // An empty cell means that the tray has no keyword in this column. The first row that
        // matches wins, and an option without a row keeps the values it was read with.
        if (!keyword[0] || option.strName != keyword) continue;
        option.nValue = row.nTrayId;
        option.nEnable = 1;
        option.strPTName = std::string_view(row.szTray) == "SAMEASBODY" ? auto_text : tray_text(row);
        break;
      }
    }
    // emplace leaves an existing entry alone, so the tray numbers and names set above reach the
    // cache only if reading the section did not already store it there.
    mapOptionLists.emplace(kTraySections[column], std::move(list));
  }
}

// The search gives the first key not less than the one wanted, which may be a longer or later key,
// hence the test for equality. Needs vecFeatureSetting sorted; the pointer holds as long as that
// vector is not changed.
const KeyTextPair* CModelData::find_setting(std::string_view key) const {
  auto it = std::lower_bound(vecFeatureSetting.begin(), vecFeatureSetting.end(), key,
                             [](const KeyTextPair& p, std::string_view k) { return p.strKey < k; });
  return it != vecFeatureSetting.end() && it->strKey == key ? &*it : nullptr;
}

// The pointer leads into the map itself, not to a copy. Adding other sections does not move it, as
// map entries stay in place.
const ModelOptionList* CModelData::cached(std::string_view section) const {
  auto it = mapOptionLists.find(section);
  return it != mapOptionLists.end() ? &it->second : nullptr;
}

// An unknown key is S_OK with a null text, while E_FAIL means that the model gave no settings at
// all and leaves *text untouched.
HRESULT CModelData::GetFeatureSetting(const char* key, const char** text) const {
  if (!key || !text) return E_INVALIDARG;
  if (vecFeatureSetting.empty()) return E_FAIL;
  const KeyTextPair* pair = find_setting(key);
  *text = pair ? pair->strText.c_str() : nullptr;
  return S_OK;
}

// A feature counts as enabled unless its text is exactly "Disable", so an unknown key gives 1. On
// E_FAIL *enabled keeps the caller's value, which get_option_list uses by starting from 1.
HRESULT CModelData::IsFeatureEnabled(const char* key, int32_t* enabled) const {
  if (!key || !key[0] || !enabled) return E_INVALIDARG;
  if (vecFeatureSetting.empty()) return E_FAIL;
  const KeyTextPair* pair = find_setting(key);
  *enabled = pair && pair->strText == "Disable" ? 0 : 1;
  return S_OK;
}

// Bad arguments, an unknown key and a different text all give 0.
int32_t CModelData::IsFeatureSettingEqual(const char* key, const char* text) const {
  if (!key || !key[0] || !text || !text[0]) return 0;
  const KeyTextPair* pair = find_setting(key);
  return pair && pair->strText == text ? 1 : 0;
}

HRESULT CModelData::GetPDLType(const char** text) const {
  if (!text) return E_INVALIDARG;
  *text = strPDLType.c_str();
  return S_OK;
}

// The public entry: it checks the arguments and turns a failed allocation into a result, while
// get_option_list, which calls itself for paired sections, may throw.
HRESULT CModelData::GetOptionList(const char* section, ModelOptionList* list) {
  if (!pReader.get()) return E_FAIL;
  if (!section || !section[0] || !list) return E_INVALIDARG;
  try {
    return get_option_list(section, *list);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Adds to what the list already holds, but a disabled or damaged section empties it. For a pair
// read by the nested calls below, that takes the first section's options too.
HRESULT CModelData::get_option_list(const std::string& name, ModelOptionList& list) {
  int32_t enabled = 1;
  const HRESULT enabled_result = IsFeatureEnabled(name.c_str(), &enabled);
  if (!enabled) {
    list.clear();
    return enabled_result;
  }
  HRESULT hr = enabled_result;
  std::string read_name = name;
  // The lookup uses the requested name, whereas the reader stores under the name of the section it
  // read. "BindingEdge" is therefore resolved anew each time.
  if (const ModelOptionList* hit = cached(name)) {
    list.insert(list.end(), hit->begin(), hit->end());
  } else {
    if (name == "BindingEdge") {
      read_name = IsFeatureSettingEqual("BindingEdge", "4Bind") ? "BindingEdge_PRN_Portrait" : "BindingEdge_MFP";
    } else if (name == "CPE_String" && IsFeatureSettingEqual("CopyProtect_DlgType", "TYPE3")) {
      read_name = "CPE_StringTYPE3_op";
    }
    ModelSectionReader reader{*this, list, enabled_result, name, false};
    hr = reader.read(read_name);
    // Set for a missing or damaged section and for page texts already known; the steps below would
    // have nothing new to work on.
    if (reader.ended_early) return hr;
    // The reader may have gone over to a page section, and the steps below go by what was really
    // read.
    read_name = reader.name_read;
    // What some sections always bring along or leave out.
    if (read_name == "BindingEdge_PRN_Portrait") {
      hr = get_option_list("BindingEdge_PRN_Landscape", list);
    } else if (read_name == "BookletBinding_Port") {
      hr = get_option_list("BookletBinding_Land", list);
    } else if (read_name == "SelectColor") {
      // Starts at 0, so without any FeatureSetting pairs "2Color" is removed. With pairs but no
      // "2Color" key the feature counts as enabled and the option stays.
      int32_t two_colors = 0;
      hr = IsFeatureEnabled("2Color", &two_colors);
      if (!two_colors) remove_first_named(list, "2Color");
    } else if ((read_name == "FrontCover" || read_name == "BackCover") && !list.empty()) {
      const bool front = read_name == "FrontCover";
      const char* printer = nullptr;
      // "Driver" drops the PJL options and any other text drops the driver's own. Without the
      // setting printer is null and both groups stay.
      hr = GetFeatureSetting(front ? "FCoverPrint" : "BCoverPrint", &printer);
      // Named arrays: a braced list chosen by ?: would end before the loop runs.
      static constexpr std::array<const char*, 2> kFrontPjl{"Blank_FCover_PJL", "Print_FCover_PJL"},
          kBackPjl{"Blank_BCover_PJL", "Print_BCover_PJL"};
      static constexpr std::array<const char*, 3> kFrontDriver{"Blank_FCover", "Print_S_FCover", "Print_D_FCover"},
          kBackDriver{"Blank_BCover", "Print_S_BCover", "Print_D_BCover"};
      if (printer && std::string_view(printer) == "Driver") {
        for (const char* o : front ? kFrontPjl : kBackPjl) remove_first_named(list, o);
      } else if (printer) {
        for (const char* o : front ? kFrontDriver : kBackDriver) remove_first_named(list, o);
      }
    }
  }
  // Also done after a cache hit. It counts the whole list, including options the caller passed in.
  if (read_name == "InTray" && !list.empty())
    nTrayCount = static_cast<int32_t>(
        std::count_if(list.begin(), list.end(), [](const CModelOption& o) { return o.strName != "InTrayAuto"; }));
  return hr;
}

// Looks for the requested section, then for the page that holds its keyword, and picks the way of
// reading by row kind. Options are gathered locally and handed over once all entries have been
// read.
HRESULT ModelSectionReader::read(const std::string& requested) {
  const VpdReader& file = *model.pReader.get();
  name_read = requested;
  auto found = vpd_find_section(file, requested);
  if (!found) return damaged(found.error());
  std::string page;
  if (!*found) {
    const std::string_view page_name = KeywordPageSection(requested);
    // A section found in neither place is no error: the list stays as it was and the caller gets
    // the answer of the feature query.
    if (page_name.empty()) return early(enabled_result);
    found = vpd_find_section(file, page_name);
    if (!found) return damaged(found.error());
    if (!*found) return early(enabled_result);
    page = page_name;
    // From here the row kind, the cache key and the caller's later steps follow the page, not the
    // request.
    name_read = page;
  }
  const VpdSection& section = **found;
  const int32_t kind = ModelSectionKind(name_read);

  // Must come before the entry buffer is sized: kEntryBytes ends at kind 9, so kind 10 would index
  // past it.
  if (kind == 10) return read_text_items(section, page);
  if (section.info.dwIndex.get() == 0) return early(E_INVALIDARG);
  auto offsets = vpd_item_offsets(file, section, VpdWalk::Index);
  if (!offsets) return damaged(offsets.error());

  // Output papers build on the records of the plain papers, so those are read first if the table
  // is still empty. The list itself is dropped; what counts is what the reading leaves in the
  // model. Its result becomes the answer of this request.
  if (kind == 4 && !offsets->empty() && model.vecPaperSize600.empty()) {
    ModelOptionList papers;
    enabled_result = model.get_option_list("PaperSize", papers);
  }
  ModelOptionList options;
  PaperBatch papers;
  std::vector<std::byte> entry(kEntryBytes[kind]);
  for (size_t i = 0; i < offsets->size(); ++i) {
    if (auto s = VPD_ReadBlock(file, (*offsets)[i], entry); !s) return damaged(s.error());
    // In these row kinds an entry begins with two offsets, to the keyword and to the display text.
    auto keyword = read_model_ansi(file, entry_dword(entry, 0));
    if (!keyword) return damaged(keyword.error());
    auto display = read_model_ansi(file, entry_dword(entry, 4));
    if (!display) return damaged(display.error());
    CModelOption option;
    option.strName = std::move(*keyword);
    // The keyword has been moved into strName by now, so the fallback has to take it from there.
    option.strValue = display->empty() ? option.strName : std::move(*display);
    option.nEnable = 1;
    // Each offset plus its length must stay within kEntryBytes for the kind. Kind 3 uses its entry
    // to the end: 28 + 128 = 156. Kind 5 reads up to 312 + 128 = 440 of 620.
    switch (kind) {
      case 0: option.nValue = entry_int(entry, 12); break;
      case 1: option.nValue = entry_int(entry, 12); option.strPTName = entry_text(entry, 16, 128); break;
      // With nEnable 0, MergeOptionMap passes these options over.
      case 2: option.nEnable = 0; break;
      case 3: option.nValue = entry_int(entry, 12); option.strPTName = entry_text(entry, 28, 128); break;
      case 4:
        option.nValue = entry_int(entry, 16);
        papers.add(model, true, option.strName, entry);
        break;
      case 5:
        option.nValue = entry_int(entry, 16);
        option.strPTName = entry_text(entry, 312, 128);
        papers.add(model, false, option.strName, entry);
        break;
      // The value is the position in the index, counted from 0: the third entry gets 2.
      case 6: option.nValue = static_cast<int32_t>(i); break;
      case 7:
      case 8: option.nValue = entry_int(entry, 12); break;
      default: break;
    }
    options.push_back(std::move(option));
  }
  // Watermark presets are read (so a damaged one is caught) but give no options.
  if (kind == 9) return enabled_result;
  // Placed after the last read that can fail, so a damaged entry leaves neither paper records nor
  // a cached list behind.
  papers.commit(model);
  // Stores this section's options alone, not the caller's list, which may hold others already.
  if (kept_in_cache(kind)) model.mapOptionLists.emplace(name_read, options);
  list.insert(list.end(), options.begin(), options.end());
  return enabled_result;
}

// Reads a section whose items are chained and carry a keyword and a label. page is empty when the
// request had a section of its own, and then nothing is remembered.
HRESULT ModelSectionReader::read_text_items(const VpdSection& section, const std::string& page) {
  const VpdReader& file = *model.pReader.get();
  if (!page.empty()) {
    // Several keywords can share one page, so its texts are kept after the first reading and
    // turned back into options here.
    if (auto known = model.mapSectionTexts.find(page); known != model.mapSectionTexts.end()) {
      for (const auto& pair : known->second) list.push_back({pair.strKey, "", pair.strText, 0, 0});
      return early(enabled_result);
    }
  }
  if (section.header.dwFirstItem.get() == 0) return early(E_INVALIDARG);
  auto offsets = vpd_item_offsets(file, section, VpdWalk::Chain);
  if (!offsets) return damaged(offsets.error());
  ModelOptionList options;
  std::vector<KeyTextPair> texts;
  for (DWORD at : *offsets) {
    auto item = VPD_ReadRecord<VpdTextItem>(file, at);
    if (!item) return damaged(item.error());
    auto keyword = read_model_ansi(file, item->dwKeyword.get());
    if (!keyword) return damaged(keyword.error());
    auto label = read_model_ansi(file, item->dwReserved.get());  // the item's ANSI label
    if (!label) return damaged(label.error());
    std::string text = without_mnemonic(std::move(*label));
    // A label that is empty, or was nothing but a mnemonic such as "(&A)", gives way to the
    // keyword.
    if (text.empty()) text = *keyword;
    // The keyword is copied here because the next step moves it away.
    if (!page.empty() && !text.empty()) texts.push_back({*keyword, text});
    options.push_back({std::move(*keyword), "", std::move(text), 0, 0});
  }
  if (!page.empty()) model.mapSectionTexts.emplace(page, std::move(texts));
  list.insert(list.end(), options.begin(), options.end());
  return enabled_result;
}

// Clears entries the caller had before this request as well.
HRESULT ModelSectionReader::damaged(const Error& error) {
  // A section that cannot be read whole gives nothing, never part of a list.
  list.clear();
  ended_early = true;
  return error.code;
}

// Ends the request without touching the list.
HRESULT ModelSectionReader::early(HRESULT hr) {
  ended_early = true;
  return hr;
}
