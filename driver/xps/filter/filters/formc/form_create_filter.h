// CXDFormCreateFilter: the filter of overlay-creation jobs. When the job
// ticket asks for a new overlay form (JobZQdmOverlayCreate "ON", unless
// ZQdmOverlay leaves overlays to the printer), the job's first page is
// stored as an overlay form file under the name the ticket carries, written
// as the user who submitted the job, and the job then ends with E_ABORT so
// that the framework deletes it: nothing of it is printed. Every other job
// passes through unchanged.
#pragma once

#include <platform/guid.h>

#include "filter_base.h"
#include "form_job.h"
#include "gdiplus_session.h"

// {5E2A8C41-7B3D-4F19-A6E2-0C9D4B7F3A21}
inline constexpr CLSID CLSID_FormCreateFilter = {
    0x5E2A8C41, 0x7B3D, 0x4F19, {0xA6, 0xE2, 0x0C, 0x9D, 0x4B, 0x7F, 0x3A, 0x21}};

class CXDFormCreateFilter final : public CXDFilterBase {
 public:
  CXDFormCreateFilter() = default;

  // Takes the first page of a create job as the form (the page is not sent
  // on); forwards the pages of other jobs; drops the rest.
  HRESULT ProcessFixedPage(IFixedPage* page) override;
  // Records the document ticket; the document goes on until the form page
  // has been taken.
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  // Records the job ticket and reads the settings from it. A create job
  // without a file name is E_FAIL before any page is read.
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  // E_ABORT for a create job (the job is then deleted), S_OK otherwise.
  HRESULT OnJobFinished() override;

 private:
  ~CXDFormCreateFilter() override = default;
  HRESULT capture(IFixedPage* page);

  // Set at the first page of a create job, before it is captured: a failed
  // capture is not tried again on the next page.
  int32_t bCaptured = 0;
  CXDGdiplusSession gdiplus_;
  OverlayCreateSettings settings_;
};
