/*
 * Merges a delta print ticket into a base ticket, both held as XML. The walk goes down the delta
 * and extends a location in the base along with it, either as XPath text or as a list of steps
 * looked up in a TicketChildIndex. A leaf or Value is looked up directly; when something has no
 * place, MERGE_S_NOT_FOUND travels up until an ancestor can be placed, and that ancestor is then
 * copied whole. The index lives as long as the StepScope in MergeFrom, and changes to the base
 * have to go through CopyElement and remove, or it goes stale.
 */
#include "ticket_element_merge.h"

#include <vector>

#include "com_helpers.h"
#include "element_names.h"
#include "ticket_child_index.h"
#include "xd_exception.h"
#include "xpath_builder.h"

namespace {

using xd_namespaces::kPrintSchemaFramework;

// Also passed on as a C string through data(), which works because the view covers a whole
// literal.
constexpr std::u16string_view kRootLocalName = u"PrintTicket";

std::u16string concat(std::u16string_view a, std::u16string_view b) {
  std::u16string out(a);
  out += b;
  return out;
}

// Each element kind with its local name.
constexpr struct {
  PrintSchemaElementKind kind;
  // A pointer to member rather than the name itself: the table can be constexpr while the BSTR is
  // read from element_names() at each use.
  BSTR ElementNameStatics::*name;
} kElementKinds[] = {
    {kElementFeature, &ElementNameStatics::feature},
    {kElementParameterInit, &ElementNameStatics::parameter_init},
    {kElementProperty, &ElementNameStatics::property},
    {kElementOption, &ElementNameStatics::option},
    {kElementValue, &ElementNameStatics::value},
    {kElementScoredProperty, &ElementNameStatics::scored_property},
    {kElementParameterRef, &ElementNameStatics::parameter_ref},
};

// The local name that copies of an element of this kind get.
BSTR local_name_of(PrintSchemaElementKind kind) {
  for (const auto& k : kElementKinds)
    if (k.kind == kind) return element_names().*k.name;
  // Reached for kElementOther, which CopyElement rules out before it asks.
  return nullptr;
}

// "//" + prefix + local name: a step to any element of that name.
std::u16string descendant_step(std::u16string_view prefix, BSTR local_name) {
  return concat(concat(u"//", prefix), bstr_view(local_name));
}

}  // namespace

// Compares the local name exactly and ignores the namespace, so a caller that cares about the
// namespace must test it itself, as the child index does.
PrintSchemaElementKind GetPrintSchemaElementKind(std::u16string_view local_name) {
  for (const auto& k : kElementKinds)
    if (bstr_view(element_names().*k.name) == local_name) return k.kind;
  return kElementOther;
}

// Looks at the document's direct children and takes the first whose name has a prefixed
// PrintTicket. The root is cleared first, so it stays empty on failure.
HRESULT FindTicketRoot(const xml::Document& doc, xml::Node* root) {
  if (!root) return E_POINTER;
  *root = xml::Node();
  if (!doc) return E_POINTER;
  return xd_guard([&] {
    for (const xml::Node& child : doc.childNodes()) {
      const std::u16string name = child.nodeName();
      // These two prefixes end the search with a failure instead of moving on to the next child.
      if (name.find(u"zq:PrintTicket") != std::u16string::npos) return E_FAIL;
      if (name.find(u"zqdm:PrintTicket") != std::u16string::npos) return E_FAIL;
      // Searching from position 1 demands a prefix of at least one character: "psf:PrintTicket"
      // matches at 3, while a bare "PrintTicket" has no colon and is passed over.
      if (name.find(u":PrintTicket", 1) != std::u16string::npos) {
        *root = child;
        return S_OK;
      }
    }
    return E_FAIL;
  });
}

CXDMergeTicketDoc::CXDMergeTicketDoc(const xml::Document& doc)
    : CXDPrintSchemaDoc(kRootLocalName.data(), doc, PrintSchemaUse::Filter) {
  // The prefix view includes its colon, so names are formed by plain joining: "psf:" and Option
  // give "//psf:Option".
  const std::u16string_view p = psf_.view();
  option_step_ = bstr_or_throw(descendant_step(p, element_names().option));
  parameter_ref_step_ = bstr_or_throw(descendant_step(p, element_names().parameter_ref));
  value_step_ = bstr_or_throw(descendant_step(p, element_names().value));
  // Left open after the quote; AppendPathStep adds the name and the closing quote and bracket.
  scored_property_head_ =
      bstr_or_throw(concat(descendant_step(p, element_names().scored_property), u"[@name=\""));
  name_attribute_ = bstr_or_throw(u"name");
}

