/*
 * Turns a base and a delta ticket into one ticket for a scope: both are parsed, sorted by which
 * root has content, merged inside the base if both have, and then stripped of names that belong to
 * wider scopes. The scope filter is itself a merge document, so it finds elements through the same
 * locations as the merge. Results are handed out or written only after the last step has
 * succeeded, but the input documents may already have changed by then.
 */
#include "ticket_merge.h"

#include <algorithm>
#include <vector>

#include "com_helpers.h"
#include "part_stream_io.h"
#include "ticket_namespaces.h"
#include "xd_exception.h"

namespace {

constexpr int32_t kModeDocument = 2;
constexpr int32_t kModePage = 3;

HRESULT rewind(IStream* stream) {
  LARGE_INTEGER zero{};
  return stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

}  // namespace

HRESULT LoadMergeTicket(IStream* stream, xml::Document* out) {
  if (!stream || !out) return E_POINTER;
  *out = xml::Document();
  return xd_guard([&] {
    xml::Document doc = xml::Document::create();
    HRESULT hr = rewind(stream);
    if (FAILED(hr)) return hr;
    const Status loaded = doc.load(stream);
    if (!loaded) return loaded.error().code;
    *out = doc;
    return S_OK;
  });
}

HRESULT ClassifyTicketContent(const xml::Document& base, const xml::Document& delta,
                              TicketContentClass* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    xml::Node base_root, delta_root;
    HRESULT hr = FindTicketRoot(base, &base_root);
    if (FAILED(hr)) return hr;
    hr = FindTicketRoot(delta, &delta_root);
    if (FAILED(hr)) return hr;
    const bool base_content = base_root.hasChildNodes();
    const bool delta_content = delta_root.hasChildNodes();
    *out = base_content ? (delta_content ? kTicketContentBoth : kTicketContentBaseOnly)
                        : (delta_content ? kTicketContentDeltaOnly : kTicketContentNone);
    return S_OK;
  });
}

HRESULT SaveTicketToStream(const xml::Document& doc, IStream* stream) {
  if (!stream || !doc) return E_POINTER;
  return xd_guard([&] {
    HRESULT hr = rewind(stream);
    if (FAILED(hr)) return hr;
    CXDString text;
    text.Assign(doc.xml().c_str());
    return WriteTextToStream(&text, stream);
  });
}

HRESULT MergePrintTicketStreams(IStream* base, IStream* delta, int32_t scope, IStream* result) {
  return xd_guard([&] {
    xml::Document base_doc, delta_doc;
    // A null stream also ends up as the format error here, because the loader's E_POINTER is
    // replaced like its other failures. A null result stream is noticed only when saving, after
    // the whole merge has run.
    if (FAILED(LoadMergeTicket(base, &base_doc))) return E_PRINTTICKET_FORMAT;
    if (FAILED(LoadMergeTicket(delta, &delta_doc))) return E_DELTA_PRINTTICKET_FORMAT;
    xml::Document merged;
    HRESULT hr = MergeTicketDocuments(base_doc, delta_doc, scope, &merged);
    if (FAILED(hr)) return hr;
    hr = SaveTicketToStream(merged, result);
    return FAILED(hr) ? hr : S_PT_NO_CONFLICT;
  });
}

// The object merged points to must not be base or delta itself: it is emptied before the two are
// tested, so the call would end in E_POINTER.
HRESULT MergeTicketDocuments(const xml::Document& base, const xml::Document& delta, int32_t scope,
                             xml::Document* merged) {
  if (!merged) return E_POINTER;
  *merged = xml::Document();
  if (!base || !delta) return E_POINTER;
  return xd_guard([&] {
    TicketContentClass content = kTicketContentNone;
    HRESULT hr = ClassifyTicketContent(base, delta, &content);
    if (FAILED(hr)) return hr;

    if (content == kTicketContentBoth) {
      // Has to run before the merge document is constructed, because the constructor learns the
      // prefixes from base as it stands then.
      hr = ReconcileTicketNamespaces(base, delta);
      if (FAILED(hr)) return hr;
      CXDMergeTicketDoc merge(base);
      hr = merge.MergeFrom(delta);
      if (FAILED(hr)) return hr;
    }

    // The merge worked in place, so base holds the result whenever both had content. The filter
    // below changes this same document, not a copy.
    const xml::Document& result = content == kTicketContentDeltaOnly ? delta : base;
    if (content != kTicketContentNone) {
      CXDScopeFilter filter(result);
      hr = filter.FilterToScope(scope);
      if (FAILED(hr)) return hr;
    }
    *merged = result;
    return S_PT_NO_CONFLICT;
  });
}

