// The job exports: queries and commands on the job queue, and raw documents
// spooled through a printer handle.
#include "info_packer.h"
#include "job_queue.h"
#include "printer_store.h"

#include <platform/boundary.h>
#include <platform/security.h>
#include <platform/text.h>

#include <unistd.h>

#include <cstdio>

namespace platform::spooler {
namespace {

std::u16string machine_name() {
  char host[256] = {};
  // The last byte stays zero, so a host name cut to 255 bytes is still terminated. A host named
  // print1 gives \\print1.
  if (gethostname(host, sizeof host - 1) != 0) return u"\\\\localhost";
  return u"\\\\" + to_utf16(host);
}

SYSTEMTIME system_time(int64_t ticks) {
  // Splits the 64-bit count into the two halves of a FILETIME: 0x0000000100000002 gives low 2 and
  // high 1. The unsigned cast keeps the shift from copying a sign bit.
  FILETIME ft{static_cast<DWORD>(static_cast<uint64_t>(ticks)), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
  SYSTEMTIME st{};
  FileTimeToSystemTime(&ft, &st);
  return st;
}

// at is the offset of this job's record in the block and position its 1-based place in the
// printer's queue. Fields not set here, such as pStatus, stay zero, because the packer starts with
// zeroed bytes. Any level but 1 is packed as level 2, so callers must have the level checked
// first.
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
  // The field has 32 bits: a job of 5 GiB shows 0xFFFFFFFF, where a plain cast would wrap to 1
  // GiB.
  pk.put<DWORD>(at + offsetof(JOB_INFO_2W, Size), static_cast<DWORD>(std::min<uint64_t>(j.size, 0xFFFFFFFFu)));
  pk.put<SYSTEMTIME>(at + offsetof(JOB_INFO_2W, Submitted), system_time(j.submitted));
}

size_t job_record_size(DWORD level) {
  return level == 1 ? sizeof(JOB_INFO_1W) : level == 2 ? sizeof(JOB_INFO_2W) : 0;
}

// Ends the document of a handle: closes its spool file and forgets the job.
void detach_document(PrinterHandle& h) {
  // The caller must hold the handle's mu. Closing the file writes out what stdio still buffers, so
  // this has to come before job_queue reads or deletes the file.
  h.spool.reset();
  h.job = 0;
  h.written = 0;
  h.pages = 0;
}

}  // namespace
}  // namespace platform::spooler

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
    // first counts from 0 and both values are clamped. With 5 jobs, first 3 and count 10 give
    // begin 3 and n 2, shown as positions 4 and 5; first 9 gives begin 5 and n 0, an empty list
    // that succeeds without a buffer.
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
      // The whole queue is read, not just one row, because the position depends on the jobs ahead.
      // A job of another printer is not in this list and ends as ERROR_INVALID_PARAMETER.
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
    // A JOB_INFO block is not taken at any level: the call carries out a command and nothing else.
    if (level != 0 || info) return fail(ERROR_INVALID_LEVEL);
    auto me = platform::effective_user();
    if (!me) return fail(me.error());
    const Status s = job_queue::write([&](Txn& txn, job_queue::Removals& removals) -> Status {
      auto row = txn.job(job);
      if (!row) return row.error();
      // Job ids are looked up without regard to the printer, so the row must be matched to the
      // handle's printer. An unknown id and a job of another printer give the same error.
      if (!*row || !platform::iequals((*row)->printer, (*h)->name))
        return Error::win32(ERROR_INVALID_PARAMETER, "jobs: no such job on this printer");
      // The owner manages a job; anybody else needs to be an administrator.
      if ((*row)->owner != me->name && !me->admin)
        return Error::win32(ERROR_ACCESS_DENIED, "jobs: the job belongs to another user");
      auto j = std::move(**row);
      switch (command) {
        // These commands change only their own bits: a job with SPOOLING and PAUSED set keeps
        // SPOOLING after RESUME.
        case JOB_CONTROL_PAUSE: j.status |= JOB_STATUS_PAUSED; return txn.update_job(j);
        case JOB_CONTROL_RESUME: j.status &= ~JOB_STATUS_PAUSED; return txn.update_job(j);
        case JOB_CONTROL_RESTART: j.status &= ~(JOB_STATUS_ERROR | JOB_STATUS_PRINTING); return txn.update_job(j);
        // All four take the job off the queue; its spool file follows once the write has
        // committed.
        case JOB_CONTROL_CANCEL:
        case JOB_CONTROL_DELETE:
        case JOB_CONTROL_SENT_TO_PRINTER:
        case JOB_CONTROL_LAST_PAGE_EJECTED:
          // The writer of a job being spooled notices at its next WritePrinter.
          return removals.remove(j.id);
        default: return Error::win32(ERROR_INVALID_PARAMETER, "jobs: unknown command");
      }
    });
    return s ? TRUE : fail(s.error());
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
        // Held until the return, across the store write and the file creation, so two threads
        // cannot both start a document on one handle.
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
          // The data type comes from the document if it names one, else from the handle, else from
          // the printer. With none in the document and RAW on the handle, the printer's own is not
          // looked at.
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
          auto id = job_queue::add(txn, row);
          if (!id) return id.error();
          row.id = *id;
          return {};
        });
        if (!s) return fail(s.error());
        // Has to follow the commit: the file is named after the new id, and if it cannot be made,
        // open_spool_file starts a store write of its own to remove the row. The handle takes the
        // job only after that, so on failure it remains free for another StartDocPrinterW.
        auto file = job_queue::open_spool_file(row.id);
        if (!file) return fail(file.error());
        (*h)->job = row.id;
        (*h)->spool = std::move(*file);
        (*h)->written = 0;
        (*h)->pages = 0;
        return row.id;
      },
      0u);
}

