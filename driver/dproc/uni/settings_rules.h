// The rules that tie settings of the private record together: the physical
// sheet's orientation, the binding edge, the output paper and its sizes, the
// fit-to-paper zoom, and the normalisers that bring dependent values back
// into range after a change. All are pure functions of the model tables and
// the record; each normaliser changes only its own field and answers 1 when
// it changed it, else 0.
#pragma once

#include <common/binding_rules.h>
#include <common/model_info.h>
#include <common/oemdev_record.h>

#include <platform/types.h>

#include <cstdint>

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

inline constexpr int32_t kPaperUserSize = 256;
inline constexpr int32_t kOutPaperAuto = 356;
inline constexpr int32_t kOutPaperSame = 357;
inline constexpr int32_t kOutPaperTwice = 358;
inline constexpr int32_t kAutoTrayId = 7;

// 1 landscape sheet, 0 portrait sheet, -1 an N-up layout the rules do not know.
int GetNupSheetLandscape(const OEMDEV& record);
// -1 none or unknown, 0 two pages on a portrait page, 1 two pages on a
// landscape page, 2 four to sixteen pages.
int GetNupLayoutKind(const OEMDEV& record);
// t 0x7FFF is the record's default source.
int16_t GetTrayMediaType(const ModelInfo* model, int32_t tray, const OEMDEV& record);
// 0-9, or 10 for the automatic tray or a tray the record has no entry for.
int GetTrayInfoIndex(int32_t tray, const OEMDEV& record);
bool GetOutputPaperSize(const ModelInfo* model, const OEMDEV& record, SIZE* size);
bool GetPaperSizeAndMargins(const ModelInfo* model, const OEMDEV& record, int32_t paper, bool use_output, SIZE* size,
                            RECT* margins);
bool GetPaperPrintInfo(const ModelInfo* model, int32_t paper, bool use_output, const OEMDEV& record,
                       PaperPrintInfo* info);
bool GetBookletPaperInfo(const ModelInfo* model, const OEMDEV& record, PaperPrintInfo* info);
// Percent; 100 when the papers are unknown or the zoom leaves the model's range.
int CalcFitToPaperZoom(const ModelInfo* model, const OEMDEV& record);

int NormalizeBindingPosition(const ModelInfo* model, OEMDEV& record);
int NormalizePageLayoutOrder(OEMDEV& record);
int NormalizePunchPosition(const ModelInfo* model, OEMDEV& record);
int NormalizeStaplePosition(const ModelInfo* model, OEMDEV& record);
int NormalizeBookletOrder(OEMDEV& record);
int NormalizeLayoutMode(const ModelInfo* model, OEMDEV& record);
