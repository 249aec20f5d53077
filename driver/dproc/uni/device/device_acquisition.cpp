/*
 * Finds out how a sheet's printer is connected, asks it for its installed options and trays, and
 * records the outcome in the sheet's work data. An acquisition resolves the address, checks the
 * connection, builds a request from the model tables and sends it by USB or network. Query helpers
 * return a message number, with 0 for success, so one place shows the warning. The caller owns the
 * request rows and frees them with FreeDeviceRequest; the USB status table stays with the work
 * data until the next USB query or ReleaseDeviceAcquisition.
 */
#include "device_acquisition.h"

#include "devproc_binding.h"
#include "message_boxes.h"
#include "printer_queries.h"
#include "settings_rules.h"
#include "uiproc_tables.h"

#include <common/records/record_text.h>

#include <platform/memory.h>
#include <platform/msgbox.h>
#include <platform/secret.h>
#include <platform/spooler.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<DeviceOptionPageHook> g_page_hook{nullptr};

// Message texts of a failed acquisition; every box is a warning under
// caption 7.
constexpr int kAcquireCaption = 7;
constexpr int kMsgNoConnection = 152;
constexpr int kMsgNotAccepted = 153;
constexpr int kMsgNoAnswer = 154;
constexpr int kAnswered = 0;

// Only the four USB conditions have their own text; other failures, including a printer that
// cannot be opened, share the no-answer message.
int address_message(int status) {
  switch (status) {
    case kDevAddrUsbNoBidi: return 290;
    case kDevAddrUsbOffline: return 291;
    case kDevAddrUsbPaused: return 292;
    case kDevAddrUsbJobsQueued: return 293;
    default: return kMsgNoAnswer;
  }
}

void warn(HWND page, BOOL messages, int text) {
  if (messages) MsgStrBox(page, kAcquireCaption, text, 0, MB_OK | MB_ICONWARNING, 0, 0);
}

// GPTR gives fixed, zeroed memory, so the result is directly usable as a pointer and unanswered
// fields read as empty. FreeDeviceRequest returns it with GlobalFree.
template <class Row>
Row* allocate_rows(size_t count) {
  return static_cast<Row*>(GlobalAlloc(GPTR, count * sizeof(Row)));
}

// The table belongs to the device library and goes back through that library's own function.
// Clearing the pointer keeps a second call from releasing it twice.
void release_usb_status(PageWorkData& work) {
  if (!work.pUsbStatus) return;
  if (auto release = devproc_calls().DDProc_DeletePrinterStatus_USB)
    release(static_cast<UsbStatusTable*>(work.pUsbStatus));
  work.pUsbStatus = nullptr;
}

// The USB status request: the answer stays in the work data for the tray
// and media dialogs. 0 when the device answered with a table these models
// serve, else the message text.
int query_usb(HANDLE printer, PageWorkData& work, DeviceRequest& request) {
  release_usb_status(work);
  auto status = devproc_calls().DDProc_GetPrinterStatus_USB;
  if (!status) return kMsgNoAnswer;
  auto* table = status(printer);
  // Stored before the checks below, so a table from an unsupported model is still released later.
  work.pUsbStatus = table;
  if (!table) return kMsgNoAnswer;
  auto supported = devproc_calls().DDProc_IsSupportModel_USB;
  if (!supported) return kMsgNoAnswer;
  if (!supported(printer, table)) return kMsgNotAccepted;
  // What the device could not tell stays empty in the rows: the results
  // themselves say nothing more.
  if (request.nOptions)
    if (auto options = devproc_calls().DDProc_OptionRequest_USB)
      options(printer, table, request.nOptions, request.pOptions);
  if (request.nTrays)
    if (auto trays = devproc_calls().DDProc_InputTrayStatus_USB)
      trays(printer, table, request.nTrays, request.pTrays);
  return kAnswered;
}

int query_network(PageWorkData& work, DeviceRequest& request) {
  auto info = devproc_calls().DDProc_GetPrinterInfo_MIB;
  if (!info) return kMsgNoAnswer;
  // Two results are kept apart: a failed call means no answer, while a successful call with
  // model_ok still FALSE means the device answered but is not accepted.
  BOOL model_ok = FALSE;
  if (!info(work.szDeviceAddress, &model_ok, request.nOptions, request.pOptions, request.nTrays, request.pTrays))
    return kMsgNoAnswer;
  return model_ok ? kAnswered : kMsgNotAccepted;
}

}  // namespace

void ShowDeviceNotAnswered(HWND owner) { warn(owner, TRUE, kMsgNoAnswer); }

void SetDeviceOptionPageHook(DeviceOptionPageHook hook) { g_page_hook.store(hook); }

void update_device_option_page(HWND page, SheetHandle sheet, DeviceOptionPageUpdate update) {
  // The hook is loaded once into a local, so the null test and the call use the same pointer even
  // if another thread replaces it in between.
  if (DeviceOptionPageHook hook = g_page_hook.load()) hook(page, sheet, update);
}

void FreeDeviceRequest(DeviceRequest* request) {
  if (!request) return;
  if (request->pOptions) GlobalFree(request->pOptions);
  if (request->pTrays) GlobalFree(request->pTrays);
  *request = {};
}

