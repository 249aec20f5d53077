// Print jobs: rows of the store's job table, with their data in spool files
// under <root>/spool/PRINTERS. A raw document ends at the hook of the
// printer's port.
#include "info_packer.h"
#include "printer_store.h"

#include <platform/boundary.h>
#include <platform/files.h>
#include <platform/format.h>
#include <platform/root.h>
#include <platform/security.h>
#include <platform/text.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace platform::spooler {
namespace {

std::mutex g_hooks_mu;
std::map<std::u16string, PortHook>& hooks() {
  static auto* m = new std::map<std::u16string, PortHook>;
  return *m;
}

PortHook hook_for(std::u16string_view port) {
  std::lock_guard lk(g_hooks_mu);
  auto it = hooks().find(store::fold(port));
  if (it != hooks().end()) return it->second;
  it = hooks().find(u"");
  return it != hooks().end() ? it->second : PortHook();
}

Result<std::filesystem::path> spool_file(DWORD job) {
  auto r = root();
  if (!r) return r.error();
  return *r / "spool" / "PRINTERS" / format8("%05u.SPL", job);
}

void remove_spool_file(DWORD job) {
  if (auto p = spool_file(job)) {
    std::error_code ec;
    std::filesystem::remove(*p, ec);  // a file already gone is what we want
  }
}

std::u16string machine_name() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return u"\\\\localhost";
  return u"\\\\" + to_utf16(host);
}

SYSTEMTIME system_time(int64_t ticks) {
  FILETIME ft{static_cast<DWORD>(static_cast<uint64_t>(ticks)), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
  SYSTEMTIME st{};
  FileTimeToSystemTime(&ft, &st);
  return st;
}

void pack_job(InfoPacker& pk, size_t at, DWORD level, const store::JobRow& j, DWORD position) {
  if (level == 1) {
    pk.put<DWORD>(at + offsetof(JOB_INFO_1W, JobId), j.id);
    pk.str(at + offsetof(JOB_INFO_1W, pPrinterName), std::u16string_view(j.printer));
    pk.str(at + offsetof(JOB_INFO_1W, pMachineName), std::u16string_view(j.machine));
    pk.str(at + offsetof(JOB_INFO_1W, pUserName), to_utf16(j.owner));
    pk.str(at + offsetof(JOB_INFO_1W, pDocument), std::u16string_view(j.document));
    pk.str(at + offsetof(JOB_INFO_1W, pDatatype), std::u16string_view(j.datatype));
    pk.put<DWORD>(at + offsetof(JOB_INFO_1W, Status), j.status);
    pk.put<DWORD>(at + offsetof(JOB_INFO_1W, Priority), j.priority);
    pk.put<DWORD>(at + offsetof(JOB_INFO_1W, Position), position);
    pk.put<DWORD>(at + offsetof(JOB_INFO_1W, TotalPages), j.pages);
    pk.put<SYSTEMTIME>(at + offsetof(JOB_INFO_1W, Submitted), system_time(j.submitted));
    return;
  }
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, JobId), j.id);
  pk.str(at + offsetof(JOB_INFO_2W, pPrinterName), std::u16string_view(j.printer));
  pk.str(at + offsetof(JOB_INFO_2W, pMachineName), std::u16string_view(j.machine));
  pk.str(at + offsetof(JOB_INFO_2W, pUserName), to_utf16(j.owner));
  pk.str(at + offsetof(JOB_INFO_2W, pDocument), std::u16string_view(j.document));
  pk.str(at + offsetof(JOB_INFO_2W, pNotifyName), to_utf16(j.owner));
  pk.str(at + offsetof(JOB_INFO_2W, pDatatype), std::u16string_view(j.datatype));
  pk.str(at + offsetof(JOB_INFO_2W, pPrintProcessor), std::u16string_view(j.print_processor));
  pk.str(at + offsetof(JOB_INFO_2W, pParameters), std::u16string_view(j.parameters));
  pk.str(at + offsetof(JOB_INFO_2W, pDriverName), std::u16string_view(j.driver));
  pk.blob(at + offsetof(JOB_INFO_2W, pDevMode), j.devmode);
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, Status), j.status);
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, Priority), j.priority);
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, Position), position);
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, TotalPages), j.pages);
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, Size), static_cast<DWORD>(std::min<uint64_t>(j.size, 0xFFFFFFFFu)));
  pk.put<SYSTEMTIME>(at + offsetof(JOB_INFO_2W, Submitted), system_time(j.submitted));
}

