/*
 * Turns the first page of an overlay-creation job into a form file and lets other jobs through.
 * The sequence's ticket fills settings_, which steers the later calls; bCaptured then separates
 * the page to store from the pages and documents to drop. Document tickets are merged into
 * ticket_manager_ before their pages arrive, because capture takes paper sizes and orientation
 * from the page-scope ticket.
 */
#include "form_create_filter.h"

#include "feature_readers.h"
#include "filter_library.h"
#include "filter_properties.h"
#include "form_writer.h"

namespace {

constexpr int32_t kPageScope = 0;
constexpr const WCHAR* kFilterName = u"Form";

}  // namespace

XD_FILTER_LIBRARY(CXDFormCreateFilter, CLSID_FormCreateFilter)

HRESULT CXDFormCreateFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    xml::Document ticket;
    bool printer = false;
    HRESULT hr = MergeJobTicketForFeature(sequence, u"ZQdmOverlay", &ticket, &printer);
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(ticket);
    if (printer) {
      // The other settings are not read in this case; with bCreate at 0 the job is forwarded like
      // one that asks for no form.
      settings_.bCreate = 0;
    } else {
      hr = ReadOverlayCreateSettings(doc, &settings_);
      if (FAILED(hr)) return hr;
      if (settings_.bCreate && settings_.bstrFileName.length() == 0)
        return FailWith(E_FAIL, u"the job asks for a new overlay form, but its ticket names no form file");
    }
    return consumer()->SendFixedDocumentSequence(sequence);
  });
}

HRESULT CXDFormCreateFilter::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  const HRESULT hr = ticket_manager_.MergeDocumentTicket(document);
  if (FAILED(hr)) return hr;
  // The ticket is merged even for a document that is then dropped. The first document of a create
  // job still goes on, since bCaptured is set only when a page arrives.
  if (bCaptured) return S_OK;
  return consumer()->SendFixedDocument(document);
}

HRESULT CXDFormCreateFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  if (settings_.bCreate && !bCaptured) {
    bCaptured = 1;
    const HRESULT hr = xd_guard([&] { return capture(page); });
    return FailWith(hr, u"cannot store the page as the overlay form " + std::u16string(settings_.bstrFileName.view()));
  }
  if (!settings_.bCreate) return consumer()->SendFixedPage(page);
  return S_OK;  // a create job's later pages print nowhere
}

HRESULT CXDFormCreateFilter::capture(IFixedPage* page) {
  HRESULT hr = ticket_manager_.MergePageTicket(page);
  if (FAILED(hr)) return hr;
  hr = ticket_manager_.EnsureScopeTicket(kPageScope);
  if (FAILED(hr)) return hr;
  xml::Document ticket;
  hr = ticket_manager_.GetTicket(kPageScope, &ticket);
  if (FAILED(hr)) return hr;
  CXDPrintTicketDoc doc(ticket);

  FormJobInfo job;
  job.settings = settings_;
  hr = XDPT_GetPageZQdmPaperSize(doc, &job.paper.logical);
  if (FAILED(hr)) return FailWith(hr, u"the page's PrintTicket gives no paper size for the overlay form");
  hr = XDPT_GetPageZQdmOutputPaperSize(doc, &job.paper.output);
  if (FAILED(hr)) return FailWith(hr, u"the page's PrintTicket gives no output paper size for the overlay form");
  // Both sizes must have been read by now. The logical size replaces the whole output entry, its
  // option name included, so afterwards only use_paper_size tells that the ticket said
  // UsePaperSize.
  if (bstr_view(job.paper.output.option_name) == u"UsePaperSize") {
    job.paper.output = job.paper.logical;
    job.paper.use_paper_size = 1;
  }
  hr = XDPT_GetPageZQdmPaperOrientation(doc, &job.orientation);
  if (FAILED(hr)) return FailWith(hr, u"the page's PrintTicket gives no orientation for the overlay form");

  // The form is written as the user who submitted the job or not at all.
  Variant token;
  // Whatever error the read gives, the caller sees ERROR_NO_TOKEN. The variant is declared before
  // the writer and so outlives it.
  hr = ReadTypedProperty(property_bag_.get(), kPropertyUserSecurityToken, VT_BYREF, &token);
  if (FAILED(hr))
    return FailWith(HRESULT_FROM_WIN32(ERROR_NO_TOKEN),
                    u"the job carries no token of its user, as whom the overlay form is written");
  CXDFormWriter writer(job, static_cast<HANDLE>(token.byref), kFilterName);
  return writer.CommitForm(page);
}

// Depends on settings_ alone: a create job ends with E_ABORT whether or not a page was captured.
HRESULT CXDFormCreateFilter::OnJobFinished() { return settings_.bCreate ? E_ABORT : S_OK; }
