// The rows of the model's paper and output paper tables. Every row begins with
// the head of the option rows, so code that needs only keywords and numbers
// walks these tables like any option table.
#pragma once

#include <common/records/option_rows.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>

// A paper of the model: nValue is its paper id (the public DEVMODE number).
// The blocks are carried for the readers that give them a meaning; each is
// copied only when its flag is set.
struct PaperInfo {
  OptionHead head;
  char16_t szDisplay[48];
  char16_t szDisplayCopy[48];
  char16_t szDisplay2[48];
  char16_t szDisplay2Copy[48];
  char szText[128];
  int32_t nWidth;   // 0.1 mm
  int32_t nLength;  // 0.1 mm
  int32_t bBlockA;
  int32_t BlockA[6][3];
  int32_t bPairB;
  int32_t nPairB1;
  int32_t nPairB2;
  RECT rcMargin;  // printable margins, 0.1 mm; 0 unless bMargins
  int32_t BlockC[6][5];
  int32_t BlockD[4];
  int32_t bMargins;
  int32_t bBlockC;
  int32_t bBlockD;
  int32_t bFeedFlag;  // the automatic binding edge of this paper turns between left and top
  int32_t nFeed2;
  // The paper of half this size, when the entry names it completely.
  int32_t bRelatedPaper;
  char szRelatedPaper[32];
  int32_t nRelated1;
  int32_t nRelated2;
  int32_t nRelated3;
  char szRelatedText[128];
};
static_assert(sizeof(PaperInfo) == 1004);
static_assert(offsetof(PaperInfo, szDisplay) == 48);
static_assert(offsetof(PaperInfo, szDisplayCopy) == 144);
static_assert(offsetof(PaperInfo, szDisplay2) == 240);
static_assert(offsetof(PaperInfo, szDisplay2Copy) == 336);
static_assert(offsetof(PaperInfo, szText) == 432);
static_assert(offsetof(PaperInfo, nWidth) == 560);
static_assert(offsetof(PaperInfo, nLength) == 564);
static_assert(offsetof(PaperInfo, bBlockA) == 568);
static_assert(offsetof(PaperInfo, BlockA) == 572);
static_assert(offsetof(PaperInfo, bPairB) == 644);
static_assert(offsetof(PaperInfo, nPairB1) == 648);
static_assert(offsetof(PaperInfo, nPairB2) == 652);
static_assert(offsetof(PaperInfo, rcMargin) == 656);
static_assert(offsetof(PaperInfo, BlockC) == 672);
static_assert(offsetof(PaperInfo, BlockD) == 792);
static_assert(offsetof(PaperInfo, bMargins) == 808);
static_assert(offsetof(PaperInfo, bBlockC) == 812);
static_assert(offsetof(PaperInfo, bBlockD) == 816);
static_assert(offsetof(PaperInfo, bFeedFlag) == 820);
static_assert(offsetof(PaperInfo, nFeed2) == 824);
static_assert(offsetof(PaperInfo, bRelatedPaper) == 828);
static_assert(offsetof(PaperInfo, szRelatedPaper) == 832);
static_assert(offsetof(PaperInfo, nRelated1) == 864);
static_assert(offsetof(PaperInfo, nRelated3) == 872);
static_assert(offsetof(PaperInfo, szRelatedText) == 876);

// An output paper: nValue is its paper id (356 and 357 the document's own
// paper, 358 twice its size).
struct OutPaperInfo {
  OptionHead head;
  char16_t szDisplay[48];
  char16_t szDisplayCopy[48];
  char16_t szDisplay2[48];
  char16_t szDisplay2Copy[48];
  int32_t nOut1;
  int32_t nOut2;
};
static_assert(sizeof(OutPaperInfo) == 440);
static_assert(offsetof(OutPaperInfo, szDisplay) == 48);
static_assert(offsetof(OutPaperInfo, szDisplayCopy) == 144);
static_assert(offsetof(OutPaperInfo, szDisplay2) == 240);
static_assert(offsetof(OutPaperInfo, szDisplay2Copy) == 336);
static_assert(offsetof(OutPaperInfo, nOut1) == 432);
static_assert(offsetof(OutPaperInfo, nOut2) == 436);
