/*
 * Each ticket is derived by a step along one chain: user, job, document, page. A part's ticket is
 * read as bytes, parsed and merged over the ticket one step wider, and the result replaces that
 * scope's slot. Where a scope has nothing of its own, its slot takes the wider document itself, so
 * several slots can refer to one DOM. The user ticket has to be loaded first, and a merge into a
 * scope needs the wider slot filled already, so the parts go in from sequence to document to page.
 */
#include "print_ticket_manager.h"

#include <platform/comptr.h>

#include <algorithm>

#include "part_stream_io.h"
#include "stream_adapters.h"
#include "xd_exception.h"

namespace {

// Leaves out untouched when the clone fails, and passes the clone's own error code on.
HRESULT copy_of(const xml::Document& source, xml::Document* out) {
  auto copy = source.clone();
  if (!copy) return copy.error().code;
  *out = std::move(*copy);
  return S_OK;
}

}  // namespace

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

// One step wider than slot() for the same number: scope 0 gives the document ticket, scope 2 the
// user ticket, which has no slot. Both accept the same three scopes, so a non-null result here
// means slot() is non-null too.
const xml::Document* CXDPrintTicketManager::base_of(int32_t scope) const {
  switch (scope) {
    case kPrintTicketScopePage:
      return &document_ticket_;
    case kPrintTicketScopeDocument:
      return &job_ticket_;
    case kPrintTicketScopeJob:
      return &user_ticket_;
    default:
      return nullptr;
  }
}

HRESULT CXDPrintTicketManager::LoadUserTicket(IPrintReadStream* stream, const WCHAR* printer_name) {
  if (!stream) return E_POINTER;
  if (!printer_name || printer_name[0] == u'\0') return E_INVALIDARG;
  return xd_guard([&] {
    // The adapter is made before anything is dropped, so a failure here keeps the previous job's
    // tickets. A parse failure further down comes after they are gone.
    auto adapter = CXDPrintReadStreamAdapter::create(stream);
    if (!adapter) return adapter.error().code;
    ResetScopes(kPrintTicketScopeJob);
    for (auto& m : last_merge_) m = PartMerge{};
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
      // Emptying the slot first matters: EnsureScopeTicket skips a filled one, and the previous
      // part's ticket would stay in force.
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
    xml::Document* target = slot(scope);
    const xml::Document* base = base_of(scope);
    std::vector<std::byte> bytes;
    HRESULT hr = ReadPartBytes(ticket, kPrintTicketPartLimit, &bytes);
    if (FAILED(hr)) return hr;
    // Pages often each carry a part of their own with the same ticket in it:
    // the same bytes over the same wider ticket merge to what they merged to
    // before.
    if (target && *base) {
      PartMerge& last = last_merge_[scope];
      // The base is compared as a DOM, not by content, so a wider ticket that was merged anew
      // misses here even if its text is equal. The test of last.merged rules out a record that was
      // never filled.
      if (last.merged && last.base == *base && last.delta == bytes) {
        *target = last.merged;
        return S_OK;
      }
    }
    xml::Document delta = xml::Document::create();
    if (const Status loaded = delta.load(bytes); !loaded) return loaded.error().code;
    // The scope is checked only after the parse, so a malformed ticket reports the parser's error
    // even for an unknown scope. This check must stay ahead of the next one, since base is null
    // whenever target is.
    if (!target) return E_INVALIDARG;
    if (!*base) return E_PENDING;
    xml::Document merged;
    hr = merge_owned(scope, delta, &merged);
    if (FAILED(hr)) return hr;
    *target = merged;
    last_merge_[scope] = PartMerge{std::move(bytes), *base, merged};
    return S_OK;
  });
}

HRESULT CXDPrintTicketManager::GetTicket(int32_t scope, xml::Document* out) {
  if (!out) return E_POINTER;
  return xd_guard([&] {
    // Every failure becomes E_FAIL, including the E_PENDING for a missing user ticket. A scope
    // above 2 derives nothing and is turned down by the null slot below.
    if (FAILED(EnsureScopeTicket(scope))) return E_FAIL;
    const xml::Document* ticket = slot(scope);
    if (!ticket || !*ticket) return E_FAIL;
    *out = *ticket;
    return S_OK;
  });
}

