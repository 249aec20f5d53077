/*
 * Answers questions about paper, orientation and zoom from the settings record and the model
 * tables, and moves dependent settings to values that fit. The N-up helpers reduce the record to a
 * layout number, from which the sheet orientation and layout kind follow; the binding and page
 * order normalisers then pick their value range from those answers. The zoom builds on the size
 * and margin lookup. Nothing is kept between calls, so a normaliser must run again after a setting
 * it reads has changed.
 */
#include "settings_rules.h"

#include "system_locale.h"

#include <platform/system.h>

#include <algorithm>
#include <cstring>

namespace {

// Ids with bit 0x1000 set, or from 512 to 522, have no row in the model's paper table, so callers
// take their size from the record instead.
bool is_user_or_form(int32_t id) { return (id & 0x1000) || (id >= 512 && id <= 522); }

// The N-up layout the rules see: posters print one page per sheet piece, so
// they count as no N-up.
int nup_layout(const OEMDEV& r) {
  const int n = r.bNup ? r.nNup : 0;
  return n >= 7 && n <= 9 ? 0 : n;
}
bool keeps_sheet(int n) { return n == 0 || n == 2 || n == 4 || n == 5; }
bool turns_sheet(int n) { return n == 1 || n == 3; }

// The user-defined size counts only while that paper is selected; otherwise, or when its sides
// differ, sizPaper decides.
bool is_square(const OEMDEV& r) {
  if (r.nPaperSize.get() == kPaperUserSize && r.sizInUserDefPaperMM.cx.get() == r.sizInUserDefPaperMM.cy.get())
    return true;
  return r.sizPaper.cx.get() == r.sizPaper.cy.get();
}

SIZE size_of(const ShortSize& s) { return {s.cx.get(), s.cy.get()}; }

// The finishing position that a non-four-position model moves a value to on
// the binding edge: the row's enable value and replacement for that edge.
int normalize_finishing(const ModelInfo* model, const FinishingItem* table, BYTE& field, const OEMDEV& record) {
  // The edge depends on the record's orientation and other settings, so they must be settled
  // before this runs. An edge outside the left-to-top range leaves the field alone.
  const BYTE edge = GetBindingEdge(model, record.nOrientation, record);
  if (edge < kBindingLeftEdge || edge > kBindingTopEdge) return 0;
  for (const FinishingItem& row : table_rows(table)) {
    if (row.head.nValue != field) continue;
    // Each edge owns four entries, counted from the left edge: the first enables the move and the
    // third holds the replacement. The edge one past left starts at 4, so entries 4 and 6 are
    // read.
    const size_t at = static_cast<size_t>(edge - kBindingLeftEdge) * 4;
    if (row.nFinishPos[at] == 0) return 0;
    field = static_cast<BYTE>(row.nFinishPos[at + 2] & 0xFF);
    return 1;
  }
  return 0;
}

// Callers name BYTE explicitly because conditional expressions such as v == 3 ? 1 : 0 yield int,
// which would conflict with the field's type in deduction.
template <class T>
int set_if_changed(T& field, T value) {
  if (field == value) return 0;
  field = value;
  return 1;
}

}  // namespace

// Layouts 1 and 3 turn the sheet against the document, so a portrait record with layout 1 gives 1,
// while 0, 2, 4 and 5 keep it. A square paper counts as portrait here whatever the system version,
// unlike in IsNupPortrait.
int GetNupSheetLandscape(const OEMDEV& record) {
  const int n = nup_layout(record);
  const bool portrait = record.nOrientation == 1 || is_square(record);
  if (keeps_sheet(n)) return portrait ? 0 : 1;
  if (turns_sheet(n)) return portrait ? 1 : 0;
  return -1;
}

bool IsNupPortrait(const OEMDEV& record) {
  return record.nOrientation == 1 || (GetOSVersionClass() != 0 && is_square(record));
}