// A ticket without the root element is an error here, so S_FALSE, which a select returns for no
// match, becomes E_FAIL.
HRESULT CXDMergeTicketDoc::GetTicketRoot(xml::Node* root) {
  if (!root) return E_POINTER;
  return xd_guard([&] {
    const std::u16string path = concat(psf_.view(), kRootLocalName);
    const HRESULT hr = SelectSingleNode(path.c_str(), root);
    return hr == S_FALSE ? E_FAIL : hr;
  });
}

void CXDMergeTicketDoc::append_literal_step(std::u16string_view element_step,
                                            std::u16string_view name, CXDString& path) {
  std::u16string step(element_step);
  step += u"[@name=";
  step += XPathLiteral(name);
  step += u']';
  path.Append(step.c_str());
}

// Builds the step in a local string and joins it to path at the end, so a failure leaves path
// unchanged. The kind decides how the name is used, and whether it may be missing.
HRESULT CXDMergeTicketDoc::AppendPathStep(const WCHAR* name, PrintSchemaElementKind kind,
                                          CXDString& path) {
  return xd_guard([&] {
    const std::u16string_view n = name ? std::u16string_view(name) : std::u16string_view();
    // Splits at the first colon and keeps it with the prefix: "psk:PageMediaSize" gives "psk:" and
    // "PageMediaSize".
    const size_t colon = n.find(u':');
    const std::u16string_view prefix =
        colon == std::u16string_view::npos ? std::u16string_view() : n.substr(0, colon + 1);
    const std::u16string_view local = n.substr(prefix.size());
    // A name holding a double quote cannot go between double quotes: such a
    // step is written with a literal the name cannot end.
    const bool literal = n.find(u'"') != std::u16string_view::npos;

    CXDString step;
    step.Assign(u"");
    // A name that is just a prefix, such as "psk:", counts as no name.
    if (!local.empty()) {
      switch (kind) {
        case kElementFeature:
        case kElementParameterInit:
        case kElementProperty: {
          // The builder writes the name as a literal the name cannot end.
          CXDXPathBuilder builder(psf_.get());
          // The builder takes C strings, and a view into the middle of a name does not end with a
          // null, hence the copies.
          const std::u16string prefix_text(prefix), local_text(local);
          HRESULT hr;
          if (kind == kElementFeature)
            hr = builder.AddFeature(prefix_text.c_str(), local_text.c_str());
          else if (kind == kElementParameterInit)
            hr = builder.AddParameterInit(prefix_text.c_str(), local_text.c_str());
          else
            hr = builder.AddProperty(prefix_text.c_str(), local_text.c_str());
          if (FAILED(hr)) return hr;
          Bstr built;
          hr = builder.GetPath(built.put());
          if (FAILED(hr)) return hr;
          step.Assign(built.get() ? built.get() : u"");
          break;
        }
        case kElementOption:
        case kElementParameterRef: {
          // From here on the predicate compares the whole name with its prefix, not the two parts.
          const Bstr& head = kind == kElementOption ? option_step_ : parameter_ref_step_;
          if (literal) {
            append_literal_step(head.view(), n, step);
          } else {
            step.Assign(head.get());
            step.Append(u"[@");
            step.Append(name_attribute_.get());
            step.Append(u"=\"");
            step.Append(std::u16string(n).c_str());
            step.Append(u"\"]");
          }
          break;
        }
        case kElementScoredProperty:
          if (literal) {
            append_literal_step(descendant_step(psf_.view(), element_names().scored_property),
                                n, step);
          } else {
            step.Assign(scored_property_head_.get());
            step.Append(std::u16string(n).c_str());
            step.Append(u"\"]");
          }
          break;
        // A Value is found by its place alone, so a name passed for it is ignored.
        case kElementValue:
          step.Assign(value_step_.get());
          break;
        default:
          return E_INVALIDARG;
      }
    } else {
      // An unnamed step is allowed for these three kinds, where it stands for the first such
      // child; other kinds need a name to be told apart.
      switch (kind) {
        case kElementOption:
          step.Assign(option_step_.get());
          break;
        case kElementValue:
          step.Assign(value_step_.get());
          break;
        case kElementParameterRef:
          step.Assign(parameter_ref_step_.get());
          break;
        default:
          return E_INVALIDARG;
      }
    }

    const std::u16string_view s(step.get());
    // The first step keeps its "//" and so matches at any depth.
    if (path.GetLength() == 0) {
      path.Assign(step.get());
    } else if (s.starts_with(u"//")) {
      // Drops one slash, so that a later step selects direct children: "/psf:PrintTicket" and
      // "//psf:Option" give "/psf:PrintTicket/psf:Option".
      path.Append(step.get() + 1);
    } else if (s.starts_with(u"/")) {
      path.Append(step.get());
    }
    return S_OK;
  });
}

