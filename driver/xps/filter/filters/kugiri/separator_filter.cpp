/*
 * Puts a separator sheet into a stream of print parts while passing the parts on. The sequence
 * comes first: read_job takes the settings, duplex mode, collation and copies from its ticket, and
 * settings_.bOn then switches the feature for the whole job. Each page first releases what is held
 * and then becomes the held page, from whose ticket and markup the separator is built. A header
 * goes out at the first page; for a trailer the sheets are counted page by page and OnJobFinished
 * closes the count and sends it.
 */
#include "separator_filter.h"

#include <platform/format.h>

#include "filter_library.h"
#include "page_shell_writer.h"
#include "part_factory.h"
#include "part_names.h"
#include "part_stream_io.h"
#include "print_schema_namespaces.h"
#include "feature_readers.h"
#include "feature_keywords.h"
#include "feature_writers.h"

XD_FILTER_LIBRARY(CXDSeparatorFilter, CLSID_SeparatorFilter)

using namespace xd_keywords;

namespace {

constexpr const WCHAR* kFilterName = u"Separator";

// "label : value". The sheet puts its own " : " between a line's subject
// and its value; a subject that already ends in a colon (as "User Name:"
// in the model's texts) gives up its own, so that no line reads "User
// Name: : alice".
std::u16string labelled(std::u16string_view label, std::u16string_view value) {
  // The full-width colon counts as well, and trailing blanks go with it: "User Name : " and
  // "alice" give "User Name : alice". A label made up of these characters alone ends up empty.
  const auto is_colon_or_space = [](char16_t c) { return c == u':' || c == u'\uFF1A' || c == u' ' || c == u'\t'; };
  size_t end = label.size();
  while (end > 0 && is_colon_or_space(label[end - 1])) --end;
  return std::u16string(label.substr(0, end)) + u" : " + std::u16string(value);
}

}  // namespace

// ---- the job ticket ----

HRESULT CXDSeparatorFilter::ProcessFixedDocumentSequence(IFixedDocumentSequence* sequence) {
  if (!sequence) return E_POINTER;
  // read_job may attach a changed ticket to the sequence, so the sequence is sent after it. A
  // failure that FilterResult does not hold to be fatal lets the sequence go on all the same.
  const HRESULT hr = xd_guard([&] { return read_job(sequence); });
  if (FAILED(hr)) {
    if (const HRESULT fatal = FilterResult(hr); FAILED(fatal)) return fatal;
  }
  return consumer()->SendFixedDocumentSequence(sequence);
}