CXDScopeFilter::CXDScopeFilter(const xml::Document& doc)
    : CXDMergeTicketDoc(doc),
      job_marker_(bstr_or_throw(u":Job")),
      document_marker_(bstr_or_throw(u":Document")) {}

// Sets the mode that IsInScope reads. The public filter methods called without a page or document
// scope set here first remove nothing, since mode 0 keeps every name.
HRESULT CXDScopeFilter::FilterToScope(int32_t scope) {
  if (scope == kPrintTicketScopeDocument)
    mode_ = kModeDocument;
  else if (scope == kPrintTicketScopePage)
    mode_ = kModePage;
  else
    return S_OK;
  return xd_guard([&] {
    xml::Node root;
    const HRESULT hr = GetTicketRoot(&root);
    if (FAILED(hr)) return hr;
    // Must outlive the walk: the locations made by steps are resolved through the child index that
    // lives as long as this object.
    const StepScope steps(*this, u"/" + root.nodeName());
    return filter_children(root, steps.root());
  });
}

HRESULT CXDScopeFilter::FilterChildElements(const xml::Node& node, const WCHAR* path) {
  if (!node || !path) return E_POINTER;
  return xd_guard([&] { return filter_children(node, text_location(path)); });
}

HRESULT CXDScopeFilter::FilterElement(const xml::Node& element, const WCHAR* parent_path,
                                      int32_t* removed) {
  if (!element || !parent_path || !removed) return E_POINTER;
  return xd_guard([&] { return filter_element(element, text_location(parent_path), removed); });
}

HRESULT CXDScopeFilter::filter_children(const xml::Node& node, const Location& at) {
  // The list is live: nodes removed below leave it, and the index steps
  // back by as many.
  const xml::NodeList children = node.childNodes();
  long length = children.length();
  HRESULT hr = S_OK;
  for (long i = 0; i < length; ++i) {
    const xml::Node child = children.item(i);
    int32_t removed = 0;
    hr = child ? filter_element(child, at, &removed) : S_OK;
    // With four children and one removed at i = 1, length becomes 3 and i becomes 0, so the loop
    // goes on at 1, where the next sibling now stands. The lower bound of -1 restarts the walk at
    // the first child when more nodes went than were passed.
    if (removed > 0) {
      length = std::max<long>(0, length - removed);
      i = std::max<long>(-1, i - removed);
    }
  }
  return hr;
}

HRESULT CXDScopeFilter::filter_element(const xml::Node& element, const Location& parent, int32_t* removed) {
  const PrintSchemaElementKind kind = GetPrintSchemaElementKind(element.baseName());
  // Nothing below such an element is visited either.
  if (kind == kElementOther) return S_OK;

  // The text of every attribute is tried as a name, not just that of "name"; one that matches no
  // element in the tree is skipped below. An element without attributes is left alone with all its
  // children.
  std::vector<std::u16string> texts;
  const xml::NamedNodeMap attributes = element.attributes();
  for (long i = 0, n = attributes.length(); i < n; ++i) texts.push_back(attributes.item(i).text());

  HRESULT hr = S_OK;
  for (const std::u16string& text : texts) {
    Location path;
    // A step that cannot be built (a name without a local part) leaves
    // this attribute without effect.
    if (FAILED(extend(parent, text.c_str(), kind, &path))) continue;
    xml::Node found;
    hr = find(path, &found);
    if (FAILED(hr)) return hr;
    if (hr != MERGE_S_FOUND) continue;
    if (IsInScope(text)) {
      hr = filter_children(element, path);
      if (FAILED(hr)) return hr;
    } else {
      // Takes out the first match of the path, which need not be element itself when siblings
      // share a name. Going through remove keeps the child index in step with the tree for the
      // lookups that follow.
      hr = remove(found);
      if (FAILED(hr)) return hr;
      ++*removed;
    }
  }
  return hr;
}

// In page mode "psk:JobInputBin" is out of scope, as ":Job" is found at 3, while "psk:PageJob"
// stays because no colon precedes "Job". "psk:DocumentCollate" goes in page mode but stays in
// document mode.
bool CXDScopeFilter::IsInScope(std::u16string_view text) const {
  // A marker at the very first character is no local part of a name.
  const auto holds = [&](const Bstr& marker) {
    return text.find(marker.view(), 1) != std::u16string_view::npos;
  };
  if (mode_ == kModePage) return !holds(job_marker_) && !holds(document_marker_);
  if (mode_ == kModeDocument) return !holds(job_marker_);
  return true;
}
