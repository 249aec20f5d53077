// The pipeline host (contract in pipeline.h): filters on threads of their
// own, joined by part queues; the host's thread supervises and cancels.

#include <platform/boundary.h>
#include <platform/com_object.h>
#include "content.h"
#include "part_queue.h"

#include <platform/format.h>
#include <platform/loader.h>
#include <platform/pipeline.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>
#include <platform/unique.h>
#include <platform/variant.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::xps {

struct Pipeline::Shared {
  std::mutex mu;
  std::condition_variable cv;
  bool cancel_requested = false;
  HRESULT cancel_reason = S_OK;
  std::string cancel_message;
  std::string cancel_cause;  // the words of the filter that failed, if it gave any
  bool ended_on_purpose = false;  // the cancel is a filter that deleted the job and ended with E_ABORT
  // What the package reader and writer found; the first of it as it stood
  // when the first cancel came. What they find after it (the writer's "no
  // document" as the filters after a failed one are shut down) follows from
  // the cancel and is no cause of it, whichever thread gets there first.
  std::shared_ptr<ErrorRecord> errors;
  std::optional<Error> error_at_cancel;
  std::vector<bool> done;
  std::vector<HRESULT> results;
  std::vector<int> finished_calls;

  void request_cancel(HRESULT reason, std::string message, std::string cause = {}, bool on_purpose = false) {
    std::lock_guard lk(mu);
    if (!cancel_requested) {
      cancel_requested = true;
      cancel_reason = reason;
      cancel_message = std::move(message);
      cancel_cause = std::move(cause);
      ended_on_purpose = on_purpose;
      if (errors) error_at_cancel = errors->first();
    }
    cv.notify_all();
  }
};

namespace {

using UniqueModule = Unique<HMODULE, &FreeLibrary>;

std::string hr_text(HRESULT hr) { return format8("0x%08X", static_cast<uint32_t>(hr)); }

class PropertyBag final : public ComObject<IPrintPipelinePropertyBag> {
 public:
  HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    return com_guard([&]() -> HRESULT {
      Variant copy;
      if (HRESULT hr = VariantCopy(&copy, value); FAILED(hr)) return hr;
      std::lock_guard lk(mu_);
      props_[std::u16string(name)] = std::move(copy);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    VariantInit(value);
    std::lock_guard lk(mu_);
    auto it = props_.find(std::u16string(name));
    if (it == props_.end()) return E_ELEMENT_NOT_FOUND;
    return VariantCopy(value, &it->second);
  }
  BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) override {
    if (!name) return FALSE;
    std::lock_guard lk(mu_);
    return props_.erase(std::u16string(name)) ? TRUE : FALSE;
  }

 private:
  std::mutex mu_;
  std::map<std::u16string, Variant> props_;
};

class Communicator final : public ComObject<IInterFilterCommunicator> {
 public:
  Communicator(ComPtr<IXpsDocumentProvider> reader, ComPtr<IXpsDocumentConsumer> writer)
      : reader_(std::move(reader)), writer_(std::move(writer)) {}
  HRESULT STDMETHODCALLTYPE RequestReader(void** reader) override {
    if (!reader) return E_POINTER;
    return reader_.copy_to(reinterpret_cast<IXpsDocumentProvider**>(reader));
  }
  HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) override {
    if (!writer) return E_POINTER;
    return writer_.copy_to(reinterpret_cast<IXpsDocumentConsumer**>(writer));
  }

 private:
  ComPtr<IXpsDocumentProvider> reader_;
  ComPtr<IXpsDocumentConsumer> writer_;
};

