/*
 * Moves the private features of a page group between the settings record and PrintTicket or
 * PrintCapabilities documents. BuildFeatures must run first: it turns a row list into a tree of
 * feature objects below xRoot, and the conversions walk that tree from parent to child. Writing
 * takes two passes, one in which features build their elements from converter data and one that
 * hangs the elements under their parents; the active flag set in the first steers the second.
 * Reading needs a single pass, which hands each value found in the ticket to the converter. The
 * converter works on the records it was last given, so the interface methods set them before a
 * ticket conversion starts.
 */
#include <cpsui/ptprov/group_handlers.h>

#include <print_caps_doc.h>
#include <print_schema_doc.h>

#include <platform/boundary.h>
#include <platform/bstr.h>
#include <platform/codepage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr char kFontColor[] = "PageZQdmWatermarkTextFontColor";
constexpr char kFontName[] = "PageZQdmWatermarkTextFontName";
constexpr char kSeparatorPaperSize[] = "JobZQdmSeparatePageAppliedPaperSize";
constexpr char kSeparatePage[] = "JobZQdmSeparatePage";

bool empty_text(const char* s) { return !s || !s[0]; }

std::u16string wide(std::string_view text) { return platform::mb_to_wide(text, CP_ACP); }

// Whether an integer read from a ticket fits a field of that many bytes,
// signed or unsigned: a wider value would lose its high bytes.
bool fits_field(int32_t value, int64_t bytes) {
  // An int32_t always fits four bytes or more, and returning here also keeps the shifts below
  // small. One byte gives 8 bits and the range -128 to 255, so 200 and -5 pass and 300 does not;
  // two bytes give -32768 to 65535.
  if (bytes >= 4) return true;
  const int64_t bits = bytes * 8;
  return value >= -(int64_t{1} << (bits - 1)) && value < (int64_t{1} << bits);
}

}  // namespace

CPTGroupHandler::~CPTGroupHandler() { ReleaseFeatures(); }

void CPTGroupHandler::reset_root() {
  xRoot.SetName("", 1, 0);
}

// Null means either an unknown name or an entry whose object BuildFeatures dropped. With duplicate
// names the first entry wins.
CPTFeature* CPTGroupHandler::feature(const std::string& name) const {
  for (const auto& [n, entry] : vecFeatures)
    if (n == name) return entry.first.get();
  return nullptr;
}

// ------------------------------------------------------------ the interface

HRESULT CPTGroupHandler::ConvertDevModeToPrintTicket(ULONG, DEVMODEW* pDevmode, ULONG, OEMDEV* pPrivateDevmode,
                                                     const xml::Document* pPrintTicket) {
  // Later calls ask the converter for values by feature name alone, so it has to hold these
  // records before the tree is walked.
  if (pConverter) pConverter->SetCurrentRecords(pDevmode, pPrivateDevmode);
  reset_root();
  return DoConvertDevModeToPrintTicket(pPrintTicket);
}

HRESULT CPTGroupHandler::ConvertPrintTicketToDevMode(const xml::Document* pPrintTicket, ULONG, DEVMODEW* pDevmode,
                                                     ULONG, OEMDEV* pPrivateDevmode) {
  if (pConverter) pConverter->SetCurrentRecords(pDevmode, pPrivateDevmode);
  reset_root();
  return DoConvertPrintTicketToDevMode(pPrintTicket, pPrivateDevmode);
}

HRESULT CPTGroupHandler::CompletePrintCapabilities(const xml::Document*, const xml::Document* pCapabilities) {
  reset_root();
  return DoCompletePrintCapabilities(pCapabilities);
}

HRESULT CPTGroupHandler::PublishPrintTicketHelperInterface(IUnknown* pHelper) {
  if (!pHelper) return E_POINTER;
  pPrintCore = ComPtr<IUnknown>(pHelper);
  return S_OK;
}

// No intent is expanded here; a ticket that is present is accepted unchanged.
HRESULT CPTGroupHandler::ExpandIntentOptions(const xml::Document* pPrintTicket) {
  return pPrintTicket ? S_OK : E_POINTER;
}

