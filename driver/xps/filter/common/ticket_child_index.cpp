#include "ticket_child_index.h"

#include <algorithm>

#include "print_schema_namespaces.h"

namespace {

// Steps without a name exist for these kinds only (the first Option, Value
// or ParameterRef of an element).
bool has_unnamed_steps(PrintSchemaElementKind kind) {
  return kind == kElementOption || kind == kElementValue || kind == kElementParameterRef;
}

std::u16string key_of(PrintSchemaElementKind kind, std::u16string_view name) {
  std::u16string key(1, static_cast<char16_t>(u'0' + kind));
  key += name;
  return key;
}

// The kind a step can select this node as: a framework element of one of the
// seven kinds, the name test of a step; kElementOther for anything else.
PrintSchemaElementKind selectable_kind(const xml::Node& node) {
  if (node.nodeType() != xml::NODE_ELEMENT) return kElementOther;
  if (node.namespaceURI() != xd_namespaces::kPrintSchemaFramework) return kElementOther;
  return GetPrintSchemaElementKind(node.baseName());
}

void erase_one(std::vector<xml::Node>& list, const xml::Node& node) {
  auto it = std::find(list.begin(), list.end(), node);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TicketChildIndex::Children& TicketChildIndex::children_of(const xml::Node& element) {
  auto [it, added] = index_.try_emplace(element);
  if (added)
    for (const xml::Node& child : element.childNodes()) appended(element, child);
  return it->second;
}

void TicketChildIndex::appended(const xml::Node& parent, const xml::Node& child) {
  auto it = index_.find(parent);
  if (it == index_.end()) return;  // learnt with its children when first looked into
  const PrintSchemaElementKind kind = selectable_kind(child);
  if (kind == kElementOther) return;
  // A predicate on @name compares the attribute in no namespace.
  if (const auto name = child.getAttribute(u"name")) it->second.named[key_of(kind, *name)].push_back(child);
  if (has_unnamed_steps(kind)) it->second.by_kind[kind].push_back(child);
}

void TicketChildIndex::removed(const xml::Node& parent, const xml::Node& child) {
  index_.erase(child);
  auto it = index_.find(parent);
  if (it == index_.end()) return;
  const PrintSchemaElementKind kind = selectable_kind(child);
  if (kind == kElementOther) return;
  if (const auto name = child.getAttribute(u"name")) {
    auto named = it->second.named.find(key_of(kind, *name));
    if (named != it->second.named.end()) erase_one(named->second, child);
  }
  if (has_unnamed_steps(kind)) erase_one(it->second.by_kind[kind], child);
}

const std::vector<xml::Node>* TicketChildIndex::select(const xml::Node& element, const TicketPathStep& step) {
  Children& children = children_of(element);
  if (!step.name) return has_unnamed_steps(step.kind) ? &children.by_kind[step.kind] : nullptr;
  auto it = children.named.find(key_of(step.kind, *step.name));
  return it == children.named.end() ? nullptr : &it->second;
}

xml::Node TicketChildIndex::find(const xml::Node& start, std::span<const TicketPathStep> steps) {
  if (steps.empty()) return start;
  const std::vector<xml::Node>* candidates = select(start, steps.front());
  if (!candidates) return {};
  // Candidates in document order, each subtree after the one before: the
  // first that leads to a match is the first match in document order. The
  // lists stay where they are while the index learns more elements (its
  // map keeps its entries in place).
  for (const xml::Node& candidate : *candidates)
    if (xml::Node found = find(candidate, steps.subspan(1))) return found;
  return {};
}
