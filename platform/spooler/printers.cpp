// Printers: handles, AddPrinterW, GetPrinterW/SetPrinterW, enumeration and
// the user's default printer.
#include "info_packer.h"
#include "job_queue.h"
#include "printer_store.h"

#include "../registry/key_path.h"

#include <platform/boundary.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>

namespace platform::spooler {
namespace {

// Serves the Win32 printer calls from a transactional store. OpenPrinterW resolves a name, records
// the granted access in a PrinterHandle and registers it. The calls that take a printer handle
// look the printer up again by the handle's name inside their own transaction, so they work on the
// current record and fail if its key is gone. Reads copy records out of the transaction and then
// pack them into the caller's buffer. DeletePrinter and the administrative levels of SetPrinterW
// write through job_queue::write, because they may remove jobs together with the printer change;
// the other writers use Store::write directly.
constexpr std::u16string_view kXcvPort = u",XcvPort ";
constexpr std::u16string_view kXcvMonitor = u",XcvMonitor ";
constexpr std::u16string_view kDefaultPrinterKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
// Rights that change a printer or the server: only administrators get them.
constexpr ACCESS_MASK kAdminRights =
    PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER;

// Maps a null pointer to an empty string, so a record holds no difference between a field the
// caller left null and one given as empty.
std::u16string text_of(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

// The fields a level-2 record sets (not the name); Status and cJobs are the
// spooler's own and stay.
void take_info2(PrinterRecord& p, const PRINTER_INFO_2W& in) {
  // Each assignment replaces the old value, so a null string in the input clears the field rather
  // than keeping it. A caller that updates an existing printer must therefore pass a complete
  // level-2 structure.
  p.share = text_of(in.pShareName);
  p.port = text_of(in.pPortName);
  p.driver = text_of(in.pDriverName);
  p.comment = text_of(in.pComment);
  p.location = text_of(in.pLocation);
  p.sep_file = text_of(in.pSepFile);
  p.print_processor = text_of(in.pPrintProcessor);
  // A null or empty data type becomes RAW, so the datatype_supported check that follows in
  // AddPrinterW and SetPrinterW rejects only a type the caller really named.
  p.datatype = in.pDatatype && *in.pDatatype ? text_of(in.pDatatype) : u"RAW";
  p.parameters = text_of(in.pParameters);
  p.attributes = in.Attributes;
  // Zero counts as "not given" for the priority and becomes DEF_PRIORITY; the default priority and
  // the times below are stored as they come, zero included.
  p.priority = in.Priority ? in.Priority : DEF_PRIORITY;
  p.default_priority = in.DefaultPriority;
  p.start_time = in.StartTime;
  p.until_time = in.UntilTime;
}

// The driver, port and print processor a printer names must be installed.
Status check_installed(Txn& txn, const PrinterRecord& p) {
  // The order decides which error the caller sees when several parts are missing: driver first,
  // then port, then print processor. It runs in the caller's transaction, so the check and the
  // write that relies on it see the same state.
  if (auto d = read_driver(txn, p.driver); !d) return d.error();
  if (auto port = port_key(txn, p.port); !port) return port.error();
  auto proc = print_processor_exists(txn, p.print_processor);
  // Two outcomes are kept apart here: the lookup itself failing, which passes its own error on,
  // and a lookup that worked and found no such processor.
  if (!proc) return proc.error();
  if (!*proc) return Error::win32(ERROR_UNKNOWN_PRINTPROCESSOR, "spooler: no such print processor");
  return {};
}

// Asks for an administrator only if the mask holds at least one bit of kAdminRights.
// PRINTER_ACCESS_USE alone, or a mask of 0, returns success without calling need_admin;
// PRINTER_ALL_ACCESS contains PRINTER_ACCESS_ADMINISTER and so is checked.
Status check_admin_for(ACCESS_MASK requested) {
  if (!(requested & kAdminRights)) return {};
  return need_admin();
}

// Fills one PRINTER_INFO_n record at offset at.
void pack_printer(InfoPacker& pk, size_t at, DWORD level, const PrinterRecord& p, DWORD jobs,
                  const std::vector<std::byte>& user_dm) {
  // The levels here must match those in record_size. A level without a case writes nothing, so
  // callers reject unknown levels through record_size or a list of their own before they get here.
  switch (level) {
    case 1: {
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_1W, Flags), PRINTER_ENUM_ICON8);
      // The description is put together from three fields: a printer "Office" with driver
      // "Generic" in "Room 4" gives "Office,Generic,Room 4". An empty location still leaves its
      // comma, as in "Office,Generic,".
      pk.str(at + offsetof(PRINTER_INFO_1W, pDescription), p.name + u"," + p.driver + u"," + p.location);
      pk.str(at + offsetof(PRINTER_INFO_1W, pName), std::u16string_view(p.name));
      pk.str(at + offsetof(PRINTER_INFO_1W, pComment), std::u16string_view(p.comment));
      break;
    }
    case 2: {
      pk.str(at + offsetof(PRINTER_INFO_2W, pPrinterName), std::u16string_view(p.name));
      pk.str(at + offsetof(PRINTER_INFO_2W, pShareName), std::u16string_view(p.share));
      pk.str(at + offsetof(PRINTER_INFO_2W, pPortName), std::u16string_view(p.port));
      pk.str(at + offsetof(PRINTER_INFO_2W, pDriverName), std::u16string_view(p.driver));
      pk.str(at + offsetof(PRINTER_INFO_2W, pComment), std::u16string_view(p.comment));
      pk.str(at + offsetof(PRINTER_INFO_2W, pLocation), std::u16string_view(p.location));
      pk.blob(at + offsetof(PRINTER_INFO_2W, pDevMode), p.devmode);
      pk.str(at + offsetof(PRINTER_INFO_2W, pSepFile), std::u16string_view(p.sep_file));
      pk.str(at + offsetof(PRINTER_INFO_2W, pPrintProcessor), std::u16string_view(p.print_processor));
      pk.str(at + offsetof(PRINTER_INFO_2W, pDatatype), std::u16string_view(p.datatype));
      pk.str(at + offsetof(PRINTER_INFO_2W, pParameters), std::u16string_view(p.parameters));
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, Attributes), p.attributes);
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, Priority), p.priority);
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, DefaultPriority), p.default_priority);
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, StartTime), p.start_time);
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, UntilTime), p.until_time);
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, Status), p.status);
      // The job count is not part of the record; the caller counts the jobs in the transaction
      // that read the record, so both describe the same moment.
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_2W, cJobs), jobs);
      break;
    }
    case 4:
      pk.str(at + offsetof(PRINTER_INFO_4W, pPrinterName), std::u16string_view(p.name));
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_4W, Attributes), p.attributes);
      break;
    case 5:
      pk.str(at + offsetof(PRINTER_INFO_5W, pPrinterName), std::u16string_view(p.name));
      pk.str(at + offsetof(PRINTER_INFO_5W, pPortName), std::u16string_view(p.port));
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_5W, Attributes), p.attributes);
      // Both timeouts are constants in milliseconds, not record fields, and SetPrinterW accepts no
      // level 5 that could change them.
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_5W, DeviceNotSelectedTimeout), 15000);
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_5W, TransmissionRetryTimeout), 45000);
      break;
    case 7:
      // The published state is kept only as an attribute bit, so this level is derived from it;
      // SetPrinterW level 7 sets and clears the same bit.
      pk.put<DWORD>(at + offsetof(PRINTER_INFO_7W, dwAction),
                    (p.attributes & PRINTER_ATTRIBUTE_PUBLISHED) ? DSPRINT_PUBLISH : DSPRINT_UNPUBLISH);
      break;
    case 8:
      pk.blob(at + offsetof(PRINTER_INFO_8W, pDevMode), p.devmode);
      break;
    case 9:
      // Level 9 reports the calling user's own DEVMODE, while levels 2 and 8 report the one stored
      // with the printer. For other levels the caller passes an empty vector.
      pk.blob(at + offsetof(PRINTER_INFO_9W, pDevMode), user_dm);
      break;
  }
}

