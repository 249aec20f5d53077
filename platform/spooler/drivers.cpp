// Printer drivers, the driver and print-processor directories and the print
// processors.
#include "info_packer.h"
#include "printer_store.h"

#include <platform/boundary.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>

namespace platform::spooler {
namespace {

// A null or empty environment passes and stands for the installed one; any other name has to match
// kEnvironment through iequals.
Status check_environment(LPCWSTR env) {
  if (env && *env && !iequals(env, kEnvironment))
    return Error::win32(ERROR_INVALID_ENVIRONMENT, "spooler: only the Windows x64 environment is installed");
  return {};
}

Status check_local(LPCWSTR server) {
  if (server && *server) return Error::win32(ERROR_INVALID_NAME, "spooler: only the local server is known");
  return {};
}

// Driver files are kept by name; callers get them with the driver folder.
std::u16string driver_file(const std::u16string& name) {
  // An empty name stays empty, so the caller does not get the bare driver folder, and a name with
  // a slash or backslash already counts as a path. Only a plain name such as a.dll is joined to
  // the folder.
  if (name.empty() || name.find_first_of(u"/\\") != name.npos) return name;
  auto dir = driver_dir();
  // When the folder cannot be found out, the plain name goes back instead of an error, so the rest
  // of the driver record can still be reported.
  return dir ? os_path(*dir / native_path(name)) : name;
}

// Takes the path still wrapped in its Result, so a failed lookup is reported here, ahead of a bad
// level or a null needed. Both directory exports end in this call.
BOOL copy_path(const Result<std::filesystem::path>& dir, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (!dir) return fail(dir.error());
  if (level != 1) return fail(ERROR_INVALID_LEVEL);
  if (!needed) return fail(ERROR_INVALID_PARAMETER);
  const std::u16string text = os_path(*dir);
  // The size is in bytes and includes the closing NUL: a path of 20 characters needs (20 + 1) * 2
  // = 42.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  *needed = bytes;
  // needed is already set here, so a caller can ask with a null buffer, allocate that many bytes
  // and call again.
  if (!buffer || size < bytes) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, text.c_str(), bytes);
  return TRUE;
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    if (auto s = check_environment(environment); !s) return fail(s.error());
    if (level < 1 || level > 3) return fail(ERROR_INVALID_LEVEL);
    platform::DriverRecord d;
    // Printer key, printer record and driver record are read in one transaction, each step needing
    // the one before. Only the driver record is moved out, so packing runs after the read has
    // ended.
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto key = printer_key(txn, (*h)->name);
      if (!key) return key.error();
      auto rec = read_printer(txn, *key);
      if (!rec) return rec.error();
      auto drv = read_driver(txn, rec->driver);
      if (!drv) return drv.error();
      d = std::move(*drv);
      return {};
    });
    if (!s) return fail(s.error());
    if (level == 1) {
      InfoPacker pk(sizeof(DRIVER_INFO_1W));
      pk.str(offsetof(DRIVER_INFO_1W, pName), std::u16string_view(d.name));
      return pk.copy_out(buffer, size, needed);
    }
    // The record size bounds what may be set below. Level 2 has no room for the help file and the
    // fields after it, so those stay under the level 3 test; set at level 2 they would land in the
    // string area behind the record.
    const size_t rs = level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
    InfoPacker pk(rs);
    // DRIVER_INFO_2W is the head of DRIVER_INFO_3W: the same offsets serve both.
    pk.put<DWORD>(offsetof(DRIVER_INFO_3W, cVersion), 3);
    pk.str(offsetof(DRIVER_INFO_3W, pName), std::u16string_view(d.name));
    pk.str(offsetof(DRIVER_INFO_3W, pEnvironment), platform::kEnvironment);
    pk.str(offsetof(DRIVER_INFO_3W, pDriverPath), driver_file(d.driver_path));
    pk.str(offsetof(DRIVER_INFO_3W, pDataFile), driver_file(d.data_file));
    pk.str(offsetof(DRIVER_INFO_3W, pConfigFile), driver_file(d.config_file));
    if (level == 3) {
      pk.str(offsetof(DRIVER_INFO_3W, pHelpFile), driver_file(d.help_file));
      std::vector<std::u16string> deps;
      for (const auto& f : d.dependent_files) deps.push_back(driver_file(f));
      // The files a and b become a, NUL, b, NUL, NUL; with no dependent files the pointer is still
      // set and leads to a single NUL.
      pk.multi_str(offsetof(DRIVER_INFO_3W, pDependentFiles), deps);
      pk.str(offsetof(DRIVER_INFO_3W, pMonitorName), std::u16string_view(d.monitor));
      pk.str(offsetof(DRIVER_INFO_3W, pDefaultDataType), std::u16string_view(d.default_datatype));
    }
    return pk.copy_out(buffer, size, needed);
  });
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
  return win32_guard([&]() -> BOOL {
    if (auto s = check_local(server); !s) return fail(s.error());
    if (auto s = check_environment(environment); !s) return fail(s.error());
    return copy_path(platform::printer_driver_directory(), level, buffer, size, needed);
  });
}

