// The layout filter's object, its part pump and the tickets it rewrites on
// the fixed document sequence and the fixed documents.
#include "layout_filter.h"

#include "feature_keywords.h"
#include "feature_readers.h"
#include "filter_library.h"
#include "part_names.h"
#include "part_stream_io.h"
#include "ticket_merge.h"

using namespace xd_keywords;

namespace {

// Pumps the job's parts from the provider to the consumer, laying out pages on the way. The
// sequence must come first: its ticket fills job_settings_ and decides whether later parts are
// handled at once or held until the provider is empty. Held jobs are then either composed as
// booklets or replayed through the same document and page handlers used for streaming. Settings
// are narrowed from job to document to page, with page_settings_ as the working copy that each
// ticket read updates.
constexpr int32_t kPortrait = int32_t(Orientation::Portrait);

// A part as the pump hands it on: the first of the part interfaces it
// answers, in the order the framework's pump asks them.
struct TypedPart {
  // At most one member is set, so callers can test them in turn. When all four are null the part
  // is of another kind and is passed on through SendXpsUnknown.
  explicit TypedPart(IUnknown* part) {
    ComPtr<IUnknown> p(part);
    if (SUCCEEDED(p.query(xps)) && xps) return;
    if (SUCCEEDED(p.query(sequence)) && sequence) return;
    if (SUCCEEDED(p.query(document)) && document) return;
    p.query(page);
  }
  ComPtr<IXpsDocument> xps;
  ComPtr<IFixedDocumentSequence> sequence;
  ComPtr<IFixedDocument> document;
  ComPtr<IFixedPage> page;
};

}  // namespace

CXDLayoutFilter::~CXDLayoutFilter() = default;

// Runs the whole job and cleans up on every path. The last N-up sheet is sent only after success
// and before the sender is closed. An abort comes before CoUninitialize, since it may still need
// COM, and the finish notice comes last.
HRESULT CXDLayoutFilter::StartOperation() {
  ForgetFailure();
  bool apartment = false;
  HRESULT hr = StartJobIO(&apartment);
  if (SUCCEEDED(hr)) hr = xd_guard([&] { return run_job(); });
  if (SUCCEEDED(hr)) {
    hr = OnJobFinished();
    if (FAILED(hr)) FailWith(hr, u"cannot send the last N-up sheet");
  }
  // consumer_ can be null when StartJobIO failed before setting it up.
  if (consumer_) consumer_->CloseSender();
  // After a shutdown the pipeline ends the job itself; what failed from
  // then on (the queues abort) is its doing, not this filter's.
  if (FAILED(hr)) hr = finished() ? S_OK : AbortJob(hr);
  if (apartment) CoUninitialize();
  ReportFailure(hr, u"cannot lay out the job");
  NotifyFinished();
  return hr;
}

// Works in two loops, because nothing can be laid out before the job's settings are known. A null
// part marks the end of the job in both.
HRESULT CXDLayoutFilter::run_job() {
  while (!sequence_seen_) {
    ComPtr<IUnknown> part;
    HRESULT hr = provider_->GetXpsPart(part.put());
    if (FAILED(hr)) return FailWith(hr, u"cannot read the next part of the job");
    if (!part || finished()) return S_OK;
    const TypedPart p(part.get());
    if (p.xps) {
      hr = consumer_->SendXpsDocument(p.xps.get());
    } else if (p.sequence) {
      hr = ProcessFixedDocumentSequence(p.sequence.get());
    } else if (p.document || p.page) {
      // Documents and pages are laid out by the job's ticket, which comes
      // with the sequence.
      hr = FailWith(E_FAIL, u"the job has a document or page before its fixed document sequence");
    } else {
      hr = consumer_->SendXpsUnknown(part.get());
    }
    if (FAILED(hr)) return NotePartFailure(part.get(), hr);
  }
  // Booklets and back covers depend on the page count: the job is held
  // until the provider is empty.
  const bool holding = booklet_ || booklet_no_reduction_ || back_cover_buffering_;
  for (;;) {
    ComPtr<IUnknown> part;
    HRESULT hr = provider_->GetXpsPart(part.put());
    if (FAILED(hr)) return FailWith(hr, u"cannot read the next part of the job");
    if (!part || finished()) break;
    if (hr = hold_or_handle(part.get(), holding); FAILED(hr)) return NotePartFailure(part.get(), hr);
  }
  // After a shutdown the held parts are an incomplete job, and nothing is composed from them.
  if (!holding || finished()) return S_OK;
  return booklet_ || booklet_no_reduction_ ? compose_booklet_job() : replay_with_back_cover();
}

