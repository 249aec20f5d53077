/*
 * Removes blank pages from the job as parts stream through. The sequence call reads the settings,
 * each document call merges its ticket, starts an empty dictionary cache and holds the document,
 * and the page call fills that cache before it tests the page. A kept page first releases the held
 * document. What is still held when the job finishes decides the job's result.
 */
#include "blank_page_filter.h"

#include "feature_readers.h"
#include "filter_library.h"

XD_FILTER_LIBRARY(CXDBlankPageFilter, CLSID_BlankPageFilter)

HRESULT CXDBlankPageFilter::read_settings(IFixedDocumentSequence* sequence) {
  return xd_guard([&]() -> HRESULT {
    xml::Document ticket;
    bool printer = false;
    HRESULT hr = MergeJobTicketForFeature(sequence, u"ZQdmSaveBlankPaper", &ticket, &printer);
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(ticket);
    // Saving is left to the printer here, so the option is not even read and each page goes on.
    if (printer) {
      bDeleteBlankPages = 0;
      return S_OK;
    }
    Bstr option;
    hr = doc.GetZQdmFeatureOption(u"JobZQdmDeleteBlankPaper", option.put());
    // A ticket without the feature is no error; it leaves removal off.
    if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
    bDeleteBlankPages = SUCCEEDED(hr) && option.view() == u"ON" ? 1 : 0;
    return S_OK;
  });
}

HRESULT CXDBlankPageFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  if (const HRESULT hr = read_settings(sequence); FAILED(hr)) return hr;
  page_kept_ = false;
  return consumer()->SendFixedDocumentSequence(sequence);
}

HRESULT CXDBlankPageFilter::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  const HRESULT hr = ticket_manager_.MergeDocumentTicket(document);
  if (FAILED(hr)) return hr;
  return xd_guard([&] {
    dictionaries_ = std::make_unique<CXDResourceDictionaryCache>();
    // Assigning here releases a document that is still held, which is how one without a kept page
    // disappears.
    held_document_ = ComPtr<IFixedDocument>(document);
    return hr;
  });
}

HRESULT CXDBlankPageFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  int32_t blank = 0;
  if (bDeleteBlankPages) {
    HRESULT hr = xd_guard([&] {
      if (!dictionaries_) dictionaries_ = std::make_unique<CXDResourceDictionaryCache>();
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    // A dictionary that cannot be read defines no key; references to it
    // then count as marks.
    CollectRemoteDictionaries(page, dictionaries_.get());
    hr = ticket_manager_.MergePageTicket(page);
    if (SUCCEEDED(hr)) {
      xml::Document ticket;
      hr = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket);
    }
    if (FAILED(hr)) return hr;
    hr = TestPageVisibility(page, dictionaries_.get(), &blank);
    if (FAILED(hr)) return hr;
    if (blank) return hr;
  }
  if (held_document_) {
    consumer()->SendFixedDocument(held_document_.get());  // a refused document still lets its pages go on
    // Cleared so that later pages of the same document do not send it again.
    held_document_.reset();
  }
  page_kept_ = true;
  return consumer()->SendFixedPage(page);
}

HRESULT CXDBlankPageFilter::OnJobFinished() {
  if (!held_document_) return S_OK;
  // page_kept_ spans the whole job: if document A kept a page and B lost all of its pages, B is
  // still held but the job ends with S_OK.
  if (bDeleteBlankPages && !page_kept_) {
    consumer()->SendFixedDocument(held_document_.get());
    held_document_.reset();
    return E_ABORT;
  }
  // Earlier pages went on: the job prints them, without this empty document.
  held_document_.reset();
  return S_OK;
}