BOOL GetPrintProcessorDirectoryW(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                 LPDWORD needed) {
  return win32_guard([&]() -> BOOL {
    if (auto s = check_local(server); !s) return fail(s.error());
    if (auto s = check_environment(environment); !s) return fail(s.error());
    auto root = platform::root();
    // The path is only put together here, not checked on disk. A failed root lookup is carried on
    // as an error for copy_path to report.
    const Result<std::filesystem::path> dir =
        root ? Result<std::filesystem::path>(*root / "spool" / "prtprocs" / "x64")
             : Result<std::filesystem::path>(root.error());
    return copy_path(dir, level, buffer, size, needed);
  });
}

BOOL AddPrintProcessorW(LPCWSTR server, LPCWSTR environment, LPCWSTR path_name, LPCWSTR name) {
  return win32_guard([&]() -> BOOL {
    if (auto s = check_local(server); !s) return fail(s.error());
    if (auto s = check_environment(environment); !s) return fail(s.error());
    if (!path_name || !*path_name || !name || !*name) return fail(ERROR_INVALID_PARAMETER);
    const std::u16string n(name);
    // The name becomes one child key, and a backslash is what separates levels in a registry path.
    if (n.find(u'\\') != n.npos) return fail(ERROR_INVALID_NAME);
    if (auto s = need_admin(); !s) return fail(s.error());
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto procs = print_subkey(txn, kProcessorsKey, true);
      if (!procs) return procs.error();
      auto key = txn.make_child(*procs, n);
      if (!key) return key.error();
      return txn.put_value(key->first, {u"Driver", REG_SZ, sz_bytes(path_name)});
    });
    return s ? TRUE : fail(s.error());
  });
}

BOOL DeletePrintProcessorW(LPCWSTR server, LPCWSTR environment, LPCWSTR name) {
  return win32_guard([&]() -> BOOL {
    if (auto s = check_local(server); !s) return fail(s.error());
    if (auto s = check_environment(environment); !s) return fail(s.error());
    if (!name || !*name) return fail(ERROR_INVALID_PARAMETER);
    if (auto s = need_admin(); !s) return fail(s.error());
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto procs = print_subkey(txn, kProcessorsKey, false);
      // A missing processors key and a missing processor end up in the same Result, so one test
      // turns both into ERROR_UNKNOWN_PRINTPROCESSOR. Other errors pass unchanged.
      Result<KeyId> key = procs ? txn.child(*procs, name) : Result<KeyId>(procs.error());
      if (!key) {
        if (key.error().win32_code() == ERROR_FILE_NOT_FOUND)
          return Error::win32(ERROR_UNKNOWN_PRINTPROCESSOR, "spooler: no such print processor");
        return key.error();
      }
      return txn.remove_tree(*key);
    });
    return s ? TRUE : fail(s.error());
  });
}
