// Which SNMP implementation serves the device queries: the system's
// management libraries when both are there with every entry point, else the
// built-in manager.
#include "snmp_api.h"
#include "snmp_ber.h"

#include <platform/files.h>
#include <platform/loader.h>
#include <platform/system.h>

#include <string>

namespace {

constexpr char16_t kMgmtApi[] = u"MGMTAPI.DLL";
constexpr char16_t kSnmpApi[] = u"SNMPAPI.DLL";

// The path is built from the system directory, so a library of the same name in another search
// directory is not picked up. GetSystemDirectoryW returns 0 on failure and the size it needs when
// the buffer is too short; both cases give null.
HMODULE load_system_library(std::u16string_view name) {
  WCHAR dir[MAX_PATH];
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::u16string path(dir, n);
  path += u'\\';
  path += name;
  return LoadLibraryW(path.c_str());
}

// The slot is written even when the lookup fails, so a missing entry point leaves it null.
template <class F>
bool resolve(HMODULE module, const char* name, F& slot) {
  slot = GetProcAddressAs<F>(module, name);
  return slot != nullptr;
}

bool nt_family(DWORD& major) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return false;
  major = info.dwMajorVersion;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// Clearing both handles lets a later call run without freeing a library twice.
void free_system_libraries(SnmpApiTable& t) {
  if (t.mgmtapi) FreeLibrary(t.mgmtapi);
  if (t.snmpapi) FreeLibrary(t.snmpapi);
  t.mgmtapi = t.snmpapi = nullptr;
}

}  // namespace

SnmpApiTable& snmp_api() {
  static SnmpApiTable table;
  return table;
}

// Tests the slots themselves, not the bound flag.
bool SnmpIsBound() {
  const SnmpApiTable& t = snmp_api();
  return t.SnmpUtilMemAlloc && t.SnmpUtilMemFree && t.SnmpUtilOidFree && t.SnmpUtilVarBindFree &&
         t.SnmpUtilVarBindListFree && t.SnmpMgrOpen && t.SnmpMgrClose && t.SnmpMgrRequest && t.SnmpMgrStrToOid;
}

// Does nothing once bound is set. After a failed attempt the flag is 0, so the next call tries the
// libraries again.
void BindSnmpApi() {
  SnmpApiTable& t = snmp_api();
  if (t.bound) return;
  DWORD major = 0;
  if (nt_family(major)) {
    t.mgmtapi = load_system_library(kMgmtApi);
    t.snmpapi = load_system_library(kSnmpApi);
  }
  if (!t.mgmtapi || !t.snmpapi) {
    free_system_libraries(t);
    t = BuiltinSnmpApi();
    // Set after the assignment, which replaces the whole table, this flag included.
    t.bound = 1;
    return;
  }
  const bool all = resolve(t.snmpapi, "SnmpUtilMemAlloc", t.SnmpUtilMemAlloc) &&
                   resolve(t.snmpapi, "SnmpUtilMemFree", t.SnmpUtilMemFree) &&
                   resolve(t.snmpapi, "SnmpUtilOidFree", t.SnmpUtilOidFree) &&
                   resolve(t.snmpapi, "SnmpUtilVarBindFree", t.SnmpUtilVarBindFree) &&
                   resolve(t.snmpapi, "SnmpUtilVarBindListFree", t.SnmpUtilVarBindListFree) &&
                   resolve(t.mgmtapi, "SnmpMgrOpen", t.SnmpMgrOpen) &&
                   resolve(t.mgmtapi, "SnmpMgrClose", t.SnmpMgrClose) &&
                   resolve(t.mgmtapi, "SnmpMgrRequest", t.SnmpMgrRequest);
  bool to_oid = false;
  if (all) {
    // Below major version 5 the library's own SnmpMgrStrToOid is not looked up; from 5 on, its
    // absence fails the whole binding.
    if (major < 5) {
      t.SnmpMgrStrToOid = BuiltinStrToOid;
      to_oid = true;
    } else {
      to_oid = resolve(t.mgmtapi, "SnmpMgrStrToOid", t.SnmpMgrStrToOid);
    }
  }
  if (all && to_oid) {
    t.bound = 1;
    return;
  }
  // An incomplete pair serves nobody: the queries fail until a new load, and
  // no slot keeps pointing into a library that is gone.
  free_system_libraries(t);
  t = SnmpApiTable{};
}

// Pointers copied out of the table must not be called after this.
void UnbindSnmpApi() {
  SnmpApiTable& t = snmp_api();
  free_system_libraries(t);
  t = SnmpApiTable{};
}
