// The pipeline-facing layer of every filter object: what InitializeFilter
// hands over, the filter's PrintTicket manager, and the promise that the
// pipeline hears FilterFinished exactly once per filter object, whichever of
// ShutdownOperation (from another thread), the end of StartOperation or the
// destructor comes first.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>

#include <atomic>
#include <string>
#include <string_view>

#include "com_object.h"
#include "print_ticket_manager.h"

class CXDPipelineFilter : public CXDComObject<IPrintPipelineFilter> {
 public:
  // Null arguments: E_POINTER, nothing stored, and a pipeline control held
  // from an earlier call is asked to shut the pipeline down. Otherwise the
  // control, communicator and property bag replace the ones held.
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator,
                                             IPrintPipelinePropertyBag* property_bag,
                                             IPrintPipelineManagerControl* control) override;
  // Tells the pipeline that the filter has finished (once); the part loop
  // stops before the next part. Safe from any thread.
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override;

  CXDPrintTicketManager& ticket_manager() { return ticket_manager_; }
  bool finished() const { return finished_.load() != 0; }

  // Why the job fails, in the words the pipeline puts into the job's
  // message; the first cause given in a job stands. Returns hr.
  HRESULT FailWith(HRESULT hr, std::u16string_view cause);

 protected:
  CXDPipelineFilter();
  ~CXDPipelineFilter() override;

  // A new job: no cause given yet.
  void ForgetFailure() { failure_cause_.clear(); }
  // The filter ends the job with hr: the pipeline hears why (RequestShutdown
  // with the cause given, else where), unless hr is a success, E_ABORT (a
  // job a filter ends on purpose, whose deletion says enough) or the
  // pipeline shut the filter down itself.
  void ReportFailure(HRESULT hr, std::u16string_view where);

  // FilterFinished unless the pipeline was told already or no control is
  // held; the flag is set in the same atomic step as the test.
  void NotifyFinished();

  ComPtr<IInterFilterCommunicator> communicator_;
  ComPtr<IPrintPipelineManagerControl> pipeline_control_;
  ComPtr<IPrintPipelinePropertyBag> property_bag_;
  CXDPrintTicketManager ticket_manager_;

 private:
  std::atomic<LONG> finished_{0};
  std::u16string failure_cause_;
};

// COM objects of this library alive now (DllCanUnloadNow).
LONG FilterObjectCount();