// Gives the size of the fixed part of one record, and 0 for an unsupported level. GetPrinterW
// relies on that 0 as its level check, so a level added here needs a case in pack_printer too.
size_t record_size(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 7: return sizeof(PRINTER_INFO_7W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
  }
}

// Counts the jobs by the length of the transaction's job list for this printer. A failed lookup is
// returned as an error and not as a count of 0.
Result<DWORD> job_count(Txn& txn, std::u16string_view printer) {
  auto jobs = txn.jobs(printer);
  if (!jobs) return jobs.error();
  return static_cast<DWORD>(jobs->size());
}

// Reads the user's default printer name from the "Device" value below the user's hive. An empty
// string means that there is no default: the hive, the key or the value is absent. A failure to
// read the value is an error. The name is not checked against the installed printers, so callers
// must look it up before they rely on it.
Result<std::u16string> stored_default(Txn& txn, std::u16string_view sid) {
  auto users = txn.hive(store::Hive::Users);
  if (!users) return users.error();
  auto hive = txn.child(*users, sid);
  if (!hive) return std::u16string();
  auto key = registry::open_path(txn, *hive, kDefaultPrinterKey);
  if (!key) return std::u16string();
  auto v = txn.value(*key, u"Device");
  if (!v) return v.error();
  if (!*v) return std::u16string();
  std::u16string device = sz_text((*v)->data);
  // "name,winspool,port": the name ends at the first comma (names have none).
  return device.substr(0, device.find(u','));
}

}  // namespace

