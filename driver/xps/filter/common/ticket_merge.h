// The filters' own PrintTicket merge: a delta ticket laid over a base ticket
// and cut down to a scope. It keeps the contract of the platform's merge (a
// base, a delta, a scope and a result stream in; S_PT_NO_CONFLICT,
// E_PRINTTICKET_FORMAT or E_DELTA_PRINTTICKET_FORMAT out) but nothing is
// validated: no PrintCapabilities, no constraints.
#pragma once

#include <platform/com.h>
#include <platform/xml_dom.h>

#include <string_view>

#include "ticket_element_merge.h"

// The platform's PrintTicket scope numbers.
enum PrintTicketScope : int32_t {
  kPrintTicketScopePage = 0,
  kPrintTicketScopeDocument = 1,
  kPrintTicketScopeJob = 2,
};

// Which of the two roots has child nodes (any node counts).
enum TicketContentClass : int32_t {
  kTicketContentBoth = 0,       // merged, then filtered
  kTicketContentDeltaOnly = 1,  // the delta, filtered
  kTicketContentBaseOnly = 2,   // the base, filtered
  kTicketContentNone = 3,       // the base as parsed, not filtered
};

// Parses both streams (each rewound first), merges when both have content and
// writes the result, cut down to scope, at the start of result. Results:
// S_PT_NO_CONFLICT; E_PRINTTICKET_FORMAT when the base cannot be read as XML
// (the delta is then not read); E_DELTA_PRINTTICKET_FORMAT for the delta;
// E_FAIL for a ticket without an acceptable root or without a framework
// prefix; any failure of the namespace step, the merge, the filter or the
// write. Nothing is written on failure, except when the write itself fails.
// Never throws: what the wrappers throw comes back as its HRESULT.
HRESULT MergePrintTicketStreams(IStream* base, IStream* delta, int32_t scope, IStream* result);
// The same merge on documents already parsed, done in place: both may change,
// and *merged names the one that holds the result (the base, or the delta
// when only it has content). Results as above from the classification on;
// nothing is written out. Never throws.
HRESULT MergeTicketDocuments(const xml::Document& base, const xml::Document& delta, int32_t scope,
                             xml::Document* merged);

// A new DOM parsed from the whole stream; E_POINTER for null arguments.
HRESULT LoadMergeTicket(IStream* stream, xml::Document* out);
HRESULT ClassifyTicketContent(const xml::Document& base, const xml::Document& delta,
                              TicketContentClass* out);
// The document's XML as UTF-8 without byte-order mark at the start of
// stream; the stream is not truncated.
HRESULT SaveTicketToStream(const xml::Document& doc, IStream* stream);

// Removes from a ticket what belongs to wider scopes than the one asked for:
// a page-scope ticket loses every element whose name has a local part
// beginning with Job or Document, a document-scope ticket those beginning
// with Job.
class CXDScopeFilter : public CXDMergeTicketDoc {
 public:
  explicit CXDScopeFilter(const xml::Document& doc);
  ~CXDScopeFilter() override = default;

  // Job scope and unknown scopes: nothing is done (S_OK).
  HRESULT FilterToScope(int32_t scope);
  // The status of the last child filtered; a failing child does not stop
  // the walk.
  HRESULT FilterChildElements(const xml::Node& node, const WCHAR* path);
  // *removed grows by the nodes taken out of the tree.
  HRESULT FilterElement(const xml::Node& element, const WCHAR* parent_path, int32_t* removed);
  bool IsInScope(std::u16string_view text) const;

 private:
  HRESULT filter_children(const xml::Node& node, const Location& at);
  HRESULT filter_element(const xml::Node& element, const Location& parent, int32_t* removed);

  int32_t mode_ = 0;  // 3 page, 2 document
  Bstr job_marker_;
  Bstr document_marker_;
};
