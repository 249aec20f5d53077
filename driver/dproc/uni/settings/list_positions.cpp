/*
 * Brings the record's list positions back within the current list sizes; TRUE means only that
 * wWmkListPos was reset to 0.
 */
#include "list_positions.h"

BOOL FixListPositions(int forms, int shared, int own, OEMDEV* record) {
  if (!record) return FALSE;
  if (forms > 0) {
    const int position = record->nFormListPos.get();
    if (position < 0 || position >= forms) record->nFormListPos.set(0);
  } else {
    // No form to point at: the overlay goes off.
    record->nFormListPos.set(-1);
    record->bOverlay = 0;
    if (record->bOverlay_Switch && record->nOverlay_Switch_op == 1) record->bOverlay_Switch = 0;
  }
  // Widened before adding, so that shared + own cannot overflow an int.
  if (static_cast<long long>(record->wWmkListPos.get()) >= static_cast<long long>(shared) + own) {
    record->wWmkListPos.set(0);
    return TRUE;
  }
  return FALSE;
}
