// The automatic binding edge of a settings record: which edge of the sheet
// the job binds on when the user left it to the driver, from the paper the
// output really uses, its feed and the orientation of the sheet.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>

struct ModelInfo;
struct PaperInfo;

inline constexpr BYTE kBindingAutomatic = 14;
inline constexpr BYTE kBindingLeftEdge = 15;
inline constexpr BYTE kBindingTopEdge = 17;

// 1 or 2: the physical sheet's orientation for page orientation o (booklets
// and N-up turn the sheet).
int32_t GetLayoutOrientation(const ModelInfo* model, int32_t orientation, const OEMDEV& record);
// The model paper with that id (entries up to the first empty keyword).
const PaperInfo* FindModelPaper(const ModelInfo* model, int32_t id);
// The id of the model paper whose related paper is id's paper, or 0; user,
// custom and form papers answer themselves.
int32_t FindRelatedPaperId(const ModelInfo* model, int32_t id);
// The paper an output paper setting really prints on.
int32_t GetEffectivePaperId(const ModelInfo* model, int32_t paper, int32_t output);
// 15 (left) or 17 (top).
BYTE GetDefaultBindingEdge(const ModelInfo* model, int32_t paper, int32_t sheet_orientation, const OEMDEV& record);
// nBinding, or the automatic edge when it is 14.
BYTE GetBindingEdge(const ModelInfo* model, int32_t orientation, const OEMDEV& record);
// true when the binding edge is a long edge of the physical sheet.
bool IsLongEdgeBinding(const ModelInfo* model, int32_t orientation, const OEMDEV& record);

// What a half sheet of a paper is made of (booklets, combination printing):
// its size and printable margins in 0.1 mm and the model entry's blocks.
struct PaperPrintInfo {
  int32_t nHalfWidth;
  int32_t nHalfLength;
  RECT rcMargin;
  int32_t BlockC[6][5];
  int32_t BlockD[4];
  int32_t bMargins;
  int32_t bBlockC;
  int32_t bBlockD;
};
static_assert(offsetof(PaperPrintInfo, rcMargin) == 8);
static_assert(offsetof(PaperPrintInfo, BlockC) == 24);
static_assert(offsetof(PaperPrintInfo, BlockD) == 144);
static_assert(offsetof(PaperPrintInfo, bMargins) == 160);
static_assert(sizeof(PaperPrintInfo) == 172);

// Booklets the driver does not impose, combination printing and adhesive
// binding print each page on half a sheet.
bool HalfSheetApplies(const ModelInfo* model, const OEMDEV& record);
// The half sheet of paper: a model paper's related paper with the entry's
// margins (none without one); for papers the user defines, the user-size
// entry with half the length (of sizOutPaper when use_output, else sizPaper)
// as width and the width as length.
bool GetPaperPrintInfo(const ModelInfo* model, int32_t paper, bool use_output, const OEMDEV& record,
                       PaperPrintInfo* info);
// The half sheet of the effective output paper, when one applies.
bool GetBookletPaperInfo(const ModelInfo* model, const OEMDEV& record, PaperPrintInfo* info);
