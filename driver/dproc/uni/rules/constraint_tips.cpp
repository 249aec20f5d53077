/*
 * Keeps two stores that outlive a call: hint slots in the rows of the page table, and a static
 * list of tip texts looked up by control and value. The page table ends at the first row with page
 * id 0, and a row's nHints tells how many entries at the front of its list are valid, so a reset
 * zeroes the count and leaves old slots behind it. Tips sit in a linked list, so a node's address
 * stays good while others are added, until the tips are freed.
 */
#include "constraint_eval.h"
#include "page_helpers.h"
#include "page_tables.h"

#include <common/modeldata/text_section.h>

#include <algorithm>
#include <forward_list>

namespace {

std::forward_list<ProhibitionTipNode>& prohibition_tips() {
  static std::forward_list<ProhibitionTipNode> nodes;
  return nodes;
}

constexpr size_t kHintPagesPerItem = 10;

}  // namespace

void AddPageHints(std::span<const int32_t> page_ids, std::span<const int32_t> slots) {
  const size_t pages = std::min(page_ids.size(), kHintPagesPerItem);
  for (size_t p = 0; p < pages; ++p) {
    if (page_ids[p] == 0) break;
    for (HintPageRec& row : hint_page_table()) {
      if (row.nPageId == 0) break;
      if (row.nPageId != page_ids[p]) continue;
      // Set before the list is looked at, so a row without list is still marked.
      row.bHasHints = 1;
      if (!row.hHintList) continue;
      auto& list = *row.hHintList;
      for (int32_t slot : slots) {
        if (slot < 0 || static_cast<size_t>(slot) >= kMsgSlots) continue;
        const auto end = list.begin() + std::clamp<int32_t>(row.nHints, 0, static_cast<int32_t>(list.size()));
        if (std::find(list.begin(), end, slot) != end) continue;
        if (static_cast<size_t>(row.nHints) >= list.size()) break;
        list[static_cast<size_t>(row.nHints++)] = slot;
      }
    }
  }
}

void ResetPageHints() {
  for (HintPageRec& row : hint_page_table()) {
    if (row.nPageId == 0) break;
    row.bHasHints = 0;
    row.nHints = 0;
  }
}

const ProhibitionTipNode* FindProhibitionTip(int32_t control, int32_t value) {
  for (const ProhibitionTipNode& node : prohibition_tips())
    if (node.nCtrlId == control && node.nValue == value) return &node;
  return nullptr;
}

void AppendProhibitionTip(int32_t control, int32_t value, std::u16string_view line) {
  auto& nodes = prohibition_tips();
  ProhibitionTipNode* node = nullptr;
  for (ProhibitionTipNode& n : nodes)
    if (n.nCtrlId == control && n.nValue == value) node = &n;
  if (!node) {
    node = &nodes.emplace_front();
    node->nCtrlId = control;
    node->nValue = value;
  }
  AppendTextLine(node->szText.data(), node->szText.size(), line);
}

void FreeProhibitionTips() { prohibition_tips().clear(); }
