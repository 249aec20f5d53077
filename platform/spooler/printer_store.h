// The spooler's records in the registry rows of the store, and the printer
// handle object shared by the spooler's sources.
#pragma once

#include "../registry/registry_store.h"

#include <platform/handles.h>
#include <platform/spooler.h>
#include <platform/unique.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::spooler {

using store::KeyId;
using store::RegValue;
using store::Txn;

inline constexpr std::u16string_view kDriversKey = u"Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr std::u16string_view kProcessorsKey = u"Environments\\Windows x64\\Print Processors";

struct PrinterRecord {
  std::u16string name;
  std::u16string share;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  std::u16string sep_file;
  std::u16string print_processor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = DEF_PRIORITY;
  DWORD default_priority = 0;
  DWORD start_time = 0;
  DWORD until_time = 0;
  DWORD status = 0;
  std::vector<std::byte> devmode;  // the printer's default DEVMODE, may be empty
};

inline void close_spool_file(std::FILE* f) { std::fclose(f); }
using UniqueSpoolFile = Unique<std::FILE*, &close_spool_file>;

struct PrinterHandle : KernelObject {
  enum class Kind { Printer, Server, XcvPort, XcvMonitor };
  Kind kind = Kind::Printer;
  std::u16string name;  // printer, port or monitor name as stored
  ACCESS_MASK access = 0;
  std::u16string datatype;         // from PRINTER_DEFAULTS
  std::vector<std::byte> devmode;  // from PRINTER_DEFAULTS
  uint64_t generation = 0;

  // The raw document in progress on this handle.
  std::mutex mu;
  DWORD job = 0;
  UniqueSpoolFile spool;
  uint64_t written = 0;
  DWORD pages = 0;
};

// The handle object of h when it is a live handle of the current store;
// ERROR_INVALID_HANDLE otherwise.
Result<std::shared_ptr<PrinterHandle>> handle_of(HANDLE h);
Result<std::shared_ptr<PrinterHandle>> printer_of(HANDLE h);  // a printer, not a server or Xcv handle
Status need_access(const PrinterHandle& h, ACCESS_MASK rights);
// The calling thread's user must be an administrator.
Status need_admin();

// Local printer names: not empty, at most 220 characters, no backslash or
// comma (a backslash would make it a connection, a comma splits spooler
// strings).
Status check_printer_name(std::u16string_view name);

// The data types the print processors take ("RAW", "XPS_PASS", "TEXT", ...).
bool datatype_supported(std::u16string_view type);

// HKLM\...\Print\<sub> (created when create is set).
Result<KeyId> print_subkey(Txn& txn, std::u16string_view sub, bool create);
// The key of a printer; ERROR_INVALID_PRINTER_NAME when there is none.
Result<KeyId> printer_key(Txn& txn, std::u16string_view name);
Result<PrinterRecord> read_printer(Txn& txn, KeyId key);
Status write_printer(Txn& txn, KeyId key, const PrinterRecord& p);
Result<std::vector<PrinterRecord>> all_printers(Txn& txn);

// The key of the printer data key key_name of a printer ("PrinterDriverData"
// for GetPrinterDataW); create makes it.
Result<KeyId> printer_data_key(Txn& txn, std::u16string_view printer, std::u16string_view key_name, bool create);

// A driver's record; ERROR_UNKNOWN_PRINTER_DRIVER when it is not installed.
Result<DriverRecord> read_driver(Txn& txn, std::u16string_view name);
// The port's record key below its monitor; ERROR_UNKNOWN_PORT when missing.
Result<KeyId> port_key(Txn& txn, std::u16string_view port);
Result<bool> print_processor_exists(Txn& txn, std::u16string_view name);

// The per-user DEVMODE of a printer in the hive of the user with this SID.
Result<std::vector<std::byte>> user_devmode(Txn& txn, std::u16string_view sid, std::u16string_view printer);
Status set_user_devmode(Txn& txn, std::u16string_view sid, std::u16string_view printer,
                        std::span<const std::byte> devmode);

// Values.
std::vector<std::byte> sz_bytes(std::u16string_view s);
std::vector<std::byte> dword_bytes(DWORD v);
std::u16string sz_text(const std::vector<std::byte>& data);

// A DEVMODE copied out of caller memory after its sizes are checked.
Result<std::vector<std::byte>> copy_devmode(const DEVMODEW* dm);

// BOOL failures with the last error.
BOOL fail(DWORD code);
BOOL fail(const Error& e);

// The identity and SID every call acts with.
std::string actor();

}  // namespace platform::spooler