HRESULT CPTGroupHandler::Terminate() { return ReleaseFeatures(); }

// ------------------------------------------------------------ the tree

HRESULT CPTGroupHandler::BuildFeatures(const GroupFeatureRow* list, int32_t rows) {
  if (!list) return E_INVALIDARG;
  if (!pConverter) return E_FAIL;
  const HRESULT result = com_guard([&]() -> HRESULT {
    // The table ends at the row count or at the first row without a name, whichever comes first.
    for (int32_t i = 0; i < rows && list[i].pszName; ++i) {
      const GroupFeatureRow& row = list[i];
      // A lookup that fails counts as disabled. A feature also needs its direct parent enabled;
      // ancestors further up are covered by the linking loop below, where a missing parent drops
      // its children.
      int32_t enabled = 1;
      if (FAILED(pConverter->IsFeatureEnabled(row.pszName, &enabled)) || !enabled) continue;
      if (!empty_text(row.pszParent)) {
        enabled = 1;
        if (FAILED(pConverter->IsFeatureEnabled(row.pszParent, &enabled)) || !enabled) continue;
      }
      int32_t type = 0;
      if (HRESULT hr = pConverter->GetFeatureKind(row.pszName, &type); FAILED(hr)) {
        // Unlike a disabled feature, one whose kind cannot be determined discards the whole tree.
        Terminate();
        return hr;
      }
      std::unique_ptr<CPTFeature> object;
      // Negative types are parameters, zero and above are options. The class chosen here fixes
      // kind(), on which the static_casts in the write and read passes rely.
      if (type < 0) object = std::make_unique<CPTParamFeature>();
      else object = std::make_unique<CPTOptionFeature>();
      object->SetName(row.pszName, 1, type);
      // The vector owns the objects through unique_ptr, so the raw pointers in the tree stay valid
      // when the vector grows.
      vecFeatures.emplace_back(row.pszName, std::make_pair(std::move(object), std::string(row.pszParent ? row.pszParent : "")));
    }
    // Parents are found in the list order; a feature whose parent has no
    // object leaves the tree with everything below it.
    for (auto& [name, entry] : vecFeatures) {
      CPTFeature* parent = nullptr;
      if (entry.second.empty()) parent = &xRoot;
      else parent = feature(entry.second);
      if (!parent) {
        // The entry keeps its name but loses its object, so feature() returns null for it from now
        // on. With C below B below A and A missing, B is dropped first and C, listed after it,
        // then finds no parent and is dropped too.
        entry.first.reset();
        continue;
      }
      entry.first->set_parent(parent);
      if (HRESULT hr = parent->AddChild(entry.first.get()); FAILED(hr)) {
        Terminate();
        return hr;
      }
    }
    return S_OK;
  });
  // A tree cut short by an escaping failure goes as a failed one does.
  if (FAILED(result)) Terminate();
  return result;
}

HRESULT CPTGroupHandler::ReleaseFeatures() {
  vecFeatures.clear();
  return S_OK;
}

// ------------------------------------------------------------ settings to ticket

HRESULT CPTGroupHandler::DoConvertDevModeToPrintTicket(const xml::Document* pPrintTicket) {
  if (!pPrintTicket) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    CXDPrintTicketDoc doc(*pPrintTicket, PrintSchemaUse::Plugin);
    xml::Node root;
    // S_FALSE is refused as well, since the elements need a root to hang from.
    if (doc.GetRootElement(&root, TRUE) != S_OK) return E_FAIL;
    // Results are ignored on purpose of the pass: a feature that fails has marked itself inactive,
    // and attach_top_level leaves it out while the others are still written.
    for (size_t i = 0; i < xRoot.child_count(); ++i) WriteFeatureToTicket(xRoot.GetChild(static_cast<int32_t>(i)), &doc);
    return attach_top_level(root, kDirectionTicket, &doc);
  });
}

