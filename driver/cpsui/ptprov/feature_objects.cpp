/*
 * Builds single private features and parameters as XML and puts them into a PrintTicket or a
 * PrintCapabilities document. An object is named, given its option or value, then written, which
 * creates elements it keeps to itself; AttachTo later appends one under the given parent and the
 * others to the document's root. A failed write clears nActive and AttachTo then passes over the
 * object, so one broken feature does not spoil the rest. Names, property lists and definitions are
 * held as pointers and must outlive their use; only option text and parameter values are copied.
 */
#include <cpsui/ptprov/feature_objects.h>

#include <platform/boundary.h>
#include <platform/codepage.h>
#include <platform/memory.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The one feature whose custom option gets an extra parameter definition for each of its values;
// see WriteToCapabilities.
constexpr char kFontColor[] = "PageZQdmWatermarkTextFontColor";

bool is_integer_type(int32_t type) {
  return type == kParamInteger || type == kParamInteger7 || type == kParamUnsigned || type == kParamDecimal;
}
bool is_text_type(int32_t type) {
  return type == kParamString || type == kParamAnsiString || type == kParamWideString;
}

// Null becomes an empty string, so optional names can be passed without a test.
std::u16string wide(const char* text) { return text ? platform::mb_to_wide(text, CP_ACP) : std::u16string(); }

}  // namespace

// The texts of a definition may be null, and a string can't be assigned from a null pointer, so
// each falls back to an empty one. The display name comes from pszParamExtra.
IntParamDef ToIntParamDef(const ParameterDefinition& def) {
  IntParamDef out;
  out.strDisplayName = def.pszParamExtra ? def.pszParamExtra : "";
  out.nDefault = def.nDefault;
  out.nMin = def.nMin;
  out.nMax = def.nMax;
  out.strMultiple = def.pszMultiple ? def.pszMultiple : "";
  out.strUnitType = def.pszUnit ? def.pszUnit : "";
  out.strMandatory = def.pszMandatory ? def.pszMandatory : "";
  return out;
}

// For a text parameter nMin and nMax are limits on its length, not on a value.
StringParamDef ToStringParamDef(const ParameterDefinition& def) {
  StringParamDef out;
  out.strDisplayName = def.pszParamExtra ? def.pszParamExtra : "";
  out.strDefault = def.szDefault.data();
  out.nMinLength = def.nMin;
  out.nMaxLength = def.nMax;
  out.strUnitType = def.pszUnit ? def.pszUnit : "";
  out.strMandatory = def.pszMandatory ? def.pszMandatory : "";
  return out;
}

// Uses the floating-point default and limits. The number of decimals is not part of the result;
// WriteToCapabilities passes it separately.
DecimalParamDef ToDecimalParamDef(const ParameterDefinition& def) {
  DecimalParamDef out;
  out.strDisplayName = def.pszParamExtra ? def.pszParamExtra : "";
  out.fDefault = def.fDefault;
  out.fMin = def.fMin;
  out.fMax = def.fMax;
  out.strMultiple = def.pszMultiple ? def.pszMultiple : "";
  out.strUnitType = def.pszUnit ? def.pszUnit : "";
  out.strMandatory = def.pszMandatory ? def.pszMandatory : "";
  return out;
}

// ------------------------------------------------------------------ tree

HRESULT CPTFeature::AddChild(CPTFeature* child) {
  if (!child) return E_FAIL;
  // push_back can throw when memory runs out, so it runs inside com_guard, and the caller sees an
  // HRESULT.
  return com_guard([&]() -> HRESULT {
    vecChildren.push_back(child);
    return S_OK;
  });
}

CPTFeature* CPTFeature::GetChild(int32_t index) const {
  // An index outside the list gives null, so a caller can walk the children from 0 until null
  // comes back.
  if (index < 0 || static_cast<size_t>(index) >= vecChildren.size()) return nullptr;
  return vecChildren[static_cast<size_t>(index)];
}

std::u16string CPTFeature::wide_name() const { return wide(pszName); }

