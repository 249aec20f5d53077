// The XPS filter pipeline host: runs a print job's package through the
// filters a pipeline configuration names, in order, and writes the result.
//
// Configuration. One file per driver folder, "pipelineconfig.xml", beside
// the filter libraries (all printers of the driver share it):
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <Pipeline>
//     <Filter name="Layout" library="layoutfilter.so"
//             clsid="{B21B60B6-BC6D-4E98-A843-0BF83AABF55A}"/>
//     ...
//   </Pipeline>
//
// Filters run in document order. library is a bare file name in the driver
// folder (no folder part); name is only for messages. A driver folder without
// the file, or a file without Filter elements, is an empty pipeline: the
// package passes straight from the reader to the writer.
//
// Threading contract, for filter writers:
// - Each filter object is made through its library's DllGetClassObject (the
//   class id, IID_IPrintPipelineFilter) and gets InitializeFilter on the
//   host's thread, in pipeline order, before any filter starts.
// - Each filter's StartOperation then runs on a thread of its own. Its
//   IInterFilterCommunicator answers RequestReader with the package reader
//   (first filter) or a queue fed by the filter before it, and RequestWriter
//   with a queue to the filter after it or the package writer (last filter).
//   Queues hold a few parts (PipelineOptions::queue_capacity): a filter that
//   sends faster than the next one takes blocks in Send*.
// - Parts are shared objects: the next filter gets the very object that was
//   sent. Every part and stream may be used from any thread.
// - A filter ends its output with CloseSender; if it returns from
//   StartOperation without doing so, the host closes its output for it. Parts
//   sent after the next filter has returned are dropped.
// - A filter that fails (StartOperation returns a failure code) or calls
//   RequestShutdown cancels the job: every filter still running gets
//   ShutdownOperation (from the host's thread), then the queues are aborted
//   (GetXpsPart and Send* fail with HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED))
//   and no output file is written. cancel() does the same from outside.
// - The host counts FilterFinished per filter (FilterReport::finished_calls);
//   a well-behaved filter calls it exactly once.
// - The property bag holds "PrinterName" (VT_BSTR), "PrintJobId" (VT_UI4),
//   "PrinterHandle" and "UserSecurityToken" (VT_BYREF: handles that the host
//   owns and keeps open for the whole run), "PerUserPrintTicket" (VT_UNKNOWN,
//   an IPrintReadStreamFactory over the user's default PrintTicket). The
//   fixed document sequence carries JobContext::sequence_ticket when given.
// - A filter may delete the job (SetJobW JOB_CONTROL_DELETE through
//   "PrinterHandle" and "PrintJobId"); the host then writes no output.
// - Filter objects are released, on the host's thread, after every filter
//   thread has ended; their libraries are freed after that.
#pragma once

#include <platform/guid.h>
#include <platform/result.h>
#include <platform/xps_package.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::xps {

inline constexpr char16_t kPipelineConfigFile[] = u"pipelineconfig.xml";

struct FilterEntry {
  std::u16string name;
  std::u16string library;  // file name in the driver folder
  CLSID clsid{};
};

// Reads a configuration file; a missing file is an empty pipeline.
Result<std::vector<FilterEntry>> read_pipeline_config(const std::filesystem::path& file);
// The pipeline of the driver folder.
Result<std::vector<FilterEntry>> driver_pipeline();

struct JobContext {
  std::u16string printer_name;
  HANDLE printer = nullptr;     // open on the printer, for the filters' SetJobW/GetJobW
  DWORD job_id = 0;
  HANDLE user_token = nullptr;  // the submitting user's token
  std::vector<std::byte> user_ticket;  // the user's default PrintTicket (XML)
  // The job's ticket as the print system spools it with the fixed document
  // sequence (what the driver handed back at the job start): the filters
  // read it as the sequence's ticket in place of the package's own. None:
  // the package's own.
  std::optional<std::vector<std::byte>> sequence_ticket;
};

struct PipelineOptions {
  size_t queue_capacity = 8;
  PackageLimits limits;
  // Where the filter libraries are; empty: the driver folder.
  std::filesystem::path library_dir;
};

struct FilterReport {
  std::u16string name;
  HRESULT result = S_OK;    // what StartOperation returned
  int finished_calls = 0;   // FilterFinished calls heard
};

struct PipelineReport {
  std::vector<FilterReport> filters;
  size_t pages = 0;         // pages written
};

class Pipeline {
 public:
  Pipeline(std::vector<FilterEntry> filters, JobContext job, PipelineOptions options = {});
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // Reads input, runs the filters and writes output (only when everything
  // succeeded and the job still exists). The report is there on failure too.
  Status run(const std::filesystem::path& input, const std::filesystem::path& output);
  const PipelineReport& report() const { return report_; }
  // Cancels a run in progress (from any thread); a run not yet started fails
  // at once.
  void cancel();

  struct Shared;

 private:
  std::vector<FilterEntry> filters_;
  JobContext job_;
  PipelineOptions options_;
  PipelineReport report_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform::xps
