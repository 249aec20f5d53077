/*
 * Maps printers, drivers, ports and per-user DEVMODEs to registry keys and values in the store,
 * and checks the handles and rights that calls come with. Functions that take a Txn work inside
 * the caller's transaction, so several can be combined in one; register_driver and register_port
 * open their own write transaction. Machine-wide records are reached through print_subkey,
 * per-user ones through the Users hive. Where a missing key is an expected case,
 * ERROR_FILE_NOT_FOUND is turned into a spooler error or an empty result, so that it stays
 * distinct from a failing store.
 */
#include "printer_store.h"

#include "../registry/key_path.h"

#include <platform/le.h>
#include <platform/security.h>
#include <platform/text.h>

#include <algorithm>
#include <cstring>

namespace platform::spooler {

namespace {
constexpr size_t kMaxPrinterName = 220;
// Relative to one user's hive; the values in this key are named after printers.
constexpr std::u16string_view kPerUserKey = u"Printers\\DevModePerUser";

// The UTF-16LE units of a value; an odd last byte is no unit.
std::u16string units_of(const std::vector<std::byte>& data) {
  std::u16string s(data.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = load_le<char16_t>(&data[2 * i]);
  return s;
}
// The items of a REG_MULTI_SZ value, up to the empty one that ends the list.
std::vector<std::u16string> multi_sz(const std::vector<std::byte>& data) {
  std::vector<std::u16string> out;
  const std::u16string s = units_of(data);
  for (size_t at = 0; at < s.size();) {
    // Without a closing null, find gives npos, and the minimum turns that into the end of the
    // data, so an unterminated last item is still taken. For "a", null, "bc", null, null the items
    // end at 1 and 4, and the empty one at 5 stops the loop.
    const size_t end = std::min(s.find(u'\0', at), s.size());
    if (end == at) break;
    out.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The values of a record's key, read in one query and looked up by name as
// the store compares names. A missing text is empty; a missing or malformed
// number takes its default.
class KeyValues {
 public:
  static Result<KeyValues> read(Txn& txn, KeyId key) {
    auto v = txn.values(key);
    if (!v) return v.error();
    KeyValues kv;
    kv.values_ = std::move(*v);
    return kv;
  }
  // The pointer refers into values_, so it must not outlive this object. Null means that the key
  // has no such value.
  const RegValue* find(std::u16string_view name) const {
    for (const auto& v : values_)
      if (iequals(v.name, name)) return &v;
    return nullptr;
  }
  std::u16string text(std::u16string_view name) const {
    const RegValue* v = find(name);
    return v ? sz_text(v->data) : std::u16string();
  }
  DWORD number(std::u16string_view name, DWORD dflt = 0) const {
    const RegValue* v = find(name);
    // Only the length decides whether the number is well formed; the registry type is not looked
    // at.
    return v && v->data.size() == sizeof(DWORD) ? load_le<DWORD>(v->data.data()) : dflt;
  }

 private:
  std::vector<RegValue> values_;
};

// The reverse of multi_sz. The items "a" and "bc" become 6 units, or 12 bytes, and an empty list
// becomes one null. Items must not be empty, since the reader takes an empty item as the end of
// the list.
std::vector<std::byte> multi_sz_bytes(const std::vector<std::u16string>& items) {
  std::u16string joined;
  for (const auto& i : items) {
    joined += i;
    joined += u'\0';
  }
  joined += u'\0';
  std::vector<std::byte> out(joined.size() * 2);
  std::memcpy(out.data(), joined.data(), out.size());
  return out;
}
}  // namespace

// Returns FALSE so that a BOOL function can set the error and leave in one statement.
BOOL fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}
BOOL fail(const Error& e) { return fail(e.win32_code()); }

// The effective user's name, passed to the store with each transaction the spooler's code here
// opens.
std::string actor() { return effective_user_name(); }

Status need_admin() {
  auto me = effective_user();
  // Failing to determine the user is reported as its own error and not as a lack of rights.
  if (!me) return me.error();
  if (!me->admin) return Error::win32(ERROR_ACCESS_DENIED, "spooler: administrator rights needed");
  return {};
}

// The cast gives null for handles of other object types. The generation test also rejects a handle
// opened on an earlier generation of the store, whose stored name may no longer mean anything.
Result<std::shared_ptr<PrinterHandle>> handle_of(HANDLE h) {
  auto obj = std::dynamic_pointer_cast<PrinterHandle>(lookup_handle_object(h));
  if (!obj || obj->generation != store::Store::generation())
    return Error::win32(ERROR_INVALID_HANDLE, "spooler: not a printer handle");
  return obj;
}

// Server and Xcv handles pass handle_of but stop here, so callers can use the handle's name as a
// printer name.
Result<std::shared_ptr<PrinterHandle>> printer_of(HANDLE h) {
  auto obj = handle_of(h);
  if (!obj) return obj.error();
  if ((*obj)->kind != PrinterHandle::Kind::Printer)
    return Error::win32(ERROR_INVALID_HANDLE, "spooler: not a printer's handle");
  return obj;
}

Status need_access(const PrinterHandle& h, ACCESS_MASK rights) {
  // Every requested bit must be present, not just one. Access 0x4 with rights 0xC leaves 0x4,
  // which is refused.
  if ((h.access & rights) != rights) return Error::win32(ERROR_ACCESS_DENIED, "spooler: the handle lacks the right");
  return {};
}

Status check_printer_name(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxPrinterName || name.find_first_of(u"\\,") != name.npos)
    return Error::win32(ERROR_INVALID_PRINTER_NAME, "spooler: bad printer name");
  // The registry's own naming rules apply too, because the name is used as a key name. Their
  // message is kept, but the code is replaced so that a bad name has a single error code.
  if (auto s = registry::check_value_name(name); !s) return Error::win32(ERROR_INVALID_PRINTER_NAME, s.error().message);
  return {};
}

Result<KeyId> print_subkey(Txn& txn, std::u16string_view sub, bool create) {
  auto machine = txn.hive(store::Hive::Machine);
  if (!machine) return machine.error();
  std::u16string path(kPrintKey);
  // An empty sub addresses the Print key itself.
  if (!sub.empty()) {
    path += u'\\';
    path += sub;
  }
  return create ? registry::create_path(txn, *machine, path) : registry::open_path(txn, *machine, path);
}

// Does not create anything. The name is checked before the lookup, and a bad name and an unknown
// printer both give ERROR_INVALID_PRINTER_NAME.
Result<KeyId> printer_key(Txn& txn, std::u16string_view name) {
  if (auto s = check_printer_name(name); !s) return s.error();
  auto printers = print_subkey(txn, u"Printers", false);
  if (!printers) {
    // A store that has no Printers key yet has no printers, so this counts as an unknown printer.
    // Other errors pass through unchanged.
    if (printers.error().win32_code() == ERROR_FILE_NOT_FOUND)
      return Error::win32(ERROR_INVALID_PRINTER_NAME, "spooler: no such printer");
    return printers.error();
  }
  auto key = txn.child(*printers, name);
  if (!key && key.error().win32_code() == ERROR_FILE_NOT_FOUND)
    return Error::win32(ERROR_INVALID_PRINTER_NAME, "spooler: no such printer");
  return key;
}

// Readability is checked before any value is loaded. Missing values do not fail the read: texts
// become empty and numbers take their defaults.
Result<PrinterRecord> read_printer(Txn& txn, KeyId key) {
  if (auto s = txn.check_readable(key); !s) return s.error();
  auto values = KeyValues::read(txn, key);
  if (!values) return values.error();
  PrinterRecord p;
  p.name = values->text(u"Name");
  // A record without a Name value is known by the name of its key.
  if (p.name.empty()) {
    auto e = txn.entry(key);
    if (!e) return e.error();
    p.name = e->name;
  }
  p.share = values->text(u"Share Name");
  p.port = values->text(u"Port");
  p.driver = values->text(u"Printer Driver");
  p.comment = values->text(u"Description");
  p.location = values->text(u"Location");
  p.sep_file = values->text(u"Separator File");
  p.print_processor = values->text(u"Print Processor");
  p.datatype = values->text(u"Datatype");
  p.parameters = values->text(u"Parameters");
  p.attributes = values->number(u"Attributes");
  p.priority = values->number(u"Priority", DEF_PRIORITY);
  p.default_priority = values->number(u"Default Priority");
  p.start_time = values->number(u"StartTime");
  p.until_time = values->number(u"UntilTime");
  p.status = values->number(u"Status");
  // The bytes are taken as stored; without the value the DEVMODE stays empty.
  if (const RegValue* dm = values->find(u"Default DevMode")) p.devmode = dm->data;
  return p;
}

// Writes the whole record, empty texts and zero numbers included, so nothing of an older record
// remains in these values. The name goes into the Name value only; the key itself is not renamed.
// The first failing write ends the function, and its error goes back to the caller's transaction.
Status write_printer(Txn& txn, KeyId key, const PrinterRecord& p) {
  const std::pair<const char16_t*, std::u16string_view> texts[] = {
      {u"Name", p.name},
      {u"Share Name", p.share},
      {u"Port", p.port},
      {u"Printer Driver", p.driver},
      {u"Description", p.comment},
      {u"Location", p.location},
      {u"Separator File", p.sep_file},
      {u"Print Processor", p.print_processor},
      {u"Datatype", p.datatype},
      {u"Parameters", p.parameters},
  };
  for (const auto& [name, text] : texts)
    if (auto s = txn.put_value(key, {name, REG_SZ, sz_bytes(text)}); !s) return s;
  const std::pair<const char16_t*, DWORD> numbers[] = {
      {u"Attributes", p.attributes}, {u"Priority", p.priority},   {u"Default Priority", p.default_priority},
      {u"StartTime", p.start_time},  {u"UntilTime", p.until_time}, {u"Status", p.status},
  };
  for (const auto& [name, v] : numbers)
    if (auto s = txn.put_value(key, {name, REG_DWORD, dword_bytes(v)}); !s) return s;
  // An empty DEVMODE is stored as no value at all, which read_printer turns back into an empty
  // one. If the value was already missing, the wanted state is reached and that is a success.
  if (p.devmode.empty()) {
    auto s = txn.remove_value(key, u"Default DevMode");
    if (!s && s.error().win32_code() != ERROR_FILE_NOT_FOUND) return s;
    return {};
  }
  return txn.put_value(key, {u"Default DevMode", REG_BINARY, p.devmode});
}

// No Printers key means an empty list and not an error. A printer that can't be read fails the
// whole call, so callers do not get a partial list.
Result<std::vector<PrinterRecord>> all_printers(Txn& txn) {
  std::vector<PrinterRecord> out;
  auto printers = print_subkey(txn, u"Printers", false);
  if (!printers) {
    if (printers.error().win32_code() == ERROR_FILE_NOT_FOUND) return out;
    return printers.error();
  }
  auto keys = txn.children(*printers);
  if (!keys) return keys.error();
  for (const auto& k : *keys) {
    auto p = read_printer(txn, k.id);
    if (!p) return p.error();
    out.push_back(std::move(*p));
  }
  return out;
}

Result<KeyId> printer_data_key(Txn& txn, std::u16string_view printer, std::u16string_view key_name, bool create) {
  // The empty name is not taken as the printer's own key; EnumPrinterKeyW goes to printer_key for
  // that.
  if (key_name.empty()) return Error::win32(ERROR_INVALID_PARAMETER, "spooler: empty printer data key");
  // The printer must exist even when create is set: only keys below it are made.
  auto pkey = printer_key(txn, printer);
  if (!pkey) return pkey.error();
  // Ex key names may nest ("CopyFiles\ICM"); they stay below the printer's key.
  return create ? registry::create_path(txn, *pkey, key_name) : registry::open_path(txn, *pkey, key_name);
}

Result<DriverRecord> read_driver(Txn& txn, std::u16string_view name) {
  auto drivers = print_subkey(txn, kDriversKey, false);
  // Joins two failures into one, so that a missing drivers key and a missing driver both reach the
  // check below and become ERROR_UNKNOWN_PRINTER_DRIVER.
  Result<KeyId> key = drivers ? txn.child(*drivers, name) : Result<KeyId>(drivers.error());
  if (!key) {
    if (key.error().win32_code() == ERROR_FILE_NOT_FOUND)
      return Error::win32(ERROR_UNKNOWN_PRINTER_DRIVER, "spooler: the driver is not installed");
    return key.error();
  }
  DriverRecord d;
  auto entry = txn.entry(*key);
  if (!entry) return entry.error();
  // Taken from the key and not from the argument, so the record carries the name as stored.
  d.name = entry->name;
  auto values = KeyValues::read(txn, *key);
  if (!values) return values.error();
  d.driver_path = values->text(u"Driver");
  d.data_file = values->text(u"Data File");
  d.config_file = values->text(u"Configuration File");
  d.help_file = values->text(u"Help File");
  d.monitor = values->text(u"Monitor");
  d.default_datatype = values->text(u"Datatype");
  if (const RegValue* deps = values->find(u"Dependent Files")) d.dependent_files = multi_sz(deps->data);
  return d;
}

// Ports are kept below their monitors, so each monitor is searched in turn and the first match is
// returned. Callers need not know which monitor owns the port.
Result<KeyId> port_key(Txn& txn, std::u16string_view port) {
  auto monitors = print_subkey(txn, u"Monitors", false);
  if (monitors) {
    auto list = txn.children(*monitors);
    if (!list) return list.error();
    for (const auto& m : *list) {
      auto ports = txn.child(m.id, u"Ports");
      // A monitor without a Ports key has no ports to offer, and the search goes on with the next
      // one.
      if (!ports) continue;
      auto key = txn.child(*ports, port);
      if (key) return key;
    }
  } else if (monitors.error().win32_code() != ERROR_FILE_NOT_FOUND) {
    return monitors.error();
  }
  return Error::win32(ERROR_UNKNOWN_PORT, "spooler: no such port");
}

// Keeps three outcomes apart: present, absent and unknown because the store failed. Absent
// includes the case that there is no processors key at all.
Result<bool> print_processor_exists(Txn& txn, std::u16string_view name) {
  auto procs = print_subkey(txn, kProcessorsKey, false);
  if (!procs) {
    if (procs.error().win32_code() == ERROR_FILE_NOT_FOUND) return false;
    return procs.error();
  }
  auto key = txn.child(*procs, name);
  if (key) return true;
  if (key.error().win32_code() == ERROR_FILE_NOT_FOUND) return false;
  return key.error();
}

// An empty result means that the user has no DEVMODE of their own for this printer.
Result<std::vector<std::byte>> user_devmode(Txn& txn, std::u16string_view sid, std::u16string_view printer) {
  auto users = txn.hive(store::Hive::Users);
  if (!users) return users.error();
  auto hive = txn.child(*users, sid);
  // A user without a hive here has no settings, so this is an empty result and not an error.
  if (!hive) return std::vector<std::byte>();
  auto key = registry::open_path(txn, *hive, kPerUserKey);
  if (!key) {
    if (key.error().win32_code() == ERROR_FILE_NOT_FOUND) return std::vector<std::byte>();
    return key.error();
  }
  auto v = txn.value(*key, printer);
  if (!v) return v.error();
  // The outer result tells whether the lookup worked, the inner one whether the value exists.
  return *v ? (*v)->data : std::vector<std::byte>();
}

Status set_user_devmode(Txn& txn, std::u16string_view sid, std::u16string_view printer,
                        std::span<const std::byte> devmode) {
  auto users = txn.hive(store::Hive::Users);
  if (!users) return users.error();
  auto hive = txn.child(*users, sid);
  // Unlike in user_devmode, a missing hive is an error, because there is nowhere to store the
  // value.
  if (!hive) return hive.error();
  auto key = registry::create_path(txn, *hive, kPerUserKey);
  if (!key) return key.error();
  // An empty DEVMODE clears the user's setting, and clearing one that does not exist succeeds.
  if (devmode.empty()) {
    auto s = txn.remove_value(*key, printer);
    if (!s && s.error().win32_code() != ERROR_FILE_NOT_FOUND) return s;
    return {};
  }
  return txn.put_value(*key, {std::u16string(printer), REG_BINARY, {devmode.begin(), devmode.end()}});
}

// The vector starts zeroed and is one unit longer than the text, so the last two bytes are the
// terminator. "RAW" gives 8 bytes and an empty text 2.
std::vector<std::byte> sz_bytes(std::u16string_view s) {
  std::vector<std::byte> out((s.size() + 1) * sizeof(char16_t));
  std::memcpy(out.data(), s.data(), s.size() * sizeof(char16_t));
  return out;
}

// Gives the four little-endian bytes that KeyValues::number expects: 3 becomes 03 00 00 00.
std::vector<std::byte> dword_bytes(DWORD v) {
  std::vector<std::byte> out(sizeof v);
  store_le<DWORD>(out.data(), v);
  return out;
}

std::u16string sz_text(const std::vector<std::byte>& data) {
  std::u16string s = units_of(data);
  // Cuts at the first null. When there is none, npos is limited to the length and the whole text
  // is kept.
  s.resize(std::min(s.find(u'\0'), s.size()));
  return s;
}


// Copies the public part and the driver's extra bytes behind it. Both lengths come from the
// structure itself, so the caller's memory must really be that long.
Result<std::vector<std::byte>> copy_devmode(const DEVMODEW* dm) {
  const size_t n = devmode_size(dm);
  if (!n) return Error::win32(ERROR_INVALID_PARAMETER, "spooler: not a DEVMODE");
  const auto* p = reinterpret_cast<const std::byte*>(dm);
  return std::vector<std::byte>(p, p + n);
}

// Everything a DEVMODE may carry is addressed by its own sizes; anything
// shorter than the fields up to dmFields is no DEVMODE.
constexpr size_t kMinDevmode = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

}  // namespace platform::spooler

size_t platform::devmode_size(const DEVMODEW* dm) {
  // dmFields lies at offset 72, so a dmSize below 76 gives 0, as does a null pointer. Callers must
  // take 0 as "not a DEVMODE".
  if (!dm || dm->dmSize < spooler::kMinDevmode) return 0;
  // A dmSize of 220 with 100 extra bytes gives 320.
  return static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
}

namespace platform {

Status register_driver(const DriverRecord& d) {
  if (d.name.empty()) return Error::win32(ERROR_INVALID_PARAMETER, "spooler: a driver needs a name");
  // The name becomes a single key, so it must be exactly one path component; a name with a
  // backslash would split into two.
  if (auto s = registry::split_path(d.name); !s || s->size() != 1)
    return Error::win32(ERROR_INVALID_PARAMETER, "spooler: bad driver name");
  return store::Store::write(spooler::actor(), [&](store::Txn& txn) -> Status {
    auto drivers = spooler::print_subkey(txn, spooler::kDriversKey, true);
    if (!drivers) return drivers.error();
    auto key = txn.make_child(*drivers, d.name);
    if (!key) return key.error();
    const std::pair<const char16_t*, std::u16string_view> texts[] = {
        {u"Driver", d.driver_path},        {u"Data File", d.data_file}, {u"Configuration File", d.config_file},
        {u"Help File", d.help_file},       {u"Monitor", d.monitor},     {u"Datatype", d.default_datatype},
    };
    for (const auto& [name, text] : texts)
      if (auto s = txn.put_value(key->first, {name, REG_SZ, spooler::sz_bytes(text)}); !s) return s;
    // Written even when the list is empty, so that a list from an earlier registration does not
    // remain.
    if (auto s = txn.put_value(key->first, {u"Dependent Files", REG_MULTI_SZ, spooler::multi_sz_bytes(d.dependent_files)});
        !s)
      return s;
    return txn.put_value(key->first, {u"Version", REG_DWORD, spooler::dword_bytes(3)});
  });
}

Status register_port(std::u16string_view port, std::u16string_view monitor, std::span<const RegValueWrite> values) {
  // Both names become parts of a path below, so each must be a single component.
  if (auto s = registry::split_path(port); !s || s->size() != 1)
    return Error::win32(ERROR_INVALID_PARAMETER, "spooler: bad port name");
  if (auto s = registry::split_path(monitor); !s || s->size() != 1)
    return Error::win32(ERROR_INVALID_PARAMETER, "spooler: bad monitor name");
  return store::Store::write(spooler::actor(), [&](store::Txn& txn) -> Status {
    // The search covers all monitors, so a port name is unique across them and not only below its
    // own. It runs in the same write transaction as the creation.
    auto existing = spooler::port_key(txn, port);
    if (existing) return Error::win32(ERROR_ALREADY_EXISTS, "spooler: the port exists");
    // Only ERROR_UNKNOWN_PORT proves that the name is free; after another error the port might
    // exist.
    if (existing.error().win32_code() != ERROR_UNKNOWN_PORT) return existing.error();
    auto monitors = spooler::print_subkey(txn, u"Monitors", true);
    if (!monitors) return monitors.error();
    // Creates missing levels on the way: monitor "Local Port" with port "LPT1:" gives "Local
    // Port\Ports\LPT1:", which is where port_key looks.
    auto key = registry::create_path(txn, *monitors, std::u16string(monitor) + u"\\Ports\\" + std::u16string(port));
    if (!key) return key.error();
    for (const auto& v : values)
      if (auto s = txn.put_value(*key, v); !s) return s;
    return {};
  });
}

}  // namespace platform
