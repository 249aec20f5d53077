// Jobs the filter benchmarks run: a fixture job's pages repeated to any
// length, so that what a filter does once per job and what it does per page
// can be told apart.
#pragma once

#include <platform/bstr.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_jobs {

namespace xps = platform::xps;
namespace fs = std::filesystem;

// kSequence puts the ticket on the document sequence alone; kEvery puts it there and on each page
// as well. The fixed document itself gets none in either case.
enum class JobTickets { kNone, kSequence, kEvery };

// A new PrintTicket part holding ticket.
inline ComPtr<IPartPrintTicket> ticket_part(IXpsDocumentConsumer* consumer, const std::u16string& name,
                                            const std::vector<std::byte>& ticket) {
  ComPtr<IPartPrintTicket> part;
  ComPtr<IPrintWriteStream> stream;
  // One call yields both the part and the stream that fills it. Its result is not looked at: a
  // null stream is what counts as failure, and it ends the process.
  consumer->GetNewEmptyPart(name.c_str(), IID_IPartPrintTicket, part.put_void(), stream.put());
  if (!stream) std::abort();
  ULONG put = 0;
  stream->WriteBytes(ticket.data(), static_cast<ULONG>(ticket.size()), &put);
  stream->Close();
  return part;
}

// The job at out: the eight pages of eight_page_job repeated up to
// page_count, each page with its resources, in one document; tickets (the
// job's own) where asked.
inline void make_repeated_job(const fs::path& eight_page_job, const fs::path& out, JobTickets tickets,
                              const std::vector<std::byte>& ticket, int page_count) {
  auto reader = xps::open_package(eight_page_job);
  if (!reader) std::abort();
  std::vector<ComPtr<IFixedPage>> pages;
  // Reads until GetXpsPart fails or hands back no part. Parts that do not answer to IFixedPage are
  // passed over, so only pages are kept, in reading order.
  for (;;) {
    ComPtr<IUnknown> part;
    if (FAILED((*reader)->GetXpsPart(part.put())) || !part) break;
    ComPtr<IFixedPage> page;
    if (SUCCEEDED(part.query(page)) && page) pages.push_back(page);
  }
  auto writer = xps::PackageWriter::create(out, xps::Flavour::Xps2005);
  // The count must be exactly eight, since the copy loop below picks its source with i % 8.
  if (!writer || pages.size() != 8) std::abort();
  IXpsDocumentConsumer* consumer = (*writer)->consumer();
  ComPtr<IFixedDocumentSequence> sequence;
  consumer->GetNewEmptyPart(u"/FixedDocumentSequence.fdseq", IID_IFixedDocumentSequence, sequence.put_void(), nullptr);
  // Tickets are attached before their part is sent on, and the parts go out from the top down:
  // sequence, document, then pages.
  if (tickets != JobTickets::kNone) sequence->SetPrintTicket(ticket_part(consumer, u"/Metadata/Job_PT.xml", ticket).get());
  consumer->SendFixedDocumentSequence(sequence.get());
  ComPtr<IFixedDocument> document;
  consumer->GetNewEmptyPart(u"/Documents/1/FixedDocument.fdoc", IID_IFixedDocument, document.put_void(), nullptr);
  consumer->SendFixedDocument(document.get());
  for (int i = 0; i < page_count; ++i) {
    // With page_count 20, i = 8 copies the first source page again as 9.fpage, and the last four
    // pages come from sources 0 to 3.
    IFixedPage* source = pages[i % 8].get();
    ComPtr<IPrintReadStream> in;
    source->GetStream(in.put());
    const std::u16string name = u"/Documents/1/Pages/" + platform::to_utf16(std::to_string(i + 1)) + u".fpage";
    ComPtr<IFixedPage> page;
    ComPtr<IPrintWriteStream> stream;
    consumer->GetNewEmptyPart(name.c_str(), IID_IFixedPage, page.put_void(), stream.put());
    char buffer[65536];
    for (;;) {
      ULONG got = 0, put = 0;
      BOOL end = FALSE;
      // The loop ends on a failed or empty read; the end flag is not consulted.
      if (FAILED(in->ReadBytes(buffer, sizeof buffer, &got, &end)) || got == 0) break;
      stream->WriteBytes(buffer, got, &put);
    }
    stream->Close();
    // The source's own resource parts are attached, not copies, so pages made from one source
    // share them. A resource that cannot be fetched is skipped.
    ComPtr<IXpsPartIterator> resources;
    source->GetXpsPartIterator(resources.put());
    for (; resources && !resources->IsDone(); resources->Next()) {
      Bstr uri;
      ComPtr<IUnknown> resource;
      if (SUCCEEDED(resources->Current(uri.put(), resource.put()))) page->SetPagePart(resource.get());
    }
    if (tickets == JobTickets::kEvery) {
      // The page number keeps each ticket part's name unique, though all hold the same bytes.
      const std::u16string ticket_name = u"/Documents/1/Metadata/Page" + platform::to_utf16(std::to_string(i + 1)) + u"_PT.xml";
      page->SetPrintTicket(ticket_part(consumer, ticket_name, ticket).get());
    }
    consumer->SendFixedPage(page.get());
  }
  consumer->CloseSender();
  // Returning therefore means the whole job was committed to out.
  if (!(*writer)->commit()) std::abort();
}

}  // namespace bench_jobs