HRESULT CXDLayoutFilter::hold_or_handle(IUnknown* part, bool holding) {
  const TypedPart p(part);
  if (p.document) {
    if (!holding) return ProcessFixedDocument(p.document.get());
    held_documents_.push_back(p.document);
    // The number of pages held so far is the index of the document's first page: a document
    // arriving after three pages gets 3. Documents without pages share their start with the next
    // one. Both vectors must grow together, as they are read with the same index.
    document_starts_.push_back(held_pages_.size());
    return S_OK;
  }
  if (p.page) {
    if (!holding) return ProcessFixedPage(p.page.get());
    held_pages_.push_back(p.page);
    return S_OK;
  }
  // Anything else goes on at once, also ahead of held pages.
  if (p.xps) return consumer_->SendXpsDocument(p.xps.get());
  // A further sequence is sent without reading its ticket, so the settings of the first one stay
  // in force.
  if (p.sequence) return consumer_->SendFixedDocumentSequence(p.sequence.get());
  return consumer_->SendXpsUnknown(part);
}

// Replays the held parts in their original order once the page count is known. total_pages_,
// front_cover_pages_ and back_cover_sheet_ must be set before the first page is processed, as they
// exist for the placing of the covers.
HRESULT CXDLayoutFilter::replay_with_back_cover() {
  total_pages_ = held_pages_.size();
  const CoverSide& front = job_settings_.covers.front;
  // A reference, so switching the back cover off below changes job_settings_ itself for the pages
  // that follow.
  CoverSide& back = job_settings_.covers.back;
  front_cover_pages_ = !front.enabled                                   ? 0
                       : is_index(front.mode, CoverMode::PrintDuplex)  ? 2
                       : is_index(front.mode, CoverMode::PrintSimplex) ? 1
                                                                       : 0;
  // A one-page job with a duplex front cover has 1 cover page, not 2. It then equals total_pages_,
  // and a back cover that is not blank is dropped. A job without pages takes the same branch.
  front_cover_pages_ = std::min(front_cover_pages_, total_pages_);
  if (front_cover_pages_ == total_pages_) {
    // No page is left to print on the back cover; a blank one still closes
    // the job.
    if (!is_index(back.mode, CoverMode::Blank)) {
      back.enabled = 0;
      back_cover_buffering_ = false;
    }
  } else if ((is_index(back.mode, CoverMode::PrintSimplex) && is_index(job_settings_.duplex.type, DuplexType::Duplex)) ||
             is_index(back.mode, CoverMode::PrintDuplex)) {
    // The back cover's sheet is the last page's, known before the pages
    // before it are placed.
    HRESULT hr = held_documents_.empty() ? S_OK : ticket_manager_.MergeDocumentTicket(held_documents_.back().get());
    if (SUCCEEDED(hr)) hr = ticket_manager_.MergePageTicket(held_pages_.back().get());
    xml::Document ticket;
    if (SUCCEEDED(hr)) hr = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket);
    // Read into a local copy, so that the last page's settings do not reach page_settings_ before
    // the first page is replayed.
    LayoutSettings last = job_settings_;
    if (SUCCEEDED(hr)) hr = read_settings(ticket, last);
    if (hr == kXdFeatureNotFound) {
      last = job_settings_;  // the page goes on unchanged; its cover sheet is the job's
    } else if (FAILED(hr)) {
      return hr;
    }
    if (hr = BuildSheetTicketSettings(last, &back_cover_sheet_); FAILED(hr)) return hr;
  }
  size_t next_document = 0;
  for (uint64_t i = 0; i < total_pages_; ++i) {
    // Every document that starts at or before page i goes first. With starts 0 and 3, the second
    // document is sent between pages 2 and 3.
    for (; next_document < held_documents_.size() && document_starts_[next_document] <= i; ++next_document) {
      if (const HRESULT hr = ProcessFixedDocument(held_documents_[next_document].get()); FAILED(hr)) return hr;
    }
    if (const HRESULT hr = ProcessFixedPage(held_pages_[i].get()); FAILED(hr)) return hr;
  }
  // Documents without pages after the last page still belong to the job.
  for (; next_document < held_documents_.size(); ++next_document) {
    if (const HRESULT hr = ProcessFixedDocument(held_documents_[next_document].get()); FAILED(hr)) return hr;
  }
  return S_OK;
}