class ManagerControl final : public ComObject<IPrintPipelineManagerControl> {
 public:
  ManagerControl(std::shared_ptr<Pipeline::Shared> shared, size_t index, std::u16string name)
      : shared_(std::move(shared)), index_(index), name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IImgErrorInfo* info) override {
    // A filter that says why is failing the job; one that does not only
    // asks for the end.
    Bstr why;
    if (info && (FAILED(info->GetDescription(why.put())) || why.length() == 0)) why = Bstr();
    const std::string filter = "filter " + to_utf8(name_);
    if (why.length() > 0)
      shared_->request_cancel(FAILED(reason) ? reason : E_ABORT,
                              "the job failed in " + filter + " (" + hr_text(reason) + ")", to_utf8(why.view()));
    else
      shared_->request_cancel(FAILED(reason) ? reason : E_ABORT,
                              filter + " asked to shut the pipeline down (" + hr_text(reason) + ")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FilterFinished() override {
    std::lock_guard lk(shared_->mu);
    ++shared_->finished_calls[index_];
    shared_->cv.notify_all();
    return S_OK;
  }

 private:
  std::shared_ptr<Pipeline::Shared> shared_;
  size_t index_;
  std::u16string name_;
};

// The run's spooler job is gone: a filter deleted it (as a create-only job
// does) or someone cancelled it.
bool job_deleted(const JobContext& job) {
  if (!job.printer || !job.job_id) return false;
  DWORD needed = 0;
  return !GetJobW(job.printer, job.job_id, 1, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER;
}

// The whole job from provider to consumer on this thread (an empty pipeline).
HRESULT pump(IXpsDocumentProvider* provider, IXpsDocumentConsumer* consumer, Pipeline::Shared& shared) {
  for (;;) {
    {
      std::lock_guard lk(shared.mu);
      if (shared.cancel_requested) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    }
    ComPtr<IUnknown> part;
    if (HRESULT hr = provider->GetXpsPart(part.put()); FAILED(hr)) return hr;
    if (!part) break;
    HRESULT hr;
    ComPtr<IXpsDocument> doc;
    ComPtr<IFixedDocumentSequence> seq;
    ComPtr<IFixedDocument> fd;
    ComPtr<IFixedPage> page;
    if (SUCCEEDED(part.query(doc))) hr = consumer->SendXpsDocument(doc.get());
    else if (SUCCEEDED(part.query(seq))) hr = consumer->SendFixedDocumentSequence(seq.get());
    else if (SUCCEEDED(part.query(fd))) hr = consumer->SendFixedDocument(fd.get());
    else if (SUCCEEDED(part.query(page))) hr = consumer->SendFixedPage(page.get());
    else hr = consumer->SendXpsUnknown(part.get());
    if (FAILED(hr)) return hr;
  }
  return consumer->CloseSender();
}

Error with_words(const std::shared_ptr<ErrorRecord>& errors, HRESULT hr, const std::string& fallback) {
  if (auto e = errors->first()) return *e;
  return Error{FAILED(hr) ? hr : E_FAIL, fallback};
}

// A run starts afresh: every filter counted as running with nothing heard
// from it yet. A cancel that came before the run ends it at once.
Status begin_run(Pipeline::Shared& shared, size_t n) {
  std::lock_guard lk(shared.mu);
  shared.done.assign(n, false);
  shared.results.assign(n, S_OK);
  shared.finished_calls.assign(n, 0);
  if (shared.cancel_requested) return Error{shared.cancel_reason, shared.cancel_message};
  return {};
}

// An empty pipeline: the job goes from the reader to the writer as it is.
Status run_without_filters(IXpsDocumentProvider* reader, PackageWriter& writer, Pipeline::Shared& shared,
                           const std::shared_ptr<ErrorRecord>& errors) {
  const HRESULT hr = pump(reader, writer.consumer(), shared);
  if (FAILED(hr)) {
    std::lock_guard lk(shared.mu);
    if (shared.cancel_requested) return Error{shared.cancel_reason, shared.cancel_message};
    return with_words(errors, hr, "pipeline: the job failed (" + hr_text(hr) + ")");
  }
  return {};
}

// The filters of one run: their libraries and objects, the queues between
// them and the threads they run on. The threads use this object: leaving it
// before they were joined (an early return, an exception) stops the filters
// and joins them first.
class FilterChain {
 public:
  FilterChain(const std::vector<FilterEntry>& filters, const JobContext& job, std::shared_ptr<Pipeline::Shared> shared,
              PackageWriter& writer)
      : filters_(filters), job_(job), shared_(std::move(shared)), writer_(writer) {}
  FilterChain(const FilterChain&) = delete;
  FilterChain& operator=(const FilterChain&) = delete;
  ~FilterChain() { stop_and_join(); }

  Status load(const std::filesystem::path& library_dir);
  Status hand_properties();
  Status connect(const ComPtr<IXpsDocumentProvider>& reader, size_t queue_capacity, Flavour flavour);
  void start();
  void supervise();
  // What each filter returned and how often it said it finished; the
  // filter objects and queues are released.
  void report(PipelineReport& report);
  // The cancel that ended the run, if any, in the words of the first error
  // recorded.
  Status outcome();

 private:
  size_t size() const { return filters_.size(); }
  std::string filter_name(size_t i) const { return to_utf8(filters_[i].name); }
  void run_filter(size_t i);
  void shut_down_running(const std::vector<bool>& done);
  void stop_and_join();

  const std::vector<FilterEntry>& filters_;
  const JobContext& job_;
  std::shared_ptr<Pipeline::Shared> shared_;
  PackageWriter& writer_;
  // Libraries outlive the filter objects made from them.
  std::vector<UniqueModule> modules_;
  std::vector<ComPtr<IPrintPipelineFilter>> objects_;
  ComPtr<PropertyBag> bag_;
  std::vector<std::unique_ptr<PartQueue>> queues_;
  std::vector<std::thread> threads_;
};

Status FilterChain::load(const std::filesystem::path& library_dir) {
  std::filesystem::path dir = library_dir;
  if (dir.empty()) {
    auto d = driver_dir();
    if (!d) return d.error();
    dir = *d;
  }
  for (const auto& f : filters_) {
    const auto path = os_path(dir / to_utf8(f.library));
    UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module.get())
      return Error::win32(GetLastError(), "pipeline: cannot load " + to_utf8(f.library) + " for filter " + to_utf8(f.name));
    auto get = GetProcAddressAs<DllGetClassObjectProc>(module.get(), "DllGetClassObject");
    if (!get) return Error::win32(ERROR_PROC_NOT_FOUND, "pipeline: " + to_utf8(f.library) + " has no DllGetClassObject");
    ComPtr<IPrintPipelineFilter> filter;
    const HRESULT hr = get(f.clsid, IID_IPrintPipelineFilter, filter.put_void());
    if (FAILED(hr) || !filter)
      return Error{FAILED(hr) ? hr : E_POINTER,
                   "pipeline: " + to_utf8(f.library) + " does not make filter " + to_utf8(f.name) + " (" + hr_text(hr) + ")"};
    modules_.push_back(std::move(module));
    objects_.push_back(std::move(filter));
  }
  return {};
}

