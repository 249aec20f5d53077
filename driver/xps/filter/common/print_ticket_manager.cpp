#include "print_ticket_manager.h"

#include <platform/comptr.h>

#include "part_stream_io.h"
#include "stream_adapters.h"
#include "xd_exception.h"

xml::Document* CXDPrintTicketManager::slot(int32_t scope) {
  switch (scope) {
    case kPrintTicketScopePage:
      return &page_ticket_;
    case kPrintTicketScopeDocument:
      return &document_ticket_;
    case kPrintTicketScopeJob:
      return &job_ticket_;
    default:
      return nullptr;
  }
}

HRESULT CXDPrintTicketManager::LoadUserTicket(IPrintReadStream* stream, const WCHAR* printer_name) {
  if (!stream) return E_POINTER;
  if (!printer_name || printer_name[0] == u'\0') return E_INVALIDARG;
  return xd_guard([&] {
    auto adapter = CXDPrintReadStreamAdapter::create(stream);
    if (!adapter) return adapter.error().code;
    ResetScopes(kPrintTicketScopeJob);
    user_ticket_ = xml::Document();
    return LoadTicketFromStream(adapter->get(), &user_ticket_);
  });
}

template <class Part>
HRESULT CXDPrintTicketManager::merge_own_ticket(Part* part, int32_t scope) {
  if (!part) return E_POINTER;
  return xd_guard([&] {
    ComPtr<IPartPrintTicket> ticket;
    const HRESULT hr = part->GetPrintTicket(ticket.put());
    if (hr == E_ELEMENT_NOT_FOUND) {
      ResetScopes(scope);
      return EnsureScopeTicket(scope);
    }
    if (FAILED(hr)) return hr;
    return MergePartTicket(scope, ticket.get());
  });
}

HRESULT CXDPrintTicketManager::MergeSequenceTicket(IFixedDocumentSequence* sequence) {
  return merge_own_ticket(sequence, kPrintTicketScopeJob);
}
HRESULT CXDPrintTicketManager::MergeDocumentTicket(IFixedDocument* document) {
  return merge_own_ticket(document, kPrintTicketScopeDocument);
}
HRESULT CXDPrintTicketManager::MergePageTicket(IFixedPage* page) {
  return merge_own_ticket(page, kPrintTicketScopePage);
}

HRESULT CXDPrintTicketManager::MergePartTicket(int32_t scope, IPartPrintTicket* ticket) {
  if (!ticket) return E_POINTER;
  return xd_guard([&] {
    xml::Document delta;
    const HRESULT hr = LoadDomFromPart(ticket, &delta);
    if (FAILED(hr)) return hr;
    return MergeIntoScope(scope, delta);
  });
}

HRESULT CXDPrintTicketManager::GetTicket(int32_t scope, xml::Document* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    if (FAILED(EnsureScopeTicket(scope))) return E_FAIL;
    const xml::Document* ticket = slot(scope);
    if (!ticket || !*ticket) return E_FAIL;
    *out = *ticket;
    return S_OK;
  });
}

HRESULT CXDPrintTicketManager::EnsureScopeTicket(int32_t scope) {
  if (!user_ticket_) return E_PENDING;
  return xd_guard([&] {
    const struct {
      int32_t scope;
      const xml::Document* wider;
      xml::Document* ticket;
    } chain[] = {
        {kPrintTicketScopeJob, &user_ticket_, &job_ticket_},
        {kPrintTicketScopeDocument, &job_ticket_, &document_ticket_},
        {kPrintTicketScopePage, &document_ticket_, &page_ticket_},
    };
    for (const auto& link : chain) {
      if (scope > link.scope || *link.ticket) continue;
      const HRESULT hr = CopyTicket(*link.wider, link.ticket);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

void CXDPrintTicketManager::ResetScopes(int32_t scope) {
  page_ticket_ = xml::Document();
  if (scope >= kPrintTicketScopeDocument) document_ticket_ = xml::Document();
  if (scope >= kPrintTicketScopeJob) job_ticket_ = xml::Document();
}

HRESULT CXDPrintTicketManager::CopyTicket(const xml::Document& source, xml::Document* out) {
  if (!source || !out) return E_POINTER;
  return xd_guard([&] {
    auto stream = source.stream();
    if (!stream) return stream.error().code;
    return LoadTicketFromStream(stream->get(), out);
  });
}

HRESULT CXDPrintTicketManager::LoadTicketFromStream(IStream* stream, xml::Document* out) {
  if (!stream || !out) return E_POINTER;
  *out = xml::Document();
  return LoadMergeTicket(stream, out);  // the same parse: a new DOM, rewound stream
}

HRESULT CXDPrintTicketManager::MergeIntoScope(int32_t scope, const xml::Document& delta) {
  if (!delta) return E_POINTER;
  const xml::Document* base = nullptr;
  switch (scope) {
    case kPrintTicketScopePage:
      base = &document_ticket_;
      break;
    case kPrintTicketScopeDocument:
      base = &job_ticket_;
      break;
    case kPrintTicketScopeJob:
      base = &user_ticket_;
      break;
    default:
      return E_INVALIDARG;
  }
  if (!*base) return E_PENDING;
  return xd_guard([&] {
    xml::Document merged;
    const HRESULT hr = MergeAndValidate(scope, delta, *base, &merged);
    if (FAILED(hr)) return hr;
    *slot(scope) = merged;
    return hr;
  });
}

HRESULT CXDPrintTicketManager::MergeAndValidate(int32_t scope, const xml::Document& delta,
                                                const xml::Document& base, xml::Document* merged) {
  if (!merged) return E_POINTER;
  *merged = xml::Document();
  if (!delta || !base) return E_POINTER;
  return xd_guard([&] {
    ComPtr<IStream> result;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, result.put());
    if (FAILED(hr)) return hr;
    auto base_stream = base.stream();
    if (!base_stream) return base_stream.error().code;
    auto delta_stream = delta.stream();
    if (!delta_stream) return delta_stream.error().code;
    hr = MergePrintTicketStreams(base_stream->get(), delta_stream->get(), scope, result.get());
    if (FAILED(hr)) return hr;
    return LoadTicketFromStream(result.get(), merged);
  });
}