// The entries must be built before the document is sent, since building them replaces the first
// held document when the sheets are reduced. The other held documents only contribute their
// tickets.
HRESULT CXDLayoutFilter::compose_booklet_job() {
  std::vector<BookletEntry> entries, sequence;
  HRESULT hr = BuildBookletEntries(&entries);
  if (SUCCEEDED(hr)) hr = BuildBookletSequence(&sequence, entries);
  // One document carries every booklet sheet.
  if (SUCCEEDED(hr) && !held_documents_.empty()) hr = consumer_->SendFixedDocument(held_documents_.front().get());
  if (SUCCEEDED(hr)) hr = booklet_ ? ComposeBooklet(sequence) : ComposeBookletNoReduction(sequence);
  return hr;
}

HRESULT CXDLayoutFilter::read_settings(const xml::Document& ticket, LayoutSettings& settings) {
  LayoutReadContext context{settings, sequence_seen_, booklet_by_device_};
  return ReadLayoutSettings(context, ticket);
}

// Keys the read by the ticket and the two flags that go into it. A new entry starts from the
// filter's current settings, not from defaults, and its settings and flag are copied back whatever
// the result; the caller still has to check hr.
HRESULT CXDLayoutFilter::read_page_settings(const xml::Document& ticket) {
  PageRead* read = nullptr;
  const HRESULT hr = page_reads_.get(ticket, PageReadKey{sequence_seen_, booklet_by_device_},
                                     [&](PageRead* made) {
                                       made->settings = page_settings_;
                                       made->booklet_by_device = booklet_by_device_;
                                       LayoutReadContext context{made->settings, sequence_seen_,
                                                                 made->booklet_by_device};
                                       return ReadLayoutSettings(context, ticket);
                                     },
                                     &read);
  page_settings_ = read->settings;
  booklet_by_device_ = read->booklet_by_device;
  return hr;
}

// Edits the ticket attached to the part itself, not the merged one in ticket_manager_. The new
// ticket part is made only after all edits succeeded, so an earlier failure leaves the part with
// its old ticket. A part without a ticket gives kXdFeatureNotFound.
template <class Container>
HRESULT CXDLayoutFilter::RewriteContainerTicket(Container* part, uint32_t flags, const SheetTicketSettings& sheet) {
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> ticket;
    HRESULT hr = part->GetPrintTicket(ticket.put());
    if (FAILED(hr)) return hr;
    if (!ticket) return kXdFeatureNotFound;
    xml::Document dom;
    if (hr = LoadDomFromPart(ticket.get(), &dom); FAILED(hr)) return hr;
    if (hr = ApplyTicketFlags(dom, flags, sheet); FAILED(hr)) return hr;
    Bstr name;
    if (hr = MakeTempPartName(kLayoutPartPrefix, kPartKindPrintTicket, name.put()); FAILED(hr)) return hr;
    return SetContainerPrintTicket(dom, name.get(), part);
  });
}

