#include "pipeline_filter.h"

#include "xd_exception.h"

namespace {

// The words of a failure, as the pipeline asks for them.
class CXDFailureInfo final : public CXDComObject<IImgErrorInfo> {
 public:
  explicit CXDFailureInfo(std::u16string description) : description_(std::move(description)) {}

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = GUID{};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override { return copy_out(u"", source); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override { return copy_out(description_, description); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) override { return copy_out(u"", help_file); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) override {
    if (!help_context) return E_POINTER;
    *help_context = 0;
    return S_OK;
  }

 private:
  static HRESULT copy_out(std::u16string_view text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  std::u16string description_;
};

}  // namespace

// Every COM object of the library counts, not only filters: a stream or
// writer a filter handed out still runs the library's code. The framework
// is linked into each filter library, so each counts its own.
LONG FilterObjectCount() { return platform::com_objects_alive().load(); }

CXDPipelineFilter::CXDPipelineFilter() = default;

CXDPipelineFilter::~CXDPipelineFilter() {
  // The members then go in reverse order: ticket manager, property bag,
  // pipeline control, communicator.
  NotifyFinished();
}

HRESULT CXDPipelineFilter::InitializeFilter(IInterFilterCommunicator* communicator,
                                            IPrintPipelinePropertyBag* property_bag,
                                            IPrintPipelineManagerControl* control) {
  if (!communicator || !property_bag || !control) {
    if (pipeline_control_) pipeline_control_->RequestShutdown(E_POINTER, nullptr);
    return E_POINTER;
  }
  pipeline_control_ = ComPtr<IPrintPipelineManagerControl>(control);
  communicator_ = ComPtr<IInterFilterCommunicator>(communicator);
  property_bag_ = ComPtr<IPrintPipelinePropertyBag>(property_bag);
  return S_OK;
}

HRESULT CXDPipelineFilter::ShutdownOperation() {
  NotifyFinished();
  return S_OK;
}

void CXDPipelineFilter::NotifyFinished() {
  if (!pipeline_control_) return;
  LONG expected = 0;
  if (finished_.compare_exchange_strong(expected, 1)) pipeline_control_->FilterFinished();
}

HRESULT CXDPipelineFilter::FailWith(HRESULT hr, std::u16string_view cause) {
  if (FAILED(hr) && failure_cause_.empty()) {
    try {
      failure_cause_ = cause;
    } catch (const std::bad_alloc&) {
      // Without memory for the words the code alone goes out.
    }
  }
  return hr;
}

void CXDPipelineFilter::ReportFailure(HRESULT hr, std::u16string_view where) {
  if (SUCCEEDED(hr) || hr == E_ABORT || finished() || !pipeline_control_) return;
  xd_guard([&] {
    std::u16string words = failure_cause_.empty() ? std::u16string(where) : failure_cause_;
    if (words.empty()) return S_OK;
    auto info = ComPtr<CXDFailureInfo>::adopt(new CXDFailureInfo(std::move(words)));
    return pipeline_control_->RequestShutdown(hr, info.get());
  });
}