// Turns a select's result into the merge's codes. MERGE_S_NOT_FOUND is a success code that FAILED
// does not catch, so callers must test for it separately. A null out asks just whether the node
// exists.
HRESULT CXDMergeTicketDoc::FindNode(const WCHAR* path, xml::Node* out) {
  xml::Node found;
  const HRESULT hr = SelectSingleNode(path, &found);
  if (FAILED(hr)) return hr;
  if (hr != S_OK) return MERGE_S_NOT_FOUND;
  if (out) *out = found;
  return MERGE_S_FOUND;
}

// S_FALSE means that the attribute is absent; an empty attribute still counts as a name and gives
// S_OK.
HRESULT CXDMergeTicketDoc::GetNameAttribute(const xml::Node& node,
                                            std::optional<std::u16string>* name) {
  if (!node || !name) return E_POINTER;
  return xd_guard([&] {
    *name = node.getAttribute(name_attribute_.view());
    return name->has_value() ? S_OK : S_FALSE;
  });
}

HRESULT CXDMergeTicketDoc::GetValueTextAndType(const xml::Node& node, std::u16string* text,
                                               std::optional<std::u16string>* type) {
  if (!node || !text || !type) return E_POINTER;
  return xd_guard([&] {
    *text = node.text();
    *type = node.getAttribute(concat(xsi_.view(), u"type"));
    return S_OK;
  });
}

// Compares text and type character by character: "1" and "1.0" differ, and so do a Value with a
// type and one without. Two Values that both lack a type match if their text does.
HRESULT CXDMergeTicketDoc::CompareValues(const xml::Node& base, const xml::Node& delta,
                                         PrintSchemaElementKind kind) {
  if (kind != kElementValue) return E_INVALIDARG;
  std::u16string base_text, delta_text;
  std::optional<std::u16string> base_type, delta_type;
  HRESULT hr = GetValueTextAndType(base, &base_text, &base_type);
  if (FAILED(hr)) return hr;
  hr = GetValueTextAndType(delta, &delta_text, &delta_type);
  if (FAILED(hr)) return hr;
  return base_text == delta_text && base_type == delta_type ? MERGE_S_SAME : MERGE_S_DIFFERENT;
}