HRESULT CXDSeparatorFilter::read_job(IFixedDocumentSequence* sequence) {
  platform::xml::Document ticket;
  HRESULT hr = MergeJobTicket(sequence, &ticket);
  if (FAILED(hr)) {
    // Clearing bOn is how the early exits below switch the separator off: the page and end-of-job
    // steps test it and then just pass parts through.
    settings_.bOn = 0;
    return hr;
  }
  // Together with bDocumentStarted this marks the next page as the first of the job, the one place
  // where a header may go. ProcessFixedPage clears both after that page.
  bSequenceStarted = 1;
  CXDPrintTicketDoc job(ticket);
  hr = ReadDuplexMode(job, &nDuplexMode);
  // This booklet mode gets no separator; hr is a success code then, so the job goes on without
  // one.
  if (FAILED(hr) || nDuplexMode == kSeparatorBookletNoReduction) {
    settings_.bOn = 0;
    return hr;
  }
  bool printer = false;
  hr = XDPT_IsLeftToPrinter(job, u"ZQdmSeparatePagePrint", &printer);
  if (FAILED(hr) || printer) {
    settings_.bOn = 0;  // the printer makes its own separator sheets
    return hr;
  }
  hr = ReadSeparatorSettings(job, &settings_);
  if (FAILED(hr)) {
    settings_.bOn = 0;
    return hr;
  }
  // Leaves before the header feature is written, so a job without separators keeps its sequence
  // ticket as it came.
  if (settings_.bOn != 1) return S_OK;

  // The page builder later gets a pointer to nResolution, where 1 means 1200 dpi and other values
  // 600. If the read fails without being fatal, the job goes on with what nResolution then holds.
  hr = XDPT_GetJobZQdmPrintQualityResolutionForFilter(job, &nResolution);
  if (FAILED(hr)) {
    if (const HRESULT fatal = FilterResult(hr); FAILED(fatal)) return fatal;
  }
  if (FAILED(ReadCollateForFilter(job, &bCollate))) bCollate = 0;

  // The printer repeats a header with every copy unless the driver makes
  // the collated copies itself.
  const bool header = settings_.nType == kSeparatorJobHeader || (settings_.nType == kSeparatorCopyHeader && !bCollate);
  // OFF is written as well as ON, so a value already in the ticket cannot survive. A job header
  // gives ON; a copy header gives ON uncollated and OFF collated; a trailer gives OFF.
  hr = WriteJobHeaderPageFeature(sequence, header ? 1 : 0);
  if (FAILED(hr)) return hr;

  Bstr owner;
  SeparatorTextItem& user = settings_.items[kSeparatorUser];
  // An empty user text means that the sheet has no user line, and the page builder tests just that
  // length. The owner is therefore not added to an empty text, which would make the line appear.
  if (SUCCEEDED(GetJobOwnerName(property_bag_.get(), &owner)) && user.bstrText.length() > 0)
    user.bstrText = bstr_or_throw(labelled(user.bstrText.view(), owner.view()));

  // Without a printer name the model line keeps its default text: the job
  // still prints, with its separator.
  Bstr printer_name;
  if (SUCCEEDED(ReadModelPrinterName(job, property_bag_.get(), &printer_name)))
    settings_.items[kSeparatorModel].bstrText = std::move(printer_name);
  return ReadJobCopies(sequence);
}

// Replaces the feature in the sequence's own ticket: loads that ticket or starts an empty one,
// swaps the feature, and attaches the result under a new part name.
HRESULT CXDSeparatorFilter::WriteJobHeaderPageFeature(IFixedDocumentSequence* sequence, int32_t on) {
  if (on < 0 || on > 1) return E_INVALIDARG;
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> part;
    HRESULT hr = sequence->GetPrintTicket(part.put());
    platform::xml::Document dom;
    // A missing ticket shows up in two ways, as this error code or as success with a null part;
    // both lead to the empty ticket.
    if (hr == kXdFeatureNotFound || (SUCCEEDED(hr) && !part)) {
      // The device learns of the header from the sequence's ticket alone:
      // a sequence without one gets a ticket of its own for it.
      dom = platform::xml::Document::create();
      const std::u16string empty = platform::formatw(
          u"<psf:PrintTicket xmlns:psf=\"%ws\" xmlns:psk=\"%ws\" xmlns:xsi=\"%ws\" xmlns:xsd=\"%ws\" "
          u"xmlns:zqdm=\"%ws\" version=\"1\"/>",
          std::u16string_view(xd_namespaces::kPrintSchemaFramework),
          std::u16string_view(xd_namespaces::kPrintSchemaKeywords),
          std::u16string_view(xd_namespaces::kXmlSchemaInstance), std::u16string_view(xd_namespaces::kXmlSchema),
          std::u16string_view(xd_namespaces::kDevmode));
      if (!dom.loadXML(empty)) return E_FAIL;
    } else {
      if (FAILED(hr)) return hr;
      if (hr = LoadDomFromPart(part.get(), &dom); FAILED(hr)) return hr;
    }
    CXDPrintTicketDoc doc(dom);
    // Removed before it is created again, so that an earlier setting and the new one do not stand
    // side by side.
    if (hr = doc.RemoveFeature(doc.zqdm_prefix(), u"JobWITHHEADERPAGE"); FAILED(hr)) return hr;
    platform::xml::Node feature, option;
    hr = doc.CreateZQdmFeatureOption(u"JobWITHHEADERPAGE", on ? u"ON" : u"OFF", &feature, &option);
    if (FAILED(hr)) return hr;
    hr = doc.AppendToRoot(u"PrintTicket", feature);
    // A success code other than S_OK, such as S_FALSE, also counts as a failure here, so a ticket
    // is not attached unless the append gave S_OK.
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    Bstr name;
    if (hr = MakeTempPartName(kFilterName, kPartKindPrintTicket, name.put()); FAILED(hr)) return hr;
    return SetContainerPrintTicket(dom, name.get(), sequence);
  });
}

