// CXDFormPrintFilter: lays a stored overlay form over the selected pages of a
// job. The job ticket names the form file, the pages (all, the first, the
// even or the odd pages of the job, counted across its documents) and the
// placement (behind or in front of the page's content). The form file is
// read only as the user who submitted the job: a file that user cannot
// read, or that is no form, prints the job without the form. Nothing
// happens when the ticket leaves overlays to the printer.
#pragma once

#include <platform/guid.h>

#include <memory>

#include "filter_base.h"
#include "form_print_settings.h"
#include "form_reader.h"
#include "gdiplus_session.h"

// {9C3F6B27-4E8A-4D51-B7C3-2A6E0F9D8B14}
inline constexpr CLSID CLSID_FormPrintFilter = {
    0x9C3F6B27, 0x4E8A, 0x4D51, {0xB7, 0xC3, 0x2A, 0x6E, 0x0F, 0x9D, 0x8B, 0x14}};

class CXDFormPrintFilter final : public CXDFilterBase {
 public:
  CXDFormPrintFilter() = default;

  // Counts the page and, when it is selected, attaches the form's parts and
  // merges the form's Canvas into it; then sends it on.
  HRESULT ProcessFixedPage(IFixedPage* page) override;
  // Reads the settings and checks the form file as the user; then sends the
  // sequence on.
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;

 private:
  ~CXDFormPrintFilter() override = default;
  HRESULT open_form();

  CXDGdiplusSession gdiplus_;
  std::unique_ptr<CXDFormReader> reader_;
  HANDLE token_ = nullptr;
  int32_t nPageCount = 0;
  OverlayPrintSettings settings_;
};