BOOL StartPagePrinter(HANDLE printer) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    std::lock_guard lk((*h)->mu);
    if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
    // The page count passed on by EndDocPrinter is the number of these calls; EndPagePrinter adds
    // nothing.
    ++(*h)->pages;
    return TRUE;
  });
}

BOOL EndPagePrinter(HANDLE printer) {
  return win32_guard([&]() -> BOOL {
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    std::lock_guard lk((*h)->mu);
    if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
    return TRUE;
  });
}

BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  return win32_guard([&]() -> BOOL {
    // A null data pointer is allowed with size 0; such a call writes nothing but still reports a
    // cancelled job.
    if (!written || (!data && size)) return fail(ERROR_INVALID_PARAMETER);
    *written = 0;
    auto h = printer_of(printer);
    if (!h) return fail(h.error());
    // Held over the write, so blocks from two threads do not mix in the spool file and the byte
    // count stays in step.
    std::lock_guard lk((*h)->mu);
    if (!(*h)->job) return fail(ERROR_SPL_NO_STARTDOC);
    bool alive = false;
    // A cancel from SetJobW removes the row and does not touch this handle, so the store is asked
    // on each call.
    const Status s = platform::store::Store::read(actor(), [&](Txn& txn) -> Status {
      auto row = txn.job((*h)->job);
      if (!row) return row.error();
      alive = row->has_value();
      return {};
    });
    if (!s) return fail(s.error());
    if (!alive) return fail(ERROR_PRINT_CANCELLED);
    // The data may only reach stdio's buffer here; a disk error can show up as late as the flush
    // in EndDocPrinter. A short write leaves the handle's count unchanged.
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
      // Closing in detach_document reports nothing, so the flush is done first and its outcome
      // goes to complete, which marks the job with an error when it failed.
      flushed = std::fflush((*h)->spool.get()) == 0;
      detach_document(**h);
    }
    // The lock is released by now, so a slow port hook does not block the handle. The document is
    // already detached: even if complete fails, a second EndDocPrinter gets ERROR_SPL_NO_STARTDOC.
    const Status s = job_queue::complete(job, written, pages, flushed);
    return s ? TRUE : fail(s.error());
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
    const Status s = job_queue::write([&](Txn& txn, job_queue::Removals& removals) -> Status {
      auto r = txn.job(job);
      if (!r) return r.error();
      // A job that somebody else has removed already counts as aborted.
      return *r ? removals.remove(job) : Status{};
    });
    return s ? TRUE : fail(s.error());
  });
}