HRESULT CXDSeparatorFilter::ReadJobCopies(IFixedDocumentSequence* sequence) {
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> part;
    HRESULT hr = sequence->GetPrintTicket(part.put());
    if (FAILED(hr)) return hr;
    // read_job calls this after WriteJobHeaderPageFeature, which has given a sequence without a
    // ticket one of its own; a null part at this point is therefore an error.
    if (!part) return E_FAIL;
    platform::xml::Document dom;
    if (hr = LoadDomFromPart(part.get(), &dom); FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(dom);
    int32_t copies = 0;
    // A ticket that does not state the copies counts as one copy, which leaves the sheet count as
    // it is when OnJobFinished multiplies by it.
    nCopies = SUCCEEDED(GetPskParameterInitInt(doc, u"JobCopiesAllDocuments", &copies)) ? copies : 1;
    return S_OK;
  });
}

// ---- parts of the job ----

HRESULT CXDSeparatorFilter::SendHeldParts() {
  // The page goes before the document because a page held together with a document belongs to the
  // document before it. For document 1, page 1, document 2, page 2, the arrival of page 2 sends
  // page 1 and then document 2. Each pointer is reset once its part was sent, so a second call has
  // nothing to repeat.
  if (held_page_) {
    if (const HRESULT hr = consumer()->SendFixedPage(held_page_.get()); FAILED(hr)) return hr;
    held_page_.reset();
  }
  if (held_document_) {
    // Merged just before the document goes on, and so ahead of the page tickets that are merged
    // for its pages afterwards.
    HRESULT hr = ticket_manager_.MergeDocumentTicket(held_document_.get());
    if (FAILED(hr)) return hr;
    if (hr = consumer()->SendFixedDocument(held_document_.get()); FAILED(hr)) return hr;
    held_document_.reset();
  }
  return S_OK;
}

HRESULT CXDSeparatorFilter::ProcessFixedDocument(IFixedDocument* document) {
  if (!document) return E_POINTER;
  // A pending front is a sheet that has been started but not yet counted, so it is counted here
  // before the new document begins.
  if (bFrontPending) {
    ++nSheetCount;  // a document starts on a sheet of its own
    bFrontPending = 0;
  }
  bDocumentStarted = 1;
  if (held_document_) {
    HRESULT hr = ticket_manager_.MergeDocumentTicket(document);
    if (FAILED(hr)) return hr;
    if (hr = consumer()->SendFixedDocument(held_document_.get()); FAILED(hr)) return hr;
  }
  held_document_ = ComPtr<IFixedDocument>(document);
  return S_OK;
}

HRESULT CXDSeparatorFilter::ProcessFixedPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  // A part of the job that cannot go on ends the job: dropping it would
  // print the job with a page missing.
  if (const HRESULT hr = SendHeldParts(); FAILED(hr)) return hr;
  // The page must be held before send_header runs, because the separator takes its ticket and
  // shape from held_page_. The header then goes out after the document just sent and before this
  // page.
  held_page_ = ComPtr<IFixedPage>(page);
  HRESULT hr = S_OK;
  if (settings_.bOn == 1) {
    if (bSequenceStarted && bDocumentStarted &&
        (settings_.nType == kSeparatorJobHeader || settings_.nType == kSeparatorCopyHeader))
      hr = send_header(page);
    else if (settings_.nType == kSeparatorCopyTrailer)
      hr = CountSheetForPage(page);
  }
  // Cleared whatever the separator type and result, so a header that failed is not tried again at
  // the second page.
  bSequenceStarted = 0;
  bDocumentStarted = 0;
  // The page itself is already held at this point; FilterResult decides whether a failed separator
  // or count ends the job.
  return FilterResult(hr);
}