size_t job_record_size(DWORD level) {
  return level == 1 ? sizeof(JOB_INFO_1W) : level == 2 ? sizeof(JOB_INFO_2W) : 0;
}

// Ends the document of a handle: closes its spool file and forgets the job.
void detach_document(PrinterHandle& h) {
  h.spool.reset();
  h.job = 0;
  h.written = 0;
  h.pages = 0;
}

}  // namespace
}  // namespace platform::spooler

namespace platform {
void set_port_hook(std::u16string_view port, PortHook hook) {
  std::lock_guard lk(spooler::g_hooks_mu);
  if (hook) spooler::hooks()[store::fold(port)] = std::move(hook);
  else spooler::hooks().erase(store::fold(port));
}
}  // namespace platform

using namespace platform::spooler;

BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned) {
  return win32_guard([&]() -> BOOL {
    if (!needed || !returned) return fail(ERROR_INVALID_PARAMETER);
    *returned = 0;
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    const size_t rs = job_record_size(level);
    if (!rs) return fail(ERROR_INVALID_LEVEL);
    std::vector<platform::store::JobRow> jobs;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto all = txn.jobs((*h)->name);
      if (!all) return all.error();
      jobs = std::move(*all);
      return {};
    });
    if (!s) return fail(s.error());
    const size_t begin = std::min<size_t>(first, jobs.size());
    const size_t n = std::min<size_t>(count, jobs.size() - begin);
    InfoPacker pk(n * rs);
    for (size_t i = 0; i < n; ++i) pack_job(pk, i * rs, level, jobs[begin + i], static_cast<DWORD>(begin + i + 1));
    if (!pk.copy_out(buffer, size, needed)) return FALSE;
    *returned = static_cast<DWORD>(n);
    return TRUE;
  });
}

BOOL GetJobW(HANDLE printer, DWORD job, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return win32_guard([&]() -> BOOL {
    if (!needed) return fail(ERROR_INVALID_PARAMETER);
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    const size_t rs = job_record_size(level);
    if (!rs) return fail(ERROR_INVALID_LEVEL);
    std::optional<platform::store::JobRow> row;
    DWORD position = 0;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto all = txn.jobs((*h)->name);
      if (!all) return all.error();
      for (size_t i = 0; i < all->size(); ++i)
        if ((*all)[i].id == job) {
          row = std::move((*all)[i]);
          position = static_cast<DWORD>(i + 1);
        }
      return {};
    });
    if (!s) return fail(s.error());
    if (!row) return fail(ERROR_INVALID_PARAMETER);
    InfoPacker pk(rs);
    pack_job(pk, 0, level, *row, position);
    return pk.copy_out(buffer, size, needed);
  });
}

