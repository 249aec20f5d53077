// Deleting the print job when a filter cannot finish it: the job belongs to
// the user who submitted it, so the deletion is made as that user.
#include <platform/security.h>
#include <platform/spooler.h>

#include "filter_base.h"
#include "filter_properties.h"

HRESULT CXDFilterBase::AbortJob(HRESULT cause) {
  // The job failed whatever happens to the deletion, and the pipeline must
  // hear that: a deleted job is no success.
  const HRESULT result = FAILED(cause) ? cause : E_FAIL;
  if (!property_bag_) return result;
  Variant token, printer, job;
  const bool have_token =
      SUCCEEDED(ReadTypedProperty(property_bag_.get(), kPropertyUserSecurityToken, VT_BYREF, &token));
  if (FAILED(ReadTypedProperty(property_bag_.get(), kPropertyPrinterHandle, VT_BYREF, &printer))) return result;
  if (FAILED(ReadTypedProperty(property_bag_.get(), kPropertyPrintJobId, VT_UI4, &job))) return result;
  // Without the user's identity the job is left for the pipeline to end.
  if (have_token && ImpersonateLoggedOnUser(static_cast<HANDLE>(token.byref))) {
    SetJobW(static_cast<HANDLE>(printer.byref), job.ulVal, 0, nullptr, JOB_CONTROL_DELETE);
    RevertToSelf();
  }
  return result;
}
