/*
 * Keeps a job's store row and its spool file in step, from the first byte to the hand-over at the
 * port. A new job is a row added in the caller's store write, after which open_spool_file makes
 * its file; complete ends the spooling, passes the data to the port's hook and removes the job
 * when the hook succeeds. Removals go through write, which gathers the ids and deletes the files
 * after the commit. The hook table is shared by all threads under one mutex.
 */
#include "job_queue.h"

#include <platform/files.h>
#include <platform/format.h>
#include <platform/root.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

namespace platform::spooler::job_queue {
namespace {

std::mutex g_hooks_mu;
std::map<std::u16string, PortHook>& hooks() {
  static auto* m = new std::map<std::u16string, PortHook>;
  return *m;
}

// Returns a copy, so the hook runs without the lock and may itself call set_port_hook. A port
// without an entry gets the fallback entry if there is one, else an empty hook.
PortHook hook_for(std::u16string_view port) {
  std::lock_guard lk(g_hooks_mu);
  auto it = hooks().find(store::fold(port));
  if (it != hooks().end()) return it->second;
  it = hooks().find(u"");
  return it != hooks().end() ? it->second : PortHook();
}

Result<std::filesystem::path> spool_path(DWORD job) {
  auto r = root();
  if (!r) return r.error();
  // The width is a minimum: job 7 gives 00007.SPL and job 123456 gives 123456.SPL.
  return *r / "spool" / "PRINTERS" / format8("%05u.SPL", job);
}

void remove_spool_file(DWORD job) {
  if (auto p = spool_path(job)) {
    std::error_code ec;
    std::filesystem::remove(*p, ec);  // a file already gone is what we want
  }
}

}  // namespace

Status Removals::remove(DWORD job) {
  if (auto s = txn_.remove_job(job); !s) return s;
  // The id is noted only once its row is removed, since write deletes the file of each id noted.
  removed_.push_back(job);
  return {};
}

Status Removals::purge(std::u16string_view printer) {
  auto jobs = txn_.jobs(printer);
  if (!jobs) return jobs.error();
  for (const auto& j : *jobs)
    if (auto s = remove(j.id); !s) return s;
  return {};
}

Status write(const std::function<Status(Txn&, Removals&)>& body) {
  std::vector<DWORD> removed;
  const Status s = store::Store::write(actor(), [&](Txn& txn) -> Status {
    Removals r(txn);
    const Status inner = body(txn, r);
    removed = r.removed();
    return inner;
  });
  if (!s) return s;
  for (DWORD job : removed) remove_spool_file(job);
  return {};
}

Result<DWORD> add(Txn& txn, const store::JobRow& row) { return txn.add_job(row); }

Result<UniqueSpoolFile> open_spool_file(DWORD job) {
  auto path = spool_path(job);
  std::FILE* f = nullptr;
  DWORD err = ERROR_CANTWRITE;
  if (path) {
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    f = std::fopen(path->c_str(), "wb");
    if (!f && errno) err = win32_error_from_errno(errno);
  } else {
    err = path.error().win32_code();
  }
  if (f) return UniqueSpoolFile(f);
  // The row without its file would be a job nobody can print; the failure to
  // open the file is what the caller reports, not this clean-up.
  (void)write([&](Txn&, Removals& r) { return r.remove(job); });
  return Error::win32(err, "jobs: cannot create the spool file");
}

Status complete(DWORD job, uint64_t size, DWORD pages, bool flushed) {
  std::optional<store::JobRow> row;
  std::u16string port;
  const Status s = store::Store::write(actor(), [&](Txn& txn) -> Status {
    auto r = txn.job(job);
    if (!r) return r.error();
    // row stays empty in this case, which is how the code after the write recognises a cancelled
    // job.
    if (!*r) return {};
    auto key = printer_key(txn, (*r)->printer);
    if (!key) return key.error();
    auto p = read_printer(txn, *key);
    if (!p) return p.error();
    port = p->port;
    (*r)->status &= ~JOB_STATUS_SPOOLING;
    if (!flushed) (*r)->status |= JOB_STATUS_ERROR;
    (*r)->size = size;
    (*r)->pages = pages;
    row = std::move(*r);
    return txn.update_job(*row);
  });
  if (!s) return s;
  if (!row) {
    // Cancelled while it was written: the row went without its file.
    remove_spool_file(job);
    return Error::win32(ERROR_PRINT_CANCELLED, "jobs: the job was cancelled");
  }
  if (!flushed) return Error::win32(ERROR_WRITE_FAULT, "jobs: the spool file was not written whole");
  PortHook hook = hook_for(port);
  if (!hook) return {};  // no device behind the port: the job waits in the queue
  auto path = spool_path(job);
  if (!path) return path.error();
  auto data = read_file(*path);
  if (!data) return data.error();
  PortJob pj{job, row->printer, port, row->document, row->datatype, row->owner, std::move(*data)};
  // Runs outside any store transaction opened here, so a slow device does not hold one open.
  const DWORD result = hook(pj);
  return write([&](Txn& txn, Removals& r) -> Status {
    // The row is read again because the job may have been cancelled or changed while the hook ran.
    // A missing row counts as success, and a failed hook adds the error bit to the current status,
    // so a pause set meanwhile is kept.
    auto current = txn.job(job);
    if (!current) return current.error();
    if (!*current) return {};
    if (result == ERROR_SUCCESS) return r.remove(job);
    (*current)->status |= JOB_STATUS_ERROR;
    return txn.update_job(**current);
  });
}

}  // namespace platform::spooler::job_queue

namespace platform {
void set_port_hook(std::u16string_view port, PortHook hook) {
  std::lock_guard lk(spooler::job_queue::g_hooks_mu);
  // An empty hook takes the port's entry out, after which hook_for turns to the fallback entry.
  if (hook) spooler::job_queue::hooks()[store::fold(port)] = std::move(hook);
  else spooler::job_queue::hooks().erase(store::fold(port));
}
}  // namespace platform