// Both sheets are made before either is sent, so a separator that cannot be built leaves nothing
// of itself in the job.
HRESULT CXDSeparatorFilter::send_header(IFixedPage*) {
  ComPtr<IFixedPage> separator;
  HRESULT hr = MakeSeparatorPage(separator.put());
  if (FAILED(hr)) return hr;
  ComPtr<IFixedPage> blank;
  if ((nDuplexMode == kSeparatorDuplex || nDuplexMode == kSeparatorBooklet) && bCollate &&
      settings_.nType == kSeparatorCopyHeader) {
    // A blank back that cannot be made is left out, and the header still goes on without it.
    if (FAILED(MakeBlankPage(blank.put(), separator.get()))) blank.reset();
  }
  hr = consumer()->SendFixedPage(separator.get());
  if (SUCCEEDED(hr) && blank) hr = consumer()->SendFixedPage(blank.get());
  return hr;
}

// Adds the page to nSheetCount. One-sided pages count at once; a two-sided front is remembered in
// last_front_ and counted when the next page, a new document or the end of the job shows that its
// sheet is finished.
HRESULT CXDSeparatorFilter::CountSheetForPage(IFixedPage* page) {
  if (!page) return E_POINTER;
  if (nDuplexMode == kSeparatorBooklet) {
    ++nSheetCount;  // halved at the end of the job
    return S_OK;
  }
  HRESULT hr = ticket_manager_.MergePageTicket(page);
  if (FAILED(hr)) return hr;
  platform::xml::Document ticket;
  if (hr = ticket_manager_.GetTicket(kPrintTicketScopePage, &ticket); FAILED(hr)) return hr;
  if (nDuplexMode != kSeparatorDuplex) {
    if (bFrontPending) {
      ++nSheetCount;
      bFrontPending = 0;
    }
    ++nSheetCount;
    return S_OK;
  }
  return xd_guard([&]() -> HRESULT {
    CXDPrintTicketDoc doc(ticket);
    FrontPage now;
    PaperSizePair pair;
    if (hr = ReadPageOutputBin(doc, &now.output_bin); FAILED(hr)) return hr;
    if (hr = ReadPageMediaType(doc, &now.media_type); FAILED(hr)) return hr;
    if (hr = ReadPageInputBin(doc, &now.input_bin); FAILED(hr)) return hr;
    if (hr = ReadPagePaperPair(doc, &pair); FAILED(hr)) return hr;
    // A paper without an option name leaves the name null, which the comparison below treats as a
    // value of its own: null matches null but no name.
    if (pair.output.option_name) now.option_name = bstr_or_throw(bstr_view(pair.output.option_name));
    now.width = pair.output.width;
    now.height = pair.output.height;
    // Three like pages: the first becomes pending, the second counts 1 and is its back, the third
    // becomes pending and the end of the job makes it 2. If the second page differs instead, the
    // first sheet is still counted, and the second page stays pending as the front of a new one.
    if (bFrontPending) {
      ++nSheetCount;
      const bool same_name = (!now.option_name.get() && !last_front_.option_name.get()) ||
                             (now.option_name.get() && last_front_.option_name.get() &&
                              now.option_name.view() == last_front_.option_name.view());
      if (same_name && now.output_bin == last_front_.output_bin && now.media_type == last_front_.media_type &&
          now.input_bin == last_front_.input_bin && now.width == last_front_.width &&
          now.height == last_front_.height)
        bFrontPending = 0;  // the back of that sheet
    } else {
      bFrontPending = 1;
    }
    // Taken over for a new front, whether after a finished sheet or after a page that did not
    // match; a back needs no record.
    if (bFrontPending) last_front_ = std::move(now);
    return S_OK;
  });
}

