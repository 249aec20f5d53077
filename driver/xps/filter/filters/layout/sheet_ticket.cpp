// The PrintTicket of a page the layout filter produced or re-laid: the
// ticket of the page it came from, changed so that the printer and the
// filters after this one see the sheet as it now is.
#include <platform/errors.h>

#include "feature_keywords.h"
#include "feature_writers.h"
#include "part_names.h"
#include "part_stream_io.h"
#include "sheet_composer.h"

namespace xml = platform::xml;
using namespace xd_keywords;

namespace {

// The changes in the order they are applied; a flag can undo what an
// earlier one wrote (0x4 with 0x800 leaves no orientation).
struct TicketChange {
  // This is tested with a bitwise and against the caller's flags, so an entry runs when the two
  // share a bit.
  uint32_t flag;
  HRESULT (*apply)(CXDPrintTicketDoc& doc, const SheetTicketSettings& s);
};
// For orientation, media size and output paper size the setter stands before its remover, so when
// both flags are given the removal wins. Moving a remover above its setter would turn that result
// round.
constexpr TicketChange kTicketChanges[] = {
    {kTicketOrientation,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) {
       const HRESULT hr = XDPT_SetPageOrientation(doc, s.orientation);
       // The ticket states the orientation twice, and both entries get the same value. The second
       // is written only once the first has succeeded.
       return FAILED(hr) ? hr : XDPT_SetPageZQdmPaperOrientation(doc, s.orientation);
     }},
    {kTicketMediaSize,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) { return XDPT_SetPageMediaSize(doc, s.media_size); }},
    {kTicketMediaType,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) { return XDPT_SetPageMediaType(doc, s.media_type); }},
    {kTicketInputBin,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) { return XDPT_SetPageInputBin(doc, s.input_tray); }},
    {kTicketOutputBin,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) { return XDPT_SetPageOutputBin(doc, s.output_tray); }},
    {kTicketBlankPage,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings&) {
       return XDPT_SetPageFilterInsertPageType(doc, int32_t(InsertPageType::BlankPage));
     }},
    {kTicketOutputPaperSize,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) {
       return XDPT_SetPageZQdmOutputPaperSize(doc, &s.paper);
     }},
    {kTicketRemoveOrientation,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings&) {
       const HRESULT hr = XDPT_RemovePageOrientation(doc);
       // This drops both entries that the orientation change writes, so neither is left to
       // contradict the other.
       return FAILED(hr) ? hr : XDPT_RemovePageZQdmPaperOrientation(doc);
     }},
    {kTicketRemoveMediaSize,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings&) { return XDPT_RemovePageMediaSize(doc); }},
    {kTicketRemoveOutputPaperSize,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings&) { return XDPT_RemovePageZQdmOutputPaperSize(doc); }},
    {kTicketJobDuplex,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) {
       return XDPT_SetJobDuplexAllDocumentsContiguously(doc, s.job_duplex);
     }},
    {kTicketDocumentDuplex,
     [](CXDPrintTicketDoc& doc, const SheetTicketSettings& s) { return XDPT_SetDocumentDuplex(doc, s.document_duplex); }},
};

}  // namespace

// Walks the table once and stops at the first failure. Nothing is rolled back, so after an error
// the changes before it have already been applied. Bits without a table entry are ignored, and
// flags of 0 return S_OK without touching the ticket.
HRESULT ApplyTicketFlags(const xml::Document& ticket, uint32_t flags, const SheetTicketSettings& settings) {
  return xd_guard([&]() -> HRESULT {
    for (const TicketChange& change : kTicketChanges) {
      if (!(flags & change.flag)) continue;
      CXDPrintTicketDoc doc(ticket);
      if (const HRESULT hr = change.apply(doc, settings); FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

// Source and target are the same page, so its own ticket is read, changed and put back on it.
HRESULT CXDSheetComposer::WritePageTicket(IFixedPage* page, IXpsDocumentConsumer* consumer) {
  return WriteTicketFrom(page, page, consumer);
}

HRESULT CXDSheetComposer::WriteTicketFrom(IFixedPage* source, IFixedPage* target, IXpsDocumentConsumer* consumer) {
  return xd_guard([&]() -> HRESULT {
    ComPtr<IPartPrintTicket> ticket;
    if (source) {
      const HRESULT hr = source->GetPrintTicket(ticket.put());
      // A page without a ticket is a normal case and goes on with a null ticket; other errors end
      // the call.
      if (FAILED(hr) && hr != E_ELEMENT_NOT_FOUND) return hr;
    }
    // With no ticket and no changes there is nothing to write. The test comes before the pointer
    // checks, so a null target or consumer is accepted here. A ticket with flags of 0 does go on,
    // and is copied to the target unchanged.
    if (!ticket && ticket_flags_ == 0) return S_OK;
    if (!target) return E_POINTER;
    if (!consumer) return E_POINTER;
    Bstr part_name;
    // The one name serves both the empty ticket attached below and the final part.
    if (const HRESULT hr = MakeTempPartNameExt(kLayoutPartPrefix, u"xml", part_name.put()); FAILED(hr)) return hr;
    if (!ticket) {
      // The changes start from an empty ticket; the part that carries it is
      // replaced on the page by the changed one below and never sent.
      CXDPartFactory factory(consumer);
      HRESULT hr = factory.AttachEmptyTicket(part_name.get(), target);
      if (FAILED(hr)) return hr;
      // Reading the empty ticket back from the target lets both cases share the same load, change
      // and store steps.
      if (hr = target->GetPrintTicket(ticket.put()); FAILED(hr)) return hr;
    }
    xml::Document dom;
    if (const HRESULT hr = LoadDomFromPart(ticket.get(), &dom); FAILED(hr)) return hr;
    // A failure here returns before the store, so a half-changed ticket is not written to the
    // target.
    if (const HRESULT hr = ApplyTicketFlags(dom, ticket_flags_, sheet_settings_); FAILED(hr)) return hr;
    return StoreTicketPart(dom, part_name.get(), target, consumer);
  });
}

HRESULT CXDSheetComposer::WriteTicketXml(const xml::Document& ticket, IPrintWriteStream* stream) {
  return WriteDomXmlToPrintStream(ticket, stream);
}

HRESULT CXDSheetComposer::StoreTicketPart(const xml::Document& ticket, const WCHAR* part_name, IFixedPage* page,
                                          IXpsDocumentConsumer* consumer) {
  return store_print_ticket_part(consumer, ticket, part_name, page);
}
