// A test filter library: hands every part on unchanged. Other class ids of
// the same library misbehave on purpose, for the host's error paths.
#include <platform/boundary.h>
#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/security.h>
#include <platform/spooler.h>
#include <platform/variant.h>
#include <platform/xps.h>

#include <atomic>

namespace {

// Implements a print pipeline filter that takes parts from a provider and sends them on to a
// consumer, with a mode that decides where it departs from that. DllGetClassObject turns the
// position of the class id in kClsids into the mode, so enumerators and ids must keep the same
// order. InitializeFilter has to come first, as it stores the interfaces that pump, run by
// StartOperation, works with. ShutdownOperation can end the work early: finish sets finished_,
// which the loop in pump looks at, and lets FilterFinished through once.
enum class Mode {
  Identity,
  FailOnSecondPage,
  ShutdownOnFirstPage,
  RewritePages,
  EndJobOnSecondPage,
  SayWhyOnSecondPage,
  SayWhyAtStart,     // fails with its words before it hands anything on
  CloseOnShutdown,   // hands every part on; asked to shut down, ends its output at once
};

// {5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81001} and the following ids.
constexpr CLSID kClsids[] = {
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x01}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x02}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x03}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x04}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x05}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x06}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x07}},
    {0x5E2D6C1A, 0x0B7F, 0x4C1E, {0x9A, 0x3D, 0x7F, 0x60, 0xC2, 0xB8, 0x10, 0x08}},
};

// What SayWhyOnSecondPage and SayWhyAtStart tell the pipeline.
class Why final : public platform::ComObject<IImgErrorInfo> {
 public:
  explicit Why(const char16_t* words) : words_(words) {}
  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override { return guid ? (*guid = GUID{}, S_OK) : E_POINTER; }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* out) override { return text(u"test", out); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* out) override { return text(words_, out); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* out) override { return text(u"", out); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* out) override { return out ? (*out = 0, S_OK) : E_POINTER; }

 private:
  // The caller owns the string it gets and frees it with SysFreeString.
  static HRESULT text(const char16_t* t, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(t);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // Not copied, so the words must outlive the object; string literals do.
  const char16_t* words_;
};

