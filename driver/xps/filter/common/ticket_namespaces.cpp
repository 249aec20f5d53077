#include "ticket_namespaces.h"

#include <algorithm>
#include <optional>

#include "ticket_element_merge.h"
#include "xd_exception.h"

namespace {

using xd_namespaces::kCorvid;
using xd_namespaces::kDevmode;
using xd_namespaces::kPrintSchemaFramework;

constexpr std::u16string_view kXmlnsColon = u"xmlns:";
constexpr int32_t kLastGeneratedPrefix = 0xFFFE;

// "xmlns:ns" + four upper-case hexadecimal digits.
std::u16string generated_name(int32_t k) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string name = u"xmlns:ns";
  for (int shift = 12; shift >= 0; shift -= 4) name += kDigits[(k >> shift) & 0xF];
  return name;
}

// The number k of a generated declaration name, or -1 for any other name.
int32_t generated_number(std::u16string_view name) {
  constexpr std::u16string_view kHead = u"xmlns:ns";
  if (name.size() != kHead.size() + 4 || !name.starts_with(kHead)) return -1;
  int32_t k = 0;
  for (char16_t c : name.substr(kHead.size())) {
    const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (d < 0) return -1;
    k = k * 16 + d;
  }
  return k <= kLastGeneratedPrefix ? k : -1;
}

// The renames of a list by old prefix: an old prefix ends with its only
// colon, so a text begins with it exactly when its own first colon ends it.
// The first rename of a prefix wins, as in the list.
class PrefixRenamer {
 public:
  explicit PrefixRenamer(const PrefixRenames& renames) {
    for (const auto& [old_prefix, new_prefix] : renames) map_.emplace(old_prefix, new_prefix);
  }
  // text with its leading prefix renamed, when it begins with one of the
  // old prefixes. A prefix inside a name ("psk:" holding "k:") is not a
  // prefix.
  std::optional<std::u16string> rename_leading(std::u16string_view text) const {
    const size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos) return std::nullopt;
    auto it = map_.find(std::u16string(text.substr(0, colon + 1)));
    if (it == map_.end()) return std::nullopt;
    std::u16string renamed = it->second;
    renamed += text.substr(colon + 1);
    return renamed;
  }

 private:
  std::unordered_map<std::u16string, std::u16string> map_;
};

HRESULT rename_children(const xml::Node& node, const PrefixRenamer& renamer);
HRESULT rename_element(const xml::Node& element, const PrefixRenamer& renamer);

struct AttributeCopy {
  std::u16string name;
  std::u16string local_name;
  std::u16string value;
};

}  // namespace

HRESULT CXDNamespaceTable::Collect(const xml::Node& root) {
  Clear();
  if (!root) return E_POINTER;
  return xd_guard([&] {
    const xml::NamedNodeMap attributes = root.attributes();
    const long count = attributes.length();
    for (long i = 0; i < count; ++i) {
      const xml::Node attribute = attributes.item(i);
      const HRESULT hr = Add(attribute.nodeName(), attribute.text());
      if (hr == E_OUTOFMEMORY) return hr;  // anything else: not a declaration, skipped
    }
    return S_OK;
  });
}

HRESULT CXDNamespaceTable::Add(std::u16string_view name, std::u16string_view uri) {
  if (!name.starts_with(kXmlnsColon)) return E_FAIL;
  return xd_guard([&] {
    const auto index = static_cast<int32_t>(entries_.size());
    entries_.push_back(Entry{std::u16string(name), std::u16string(uri)});
    by_name_[entries_.back().name].push_back(index);  // indexes only grow: the list stays in order
    first_by_uri_.emplace(entries_.back().uri, index);
    return S_OK;
  });
}

void CXDNamespaceTable::Clear() {
  entries_.clear();
  by_name_.clear();
  first_by_uri_.clear();
  generated_floor_ = 0;
}

HRESULT CXDNamespaceTable::Find(std::u16string_view name, int32_t* index) const {
  auto it = by_name_.find(std::u16string(name));
  if (it == by_name_.end() || it->second.empty()) return MERGE_S_NOT_FOUND;
  if (index) *index = it->second.front();
  return MERGE_S_FOUND;
}