// Compares without regard to case, so "raw" is accepted as "RAW". The whole name must match: "RAW
// [FF auto]" is listed on its own and is not covered by "RAW".
bool datatype_supported(std::u16string_view type) {
  for (std::u16string_view t : {u"RAW", u"RAW [FF appended]", u"RAW [FF auto]", u"NT EMF 1.008", u"TEXT", u"XPS_PASS"})
    if (iequals(t, type)) return true;
  return false;
}

}  // namespace platform::spooler

using namespace platform::spooler;

BOOL OpenPrinterW(LPCWSTR name, LPHANDLE printer, PRINTER_DEFAULTSW* defaults) {
  return win32_guard([&]() -> BOOL {
    if (!printer) return fail(ERROR_INVALID_PARAMETER);
    *printer = nullptr;
    // The name picks one of three kinds of handle: empty or null opens the server, one of the two
    // Xcv prefixes opens a port or a monitor, and anything else is taken as a printer name.
    const std::u16string n = text_of(name);
    const ACCESS_MASK requested = defaults ? defaults->DesiredAccess : 0;
    auto h = std::make_shared<PrinterHandle>();
    // The handle remembers the store generation at the time of opening.
    h->generation = platform::store::Store::generation();
    // The rights are checked before the name is looked at, so a caller who lacks them gets the
    // same error whether or not the printer exists.
    if (auto s = check_admin_for(requested); !s) return fail(s.error());
    if (n.empty()) {
      h->kind = PrinterHandle::Kind::Server;
      // A caller who asks for no rights gets the least useful one for the kind of object:
      // enumeration for the server and Xcv handles, PRINTER_ACCESS_USE for a printer. The stored
      // mask is what need_access is later given through the handle.
      h->access = requested ? requested : SERVER_ACCESS_ENUMERATE;
    } else if (n.starts_with(kXcvPort) || n.starts_with(kXcvMonitor)) {
      const bool port = n.starts_with(kXcvPort);
      h->kind = port ? PrinterHandle::Kind::XcvPort : PrinterHandle::Kind::XcvMonitor;
      // Only the part behind the prefix is kept. ",XcvMonitor Local Port" loses its first 12
      // characters and leaves "Local Port", which is then looked up as "Monitors\Local Port".
      h->name = n.substr(port ? kXcvPort.size() : kXcvMonitor.size());
      h->access = requested ? requested : SERVER_ACCESS_ENUMERATE;
      // The transaction only proves that the port or monitor exists; nothing from it is kept in
      // the handle.
      const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
        if (port) {
          auto key = port_key(txn, h->name);
          if (!key) return key.error();
          return {};
        }
        auto key = print_subkey(txn, u"Monitors\\" + h->name, false);
        if (!key) return Error::win32(ERROR_INVALID_PRINTER_NAME, "spooler: no such monitor");
        return {};
      });
      // An unknown port is reported as an invalid printer name, because to the caller of
      // OpenPrinterW the whole string was a printer name. Other errors keep their code.
      if (!s) return fail(s.error().win32_code() == ERROR_UNKNOWN_PORT ? ERROR_INVALID_PRINTER_NAME : s.error().win32_code());
    } else {
      h->kind = PrinterHandle::Kind::Printer;
      h->access = requested ? requested : PRINTER_ACCESS_USE;
      // Data type and DEVMODE are optional defaults for this handle alone; the printer's record is
      // not touched. A null or empty data type leaves the handle's field as it was constructed.
      if (defaults && defaults->pDatatype && *defaults->pDatatype) {
        if (!datatype_supported(defaults->pDatatype)) return fail(ERROR_INVALID_DATATYPE);
        h->datatype = defaults->pDatatype;
      }
      if (defaults && defaults->pDevMode) {
        auto dm = copy_devmode(defaults->pDevMode);
        if (!dm) return fail(dm.error());
        h->devmode = std::move(*dm);
      }
      const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
        auto key = printer_key(txn, n);
        if (!key) return key.error();
        auto rec = read_printer(txn, *key);
        if (!rec) return rec.error();
        // The name comes from the stored record and not from the caller's spelling, and later
        // calls find the printer through it.
        h->name = rec->name;
        return {};
      });
      if (!s) return fail(s.error());
    }
    *printer = platform::register_handle(std::move(h));
    return TRUE;
  });
}