// ------------------------------------------------------- option features

HRESULT CPTOptionFeature::SetName(const char* name, int32_t active, int32_t /*type*/) {
  if (!name) return E_INVALIDARG;
  // Keeps the pointer, not a copy, so the name must stay valid as long as the object uses it.
  pszName = name;
  nActive = active;
  return S_OK;
}

HRESULT CPTOptionFeature::GetNode(xml::Node* out, int32_t direction) const {
  if (!out) return E_INVALIDARG;
  *out = direction == kDirectionTicket ? xTicketElement : xCapsElement;
  // E_FAIL means that no element has been built for that direction; *out is then an empty node.
  return *out ? S_OK : E_FAIL;
}

// Clears the ticket side and the option lists for the next run. The name, nActive, the definition
// and the capabilities elements stay as they are.
HRESULT CPTOptionFeature::Reset() {
  szOptionText.fill('\0');
  xTicketElement = xml::Node();
  vecTicketRoot.clear();
  pProperties = nullptr;
  pOptions = nullptr;
  pSubValues = nullptr;
  pSeparator = nullptr;
  pSeparatorMap = nullptr;
  return S_OK;
}

HRESULT CPTOptionFeature::SetOption(const char* text, int32_t length, const std::vector<ScoredValueItem>* properties,
                                    const char* device_name) {
  if (length < 0) return E_INVALIDARG;
  // A length of 0 or above kOptionNameBytes, or a null text, keeps the option already stored and
  // still ends in S_OK. Properties and device name are replaced in either case.
  if (length >= 1 && length <= kOptionNameBytes && text) {
    // A shorter option after a longer one leaves nothing of the longer.
    szOptionText.fill('\0');
    std::memcpy(szOptionText.data(), text, static_cast<size_t>(length));
  }
  // An empty list is stored as null, so the write methods need to test only the pointer.
  pProperties = properties && !properties->empty() ? properties : nullptr;
  pszDeviceName = device_name && device_name[0] ? device_name : nullptr;
  return S_OK;
}

HRESULT CPTOptionFeature::SetOptions(const std::vector<OptionMapEntry>* options, const ScoredValueMap* sub_values,
                                     const ParameterDefinition* definition) {
  // As in SetOption, empty containers become null. The containers are not copied and must still
  // exist when WriteToCapabilities runs.
  pOptions = options && !options->empty() ? options : nullptr;
  pSubValues = sub_values && !sub_values->empty() ? sub_values : nullptr;
  pDefinition = definition;
  return S_OK;
}

HRESULT CPTOptionFeature::GetSelectedOption(CXDPrintSchemaDoc* doc, BSTR scope, char* buffer,
                                            int32_t* length) const {
  // length works both ways: the buffer's size on entry, the name's length in bytes without
  // terminator on return. A name of 8 bytes needs a size of at least 9; with 8 the buffer stays
  // untouched and 8 is returned, so the caller has to compare the two.
  if (!doc || !length || !scope) return E_INVALIDARG;
  Bstr option;
  const HRESULT hr = doc->GetFeatureOptionName(wide_name().c_str(), option.put());
  if (FAILED(hr)) {
    *length = 0;
    return hr;
  }
  // No selected option is not an error: S_OK with length 0.
  if (option.view().empty()) {
    *length = 0;
    return S_OK;
  }
  const std::string ansi = platform::wide_to_mb(option.view(), CP_ACP);
  // Copied only with room for its terminator: a longer name leaves the
  // caller's buffer as it was.
  if (buffer && static_cast<int64_t>(ansi.size()) < *length) std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
  *length = static_cast<int32_t>(ansi.size());
  return S_OK;
}

