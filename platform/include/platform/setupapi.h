// Device enumeration. Devices are keys of the registry, as the OS keeps them:
//   HKLM\System\CurrentControlSet\Enum\<enumerator>\<device>\<instance>
// with the device's own settings (its "device key") in the subkey
// "Device Parameters" of the instance. Every registered device is present.
#pragma once

#include <platform/guid.h>
#include <platform/registry.h>
#include <platform/result.h>
#include <platform/types.h>

#include <cstddef>
#include <span>
#include <string_view>

using HDEVINFO = void*;

struct SP_DEVINFO_DATA {
  DWORD cbSize;  // set by the caller: sizeof(SP_DEVINFO_DATA)
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
static_assert(sizeof(SP_DEVINFO_DATA) == 32);
static_assert(offsetof(SP_DEVINFO_DATA, Reserved) == 24);
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

constexpr DWORD DIGCF_DEFAULT = 0x01;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_ALLCLASSES = 0x04;
constexpr DWORD DIGCF_PROFILE = 0x08;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;

constexpr DWORD SPDRP_ENUMERATOR_NAME = 0x16;

constexpr DWORD DICS_FLAG_GLOBAL = 0x1;
constexpr DWORD DICS_FLAG_CONFIGSPECIFIC = 0x2;
constexpr DWORD DIREG_DEV = 0x1;
constexpr DWORD DIREG_DRV = 0x2;

// All devices (DIGCF_ALLCLASSES; device classes are not kept, so a class
// GUID without it finds none), optionally of one enumerator. The list is
// taken when the call is made. INVALID_HANDLE_VALUE on failure.
HDEVINFO SetupDiGetClassDevsW(const GUID* class_guid, LPCWSTR enumerator, HWND parent, DWORD flags);
// ERROR_NO_MORE_ITEMS past the last device.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data);
// SPDRP_ENUMERATOR_NAME (REG_SZ) only; size in bytes with the NUL.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD type,
                                       PBYTE buffer, DWORD size, PDWORD needed);
// The device key (DIREG_DEV, DICS_FLAG_GLOBAL); INVALID_HANDLE_VALUE as an
// HKEY on failure, with the error set.
HKEY SetupDiOpenDevRegKey(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD scope, DWORD profile, DWORD key_type,
                          REGSAM access);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

namespace platform {

// Registers a device with the values of its device key, in one transaction
// (administrators only). The three names are single key names.
Status register_device(std::u16string_view enumerator, std::u16string_view device, std::u16string_view instance,
                       std::span<const RegValueWrite> device_values);

}  // namespace platform