BOOL SetJobW(HANDLE printer, DWORD job, DWORD level, LPBYTE info, DWORD command) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    if (level != 0 || info) return fail(ERROR_INVALID_LEVEL);
    auto me = platform::effective_user();
    if (!me) return fail(me.error());
    bool removed = false;
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto row = txn.job(job);
      if (!row) return row.error();
      if (!*row || !platform::iequals((*row)->printer, (*h)->name))
        return Error::win32(ERROR_INVALID_PARAMETER, "jobs: no such job on this printer");
      // The owner manages a job; anybody else needs to be an administrator.
      if ((*row)->owner != me->name && !me->admin)
        return Error::win32(ERROR_ACCESS_DENIED, "jobs: the job belongs to another user");
      auto j = std::move(**row);
      switch (command) {
        case JOB_CONTROL_PAUSE: j.status |= JOB_STATUS_PAUSED; return txn.update_job(j);
        case JOB_CONTROL_RESUME: j.status &= ~JOB_STATUS_PAUSED; return txn.update_job(j);
        case JOB_CONTROL_RESTART: j.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_PRINTING); return txn.update_job(j);
        case JOB_CONTROL_CANCEL:
        case JOB_CONTROL_DELETE:
        case JOB_CONTROL_SENT_TO_PRINTER:
        case JOB_CONTROL_LAST_PAGE_EJECTED:
          removed = true;
          return txn.remove_job(j.id);
        default: return Error::win32(ERROR_INVALID_PARAMETER, "jobs: unknown command");
      }
    });
    if (!s) return fail(s.error());
    // The writer of a job being spooled notices at its next WritePrinter.
    if (removed) remove_spool_file(job);
    return TRUE;
  });
}

DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE doc_info) {
  return win32_guard(
      [&]() -> DWORD {
        auto h = printer_of(printer);
        if (!h) return fail(h.error());
        if (level != 1) return fail(ERROR_INVALID_LEVEL);
        if (!doc_info) return fail(ERROR_INVALID_PARAMETER);
        if (auto s = need_access(**h, PRINTER_ACCESS_USE); !s) return fail(s.error());
        const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(doc_info);
        // Output to a file is not offered: data goes to the printer's port.
        if (doc->pOutputFile && *doc->pOutputFile) return fail(ERROR_NOT_SUPPORTED);
        std::lock_guard lk((*h)->mu);
        if ((*h)->job) return fail(ERROR_INVALID_PRINTER_STATE);
        auto me = platform::effective_user();
        if (!me) return fail(me.error());
        platform::store::JobRow row;
        row.owner = me->name;
        row.machine = machine_name();
        row.document = doc->pDocName ? std::u16string(doc->pDocName) : std::u16string();
        row.status = JOB_STATUS_SPOOLING;
        row.submitted = platform::store::now_filetime();
        const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
          auto key = printer_key(txn, (*h)->name);
          if (!key) return key.error();
          auto p = read_printer(txn, *key);
          if (!p) return p.error();
          row.printer = p->name;
          row.driver = p->driver;
          row.print_processor = p->print_processor;
          row.parameters = p->parameters;
          row.priority = p->priority;
          row.datatype = doc->pDatatype && *doc->pDatatype ? std::u16string(doc->pDatatype)
                         : !(*h)->datatype.empty()         ? (*h)->datatype
                                                           : p->datatype;
          if (!datatype_supported(row.datatype)) return Error::win32(ERROR_INVALID_DATATYPE, "jobs: bad data type");
          // The job's DEVMODE: the one the handle was opened with, else the
          // user's default, else the printer's.
          row.devmode = (*h)->devmode;
          if (row.devmode.empty()) {
            auto dm = user_devmode(txn, me->sid, p->name);
            if (!dm) return dm.error();
            row.devmode = std::move(*dm);
          }
          if (row.devmode.empty()) row.devmode = p->devmode;
          auto id = txn.add_job(row);
          if (!id) return id.error();
          row.id = *id;
          return {};
        });
        if (!s) return fail(s.error());
        auto path = spool_file(row.id);
        std::FILE* f = nullptr;
        if (path) {
          std::error_code ec;
          std::filesystem::create_directories(path->parent_path(), ec);
          f = std::fopen(path->c_str(), "wb");
        }
        if (!f) {
          const DWORD err = path ? platform::win32_error_from_errno(errno) : path.error().win32_code();
          (void)platform::store::Store::write(actor(), [&](Txn& txn) { return txn.remove_job(row.id); });
          return fail(err ? err : ERROR_CANTWRITE);
        }
        (*h)->job = row.id;
        (*h)->spool.reset(f);
        (*h)->written = 0;
        (*h)->pages = 0;
        return row.id;
      },
      0u);
}