HRESULT CPTOptionFeature::WriteToTicket(CXDPrintSchemaDoc* doc) {
  if (!doc) return E_INVALIDARG;
  if (!pszName) return S_OK;
  // Elements of an earlier write go first, so that a failure can't leave them to be attached
  // again.
  vecTicketRoot.clear();
  xTicketElement = xml::Node();
  HRESULT hr = E_FAIL;
  hr = com_guard([&]() -> HRESULT {
    const std::u16string option = wide(szOptionText.data());
    const std::u16string device = wide(pszDeviceName);
    std::span<const ScoredValueItem> items;
    if (pProperties) items = *pProperties;
    // Separator page settings take precedence over the property list. That form creates no root
    // elements, so vecTicketRoot stays empty.
    if (pSeparator)
      hr = doc->CreateDevmodeFeature(wide_name().c_str(), option.c_str(),
                                     std::span<const SeparatorPageSetting>(*pSeparator), &xTicketElement,
                                     device.c_str());
    else
      hr = doc->CreateDevmodeFeature(wide_name().c_str(), option.c_str(), items, &xTicketElement, &vecTicketRoot,
                                     device.c_str());
    return hr;
  });
  // Also covers an exception caught by com_guard. nActive stays 0 until SetName sets it again.
  if (FAILED(hr)) {
    nActive = 0;
    xTicketElement = xml::Node();
    vecTicketRoot.clear();
  }
  return hr;
}

HRESULT CPTOptionFeature::WriteToCapabilities(CXDPrintCapsDoc* caps) {
  if (!caps) return E_INVALIDARG;
  // Every failure leaves the feature out, an escaping one too.
  const HRESULT hr = com_guard([&]() -> HRESULT {
    // Both strings must live until the calls below are done, because selection_type and
    // display_name point into them. Without a definition those pointers are null; a definition
    // lacking the text gives an empty string instead.
    const std::u16string selection = wide(pDefinition ? pDefinition->pszSelection : nullptr);
    const std::u16string display = wide(pDefinition ? pDefinition->pszParamExtra : nullptr);
    std::span<const OptionMapEntry> options;
    if (pOptions) options = *pOptions;
    xml::Node element;
    const WCHAR* selection_type = pDefinition ? selection.c_str() : nullptr;
    const WCHAR* display_name = pDefinition ? display.c_str() : nullptr;
    vecCapsRoot.clear();
    // The separator map, when set, replaces pSubValues as the source of the options' values.
    HRESULT hr = pSeparatorMap ? caps->CreateDevmodeFeature(wide_name().c_str(), options, *pSeparatorMap,
                                                             selection_type, display_name, &element)
                               : caps->CreateDevmodeFeature(wide_name().c_str(), options, pSubValues, selection_type,
                                                             display_name, &element);
    if (FAILED(hr)) {
      nActive = 0;
      return hr;
    }
    xCapsElement = element;
    // Any other feature is complete with its one element; only the watermark's font colour goes on
    // to parameter definitions.
    if (std::string_view(pszName ? pszName : "") != kFontColor || !pSubValues) return hr;
    const auto custom = pSubValues->find("Custom");
    if (custom == pSubValues->end() || custom->second.empty()) return hr;
    // One ParameterDef per colour component of the custom colour, with the
    // feature's own limits.
    vecCapsRoot.assign(custom->second.size(), xml::Node());
    const IntParamDef def = pDefinition ? ToIntParamDef(*pDefinition) : IntParamDef{};
    for (size_t i = 0; i < custom->second.size(); ++i) {
      // The component's name goes between the feature's name and "Custom": a component called X
      // gives PageZQdmWatermarkTextFontColorXCustom.
      const std::u16string parameter = wide_name() + wide(custom->second[i].name.c_str()) + u"Custom";
      hr = caps->CreateIntParamDefElement(parameter.c_str(), def, &vecCapsRoot[i]);
      // The feature's own element is already stored at this point; clearing nActive is what keeps
      // AttachTo from adding it without its full set of parameters.
      if (FAILED(hr)) {
        nActive = 0;
        return hr;
      }
    }
    return hr;
  });
  if (FAILED(hr)) nActive = 0;
  return hr;
}

