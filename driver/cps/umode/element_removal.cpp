/*
 * Undoes template-driven edits by walking the same start-command templates that describe them.
 * RemoveTemplateElements takes feature names from each entry and finds the item whose name begins
 * with the awaited one. It expands that item's text into an element head, which
 * RemoveTemplateElement splits into kind, prefix and name. RemoveNamedElements then deletes the
 * matching nodes. The queue of awaited names is the only state carried from one entry to the next.
 */
#include "element_removal.h"

#include "caps_writer.h"

#include "psrender_state.h"
#include "ticket_text.h"
#include "value_text.h"

#include <common/ptmodel/model_data.h>
#include <print_schema_namespaces.h>

#include <platform/bstr.h>
#include <platform/utf8.h>

#include <deque>
#include <string>
#include <vector>

namespace {

bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr int64_t kDefaultEditLines = 20;
constexpr size_t kRemovalTextBytes = 1024;

// The model's number of edit lines, 20 when it is 0 or the model does not
// say.
int64_t edit_line_count(const CModelData& model) {
  uint32_t n = 0;
  GetEditLineCount(model, &n);
  return n == 0 ? kDefaultEditLines : n;
}

// Runs of separators give no empty tokens, so positions stay fixed: <psf:Feature name="zq:Name">
// splits into psf, Feature, name=, zq, Name and >.
std::vector<std::string> tokens_of(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (std::string_view("< :'\\\"%}").find(c) != std::string_view::npos) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

}  // namespace

HRESULT RemoveNamedElements(CXDPrintSchemaDoc& doc, const WCHAR* uri, std::u16string_view name,
                            std::u16string_view kind) {
  if (!uri || !*uri) return E_INVALIDARG;
  Bstr prefix;
  HRESULT hr = doc.FindNamespacePrefix(uri, prefix.put());
  if (FAILED(hr)) return hr;
  // A success code other than S_OK, or an empty prefix, also counts as an undeclared namespace.
  if (hr != S_OK || !prefix) return kXdFeatureNotFound;
  // No colon is added here, so the match relies on the prefix arriving with its own.
  const std::u16string qualified = std::u16string(prefix.view()) + std::u16string(name);
  xml::NodeList list;
  hr = doc.SelectAllByName(std::u16string(kind).c_str(), &list);
  if (FAILED(hr)) return hr;
  for (long i = 0; i < list.length(); ++i) {
    const xml::Node node = list.item(i);
    Bstr value;
    hr = doc.GetAttributeText(node, u"name", value.put());
    if (FAILED(hr)) return hr;
    // The whole name: a name that only begins like it (the index 1 before
    // 10 to 19) belongs to another element.
    if (hr != S_OK || value.view() != qualified) continue;
    hr = doc.RemoveNode(node);
    if (FAILED(hr)) return hr;
  }
  // This is the code of the last step, so success does not tell whether a node was removed.
  return hr;
}

HRESULT RemoveTemplateElement(std::string_view text, int64_t index, CXDPrintSchemaDoc& doc) {
  const auto tokens = tokens_of(text);
  if (tokens.size() < 5) return E_INVALIDARG;
  // Token 1 is the element kind, 3 the prefix and 4 the bare name; with index 3, Name becomes
  // Name3.
  std::string name = tokens[4];
  if (index != -1) name += std::to_string(index);
  const WCHAR* uri = begins(tokens[3], "zq") ? xd_namespaces::kCorvid : xd_namespaces::kPrintSchemaKeywords;
  return RemoveNamedElements(doc, uri, platform::to_utf16(name), platform::to_utf16(tokens[1]));
}

HRESULT RemoveTemplateElements(CXDPrintSchemaDoc& doc, RemovalDocument kind) {
  const PsrenderState& st = psrender_state();
  // Checked first because the loop dereferences start_command.
  if (!st.ready()) return S_FALSE;
  CModelData model;
  NamespacePrefixTable prefixes;
  HRESULT result = CollectNamespacePrefixes(doc, prefixes);
  std::deque<std::string> expected;
  for (const auto& entry : cmd_entries(*st.start_command)) {
    const auto items = cmd_items(entry);
    // -1 means unnumbered: the name is then removed once, without an index.
    int64_t count = -1;
    if (entry.szName == "Embeded_2") {
      count = edit_line_count(model);
    } else {
      for (const auto& item : items) {
        // A MAX item counts only when it stands before the first PC_01 item.
        if (begins(item.szName, "PC_01")) break;
        if (begins(item.szName, "MAX")) {
          count = LeadingDecimal(item.szText);
          break;
        }
      }
    }
    for (const auto& item : items) {
      if (!begins(item.szName, "FeatureName")) continue;
      if (item.szText.size() < kMaxListBytes) {
        const auto names = split_names(item.szText);
        // A list is queued whole or not at all, so the queue never exceeds kMaxListNames.
        if (expected.size() + names.size() <= kMaxListNames) expected.insert(expected.end(), names.begin(), names.end());
      }
      break;
    }
    size_t from = 0;
    while (!expected.empty()) {
      size_t i = from;
      while (i < items.size() && !begins(items[i].szName, expected.front())) ++i;
      // Names are matched strictly in order: one that is not found holds back those behind it
      // until a later entry.
      if (i >= items.size()) break;
      const std::string expanded = ExpandNamespacePlaceholdersUtf8(prefixes, items[i].szText);
      auto unquoted = UnquoteItemText(expanded, kRemovalTextBytes - 1);
      if (unquoted) {
        const std::string head = unquoted->substr(0, unquoted->find('\0'));
        if (count < 0) {
          result = RemoveTemplateElement(head, -1, doc);
        } else {
          // Both ends are included, so a count of 3 removes indexes 0, 1, 2 and 3.
          for (int64_t n = 0; n <= count; ++n) result = RemoveTemplateElement(head, n, doc);
        }
      }
      // Only the first name matched in an entry is numbered; later ones are removed once, and
      // their search starts at item 1.
      count = -1;
      expected.pop_front();
      from = 1;
    }
    // For capabilities, unmatched names end with their entry; for a ticket they stay queued for
    // the next one.
    if (kind == RemovalDocument::Capabilities) expected.clear();
  }
  return result;
}
