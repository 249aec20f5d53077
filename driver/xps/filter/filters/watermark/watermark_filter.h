// CXDWatermarkFilter: stamps the watermark that a page's PrintTicket asks
// the driver for on the page, on every page or on the first page of each
// document. Pages without a watermark, and pages whose watermark cannot be
// made, go on unchanged; only a page whose rewrite fails midway ends the
// job.
#pragma once

#include <platform/guid.h>

#include <cstdint>

#include <memory>
#include <string>

#include "filter_base.h"
#include "filter_result.h"
#include "gdiplus_session.h"
#include "ticket_reading.h"
#include "watermark.h"

// {2B6D9E43-8F15-4A7C-B3E8-61C04D5F9A27}
inline constexpr CLSID CLSID_WatermarkFilter = {
    0x2B6D9E43, 0x8F15, 0x4A7C, {0xB3, 0xE8, 0x61, 0xC0, 0x4D, 0x5F, 0x9A, 0x27}};

class CXDWatermarkFilter final : public CXDFilterBase {
 public:
  CXDWatermarkFilter() = default;

  HRESULT ProcessFixedPage(IFixedPage* page) override;
  HRESULT ProcessFixedDocument(IFixedDocument* document) override;
  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override;

 private:
  ~CXDWatermarkFilter() override = default;

  // What a page's ticket says of the watermark: kept for the pages that
  // share the ticket, with the markup the page gets once its parts are
  // named.
  struct PageWatermark {
    std::unique_ptr<CXDWatermark> watermark;
    int32_t first_only = 0;
    std::u16string markup;
  };

  // Everything up to the page going on: the page's result, and whether its
  // rewrite was started (then that result stands as it is).
  HRESULT stamp_page(IFixedPage* page, bool* rewritten);
  // The watermark of the page's merged ticket; kXdFeatureNotFound for none.
  HRESULT page_watermark(IFixedPage* page, PageWatermark** out);

  int32_t nResolution = 0;  // 0 600 dpi, 1 1200 dpi
  CXDTicketReading<PageWatermark, int32_t> watermarks_;  // by the ticket and the resolution
  // GDI+ serves the text measurement.
  CXDGdiplusSession gdiplus_;
  int32_t bFirstPagePending = 0;
};