// Three outcomes matter to the caller: S_OK for an element built, S_FALSE for an empty text that
// is simply left out, and E_FAIL for everything else, whatever the converter's own code was.
HRESULT CPTGroupHandler::write_param(CPTParamFeature& feature, CXDPrintSchemaDoc* doc) {
  int64_t size = 0;
  // SetValue takes a 32-bit size, so a larger field is refused before the cast could cut it.
  if (FAILED(pConverter->GetValueSize(feature.name(), &size)) || size <= 0 || size > 0x7FFFFFFF) return E_FAIL;
  std::vector<unsigned char> buffer(static_cast<size_t>(size), 0);
  int64_t got = size;
  if (FAILED(pConverter->GetValue(feature.name(), buffer.data(), &got)) || got == 0) return E_FAIL;
  // The full field size is passed, not the number of bytes fetched; the buffer starts zeroed, so
  // bytes the converter did not fill read as zero.
  const HRESULT set = feature.SetValue(buffer.data(), static_cast<int32_t>(size));
  if (FAILED(set)) return E_FAIL;
  if (set == S_FALSE) return S_FALSE;
  return FAILED(feature.WriteToTicket(doc)) ? E_FAIL : S_OK;
}

// The stored value becomes an option name first, and the name then selects the properties. Both
// lookups must succeed before the feature object is changed.
HRESULT CPTGroupHandler::write_option(CPTOptionFeature& feature, CXDPrintSchemaDoc* doc) {
  int32_t value = 0;
  int64_t size = sizeof value;
  if (FAILED(pConverter->GetValue(feature.name(), &value, &size)) || size == 0) return E_FAIL;
  char option[kOptionNameBytes] = {};
  int32_t length = kOptionNameBytes;
  const char* device = nullptr;
  HRESULT hr = pConverter->GetOptionName(feature.name(), value, option, &length, &device);
  if (FAILED(hr)) return hr;
  // A value that no option stands for is reported as S_FALSE, which WriteFeatureToTicket turns
  // into a silent omission.
  if (length == 0 || !option[0]) return S_FALSE;
  std::vector<ScoredValueItem> properties;
  std::vector<SeparatorPageSetting> separator;
  int32_t count = 0;
  hr = pConverter->GetOptionProperties(feature.name(), option, value, &properties, &count, &separator);
  if (FAILED(hr)) return hr;
  const int32_t text_length = static_cast<int32_t>(std::strlen(option));
  hr = feature.SetOption(option, text_length, count > 0 ? &properties : nullptr, device);
  if (FAILED(hr)) return hr;
  feature.SetSeparatorSettings(&separator, nullptr);
  hr = feature.WriteToTicket(doc);
  // The separator list is local to this call, so the pointer is taken back before returning, also
  // when writing failed.
  feature.SetSeparatorSettings(nullptr, nullptr);
  return hr;
}

HRESULT CPTGroupHandler::WriteFeatureToTicket(CPTFeature* feature, CXDPrintSchemaDoc* doc) {
  if (!doc || !feature || empty_text(feature->name())) return S_OK;
  // Set again on every pass, because an earlier document may have left the feature inactive.
  feature->set_active(1);
  HRESULT hr = S_OK;
  // Tested before the kind, because the converter builds this element itself and the normal option
  // path must not run for it.
  if (std::string_view(feature->name()) == kSeparatorPaperSize) {
    hr = separator_paper(*feature, kDirectionTicket, doc);
  } else if (feature->kind() == kFeatureKindParam) {
    hr = write_param(static_cast<CPTParamFeature&>(*feature), doc);
  } else if (feature->kind() == kFeatureKindOption) {
    hr = write_option(static_cast<CPTOptionFeature&>(*feature), doc);
  }
  if (hr == S_FALSE) {
    // Nothing to write (an empty text, a value without option): the
    // feature and what lies below it stay out; the pass goes on.
    feature->set_active(0);
    return S_OK;
  }
  // A failed feature ends its own branch: its children are not written.
  if (FAILED(hr)) {
    feature->set_active(0);
    return hr;
  }
  // A failing child does not stop its siblings. The result is that of the last child's branch.
  for (size_t i = 0; i < feature->child_count(); ++i)
    hr = WriteFeatureToTicket(feature->GetChild(static_cast<int32_t>(i)), doc);
  return hr;
}