// Rebuilds source under target_parent as a new element instead of moving the node, so the delta
// stays whole. An element of no known kind is skipped with everything below it, and that counts as
// success.
HRESULT CXDMergeTicketDoc::CopyElement(const xml::Node& source, const xml::Node& target_parent) {
  if (!source || !target_parent) return E_POINTER;
  return xd_guard([&] {
    const PrintSchemaElementKind kind = GetPrintSchemaElementKind(source.baseName());
    if (kind == kElementOther) return S_OK;
    // Takes the base document's own framework prefix, which may differ from the one the delta
    // uses.
    const std::u16string qualified = concat(psf_.view(), bstr_view(local_name_of(kind)));
    xml::Node copy;
    HRESULT hr = CreateElement(qualified.c_str(), kPrintSchemaFramework, &copy);
    if (FAILED(hr)) return hr;

    // A single attribute that does not copy is left out; the element still
    // goes in with the rest.
    const xml::NamedNodeMap attributes = source.attributes();
    const long count = attributes.length();
    for (long i = 0; i < count; ++i) {
      const xml::Node attribute = attributes.item(i);
      const std::u16string name = attribute.nodeName();
      const std::u16string value = attribute.text();
      const std::u16string uri = attribute.namespaceURI();
      // Namespace declarations have a namespace URI of their own, so they are told apart by name
      // and set as plain attributes.
      const bool declaration = name == u"xmlns" || name.starts_with(u"xmlns:");
      // A prefixed attribute keeps the namespace it had in the source, so
      // the copy's text declares its prefix even where the declaration
      // stayed behind on an ancestor that is not copied (xsi:type of a
      // Value under a Feature that the base already had).
      if (!declaration && !uri.empty())
        (void)SetAttribute(copy, name.c_str(), uri.c_str(), value.c_str());
      else
        (void)copy.setAttribute(name, value);
    }

    // Text is copied for a Value alone; for other kinds it would also contain the text of
    // everything nested inside.
    if (kind == kElementValue) {
      const std::u16string text = source.text();
      if (!text.empty()) (void)copy.put_text(text);  // like a single attribute
    }
    (void)CopyChildElements(source, copy);  // what could be copied goes in
    // Appended after its children were copied, so the base receives a finished subtree. The
    // temporary handle is there because target_parent is const.
    auto appended = xml::Node(target_parent).appendChild(copy);
    if (!appended) return appended.error().code;
    // Nested copies are reported too, but the index does not know their new parents yet and
    // ignores them; it learns those children when it first looks inside.
    if (index_) index_->appended(target_parent, *appended);
    return S_OK;
  });
}

HRESULT CXDMergeTicketDoc::CopyChildElements(const xml::Node& source, const xml::Node& target) {
  if (!source || !target) return E_POINTER;
  return xd_guard([&] {
    HRESULT hr = S_OK;
    // A child that fails does not stop the ones after it; the result is the last child's, or S_OK
    // when there are none.
    for (const xml::Node& child : source.childNodes()) hr = CopyElement(child, target);
    return hr;
  });
}

// Defined here, where TicketChildIndex is complete, as the owning pointer needs that to delete it.
CXDMergeTicketDoc::~CXDMergeTicketDoc() = default;

// Switches the document to lookups by steps for the life of the scope. A scope opened while an
// index already exists falls back to text and leaves that index alone.
CXDMergeTicketDoc::StepScope::StepScope(CXDMergeTicketDoc& doc, std::u16string root_path) : doc_(doc) {
  // Without a framework prefix the steps have no element names to match, as
  // their text has none: such a merge keeps to the text.
  if (doc.psf_.view().empty() || doc.index_) {
    root_.text = std::move(root_path);
    return;
  }
  doc.index_ = std::make_unique<TicketChildIndex>();
  doc.root_path_ = std::move(root_path);
  // Marks the root as not looked up yet; find does that on first use.
  doc.root_found_.reset();
  doc.root_ = xml::Node();
  root_.by_steps = true;
}

CXDMergeTicketDoc::StepScope::~StepScope() {
  // Just the scope that created the index may drop it; a text scope has nothing to undo.
  if (!root_.by_steps) return;
  doc_.index_.reset();
  doc_.root_ = xml::Node();
}

CXDMergeTicketDoc::Location CXDMergeTicketDoc::text_location(const WCHAR* path) {
  Location at;
  at.text = path;
  return at;
}

