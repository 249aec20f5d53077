// What a document sheet fetches from the device beside the settings: the
// device's header/footer data and its overlay list, kept in the sheet's work
// data for the pages that show them. Choosing a favourite asks the device
// for what the favourite's settings use, when the device options say to
// acquire automatically.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

// The sheet's buffers (kSheetHeaderFooterBytes and kSheetDevOverlayListBytes,
// zero-filled when made), allocated on the first request; null for the
// stand-by context, no sheet or no memory.
BYTE* Sheet_DevHeaderFooter(SheetHandle sheet);
BYTE* Sheet_DevOverlayList(SheetHandle sheet);
// Frees both buffers and clears their acquired flags.
void FreeSheetDeviceData(PageWorkData& work);

// After a favourite was applied: when the sheet has device options and the
// device's address is found, the acquired flags are cleared and, with
// automatic acquisition on, the header/footer data (the record prints
// headers or footers) and the overlay list (the model keeps overlays on the
// device and the record uses one from it) are fetched in one login. A
// failed look-up or request changes nothing else.
void EasySet_RequestDeviceData(SheetHandle sheet);
