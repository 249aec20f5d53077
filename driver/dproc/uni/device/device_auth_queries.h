// What the UI plug-in asks of the device through uiproc at printer
// installation (the exports DCON_GetAuthDevOption and DCON_GetEncryption):
// the device's user-authentication and account-track kinds as installed
// options, and its encryption-key setting. Each call opens and ends
// its own device-login session; on failure nothing of the caller's changes.
#pragma once

#include <common/records/device_login_records.h>  // DevEncryptionSetting
#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>

#include <platform/types.h>

// The "DevUserAuthentication" choice of a DevOption: 1 disabled, 2 general
// server, 3 device, 4 middle server, 0 none of them.
int GetAuthTypeOfDevOption(const DevOption* devoption);

// changed may be null. TRUE when the device reported an authentication or an
// account-track kind; the matching features' options are then selected.
BOOL GetAuthDevOption(HANDLE printer, LPCSTR address, DevOption* devoption, int* changed);
// With a parent window the login may show its failure there; without one it
// is hidden. succeeded may be null; setting receives the 64-byte answer.
BOOL GetDeviceEncryption(HWND parent, HANDLE printer, LPCSTR address, const DevOption* devoption, const OEMDEV* dev,
                         int* succeeded, void* setting);
