/*
 * Enforces the copies rule through early returns, so a standby sheet, missing record, single copy
 * or collated job stays untouched; bOHP is cleared before the sheet is told and the page
 * repainted.
 */
#include "ohp_interleave.h"

#include "basic_page.h"
#include "easyset_ctrl.h"

#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/window.h>

void DropOHPInterleaveForCopies(HWND page, SheetHandle sheet) {
  if (!sheet || Sheet_IsStandby(sheet)) return;
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  if (!record || record->nCopies.get() < 2 || record->bCollate || !record->bOHP) return;
  record->bOHP = 0;
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  MarkEasySetModified(page, record);
  BasicPageEnablePass(page);
  InvalidateRect(page, nullptr, TRUE);
}