// Every filter reads these; one missing would end the job later, in a
// filter far from the cause.
Status FilterChain::hand_properties() {
  bag_ = make_com<PropertyBag>();
  const auto add = [&](const char16_t* name, const VARIANT& value) -> Status {
    const HRESULT hr = bag_->AddProperty(name, &value);
    if (FAILED(hr)) return Error{hr, "pipeline: cannot hand " + to_utf8(name) + " to the filters (" + hr_text(hr) + ")"};
    return {};
  };
  if (auto s = add(u"PrinterName", Variant(job_.printer_name)); !s) return s;
  Variant id;
  id.vt = VT_UI4;
  id.ulVal = job_.job_id;
  if (auto s = add(u"PrintJobId", id); !s) return s;
  Variant printer;
  printer.vt = VT_BYREF;
  printer.byref = job_.printer;
  if (auto s = add(u"PrinterHandle", printer); !s) return s;
  if (job_.user_token) {
    Variant token;
    token.vt = VT_BYREF;
    token.byref = job_.user_token;
    if (auto s = add(u"UserSecurityToken", token); !s) return s;
  }
  auto factory = memory_stream_factory(job_.user_ticket);
  return add(u"PerUserPrintTicket", Variant::from_unknown(factory.get()));
}

// Each filter reads what the one before writes: the first the package, the
// last into the package writer, the others through a queue.
Status FilterChain::connect(const ComPtr<IXpsDocumentProvider>& reader, size_t queue_capacity, Flavour flavour) {
  const size_t n = size();
  for (size_t i = 0; i + 1 < n; ++i) queues_.push_back(std::make_unique<PartQueue>(queue_capacity, flavour));
  for (size_t i = 0; i < n; ++i) {
    ComPtr<IXpsDocumentProvider> in = i == 0 ? reader : queues_[i - 1]->provider();
    ComPtr<IXpsDocumentConsumer> out = i + 1 == n ? ComPtr<IXpsDocumentConsumer>(writer_.consumer())
                                                  : queues_[i]->consumer();
    auto comm = make_com<Communicator>(std::move(in), std::move(out));
    auto control = make_com<ManagerControl>(shared_, i, filters_[i].name);
    const HRESULT hr = objects_[i]->InitializeFilter(comm.get(), bag_.get(), control.get());
    if (FAILED(hr)) return Error{hr, "pipeline: filter " + filter_name(i) + " refused to start (" + hr_text(hr) + ")"};
  }
  return {};
}

