#include "ticket_namespaces.h"

#include <optional>
#include <unordered_set>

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

// text with its leading prefix renamed, when it begins with one of the old
// prefixes. A prefix inside a name ("psk:" holding "k:") is not a prefix.
std::optional<std::u16string> rename_leading(std::u16string_view text,
                                             const PrefixRenames& renames) {
  for (const auto& [old_prefix, new_prefix] : renames) {
    if (!text.starts_with(old_prefix)) continue;
    std::u16string renamed = new_prefix;
    renamed += text.substr(old_prefix.size());
    return renamed;
  }
  return std::nullopt;
}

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
    entries_.push_back(Entry{std::u16string(name), std::u16string(uri)});
    return S_OK;
  });
}

HRESULT CXDNamespaceTable::Find(std::u16string_view name, int32_t* index) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name != name) continue;
    if (index) *index = static_cast<int32_t>(i);
    return MERGE_S_FOUND;
  }
  return MERGE_S_NOT_FOUND;
}

HRESULT CXDNamespaceTable::FindValue(std::u16string_view uri, int32_t* index) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].uri != uri) continue;
    if (index) *index = static_cast<int32_t>(i);
    return MERGE_S_FOUND;
  }
  return MERGE_S_NOT_FOUND;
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
  if (index >= 0 && index < count()) entries_[static_cast<size_t>(index)].name = std::move(name);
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
    std::unordered_set<std::u16string> taken;
    for (const auto& e : source.entries()) taken.insert(e.name);
    for (const auto& e : target.entries()) taken.insert(e.name);
    for (int32_t k = 0; k <= kLastGeneratedPrefix; ++k) {
      std::u16string candidate = generated_name(k);
      if (taken.contains(candidate)) continue;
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
  return xd_guard([&] {
    for (const xml::Node& child : node.childNodes()) {
      const HRESULT hr = RenameElementPrefixes(child, renames);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT RenameElementPrefixes(const xml::Node& element, const PrefixRenames& renames) {
  if (!element) return E_POINTER;
  return xd_guard([&] {
    const PrintSchemaElementKind kind = GetPrintSchemaElementKind(element.baseName());
    if (kind == kElementOther) return S_OK;  // nor its subtree
    HRESULT hr = RenameChildPrefixes(element, renames);
    if (FAILED(hr)) return hr;

    // Taken first: a renamed attribute goes to the end of the live map and
    // must not be met (and renamed) a second time.
    std::vector<AttributeCopy> attributes;
    for (const xml::Node& a : [&] {
           std::vector<xml::Node> list;
           const xml::NamedNodeMap map = element.attributes();
           for (long i = 0, n = map.length(); i < n; ++i) list.push_back(map.item(i));
           return list;
         }())
      attributes.push_back({a.nodeName(), a.baseName(), a.text()});

    xml::Node target = element;
    for (const AttributeCopy& a : attributes) {
      if (kind == kElementValue && a.local_name == u"type") {
        if (a.value.find(u"QName") != std::u16string::npos) {
          if (auto text = rename_leading(element.text(), renames)) {
            hr = code_of(target.put_text(*text));
            if (FAILED(hr)) return hr;
          }
        }
        const std::u16string value = rename_leading(a.value, renames).value_or(a.value);
        if (auto name = rename_leading(a.name, renames)) {  // an xsi prefix being replaced
          hr = code_of(target.removeAttribute(a.name));
          if (FAILED(hr)) return hr;
          hr = code_of(target.setAttribute(*name, value));
        } else if (value != a.value) {
          hr = code_of(target.setAttribute(a.name, value));
        }
        if (FAILED(hr)) return hr;
      } else if (a.local_name == u"name") {
        if (auto value = rename_leading(a.value, renames)) {
          hr = code_of(target.setAttribute(a.name, *value));
          if (FAILED(hr)) return hr;
        }
      }
    }
    return S_OK;
  });
}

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