class TestFilter final : public platform::ComObject<IPrintPipelineFilter> {
 public:
  explicit TestFilter(Mode mode) : mode_(mode) {}

  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl* control) override {
    if (!communicator || !bag || !control) return E_POINTER;
    communicator_ = ComPtr<IInterFilterCommunicator>(communicator);
    bag_ = ComPtr<IPrintPipelinePropertyBag>(bag);
    control_ = ComPtr<IPrintPipelineManagerControl>(control);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override {
    if (mode_ == Mode::CloseOnShutdown && communicator_) {
      ComPtr<IXpsDocumentConsumer> out;
      if (SUCCEEDED(communicator_->RequestWriter(out.put_void()))) out->CloseSender();
    }
    finish();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE StartOperation() override {
    return com_guard([&]() -> HRESULT {
      // Kept aside so that finish, which reports the end to the host, runs on a failed result as
      // on a good one and does not change it.
      const HRESULT hr = pump();
      finish();
      return hr;
    });
  }

 private:
  ~TestFilter() = default;

  void finish() {
    // exchange returns the old value, so of two calls, one from StartOperation and one from
    // ShutdownOperation, just the first reports. Without control_ the flag stays false.
    if (control_ && !finished_.exchange(true)) control_->FilterFinished();
  }

  HRESULT delete_job() {
    Variant printer, job;
    if (FAILED(bag_->GetProperty(u"PrinterHandle", &printer)) || FAILED(bag_->GetProperty(u"PrintJobId", &job)))
      return S_OK;
    return SetJobW(static_cast<HANDLE>(printer.byref), job.ulVal, 0, nullptr, JOB_CONTROL_DELETE) ? S_FALSE : S_OK;
  }

  HRESULT rewrite(IFixedPage* page) {
    ComPtr<IPrintReadStream> in;
    ComPtr<IPrintWriteStream> out;
    if (HRESULT hr = page->GetStream(in.put()); FAILED(hr)) return hr;
    if (HRESULT hr = page->GetWriteStream(out.put()); FAILED(hr)) return hr;
    char buffer[4096];
    for (;;) {
      ULONG got = 0;
      BOOL eof = FALSE;
      if (HRESULT hr = in->ReadBytes(buffer, sizeof buffer, &got, &eof); FAILED(hr)) return hr;
      // A read of no bytes ends the copy; a short block is written as it is, so 10000 bytes may go
      // as 4096, 4096 and 1808.
      if (got == 0) break;
      ULONG put = 0;
      if (HRESULT hr = out->WriteBytes(buffer, got, &put); FAILED(hr)) return hr;
    }
    out->Close();
    return S_OK;
  }

  HRESULT pump() {
    ComPtr<IXpsDocumentProvider> in;
    ComPtr<IXpsDocumentConsumer> out;
    // Without InitializeFilter there is nothing to read from yet.
    if (!communicator_) return E_PENDING;
    if (HRESULT hr = communicator_->RequestReader(in.put_void()); FAILED(hr)) return hr;
    if (HRESULT hr = communicator_->RequestWriter(out.put_void()); FAILED(hr)) return hr;
    if (mode_ == Mode::SayWhyAtStart) {
      control_->RequestShutdown(E_FAIL, platform::make_com<Why>(u"the job is not wanted").get());
      return E_FAIL;
    }
    int pages = 0;
    HRESULT hr = S_OK;
    for (;;) {
      ComPtr<IUnknown> part;
      hr = in->GetXpsPart(part.put());
      // Three ways out: the read failed, there are no more parts, or finish has run in the
      // meantime.
      if (FAILED(hr) || !part || finished_) break;
      ComPtr<IXpsDocument> doc;
      ComPtr<IFixedDocumentSequence> seq;
      ComPtr<IFixedDocument> fd;
      ComPtr<IFixedPage> page;
      // The part comes as a plain interface, so its kind is found by asking for one after another.
      // What fits none of them goes to SendXpsUnknown.
      if (SUCCEEDED(part.query(doc))) {
        hr = out->SendXpsDocument(doc.get());
      } else if (SUCCEEDED(part.query(seq))) {
        hr = out->SendFixedDocumentSequence(seq.get());
      } else if (SUCCEEDED(part.query(fd))) {
        hr = out->SendFixedDocument(fd.get());
      } else if (SUCCEEDED(part.query(page))) {
        ++pages;
        if ((mode_ == Mode::FailOnSecondPage || mode_ == Mode::EndJobOnSecondPage ||
             mode_ == Mode::SayWhyOnSecondPage) &&
            pages == 2) {
          // E_ABORT after deleting the job is ending it on purpose.
          delete_job();
          hr = mode_ == Mode::EndJobOnSecondPage ? E_ABORT : E_FAIL;
          if (mode_ == Mode::SayWhyOnSecondPage) control_->RequestShutdown(hr, platform::make_com<Why>(u"the second page is not wanted").get());
          break;
        }
        // Does not leave the loop: this page is still sent, and the loop ends once finished_ is
        // seen.
        if (mode_ == Mode::ShutdownOnFirstPage) control_->RequestShutdown(E_ABORT, nullptr);
        if (mode_ == Mode::RewritePages) {
          // Has to be done before the page is handed on in SendFixedPage.
          if (hr = rewrite(page.get()); FAILED(hr)) break;
        }
        hr = out->SendFixedPage(page.get());
      } else {
        hr = out->SendXpsUnknown(part.get());
      }
      if (FAILED(hr)) break;
    }
    // After a shutdown a cancelled result is the expected end, not a failure.
    if (finished_ && hr == HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED)) hr = S_OK;
    // Left out on failure, so that an incomplete output is not marked as finished.
    if (SUCCEEDED(hr)) out->CloseSender();
    return hr;
  }

  Mode mode_;
  std::atomic<bool> finished_{false};
  ComPtr<IInterFilterCommunicator> communicator_;
  ComPtr<IPrintPipelinePropertyBag> bag_;
  ComPtr<IPrintPipelineManagerControl> control_;
};

}  // namespace

DRIVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return com_guard([&]() -> HRESULT {
    if (!out) return E_POINTER;
    for (size_t i = 0; i < std::size(kClsids); ++i) {
      if (clsid != kClsids[i]) continue;
      *out = nullptr;
      // The new object holds one reference. QueryInterface adds the caller's, and Release drops
      // the first, which also frees the filter if the interface is unknown. What the caller gets
      // is the filter itself, not a class factory.
      auto* filter = new TestFilter(static_cast<Mode>(i));
      const HRESULT hr = filter->QueryInterface(iid, out);
      filter->Release();
      return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
  });
}

// S_FALSE asks the host to keep the library loaded.
DRIVER_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
