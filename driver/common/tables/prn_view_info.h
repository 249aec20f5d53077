// The record the preview pane hands to devproc's printer view. It is
// byte-packed and binds both sides: the pane fills it, devproc reads it.
// Document pages fill every field (show-path 1); the printer pages fill only
// the two pointers and leave the rest 0.
#pragma once

#include <common/records/devoption_record.h>
#include <common/tables/devoption_table.h>

#include <platform/types.h>

#include <cstddef>

#pragma pack(push, 1)
struct PrnViewInfo {
  BYTE bShowSelection;  // document pages: the selected tray and bins are drawn
  const DevOptFeature* pDevOptFeature;
  const DevOption* pDevOption;
  char szInputTray[32];  // keyword of the selected input tray
  int32_t bOutBin258;    // one flag per output bin code: that bin is selected
  int32_t bOutBin271;
  int32_t bOutBin272;
  int32_t bOutBin274;
  int32_t bOutBin276;
  int32_t bOutBin273;
  int32_t bOutBin275;
  int32_t bOutBin277;
  int32_t bOutBin278;
  int32_t bOutBin279;
  int32_t bOutBin280;
  int32_t bOutBin281;
  int32_t bCenterStapleFold;
  BYTE reserved_101[8];
  int32_t bFoldMode3;  // folding on, with the folding mode named
  int32_t bFoldMode5;
  int32_t bTrim;
  int32_t bFoldMode15;
  int32_t bFoldMode13;
  int32_t bFoldMode14;
};
#pragma pack(pop)
static_assert(offsetof(PrnViewInfo, pDevOptFeature) == 1);
static_assert(offsetof(PrnViewInfo, pDevOption) == 9);
static_assert(offsetof(PrnViewInfo, szInputTray) == 17);
static_assert(offsetof(PrnViewInfo, bOutBin258) == 49);
static_assert(offsetof(PrnViewInfo, bOutBin271) == 53);
static_assert(offsetof(PrnViewInfo, bOutBin272) == 57);
static_assert(offsetof(PrnViewInfo, bOutBin274) == 61);
static_assert(offsetof(PrnViewInfo, bOutBin276) == 65);
static_assert(offsetof(PrnViewInfo, bOutBin273) == 69);
static_assert(offsetof(PrnViewInfo, bOutBin275) == 73);
static_assert(offsetof(PrnViewInfo, bOutBin277) == 77);
static_assert(offsetof(PrnViewInfo, bOutBin278) == 81);
static_assert(offsetof(PrnViewInfo, bOutBin279) == 85);
static_assert(offsetof(PrnViewInfo, bOutBin280) == 89);
static_assert(offsetof(PrnViewInfo, bOutBin281) == 93);
static_assert(offsetof(PrnViewInfo, bCenterStapleFold) == 97);
static_assert(offsetof(PrnViewInfo, reserved_101) == 101);
static_assert(offsetof(PrnViewInfo, bFoldMode3) == 109);
static_assert(offsetof(PrnViewInfo, bFoldMode5) == 113);
static_assert(offsetof(PrnViewInfo, bTrim) == 117);
static_assert(offsetof(PrnViewInfo, bFoldMode15) == 121);
static_assert(offsetof(PrnViewInfo, bFoldMode13) == 125);
static_assert(offsetof(PrnViewInfo, bFoldMode14) == 129);
static_assert(sizeof(PrnViewInfo) == 133);

// devproc's drawing exports as callers bind them: common/peers/devproc_calls.h.