// A feature that cannot be attached does not hold back the ones after it, and the result is that
// of the last active feature. With no active feature it is S_OK.
HRESULT CPTGroupHandler::attach_top_level(const xml::Node& root, int32_t direction, CXDPrintSchemaDoc* doc) {
  HRESULT result = S_OK;
  for (size_t i = 0; i < xRoot.child_count(); ++i) {
    CPTFeature* f = xRoot.GetChild(static_cast<int32_t>(i));
    if (!f->active()) continue;
    // The feature itself goes in before its children, which AttachFeatureNodes hangs under its
    // element.
    result = f->AttachTo(&root, doc, direction);
    if (SUCCEEDED(result)) result = AttachFeatureNodes(f, direction, doc);
  }
  return result;
}

HRESULT CPTGroupHandler::AttachFeatureNodes(CPTFeature* feature, int32_t direction, CXDPrintSchemaDoc* doc) {
  if (!feature->active()) return S_OK;
  xml::Node element;
  // No element for this direction is not an error; there is just nothing to hang the children on.
  if (feature->GetNode(&element, direction) != S_OK || !element) return S_OK;
  HRESULT hr = S_OK;
  for (size_t i = 0; i < feature->child_count(); ++i) {
    CPTFeature* child = feature->GetChild(static_cast<int32_t>(i));
    hr = child->AttachTo(&element, doc, direction);
    // Here a child that cannot be attached ends the loop, so its later siblings stay out too.
    if (FAILED(hr)) return hr;
    hr = AttachFeatureNodes(child, direction, doc);
  }
  return hr;
}

HRESULT CPTGroupHandler::separator_paper(CPTFeature& feature, int32_t direction, CXDPrintSchemaDoc* doc) {
  // Built for each document: an element kept from an earlier one would
  // carry that document's prefixes and the sizes of its settings.
  if (feature.kind() != kFeatureKindOption) return E_FAIL;
  xml::Node element;
  const HRESULT hr = pConverter->ConvertSeparatorPaperSize(feature.name(), direction, doc, &element);
  if (FAILED(hr)) return hr;
  // The cast is valid because only CPTOptionFeature is constructed with the kind tested above. On
  // failure the object keeps the element it had.
  static_cast<CPTOptionFeature&>(feature).ReplaceNode(element, direction);
  return hr;
}

// ------------------------------------------------------------ ticket to settings

HRESULT CPTGroupHandler::DoConvertPrintTicketToDevMode(const xml::Document* pPrintTicket, OEMDEV* pPrivateDevmode) {
  if (!pPrintTicket) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    CXDPrintTicketDoc doc(*pPrintTicket, PrintSchemaUse::Plugin);
    Bstr scope(u"PrintTicket");
    HRESULT result = S_OK;
    // Every top-level feature is read even when one before it failed; the result is the last
    // one's.
    for (size_t i = 0; i < xRoot.child_count(); ++i)
      result = ReadFeatureFromTicket(pPrivateDevmode, xRoot.GetChild(static_cast<int32_t>(i)), &doc, scope.get());
    return result;
  });
}

