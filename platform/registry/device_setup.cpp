// Device enumeration over the device keys of the registry. A device
// information set is a snapshot of the instance paths taken when it is made;
// the device key is opened through the ordinary registry calls, so reading it
// checks the caller's rights like any other key.
#include "key_path.h"
#include "registry_store.h"

#include <platform/boundary.h>
#include <platform/handles.h>
#include <platform/security.h>
#include <platform/setupapi.h>
#include <platform/text.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Relative to HKEY_LOCAL_MACHINE. Below it lie three levels: enumerator, device and instance.
constexpr std::u16string_view kEnumKey = u"System\\CurrentControlSet\\Enum";
constexpr std::u16string_view kDeviceKeyName = u"Device Parameters";

struct DeviceEntry {
  std::u16string enumerator;
  std::u16string path;  // enumerator\device\instance below kEnumKey
};

struct DeviceInfoSet : KernelObject {
  // The position in this vector is the DevInst handed to callers, so the entries must keep their
  // order for as long as the set lives.
  std::vector<DeviceEntry> devices;
};

// A key that cannot be listed counts as one without subkeys; a partly filled list is dropped.
std::vector<std::u16string> subkey_names(HKEY key) {
  std::vector<std::u16string> names;
  if (reg_list(key, &names, nullptr) != ERROR_SUCCESS) names.clear();
  return names;
}

// Returns a key the caller has to close, or null on failure. The name is copied first because a
// string_view need not end in a terminator.
HKEY open_sub(HKEY parent, std::u16string_view name) {
  HKEY key = nullptr;
  const std::u16string n(name);
  return RegOpenKeyExW(parent, n.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// A copy of the entry of a device of the set (another thread may destroy the
// set meanwhile); nullopt with ERROR_INVALID_PARAMETER or ERROR_INVALID_HANDLE.
std::optional<DeviceEntry> entry_of(HDEVINFO set, PSP_DEVINFO_DATA data) {
  auto s = lookup_handle<DeviceInfoSet>(set);
  if (!s) return std::nullopt;
  // DevInst is the index that SetupDiEnumDeviceInfo stored, so it fits only the set it came from.
  // It is checked against the size because the caller could have changed it.
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst >= s->devices.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return s->devices[data->DevInst];
}

}  // namespace

// Creates the device's parameter key and stores the given values in it. All names are checked
// before the write starts, so a bad one is reported without touching the store.
Status register_device(std::u16string_view enumerator, std::u16string_view device, std::u16string_view instance,
                       std::span<const RegValueWrite> device_values) {
  // Each name must be exactly one path component: a backslash inside one would add a level and
  // break the three-level layout that enumeration walks.
  for (auto name : {enumerator, device, instance})
    if (auto parts = registry::split_path(name); !parts || parts->size() != 1)
      return Error::win32(ERROR_INVALID_PARAMETER, "devices: bad device name");
  for (const auto& v : device_values)
    if (auto s = registry::check_value_name(v.name); !s) return s;
  // With the names USB, dev and inst this gives System\CurrentControlSet\Enum\USB\dev\inst\Device
  // Parameters, the same path that SetupDiOpenDevRegKey builds.
  const std::u16string path = std::u16string(kEnumKey) + u"\\" + std::u16string(enumerator) + u"\\" +
                              std::u16string(device) + u"\\" + std::u16string(instance) + u"\\" +
                              std::u16string(kDeviceKeyName);
  return store::Store::write(effective_user_name(), [&](store::Txn& txn) -> Status {
    auto machine = txn.hive(store::Hive::Machine);
    if (!machine) return machine.error();
    auto key = registry::create_path(txn, *machine, path);
    if (!key) return key.error();
    for (const auto& v : device_values)
      if (auto s = txn.put_value(*key, v); !s) return s;
    return {};
  });
}

}  // namespace platform

using platform::DeviceEntry;