BOOL ClosePrinter(HANDLE printer) {
  return win32_guard([&]() -> BOOL {
    auto h = handle_of(printer);
    if (!h) return fail(h.error());
    // A document left open is ended as the OS ends it: whatever was written
    // stays queued, and the handle goes whatever that answers.
    if ((*h)->job) (void)EndDocPrinter(printer);
    // This has to come last: EndDocPrinter above is given the handle value itself and needs it to
    // be registered still.
    platform::unregister_handle(printer);
    return TRUE;
  });
}

BOOL DeletePrinter(HANDLE printer) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    // DELETE must have been granted when the handle was opened, and OpenPrinterW gives it only to
    // administrators because it is part of kAdminRights.
    if (auto s = need_access(**h, DELETE); !s) return fail(s.error());
    // The printer's queue goes with it: its jobs and their spool files.
    const Status s = job_queue::write([&](Txn& txn, job_queue::Removals& removals) -> Status {
      auto key = printer_key(txn, (*h)->name);
      if (!key) return key.error();
      auto rec = read_printer(txn, *key);
      if (!rec) return rec.error();
      // The purge goes first, and a failed purge returns before the key is removed, so the printer
      // does not vanish while its jobs are kept.
      if (auto purged = removals.purge(rec->name); !purged) return purged;
      return txn.remove_tree(*key);
    });
    return s ? TRUE : fail(s.error());
  });
}