// Reads in two steps, a length query without a buffer and then the value itself. Values that are
// absent, of another type or too large for the field return without storing, so the setting keeps
// what it had.
HRESULT CPTGroupHandler::read_param(OEMDEV*, CPTParamFeature& feature, CXDPrintSchemaDoc* doc, BSTR scope) {
  int64_t size = 0;
  if (HRESULT hr = pConverter->GetValueSize(feature.name(), &size); FAILED(hr)) return hr;
  if (size <= 0 || size > 0x7FFFFFFF) return S_OK;
  int32_t type = 0, length = 0;
  HRESULT hr = feature.GetValue(doc, scope, &type, &length, nullptr);
  if (FAILED(hr)) return hr;
  // These tests depend on the numeric order of the kParam constants, with unsigned at the low end
  // and integer at the high end.
  if (length <= 0 || type < kParamUnsigned || type > kParamInteger) return hr;
  // The buffer must hold the ticket's value and also the whole field, because SetValue below is
  // given the field size. For a 64-byte field and a 10-byte text it is 64 bytes, and the zeros
  // behind the text overwrite what was left of a longer one.
  std::vector<unsigned char> buffer(static_cast<size_t>(std::max<int64_t>(size, length)), 0);
  hr = feature.GetValue(doc, scope, &type, &length, buffer.data());
  if (FAILED(hr) || type < kParamDecimal) return hr;
  if (type == kParamString) {
    // A text that fills the field to its last element is kept whole, without
    // a terminator, as every reader of the record allows; a longer one is not
    // stored (cut, it would run into the next field).
    if (length > size) return S_OK;
  } else if (type == kParamInteger) {
    int32_t value = 0;
    std::memcpy(&value, buffer.data(), sizeof value);
    // For example, 300 for a one-byte field is skipped instead of being stored as 44.
    if (!fits_field(value, size)) return S_OK;
  }
  const std::string_view name(feature.name());
  int32_t user_paper = 0;
  if (name == "PageZQdmOrgUserPaperSettingWidthMM" || name == "PageZQdmOrgUserPaperSettingLengthMM") {
    // A temporary object is enough to ask the same ticket which paper size it selects. If that
    // cannot be read, the flag stays 0 and the dimension is still passed on.
    CPTOptionFeature paper;
    paper.SetName("PageZQdmPaperSize", 1, 0);
    char option[kOptionNameBytes] = {};
    int32_t option_length = kOptionNameBytes;
    if (SUCCEEDED(paper.GetSelectedOption(doc, scope, option, &option_length)) &&
        std::string_view(option) == "UserPaper")
      user_paper = 1;
  }
  return pConverter->SetValue(feature.name(), buffer.data(), size, user_paper);
}

