// How the device option page learns from the printer itself what is
// installed: the installable options and (over USB) the paper in each tray,
// through devproc's bound queries, and the device's authentication kinds and
// encryption-key setting through the device-login exports. The page builds a
// request with AcquireDeviceInfo, applies it and frees it in one handler.
#pragma once

#include <common/records/device_query_records.h>
#include <common/records/devoption_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

// One acquisition's rows: zero-filled global memory, freed by
// FreeDeviceRequest.
struct DeviceRequest {
  DWORD nOptions;
  OptionReqItem* pOptions;
  DWORD nTrays;
  TrayStatusItem* pTrays;
};

// TRUE when the device's connection was resolved and, with query, the
// device answered with options the driver can use. With messages, every
// failure is told in a warning box. The sheet's DevOption is left as it was
// on any failure.
BOOL AcquireDeviceInfo(HWND page, SheetHandle sheet, BOOL query, BOOL messages, DeviceRequest* request);

// The warning that the printer gave no information (the one a failed
// acquisition shows): what a dialog tells its user when a question of the
// device got no answer within its bound.
void ShowDeviceNotAnswered(HWND owner);

// One option row per device-option feature (at most the DevOption's 64), in
// table order, then the tray rows. FALSE when memory runs out (the request
// is then empty).
BOOL BuildOptionRequest(DeviceRequest* request, DevOption* devoption);
// One row per input tray of the model but the automatic one, at most ten;
// each row's tray names the DevOption's tray slot of its position.
BOOL BuildTrayRequest(DeviceRequest* request, DevOption* devoption);
void FreeDeviceRequest(DeviceRequest* request);

// The trays' reported media into the sheet's tray slots.
void ApplyTrayStatus(HWND page, SheetHandle sheet, LPCSTR address, const DeviceRequest* request);
// The detected options into the sheet's DevOption; a device that reports
// another machine type may reset the record to its defaults first (asked
// when interactive and automatic acquisition is off: *cancelled is 1 when the
// user declined, and nothing is applied). Then the page is refreshed.
void ApplyOptionResults(HWND page, SheetHandle sheet, LPCSTR address, BOOL interactive, int* cancelled,
                        const DeviceRequest* request);
// The device's authentication and account-track kinds into the sheet's
// DevOption and, on models with the encryption key, its encryption-key
// setting into the work data; then the page is refreshed or re-checked.
void ReadDeviceAuthAndEncryption(HWND page, SheetHandle sheet);

// Frees the sheet's USB status answer and wipes what the work data holds of
// the device: the page calls it when it is destroyed.
void ReleaseDeviceAcquisition(SheetHandle sheet);

// What the acquisition asks of the device option page, which owns its
// controls: refill the option list and combo with the constraint pass and
// hints; only re-check the constraints after a refused device; show the
// encryption-key switch again.
enum class DeviceOptionPageUpdate { Refresh, Recheck, EncryptionKeyCheck };
using DeviceOptionPageHook = void (*)(HWND page, SheetHandle sheet, DeviceOptionPageUpdate update);
// The page sets its hook when it opens; null: nothing to update.
void SetDeviceOptionPageHook(DeviceOptionPageHook hook);
void update_device_option_page(HWND page, SheetHandle sheet, DeviceOptionPageUpdate update);
