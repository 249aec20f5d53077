// Folding one PrintTicket into another, element by element, inside the base
// document: whatever the delta states wins, whatever only the base states
// stays. Also what the other steps of the ticket merge share: the ticket root
// rule, the element kinds, and the merge document with its location paths.
//
// Every delta element is addressed in the base by an absolute child-axis path
// built from the element kinds and "name" attributes along its ancestry, in
// the base's own framework prefix. The base changes in place (elements
// removed, deep copies of delta elements appended at the end of their
// parent); the delta is only read.
#pragma once

#include <platform/xml_dom.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print_schema_doc.h"
#include "xd_string.h"

// Status values of the merge's lookups and comparisons. They are positive, so
// every test for failure lets them pass.
inline constexpr HRESULT MERGE_S_FOUND = static_cast<HRESULT>(0x60000001);
// A lookup found nothing; in the element merge also: this element cannot be
// placed in the base.
inline constexpr HRESULT MERGE_S_NOT_FOUND = static_cast<HRESULT>(0x60000002);
inline constexpr HRESULT MERGE_S_SAME = static_cast<HRESULT>(0x60000010);
inline constexpr HRESULT MERGE_S_DIFFERENT = static_cast<HRESULT>(0x60000020);

// Decided by the local name alone, whatever the namespace.
enum PrintSchemaElementKind : int32_t {
  kElementOther = 0,  // the root, text, comments, foreign local names
  kElementFeature = 1,
  kElementParameterInit = 2,
  kElementProperty = 3,
  kElementOption = 4,
  kElementValue = 5,
  kElementScoredProperty = 6,
  kElementParameterRef = 7,
};

PrintSchemaElementKind GetPrintSchemaElementKind(std::u16string_view local_name);

// The ticket's root: the first child of the document whose qualified name
// holds ":PrintTicket" after its first character. E_FAIL when there is none,
// or when a root spelled with one of the private prefixes (zq:, zqdm:) comes
// first; the root must be prefixed, a default-namespace root is refused.
HRESULT FindTicketRoot(const xml::Document& doc, xml::Node* root);

class TicketChildIndex;

// One step of a merge path: among an element's children, the framework
// elements of one kind, all of them or those whose "name" is one text.
struct TicketPathStep {
  PrintSchemaElementKind kind = kElementOther;
  std::optional<std::u16string> name;  // none: every element of the kind
};

class CXDMergeTicketDoc : public CXDPrintSchemaDoc {
 public:
  // Learns the prefixes and declares the private namespaces on a root that
  // lacks them; throws CXDException like the print-schema document.
  explicit CXDMergeTicketDoc(const xml::Document& doc);
  ~CXDMergeTicketDoc() override;

  // The framework-prefixed PrintTicket child of the document. A root that is
  // not there is E_FAIL: no caller may go on without one.
  HRESULT GetTicketRoot(xml::Node* root);

  // Appends the step of an element of kind kind named name (null: no name)
  // to path. E_INVALIDARG (path unchanged) for a Feature, ParameterInit,
  // Property or ScoredProperty without a local name.
  HRESULT AppendPathStep(const WCHAR* name, PrintSchemaElementKind kind, CXDString& path);
  // MERGE_S_FOUND with the first match in document order (out may be null),
  // MERGE_S_NOT_FOUND, or the failure of the selection itself.
  HRESULT FindNode(const WCHAR* path, xml::Node* out);

  // S_FALSE and nullopt when the node has no "name" attribute.
  HRESULT GetNameAttribute(const xml::Node& node, std::optional<std::u16string>* name);
  // The element's text and its type attribute (this document's xsi prefix).
  HRESULT GetValueTextAndType(const xml::Node& node, std::u16string* text,
                              std::optional<std::u16string>* type);
  // MERGE_S_SAME or MERGE_S_DIFFERENT: texts and type attributes compared
  // exactly, code unit by code unit. Values only.
  HRESULT CompareValues(const xml::Node& base, const xml::Node& delta,
                        PrintSchemaElementKind kind);

  // Appends to target_parent (in this document) a deep copy of source (of
  // any document) made of framework elements in this document's prefix;
  // children of kind 0 are left out. Nothing is copied for kind 0.
  HRESULT CopyElement(const xml::Node& source, const xml::Node& target_parent);
  HRESULT CopyChildElements(const xml::Node& source, const xml::Node& target);

  // The whole element merge of delta into the document this object wraps.
  HRESULT MergeFrom(const xml::Document& delta);
  HRESULT MergeChildElements(const xml::Node& delta, const WCHAR* path, bool* has_children);
  HRESULT MergeElement(const xml::Node& delta, const WCHAR* parent_path);

 protected:
  // Where the merge looks in the base. During MergeFrom and the scope filter
  // a location is the steps below the ticket root, found through the child
  // index; a path a caller gives as text stays text and is looked up by
  // FindNode. Both select the same elements.
  struct Location {
    bool by_steps = false;
    std::vector<TicketPathStep> steps;
    std::u16string text;
  };
  static Location text_location(const WCHAR* path);
  // The location of an element of kind kind named name (null: no name)
  // inside parent; fails where AppendPathStep fails.
  HRESULT extend(const Location& parent, const WCHAR* name, PrintSchemaElementKind kind, Location* out);
  // MERGE_S_FOUND with the node, MERGE_S_NOT_FOUND, or the failure FindNode
  // would give.
  HRESULT find(const Location& at, xml::Node* out);
  // RemoveNode, telling the child index.
  HRESULT remove(const xml::Node& node);

  // Makes locations by steps for the life of one merge or filter over the
  // ticket root whose path is root_path (left as text when the document has
  // no framework prefix to name steps with).
  class StepScope {
   public:
    StepScope(CXDMergeTicketDoc& doc, std::u16string root_path);
    ~StepScope();
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
    const Location& root() const { return root_; }

   private:
    CXDMergeTicketDoc& doc_;
    Location root_;
  };

  Bstr option_step_;            // "//" P "Option"
  Bstr parameter_ref_step_;     // "//" P "ParameterRef"
  Bstr value_step_;             // "//" P "Value"
  Bstr scored_property_head_;   // "//" P "ScoredProperty[@name=\""
  Bstr name_attribute_;         // "name"

 private:
  // The step written with name as an XPath literal that the name cannot end.
  void append_literal_step(std::u16string_view element_step, std::u16string_view name,
                           CXDString& path);
  HRESULT merge_children(const xml::Node& delta, const Location& at, bool* has_children);
  HRESULT merge_element(const xml::Node& delta, const Location& parent);
  HRESULT place_unplaced(const xml::Node& delta, PrintSchemaElementKind kind, const Location& parent,
                         const Location* own);

  // While a StepScope lives: the index, the root's path, and the root once
  // its path was evaluated (the first lookup does it, as FindNode would).
  std::unique_ptr<TicketChildIndex> index_;
  std::u16string root_path_;
  std::optional<HRESULT> root_found_;
  xml::Node root_;
};