// Makes the location of a child step below parent, in the same form as parent. AppendPathStep and
// the switch below must accept the same kinds and names, or a merge would depend on which form it
// runs in.
HRESULT CXDMergeTicketDoc::extend(const Location& parent, const WCHAR* name, PrintSchemaElementKind kind,
                                  Location* out) {
  if (!parent.by_steps) {
    CXDString path;
    path.Assign(parent.text.c_str());
    const HRESULT hr = AppendPathStep(name, kind, path);
    if (FAILED(hr)) return hr;
    *out = Location{};
    out->text = path.get();
    return S_OK;
  }
  // The steps AppendPathStep would write, as steps: a name's local part
  // decides whether the step has a predicate, and the predicate compares
  // the whole name.
  const std::u16string_view n = name ? std::u16string_view(name) : std::u16string_view();
  const size_t colon = n.find(u':');
  // "psk:" has no local part, so it gives an Option step without a predicate and E_INVALIDARG for
  // a Feature.
  const bool has_local = !(colon == std::u16string_view::npos ? n : n.substr(colon + 1)).empty();
  TicketPathStep step;
  step.kind = kind;
  switch (kind) {
    case kElementFeature:
    case kElementParameterInit:
    case kElementProperty:
    case kElementScoredProperty:
      if (!has_local) return E_INVALIDARG;
      step.name = std::u16string(n);
      break;
    case kElementOption:
    case kElementParameterRef:
      if (has_local) step.name = std::u16string(n);
      break;
    // No name is stored even if one was passed, just as in the text form.
    case kElementValue:
      break;
    default:
      return E_INVALIDARG;
  }
  *out = parent;
  // Added to a copy, so the parent location can be used again for the next sibling.
  out->steps.push_back(std::move(step));
  return S_OK;
}

HRESULT CXDMergeTicketDoc::find(const Location& at, xml::Node* out) {
  if (!at.by_steps) return FindNode(at.text.c_str(), out);
  // The root's path is evaluated as FindNode would at the first lookup,
  // failing the same way when the path's prefix is unbound.
  if (!root_found_) root_found_ = SelectSingleNode(root_path_.c_str(), &root_);
  if (FAILED(*root_found_)) return *root_found_;
  if (*root_found_ != S_OK) return MERGE_S_NOT_FOUND;
  // A location by steps exists only while its scope does, so index_ is set here.
  xml::Node found = index_->find(root_, at.steps);
  if (!found) return MERGE_S_NOT_FOUND;
  if (out) *out = found;
  return MERGE_S_FOUND;
}

HRESULT CXDMergeTicketDoc::remove(const xml::Node& node) {
  // The parent must be read first, since a removed node no longer has one and the index needs it
  // to find the right lists.
  const xml::Node parent = node ? node.parentNode() : xml::Node();
  const HRESULT hr = RemoveNode(node);
  if (SUCCEEDED(hr) && index_ && parent) index_->removed(parent, node);
  return hr;
}

HRESULT CXDMergeTicketDoc::MergeFrom(const xml::Document& delta) {
  if (!delta) return E_POINTER;
  return xd_guard([&] {
    // Wraps the delta to find its root with the delta's own prefix; the rest of the merge runs on
    // the base document.
    CXDMergeTicketDoc delta_doc(delta);
    xml::Node base_root, delta_root;
    HRESULT hr = GetTicketRoot(&base_root);
    if (FAILED(hr)) return hr;
    hr = delta_doc.GetTicketRoot(&delta_root);
    if (FAILED(hr)) return hr;
    // Must stay alive until merge_children returns, as it owns the index. The path uses the root's
    // name as the base writes it, prefix included.
    const StepScope scope(*this, u"/" + base_root.nodeName());
    bool has_children = false;
    return merge_children(delta_root, scope.root(), &has_children);
  });
}

HRESULT CXDMergeTicketDoc::MergeChildElements(const xml::Node& delta, const WCHAR* path,
                                              bool* has_children) {
  if (!delta || !path || !has_children) return E_POINTER;
  // Given a path as text, so the lookups evaluate XPath even when a scope is open.
  return xd_guard([&] { return merge_children(delta, text_location(path), has_children); });
}

HRESULT CXDMergeTicketDoc::MergeElement(const xml::Node& delta, const WCHAR* parent_path) {
  if (!delta) return S_OK;
  if (!parent_path) return E_POINTER;
  return xd_guard([&] { return merge_element(delta, text_location(parent_path)); });
}

// Merges the children of delta one after the other below at. has_children is reported separately
// because the result alone does not tell a leaf from an element whose children all merged.
HRESULT CXDMergeTicketDoc::merge_children(const xml::Node& delta, const Location& at, bool* has_children) {
  *has_children = delta.hasChildNodes();
  if (!*has_children) return S_OK;
  // The delta is never changed by the walk; the list is taken once.
  std::vector<xml::Node> children;
  for (const xml::Node& child : delta.childNodes()) children.push_back(child);
  HRESULT r = S_OK;
  for (const xml::Node& child : children) {
    r = merge_element(child, at);
    // Leaves the remaining siblings unvisited on MERGE_S_NOT_FOUND: the caller then places the
    // whole delta element, which brings them along.
    if (FAILED(r) || r == MERGE_S_NOT_FOUND) return r;
  }
  return r;
}