// Sets up everything the rest of the job depends on and adapts the job's ticket to the sheets that
// will really be sent. The result of the guarded block is dropped on purpose; only a failure to
// send the sequence reaches the caller.
HRESULT CXDLayoutFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  // A sequence whose ticket cannot be read or rewritten goes on as it came.
  xd_guard([&]() -> HRESULT {
    xml::Document ticket;
    HRESULT hr = ticket_manager_.MergeSequenceTicket(sequence);
    if (SUCCEEDED(hr)) hr = ticket_manager_.GetTicket(kPrintTicketScopeJob, &ticket);
    if (FAILED(hr)) return hr;
    hr = xd_guard([&] {
      CXDPrintTicketDoc doc(ticket);
      return XDPT_GetJobZQdmPrintQualityResolutionForFilter(doc, &resolution_);
    });
    // A ticket that names no resolution does not stop the setup; any other failure does.
    if (FAILED(hr) && hr != kXdFeatureNotFound) return hr;
    if (hr = read_settings(ticket, page_settings_); FAILED(hr)) return hr;
    booklet_ = is_index(page_settings_.duplex.type, DuplexType::Booklet);
    booklet_no_reduction_ = is_index(page_settings_.duplex.type, DuplexType::BookletNoReduction);
    back_cover_buffering_ = page_settings_.covers.back.enabled != 0;
    // Taken before the ticket values are derived, so a failure further down still leaves the job
    // with its own settings.
    job_settings_ = page_settings_;

    SheetTicketSettings sheet;
    if (hr = BuildSheetTicketSettings(job_settings_, &sheet); FAILED(hr)) return hr;
    uint32_t flags = booklet_by_device_ ? kTicketMediaSize | kTicketOutputPaperSize : 0;
    const LayoutSettings& job = job_settings_;
    // N-up sheets printed on both sides turn over the edge the binding
    // names.
    if (!booklet_ && is_nup(job) && !is_index(job.duplex.type, DuplexType::Simplex)) {
      if (is_index(job.binding.edge_kind, BindingEdgeKind::LongEdge)) {
        sheet.job_duplex = int32_t(Duplex::TwoSidedLongEdge);
        flags |= kTicketJobDuplex;
      } else if (is_index(job.binding.edge_kind, BindingEdgeKind::ShortEdge)) {
        sheet.job_duplex = int32_t(Duplex::TwoSidedShortEdge);
        flags |= kTicketJobDuplex;
      }
    }
    // Booklet sheets lie across the pages and turn over their short edge.
    if (booklet_) {
      // The constructor of CXDBookletSheetComposer makes the same test and turns the sheet in the
      // same cases. The two must agree, or the ticket would describe a sheet lying the other way.
      if (!nup_turns_pages(job.nup)) {
        sheet.orientation = sheet.orientation == kPortrait ? 0 : kPortrait;
        sheet.portrait = sheet.orientation == kPortrait ? 1 : 0;
        flags |= kTicketOrientation;
      }
      // -1 stands for a value that was not read. Such a feature is left alone, and so is one that
      // already asks for the short edge, so only a conflicting duplex setting is rewritten.
      int32_t job_duplex = -1, document_duplex = -1;
      xd_guard([&] {
        CXDPrintTicketDoc doc(ticket);
        XDPT_GetJobDuplexAllDocumentsContiguously(doc, &job_duplex);
        return XDPT_GetDocumentDuplex(doc, &document_duplex);
      });
      if (job_duplex >= 0 && job_duplex != int32_t(Duplex::TwoSidedShortEdge)) {
        sheet.job_duplex = int32_t(Duplex::TwoSidedShortEdge);
        flags |= kTicketJobDuplex;
      }
      if (document_duplex >= 0 && document_duplex != int32_t(Duplex::TwoSidedShortEdge)) {
        sheet.document_duplex = int32_t(Duplex::TwoSidedShortEdge);
        flags |= kTicketDocumentDuplex;
      }
    }
    if (!IsSamePaper(job.paper.logical, job.paper.output)) flags |= kTicketMediaSize;
    if (job.paper.use_paper_size) flags |= kTicketOutputPaperSize;
    return RewriteContainerTicket(sequence, flags, sheet);
  });
  const HRESULT hr = consumer_->SendFixedDocumentSequence(sequence);
  // Set only now, because the ticket reads above pass this flag on to tell whether the sequence
  // has already been handled. It is also what ends the first loop of run_job.
  sequence_seen_ = true;
  return hr;
}

// Used for streamed and replayed jobs; booklet jobs take their documents through
// take_booklet_documents instead. The document's settings also become the starting point for its
// pages, through page_settings_.
HRESULT CXDLayoutFilter::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  // A document whose ticket cannot be read or rewritten goes on as it came.
  xd_guard([&]() -> HRESULT {
    xml::Document ticket;
    HRESULT hr = ticket_manager_.MergeDocumentTicket(document);
    if (SUCCEEDED(hr)) hr = ticket_manager_.GetTicket(kPrintTicketScopeDocument, &ticket);
    if (SUCCEEDED(hr)) hr = read_settings(ticket, page_settings_);
    if (FAILED(hr)) return hr;
    document_settings_ = page_settings_;
    SheetTicketSettings sheet;
    if (hr = BuildSheetTicketSettings(document_settings_, &sheet); FAILED(hr)) return hr;
    const uint32_t by_device = booklet_by_device_ ? kTicketMediaSize | kTicketOutputPaperSize : 0;
    uint32_t flags = by_device;
    // by_device holds either both paper flags or none, so this adds the media size alone when the
    // device does not make the booklet.
    if (!IsSamePaper(document_settings_.paper.logical, document_settings_.paper.output))
      flags |= by_device ? by_device : kTicketMediaSize;
    if (document_settings_.paper.use_paper_size) flags |= kTicketOutputPaperSize;
    // Without flags there is nothing to change, and no new ticket part is made.
    return flags ? RewriteContainerTicket(document, flags, sheet) : S_OK;
  });
  return consumer_->SendFixedDocument(document);
}

// Sends the N-up sheet still open at the end, which may hold fewer pages than it has room for. It
// is dropped even when sending fails, so it cannot go out twice. After a booklet job nup_ is
// already empty.
HRESULT CXDLayoutFilter::OnJobFinished() {
  if (!nup_) return S_OK;
  const HRESULT hr = nup_->ComposeAndSend(consumer_.get());
  nup_.reset();
  sheet_.reset();
  return hr;
}

XD_FILTER_LIBRARY(CXDLayoutFilter, CLSID_LayoutFilter)