BOOL StartPagePrinter(HANDLE printer) {
  auto h = printer_of(printer);
  if (!h) return fail(h.error());
  std::lock_guard lk((*h)->mu);
  if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
  ++(*h)->pages;
  return TRUE;
}

BOOL EndPagePrinter(HANDLE printer) {
  auto h = printer_of(printer);
  if (!h) return fail(h.error());
  std::lock_guard lk((*h)->mu);
  if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
  return TRUE;
}

BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  return win32_guard([&]() -> BOOL {
    if (!written || (!data && size)) return fail(ERROR_INVALID_PARAMETER);
    *written = 0;
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    std::lock_guard lk((*h)->mu);
    if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
    bool alive = false;
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto row = txn.job((*h)->job);
      if (!row) return row.error();
      alive = row->has_value();
      return {};
    });
    if (!s) return fail(s.error());
    if (!alive) return fail(ERROR_PRINT_CANCELLED);
    if (size && std::fwrite(data, 1, size, (*h)->spool.get()) != size) return fail(ERROR_WRITE_FAULT);
    (*h)->written += size;
    *written = size;
    return TRUE;
  });
}

BOOL EndDocPrinter(HANDLE printer) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    DWORD job = 0;
    uint64_t written = 0;
    DWORD pages = 0;
    bool flushed = true;
    {
      std::lock_guard lk((*h)->mu);
      if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
      job = (*h)->job;
      written = (*h)->written;
      pages = (*h)->pages;
      flushed = std::fflush((*h)->spool.get()) == 0;
      detach_document(**h);
    }
    std::optional<platform::store::JobRow> row;
    std::u16string port;
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto r = txn.job(job);
      if (!r) return r.error();
      if (!*r) return {};
      auto key = printer_key(txn, (*r)->printer);
      if (!key) return key.error();
      auto p = read_printer(txn, *key);
      if (!p) return p.error();
      port = p->port;
      (*r)->status &= ~JOB_STATUS_SPOOLING;
      if (!flushed) (*r)->status |= JOB_STATUS_ERROR;
      (*r)->size = written;
      (*r)->pages = pages;
      row = std::move(*r);
      return txn.update_job(*row);
    });
    if (!s) return fail(s.error());
    if (!row) {
      remove_spool_file(job);
      return fail(ERROR_PRINT_CANCELLED);
    }
    if (!flushed) return fail(ERROR_WRITE_FAULT);
    platform::PortHook hook = hook_for(port);
    if (!hook) return TRUE;  // no device behind the port: the job waits in the queue
    auto path = spool_file(job);
    if (!path) return fail(path.error());
    auto data = platform::read_file(*path);
    if (!data) return fail(data.error());
    platform::PortJob pj{job, row->printer, port, row->document, row->datatype, row->owner, std::move(*data)};
    const DWORD result = hook(pj);
    const Status done = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto r = txn.job(job);
      if (!r) return r.error();
      if (!*r) return {};
      if (result == ERROR_SUCCESS) return txn.remove_job(job);
      (*r)->status |= JOB_STATUS_ERROR;
      return txn.update_job(**r);
    });
    if (result == ERROR_SUCCESS) remove_spool_file(job);
    if (!done) return fail(done.error());
    return TRUE;
  });
}

BOOL AbortPrinter(HANDLE printer) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    DWORD job = 0;
    {
      std::lock_guard lk((*h)->mu);
      if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
      job = (*h)->job;
      detach_document(**h);
    }
    const Status s = platform::store::Store::write(actor(), [&](Txn& txn) -> Status {
      auto r = txn.job(job);
      if (!r) return r.error();
      return *r ? txn.remove_job(job) : Status{};
    });
    remove_spool_file(job);
    return s ? TRUE : fail(s.error());
  });
}