// A custom watermark colour and the font name are assembled from scored values in the ticket;
// every other option is stored by its name alone.
HRESULT CPTGroupHandler::read_option(OEMDEV* record, CPTOptionFeature& feature, CXDPrintSchemaDoc* doc, BSTR scope,
                                     bool* visit_children) {
  char option[kOptionNameBytes] = {};
  int32_t length = kOptionNameBytes;
  HRESULT hr = feature.GetSelectedOption(doc, scope, option, &length);
  if (FAILED(hr)) return hr;
  // Nothing selected leaves the setting alone, but the children are still visited.
  if (length < 1 || !option[0]) return hr;
  const std::string_view name(feature.name());
  if (name == kFontColor && std::string_view(option) == "Custom") {
    std::vector<ScoredValueItem> components;
    hr = pConverter->GetSubValues(feature.name(), nullptr, "Custom", &components, nullptr);
    if (FAILED(hr)) return hr;
    // A colour read from a ticket is stored as 0xFFBBGGRR, the form settings
    // files of every installation hold; the named colours keep their own
    // values, so a custom colour stays custom through every ticket.
    uint32_t colour = 0;
    if (components.size() == 3) {
      colour = 0xFF000000u;
      for (size_t i = 0; i < 3; ++i) {
        // The value to look up is named by joining the feature name, the component name and
        // "Custom".
        const std::u16string scored = wide(name) + wide(components[i].name) + u"Custom";
        int32_t kind = kParamOtherType;
        Bstr text;
        hr = doc->GetParamInitValue(scored.c_str(), &kind, text.put());
        if (FAILED(hr) || hr == S_FALSE || kind != kParamInteger || text.view().empty()) {
          // A missing component leaves the colour as it was.
          *visit_children = false;
          return FAILED(hr) ? hr : S_OK;
        }
        const std::string digits = platform::wide_to_mb(text.view(), CP_ACP);
        const auto component = static_cast<uint32_t>(std::strtol(digits.c_str(), nullptr, 10)) & 0xFF;
        // The first component lands in the lowest byte. Components 255, 128 and 0 in list order
        // give 0xFF0080FF.
        colour |= component << (8 * i);
      }
    }
    return pConverter->SetValue(feature.name(), &colour, sizeof colour, 0);
  }
  if (name == kFontName) {
    // The face name goes into a field of fixed size, so the size is needed both for the length
    // check and for the write.
    int64_t size = 0;
    if (hr = pConverter->GetValueSize(feature.name(), &size); FAILED(hr)) return hr;
    const std::u16string scored = wide(name) + u"Text";
    Bstr text;
    int32_t kind = kParamOtherType;
    hr = doc->GetOptionScoredValue(wide(name).c_str(), wide(option).c_str(), scored.c_str(), text.put(), &kind);
    if (FAILED(hr)) return hr;
    std::u16string face(text.view());
    if (face.empty()) {
      // The capabilities name a font by its place in the installed-font
      // list and carry no face name: a client that copies the option from
      // them sends the name alone, and still means that font.
      std::vector<ScoredValueItem> items;
      int32_t n = 0;
      if (SUCCEEDED(pConverter->GetOptionProperties(feature.name(), option, 0, &items, &n, nullptr)) && n == 1 &&
          !items.front().name.empty()) {
        face = platform::mb_to_wide(items.front().name);
        // The lookup above did not deliver this text, so its type is set here to pass the check
        // that follows.
        kind = kParamString;
      }
    }
    if (face.empty() || kind != kParamString) {
      *visit_children = false;
      return hr;
    }
    // A name without room for its terminator in the field is not stored.
    if (static_cast<int64_t>(face.size()) * 2 >= size) return S_OK;
    // The length check counts two bytes per character: a 64-byte field takes 31 characters and
    // refuses 32. The zeroed rest supplies the terminator and clears an older, longer name.
    std::vector<unsigned char> buffer(static_cast<size_t>(size), 0);
    std::memcpy(buffer.data(), face.data(), face.size() * 2);
    return pConverter->SetValue(feature.name(), buffer.data(), size, 0);
  }
  return pConverter->SetOption(record, feature.name(), option);
}

HRESULT CPTGroupHandler::ReadFeatureFromTicket(OEMDEV* record, CPTFeature* feature, CXDPrintSchemaDoc* doc,
                                               BSTR scope) {
  if (!feature || !doc || empty_text(feature->name())) return S_OK;
  int32_t kind = 0;
  HRESULT hr = pConverter->GetValueKind(feature->name(), &kind);
  if (FAILED(hr)) return hr;
  bool visit_children = true;
  // A computed field is not read back from the ticket, but its children still are.
  if (kind != kFieldComputed) {
    if (feature->kind() == kFeatureKindParam) {
      hr = read_param(record, static_cast<CPTParamFeature&>(*feature), doc, scope);
    } else if (feature->kind() == kFeatureKindOption) {
      hr = read_option(record, static_cast<CPTOptionFeature&>(*feature), doc, scope, &visit_children);
    }
  }
  // Children are skipped after a failure, and also when read_option found an incomplete colour or
  // no usable face name.
  if (FAILED(hr) || !visit_children) return hr;
  for (size_t i = 0; i < feature->child_count(); ++i)
    hr = ReadFeatureFromTicket(record, feature->GetChild(static_cast<int32_t>(i)), doc, scope);
  return hr;
}

// ------------------------------------------------------------ capabilities

HRESULT CPTGroupHandler::DoCompletePrintCapabilities(const xml::Document* pCapabilities) {
  if (!pCapabilities) return E_INVALIDARG;
  return com_guard([&]() -> HRESULT {
    CXDPrintCapsDoc caps(*pCapabilities);
    xml::Node root;
    if (caps.GetRootElement(&root, FALSE) != S_OK) return E_FAIL;
    for (size_t i = 0; i < xRoot.child_count(); ++i)
      WriteFeatureToCapabilities(xRoot.GetChild(static_cast<int32_t>(i)), &caps);
    return attach_top_level(root, kDirectionCapabilities, &caps);
  });
}

