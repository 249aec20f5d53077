// The record the preview pane hands to devproc's printer view. It is
// byte-packed; the pane's later fields (other bins, finishing) follow these.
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
  int32_t bOutBin258;    // the output bin with code 258 is selected
  int32_t bOutBin271;
};
#pragma pack(pop)
static_assert(offsetof(PrnViewInfo, pDevOptFeature) == 1 && offsetof(PrnViewInfo, pDevOption) == 9 &&
              offsetof(PrnViewInfo, szInputTray) == 17 && offsetof(PrnViewInfo, bOutBin258) == 49 &&
              offsetof(PrnViewInfo, bOutBin271) == 53 && sizeof(PrnViewInfo) == 57);

// devproc's drawing exports as callers bind them: common/peers/devproc_calls.h.
