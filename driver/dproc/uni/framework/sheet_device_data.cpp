/*
 * Keeps two buffers for data read from the printer, header/footer and overlay list, in the sheet's
 * work data and fills them with one request. EasySet_RequestDeviceData looks up the device
 * address, derives from the record which parts are needed, and hands the matching buffers to
 * DconRequestData. The buffers are made on first use and reused, so a non-null pointer doesn't
 * show that data arrived; the two acquired flags do.
 */
#include "sheet_device_data.h"

#include "devproc_binding.h"
#include "device_login_client.h"
#include "printer_queries.h"
#include "sheet_lists.h"
#include "sheet_objects.h"
#include "uiproc_tables.h"

#include <common/credentials/credential_store.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/records/device_login_records.h>

namespace {

// The buffers are allocated with the sheet's sizes but announced to the device code with the Dcon
// sizes, so a mismatch would misstate their length; it stops the build instead.
static_assert(kSheetHeaderFooterBytes == kDconHeaderFooterBytes);
static_assert(kSheetDevOverlayListBytes == kDconOverlayListBytes);

// The model keeps its overlay forms on the device.
constexpr int32_t kDeviceOverlayKind = 2;
// The record's overlay choice that prints a form stored on the device.
constexpr BYTE kOverlayFromDevice = 2;

// A standby sheet gives null just like a null handle, so the accessors below return null and the
// request ends early.
PageWorkData* work_of(SheetHandle sheet) {
  return sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr;
}

// The slot is taken by reference so that the new block stays in the work data; size matters only
// on the call that allocates.
BYTE* buffer(BYTE*& slot, size_t size) {
  if (!slot) hold_rows(slot, make_held_rows<BYTE>(size));
  return slot;
}

}  // namespace

BYTE* Sheet_DevHeaderFooter(SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  return work ? buffer(work->pDevHeaderFooter, kSheetHeaderFooterBytes) : nullptr;
}

BYTE* Sheet_DevOverlayList(SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  return work ? buffer(work->pDevOverlayList, kSheetDevOverlayListBytes) : nullptr;
}

void FreeSheetDeviceData(PageWorkData& work) {
  free_held_rows(work.pDevHeaderFooter);
  free_held_rows(work.pDevOverlayList);
  work.bHeaderFooterAcquired = 0;
  work.bDevOverlayListAcquired = 0;
}

void EasySet_RequestDeviceData(SheetHandle sheet) {
  PageWorkData* work = work_of(sheet);
  const DevOption* devoption = Sheet_GetDevOption(sheet);
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  const ModelInfo* model = uiproc_model_info();
  const HANDLE printer = Sheet_GetPrinter(sheet);
  if (!work || !devoption || !record || !model || !printer || printer == INVALID_HANDLE_VALUE) return;
  char16_t name[MAX_PATH] = {};
  if (!GetPrinterNameByHandle(printer, name, MAX_PATH)) return;
  if (GetDeviceIPAddressEx(false, devproc_module(), name, devoption, nullptr, work->szDeviceAddress) != kDevAddrFound)
    return;
  const BOOL middle = IsDevMiddleServerAuth(*devoption, model, uiproc_devoption_table()) ? TRUE : FALSE;
  // Cleared before the request, so that a failed one can't leave a flag vouching for data from an
  // earlier device.
  work->bHeaderFooterAcquired = 0;
  work->bDevOverlayListAcquired = 0;

  DCON_RequestData request{};
  // Without automatic acquisition the request still goes out, with dwRequest 0 and no buffers.
  if (devoption->AutoAcquisition.get()) {
    if (record->bHeadFooter && (request.pHeaderFooter = Sheet_DevHeaderFooter(sheet))) {
      request.dwRequest |= kDconRequestHeaderFooter;
      request.dwHeaderFooterSize = kDconHeaderFooterBytes;
    }
    // The overlay bit needs all three settings and a buffer; with only the header/footer on,
    // dwRequest is just kDconRequestHeaderFooter.
    if (model->fsOverlay_DlgType == kDeviceOverlayKind && record->bOverlay_Switch &&
        record->nOverlay_Switch_op == kOverlayFromDevice && (request.pOverlay = Sheet_DevOverlayList(sheet))) {
      request.dwRequest |= kDconRequestOverlay;
      request.dwOverlaySize = kDconOverlayListBytes;
    }
    // The login goes with the user's stored credentials, as the sheet
    // loaded them, whatever the applied favourite left in the record.
    if (work->bCredLoaded) SecReg_LoadToDevMode(printer, record);
    SheetLists_CopyInterimOnce(sheet);
  }
  // Quietly: the user chose a favourite, not a device session.
  if (!DconRequestData(FALSE, nullptr, printer, record, work->szDeviceAddress, middle, &request, work)) return;
  // Each part is checked by its own result bit, so one flag can become 1 while the other stays 0.
  if (request.dwResult & kDconRequestHeaderFooter) work->bHeaderFooterAcquired = 1;
  if (request.dwResult & kDconRequestOverlay) work->bDevOverlayListAcquired = 1;
}