int GetNupLayoutKind(const OEMDEV& record) {
  const bool portrait = IsNupPortrait(record);
  const int n = nup_layout(record);
  if (n == 1) return portrait ? 0 : 1;
  if (n >= 2 && n <= 5) return 2;
  return -1;
}

// User-defined and form sizes come from the record, and the doubled output paper swaps the sides
// and doubles the old width: 210 by 297 becomes 297 by 420. A paper from the model table returns
// early with its table size, before that step.
bool GetOutputPaperSize(const ModelInfo* model, const OEMDEV& record, SIZE* size) {
  if (!size) return false;
  const int32_t q = record.nOutPaperSize.get();
  const int32_t a = GetEffectivePaperId(model, record.nPaperSize.get(), q);
  SIZE s{};
  if (a == kPaperUserSize) {
    s = size_of(q == kPaperUserSize ? record.sizOutUserDefPaperMM : record.sizInUserDefPaperMM);
  } else if (!is_user_or_form(a)) {
    const PaperInfo* p = FindModelPaper(model, a);
    if (!p) return false;
    *size = {p->nWidth, p->nLength};
    return true;
  } else {
    s = size_of(a == q ? record.sizOutPaper : record.sizServerPaper);
  }
  *size = q == kOutPaperTwice ? SIZE{s.cy, 2 * s.cx} : s;
  return true;
}

bool GetPaperSizeAndMargins(const ModelInfo* model, const OEMDEV& record, int32_t paper, bool use_output, SIZE* size,
                            RECT* margins) {
  if (!size || !margins) return false;
  if (paper == kPaperUserSize || is_user_or_form(paper)) {
    // User-defined and form papers have no margins of their own; the model supplies one common
    // set, so without a model the lookup fails.
    if (!model) return false;
    if (paper == kPaperUserSize)
      *size = size_of(use_output ? record.sizOutUserDefPaperMM : record.sizInUserDefPaperMM);
    else
      *size = size_of(use_output ? record.sizOutPaper : record.sizServerPaper);
    *margins = model->rcUserPaperMargin;
    return true;
  }
  const PaperInfo* p = FindModelPaper(model, paper);
  if (!p) return false;
  *size = {p->nWidth, p->nLength};
  *margins = p->rcMargin;
  return true;
}

int CalcFitToPaperZoom(const ModelInfo* model, const OEMDEV& record) {
  SIZE paper{}, out{};
  RECT m0{}, m1{};
  if (!GetPaperSizeAndMargins(model, record, record.nPaperSize.get(), false, &paper, &m0)) return 100;
  const int32_t q = record.nOutPaperSize.get();
  if (q == kOutPaperTwice) return 100;
  // The half sheet is tested before the automatic and same-paper choices, because a booklet can
  // need scaling even when the output paper equals the input paper.
  if (HalfSheetApplies(model, record)) {
    PaperPrintInfo half{};
    if (!GetBookletPaperInfo(model, record, &half)) return 100;
    out = {half.nHalfWidth, half.nHalfLength};
    m1 = half.rcMargin;
  } else if (q == kOutPaperAuto || q == kOutPaperSame) {
    return 100;
  } else if (!GetPaperSizeAndMargins(model, record, q, true, &out, &m1)) {
    return 100;
  }
  // MulDiv answers -1 for a zero divisor, which no zoom range holds: a paper
  // whose margins leave it no printable width falls back to 100.
  const int zw = MulDiv(out.cx - m1.right - m1.left, 100, paper.cx - m0.right - m0.left);
  const int zl = MulDiv(out.cy - m1.bottom - m1.top, 100, paper.cy - m0.bottom - m0.top);
  // The smaller ratio makes both sides fit. Without margins, 210 by 297 onto 148 by 210 gives 70
  // by width and 71 by length after rounding, so the zoom is 70.
  const int z = std::min(zw, zl);
  const int32_t low = model ? model->nZoomMin : 25, high = model ? model->nZoomMax : 400;
  return z >= low && z <= high ? z : 100;
}

