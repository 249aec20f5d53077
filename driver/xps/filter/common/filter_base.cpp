/*
 * Runs a filter's job from start to end: StartOperation starts COM, opens the reader and writer,
 * loads the user's ticket and then pumps parts. Each part goes to the method for the interface it
 * answers; the versions here merge the tickets of sequences and documents into ticket_manager_ and
 * send the part on through consumer_. The order of the start matters, because the pump uses
 * provider_ and consumer_ without a check and the user's ticket is loaded before any part's ticket
 * is merged.
 */
#include "filter_base.h"

#include "feature_readers.h"
#include "filter_properties.h"

HRESULT CXDFilterBase::StartOperation() {
  ForgetFailure();
  bool apartment = false;
  HRESULT hr = StartJobIO(&apartment);
  // Without the job's reader and writer, or without the user's ticket,
  // nothing was sent: the consumer stays open and the job is not deleted.
  if (SUCCEEDED(hr)) hr = pump_parts();
  // COM wants one CoUninitialize for each successful CoInitializeEx, S_FALSE included, and none
  // for a failed one. The flag tells them apart even when a later step of StartJobIO failed.
  if (apartment) CoUninitialize();
  ReportFailure(hr, u"");
  // Reached after a failure as well as a success, since no step above returns early.
  NotifyFinished();
  return hr;
}

HRESULT CXDFilterBase::StartJobIO(bool* apartment) {
  *apartment = false;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return FailWith(hr, u"COM does not start on the filter's thread");
  *apartment = true;
  hr = OpenDocumentIO();
  if (FAILED(hr)) return FailWith(hr, u"the pipeline gives the filter no reader or writer of the job");
  hr = LoadUserPrintTicket();
  if (FAILED(hr)) return FailWith(hr, u"the user's PrintTicket cannot be read");
  return hr;
}

// Describes the failed part by kind and URI and hands hr back unchanged, so that pump_parts can
// wrap it round dispatch. The guard's own result is ignored: trouble while building the text must
// not replace the failure being described.
HRESULT CXDFilterBase::NotePartFailure(IUnknown* part, HRESULT hr) {
  if (SUCCEEDED(hr) || !part) return hr;
  xd_guard([&] {
    ComPtr<IUnknown> p(part);
    const char16_t* kind = nullptr;
    Bstr name;
    if (ComPtr<IFixedPage> page; SUCCEEDED(p.query(page)) && page) {
      kind = u"the page ";
      page->GetUri(name.put());
    } else if (ComPtr<IFixedDocument> document; SUCCEEDED(p.query(document)) && document) {
      kind = u"the document ";
      document->GetUri(name.put());
    } else if (ComPtr<IFixedDocumentSequence> sequence; SUCCEEDED(p.query(sequence)) && sequence) {
      kind = u"the document sequence ";
      sequence->GetUri(name.put());
    } else {
      kind = u"a part of the job";
    }
    FailWith(hr, u"cannot handle " + std::u16string(kind) + std::u16string(name.view()));
    return S_OK;
  });
  return hr;
}

HRESULT CXDFilterBase::pump_parts() {
  HRESULT hr = S_OK;
  bool failed = false;
  for (;;) {
    ComPtr<IUnknown> part;
    // Success with a null part is the end of the job; it leaves the loop with failed still false,
    // so the finishing step runs.
    hr = provider_->GetXpsPart(part.put());
    if (FAILED(hr)) {
      FailWith(hr, u"cannot read the next part of the job");
      failed = true;
      break;
    }
    // A part fetched after a shutdown is not handed on.
    if (!part || finished()) break;
    hr = NotePartFailure(part.get(), dispatch(part.get()));
    if (FAILED(hr)) {
      failed = true;
      break;
    }
  }
  // A shutdown that ended the loop does not count as a failure, so OnJobFinished is called then
  // too.
  if (!failed) {
    hr = OnJobFinished();
    failed = FAILED(hr);
    if (failed) FailWith(hr, u"cannot finish the job");
  }
  if (failed) {
    // After a shutdown the pipeline ends the job itself; failures from then
    // on (the queues abort) are its doing, not this filter's.
    hr = finished() ? S_OK : AbortJob(hr);
  }
  // Reached on each way out of the loop, and only after OnJobFinished and AbortJob, so the writer
  // has not been closed here while they run.
  consumer_->CloseSender();
  return hr;
}

HRESULT CXDFilterBase::dispatch(IUnknown* part) {
  ComPtr<IUnknown> p(part);
  // The first interface the part answers decides, in this order.
  if (ComPtr<IXpsDocument> doc; SUCCEEDED(p.query(doc)) && doc) return ProcessXpsDocument(doc.get());
  if (ComPtr<IFixedDocumentSequence> seq; SUCCEEDED(p.query(seq)) && seq)
    return ProcessFixedDocumentSequence(seq.get());
  if (ComPtr<IFixedDocument> fd; SUCCEEDED(p.query(fd)) && fd) return ProcessFixedDocument(fd.get());
  if (ComPtr<IFixedPage> page; SUCCEEDED(p.query(page)) && page) return ProcessFixedPage(page.get());
  // A part that answers none of these interfaces is passed on as it came, so it is not lost from
  // the job.
  return consumer_->SendXpsUnknown(part);
}