HRESULT CXDPrintTicketManager::EnsureScopeTicket(int32_t scope) {
  if (!user_ticket_) return E_PENDING;
  const struct {
    int32_t scope;
    const xml::Document* wider;
    xml::Document* ticket;
  } chain[] = {
      {kPrintTicketScopeJob, &user_ticket_, &job_ticket_},
      {kPrintTicketScopeDocument, &job_ticket_, &document_ticket_},
      {kPrintTicketScopePage, &document_ticket_, &page_ticket_},
  };
  // The order is widest first, because each link reads the slot that the link before it may just
  // have filled. With only a user ticket and scope 1, job takes the user DOM, document takes it
  // from job, and the page link is skipped as 1 > 0.
  for (const auto& link : chain) {
    if (scope > link.scope || *link.ticket) continue;
    *link.ticket = *link.wider;
  }
  return S_OK;
}

// The last_merge_ records are kept: each is checked against its base before use, so a part that
// returns over the same wider DOM can still reuse its merge.
void CXDPrintTicketManager::ResetScopes(int32_t scope) {
  page_ticket_ = xml::Document();
  if (scope >= kPrintTicketScopeDocument) document_ticket_ = xml::Document();
  if (scope >= kPrintTicketScopeJob) job_ticket_ = xml::Document();
}

HRESULT CXDPrintTicketManager::CopyTicket(const xml::Document& source, xml::Document* out) {
  if (!source || !out) return E_POINTER;
  return xd_guard([&] { return copy_of(source, out); });
}

HRESULT CXDPrintTicketManager::LoadTicketFromStream(IStream* stream, xml::Document* out) {
  if (!stream || !out) return E_POINTER;
  *out = xml::Document();
  return LoadMergeTicket(stream, out);  // the same parse: a new DOM, rewound stream
}

HRESULT CXDPrintTicketManager::MergeIntoScope(int32_t scope, const xml::Document& delta) {
  if (!delta) return E_POINTER;
  const xml::Document* base = base_of(scope);
  if (!base) return E_INVALIDARG;
  if (!*base) return E_PENDING;
  return xd_guard([&] {
    xml::Document own;
    // The merge changes its delta, and this one is the caller's. With the copy made here,
    // merge_owned need not make another.
    HRESULT hr = copy_of(delta, &own);
    if (FAILED(hr)) return hr;
    xml::Document merged;
    if (hr = merge_owned(scope, own, &merged); FAILED(hr)) return hr;
    *slot(scope) = merged;
    // This result came from no part's bytes, so the record is emptied and the next part ticket for
    // the scope is merged in full.
    last_merge_[scope] = PartMerge{};
    return hr;
  });
}

// The scope must be checked by the caller, as base_of() is dereferenced without a test. The
// delta's DOM may be changed by the merge.
HRESULT CXDPrintTicketManager::merge_owned(int32_t scope, const xml::Document& delta, xml::Document* merged) {
  return merge_documents(scope, delta, *base_of(scope), merged, false);
}

HRESULT CXDPrintTicketManager::MergeAndValidate(int32_t scope, const xml::Document& delta,
                                                const xml::Document& base, xml::Document* merged) {
  return merge_documents(scope, delta, base, merged, true);
}

// The output is emptied before the inputs are tested, so merged must be a different object from
// delta and base; passing the same one ends in E_POINTER. After any later failure it stays empty.
HRESULT CXDPrintTicketManager::merge_documents(int32_t scope, const xml::Document& delta, const xml::Document& base,
                                               xml::Document* merged, bool copy_delta) {
  if (!merged) return E_POINTER;
  *merged = xml::Document();
  if (!delta || !base) return E_POINTER;
  return xd_guard([&] {
    // The merge changes both documents: it works on copies made in memory.
    xml::Document own_base, own_delta = delta;
    HRESULT hr = copy_of(base, &own_base);
    // Until this copy is made, own_delta shares the caller's DOM. The base is copied in every
    // case, since other scopes may hold the same DOM.
    if (SUCCEEDED(hr) && copy_delta) hr = copy_of(delta, &own_delta);
    if (FAILED(hr)) return hr;
    xml::Document result;
    hr = MergeTicketDocuments(own_base, own_delta, scope, &result);
    if (FAILED(hr)) return hr;
    // Selections on the result go by the framework prefix of the ticket
    // itself, as on a ticket parsed from its text.
    if (const Status s = result.setProperty(u"SelectionNamespaces", u""); !s) return s.error().code;
    *merged = result;
    return S_OK;
  });
}