HRESULT CXDSeparatorFilter::OnJobFinished() {
  const bool trailer = settings_.bOn == 1 && settings_.nType == kSeparatorCopyTrailer;
  if (trailer) {
    // A booklet counted pages, two of which share a sheet here, rounded up: 5 pages give 2 + 1 =
    // 3. In the other branch bFrontPending stays set after counting, because send_trailer still
    // has to know that the last sheet's back is free.
    if (nDuplexMode == kSeparatorBooklet)
      nSheetCount = nSheetCount / 2 + nSheetCount % 2;
    else if (bFrontPending)
      ++nSheetCount;
    // Uncollated copies are made outside this page stream, so 3 sheets counted once with 2 copies
    // become 6.
    if (!bCollate) nSheetCount *= static_cast<uint32_t>(nCopies);
  }
  if (!held_page_) {
    // A job without pages gets no trailer; a document still held goes on.
    const HRESULT hr = SendHeldParts();
    return FAILED(hr) ? hr : S_FALSE;
  }
  // Without a trailer the last page and any held document still have to go out, as nothing else
  // follows to push them on.
  if (!trailer) return FilterResult(SendHeldParts());
  return send_trailer();
}

// Sends the rest of the job and then the trailer. A failure while making the trailer or the blank
// back, if not fatal, still sends the held parts and gives S_FALSE.
HRESULT CXDSeparatorFilter::send_trailer() {
  HRESULT hr = xd_guard([&] {
    // The count is final by now, so it is joined to the line's subject just before the sheet is
    // built.
    SeparatorTextItem& count = settings_.items[kSeparatorCopyCount];
    count.bstrText =
        bstr_or_throw(labelled(count.bstrText.view(), platform::formatw(u"%d", static_cast<int32_t>(nSheetCount))));
    return S_OK;
  });
  ComPtr<IFixedPage> page;
  // Built while the last page is still held: its ticket and markup are the model, and
  // SendHeldParts gives the page up.
  if (SUCCEEDED(hr)) hr = MakeSeparatorPage(page.put());
  if (SUCCEEDED(hr) && nDuplexMode == kSeparatorDuplex && bFrontPending) {
    // The last page's sheet gets a blank back, so the trailer has its own.
    ComPtr<IFixedPage> blank;
    // Also made before SendHeldParts, for the same reason. The order sent is last page, blank
    // back, trailer.
    hr = MakeBlankPage(blank.put(), held_page_.get());
    if (SUCCEEDED(hr)) {
      if (const HRESULT sent = SendHeldParts(); FAILED(sent)) return sent;
      hr = consumer()->SendFixedPage(blank.get());
    }
  }
  if (FAILED(hr)) {
    if (const HRESULT fatal = FilterResult(hr); FAILED(fatal)) return fatal;
    const HRESULT sent = SendHeldParts();
    return FAILED(sent) ? sent : S_FALSE;
  }
  // After a blank back the held parts are already gone and this call sends nothing; otherwise the
  // last page goes out here, ahead of the trailer.
  if (const HRESULT sent = SendHeldParts(); FAILED(sent)) return sent;
  return FilterResult(consumer()->SendFixedPage(page.get()));
}

// ---- separator and blank pages ----

HRESULT CXDSeparatorFilter::held_page_ticket(platform::xml::Document* ticket) {
  // Callers must run while a page is held, which is why separators and blanks are made before
  // SendHeldParts.
  if (!held_page_) return E_UNEXPECTED;
  const HRESULT hr = ticket_manager_.MergePageTicket(held_page_.get());
  if (FAILED(hr)) return hr;
  return ticket_manager_.GetTicket(kPrintTicketScopePage, ticket);
}

HRESULT CXDSeparatorFilter::MakeSeparatorPage(IFixedPage** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IFixedPage> page;
  HRESULT hr = CreateSeparatorPagePart(page.put());
  if (FAILED(hr)) return hr;
  // The contents come first and the ticket second; *out is set when both worked, and otherwise
  // stays null and the new page is released.
  if (hr = SetSeparatorPageTicket(page.get()); FAILED(hr)) return hr;
  *out = page.detach();
  return S_OK;
}