// Takes the snapshot by walking enumerators, devices and instances, and returns it as a handle to
// be given to SetupDiDestroyDeviceInfoList. Devices registered later do not appear in it.
HDEVINFO SetupDiGetClassDevsW(const GUID* class_guid, LPCWSTR enumerator, HWND, DWORD flags) {
  return win32_guard(
      [&]() -> HDEVINFO {
        if (flags & DIGCF_DEVICEINTERFACE) {
          SetLastError(ERROR_INVALID_FLAGS);
          return INVALID_HANDLE_VALUE;
        }
        if (!(flags & DIGCF_ALLCLASSES) && !class_guid) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return INVALID_HANDLE_VALUE;
        }
        auto set = std::make_shared<platform::DeviceInfoSet>();
        // Classes are not kept: a class asked for by GUID has no devices.
        if (flags & DIGCF_ALLCLASSES) {
          // If the Enum key cannot be opened the set stays empty and the call still succeeds; the
          // caller then sees no devices at the first enumeration.
          UniqueHKey root(platform::open_sub(HKEY_LOCAL_MACHINE, platform::kEnumKey));
          if (root.get()) {
            for (const auto& e : platform::subkey_names(root.get())) {
              // A null or empty enumerator lets every one through. Otherwise the names are
              // compared without regard to case, as registry names are.
              if (enumerator && *enumerator && !platform::iequals(e, enumerator)) continue;
              UniqueHKey ek(platform::open_sub(root.get(), e));
              // A branch that cannot be opened is skipped, so one unreadable key does not hide the
              // other devices.
              if (!ek.get()) continue;
              for (const auto& d : platform::subkey_names(ek.get())) {
                UniqueHKey dk(platform::open_sub(ek.get(), d));
                if (!dk.get()) continue;
                for (const auto& i : platform::subkey_names(dk.get()))
                  set->devices.push_back(DeviceEntry{e, e + u"\\" + d + u"\\" + i});
              }
            }
          }
        }
        HANDLE h = platform::register_handle(set);
        // The failure value of this function is INVALID_HANDLE_VALUE, so a null handle is
        // translated.
        return h ? h : INVALID_HANDLE_VALUE;
      },
      INVALID_HANDLE_VALUE);
}

// Callers count index up from 0 until the call fails with ERROR_NO_MORE_ITEMS. They must set
// cbSize beforehand.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) {
  return win32_guard([&]() -> BOOL {
    auto s = platform::lookup_handle<platform::DeviceInfoSet>(set);
    if (!s) return FALSE;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
      SetLastError(ERROR_INVALID_USER_BUFFER);
      return FALSE;
    }
    if (index >= s->devices.size()) {
      SetLastError(ERROR_NO_MORE_ITEMS);
      return FALSE;
    }
    // Zero because the set stores no classes; the position alone identifies the device in later
    // calls.
    data->ClassGuid = GUID{};
    data->DevInst = index;
    data->Reserved = 0;
    return TRUE;
  });
}

// Answers for the enumerator name only. The size and type are stored before the buffer is checked,
// so a first call without a buffer learns how much to allocate.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD type,
                                       PBYTE buffer, DWORD size, PDWORD needed) {
  return win32_guard([&]() -> BOOL {
    const auto e = platform::entry_of(set, data);
    if (!e) return FALSE;
    if (property != SPDRP_ENUMERATOR_NAME) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    // Counted in bytes with the terminator: "USB" needs (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((e->enumerator.size() + 1) * sizeof(char16_t));
    if (needed) *needed = bytes;
    if (type) *type = REG_SZ;
    if (!buffer || size < bytes) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, e->enumerator.c_str(), bytes);
    return TRUE;
  });
}

// Opens the parameter key of one device with the access the caller asks for. On success the caller
// owns the key and must close it; failure is INVALID_HANDLE_VALUE, not null.
HKEY SetupDiOpenDevRegKey(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD scope, DWORD, DWORD key_type, REGSAM access) {
  const auto invalid = reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  return win32_guard(
      [&]() -> HKEY {
        const auto e = platform::entry_of(set, data);
        if (!e) return invalid;
        if (scope != DICS_FLAG_GLOBAL || key_type != DIREG_DEV) {
          SetLastError(ERROR_INVALID_FLAGS);
          return invalid;
        }
        const std::u16string path = std::u16string(platform::kEnumKey) + u"\\" + e->path + u"\\" +
                                    std::u16string(platform::kDeviceKeyName);
        HKEY key = nullptr;
        if (LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key); rc != ERROR_SUCCESS) {
          // Registry calls return their error code instead of setting the last error, so it is
          // passed on here.
          SetLastError(static_cast<DWORD>(rc));
          return invalid;
        }
        return key;
      },
      invalid);
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  return win32_guard([&]() -> BOOL {
    // The lookup by type comes first, so a handle to some other kind of object is refused and not
    // closed.
    if (!platform::lookup_handle<platform::DeviceInfoSet>(set)) return FALSE;
    return platform::unregister_handle(set) ? TRUE : FALSE;
  });
}