HANDLE AddPrinterW(LPCWSTR server, DWORD level, LPBYTE info) {
  return win32_guard([&]() -> HANDLE {
    // The lambda returns a HANDLE while fail yields a value of another kind, so the comma operator
    // sets the error and then returns nullptr.
    if (server && *server) return fail(ERROR_INVALID_NAME), nullptr;
    if (level != 2) return fail(ERROR_INVALID_LEVEL), nullptr;
    if (!info) return fail(ERROR_INVALID_PARAMETER), nullptr;
    // There is no handle yet whose access could be checked, so the right to administer is tested
    // against the caller directly.
    if (auto s = check_admin_for(PRINTER_ACCESS_ADMINISTER); !s) return fail(s.error()), nullptr;
    const auto* in = reinterpret_cast<const PRINTER_INFO_2W*>(info);
    PrinterRecord p;
    p.name = text_of(in->pPrinterName);
    if (auto s = check_printer_name(p.name); !s) return fail(s.error()), nullptr;
    take_info2(p, *in);
    if (!datatype_supported(p.datatype)) return fail(ERROR_INVALID_DATATYPE), nullptr;
    if (in->pDevMode) {
      auto dm = copy_devmode(in->pDevMode);
      if (!dm) return fail(dm.error()), nullptr;
      p.devmode = std::move(*dm);
    }
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto existing = printer_key(txn, p.name);
      // Here a successful lookup is the failure case. The only lookup error that lets creation go
      // on is ERROR_INVALID_PRINTER_NAME, meaning that the name is free; any other error is
      // returned, so a store problem is not mistaken for a free name.
      if (existing) return Error::win32(ERROR_PRINTER_ALREADY_EXISTS, "spooler: the printer exists");
      if (existing.error().win32_code() != ERROR_INVALID_PRINTER_NAME) return existing.error();
      if (auto c = check_installed(txn, p); !c) return c;
      auto printers = print_subkey(txn, u"Printers", true);
      if (!printers) return printers.error();
      // The installed parts are checked before this point, so a printer that names a missing
      // driver, port or processor creates no key.
      auto key = txn.make_child(*printers, p.name);
      if (!key) return key.error();
      if (auto w = write_printer(txn, key->first, p); !w) return w;
      auto data = txn.make_child(key->first, u"PrinterDriverData");
      if (!data) return data.error();
      return {};
    });
    if (!s) return fail(s.error()), nullptr;
    // The new printer is opened through OpenPrinterW once the write has succeeded, so its handle
    // is built like any other, with full access and the name as stored.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(p.name.c_str(), &h, &all)) return nullptr;
    return h;
  });
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    if (!record_size(level)) return fail(ERROR_INVALID_LEVEL);
    std::u16string sid;
    // The user is needed only for level 9, whose DEVMODE is kept per user; the other levels work
    // without determining one.
    if (level == 9) {
      auto me = platform::effective_user();
      if (!me) return fail(me.error());
      sid = me->sid;
    }
    // These are filled inside the transaction and used after it, so the packing and the copy to
    // the caller's buffer run outside the store.
    PrinterRecord rec;
    DWORD jobs = 0;
    std::vector<std::byte> user_dm;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto key = printer_key(txn, (*h)->name);
      if (!key) return key.error();
      auto r = read_printer(txn, *key);
      if (!r) return r.error();
      rec = std::move(*r);
      auto n = job_count(txn, rec.name);
      if (!n) return n.error();
      jobs = *n;
      if (level == 9) {
        auto dm = user_devmode(txn, sid, rec.name);
        if (!dm) return dm.error();
        user_dm = std::move(*dm);
      }
      return {};
    });
    if (!s) return fail(s.error());
    InfoPacker pk(record_size(level));
    pack_printer(pk, 0, level, rec, jobs, user_dm);
    return pk.copy_out(buffer, size, needed);
  });
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    const std::u16string name = (*h)->name;
    if (level == 9) {
      // The user's own default: any user with a handle may set it.
      if (!info) return fail(ERROR_INVALID_PARAMETER);
      const auto* in = reinterpret_cast<const PRINTER_INFO_9W*>(info);
      // A null pDevMode leaves this empty, and the empty vector is still handed to
      // set_user_devmode.
      std::vector<std::byte> dm;
      if (in->pDevMode) {
        auto copy = copy_devmode(in->pDevMode);
        if (!copy) return fail(copy.error());
        dm = std::move(*copy);
      }
      auto me = platform::effective_user();
      if (!me) return fail(me.error());
      const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
        // The printer must still exist, otherwise settings would be stored for a name that the
        // handle merely remembers.
        if (auto key = printer_key(txn, name); !key) return key.error();
        return set_user_devmode(txn, me->sid, name, dm);
      });
      return s ? TRUE : fail(s.error());
    }
    if (auto s = need_access(**h, PRINTER_ACCESS_ADMINISTER); !s) return fail(s.error());
    // Each level supplies only its change to the record; the shared transaction at the end finds
    // the printer, reads it, applies the change and writes it back. The lambdas capture by
    // reference, which holds because they run before this call returns.
    std::function<Status(PrinterRecord&, Txn&, job_queue::Removals&)> change;
    switch (level) {
      case 0:
        change = [&](PrinterRecord& p, Txn&, job_queue::Removals& removals) -> Status {
          // Pause and resume alter one status bit and keep the others, while SET_STATUS replaces
          // the whole status with the DWORD at info. A purge leaves the record as it is, and the
          // record is then written back unchanged.
          switch (command) {
            case PRINTER_CONTROL_PAUSE: p.status |= PRINTER_STATUS_PAUSED; return {};
            case PRINTER_CONTROL_RESUME: p.status &= ~PRINTER_STATUS_PAUSED; return {};
            case PRINTER_CONTROL_SET_STATUS:
              if (!info) return Error::win32(ERROR_INVALID_PARAMETER, "spooler: no status");
              std::memcpy(&p.status, info, sizeof(DWORD));
              return {};
            case PRINTER_CONTROL_PURGE: return removals.purge(p.name);
            default: return Error::win32(ERROR_INVALID_PRINTER_COMMAND, "spooler: unknown command");
          }
        };
        break;
      case 2:
        // Commands belong to level 0 only, so level 2 refuses a nonzero one instead of ignoring
        // it.
        if (!info || command) return fail(ERROR_INVALID_PARAMETER);
        change = [&](PrinterRecord& p, Txn& txn, job_queue::Removals&) -> Status {
          const auto* in = reinterpret_cast<const PRINTER_INFO_2W*>(info);
          // A null name means "the same printer". A name that differs only in case is accepted
          // too, but the stored spelling stays, since take_info2 does not set the name.
          if (in->pPrinterName && !platform::iequals(in->pPrinterName, p.name))
            return Error::win32(ERROR_NOT_SUPPORTED, "spooler: printers are not renamed");
          // The change is built on a copy and moved into p only when every check has passed.
          // Starting from p also keeps what take_info2 leaves alone: name, status and DEVMODE.
          PrinterRecord n = p;
          take_info2(n, *in);
          if (!datatype_supported(n.datatype)) return Error::win32(ERROR_INVALID_DATATYPE, "spooler: bad data type");
          if (auto c = check_installed(txn, n); !c) return c;
          // A null pDevMode keeps the printer's current DEVMODE here, whereas at level 8 it
          // removes it.
          if (in->pDevMode) {
            auto dm = copy_devmode(in->pDevMode);
            if (!dm) return dm.error();
            n.devmode = std::move(*dm);
          }
          p = std::move(n);
          return {};
        };
        break;
      case 7:
        if (!info) return fail(ERROR_INVALID_PARAMETER);
        change = [&](PrinterRecord& p, Txn&, job_queue::Removals&) -> Status {
          // The pending flag is masked off first, so DSPRINT_PUBLISH with DSPRINT_PENDING set
          // counts as a plain publish. DSPRINT_UPDATE is accepted and changes no attribute.
          const DWORD action = reinterpret_cast<const PRINTER_INFO_7W*>(info)->dwAction & ~DSPRINT_PENDING;
          if (action == DSPRINT_PUBLISH || action == DSPRINT_REPUBLISH) p.attributes |= PRINTER_ATTRIBUTE_PUBLISHED;
          else if (action == DSPRINT_UNPUBLISH) p.attributes &= ~PRINTER_ATTRIBUTE_PUBLISHED;
          else if (action != DSPRINT_UPDATE) return Error::win32(ERROR_INVALID_PARAMETER, "spooler: bad action");
          return {};
        };
        break;
      case 8:
        if (!info) return fail(ERROR_INVALID_PARAMETER);
        change = [&](PrinterRecord& p, Txn&, job_queue::Removals&) -> Status {
          const auto* in = reinterpret_cast<const PRINTER_INFO_8W*>(info);
          // Clearing first makes a null pDevMode mean "no DEVMODE". If the copy below fails, the
          // cleared record is not written, because the error ends the transaction's work before
          // write_printer.
          p.devmode.clear();
          if (in->pDevMode) {
            auto dm = copy_devmode(in->pDevMode);
            if (!dm) return dm.error();
            p.devmode = std::move(*dm);
          }
          return {};
        };
        break;
      default:
        return fail(ERROR_INVALID_LEVEL);
    }
    const Status s = job_queue::write([&](Txn& txn, job_queue::Removals& removals) -> Status {
      auto key = printer_key(txn, name);
      if (!key) return key.error();
      auto rec = read_printer(txn, *key);
      if (!rec) return rec.error();
      // An error from the change returns before write_printer, so a refused command or bad input
      // does not reach the stored record.
      if (auto c = change(*rec, txn, removals); !c) return c;
      return write_printer(txn, *key, *rec);
    });
    return s ? TRUE : fail(s.error());
  });
}

