// The outside device-login library, loaded from uiproc's own folder with the
// first session of the process and freed with the last. Every one of its
// entry points must be there, also those uiproc never calls: a library
// without them is not one this driver was built for.
#pragma once

#include <common/records/device_login_records.h>

#include <platform/types.h>

struct DeviceLoginLibrary {
  DCONConfigurationCheckFn configuration_check = nullptr;
  DCONAccessInitFn access_init = nullptr;
  DCONGetErrorDetailFn error_detail = nullptr;
  DCONGetAuthCapabilityFn auth_capability = nullptr;
  DCONGetMiddleServerSettingFn middle_server_setting = nullptr;
  DCONLoginFn login = nullptr;
  DCONGetDevicePermanentSettingFn permanent_setting = nullptr;
  DCONGetFileInfoFn file_info = nullptr;
  DCONGetPrinterEncryptionSettingFn encryption_setting = nullptr;
  DCONLogoutFn logout = nullptr;
  DCONAccessEndFn access_end = nullptr;
};

// Takes a reference; the module handle, or null (nothing kept) when the
// library or one of its entry points is missing. A caller that finds a load
// in progress on another thread waits for it.
HMODULE DCON_LoadClientLibrary();
// Gives a reference back; the last one frees the library.
void DCON_ReleaseClientLibrary();
// The entry points while a reference is held.
const DeviceLoginLibrary& dcon_library();
