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
  std::vector<bool> done;
  std::vector<HRESULT> results;
  std::vector<int> finished_calls;

  void request_cancel(HRESULT reason, std::string message) {
    std::lock_guard lk(mu);
    if (!cancel_requested) {
      cancel_requested = true;
      cancel_reason = reason;
      cancel_message = std::move(message);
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
  HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IImgErrorInfo*) override {
    shared_->request_cancel(FAILED(reason) ? reason : E_ABORT,
                            "filter " + to_utf8(name_) + " asked to shut the pipeline down (" + hr_text(reason) + ")");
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

}  // namespace

Pipeline::Pipeline(std::vector<FilterEntry> filters, JobContext job, PipelineOptions options)
    : filters_(std::move(filters)), job_(std::move(job)), options_(std::move(options)),
      shared_(std::make_shared<Shared>()) {}

Pipeline::~Pipeline() = default;

void Pipeline::cancel() { shared_->request_cancel(HRESULT_FROM_WIN32(ERROR_CANCELLED), "the job was cancelled"); }

Status Pipeline::run(const std::filesystem::path& input, const std::filesystem::path& output) {
  const size_t n = filters_.size();
  report_ = {};
  for (const auto& f : filters_) report_.filters.push_back({f.name, S_OK, 0});
  {
    std::lock_guard lk(shared_->mu);
    shared_->done.assign(n, false);
    shared_->results.assign(n, S_OK);
    shared_->finished_calls.assign(n, 0);
    if (shared_->cancel_requested) return Error{shared_->cancel_reason, shared_->cancel_message};
  }
  auto errors = std::make_shared<ErrorRecord>();
  PackageInfo info;
  auto reader = open_package(input, options_.limits, errors, &info, job_.sequence_ticket);
  if (!reader) return reader.error();
  auto writer = PackageWriter::create(output, info.flavour, errors);
  if (!writer) return writer.error();

  if (n == 0) {
    const HRESULT hr = pump(reader->get(), (*writer)->consumer(), *shared_);
    if (FAILED(hr)) {
      std::lock_guard lk(shared_->mu);
      if (shared_->cancel_requested) return Error{shared_->cancel_reason, shared_->cancel_message};
      return with_words(errors, hr, "pipeline: the job failed (" + hr_text(hr) + ")");
    }
  } else {
    // Libraries outlive the filter objects made from them.
    std::vector<UniqueModule> modules;
    std::vector<ComPtr<IPrintPipelineFilter>> objects;
    std::filesystem::path dir = options_.library_dir;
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
      modules.push_back(std::move(module));
      objects.push_back(std::move(filter));
    }

    // Every filter reads these; one missing would end the job later, in a
    // filter far from the cause.
    auto bag = make_com<PropertyBag>();
    const auto add = [&](const char16_t* name, const VARIANT& value) -> Status {
      const HRESULT hr = bag->AddProperty(name, &value);
      if (FAILED(hr)) return Error{hr, "pipeline: cannot hand " + to_utf8(name) + " to the filters (" + hr_text(hr) + ")"};
      return {};
    };
    {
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
      if (auto s = add(u"PerUserPrintTicket", Variant::from_unknown(factory.get())); !s) return s;
    }

    std::vector<std::unique_ptr<PartQueue>> queues;
    for (size_t i = 0; i + 1 < n; ++i) queues.push_back(std::make_unique<PartQueue>(options_.queue_capacity, info.flavour));
    for (size_t i = 0; i < n; ++i) {
      ComPtr<IXpsDocumentProvider> in = i == 0 ? *reader : queues[i - 1]->provider();
      ComPtr<IXpsDocumentConsumer> out = i + 1 == n ? ComPtr<IXpsDocumentConsumer>((*writer)->consumer())
                                                    : queues[i]->consumer();
      auto comm = make_com<Communicator>(std::move(in), std::move(out));
      auto control = make_com<ManagerControl>(shared_, i, filters_[i].name);
      const HRESULT hr = objects[i]->InitializeFilter(comm.get(), bag.get(), control.get());
      if (FAILED(hr))
        return Error{hr, "pipeline: filter " + to_utf8(filters_[i].name) + " refused to start (" + hr_text(hr) + ")"};
    }

    // The threads use this frame: a way out of it that has not joined them
    // (an exception) stops the filters and joins them first.
    std::vector<std::thread> threads;
    const auto stop_and_join = [&] {
      if (std::none_of(threads.begin(), threads.end(), [](const std::thread& t) { return t.joinable(); })) return;
      shared_->request_cancel(E_ABORT, "pipeline: stopped");
      for (auto& f : objects) f->ShutdownOperation();
      for (auto& q : queues) q->abort();
      (*writer)->abort();
      for (auto& t : threads)
        if (t.joinable()) t.join();
    };
    struct AtExit {
      const decltype(stop_and_join)& run;
      ~AtExit() { run(); }
    } at_exit{stop_and_join};
    for (size_t i = 0; i < n; ++i) {
      const auto body = [&, i] {
        const HRESULT hr = objects[i]->StartOperation();
        // The filter's output ends with it; what it no longer reads is dropped.
        if (SUCCEEDED(hr)) {
          if (i + 1 < n) queues[i]->close();
          if (i > 0) queues[i - 1]->drain();
        }
        {
          std::lock_guard lk(shared_->mu);
          shared_->done[i] = true;
          shared_->results[i] = hr;
        }
        // A filter deletes a job on purpose by ending with E_ABORT (a job
        // that only creates an overlay form, one of blank pages only). Any
        // other failure is the job failing, even though the failing filter
        // deleted the job on its way out.
        if (FAILED(hr)) {
          const std::string filter = "filter " + to_utf8(filters_[i].name);
          shared_->request_cancel(hr, hr == E_ABORT && job_deleted(job_)
                                          ? filter + " ended the job; the job was deleted"
                                          : "the job failed in " + filter + " (" + hr_text(hr) + ")");
        }
        shared_->cv.notify_all();
      };
      try {
        threads.emplace_back(body);
      } catch (const std::system_error&) {
        // The filters already running are shut down below like a cancelled
        // job's; the ones never started count as done.
        const HRESULT hr = HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
        {
          std::lock_guard lk(shared_->mu);
          for (size_t j = i; j < n; ++j) {
            shared_->done[j] = true;
            shared_->results[j] = hr;
          }
        }
        shared_->request_cancel(hr, "pipeline: cannot start a thread for filter " + to_utf8(filters_[i].name));
        break;
      }
    }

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
          for (size_t i = 0; i < n; ++i)
            if (!done[i]) objects[i]->ShutdownOperation();
          for (auto& q : queues) q->abort();
          (*writer)->abort();
          lk.lock();
          continue;
        }
        shared_->cv.wait(lk);
      }
    }
    for (auto& t : threads) t.join();
    {
      std::lock_guard lk(shared_->mu);
      for (size_t i = 0; i < n; ++i) {
        report_.filters[i].result = shared_->results[i];
        report_.filters[i].finished_calls = shared_->finished_calls[i];
      }
    }
    objects.clear();
    queues.clear();
    std::lock_guard lk(shared_->mu);
    if (shared_->cancel_requested) {
      if (auto e = errors->first()) return Error{e->code, shared_->cancel_message + ": " + e->message};
      return Error{shared_->cancel_reason, shared_->cancel_message};
    }
  }

  report_.pages = (*writer)->pages_written();
  if (!(*writer)->complete()) {
    if (auto e = (*writer)->error()) return *e;
    // The last filter ended without closing its output.
    if (HRESULT hr = (*writer)->consumer()->CloseSender(); FAILED(hr))
      return with_words(errors, hr, "pipeline: cannot finish the package");
  }
  if (job_deleted(job_)) return Error::win32(ERROR_PRINT_CANCELLED, "pipeline: the job was deleted while it ran; no output");
  return (*writer)->commit();
}

}  // namespace platform::xps
