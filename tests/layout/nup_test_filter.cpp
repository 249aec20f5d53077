// A test filter library (never in the driver folder) on the layout sheets:
// every page whose merged ticket asks for 4-up joins a 4-up sheet, which is
// composed and sent when its grid is full or the job ends; other pages pass
// unchanged. It stands in for the layout filter until that filter exists,
// so that the sheets can be printed through printhost end to end.
#include <memory>

#include "filter_base.h"
#include "filter_library.h"
#include "gdiplus_session.h"
#include "feature_keywords.h"
#include "feature_readers.h"
#include "layout_settings.h"
#include "nup_sheet.h"
#include "page_units.h"

namespace {

// {3B8E0F52-6C1D-4A7E-9F24-81D5C6A2E907}
constexpr CLSID kNupTestClsid = {0x3B8E0F52, 0x6C1D, 0x4A7E, {0x9F, 0x24, 0x81, 0xD5, 0xC6, 0xA2, 0xE9, 0x07}};

constexpr int32_t kJobScope = 2;
constexpr int32_t kPageScope = 0;

class CXDNupTestFilter final : public CXDFilterBase {
 public:
  CXDNupTestFilter() = default;

  HRESULT ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) override {
    if (!sequence) return E_POINTER;
    if (const HRESULT hr = ticket_manager_.MergeSequenceTicket(sequence); FAILED(hr)) return hr;
    xml::Document ticket;
    if (SUCCEEDED(ticket_manager_.GetTicket(kJobScope, &ticket))) {
      LayoutReadContext context{job_, false, booklet_by_device_};
      ReadLayoutSettings(context, ticket);  // a job ticket without layout leaves the defaults
      xd_guard([&] {
        CXDPrintTicketDoc doc(ticket);
        return XDPT_GetJobZQdmPrintQualityResolutionForFilter(doc, &resolution_);
      });
    }
    return consumer()->SendFixedDocumentSequence(sequence);
  }

  HRESULT ProcessFixedPage(IFixedPage* page) override {
    if (!page) return E_POINTER;
    return xd_guard([&]() -> HRESULT {
      if (HRESULT hr = ticket_manager_.MergePageTicket(page); FAILED(hr)) return hr;
      xml::Document ticket;
      if (HRESULT hr = ticket_manager_.GetTicket(kPageScope, &ticket); FAILED(hr)) return hr;
      LayoutSettings settings = job_;
      LayoutReadContext context{settings, true, booklet_by_device_};
      if (FAILED(ReadLayoutSettings(context, ticket)) || !settings.nup.enabled ||
          settings.nup.type != int32_t(xd_keywords::Nin1Type::FourUp))
        return consumer()->SendFixedPage(page);
      PaperSizePair paper;
      CopyPaperPairOriented(settings, &paper);
      const PaperSizeInfo& out = paper.output;
      const double margin = dots_to_page_units(out.margin_dots, resolution_);
      std::unique_ptr<CXDSheetComposer> sheet = std::make_unique<CXDPageComposer>(
          XDSize{dots_to_page_units(out.width_dots, resolution_), dots_to_page_units(out.height_dots, resolution_)},
          XDRect{margin, margin, dots_to_page_units(out.printable_width_dots, resolution_),
                 dots_to_page_units(out.printable_height_dots, resolution_)},
          page);
      if (!nup_) {
        nup_ = std::make_unique<CXDNupSheetComposer>(settings.nup, &copier_, &resolution_);
        nup_->AddTicketFlags(kTicketOrientation);
      }
      if (HRESULT hr = nup_->AddPage(sheet, settings); FAILED(hr)) return hr;
      return nup_->IsReady() ? flush() : S_OK;
    });
  }

  HRESULT OnJobFinished() override { return nup_ ? flush() : S_OK; }

 private:
  ~CXDNupTestFilter() override = default;

  HRESULT flush() {
    const HRESULT hr = nup_->ComposeAndSend(consumer());
    nup_.reset();
    return hr;
  }

  CXDGdiplusSession gdiplus_;
  LayoutSettings job_;
  int32_t booklet_by_device_ = 0;
  int32_t resolution_ = 0;
  CXDResourceCopier copier_;
  std::unique_ptr<CXDNupSheetComposer> nup_;
};

}  // namespace

XD_FILTER_LIBRARY(CXDNupTestFilter, kNupTestClsid)