// One filter's thread.
void FilterChain::run_filter(size_t i) {
  const size_t n = size();
  const HRESULT hr = objects_[i]->StartOperation();
  // The filter's output ends with it; what it no longer reads is dropped.
  if (SUCCEEDED(hr)) {
    if (i + 1 < n) queues_[i]->close();
    if (i > 0) queues_[i - 1]->drain();
  }
  {
    std::lock_guard lk(shared_->mu);
    shared_->done[i] = true;
    shared_->results[i] = hr;
  }
  // A filter deletes a job on purpose by ending with E_ABORT (a job that
  // only creates an overlay form, one of blank pages only). Any other
  // failure is the job failing, even though the failing filter deleted the
  // job on its way out.
  if (FAILED(hr)) {
    const std::string filter = "filter " + filter_name(i);
    const bool on_purpose = hr == E_ABORT && job_deleted(job_);
    shared_->request_cancel(hr,
                            on_purpose ? filter + " ended the job; the job was deleted"
                                       : "the job failed in " + filter + " (" + hr_text(hr) + ")",
                            {}, on_purpose);
  }
  shared_->cv.notify_all();
}

void FilterChain::start() {
  const size_t n = size();
  for (size_t i = 0; i < n; ++i) {
    try {
      threads_.emplace_back([this, i] { run_filter(i); });
    } catch (const std::system_error&) {
      // The filters already running are shut down like a cancelled job's;
      // the ones never started count as done.
      const HRESULT hr = HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
      {
        std::lock_guard lk(shared_->mu);
        for (size_t j = i; j < n; ++j) {
          shared_->done[j] = true;
          shared_->results[j] = hr;
        }
      }
      shared_->request_cancel(hr, "pipeline: cannot start a thread for filter " + filter_name(i));
      break;
    }
  }
}

void FilterChain::shut_down_running(const std::vector<bool>& done) {
  for (size_t i = 0; i < size(); ++i)
    if (!done[i]) objects_[i]->ShutdownOperation();
  for (auto& q : queues_) q->abort();
  writer_.abort();
}

// Waits for every filter to end; on the first cancel (asked for, or a
// filter's failure) the ones still running are shut down.
void FilterChain::supervise() {
  bool shut_down = false;
  {
    std::unique_lock lk(shared_->mu);
    for (;;) {
      const bool all_done = std::all_of(shared_->done.begin(), shared_->done.end(), [](bool d) { return d; });
      if (all_done) break;
      if (shared_->cancel_requested && !shut_down) {
        shut_down = true;
        const auto done = shared_->done;
        lk.unlock();
        shut_down_running(done);
        lk.lock();
        continue;
      }
      shared_->cv.wait(lk);
    }
  }
  for (auto& t : threads_) t.join();
}