BOOL EnumPrintersW(DWORD flags, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
  return win32_guard([&]() -> BOOL {
    if (!returned || !needed) return fail(ERROR_INVALID_PARAMETER);
    *returned = 0;
    if (name && *name) return fail(ERROR_INVALID_NAME);
    // Only the levels that make sense for a list are allowed; 7, 8 and 9 have a record size but
    // are refused here.
    if (level != 1 && level != 2 && level != 4 && level != 5) return fail(ERROR_INVALID_LEVEL);
    std::u16string sid;
    if (flags & PRINTER_ENUM_DEFAULT) {
      auto me = platform::effective_user();
      if (!me) return fail(me.error());
      sid = me->sid;
    }
    std::vector<PrinterRecord> printers;
    std::vector<DWORD> jobs;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      // With neither flag set the call succeeds with no printers rather than failing.
      if (!(flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_DEFAULT))) return {};
      auto all = all_printers(txn);
      if (!all) return all.error();
      std::u16string dflt;
      if (flags & PRINTER_ENUM_DEFAULT) {
        auto d = stored_default(txn, sid);
        if (!d) return d.error();
        dflt = *d;
      }
      for (auto& p : *all) {
        // The filter applies only when the default is asked for without the local printers. With
        // both flags the whole list is returned, default included, and with no stored default the
        // default-only list is empty, as no printer matches an empty name.
        if ((flags & PRINTER_ENUM_DEFAULT) && !(flags & PRINTER_ENUM_LOCAL) && !platform::iequals(p.name, dflt)) continue;
        auto n = job_count(txn, p.name);
        if (!n) return n.error();
        // Both vectors grow together, so jobs[i] belongs to printers[i] when the records are
        // packed.
        jobs.push_back(*n);
        printers.push_back(std::move(p));
      }
      return {};
    });
    if (!s) return fail(s.error());
    const size_t rs = record_size(level);
    // The fixed records stand side by side at the front: with three printers the packer starts
    // with 3 * rs bytes and the third record begins at 2 * rs. The count is reported only after
    // the copy has succeeded; until then it stays 0.
    InfoPacker pk(rs * printers.size());
    for (size_t i = 0; i < printers.size(); ++i) pack_printer(pk, i * rs, level, printers[i], jobs[i], {});
    if (!pk.copy_out(buffer, size, needed)) return FALSE;
    *returned = static_cast<DWORD>(printers.size());
    return TRUE;
  });
}

BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size) {
  return win32_guard([&]() -> BOOL {
    if (!size) return fail(ERROR_INVALID_PARAMETER);
    auto me = platform::effective_user();
    if (!me) return fail(me.error());
    std::u16string name;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto d = stored_default(txn, me->sid);
      if (!d) return d.error();
      if (d->empty()) return {};
      auto key = printer_key(txn, *d);
      if (!key) return {};  // the default was deleted: there is none
      auto rec = read_printer(txn, *key);
      if (!rec) return rec.error();
      // Returns the name as the printer's record spells it, not as the user's "Device" value does.
      name = rec->name;
      return {};
    });
    if (!s) return fail(s.error());
    // An empty name stands for both cases that ended the transaction without an error: no default
    // stored, or one whose printer is gone.
    if (name.empty()) return fail(ERROR_FILE_NOT_FOUND);
    // Sizes are counted in characters with the terminating null: "Office" needs 7. A null buffer
    // or a smaller size stores 7 in *size and fails, so the caller can allocate and call again.
    const auto need = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < need) {
      *size = need;
      return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, name.c_str(), need * sizeof(WCHAR));
    *size = need;
    return TRUE;
  });
}

BOOL SetDefaultPrinterW(LPCWSTR name) {
  return win32_guard([&]() -> BOOL {
    auto me = platform::effective_user();
    if (!me) return fail(me.error());
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      std::u16string chosen;
      // A given name must belong to an existing printer, and the record's spelling is what gets
      // stored.
      if (name && *name) {
        auto key = printer_key(txn, name);
        if (!key) return key.error();
        auto rec = read_printer(txn, *key);
        if (!rec) return rec.error();
        chosen = rec->name;
      } else {
        // No name: keep a default that exists, else take the first printer.
        auto current = stored_default(txn, me->sid);
        if (!current) return current.error();
        // The stored default counts only if its printer can still be found; then nothing is
        // written. A stale one falls through and is replaced.
        if (!current->empty() && printer_key(txn, *current)) return {};
        auto all = all_printers(txn);
        if (!all) return all.error();
        if (all->empty()) return Error::win32(ERROR_INVALID_PRINTER_NAME, "spooler: no printers");
        chosen = all->front().name;
      }
      auto users = txn.hive(platform::store::Hive::Users);
      if (!users) return users.error();
      // The user's hive must exist already and its absence is an error here, unlike in
      // stored_default, which reads it as "no default". Only the key path below the hive is
      // created when needed.
      auto hive = txn.child(*users, me->sid);
      if (!hive) return hive.error();
      auto key = platform::registry::create_path(txn, *hive, kDefaultPrinterKey);
      if (!key) return key.error();
      // Writes the form that stored_default takes apart: "Office" is stored as
      // "Office,winspool,Ne00:" and read back up to the first comma.
      return txn.put_value(*key, {u"Device", REG_SZ, sz_bytes(chosen + u",winspool,Ne00:")});
    });
    return s ? TRUE : fail(s.error());
  });
}
