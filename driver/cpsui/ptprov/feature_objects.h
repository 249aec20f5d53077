// Feature objects: the document side of one private Devmode feature of a
// page group. An object holds the value its handler fetched from the
// converter, builds the feature's PrintTicket and PrintCapabilities elements,
// reads the feature's option or parameter back from a ticket, and hangs its
// elements into a document under its parent's element.
//
// Objects form a tree (parent and children, neither owned: the handler's
// feature map owns every object). Pointers into converter data (property
// lists, option lists, definitions) are valid only during the pass that set
// them. Capabilities elements are built once and hung into every later
// document again.
#pragma once

#include <cpsui/ptprov/pt_converter.h>

#include <capabilities_records.h>
#include <print_caps_doc.h>
#include <print_schema_doc.h>

#include <platform/bstr.h>
#include <platform/errors.h>
#include <platform/xml_dom.h>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int32_t kFeatureKindParam = 1;
inline constexpr int32_t kFeatureKindOption = 2;
// The direction argument of AttachTo and GetNode.
inline constexpr int32_t kDirectionTicket = 1;
inline constexpr int32_t kDirectionCapabilities = 0;

class CPTFeature {
 public:
  CPTFeature(const CPTFeature&) = delete;
  CPTFeature& operator=(const CPTFeature&) = delete;
  virtual ~CPTFeature() = default;

  virtual HRESULT AttachTo(const xml::Node* parent, CXDPrintSchemaDoc* doc, int32_t direction) = 0;
  virtual HRESULT WriteToTicket(CXDPrintSchemaDoc* doc) = 0;
  virtual HRESULT WriteToCapabilities(CXDPrintCapsDoc* caps) = 0;
  virtual HRESULT SetName(const char* name, int32_t active, int32_t type) = 0;
  // The element without a new reference; E_FAIL (and an empty node) when
  // the object holds none for the direction.
  virtual HRESULT GetNode(xml::Node* out, int32_t direction) const = 0;
  virtual HRESULT Reset() = 0;
  virtual int32_t HasCapabilitiesNode() const = 0;

  HRESULT AddChild(CPTFeature* child);
  // Null past the last child.
  CPTFeature* GetChild(int32_t index) const;
  size_t child_count() const { return vecChildren.size(); }

  CPTFeature* parent() const { return pParent; }
  void set_parent(CPTFeature* parent) { pParent = parent; }
  const char* name() const { return pszName; }
  int32_t kind() const { return nKind; }
  int32_t active() const { return nActive; }
  void set_active(int32_t active) { nActive = active; }

 protected:
  explicit CPTFeature(int32_t kind) : nKind(kind) {}
  // The name as a document text; empty for no name.
  std::u16string wide_name() const;

  CPTFeature* pParent = nullptr;
  std::vector<CPTFeature*> vecChildren;
  const char* pszName = nullptr;
  int32_t nKind;
  int32_t nActive = 0;
};

class CPTOptionFeature final : public CPTFeature {
 public:
  CPTOptionFeature() : CPTFeature(kFeatureKindOption) {}

  HRESULT AttachTo(const xml::Node* parent, CXDPrintSchemaDoc* doc, int32_t direction) override;
  HRESULT WriteToTicket(CXDPrintSchemaDoc* doc) override;
  HRESULT WriteToCapabilities(CXDPrintCapsDoc* caps) override;
  HRESULT SetName(const char* name, int32_t active, int32_t type) override;
  HRESULT GetNode(xml::Node* out, int32_t direction) const override;
  HRESULT Reset() override;
  int32_t HasCapabilitiesNode() const override { return xCapsElement ? 1 : 0; }

