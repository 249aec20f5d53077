/*
 * Translates between the public dmDuplex value and the record's nDuplex and nBinding.
 * UpdatePublicDuplex goes from the record to the DEVMODE through duplex_for or basic_duplex;
 * SetBindingForDuplexType and MergeDuplexBinding change the record instead. Those two read the
 * N-up layout through nup_count, because layouts 1 and 3 turn the sheet and so swap the edges.
 */
#include <common/rules/duplex_rules.h>

#include <common/rules/binding_rules.h>
#include <common/tables/model_info.h>

#include <optional>

namespace {

// n of the N-up rules: 0 without N-up, and the layouts 7 to 9 count as none.
int nup_count(const OEMDEV& record) {
  if (!record.bNup) return 0;
  const int n = record.nNup;
  return n >= 7 && n <= 9 ? 0 : n;
}

// The order of the tests is the priority: with musen_toji set, bMusenToji is asked before a duplex
// of 2 can fall through to horizontal, and it gives vertical even for a duplex of 1.
SHORT duplex_for(const ModelInfo* model, const OEMDEV& record, bool musen_toji) {
  const int duplex = record.nDuplex;
  if (duplex == 2 && IsLongEdgeBinding(model, record.nOrientation, record)) return DMDUP_VERTICAL;
  if (duplex == 3 || duplex == 4) return DMDUP_VERTICAL;
  if (musen_toji && record.bMusenToji) return DMDUP_VERTICAL;
  if (duplex == 2) return DMDUP_HORIZONTAL;
  return DMDUP_SIMPLEX;
}

// An nDuplex outside 1 to 4 without bMusenToji gives nullopt, so the caller leaves dmDuplex alone,
// where duplex_for would answer simplex.
std::optional<SHORT> basic_duplex(const ModelInfo* model, const OEMDEV& record) {
  const int duplex = record.nDuplex;
  if (duplex == 1) return DMDUP_SIMPLEX;
  if (duplex == 3 || duplex == 4 || record.bMusenToji) return DMDUP_VERTICAL;
  if (duplex == 2)
    return IsLongEdgeBinding(model, record.nOrientation, record) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
  return std::nullopt;
}

}  // namespace

int UpdatePublicDuplex(const ModelInfo* model, DEVMODEW* devmode, const OEMDEV* record, bool use_defaults,
                       const OEMDEV& defaults) {
  if (!devmode || !record || !model) return 0;
  std::optional<SHORT> duplex;
  if (use_defaults)
    duplex = duplex_for(model, defaults, true);
  else if (model->fsBindingEdge)
    duplex = duplex_for(model, *record, false);
  else
    duplex = basic_duplex(model, *record);
  if (!duplex || *duplex == devmode->dmDuplex) return 0;
  devmode->dmDuplex = *duplex;
  return 1;
}

int SetBindingForDuplexType(OEMDEV& record, int duplex_type) {
  if (duplex_type != 2 && duplex_type != 3) return 0;
  const int n = nup_count(record);
  if (n >= 6) return 0;
  const bool turned = n == 1 || n == 3;
  const bool portrait = record.nOrientation == 1;
  // Long-edge pairs for type 2 and short-edge pairs for type 3; an N-up
  // layout that turns the sheet swaps the pair.
  const bool first_pair = (portrait != turned);
  // Portrait without N-up and type 2 give low 0, so a binding of 0 or 1 stays and another becomes
  // 0; N-up layout 1 swaps the pair and low is 2.
  const BYTE low = duplex_type == 2 ? (first_pair ? 0 : 2) : (first_pair ? 6 : 4);
  if (record.nBinding == low || record.nBinding == low + 1) return 0;
  record.nBinding = low;
  return 1;
}

void MergeDuplexBinding(const ModelInfo* model, OEMDEV& record, const DEVMODEW& source) {
  record.nDuplex = 2;
  if (!model || record.nBinding != kBindingAutomatic) return;
  const int n = nup_count(record);
  // Layouts 7 to 9 count as 0 here, so with bNup at 1 they fail the test and the edge stays
  // automatic.
  if (!(record.bNup == 0 || (record.bNup == 1 && n >= 1 && n <= 5))) return;
  const int32_t paper = GetEffectivePaperId(model, record.nPaperSize.get(), record.nOutPaperSize.get());
  const BYTE edge = GetDefaultBindingEdge(model, paper, GetLayoutOrientation(model, record.nOrientation, record), record);
  const bool rotated = (record.bNup == 1 && (n == 1 || n == 3)) != (record.bLayout != 0);
  const bool s1 = (source.dmDuplex == DMDUP_VERTICAL) != rotated;
  if (source.dmDuplex != DMDUP_VERTICAL && source.dmDuplex != DMDUP_HORIZONTAL) return;
  // Vertical portrait source, not rotated: s1 is true, so an automatic edge of 17 is pinned to 15,
  // while one already at 15 stays automatic.
  const BYTE portrait_from = s1 ? kBindingTopEdge : kBindingLeftEdge;
  if (source.dmOrientation == DMORIENT_PORTRAIT && edge == portrait_from)
    record.nBinding = s1 ? kBindingLeftEdge : kBindingTopEdge;
  else if (source.dmOrientation == DMORIENT_LANDSCAPE && edge != portrait_from &&
           (edge == kBindingLeftEdge || edge == kBindingTopEdge))
    record.nBinding = s1 ? kBindingTopEdge : kBindingLeftEdge;
}
