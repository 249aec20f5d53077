/*
 * Brings the private devmode features of a print ticket into line with the standard print schema
 * options in the same ticket. Run reads the model's PJL_EndCommand table, RunWith sets up the
 * model data and the converter, and Normalize passes each table entry to the handler for its
 * keyword. A handler reads the standard option, looks it up in the entry, turns it into a private
 * option name through a fixed map or the model data, and rewrites the private feature when it
 * differs. The handlers share vecProperties: it must hold the new option's properties before a
 * feature is written, and Normalize empties it between entries. State lasts for one run, and
 * clear_run drops it at the end.
 */
#include <cpsui/ptprov/devmode_normalizer.h>

#include <common/ptmodel/print_ticket_tables.h>

#include <common/modeldata/cmd_file.h>
#include <common/host/model_files.h>

#include <print_schema_namespaces.h>

#include <platform/bstr.h>
#include <platform/codepage.h>
#include <platform/spooler.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

using namespace xd_namespaces;

namespace {

// The paper code of a user-defined size. Its properties are computed from the ticket's own width
// and height instead of being asked of the converter.
constexpr int32_t kUserSize = 256;
// A bit inside a paper code, so it is tested with a mask and not by equality. output_papers keeps
// such a code as its own half code.
constexpr int32_t kSpoolerForm = 0x1000;
// Longest entry or item name and longest item text kept from the command file; anything beyond is
// cut off, so a longer keyword would no longer compare equal.
constexpr size_t kNameChars = 31;
constexpr size_t kTextChars = 1023;

std::u16string wide(std::string_view text) { return platform::mb_to_wide(text, CP_ACP); }
std::string narrow(std::u16string_view text) { return platform::wide_to_mb(text, CP_ACP); }

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text must return at once: it matches at every position and
// the loop would never end.
void replace_all(std::u16string& text, std::u16string_view what, std::u16string_view with) {
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// The namespace placeholders that the model data uses in place of a ticket's prefixes. token_form
// pairs them by index with its list of prefixes, so both lists must keep the same order.
constexpr std::u16string_view kTokens[] = {u"%s{NS(zqpse)}", u"%s{NS(mspsk)}", u"%s{NS(mspsf)}",
                                           u"%s{NS(w3xsi)}", u"%s{NS(w3xs)}",  u"%s{NS(zqpsd)}"};

// The leading decimal integer of a text, 0 when there is none.
int32_t leading_integer(std::u16string_view text) {
  // strtol stops at the first character that is not part of the number, so "297000.5" gives
  // 297000.
  const std::string digits = narrow(text);
  return static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
}

}  // namespace

CDevmodeNormalizer::~CDevmodeNormalizer() { clear_run(); }

// Used both at the end of a run and by the destructor, so it has to work on a half-built state,
// such as after a failed allocation.
void CDevmodeNormalizer::clear_run() {
  vecProperties.clear();
  vecOptionEntries.clear();
  vecModelOptions.clear();
  vecEndCommands.clear();
  // Both point into vecEndCommands, whose entries have just been destroyed.
  pOutPaperEntry = pLayoutEntry = nullptr;
  strPsk.clear();
  strPsf.clear();
  strXsi.clear();
  strXsd.clear();
  strDevmode.clear();
  strCorvid.clear();
  // The own converter was built on pModelData, so it goes before the model data does.
  pOwnConverter.reset();
  pConverter = nullptr;
  pModelData.reset();
}

// A missing path, file or section, or a failed read, gives an empty table. Normalize then finds no
// entry to handle, and the private features stay as they came.
std::vector<CDevmodeNormalizer::Entry> CDevmodeNormalizer::LoadEndCommands() {
  std::vector<Entry> table;
  const auto path = model_file_path(ModelFile::Commands, DriverFolder::printer_driver_directory());
  if (!path) return table;
  auto reader = VPD_OpenFile(*path);
  if (!reader) return table;
  auto section = cmd_find_section(*reader->get(), "PJL_EndCommand");
  if (!section || !*section) return table;
  auto entries = cmd_read_entries(*reader->get(), **section);
  if (!entries) return table;
  for (CmdEntry& e : *entries) {
    if (table.size() == kCmdMaxEntries) break;
    Entry entry{e.name.substr(0, kNameChars), {}};
    for (CmdItem& item : e.items)
      entry.items.push_back({item.name.substr(0, kNameChars), item.text.substr(0, kTextChars)});
    table.push_back(std::move(entry));
  }
  return table;
}

// Without a ticket there is nothing to do, which counts as success. Handlers that could not map
// their option are not reported either: the result is S_OK whenever the call returns.
HRESULT CDevmodeNormalizer::Run(const xml::Document* ticket, CPTConverter* converter) {
  if (!ticket) return S_OK;
  RunWith(*ticket, converter, LoadEndCommands());
  return S_OK;
}

void CDevmodeNormalizer::RunWith(const xml::Document& ticket, CPTConverter* converter, std::vector<Entry> table) {
  try {
    // The table must stay unchanged from here to clear_run, because Normalize keeps pointers to
    // two of its entries.
    vecEndCommands = std::move(table);
    pModelData = std::make_unique<CModelData>();
    pConverter = converter;
    // A caller's converter is only borrowed; without one the run makes its own on the model data
    // created just above.
    if (!pConverter) {
      pOwnConverter = std::make_unique<CPTConverter>(pModelData.get());
      pConverter = pOwnConverter.get();
    }
    {
      // Normalize gives up when the ticket has no prefix for the devmode namespace, so one is
      // declared first. The inner scope ends this document object before Normalize opens its own
      // on the same ticket.
      CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
      doc.DeclareDevmodePrefix(kDevmode, u"ns0000");
    }
    Normalize(ticket);
  } catch (const std::bad_alloc&) {
    // Whatever was normalised stays; the rest of the ticket is as it came.
  }
  clear_run();
}

// Looks up the prefixes this ticket uses, since each ticket may choose its own. Only the devmode
// prefix is required; any other may stay empty, which replace_all skips and standard_option
// answers with no option.
bool CDevmodeNormalizer::FindPrefixes(CXDPrintSchemaDoc& doc) {
  auto find = [&](const WCHAR* uri, std::u16string& member) {
    Bstr prefix;
    member.clear();
    if (doc.FindNamespacePrefix(uri, prefix.put()) == S_OK) member = prefix.view();
  };
  find(kPrintSchemaKeywords, strPsk);
  find(kPrintSchemaFramework, strPsf);
  find(kXmlSchemaInstance, strXsi);
  find(kXmlSchema, strXsd);
  find(kDevmode, strDevmode);
  strCorvid = u"zq:";
  return !strDevmode.empty();
}

void CDevmodeNormalizer::Normalize(const xml::Document& ticket) {
  CXDPrintTicketDoc doc(ticket, PrintSchemaUse::Plugin);
  vecProperties.clear();
  vecOptionEntries.clear();
  if (!FindPrefixes(doc)) return;
  nFigureType = pModelData->nFigureType;
  pOutPaperEntry = pLayoutEntry = nullptr;
  // A first pass finds the two entries that other handlers need: paper_size takes the custom
  // measures from OutPaperSize and duplex consults Layout. Doing it beforehand makes the order of
  // the table irrelevant. If a keyword occurs twice, the later entry is kept.
  for (const Entry& entry : vecEndCommands) {
    // The keyword is the name without its last four characters. Shorter names must be skipped, as
    // the unsigned subtraction would wrap round.
    if (entry.name.size() < 4) continue;
    const std::string_view key = std::string_view(entry.name).substr(0, entry.name.size() - 4);
    if (key == "OutPaperSize") pOutPaperEntry = &entry;
    if (key == "Layout") pLayoutEntry = &entry;
  }
  for (const Entry& entry : vecEndCommands) {
    // An empty name ends the table here.
    if (entry.name.empty()) break;
    if (entry.name.size() < 4) continue;
    const std::string_view key = std::string_view(entry.name).substr(0, entry.name.size() - 4);
    // The handlers' results are dropped on purpose of the loop: a feature that cannot be mapped
    // does not keep the following ones from being handled.
    if (key == "Orientation") orientation(doc, entry);
    else if (key == "OutPaperSize") paper_size(doc, entry);
    else if (key == "InTray") tray_or_media(doc, entry, "PageZQdmInputTray", "InTray");
    else if (key == "XPS_Copies") copies(doc, entry);
    else if (key == "Collate") collate(doc, entry);
    else if (key == "MediaType_cb") tray_or_media(doc, entry, "PageZQdmMediaType", "MediaType");
    else if (key == "XPS_Duplex") duplex(doc, entry);
    else if (key == "XPS_OutputColor") output_colour(doc, entry);
    else if (key == "XPS_Resolution") resolution(doc, entry);
    // WritePrivateFeature writes whatever vecProperties holds, so leftovers of one feature would
    // end up in the next.
    vecProperties.clear();
    vecOptionEntries.clear();
  }
}

// ---------------------------------------------------------------- common steps

const CDevmodeNormalizer::Item* CDevmodeNormalizer::find_item(const Entry& entry, std::string_view name) {
  // The first item with an empty name ends the list; of equal names the first one wins.
  for (const Item& item : entry.items) {
    if (item.name.empty()) break;
    if (item.name == name) return &item;
  }
  return nullptr;
}

const CDevmodeNormalizer::Item* CDevmodeNormalizer::find_by_text(const Entry& entry, std::string_view text) {
  // An empty text ends the list, so searching for an empty text finds nothing. Callers rely on
  // this when an option is empty after its prefixes are stripped.
  for (const Item& item : entry.items) {
    if (item.text.empty()) break;
    if (item.text == text) return &item;
  }
  return nullptr;
}

// Gives the option of the standard feature named by the entry's "Feature" item, prefix included. A
// missing item, an unknown keyword prefix, a failed read and an empty option all count as no
// option, and the caller leaves the private feature alone.
std::optional<std::u16string> CDevmodeNormalizer::standard_option(CXDPrintSchemaDoc& doc, const Entry& entry) const {
  const Item* feature = find_item(entry, "Feature");
  if (!feature || strPsk.empty()) return std::nullopt;
  Bstr option;
  if (FAILED(doc.GetPrefixedFeatureOption(wide(feature->text).c_str(), strPsk.c_str(), option.put())) ||
      option.view().empty())
    return std::nullopt;
  return std::u16string(option.view());
}

// Yields the bare option name that the entry's item texts are compared with. Prefixes and
// placeholders are removed wherever they occur, not just at the start. With strPsk holding "psk:",
// both "psk:ISOA4" and "%s{NS(mspsk)}ISOA4" become "ISOA4".
std::u16string CDevmodeNormalizer::stripped(std::u16string name) const {
  for (const std::u16string* prefix : {&strCorvid, &strPsk, &strPsf, &strXsi, &strXsd, &strDevmode})
    replace_all(name, *prefix, u"");
  for (std::u16string_view token : kTokens) replace_all(name, token, u"");
  return name;
}

// Yields the spelling that model_value compares with the model's strPTName. With strPsk holding
// "psk:", "psk:ISOA4" becomes "%s{NS(mspsk)}ISOA4".
std::u16string CDevmodeNormalizer::token_form(std::u16string name) const {
  const std::u16string* prefixes[] = {&strCorvid, &strPsk, &strPsf, &strXsi, &strXsd, &strDevmode};
  for (size_t i = 0; i < std::size(prefixes); ++i) replace_all(name, *prefixes[i], kTokens[i]);
  return name;
}

std::optional<int32_t> CDevmodeNormalizer::model_value(const char* section, const std::u16string& token_option) {
  vecModelOptions.clear();
  if (FAILED(pModelData->GetOptionList(section, &vecModelOptions))) return std::nullopt;
  const std::string wanted = narrow(token_option);
  for (const CModelOption& option : vecModelOptions)
    if (option.strPTName == wanted) return option.nValue;
  // An option the model does not list gives 0, not an empty result: callers go on and ask the
  // converter for the name of value 0. Only an unreadable list stops them.
  return 0;
}

// The converter needs the buffer size in length. The buffer starts zeroed, so a call that succeeds
// without writing a name is recognised and treated as no option.
std::optional<std::string> CDevmodeNormalizer::private_by_value(const char* feature, int32_t value) const {
  char name[kOptionNameBytes] = {};
  int32_t length = kOptionNameBytes;
  if (FAILED(pConverter->GetOptionName(feature, value, name, &length, nullptr)) || !name[0]) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> CDevmodeNormalizer::private_from_map(std::span<const OptionMapRow> map, const char* feature,
                                                                int32_t value) {
  // The map is a flat list of blocks: a row with kFeatureRowValue names a feature, and the rows
  // after it are that feature's options. Meeting the next feature row inside the wanted block
  // means the value is not there; without that stop, an equal value of another feature would be
  // returned.
  bool in_block = false;
  for (const OptionMapRow& row : map) {
    if (!row.pszName) break;
    if (row.nValue == kFeatureRowValue) {
      if (in_block) return std::nullopt;
      in_block = std::strcmp(row.pszName, feature) == 0;
    } else if (in_block && row.nValue == value) {
      return std::string(row.pszName);
    }
  }
  return std::nullopt;
}

bool CDevmodeNormalizer::IsPrivateOptionSet(CXDPrintSchemaDoc& doc, const char* feature,
                                            const std::string& option) const {
  Bstr current;
  if (FAILED(doc.GetFeatureOptionName(wide(feature).c_str(), current.put()))) return false;
  const std::string now = narrow(current.view());
  // An unset feature must count as different, so that it gets written. In the test below, a length
  // of 10 means "UserPaper" plus at least one more character: "UserPaper1" is left standing
  // whatever option is wanted, while plain "UserPaper" is not.
  if (now.empty()) return false;
  // A user-defined paper is never replaced by a standard size.
  return now == option || (now.starts_with("UserPaper") && now.size() >= 10);
}

// Leaves its result in vecProperties, from where the next WritePrivateFeature takes it.
bool CDevmodeNormalizer::CollectOptionProperties(const char* feature, const std::string& option, int32_t value) {
  vecProperties.clear();
  int32_t count = 0;
  return SUCCEEDED(pConverter->GetOptionProperties(feature, option.c_str(), value, &vecProperties, &count, nullptr));
}

// Computes the properties of a user-defined paper from the ticket's width and height parameters
// and leaves them in vecProperties. With halved set, the result describes half the sheet, cut
// across its longer side for an upright paper. Without an OutPaperSize entry the parameter names
// are unknown, so it fails.
bool CDevmodeNormalizer::BuildCustomSizeProperties(CXDPrintSchemaDoc& doc, bool halved) {
  if (!pOutPaperEntry) return false;
  int64_t width = 0, height = 0;
  for (const Item& item : pOutPaperEntry->items) {
    if (item.text.empty()) break;
    if (!item.name.starts_with("ParameterDefKey_")) continue;
    int32_t kind = 0;
    Bstr text;
    if (FAILED(doc.GetPskParamInitValue(wide(item.text).c_str(), &kind, text.put()))) return false;
    const int64_t micrometres = leading_integer(text.view());
    if (item.text.find("Width") != std::string::npos) width = micrometres;
    else if (item.text.find("Height") != std::string::npos) height = micrometres;
  }
  // The ticket gives micrometres: 210000 by 297000 becomes 2100 by 2970.
  width /= 100;  // tenths of a millimetre
  height /= 100;
  // Swapping first and halving the new width later turns 2100 by 2970 into a half sheet 1485 wide
  // and 2100 high.
  if (halved) std::swap(width, height);
  nFigureType = pModelData->nFigureType;
  // Converts to dots at 600 per inch, rounding first to hundredths of an inch for figure type 0
  // and to thousandths otherwise. A size of 2100 gives 827 and then 4962 dots in the first case,
  // 8268 and then 4960 in the second. The order of the integer divisions is part of the result, so
  // the formulas must not be simplified. The 64-bit operands keep the products of large sizes from
  // overflowing.
  auto dots = [&](int64_t size) {
    return nFigureType == 0 ? (size * 100 + 127) / 254 * 6000 / 1000 : (size * 1000 + 127) / 254 * 600 / 1000;
  };
  const int64_t width_dots = dots(width), height_dots = dots(height);
  auto item = [](const char* name, int64_t v) { return ScoredValueItem{name, static_cast<int32_t>(v)}; };
  // Width and Height are in hundredths of a millimetre, hence the factor 10: 2100 is written as
  // 21000, and the half sheet above as 14850 by 21000. The printable size is less by 200 dots, the
  // margin of 100 on either side.
  vecProperties = {item("Width", halved ? width * 10 / 2 : width * 10),
                   item("Height", height * 10),
                   item("WidthDot", halved ? width_dots / 2 : width_dots),
                   item("HeightDot", height_dots),
                   item("MarginDot", 100),
                   item("PrintableWidthDot", (halved ? width_dots / 2 : width_dots) - 200),
                   item("PrintableHeightDot", height_dots - 200)};
  return true;
}

// Builds the feature with the current vecProperties and appends it to the ticket's root or, if
// parent is given, below that devmode feature, which must already be in the ticket.
bool CDevmodeNormalizer::WritePrivateFeature(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option,
                                             const std::u16string* device_name, const char* parent) {
  xml::Node element;
  if (FAILED(doc.CreateDevmodeFeature(wide(feature).c_str(), wide(option).c_str(), vecProperties, &element, nullptr,
                                      device_name ? device_name->c_str() : nullptr)))
    return false;
  const HRESULT hr =
      parent ? doc.AppendToDevmodeFeature(element, wide(parent).c_str()) : doc.AppendToRoot(element, TRUE);
  return SUCCEEDED(hr);
}

// Callers fill vecProperties before they come here, so that failing to get the properties leaves
// the old feature in place.
bool CDevmodeNormalizer::replace(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option,
                                 const std::u16string* device_name, const char* parent) {
  if (FAILED(doc.RemoveDevmodeFeature(wide(feature).c_str()))) return false;
  return WritePrivateFeature(doc, feature, option, device_name, parent);
}

bool CDevmodeNormalizer::set_private(CXDPrintSchemaDoc& doc, const char* feature, const std::string& option,
                                     int32_t value, const std::u16string* device_name) {
  // An option that is already right is success without touching the ticket, which also keeps
  // whatever the existing feature contains.
  if (IsPrivateOptionSet(doc, feature, option)) return true;
  if (!CollectOptionProperties(feature, option, value)) return false;
  return replace(doc, feature, option, device_name);
}

bool CDevmodeNormalizer::WritePrivateParameter(CXDPrintSchemaDoc& doc, const char* name, const std::u16string& text,
                                               int32_t type) {
  xml::Node feature, init;
  HRESULT hr = E_FAIL;
  // The type decides what the value pointer refers to: a 32-bit integer, wide text or ANSI text.
  // Type and pointed-to data must change together; a type not listed here keeps E_FAIL and writes
  // nothing.
  if (type == kParamInteger || type == kParamInteger7 || type == kParamUnsigned) {
    const int32_t value = leading_integer(text);
    hr = doc.SetParamInitValue(wide(name).c_str(), type, &value, &feature, &init);
  } else if (type == kParamString || type == kParamWideString) {
    hr = doc.SetParamInitValue(wide(name).c_str(), type, text.c_str(), &feature, &init);
  } else if (type == kParamAnsiString) {
    const std::string ansi = narrow(text);
    hr = doc.SetParamInitValue(wide(name).c_str(), type, ansi.c_str(), &feature, &init);
  }
  if (FAILED(hr)) return false;
  // A parameter consists of two nodes, the definition and its initial value, and both have to
  // reach the root.
  return SUCCEEDED(doc.AppendToRoot(feature, TRUE)) && SUCCEEDED(doc.AppendToRoot(init, TRUE));
}

// ---------------------------------------------------------------- keywords

std::optional<std::string> CDevmodeNormalizer::mapped_option(CXDPrintSchemaDoc& doc, const Entry& entry,
                                                             std::span<const CanonicalValue> values,
                                                             std::span<const OptionMapRow> map, const char* feature) {
  // The path is from the ticket's option to the item with that text, from the item's name to a
  // number, and from the number to the private name. For orientation, an item named "Landscape"
  // gives 2, and the map row with value 2 in the feature's block supplies the option.
  const auto standard = standard_option(doc, entry);
  if (!standard) return std::nullopt;
  const Item* canonical = find_by_text(entry, narrow(stripped(*standard)));
  if (!canonical) return std::nullopt;
  for (const CanonicalValue& v : values)
    if (canonical->name == v.name) return private_from_map(map, feature, v.value);
  return std::nullopt;
}

bool CDevmodeNormalizer::orientation(CXDPrintSchemaDoc& doc, const Entry& entry) {
  static constexpr CanonicalValue kValues[] = {{"Portrait", 1}, {"Landscape", 2}};
  const auto option = mapped_option(doc, entry, kValues, BasicOptionMap, "PageZQdmPaperOrientation");
  return option && set_private(doc, "PageZQdmPaperOrientation", *option, 0, nullptr);
}

bool CDevmodeNormalizer::tray_or_media(CXDPrintSchemaDoc& doc, const Entry& entry, const char* feature,
                                       const char* section) {
  // Trays and media depend on the model, so the number comes from the model's option list instead
  // of a fixed table. The option must still occur in the entry; otherwise nothing is changed. Its
  // placeholder form is written along as the device name.
  const auto standard = standard_option(doc, entry);
  if (!standard) return false;
  const std::u16string token = token_form(*standard);
  if (!find_by_text(entry, narrow(stripped(*standard)))) return false;
  const auto value = model_value(section, token);
  if (!value) return false;
  const auto option = private_by_value(feature, *value);
  if (!option) return false;
  return set_private(doc, feature, *option, *value, &token);
}

bool CDevmodeNormalizer::paper_size(CXDPrintSchemaDoc& doc, const Entry& entry) {
  const auto standard = standard_option(doc, entry);
  if (!standard) return false;
  const std::u16string token = token_form(*standard);
  if (!find_by_text(entry, narrow(stripped(*standard)))) return false;
  const auto value = model_value("PaperSize", token);
  if (!value) return false;
  const auto option = private_by_value("PageZQdmPaperSize", *value);
  if (!option) return false;
  // When the paper size already agrees, the output papers are not looked at either; they are only
  // brought up to date together with a new paper size.
  if (IsPrivateOptionSet(doc, "PageZQdmPaperSize", *option)) return true;
  const bool properties = *value == kUserSize ? BuildCustomSizeProperties(doc, false)
                                               : CollectOptionProperties("PageZQdmPaperSize", *option, *value);
  if (!properties || !replace(doc, "PageZQdmPaperSize", *option, &token)) return false;
  return output_papers(doc, *value);
}

bool CDevmodeNormalizer::output_papers(CXDPrintSchemaDoc& doc, int32_t value) {
  Bstr output;
  // An output paper chosen independently of the paper size is left alone, and that is success.
  if (FAILED(doc.GetFeatureOptionName(u"PageZQdmOutputPaperSize", output.put())) ||
      output.view() != u"UsePaperSize")
    return true;
  // The output paper follows the paper size with the size's properties.
  // Spooler forms are not mapped to model papers here: a form counts as one
  // the converter does not recognise (output code 0, its own half code).
  if (!replace(doc, "PageZQdmOutputPaperSize", "UsePaperSize", nullptr)) return false;

  std::optional<int32_t> half;
  // User-defined sizes and spooler forms stand for themselves; other codes are mapped by the model
  // data to the paper used for the half size.
  if (value == kUserSize || (value & kSpoolerForm)) {
    half = value;
  } else {
    int32_t mapped = 0;
    if (SUCCEEDED(pModelData->MapPaperCode(value, &mapped))) half = mapped;
  }
  if (!half) {
    // Without a half size for the new paper, a half size left from the previous one would be
    // wrong, so it is removed.
    doc.RemoveDevmodeFeature(u"PageZQdmOutputHalfPaperSize");
    return true;
  }
  const auto half_option = private_by_value("PageZQdmOutputHalfPaperSize", *half);
  if (!half_option) return false;
  const bool properties = *half == kUserSize
                              ? BuildCustomSizeProperties(doc, true)
                              : CollectOptionProperties("PageZQdmOutputHalfPaperSize", *half_option, *half);
  if (!properties) return false;
  // The model's own name for the half paper is optional: if the list cannot be read or the name is
  // empty, the feature is written without it.
  std::optional<std::u16string> device;
  vecModelOptions.clear();
  if (SUCCEEDED(pModelData->GetOptionList("PaperSize", &vecModelOptions)))
    for (const CModelOption& o : vecModelOptions)
      if (o.nValue == *half) {
        if (!o.strPTName.empty()) device = wide(o.strPTName);
        break;
      }
  return replace(doc, "PageZQdmOutputHalfPaperSize", *half_option, device ? &*device : nullptr);
}

bool CDevmodeNormalizer::copies(CXDPrintSchemaDoc& doc, const Entry& entry) {
  const Item* feature = find_item(entry, "Feature");
  if (!feature) return false;
  int32_t kind = 0;
  Bstr standard;
  if (FAILED(doc.GetPskParamInitValue(wide(feature->text).c_str(), &kind, standard.put())) ||
      standard.view().empty())
    return false;
  // A value of another type (a decimal) leaves the private copies alone.
  if (kind != kParamInteger && kind != kParamString) return false;
  int32_t private_kind = 0;
  Bstr current;
  const HRESULT read = doc.GetParamValue(u"PageZQdmCopies", &private_kind, current.put());
  // The comparison is by text, so equal numbers spelled differently are written anew.
  if (SUCCEEDED(read) && !current.view().empty() && current.view() == standard.view()) return true;
  int32_t type = 0;
  // Only a negative kind is accepted as a parameter type. The check comes before the removal, so
  // that a refusal leaves the existing copies in the ticket.
  if (FAILED(pConverter->GetFeatureKind("PageZQdmCopies", &type)) || type >= 0) return false;
  doc.RemoveDevmodeFeature(u"PageZQdmCopies");
  return WritePrivateParameter(doc, "PageZQdmCopies", std::u16string(standard.view()), type);
}

bool CDevmodeNormalizer::collate(CXDPrintSchemaDoc& doc, const Entry& entry) {
  static constexpr CanonicalValue kValues[] = {{"CollateOFF", 0}, {"CollateON", 1}};
  // Two private features carry the collate setting and get the same option name; the one for the
  // filter follows only once the first is right.
  const auto option = mapped_option(doc, entry, kValues, BasicOptionMap, "JobZQdmCollate");
  if (!option || !set_private(doc, "JobZQdmCollate", *option, 0, nullptr)) return false;
  return set_private(doc, "JobZQdmCollateForFilter", *option, 0, nullptr);
}

bool CDevmodeNormalizer::duplex(CXDPrintSchemaDoc& doc, const Entry& entry) {
  const auto standard = standard_option(doc, entry);
  if (!standard) return false;
  const Item* canonical = find_by_text(entry, narrow(stripped(*standard)));
  if (!canonical) return false;
  const char* booklet = nullptr;
  // The setting's value is not used, only its presence: a model without a BookletPrint setting
  // keeps its private duplex as it is.
  if (FAILED(pModelData->GetFeatureSetting("BookletPrint", &booklet)) || !booklet) return false;
  if (!pLayoutEntry) return false;
  const Item* layout_feature = find_item(*pLayoutEntry, "Feature");
  if (!layout_feature) return false;
  Bstr layout;
  if (FAILED(doc.GetPrefixedFeatureOption(wide(layout_feature->text).c_str(), strCorvid.c_str(), layout.put())) ||
      layout.view().empty())
    return false;
  const Item* layout_name = find_by_text(*pLayoutEntry, narrow(stripped(std::u16string(layout.view()))));
  if (!layout_name) return false;
  // Both sub-features are read before anything is replaced, because removing the duplex feature
  // would lose them. If either has no option, the duplex is not touched.
  Bstr border, binding;
  if (FAILED(doc.GetFeatureOptionName(u"PageZQdmBookletBorder", border.put())) || border.view().empty() ||
      FAILED(doc.GetFeatureOptionName(u"PageZQdmBookletBindingType", binding.put())) || binding.view().empty())
    return false;
  int32_t value = 0;
  // The booklet layout is tested first and so outranks the standard duplex: even with "OneSided"
  // the value is 3.
  if (layout_name->name == "LayoutBooklet4in1") value = 3;
  else if (canonical->name == "OneSided") value = 1;
  else if (canonical->name == "TwoSidedShortEdge" || canonical->name == "TwoSidedLongEdge") value = 2;
  else return false;
  // A booklet the driver makes is printed two-sided and its ticket says so in
  // the standard duplex: two-sided there says nothing against it, so the
  // private booklet stands.
  if (value == 2)
    for (const int32_t booklet_value : {3, 4})
      if (const auto booklet = private_from_map(LayoutOptionMap, "PageZQdmDuplexType", booklet_value);
          booklet && IsPrivateOptionSet(doc, "PageZQdmDuplexType", *booklet))
        return true;
  const auto option = private_from_map(LayoutOptionMap, "PageZQdmDuplexType", value);
  if (!option) return false;
  if (IsPrivateOptionSet(doc, "PageZQdmDuplexType", *option)) return true;
  if (!CollectOptionProperties("PageZQdmDuplexType", *option, 0)) return false;
  // Replacing the duplex feature takes its sub-features with it; they come
  // back with the options the ticket had.
  if (!replace(doc, "PageZQdmDuplexType", *option, nullptr)) return false;
  return WritePrivateFeature(doc, "PageZQdmBookletBorder", narrow(border.view()), nullptr, "PageZQdmDuplexType") &&
         WritePrivateFeature(doc, "PageZQdmBookletBindingType", narrow(binding.view()), nullptr,
                             "PageZQdmDuplexType");
}

bool CDevmodeNormalizer::output_colour(CXDPrintSchemaDoc& doc, const Entry& entry) {
  // Bit depth makes no difference to the private colour mode: both colour items give 0 and both
  // gray items give 1.
  static constexpr CanonicalValue kValues[] = {{"Color8bit", 0}, {"Color1bit", 0}, {"Gray8bit", 1}, {"Gray1bit", 1}};
  const auto option = mapped_option(doc, entry, kValues, QualityOptionMap, "JobZQdmPrintQualityColorMode");
  return option && set_private(doc, "JobZQdmPrintQualityColorMode", *option, 0, nullptr);
}

bool CDevmodeNormalizer::resolution(CXDPrintSchemaDoc& doc, const Entry& entry) {
  const Item* feature = find_item(entry, "Feature");
  if (!feature) return false;
  // The key joins the ticket's scored values with commas in the order of the entry's
  // ScoredPropertyKey_ items. Two values of 600 give "600,600", which must equal an item's text
  // exactly, so the order of those items matters.
  std::string key;
  bool any = false, last_read = false;
  for (const Item& item : entry.items) {
    if (item.text.empty()) break;
    if (!item.name.starts_with("ScoredPropertyKey_")) continue;
    any = true;
    if (!key.empty()) key += ",";
    Bstr value;
    int32_t kind = 0;
    last_read = SUCCEEDED(doc.GetPskScoredValue(wide(feature->text).c_str(), wide(item.text).c_str(), value.put(),
                                                &kind)) &&
                !value.view().empty();
    if (last_read) key += narrow(value.view());
  }
  if (!any || !last_read) return false;
  const Item* canonical = find_by_text(entry, key);
  if (!canonical) return false;
  int32_t count = 0;
  vecOptionEntries.clear();
  if (FAILED(pConverter->GetFeatureOptions("JobZQdmPrintQualityResolution", &vecOptionEntries, &count))) return false;
  // Here the item's name is the driver keyword of the converter's option, and that option's
  // pszName is what the ticket gets. Options lacking either string are passed over.
  for (const OptionMapEntry& option : vecOptionEntries)
    if (option.pszDrvKeyword && canonical->name == option.pszDrvKeyword && option.pszName)
      return set_private(doc, "JobZQdmPrintQualityResolution", option.pszName, 0, nullptr);
  return false;
}
