// The base ticket's elements as the merge's location paths select them, found
// through an index of each element's children by kind and name instead of by
// evaluating the path: a root of thousands of Features made every lookup scan
// them all, and a merge of thousands of Features quadratic.
//
// A step selects, among an element's children, the framework elements of one
// kind, all of them or those whose "name" attribute is one text; a path is
// the elements the steps select one after the other, the first in document
// order. The index learns an element's children when it is first looked
// into and follows every change the merge makes (appended copies, removed
// elements); it lives for one merge.
#pragma once

#include <platform/xml_dom.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ticket_element_merge.h"

class TicketChildIndex {
 public:
  // The first element in document order that steps select below start, or
  // an empty node.
  xml::Node find(const xml::Node& start, std::span<const TicketPathStep> steps);
  // After child was appended to parent as its last child.
  void appended(const xml::Node& parent, const xml::Node& child);
  // After child left parent.
  void removed(const xml::Node& parent, const xml::Node& child);

 private:
  struct Children {
    std::unordered_map<std::u16string, std::vector<xml::Node>> named;  // by kind and name
    std::array<std::vector<xml::Node>, 8> by_kind;  // only kinds with unnamed steps
  };
  Children& children_of(const xml::Node& element);
  const std::vector<xml::Node>* select(const xml::Node& element, const TicketPathStep& step);

  std::unordered_map<xml::Node, Children> index_;
};