// Models without four binding positions accept 14 to 17 or the automatic value. Four-position
// models use 0, 1, 6 and 7 on a portrait sheet and 2 to 5 on a landscape one, and an unknown N-up
// layout changes nothing.
int NormalizeBindingPosition(const ModelInfo* model, OEMDEV& record) {
  BYTE& b = record.nBinding;
  if (!(model && model->fsBindingEdge)) {
    if (b >= 14 && b <= 17) return 0;
    return set_if_changed<BYTE>(b, kBindingAutomatic);
  }
  switch (GetNupSheetLandscape(record)) {
    case 0: {
      // Indexed by the old value; permitted values map to themselves, so a second run changes
      // nothing. A 3 becomes 1, and a value of 8 or more becomes 0.
      static constexpr BYTE kPortrait[8] = {0, 1, 0, 1, 6, 7, 6, 7};
      return set_if_changed<BYTE>(b, b < 8 ? kPortrait[b] : BYTE{0});
    }
    case 1: {
      static constexpr BYTE kLandscape[8] = {2, 3, 2, 3, 4, 5, 4, 5};
      return set_if_changed<BYTE>(b, b < 8 ? kLandscape[b] : BYTE{2});
    }
    default: return 0;
  }
}

// Each layout kind has its own range: 0 to 1, 2 to 3, or 4 to 7. Moving between the two-page kinds
// keeps the matching order, so 3 becomes 1 and back; a value from elsewhere takes the first of the
// range.
int NormalizePageLayoutOrder(OEMDEV& record) {
  BYTE& v = record.nPageLayout;
  switch (GetNupLayoutKind(record)) {
    case 0: return v <= 1 ? 0 : set_if_changed<BYTE>(v, v == 3 ? 1 : 0);
    case 1: return v == 2 || v == 3 ? 0 : set_if_changed<BYTE>(v, v == 1 ? 3 : 2);
    case 2: return v >= 4 && v <= 7 ? 0 : set_if_changed<BYTE>(v, 4);
    default: return 0;
  }
}

int NormalizePunchPosition(const ModelInfo* model, OEMDEV& record) {
  return model ? normalize_finishing(model, model->pHolePunch.get(), record.nPunchNum, record) : 0;
}

int NormalizeStaplePosition(const ModelInfo* model, OEMDEV& record) {
  return model ? normalize_finishing(model, model->pStaple.get(), record.nStapleMode, record) : 0;
}

// Portrait uses 1 and 2, other orientations 3 and 4. Turning the document pairs 1 with 3 and 2
// with 4, so the chosen order survives; an unknown value becomes 1 or 3.
int NormalizeBookletOrder(OEMDEV& record) {
  BYTE& v = record.nBookletOrder;
  if (record.nOrientation == 1) {
    if (v == 1 || v == 2) return 0;
    return set_if_changed<BYTE>(v, v == 3 ? 1 : v == 4 ? 2 : 1);
  }
  if (v == 3 || v == 4) return 0;
  return set_if_changed<BYTE>(v, v == 1 ? 3 : v == 2 ? 4 : 3);
}

// Modes 2 and 3 pair with 4 and 5 across the two layout orientations. Other modes do not depend on
// orientation and stay as they are.
int NormalizeLayoutMode(const ModelInfo* model, OEMDEV& record) {
  BYTE& v = record.nLayoutMode;
  if (GetLayoutOrientation(model, record.nOrientation, record) == 1) {
    if (v == 4) return set_if_changed<BYTE>(v, 2);
    if (v == 5) return set_if_changed<BYTE>(v, 3);
  } else {
    if (v == 2) return set_if_changed<BYTE>(v, 4);
    if (v == 3) return set_if_changed<BYTE>(v, 5);
  }
  return 0;
}