// Merges children first and then decides about the element itself. If the base lacks Feature F,
// its leaf Option finds neither itself nor F and returns MERGE_S_NOT_FOUND; back in the call for
// F, F's parent is found and F is copied with its Option inside.
HRESULT CXDMergeTicketDoc::merge_element(const xml::Node& delta, const Location& parent) {
  if (!delta) return S_OK;
  const PrintSchemaElementKind kind = GetPrintSchemaElementKind(delta.baseName());
  if (kind == kElementOther) return S_OK;

  std::optional<std::u16string> name;
  if (kind != kElementValue) (void)GetNameAttribute(delta, &name);  // absent: no name
  Location path;
  HRESULT r = extend(parent, name ? name->c_str() : nullptr, kind, &path);
  if (FAILED(r)) return r;

  bool has_children = false;
  r = merge_children(delta, path, &has_children);
  if (FAILED(r)) return r;

  // A Value has its text as a child node, so has_children is true for it although nothing below it
  // can be merged; it is looked up like a leaf.
  if (!has_children || kind == kElementValue) {
    xml::Node found;
    r = find(path, &found);
    if (FAILED(r)) return r;
    // A named leaf that is found needs no change, while a Value that is found may still hold
    // different content.
    if (r == MERGE_S_FOUND && kind == kElementValue) {
      r = CompareValues(found, delta, kind);
      if (FAILED(r)) return r;
      if (r == MERGE_S_DIFFERENT) {
        // Read before the removal, which would cut the link to the parent.
        const xml::Node found_parent = found.parentNode();
        if (found_parent) {
          (void)remove(found);  // the delta's Value goes in regardless
          r = CopyElement(delta, found_parent);
        }
      }
    }
  }
  // Comes from the children's walk or from the lookup just above; both mean that delta itself must
  // be placed.
  if (r == MERGE_S_NOT_FOUND) {
    // Only an element with content can be in the base and still be
    // unplaceable; a leaf or a Value was just looked up itself.
    const bool look_up_self = has_children && kind != kElementValue;
    r = place_unplaced(delta, kind, parent, look_up_self ? &path : nullptr);
  }
  return r;
}

// delta, or something inside it, has no place in the base.
HRESULT CXDMergeTicketDoc::place_unplaced(const xml::Node& delta, PrintSchemaElementKind kind,
                                          const Location& parent_at, const Location* own_at) {
  xml::Node parent;
  HRESULT hr;
  // The base has the element itself but not its content: the delta's copy
  // takes its place rather than going in beside it, so that the base never
  // holds two Features (or Options...) of one name.
  if (own_at) {
    // This happens when the base has a Feature without an Option: the delta's Option finds none to
    // replace, and the whole Feature is then exchanged.
    xml::Node own;
    hr = find(*own_at, &own);
    if (FAILED(hr)) return hr;
    // The parent is fetched within the test because the copy needs it after own is gone.
    if (hr == MERGE_S_FOUND && (parent = own.parentNode())) {
      (void)remove(own);
      return CopyElement(delta, parent);
    }
  }
  hr = find(parent_at, &parent);
  // Passes on both a failure and MERGE_S_NOT_FOUND; the latter makes the caller place the
  // enclosing element.
  if (hr != MERGE_S_FOUND) return hr;
  // For these kinds the new element takes the place of the first one present: if the base Feature
  // holds Option P and the delta brings Option O, P is removed and O is added. Other kinds go in
  // beside what is there.
  if (kind == kElementOption || kind == kElementParameterRef) {
    Location first_at;
    // A null name gives the unnamed step, which selects the first element of this kind.
    hr = extend(parent_at, nullptr, kind, &first_at);
    if (FAILED(hr)) return hr;
    xml::Node first;
    hr = find(first_at, &first);
    if (hr != MERGE_S_FOUND) return hr;
    (void)remove(first);  // the copy is made even when this fails
  }
  return CopyElement(delta, parent);
}