HRESULT CXDNamespaceTable::FindValue(std::u16string_view uri, int32_t* index) const {
  auto it = first_by_uri_.find(std::u16string(uri));
  if (it == first_by_uri_.end()) return MERGE_S_NOT_FOUND;
  if (index) *index = it->second;
  return MERGE_S_FOUND;
}

int32_t CXDNamespaceTable::GeneratedFloor() const {
  while (generated_floor_ <= kLastGeneratedPrefix && Find(generated_name(generated_floor_), nullptr) == MERGE_S_FOUND)
    ++generated_floor_;
  return generated_floor_;
}

HRESULT CXDNamespaceTable::GetAt(int32_t index, std::u16string* name, std::u16string* uri) const {
  if (index < 0 || index >= count()) return E_INVALIDARG;
  return xd_guard([&] {
    if (name) *name = entries_[static_cast<size_t>(index)].name;
    if (uri) *uri = entries_[static_cast<size_t>(index)].uri;
    return S_OK;
  });
}

void CXDNamespaceTable::Rename(int32_t index, std::u16string name) {
  if (index < 0 || index >= count()) return;
  Entry& e = entries_[static_cast<size_t>(index)];
  auto& old_list = by_name_[e.name];
  old_list.erase(std::find(old_list.begin(), old_list.end(), index));
  if (old_list.empty()) by_name_.erase(e.name);
  // A generated name given up lets the search for a free one start lower.
  if (const int32_t k = generated_number(e.name); k >= 0 && k < generated_floor_) generated_floor_ = k;
  e.name = std::move(name);
  auto& new_list = by_name_[e.name];
  new_list.insert(std::lower_bound(new_list.begin(), new_list.end(), index), index);
}

HRESULT CXDNamespaceRenameList::Add(std::u16string_view old_name, std::u16string_view new_name,
                                    std::u16string_view uri) {
  return xd_guard([&] {
    entries_.push_back(
        Entry{std::u16string(old_name), std::u16string(new_name), std::u16string(uri)});
    return S_OK;
  });
}

HRESULT CXDNamespaceRenameList::GetAt(int32_t index, std::u16string* old_name,
                                      std::u16string* new_name, std::u16string* uri) const {
  if (index < 0 || index >= count()) return E_INVALIDARG;
  return xd_guard([&] {
    const Entry& e = entries_[static_cast<size_t>(index)];
    if (old_name) *old_name = e.old_name;
    if (new_name) *new_name = e.new_name;
    if (uri) *uri = e.uri;
    return S_OK;
  });
}

HRESULT PrefixFromDeclaration(std::u16string_view declaration, std::u16string* prefix) {
  if (!prefix) return E_POINTER;
  if (!declaration.starts_with(kXmlnsColon)) return E_FAIL;
  return xd_guard([&] {
    *prefix = declaration.substr(kXmlnsColon.size());
    *prefix += u':';
    return S_OK;
  });
}

HRESULT MakeUniquePrefix(CXDNamespaceTable& source, int32_t index, const CXDNamespaceTable& target,
                         std::u16string* new_name) {
  if (!new_name) return E_POINTER;
  if (index < 0 || index >= source.count()) return E_INVALIDARG;
  return xd_guard([&] {
    // Every generated name below either floor is taken: the search starts
    // there, so that thousands of renames do not each walk the taken ones.
    for (int32_t k = std::max(source.GeneratedFloor(), target.GeneratedFloor()); k <= kLastGeneratedPrefix; ++k) {
      std::u16string candidate = generated_name(k);
      if (source.Find(candidate, nullptr) == MERGE_S_FOUND || target.Find(candidate, nullptr) == MERGE_S_FOUND)
        continue;
      source.Rename(index, candidate);
      *new_name = std::move(candidate);
      return S_OK;
    }
    // Recording a rename without a new name would leave the delta's names
    // pointing at nothing.
    return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
  });
}

