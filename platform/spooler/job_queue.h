// The job queue: a job's row in the store and its spool file under
// <root>/spool/PRINTERS belong together, and only this unit adds, completes,
// removes or purges them. A spool file goes only once the store write that
// removed its row has committed: a write that rolls back keeps both.
#pragma once

#include "printer_store.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::spooler::job_queue {

// Rows removed within one store write (see write below).
class Removals {
 public:
  explicit Removals(Txn& txn) : txn_(txn) {}
  // The row of one job.
  Status remove(DWORD job);
  // Every job of a printer.
  Status purge(std::u16string_view printer);
  const std::vector<DWORD>& removed() const { return removed_; }

 private:
  Txn& txn_;
  std::vector<DWORD> removed_;
};

// One store write whose body may remove jobs; the spool files of the jobs it
// removed are deleted once the write has committed.
Status write(const std::function<Status(Txn&, Removals&)>& body);

// A new job: its row (added in the caller's store write) ...
Result<DWORD> add(Txn& txn, const store::JobRow& row);
// ... and then its spool file, opened for writing. When the file cannot be
// made the row is removed again.
Result<UniqueSpoolFile> open_spool_file(DWORD job);

// The end of a document: the job's row gets its size and page count and
// leaves the spooling state, and its data goes to the hook of the printer's
// port. A job removed meanwhile loses its file and gives ERROR_PRINT_CANCELLED.
// When the hook took the data the job and its file are removed; when it failed
// the job stays queued with JOB_STATUS_ERROR.
Status complete(DWORD job, uint64_t size, DWORD pages, bool flushed);

}  // namespace platform::spooler::job_queue