  // length 1..256 takes that many bytes of text and clears the rest; a
  // negative length is E_INVALIDARG. An empty property list or device name
  // is none.
  HRESULT SetOption(const char* text, int32_t length, const std::vector<ScoredValueItem>* properties,
                    const char* device_name);
  HRESULT SetOptions(const std::vector<OptionMapEntry>* options, const ScoredValueMap* sub_values,
                     const ParameterDefinition* definition);
  // The separator page's settings of option "ON" (ticket) and of the
  // capabilities' options; either may be null. They take the place of the
  // property list and the sub-value map.
  void SetSeparatorSettings(const std::vector<SeparatorPageSetting>* ticket, const SeparatorSettingMap* caps) {
    pSeparator = ticket && !ticket->empty() ? ticket : nullptr;
    pSeparatorMap = caps && !caps->empty() ? caps : nullptr;
  }
  // The option the ticket selects, in the ANSI code page, copied when it
  // fits *length with its terminator; *length becomes its byte length.
  HRESULT GetSelectedOption(CXDPrintSchemaDoc* doc, BSTR scope, char* buffer, int32_t* length) const;

  const char* option_text() const { return szOptionText.data(); }
  // An element built for the object elsewhere (the separator page's paper).
  void ReplaceNode(const xml::Node& element, int32_t direction) {
    if (direction == kDirectionTicket) {
      xTicketElement = element;
      vecTicketRoot.clear();
    } else {
      xCapsElement = element;
      vecCapsRoot.clear();
    }
  }

 private:
  xml::Node xTicketElement;
  std::vector<xml::Node> vecTicketRoot;
  std::array<char, kOptionNameBytes> szOptionText{};
  const std::vector<ScoredValueItem>* pProperties = nullptr;
  const char* pszDeviceName = nullptr;
  const std::vector<OptionMapEntry>* pOptions = nullptr;
  const ScoredValueMap* pSubValues = nullptr;
  const ParameterDefinition* pDefinition = nullptr;
  const std::vector<SeparatorPageSetting>* pSeparator = nullptr;
  const SeparatorSettingMap* pSeparatorMap = nullptr;
  xml::Node xCapsElement;
  std::vector<xml::Node> vecCapsRoot;
};

class CPTParamFeature final : public CPTFeature {
 public:
  CPTParamFeature() : CPTFeature(kFeatureKindParam) {}
  ~CPTParamFeature() override;

  HRESULT AttachTo(const xml::Node* parent, CXDPrintSchemaDoc* doc, int32_t direction) override;
  HRESULT WriteToTicket(CXDPrintSchemaDoc* doc) override;
  HRESULT WriteToCapabilities(CXDPrintCapsDoc* caps) override;
  HRESULT SetName(const char* name, int32_t active, int32_t type) override;
  HRESULT GetNode(xml::Node* out, int32_t direction) const override;
  HRESULT Reset() override;
  int32_t HasCapabilitiesNode() const override { return xCapsElement && xCapsDef ? 1 : 0; }

  // Keeps a value fetched from the converter by the object's type: integers
  // of 1 to 4 bytes (1 to 8 for the unsigned type; wider is E_INVALIDARG),
  // texts copied (an empty text is S_FALSE), decimals refused (E_FAIL).
  HRESULT SetValue(const void* data, int32_t size);
  // The ticket's value with its type (-2, -3 or -4): buffer may be null (a
  // length query).
  HRESULT GetValue(CXDPrintSchemaDoc* doc, BSTR scope, int32_t* type, int32_t* length, void* buffer) const;

  void set_definition(const ParameterDefinition* definition) { pDefinition = definition; }
  const ParameterDefinition* definition() const { return pDefinition; }
  int32_t type() const { return nType; }
  int64_t integer_value() const { return nIntValue; }
  bool holds_text() const { return pText != nullptr; }

 private:
  void free_text();

  xml::Node xTicketElement;
  xml::Node xTicketInit;
  int32_t nType = -1;
  BYTE* pText = nullptr;  // task memory
  int32_t nValueSize = 0;
  int64_t nIntValue = 0;
  const ParameterDefinition* pDefinition = nullptr;
  xml::Node xCapsElement;
  xml::Node xCapsDef;
};

// The capabilities records a converter definition gives.
IntParamDef ToIntParamDef(const ParameterDefinition& def);
StringParamDef ToStringParamDef(const ParameterDefinition& def);
DecimalParamDef ToDecimalParamDef(const ParameterDefinition& def);
