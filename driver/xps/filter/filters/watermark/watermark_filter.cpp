#include "watermark_filter.h"

#include "feature_readers.h"
#include "filter_library.h"
#include "watermark.h"
#include "watermark_page_writer.h"

XD_FILTER_LIBRARY(CXDWatermarkFilter, CLSID_WatermarkFilter)

namespace {

// Failures of the page's parts that leave the page as it is.
bool page_passes(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
         hr == HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
}

}  // namespace

HRESULT CXDWatermarkFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  HRESULT hr = xd_guard([&]() -> HRESULT {
    xml::Document ticket;
    if (const HRESULT merged = MergeJobTicket(sequence, &ticket); FAILED(merged)) return merged;
    CXDPrintTicketDoc job(ticket);
    // An option outside the two names leaves the index as it was.
    const HRESULT read = XDPT_GetJobZQdmPrintQualityResolutionForFilter(job, &nResolution);
    if (FAILED(read)) {
      if (const HRESULT fatal = FilterResult(read); FAILED(fatal)) return fatal;
    }
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  return consumer()->SendFixedDocumentSequence(sequence);
}

HRESULT CXDWatermarkFilter::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  const HRESULT hr = ticket_manager_.MergeDocumentTicket(document);
  if (FAILED(hr)) return hr;
  bFirstPagePending = 1;
  return consumer()->SendFixedDocument(document);
}

HRESULT CXDWatermarkFilter::stamp_page(IFixedPage* page, bool* rewritten) {
  *rewritten = false;
  std::unique_ptr<CXDWatermark> watermark;
  int32_t first_only = 0;
  HRESULT hr = xd_guard([&]() -> HRESULT {
    HRESULT step = ticket_manager_.MergePageTicket(page);
    if (FAILED(step)) return step;
    xml::Document ticket;
    if (step = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket); FAILED(step)) return step;
    CXDPrintTicketDoc doc(ticket);
    if (step = CreateWatermark(doc, &nResolution, &watermark); FAILED(step)) return step;
    if (!watermark) return E_FAIL;
    return watermark->GetFirstPageOnly(&first_only);
  });
  if (hr == kXdFeatureNotFound) hr = S_FALSE;
  if (SUCCEEDED(hr) && watermark && (first_only == 0 || bFirstPagePending == 1)) {
    hr = watermark->SendParts(consumer(), page, &part_map());
    if (page_passes(hr)) hr = S_FALSE;
    if (SUCCEEDED(hr)) {
      const PageRewrite rewrite = RewritePageWithWatermark(page, watermark.get());
      *rewritten = rewrite.target_written;
      hr = rewrite.result;
    }
  }
  // The first page of the document is over, watermark or not.
  bFirstPagePending = 0;
  return hr;
}

HRESULT CXDWatermarkFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  bool rewritten = false;
  HRESULT hr = stamp_page(page, &rewritten);
  // A rewrite that failed midway has spoilt the page: it must not print.
  if (!rewritten) hr = FilterResult(hr);
  if (FAILED(hr)) return hr;
  return consumer()->SendFixedPage(page);
}