void FilterChain::report(PipelineReport& report) {
  {
    std::lock_guard lk(shared_->mu);
    for (size_t i = 0; i < size(); ++i) {
      report.filters[i].result = shared_->results[i];
      report.filters[i].finished_calls = shared_->finished_calls[i];
    }
  }
  objects_.clear();
  queues_.clear();
}

Status FilterChain::outcome() {
  std::lock_guard lk(shared_->mu);
  if (shared_->cancel_requested) {
    // A job a filter ended on purpose has no other cause: what the package
    // writer may find after it (no document to write, as the filters after it
    // end) follows from that end, whichever thread gets there first.
    if (shared_->ended_on_purpose) return Error{shared_->cancel_reason, shared_->cancel_message};
    // What the package reader or writer had found when the cancel came is
    // the nearest cause; the failing filter's own words come next.
    if (const auto& e = shared_->error_at_cancel) return Error{e->code, shared_->cancel_message + ": " + e->message};
    if (!shared_->cancel_cause.empty())
      return Error{shared_->cancel_reason, shared_->cancel_message + ": " + shared_->cancel_cause};
    return Error{shared_->cancel_reason, shared_->cancel_message};
  }
  return {};
}

void FilterChain::stop_and_join() {
  if (std::none_of(threads_.begin(), threads_.end(), [](const std::thread& t) { return t.joinable(); })) return;
  shared_->request_cancel(E_ABORT, "pipeline: stopped");
  for (auto& f : objects_) f->ShutdownOperation();
  for (auto& q : queues_) q->abort();
  writer_.abort();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

// The package is kept only when the last filter closed its output (or it
// can still be closed) and the job still exists.
Status finish_output(PackageWriter& writer, const JobContext& job, const std::shared_ptr<ErrorRecord>& errors) {
  if (!writer.complete()) {
    if (auto e = writer.error()) return *e;
    // The last filter ended without closing its output.
    if (HRESULT hr = writer.consumer()->CloseSender(); FAILED(hr))
      return with_words(errors, hr, "pipeline: cannot finish the package");
  }
  if (job_deleted(job)) return Error::win32(ERROR_PRINT_CANCELLED, "pipeline: the job was deleted while it ran; no output");
  return writer.commit();
}

}  // namespace

Pipeline::Pipeline(std::vector<FilterEntry> filters, JobContext job, PipelineOptions options)
    : filters_(std::move(filters)), job_(std::move(job)), options_(std::move(options)),
      shared_(std::make_shared<Shared>()) {}

Pipeline::~Pipeline() = default;

void Pipeline::cancel() { shared_->request_cancel(HRESULT_FROM_WIN32(ERROR_CANCELLED), "the job was cancelled"); }

Status Pipeline::run(const std::filesystem::path& input, const std::filesystem::path& output) {
  report_ = {};
  for (const auto& f : filters_) report_.filters.push_back({f.name, S_OK, 0});
  if (auto s = begin_run(*shared_, filters_.size()); !s) return s;
  auto errors = std::make_shared<ErrorRecord>();
  {
    std::lock_guard lk(shared_->mu);
    shared_->errors = errors;
  }
  PackageInfo info;
  auto reader = open_package(input, options_.limits, errors, &info, job_.sequence_ticket);
  if (!reader) return reader.error();
  auto writer = PackageWriter::create(output, info.flavour, errors);
  if (!writer) return writer.error();
  PackageWriter& package = **writer;

  if (filters_.empty()) {
    if (auto s = run_without_filters(reader->get(), package, *shared_, errors); !s) return s;
  } else {
    FilterChain chain(filters_, job_, shared_, package);
    if (auto s = chain.load(options_.library_dir); !s) return s;
    if (auto s = chain.hand_properties(); !s) return s;
    if (auto s = chain.connect(*reader, options_.queue_capacity, info.flavour); !s) return s;
    chain.start();
    chain.supervise();
    chain.report(report_);
    if (auto s = chain.outcome(); !s) return s;
  }

  report_.pages = package.pages_written();
  return finish_output(package, job_, errors);
}

}  // namespace platform::xps