HRESULT CXDSeparatorFilter::CreatePageBuilder(std::unique_ptr<CXDSeparatorPage>* out) {
  if (!out) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    platform::xml::Document ticket;
    HRESULT hr = held_page_ticket(&ticket);
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(ticket);
    PaperSizePair pair;
    if (hr = ReadPagePaperPair(doc, &pair); FAILED(hr)) return hr;
    // The builder keeps the pointer to nResolution, so it must not outlive this filter;
    // CreateSeparatorPagePart uses it as a local object.
    if (settings_.bOn != 1) return kXdFeatureNotFound;
    *out = std::make_unique<CXDSeparatorPage>(settings_, pair, &nResolution);
    return S_OK;
  });
}

HRESULT CXDSeparatorFilter::CreateSeparatorPagePart(IFixedPage** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::unique_ptr<CXDSeparatorPage> builder;
  HRESULT hr = CreatePageBuilder(&builder);
  if (FAILED(hr)) return hr;
  return xd_guard([&]() -> HRESULT {
    Bstr name;
    if (hr = MakeTempPartName(kFilterName, kPartKindFixedPage, name.put()); FAILED(hr)) return hr;
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> stream;
    if (hr = consumer()->GetNewEmptyPart(name.get(), IID_IFixedPage, page.put_void(), stream.put()); FAILED(hr))
      return hr;
    if (!page || !stream) return E_FAIL;
    // Fonts go first: SendFonts finds out the font part names that the markup refers to.
    hr = builder->SendFonts(consumer(), page.get(), &part_map());
    if (SUCCEEDED(hr)) {
      // The held page is parsed into this writer as the model for the new page, and the callback
      // supplies the separator's own markup for it.
      auto writer = CXDPageShellWriter::create(stream.get(), kShellPortrait, [&](std::u16string* text) -> HRESULT {
        HRESULT built = builder->BuildMarkup();
        std::u16string markup;
        if (SUCCEEDED(built)) built = builder->GetMarkupXml(&markup);
        if (SUCCEEDED(built)) *text += markup;
        return built;
      });
      hr = parse_part_with_sax(held_page_.get(), writer.get());
    }
    // Closed after a failure as well, and before the page is handed out.
    stream->Close();
    if (FAILED(hr)) return hr;
    *out = page.detach();
    return S_OK;
  });
}

HRESULT CXDSeparatorFilter::SetSeparatorPageTicket(IFixedPage* page) {
  if (!page) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    platform::xml::Document ticket;
    HRESULT hr = held_page_ticket(&ticket);
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(ticket);
    PaperSizePair pair;
    SeparatorPageTicket t;
    if (hr = ReadPagePaperPair(doc, &pair); FAILED(hr)) return hr;
    if (hr = ReadPageOutputBin(doc, &t.output_bin); FAILED(hr)) return hr;
    // The tray comes from the separator settings, whereas paper size and output bin follow the
    // held page.
    if (hr = CopyTrayOption(settings_.tray, &t.tray); FAILED(hr)) return hr;
    if (hr = XDPT_PaperToMediaSize(&t.media_size, pair.output); FAILED(hr)) return hr;
    // The flags name the fields of t that ApplySeparatorPageTicket writes; a field without its
    // flag is ignored there.
    t.flags = kTicketInputBin | kTicketMediaSize | kTicketOutputBin;
    if (settings_.nType == kSeparatorCopyTrailer && !bCollate) {
      t.copies = 1;  // the printer must not repeat the trailer with the copies
      t.flags |= kTicketCopies;
    }
    t.orientation = 1;
    t.insert_page_type = int32_t(InsertPageType::SeparatorPage);
    t.flags |= kTicketOrientation | kTicketInsertPageType;
    return WritePageTicket(page, t);
  });
}

