#include "pipeline_filter.h"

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