// Expects a request without tray rows, since the pointer is overwritten. Usable trays are
// collected first to size the allocation; the automatic tray is skipped and the count stops at the
// number of slots in the record.
BOOL BuildTrayRequest(DeviceRequest* request, DevOption* devoption) {
  if (!request) return FALSE;
  const ModelInfo* info = uiproc_model_info();
  const TrayInfo* trays[kDevOptionTraySlots] = {};
  size_t count = 0;
  for (const TrayInfo& tray : table_rows(info ? info->pInTray.get() : nullptr)) {
    if (tray.head.nValue == kAutoTrayId) continue;
    if (count == kDevOptionTraySlots) break;
    trays[count++] = &tray;
  }
  // A model without selectable trays is not an error; the request simply carries no tray rows.
  if (count == 0) return TRUE;
  request->pTrays = allocate_rows<TrayStatusItem>(count);
  if (!request->pTrays) return FALSE;
  // The count is set only after the allocation succeeded, so a non-zero count always has rows
  // behind it.
  request->nTrays = static_cast<DWORD>(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view keyword = read_ansi_field(trays[i]->head.szKeyword);
    write_ansi_field(request->pTrays[i].szTray, keyword);
    // Request row i and record slot i name the same tray. Slots past the count keep their old
    // content.
    if (!devoption) continue;
    write_ansi_field(devoption->TraySlot[i].szTray, keyword);
    devoption->TraySlot[i].nTrayId = trays[i]->head.nValue;
  }
  return TRUE;
}

BOOL BuildOptionRequest(DeviceRequest* request, DevOption* devoption) {
  if (!request) return FALSE;
  // The record holds 64 features: rows past them could never be applied.
  const auto features = table_rows(uiproc_devoption_table());
  const size_t count = std::min(features.size(), kDevOptionMaxFeatures);
  if (count > 0) {
    request->pOptions = allocate_rows<OptionReqItem>(count);
    if (!request->pOptions) return FALSE;
    request->nOptions = static_cast<DWORD>(count);
    for (size_t i = 0; i < count; ++i)
      write_ansi_field(request->pOptions[i].szOption, read_ansi_field(features[i].head.szKeyword));
  }
  // Option rows may already exist when the tray part fails, so the whole request is emptied and
  // the caller gets no half-built one.
  if (!BuildTrayRequest(request, devoption)) {
    FreeDeviceRequest(request);
    return FALSE;
  }
  return TRUE;
}

// Without query this only tests the connection and returns TRUE with bAcquireReady set and
// bOptionsAcquired clear; request may then be null. With query it also fills the request, whose
// earlier rows are freed first. The messages flag decides only whether a failure shows a box, not
// the result.
BOOL AcquireDeviceInfo(HWND page, SheetHandle sheet, BOOL query, BOOL messages, DeviceRequest* request) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  DevOption* devoption = Sheet_GetDevOption(sheet);
  if (!work || !devoption) return FALSE;
  // Both flags are cleared before anything can fail, so an early return cannot leave an earlier
  // success standing.
  work->bAcquireReady = 0;
  work->bOptionsAcquired = 0;

  const HANDLE printer = Sheet_GetPrinter(sheet);
  char16_t name[MAX_PATH] = {};
  int kind = kDevAddrNetwork;
  const int status = GetPrinterNameByHandle(printer, name, MAX_PATH)
                         ? GetDeviceIPAddressEx(true, devproc_module(), name, devoption, &kind, work->szDeviceAddress)
                         : kDevAddrCannotOpen;
  // Set before the status is checked, so the work data shows the port kind even when the address
  // lookup failed.
  work->bUsbPort = kind == kDevAddrUsb ? 1 : 0;
  if (status != kDevAddrFound) {
    warn(page, messages, address_message(status));
    return FALSE;
  }
  // Only network devices need this library; a missing entry point counts the same as a disabled
  // library.
  if (!work->bUsbPort) {
    auto enabled = devproc_calls().DDProc_IsEnableBdcLib;
    if (!enabled || !enabled()) {
      warn(page, messages, kMsgNoConnection);
      return FALSE;
    }
  }
  work->bAcquireReady = 1;
  if (!query) return TRUE;
  if (!request) return FALSE;

  FreeDeviceRequest(request);
  // The request names the tray slots; they take those names only when the
  // device answered, so a failed acquisition leaves the record as it was.
  DevOption named = *devoption;
  if (!BuildOptionRequest(request, &named)) {
    warn(page, messages, kMsgNoAnswer);
    return FALSE;
  }
  const int text = work->bUsbPort ? query_usb(printer, *work, *request) : query_network(*work, *request);
  if (text != kAnswered) {
    warn(page, messages, text);
    return FALSE;
  }
  // Just the tray names and ids are copied back, leaving the rest of the record alone. Slots the
  // request did not name receive their own old values, because named began as a copy.
  for (size_t i = 0; i < kDevOptionTraySlots; ++i) {
    std::memcpy(devoption->TraySlot[i].szTray, named.TraySlot[i].szTray, sizeof named.TraySlot[i].szTray);
    devoption->TraySlot[i].nTrayId = named.TraySlot[i].nTrayId;
  }
  work->bOptionsAcquired = 1;
  return TRUE;
}

// Returns the work data to its state before an acquisition, and can be repeated because the status
// pointer is cleared on release. The passphrases are overwritten here since the work data itself
// is not freed.
void ReleaseDeviceAcquisition(SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return;
  release_usb_status(*work);
  platform::wipe(work->szDevicePassphrase, sizeof work->szDevicePassphrase);
  platform::wipe(work->szTypedPassphrase, sizeof work->szTypedPassphrase);
  work->bAcquireReady = work->bOptionsAcquired = work->bAuthQueried = work->bEncryptionRead = 0;
  work->nEncryptionType = 0;
  work->bUsbPort = 0;
}
