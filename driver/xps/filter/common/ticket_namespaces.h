// Reconciling the namespace prefixes of a delta PrintTicket with those of its
// base before the element merge.
//
// Prefixes matter in a ticket far beyond element names: feature, option and
// property names are qualified names held in "name" attribute values, and
// Values typed as QNames hold a prefix in their text. The element merge
// matches those names as plain text, so the delta's prefixes are first
// rewritten to the base's. The prefixes zq and zqdm are kept free for the two
// private namespaces, which the merge document declares under them on a root
// that lacks them. All comparisons are exact and case-sensitive.
#pragma once

#include <platform/xml_dom.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "print_schema_doc.h"

// The prefixed namespace declarations ("xmlns:p") of one ticket root, in the
// order of the root's attributes. Bare "xmlns" and ordinary attributes are
// not entries.
class CXDNamespaceTable {
 public:
  struct Entry {
    std::u16string name;  // the whole declaration name, "xmlns:psk"
    std::u16string uri;
  };

  virtual ~CXDNamespaceTable() = default;

  // Clears the table, then adds every attribute of root in attribute order.
  HRESULT Collect(const xml::Node& root);
  // E_FAIL (nothing added) for a name that does not begin with "xmlns:".
  HRESULT Add(std::u16string_view name, std::u16string_view uri);
  // MERGE_S_FOUND with the index of the first match, or MERGE_S_NOT_FOUND.
  HRESULT Find(std::u16string_view name, int32_t* index) const;
  HRESULT FindValue(std::u16string_view uri, int32_t* index) const;
  // Copies entry index; an index out of range leaves the outputs untouched
  // (E_INVALIDARG).
  HRESULT GetAt(int32_t index, std::u16string* name, std::u16string* uri) const;
  void Clear();
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }
  // Gives entry index a new declaration name.
  void Rename(int32_t index, std::u16string name);
  // A k such that the table uses every generated name below it
  // ("xmlns:ns0000" up to k - 1): where a search for a free one may start.
  int32_t GeneratedFloor() const;

 private:
  // Roots declare thousands of namespaces: lookups go through indexes of
  // names and namespaces (each to its entries in ascending order).
  std::vector<Entry> entries_;
  std::unordered_map<std::u16string, std::vector<int32_t>> by_name_;
  std::unordered_map<std::u16string, int32_t> first_by_uri_;
  mutable int32_t generated_floor_ = 0;
};

// Renames of declarations, in the order they were found.
class CXDNamespaceRenameList {
 public:
  struct Entry {
    std::u16string old_name;
    std::u16string new_name;
    std::u16string uri;
  };

  virtual ~CXDNamespaceRenameList() = default;

  HRESULT Add(std::u16string_view old_name, std::u16string_view new_name, std::u16string_view uri);
  HRESULT GetAt(int32_t index, std::u16string* old_name, std::u16string* new_name,
                std::u16string* uri) const;
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Prefix texts with their colon, old to new, applied all at once.
using PrefixRenames = std::vector<std::pair<std::u16string, std::u16string>>;

// "xmlns:psk" gives "psk:"; E_FAIL for a name that does not begin with "xmlns:".
HRESULT PrefixFromDeclaration(std::u16string_view declaration, std::u16string* prefix);

// The first of xmlns:ns0000 ... xmlns:nsFFFE that neither table uses becomes
// the name of entry index of source and is handed out.
// HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS) when all 65,535 are taken.
HRESULT MakeUniquePrefix(CXDNamespaceTable& source, int32_t index, const CXDNamespaceTable& target,
                         std::u16string* new_name);

// Records the renames that give source's namespaces target's names: a
// namespace both declare takes target's name; a source name that target
// uses for another namespace moves to a generated name. The framework
// namespace keeps its name unless target uses that name for another
// namespace.
HRESULT ReconcileNamespaces(const CXDNamespaceTable& target, CXDNamespaceTable& source,
                            CXDNamespaceRenameList* renames);

// Moves root's declarations of the names xmlns:zq and xmlns:zqdm to
// generated names when they bind other namespaces than the private ones and
// the private namespace itself is not declared; table is collected again.
HRESULT ReservePrivatePrefixes(const xml::Node& root, CXDNamespaceTable& table);

// Changes root's declarations as renames says and rewrites every use of the
// old prefixes below it: "name" values, the type attribute of Values (value
// and name) and the text of QName-typed Values. Only a leading prefix is
// replaced.
HRESULT ApplyNamespaceRenames(const xml::Node& root, const CXDNamespaceRenameList& renames);
HRESULT RenameChildPrefixes(const xml::Node& node, const PrefixRenames& renames);
HRESULT RenameElementPrefixes(const xml::Node& element, const PrefixRenames& renames);

// Declares on the base root each new name of renames that it lacks (the
// framework namespace aside: the base has its own prefix for it).
HRESULT DeclareRewrittenNamespaces(const xml::Node& base_root,
                                   const CXDNamespaceRenameList& renames);
// Declares on the base root each namespace of the delta root that the base
// does not declare, under the delta's name, so that names copied from the
// delta resolve in the merged ticket.
HRESULT DeclareDeltaNamespaces(const xml::Node& base_root, const xml::Node& delta_root);

// The whole step: both roots' private prefixes reserved, the delta's prefixes
// rewritten to the base's, the base given what the delta's names need.
HRESULT ReconcileTicketNamespaces(const xml::Document& base, const xml::Document& delta);