HRESULT ReconcileNamespaces(const CXDNamespaceTable& target, CXDNamespaceTable& source,
                            CXDNamespaceRenameList* renames) {
  if (!renames) return E_POINTER;
  return xd_guard([&] {
    for (int32_t i = 0; i < source.count(); ++i) {
      const std::u16string name = source.entries()[static_cast<size_t>(i)].name;
      const std::u16string uri = source.entries()[static_cast<size_t>(i)].uri;
      int32_t j = 0;
      const bool same_namespace = target.FindValue(uri, &j) == MERGE_S_FOUND;
      if (uri == kPrintSchemaFramework) {
        // The framework namespace keeps its prefix: copies are made in the
        // base's framework prefix anyway. Only when the target uses that name
        // for another namespace must it move, or a rename into that name
        // would take the delta's framework declaration away.
        if (target.Find(name, &j) != MERGE_S_FOUND ||
            target.entries()[static_cast<size_t>(j)].uri == uri)
          continue;
      } else if (same_namespace) {
        const std::u16string& target_name = target.entries()[static_cast<size_t>(j)].name;
        if (target_name != name) {
          const HRESULT hr = renames->Add(name, target_name, uri);
          if (FAILED(hr)) return hr;
        }
        continue;
      } else if (target.Find(name, nullptr) != MERGE_S_FOUND) {
        continue;  // a namespace the target lacks, under a name it does not use
      }
      std::u16string generated;
      HRESULT hr = MakeUniquePrefix(source, i, target, &generated);
      if (FAILED(hr)) return hr;
      hr = renames->Add(name, generated, uri);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT ReservePrivatePrefixes(const xml::Node& root, CXDNamespaceTable& table) {
  if (!root) return E_POINTER;
  return xd_guard([&] {
    CXDNamespaceTable wanted;
    HRESULT hr = S_OK;
    if (table.FindValue(kCorvid, nullptr) != MERGE_S_FOUND) hr = wanted.Add(u"xmlns:zq", kCorvid);
    if (FAILED(hr)) return hr;
    if (table.FindValue(kDevmode, nullptr) != MERGE_S_FOUND)
      hr = wanted.Add(u"xmlns:zqdm", kDevmode);
    if (FAILED(hr)) return hr;
    if (wanted.count() == 0) return S_OK;

    // wanted only holds namespaces the table lacks, so the renames are the
    // clashes of names alone.
    CXDNamespaceRenameList renames;
    hr = ReconcileNamespaces(wanted, table, &renames);
    if (FAILED(hr)) return hr;
    hr = ApplyNamespaceRenames(root, renames);
    if (FAILED(hr)) return hr;
    return table.Collect(root);
  });
}

HRESULT ApplyNamespaceRenames(const xml::Node& root, const CXDNamespaceRenameList& renames) {
  if (!root) return E_POINTER;
  if (renames.count() == 0) return S_OK;
  return xd_guard([&] {
    xml::Node element = root;
    // All renames at once: one rename's new name may be another's old name
    // (a -> b while b -> ns0000), and applied one after the other the second
    // would move what the first had just moved.
    for (const auto& r : renames.entries()) {
      const HRESULT hr = code_of(element.removeAttribute(r.old_name));
      if (FAILED(hr)) return hr;
    }
    PrefixRenames prefixes;
    for (const auto& r : renames.entries()) {
      HRESULT hr = code_of(element.setAttribute(r.new_name, r.uri));
      if (FAILED(hr)) return hr;
      std::u16string old_prefix, new_prefix;
      hr = PrefixFromDeclaration(r.old_name, &old_prefix);
      if (FAILED(hr)) return hr;
      hr = PrefixFromDeclaration(r.new_name, &new_prefix);
      if (FAILED(hr)) return hr;
      prefixes.emplace_back(std::move(old_prefix), std::move(new_prefix));
    }
    return RenameChildPrefixes(root, prefixes);
  });
}

HRESULT RenameChildPrefixes(const xml::Node& node, const PrefixRenames& renames) {
  if (!node) return E_POINTER;
  return xd_guard([&] { return rename_children(node, PrefixRenamer(renames)); });
}

HRESULT RenameElementPrefixes(const xml::Node& element, const PrefixRenames& renames) {
  if (!element) return E_POINTER;
  return xd_guard([&] { return rename_element(element, PrefixRenamer(renames)); });
}

namespace {

HRESULT rename_children(const xml::Node& node, const PrefixRenamer& renamer) {
  for (const xml::Node& child : node.childNodes()) {
    const HRESULT hr = rename_element(child, renamer);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT rename_element(const xml::Node& element, const PrefixRenamer& renamer) {
  const PrintSchemaElementKind kind = GetPrintSchemaElementKind(element.baseName());
  if (kind == kElementOther) return S_OK;  // nor its subtree
  HRESULT hr = rename_children(element, renamer);
  if (FAILED(hr)) return hr;

  // Taken first: a renamed attribute goes to the end of the live map and
  // must not be met (and renamed) a second time.
  std::vector<AttributeCopy> attributes;
  {
    const xml::NamedNodeMap map = element.attributes();
    for (long i = 0, n = map.length(); i < n; ++i) {
      const xml::Node a = map.item(i);
      attributes.push_back({a.nodeName(), a.baseName(), a.text()});
    }
  }

  xml::Node target = element;
  for (const AttributeCopy& a : attributes) {
    if (kind == kElementValue && a.local_name == u"type") {
      if (a.value.find(u"QName") != std::u16string::npos) {
        if (auto text = renamer.rename_leading(element.text())) {
          hr = code_of(target.put_text(*text));
          if (FAILED(hr)) return hr;
        }
      }
      const std::u16string value = renamer.rename_leading(a.value).value_or(a.value);
      if (auto name = renamer.rename_leading(a.name)) {  // an xsi prefix being replaced
        hr = code_of(target.removeAttribute(a.name));
        if (FAILED(hr)) return hr;
        hr = code_of(target.setAttribute(*name, value));
      } else if (value != a.value) {
        hr = code_of(target.setAttribute(a.name, value));
      }
      if (FAILED(hr)) return hr;
    } else if (a.local_name == u"name") {
      if (auto value = renamer.rename_leading(a.value)) {
        hr = code_of(target.setAttribute(a.name, *value));
        if (FAILED(hr)) return hr;
      }
    }
  }
  return S_OK;
}

}  // namespace

HRESULT DeclareRewrittenNamespaces(const xml::Node& base_root,
                                   const CXDNamespaceRenameList& renames) {
  if (!base_root) return E_POINTER;
  return xd_guard([&] {
    xml::Node root = base_root;
    for (const auto& r : renames.entries()) {
      // The base has its framework prefix; a delta's framework declaration
      // moved aside only matters in the delta.
      if (r.uri == kPrintSchemaFramework) continue;
      if (root.getAttribute(r.new_name)) continue;
      const HRESULT hr = code_of(root.setAttribute(r.new_name, r.uri));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT DeclareDeltaNamespaces(const xml::Node& base_root, const xml::Node& delta_root) {
  if (!base_root || !delta_root) return E_POINTER;
  return xd_guard([&] {
    CXDNamespaceTable base, delta;
    HRESULT hr = base.Collect(base_root);
    if (FAILED(hr)) return hr;
    hr = delta.Collect(delta_root);
    if (FAILED(hr)) return hr;
    xml::Node root = base_root;
    for (const auto& e : delta.entries()) {
      if (e.uri == kPrintSchemaFramework) continue;
      if (base.FindValue(e.uri, nullptr) == MERGE_S_FOUND) continue;
      if (base.Find(e.name, nullptr) == MERGE_S_FOUND) continue;  // never rebind the base's names
      hr = code_of(root.setAttribute(e.name, e.uri));
      if (FAILED(hr)) return hr;
      hr = base.Add(e.name, e.uri);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT ReconcileTicketNamespaces(const xml::Document& base, const xml::Document& delta) {
  return xd_guard([&] {
    xml::Node base_root, delta_root;
    HRESULT hr = FindTicketRoot(base, &base_root);
    if (FAILED(hr)) return hr;
    hr = FindTicketRoot(delta, &delta_root);
    if (FAILED(hr)) return hr;

    CXDNamespaceTable base_table, delta_table;
    hr = base_table.Collect(base_root);
    if (FAILED(hr)) return hr;
    hr = delta_table.Collect(delta_root);
    if (FAILED(hr)) return hr;
    hr = ReservePrivatePrefixes(base_root, base_table);
    if (FAILED(hr)) return hr;
    hr = ReservePrivatePrefixes(delta_root, delta_table);
    if (FAILED(hr)) return hr;

    CXDNamespaceRenameList renames;
    hr = ReconcileNamespaces(base_table, delta_table, &renames);
    if (FAILED(hr)) return hr;
    hr = ApplyNamespaceRenames(delta_root, renames);
    if (FAILED(hr)) return hr;
    hr = DeclareRewrittenNamespaces(base_root, renames);
    if (FAILED(hr)) return hr;
    return DeclareDeltaNamespaces(base_root, delta_root);
  });
}