// Gathers the definition, the options and the sub-values in local lists, lends them to the feature
// for a single write and takes them back.
HRESULT CPTGroupHandler::caps_option(CPTOptionFeature& feature, CXDPrintCapsDoc* caps, bool* visit_children) {
  ParameterDefinition def;
  int32_t found = 0;
  HRESULT hr = pConverter->GetParameterDef(feature.name(), &def, &found);
  if (FAILED(hr)) return hr;
  std::vector<OptionMapEntry> options;
  int32_t count = 0;
  if (hr = pConverter->GetFeatureOptions(feature.name(), &options, &count); FAILED(hr)) return hr;
  std::vector<ListOptionEntry> entries;
  int32_t list_count = 0;
  if (hr = pConverter->GetListOptions(feature.name(), &entries, &options, &list_count); FAILED(hr)) return hr;
  // Sorting comes after GetListOptions, which also receives the option list, and before the
  // feature is given a pointer to it.
  CPTConverter::SortOptions(&options);
  if (options.empty() && count == 0) {
    // A feature without options is left out together with its children, yet reports success, since
    // this is a normal state and not a failure.
    feature.set_active(0);
    *visit_children = false;
    return S_OK;
  }
  ScoredValueMap sub_values;
  SeparatorSettingMap separator;
  if (hr = pConverter->GetSubValues(feature.name(), &sub_values, nullptr, nullptr, &separator); FAILED(hr)) return hr;
  feature.SetOptions(&options, &sub_values, found ? &def : nullptr);
  // Only the separator page feature gets this map, which then replaces the sub-values set just
  // before; an empty map counts as none and leaves them in use.
  feature.SetSeparatorSettings(nullptr, std::string_view(feature.name()) == kSeparatePage ? &separator : nullptr);
  hr = feature.WriteToCapabilities(caps);
  // The lists were this call's; nothing may point into them afterwards.
  feature.SetOptions(nullptr, nullptr, nullptr);
  feature.SetSeparatorSettings(nullptr, nullptr);
  return hr;
}

HRESULT CPTGroupHandler::WriteFeatureToCapabilities(CPTFeature* feature, CXDPrintCapsDoc* caps) {
  if (!feature) return E_INVALIDARG;
  if (empty_text(feature->name())) return S_OK;
  feature->set_active(1);
  // Built on every call, never kept from an earlier document: lists change
  // between calls, and every document names things with its own prefixes.
  HRESULT hr = S_OK;
  bool visit_children = true;
  if (std::string_view(feature->name()) == kSeparatorPaperSize) {
    hr = separator_paper(*feature, kDirectionCapabilities, caps);
  } else if (feature->kind() == kFeatureKindParam) {
    auto& param = static_cast<CPTParamFeature&>(*feature);
    ParameterDefinition def;
    int32_t found = 0;
    hr = pConverter->GetParameterDef(feature->name(), &def, &found);
    // A failure counts only when no definition was found. Finding none without a failure is
    // accepted, and the parameter is then written with a null definition.
    if (FAILED(hr) && !found) {
      feature->set_active(0);
      return hr;
    }
    param.set_definition(found ? &def : nullptr);
    hr = param.WriteToCapabilities(caps);
    // The definition lives in this block only, so the pointer is cleared before the block ends.
    param.set_definition(nullptr);
  } else if (feature->kind() == kFeatureKindOption) {
    hr = caps_option(static_cast<CPTOptionFeature&>(*feature), caps, &visit_children);
  } else {
    hr = feature->WriteToCapabilities(caps);
  }
  // As in the ticket pass, a failure makes the feature inactive and leaves its whole branch
  // unwritten.
  if (FAILED(hr)) {
    feature->set_active(0);
    return hr;
  }
  if (!visit_children) return hr;
  for (size_t i = 0; i < feature->child_count(); ++i)
    hr = WriteFeatureToCapabilities(feature->GetChild(static_cast<int32_t>(i)), caps);
  return hr;
}