HRESULT CPTOptionFeature::AttachTo(const xml::Node* parent, CXDPrintSchemaDoc* doc, int32_t direction) {
  if (!parent || !*parent || !doc) return E_INVALIDARG;
  // An inactive feature, or one with no element yet, is skipped with S_OK, so a caller going
  // through many features need not treat it as a failure.
  if (!nActive) return S_OK;
  xml::Node parent_node = *parent;
  if (direction == kDirectionTicket) {
    if (!xTicketElement) return S_OK;
    const std::u16string name = wide_name();
    // An existing feature of the same name is removed first; otherwise the ticket would hold it
    // twice.
    doc->RemoveDevmodeFeature(name.c_str());
    if (auto added = parent_node.appendChild(xTicketElement); !added) return added.error().code;
    for (const xml::Node& element : vecTicketRoot) {
      if (!element) continue;
      if (HRESULT hr = doc->AppendToRoot(element, TRUE); FAILED(hr)) {
        // Takes the feature out again when one of its root elements can't be added, so that it
        // doesn't stay behind half complete.
        doc->RemoveDevmodeFeature(name.c_str());
        return hr;
      }
    }
    return S_OK;
  }
  // Capabilities are only appended to: no feature of the same name is removed beforehand.
  if (!xCapsElement) return S_OK;
  if (auto added = parent_node.appendChild(xCapsElement); !added) return added.error().code;
  for (const xml::Node& element : vecCapsRoot) {
    if (!element) continue;
    if (HRESULT hr = doc->AppendToRoot(element, FALSE); FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---------------------------------------------------- parameter features

CPTParamFeature::~CPTParamFeature() { free_text(); }

// CoTaskMemFree accepts null, and the pointer is cleared afterwards, so this can be called at any
// time and more than once.
void CPTParamFeature::free_text() {
  CoTaskMemFree(pText);
  pText = nullptr;
}

HRESULT CPTParamFeature::SetName(const char* name, int32_t active, int32_t type) {
  if (!name) return E_INVALIDARG;
  pszName = name;
  nActive = active;
  // The type has to be set before SetValue, which uses it to decide how the bytes are read.
  nType = type;
  return S_OK;
}

HRESULT CPTParamFeature::GetNode(xml::Node* out, int32_t direction) const {
  // Hands out only the first element of the pair; the one meant for the document's root is reached
  // through AttachTo alone.
  if (!out) return E_INVALIDARG;
  *out = direction == kDirectionTicket ? xTicketElement : xCapsElement;
  return *out ? S_OK : E_FAIL;
}

// Drops the type and the definition as well, so SetName must run again before the next SetValue,
// and WriteToCapabilities refuses until a definition is set. The capabilities elements stay.
HRESULT CPTParamFeature::Reset() {
  nType = -1;
  xTicketElement = xml::Node();
  xTicketInit = xml::Node();
  free_text();
  nValueSize = 0;
  nIntValue = 0;
  pDefinition = nullptr;
  return S_OK;
}

HRESULT CPTParamFeature::SetValue(const void* data, int32_t size) {
  if (!data) return E_INVALIDARG;
  // Relies on the numeric order of the type constants: those from kParamUnsigned up to
  // kParamInteger are accepted, both ends included.
  if (nType < kParamUnsigned || nType > kParamInteger || size <= 0) return E_INVALIDARG;
  const auto* bytes = static_cast<const BYTE*>(data);
  switch (nType) {
    case kParamInteger:
    case kParamInteger7: {
      // Wider values would be cut without a word: refused.
      if (size > 4) return E_INVALIDARG;
      uint32_t raw = 0;
      for (int32_t i = 0; i < size; ++i) raw |= static_cast<uint32_t>(bytes[i]) << (8 * i);
      // Moves the value's top bit to bit 31 and back, which extends its sign. Two bytes FE FF give
      // raw 0xFFFE and shift 16, then 0xFFFE0000, and finally -2. With four bytes the shift is 0
      // and nothing changes.
      const int shift = 32 - 8 * size;
      nIntValue = static_cast<int32_t>(raw << shift) >> shift;
      break;
    }
    case kParamUnsigned: {
      if (size > 8) return E_INVALIDARG;
      uint64_t raw = 0;
      // The bytes not covered by size stay zero, so there is no sign extension: FE FF gives 65534
      // here, not -2.
      std::memcpy(&raw, bytes, static_cast<size_t>(size));
      nIntValue = static_cast<int64_t>(raw);
      break;
    }
    case kParamDecimal:
      return E_FAIL;
    default: {
      // An ANSI text is empty when its first byte is zero, a wide one when its first two are or
      // when there is less than one character. S_FALSE leaves the earlier value and size in place.
      const bool empty = nType == kParamAnsiString ? bytes[0] == 0 : size < 2 || (bytes[0] == 0 && bytes[1] == 0);
      if (empty) return S_FALSE;
      // Room for a terminator whatever the field held.
      auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(size) + 2));
      if (!copy) return S_OK;
      std::memset(copy, 0, static_cast<size_t>(size) + 2);
      std::memcpy(copy, bytes, static_cast<size_t>(size));
      // The old text is freed only after the copy is filled, so data may even point into it.
      free_text();
      pText = copy;
      break;
    }
  }
  // The size as given, without the two bytes added for the terminator.
  nValueSize = size;
  return S_OK;
}

HRESULT CPTParamFeature::GetValue(CXDPrintSchemaDoc* doc, BSTR scope, int32_t* type, int32_t* length,
                                  void* buffer) const {
  if (!doc || !scope || !type || !length) return E_INVALIDARG;
  // The kind comes from the document, not from nType; this start value covers a document that
  // reports none.
  int32_t kind = kParamOtherType;
  Bstr text;
  const HRESULT hr = doc->GetParamValue(wide_name().c_str(), &kind, text.put());
  if (FAILED(hr)) {
    *type = 0;
    *length = 0;
    return hr;
  }
  if (kind == kParamOtherType) {
    *type = 0;
    *length = 0;
    return hr;
  }
  // A parameter that is present but empty reports its kind with length 0, which tells it apart
  // from one of another type, reported as type 0.
  if (text.view().empty()) {
    *type = kind;
    *length = 0;
    return hr;
  }
  switch (kind) {
    case kParamInteger:
    case kParamInteger7:
    case kParamUnsigned: {
      const std::string narrow = platform::wide_to_mb(text.view(), CP_ACP);
      // Text that doesn't begin with a number yields 0, and anything after the digits is ignored.
      const int32_t value = static_cast<int32_t>(std::strtol(narrow.c_str(), nullptr, 10));
      // The length comes back as 4 even when nothing was copied, so a null buffer can be used to
      // ask for the size.
      if (buffer && *length >= 4) std::memcpy(buffer, &value, 4);
      *length = 4;
      break;
    }
    case kParamDecimal: {
      const std::string narrow = platform::wide_to_mb(text.view(), CP_ACP);
      const float value = std::strtof(narrow.c_str(), nullptr);
      if (buffer && *length >= 4) std::memcpy(buffer, &value, 4);
      *length = 4;
      break;
    }
    case kParamString:
      // The document's kind doesn't tell ANSI from wide text here, so the type given to SetName
      // decides the encoding. Lengths are in bytes and no terminator is written: "Auto" takes 4
      // bytes as ANSI and 8 as wide text.
      if (nType == kParamAnsiString) {
        const std::string narrow = platform::wide_to_mb(text.view(), CP_ACP);
        const auto n = static_cast<int32_t>(narrow.size());
        if (buffer && *length >= n) std::memcpy(buffer, narrow.data(), narrow.size());
        *length = n;
      } else {
        const auto n = static_cast<int32_t>(text.view().size() * 2);
        if (buffer && *length >= n) std::memcpy(buffer, text.view().data(), static_cast<size_t>(n));
        *length = n;
      }
      break;
    default:
      return hr;
  }
  *type = kind;
  return hr;
}

HRESULT CPTParamFeature::WriteToTicket(CXDPrintSchemaDoc* doc) {
  if (!doc) return E_INVALIDARG;
  xTicketElement = xml::Node();
  xTicketInit = xml::Node();
  // Starts as success because a text parameter without a text writes nothing and is no error; its
  // nodes stay empty and AttachTo skips it.
  HRESULT hr = S_OK;
  hr = com_guard([&]() -> HRESULT {
    const std::u16string name = wide_name();
    if (is_integer_type(nType)) {
      // The stored value has 64 bits, but the document takes an int32_t, so only the lower 32 bits
      // are written.
      const auto value = static_cast<int32_t>(nIntValue);
      hr = doc->SetParamInitValue(name.c_str(), nType, &value, &xTicketElement, &xTicketInit);
    } else if (is_text_type(nType) && pText) {
      hr = doc->SetParamInitValue(name.c_str(), nType, pText, &xTicketElement, &xTicketInit);
      // Each fetched text is written once.
      free_text();
    }
    return hr;
  });
  if (FAILED(hr)) {
    nActive = 0;
    xTicketElement = xml::Node();
    xTicketInit = xml::Node();
  }
  return hr;
}

HRESULT CPTParamFeature::WriteToCapabilities(CXDPrintCapsDoc* caps) {
  if (!caps) return E_INVALIDARG;
  // Unlike an option feature, a parameter can't be described without its definition, which
  // supplies type, limits and default.
  if (!pDefinition) return E_INVALIDARG;
  xCapsElement = xml::Node();
  xCapsDef = xml::Node();
  HRESULT hr = S_OK;
  hr = com_guard([&]() -> HRESULT {
    const std::u16string name = wide_name();
    // The definition's kind decides here, not the type from SetName. A kind matching none of the
    // branches creates nothing and still returns S_OK.
    const int32_t type = pDefinition->nKind;
    if (type == kParamUnsigned || type == kParamInteger7 || type == kParamInteger)
      hr = caps->CreateIntParamDef(name.c_str(), ToIntParamDef(*pDefinition), &xCapsElement, &xCapsDef);
    else if (is_text_type(type))
      hr = caps->CreateStringParamDef(name.c_str(), ToStringParamDef(*pDefinition), &xCapsElement, &xCapsDef);
    else if (type == kParamDecimal)
      hr = caps->CreateDecimalParamDef(name.c_str(), ToDecimalParamDef(*pDefinition), &xCapsElement, &xCapsDef,
                                       pDefinition->nDecimals);
    return hr;
  });
  if (FAILED(hr)) {
    nActive = 0;
    xCapsElement = xml::Node();
    xCapsDef = xml::Node();
  }
  return hr;
}

HRESULT CPTParamFeature::AttachTo(const xml::Node* parent, CXDPrintSchemaDoc* doc, int32_t direction) {
  if (!parent || !*parent || !doc) return E_INVALIDARG;
  const bool ticket = direction == kDirectionTicket;
  const xml::Node& first = ticket ? xTicketElement : xCapsElement;
  const xml::Node& second = ticket ? xTicketInit : xCapsDef;
  // A parameter consists of two elements, one under the parent and one at the root; with either
  // missing, neither is attached.
  if (!nActive || !first || !second) return S_OK;
  const std::u16string name = wide_name();
  if (ticket) {
    doc->RemoveDevmodeFeature(name.c_str());
  } else if (auto* caps = dynamic_cast<CXDPrintCapsDoc*>(doc)) {
    // As with a ticket, an earlier entry of the same name is removed before the new one is added.
    caps->RemoveDevmodeFeature(name.c_str());
  }
  xml::Node parent_node = *parent;
  if (auto added = parent_node.appendChild(first); !added) return added.error().code;
  const HRESULT hr = doc->AppendToRoot(second, ticket ? TRUE : FALSE);
  // For a ticket the element just added is taken out again when its counterpart at the root could
  // not be added.
  if (ticket && FAILED(hr)) doc->RemoveDevmodeFeature(name.c_str());
  return hr;
}
