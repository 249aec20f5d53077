// The job's output sheet as the values and the entry rules read it: the
// output paper and its size, the sheet's orientation, the binding position
// and the resolution row.
#include "job_values.h"

#include <common/rules/binding_rules.h>
#include <common/tables/option_tables.h>

namespace {

bool is_user_defined(int32_t id) { return id == 256 || (id & 0x1000) || (id >= 512 && id <= 522); }

}  // namespace

int32_t GetJobSheetOrientation(const ModelInfo* m, int32_t o, const OEMDEV& r) {
  const bool flip = ((r.nDuplex == 3 || r.nDuplex == 4) && m && m->fsBookletPrint) ||
                    (r.bNup && (r.nNup == 1 || r.nNup == 3));
  if (flip) return o == 1 ? 2 : 1;
  const int n = r.bNup ? r.nNup : 0;
  if (n == 0 || n == 2 || n == 4 || n == 5 || (n >= 7 && n <= 9)) return o == 1 ? 1 : 2;
  return o;
}

int32_t GetJobBindingPosition(const ModelInfo* m, const OEMDEV& r) { return GetBindingEdge(m, r.nOrientation, r); }

bool IsUserDefinedPaper(int32_t id) { return is_user_defined(id); }

const PaperInfo* GetOutputPaperEntry(const ModelInfo* m, const OEMDEV& r, const DEVMODEW* devmode, int32_t* paper_id) {
  const int32_t paper = r.nPaperSize.get();
  int32_t id = devmode ? devmode->dmPaperSize : paper;
  if ((paper & 0x1000) || (paper >= 512 && paper <= 522)) id = 256;
  const PaperInfo* p = FindModelPaper(m, id);
  if (!p) {
    p = FindModelPaper(m, paper);
    if (p) id = paper;
  }
  if (paper_id) *paper_id = p ? id : 0;
  return p;
}

bool IsOriginalSizeOutput(const ModelInfo* m, const OEMDEV& r) {
  const int32_t q = r.nOutPaperSize.get();
  PaperPrintInfo half{};
  return ((q == 356 || q == 357) && !GetBookletPaperInfo(m, r, &half)) || q == 358;
}

bool GetJobOutputPaperSize(const ModelInfo* m, const OEMDEV& r, SIZE* size, RECT* margins) {
  if (!size || !margins) return false;
  const int32_t q = r.nOutPaperSize.get();
  const auto record_paper = [&] {
    *size = {r.sizPaper.cx.get(), r.sizPaper.cy.get()};
    *margins = {r.rcMargin.left.get(), r.rcMargin.top.get(), r.rcMargin.right.get(), r.rcMargin.bottom.get()};
    return true;
  };
  if (q == 358) return record_paper();
  PaperPrintInfo half{};
  if (GetBookletPaperInfo(m, r, &half)) {
    *size = {half.nHalfWidth, half.nHalfLength};
    *margins = half.rcMargin;
    return true;
  }
  if (q == 356 || q == 357) return record_paper();
  if (!is_user_defined(q)) {
    const PaperInfo* p = FindModelPaper(m, q);
    if (!p) return false;
    *size = {p->nWidth, p->nLength};
    *margins = p->rcMargin;
    return true;
  }
  const ShortSize& s = q == 256 ? r.sizOutUserDefPaperMM : r.sizOutPaper;
  *size = {s.cx.get(), s.cy.get()};
  const PaperInfo* user = FindModelPaper(m, 256);
  *margins = user ? user->rcMargin : RECT{};
  return true;
}

bool IsOutputPaperFlagged(const ModelInfo* m, const OEMDEV& r) {
  const int32_t id = GetEffectivePaperId(m, r.nPaperSize.get(), r.nOutPaperSize.get());
  if (is_user_defined(id)) return true;
  const PaperInfo* p = FindModelPaper(m, id);
  return !p || p->nFeed2 != 0;
}

std::optional<size_t> FindResolutionIndex(const ModelInfo* m, const OEMDEV& r) {
  if (!m) return std::nullopt;
  const auto rows = table_rows(m->pResolution.get());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].head.nValue == r.byResolution) return i;
  return std::nullopt;
}
