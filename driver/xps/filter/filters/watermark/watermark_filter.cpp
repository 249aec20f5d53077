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

HRESULT CXDWatermarkFilter::page_watermark(IFixedPage* page, PageWatermark** out) {
  return xd_guard([&]() -> HRESULT {
    HRESULT step = ticket_manager_.MergePageTicket(page);
    if (FAILED(step)) return step;
    xml::Document ticket;
    if (step = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket); FAILED(step)) return step;
    return watermarks_.get(ticket, nResolution,
                           [&](PageWatermark* made) -> HRESULT {
                             CXDPrintTicketDoc doc(ticket);
                             HRESULT hr = CreateWatermark(doc, &nResolution, &made->watermark);
                             if (FAILED(hr)) return hr;
                             if (!made->watermark) return E_FAIL;
                             return made->watermark->GetFirstPageOnly(&made->first_only);
                           },
                           out);
  });
}

HRESULT CXDWatermarkFilter::stamp_page(IFixedPage* page, bool* rewritten) {
  *rewritten = false;
  PageWatermark* mark = nullptr;
  HRESULT hr = page_watermark(page, &mark);
  if (hr == kXdFeatureNotFound) hr = S_FALSE;
  if (SUCCEEDED(hr) && mark && mark->watermark && (mark->first_only == 0 || bFirstPagePending == 1)) {
    CXDWatermark& watermark = *mark->watermark;
    hr = watermark.SendParts(consumer(), page, &part_map());
    if (page_passes(hr)) hr = S_FALSE;
    // The markup names the parts: it is made once they have their names,
    // and then serves every page of the same watermark.
    if (SUCCEEDED(hr) && mark->markup.empty()) {
      hr = watermark.BuildPageMarkup();
      if (SUCCEEDED(hr)) hr = watermark.GetXml(&mark->markup);
      if (FAILED(hr)) mark->markup.clear();
    }
    if (SUCCEEDED(hr)) {
      const PageRewrite rewrite = RewritePageWithWatermark(page, mark->markup);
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
