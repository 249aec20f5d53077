// CXDSeparatorFilter: when the job's ticket asks the driver (not the printer)
// for separator sheets, a sheet with the job's title, its owner, the printer
// name and, for a trailer, the number of sheets the job used goes in front of
// the job's first page ("JobHeader", "CopyHeader") or after its last page
// ("CopyTrailer"). Two-sided jobs get a blank back so the separator stays on
// a sheet of its own.
//
// Every page and document goes on one step late: the filter holds the last
// part it received, so a header can go between a document and its first
// page, and a trailer after the last page with that page's shape.
#pragma once

#include <platform/comptr.h>
#include <platform/guid.h>

#include "filter_base.h"
#include "filter_result.h"
#include "gdiplus_session.h"
#include "separator_page.h"
#include "separator_settings.h"

// {4D7E9A15-63B2-4C8F-A1D9-5E2F0B8C7A46}
inline constexpr CLSID CLSID_SeparatorFilter = {
    0x4D7E9A15, 0x63B2, 0x4C8F, {0xA1, 0xD9, 0x5E, 0x2F, 0x0B, 0x8C, 0x7A, 0x46}};

class CXDSeparatorFilter final : public CXDFilterBase {
 public:
  CXDSeparatorFilter() = default;

  HRESULT ProcessFixedPage(IFixedPage* page) override;
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;
  HRESULT OnJobFinished() override;

 private:
  // The page values that decide whether the next page is the back of the
  // same sheet.
  struct FrontPage {
    int32_t output_bin = 0;
    int32_t media_type = 0;
    int32_t input_bin = 0;
    Bstr option_name;
    int32_t width = 0;
    int32_t height = 0;
  };

  ~CXDSeparatorFilter() override = default;

  HRESULT read_job(IFixedDocumentSequence* sequence);
  HRESULT WriteJobHeaderPageFeature(IFixedDocumentSequence* sequence, int32_t on);
  HRESULT ReadJobCopies(IFixedDocumentSequence* sequence);
  HRESULT SendHeldParts();
  HRESULT CountSheetForPage(IFixedPage* page);
  HRESULT send_header(IFixedPage* model);
  HRESULT send_trailer();

  // The page ticket of the held page, merged and taken.
  HRESULT held_page_ticket(platform::xml::Document* ticket);
  HRESULT MakeSeparatorPage(IFixedPage** out);
  HRESULT CreatePageBuilder(std::unique_ptr<CXDSeparatorPage>* out);
  HRESULT CreateSeparatorPagePart(IFixedPage** out);
  HRESULT SetSeparatorPageTicket(IFixedPage* page);
  HRESULT MakeBlankPage(IFixedPage** out, IFixedPage* model);
  HRESULT SetBlankPageTicket(IFixedPage* page);
  HRESULT WritePageTicket(IFixedPage* page, const SeparatorPageTicket& ticket);

  CXDGdiplusSession gdiplus_;
  int32_t bDocumentStarted = 0;
  int32_t bSequenceStarted = 0;
  uint32_t nSheetCount = 0;
  int32_t bFrontPending = 0;
  ComPtr<IFixedPage> held_page_;
  ComPtr<IFixedDocument> held_document_;
  SeparatorSettings settings_;
  int32_t bCollate = 0;
  int32_t nDuplexMode = kSeparatorSimplex;
  int32_t nCopies = 1;
  int32_t nResolution = 0;
  FrontPage last_front_;
};
