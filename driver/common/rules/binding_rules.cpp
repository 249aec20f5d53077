/*
 * Works out how a page lies on its sheet, which edge it is bound on and how large half a sheet is,
 * from the print settings and the model's paper table. The binding edge follows from the effective
 * paper and the layout orientation, and the long-edge test builds on both. The half-sheet
 * functions first decide whether half sheets are in play, then resolve the same effective paper.
 * Nothing is kept between calls.
 */
#include <common/rules/binding_rules.h>

#include <common/tables/model_info.h>

#include <platform/text.h>

#include <cstring>
#include <string_view>

namespace {

constexpr int32_t kUserSize = 256;

// The length is bounded by the field, so a keyword that fills all 32 bytes needs no NUL. The view
// points into the row and must not outlive it.
std::string_view keyword(const char (&text)[32]) { return {text, strnlen(text, sizeof text)}; }

// Id 256 does not match here, so callers that mean it too test kUserSize themselves.
bool is_user_or_form(int32_t id) { return (id & 0x1000) || (id >= 512 && id <= 522); }

bool booklet_by_driver(const ModelInfo* model, const OEMDEV& r) {
  return (r.nDuplex == 3 || r.nDuplex == 4) && model && model->fsBookletPrint;
}

SIZE size_of(const ShortSize& s) { return {s.cx.get(), s.cy.get()}; }

void copy_blocks(const PaperInfo& p, PaperPrintInfo* info) {
  info->rcMargin = p.rcMargin;
  std::memcpy(info->BlockC, p.BlockC, sizeof info->BlockC);
  std::memcpy(info->BlockD, p.BlockD, sizeof info->BlockD);
  info->bMargins = p.bMargins;
  info->bBlockC = p.bBlockC;
  info->bBlockD = p.bBlockD;
}

}  // namespace

// Yields 1 or 2 for the handled n-up codes, where any o other than 1 counts as 2.
int32_t GetLayoutOrientation(const ModelInfo* model, int32_t o, const OEMDEV& r) {
  if (booklet_by_driver(model, r)) return o == 1 ? 2 : 1;
  int32_t n = r.bNup ? r.nNup : 0;
  // Codes 7 to 9 turn nothing, just like n-up switched off.
  if (n >= 7 && n <= 9) n = 0;
  int32_t s = 0;
  if (n == 0 || n == 2 || n == 4 || n == 5) s = o == 1 ? 1 : 2;
  else if (n == 1 || n == 3) s = o == 1 ? 2 : 1;
  else return o & 0xFF;
  // A second turn on top of n-up: o = 1 with nNup 1 gives 2, and bLayout brings it back to 1.
  // Codes that returned above never get it.
  if (r.bLayout) s = s == 1 ? 2 : 1;
  return s;
}

const PaperInfo* FindModelPaper(const ModelInfo* model, int32_t id) {
  if (!model) return nullptr;
  for (const PaperInfo& p : table_rows(model->pPaperInfo.get())) {
    // An empty keyword ends the table before its last row.
    if (!p.head.szKeyword[0]) break;
    if (p.head.nValue == id) return &p;
  }
  return nullptr;
}

// Searches backwards: the result is the paper whose szRelatedPaper names this one, hence the size
// twice as large. User and form ids map to themselves; 0 means no match.
int32_t FindRelatedPaperId(const ModelInfo* model, int32_t id) {
  if (id == kUserSize || is_user_or_form(id)) return id;
  const PaperInfo* paper = FindModelPaper(model, id);
  if (!paper) return 0;
  for (const PaperInfo& p : table_rows(model->pPaperInfo.get())) {
    if (!p.head.szKeyword[0]) break;
    if (p.bRelatedPaper && platform::iequals_ascii(keyword(p.szRelatedPaper), keyword(paper->head.szKeyword)))
      return p.head.nValue;
  }
  return 0;
}

int32_t GetEffectivePaperId(const ModelInfo* model, int32_t paper, int32_t output) {
  if (output == 356 || output == 357) return paper;
  if (output == 358) {
    const int32_t related = FindRelatedPaperId(model, paper);
    return related ? related : paper;
  }
  return output;
}

// A booklet not made by the driver skips the paper lookup, so the feed flag cannot turn its edge.
// Otherwise an unknown paper gives the left edge in either orientation.
BYTE GetDefaultBindingEdge(const ModelInfo* model, int32_t paper, int32_t s, const OEMDEV& r) {
  if (is_user_or_form(paper)) paper = kUserSize;
  const bool booklet = (r.nDuplex == 3 || r.nDuplex == 4) && !(model && model->fsBookletPrint);
  if (!booklet) {
    const PaperInfo* p = FindModelPaper(model, paper);
    if (!p) return kBindingLeftEdge;
    if (p->bFeedFlag) return s == 1 ? kBindingTopEdge : kBindingLeftEdge;
  }
  return s == 1 ? kBindingLeftEdge : kBindingTopEdge;
}

BYTE GetBindingEdge(const ModelInfo* model, int32_t orientation, const OEMDEV& r) {
  if (r.nBinding != kBindingAutomatic) return r.nBinding;
  const int32_t paper = GetEffectivePaperId(model, r.nPaperSize.get(), r.nOutPaperSize.get());
  return GetDefaultBindingEdge(model, paper, GetLayoutOrientation(model, orientation, r), r);
}

bool IsLongEdgeBinding(const ModelInfo* model, int32_t orientation, const OEMDEV& record) {
  const int32_t sheet = GetLayoutOrientation(model, orientation, record);
  switch (GetBindingEdge(model, orientation, record)) {
    case 0: case 1: case 2: case 3: case 10: case 12: return true;
    // These codes depend on the sheet: 15 and 16 are long-edge at orientation 1, 17 at any other.
    case 15: case 16: return sheet == 1;
    case 17: return sheet != 1;
    default: return false;
  }
}

bool HalfSheetApplies(const ModelInfo* model, const OEMDEV& r) {
  return ((r.nDuplex == 3 || r.nDuplex == 4) && !(model && model->fsBookletPrint)) || r.bLayout || r.bMusenToji;
}

bool GetPaperPrintInfo(const ModelInfo* model, int32_t paper, bool use_output, const OEMDEV& record,
                       PaperPrintInfo* info) {
  if (!info) return false;
  *info = PaperPrintInfo{};
  // User and form sizes have no related row, so the half sheet is computed from the record: 2100 x
  // 2970 gives width 1485 and length 2100. The blocks come from the row with id 256.
  if (paper == kUserSize || is_user_or_form(paper)) {
    const PaperInfo* user = FindModelPaper(model, kUserSize);
    if (!user) return false;
    const SIZE s = size_of(use_output ? record.sizOutPaper : record.sizPaper);
    info->nHalfWidth = s.cy / 2;
    info->nHalfLength = s.cx;
    copy_blocks(*user, info);
    return true;
  }
  const PaperInfo* p = FindModelPaper(model, paper);
  if (!p || !p->bRelatedPaper) return false;
  info->nHalfWidth = p->nRelated2;
  info->nHalfLength = p->nRelated3;
  copy_blocks(*p, info);
  return true;
}

// When no half sheet applies, info is left untouched; a later failure leaves it zeroed.
bool GetBookletPaperInfo(const ModelInfo* model, const OEMDEV& record, PaperPrintInfo* info) {
  if (!HalfSheetApplies(model, record)) return false;
  const int32_t q = record.nOutPaperSize.get();
  const bool use_output = q != 356 && q != 357 && q != 358;
  return GetPaperPrintInfo(model, GetEffectivePaperId(model, record.nPaperSize.get(), q), use_output, record, info);
}