HRESULT CXDSeparatorFilter::MakeBlankPage(IFixedPage** out, IFixedPage* model) {
  if (!out || !model) return E_POINTER;
  *out = nullptr;
  return xd_guard([&]() -> HRESULT {
    Bstr name;
    HRESULT hr = MakeTempPartName(kFilterName, kPartKindFixedPage, name.put());
    if (FAILED(hr)) return hr;
    ComPtr<IFixedPage> page;
    // The model gives the blank its shape: the separator for a header, the last page for a
    // trailer. Its ticket values come from the held page or the settings, not from the model.
    hr = CXDPartFactory(consumer()).NewPageLike(0, model, name.get(), page.put(), FALSE);
    if (FAILED(hr)) return hr;
    if (hr = SetBlankPageTicket(page.get()); FAILED(hr)) return hr;
    *out = page.detach();
    return S_OK;
  });
}

HRESULT CXDSeparatorFilter::SetBlankPageTicket(IFixedPage* page) {
  if (!page) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    platform::xml::Document ticket;
    HRESULT hr = held_page_ticket(&ticket);
    if (FAILED(hr)) return hr;
    CXDPrintTicketDoc doc(ticket);
    SeparatorPageTicket t;
    if (settings_.nType == kSeparatorCopyTrailer) {
      // The back of the job's last sheet: the last page's tray and turn.
      if (hr = ReadPageInputBin(doc, &t.tray.option_index); FAILED(hr)) return hr;
      t.tray.namespace_index = kTrayNamespace[t.tray.option_index];
      if (hr = ReadPageOrientation(doc, &t.orientation); FAILED(hr)) return hr;
    } else {
      if (hr = CopyTrayOption(settings_.tray, &t.tray); FAILED(hr)) return hr;
      t.orientation = 1;
    }
    t.flags = kTicketInputBin | kTicketOrientation;
    PaperSizePair pair;
    // Size, output bin and page type are written together or not at all; if one of the reads
    // fails, the blank still gets its tray and orientation.
    if (SUCCEEDED(ReadPagePaperPair(doc, &pair)) && SUCCEEDED(ReadPageOutputBin(doc, &t.output_bin)) &&
        SUCCEEDED(XDPT_PaperToMediaSize(&t.media_size, pair.output))) {
      t.insert_page_type = int32_t(InsertPageType::BlankPage);
      t.flags |= kTicketMediaSize | kTicketOutputBin | kTicketInsertPageType;
    }
    return WritePageTicket(page, t);
  });
}

HRESULT CXDSeparatorFilter::WritePageTicket(IFixedPage* page, const SeparatorPageTicket& t) {
  return xd_guard([&]() -> HRESULT {
    Bstr name;
    HRESULT hr = MakeTempPartName(kFilterName, kPartKindPrintTicket, name.put());
    if (FAILED(hr)) return hr;
    ComPtr<IPartPrintTicket> part;
    hr = page->GetPrintTicket(part.put());
    // As for a sequence, either answer means that there is no ticket. The empty one is attached
    // under a name of its own and fetched again, so both cases go on with a loaded part.
    if (hr == kXdFeatureNotFound || (SUCCEEDED(hr) && !part)) {
      // A new page has no ticket yet: it starts from an empty one.
      Bstr empty_name;
      if (hr = MakeTempPartName(kFilterName, kPartKindPrintTicket, empty_name.put()); FAILED(hr)) return hr;
      if (hr = CXDPartFactory(consumer()).AttachEmptyTicket(empty_name.get(), page); FAILED(hr)) return hr;
      hr = page->GetPrintTicket(part.put());
    }
    if (FAILED(hr)) return hr;
    if (!part) return E_FAIL;
    platform::xml::Document dom;
    if (hr = LoadDomFromPart(part.get(), &dom); FAILED(hr)) return hr;
    // The changes are made in the loaded document and attached after all of them worked, under the
    // name made at the start.
    if (hr = ApplySeparatorPageTicket(dom, t); FAILED(hr)) return hr;
    return SetPagePrintTicket(dom, name.get(), page);
  });
}
