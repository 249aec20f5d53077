// The rules that tie settings of the private record together: the physical
// sheet's orientation, the binding edge, the output paper and its sizes, the
// fit-to-paper zoom, and the normalisers that bring dependent values back
// into range after a change. All are pure functions of the model tables and
// the record; each normaliser changes only its own field and answers 1 when
// it changed it, else 0.
#pragma once

#include <common/rules/binding_rules.h>
#include <common/tables/model_info.h>
#include <common/records/oemdev_record.h>
#include <common/tables/tray_tables.h>

#include <platform/types.h>

#include <cstdint>


inline constexpr int32_t kPaperUserSize = 256;
inline constexpr int32_t kOutPaperAuto = 356;
inline constexpr int32_t kOutPaperSame = 357;
inline constexpr int32_t kOutPaperTwice = 358;

// 1 landscape sheet, 0 portrait sheet, -1 an N-up layout the rules do not know.
int GetNupSheetLandscape(const OEMDEV& record);
// The portrait reading of the N-up orders and pictures: a portrait document,
// or (except on the oldest systems) a square paper.
bool IsNupPortrait(const OEMDEV& record);
// -1 none or unknown, 0 two pages on a portrait page, 1 two pages on a
// landscape page, 2 four to sixteen pages.
int GetNupLayoutKind(const OEMDEV& record);
bool GetOutputPaperSize(const ModelInfo* model, const OEMDEV& record, SIZE* size);
bool GetPaperSizeAndMargins(const ModelInfo* model, const OEMDEV& record, int32_t paper, bool use_output, SIZE* size,
                            RECT* margins);
// Percent; 100 when the papers are unknown or the zoom leaves the model's range.
int CalcFitToPaperZoom(const ModelInfo* model, const OEMDEV& record);

int NormalizeBindingPosition(const ModelInfo* model, OEMDEV& record);
int NormalizePageLayoutOrder(OEMDEV& record);
int NormalizePunchPosition(const ModelInfo* model, OEMDEV& record);
int NormalizeStaplePosition(const ModelInfo* model, OEMDEV& record);
int NormalizeBookletOrder(OEMDEV& record);
int NormalizeLayoutMode(const ModelInfo* model, OEMDEV& record);