HRESULT CXDFilterBase::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  // The writer is null until OpenDocumentIO has succeeded, and again after it failed.
  if (!consumer_) return E_PENDING;
  return consumer_->SendFixedPage(page);
}

HRESULT CXDFilterBase::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  if (!consumer_) return E_PENDING;
  // Merging comes first: if it fails the document is not sent, and pages handled later find its
  // ticket already in the manager.
  if (const HRESULT hr = ticket_manager_.MergeDocumentTicket(document); FAILED(hr)) return hr;
  return consumer_->SendFixedDocument(document);
}

HRESULT CXDFilterBase::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  if (!consumer_) return E_PENDING;
  if (const HRESULT hr = ticket_manager_.MergeSequenceTicket(sequence); FAILED(hr)) return hr;
  return consumer_->SendFixedDocumentSequence(sequence);
}

HRESULT CXDFilterBase::ProcessXpsDocument(IXpsDocument* document) {
  if (!document) return E_POINTER;
  if (!consumer_) return E_PENDING;
  return consumer_->SendXpsDocument(document);
}

HRESULT CXDFilterBase::OnJobFinished() { return S_OK; }

HRESULT CXDFilterBase::OpenDocumentIO() {
  // Dropping both first means that after any failure neither is left set from an earlier call.
  provider_.reset();
  consumer_.reset();
  if (!communicator_) return E_PENDING;
  HRESULT hr = communicator_->RequestReader(reinterpret_cast<void**>(provider_.put()));
  if (SUCCEEDED(hr)) hr = communicator_->RequestWriter(reinterpret_cast<void**>(consumer_.put()));
  if (FAILED(hr)) {
    provider_.reset();
    consumer_.reset();
    return hr;
  }
  // The communicator hands out plain pointers; make sure they are what the
  // pump will call them as.
  ComPtr<IXpsDocumentProvider> reader;
  ComPtr<IXpsDocumentConsumer> writer;
  // reader and writer serve only this test; the members keep the pointers the communicator gave.
  if (!provider_ || !consumer_ || FAILED(provider_.query(reader)) || FAILED(consumer_.query(writer))) {
    AbortJob(E_NOINTERFACE);  // the job cannot be handled; the result changes nothing
    provider_.reset();
    consumer_.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CXDFilterBase::LoadUserPrintTicket() {
  if (!property_bag_) return E_PENDING;
  Variant user_ticket, printer_name;
  HRESULT hr = ReadTypedProperty(property_bag_.get(), kPropertyPerUserPrintTicket, VT_UNKNOWN, &user_ticket);
  if (FAILED(hr)) return hr;
  hr = ReadTypedProperty(property_bag_.get(), kPropertyPrinterName, VT_BSTR, &printer_name);
  if (FAILED(hr)) return hr;
  ComPtr<IPrintReadStreamFactory> factory;
  // Reading punkVal, and bstrVal below, relies on the types asked for in the two reads above.
  hr = ComPtr<IUnknown>(user_ticket.punkVal).query(factory);
  if (FAILED(hr)) return hr;
  ComPtr<IPrintReadStream> stream;
  hr = factory->GetStream(stream.put());
  if (FAILED(hr)) return hr;
  return ticket_manager_.LoadUserTicket(stream.get(), printer_name.bstrVal);
}

HRESULT CXDFilterBase::MergeJobTicket(IFixedDocumentSequence* sequence, xml::Document* job) {
  const HRESULT hr = ticket_manager_.MergeSequenceTicket(sequence);
  if (FAILED(hr)) return hr;
  return ticket_manager_.GetTicket(kPrintTicketScopeJob, job);
}

HRESULT CXDFilterBase::MergeJobTicketForFeature(IFixedDocumentSequence* sequence, const WCHAR* property,
                                                xml::Document* job, bool* printer) {
  if (!job || !printer) return E_POINTER;
  *printer = false;
  // The switch is read from the merged ticket, so the merge must come first. If that read then
  // fails, job is already filled.
  const HRESULT hr = MergeJobTicket(sequence, job);
  if (FAILED(hr)) return hr;
  return xd_guard([&] {
    CXDPrintTicketDoc doc(*job);
    return XDPT_IsLeftToPrinter(doc, property, printer);
  });
}

HRESULT CXDFilterBase::SendPageAndClearNames(IFixedPage* page, std::vector<CXDString>& names) {
  for (auto& name : names) name.Free();
  names.clear();
  // The qualified call bypasses an override of ProcessFixedPage, so a derived filter can end its
  // own override with this method without calling itself again.
  return CXDFilterBase::ProcessFixedPage(page);
}
