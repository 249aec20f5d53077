/*
 * Builds print jobs from pipeline parts, sends them through one driver filter and turns the result
 * into short strings that tests can compare. The builders make an empty part, write its markup
 * through the part's stream where it has one, and then attach a ticket or dictionary. run_filter
 * queues the parts in the given order on a fake provider, describes the printer and the user's
 * ticket in a property bag, and lets a recording consumer fill FilterRun::sent. trace, tickets and
 * pages read nothing but that list, so they make sense once the run has returned.
 */
#include "filter_run.h"

#include "../filterbase/pipeline_fakes.h"
#include "../xps/xps_fixture.h"
#include "support/deliverable.h"

#include <platform/bstr.h>
#include <platform/pipeline.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <gtest/gtest.h>

namespace ticket_filters {

namespace xps = platform::xps;
using namespace testing_support;

namespace {

// ASSERT_NE leaves this function alone, not the test, so a missing stream is reported and the
// builder carries on. Closing ends the markup before the part is handed to a filter.
void fill(IPrintWriteStream* stream, const std::string& text) {
  ASSERT_NE(stream, nullptr);
  ULONG written = 0;
  EXPECT_EQ(stream->WriteBytes(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
  stream->Close();
}

}  // namespace

// The prefix is used only for the namespace declaration; names in body must already carry the same
// one. The version attribute has to stay last, because the clean-up tests search for the end of
// this tag to insert a declaration.
std::string ticket_xml(const std::string& body, const std::string& devmode_prefix) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:" + devmode_prefix + "=\"http://schemas.arvelon.com/windows/printing/printschema/Devmode\" "
         "version=\"1\">" + body + "</psf:PrintTicket>";
}

std::string page_xml(const std::string& body) {
  return "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
         "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" "
         "Width=\"816\" Height=\"1056\" xml:lang=\"und\">" + body + "</FixedPage>";
}

ComPtr<IPartPrintTicket> new_ticket(const std::u16string& uri, const std::string& xml) {
  ComPtr<IPartPrintTicket> part;
  ComPtr<IPrintWriteStream> stream;
  EXPECT_EQ(xps::new_empty_part(uri.c_str(), IID_IPartPrintTicket, part.put_void(), stream.put()), S_OK);
  fill(stream.get(), xml);
  return part;
}

ComPtr<IFixedDocumentSequence> new_sequence(IPartPrintTicket* ticket) {
  ComPtr<IFixedDocumentSequence> part;
  // Sequences and documents are made without a stream, since these tests give them no markup. A
  // null ticket is simply not set, and tickets() then shows "-" for a document.
  EXPECT_EQ(xps::new_empty_part(u"/FixedDocumentSequence.fdseq", IID_IFixedDocumentSequence, part.put_void(), nullptr),
            S_OK);
  if (part && ticket) part->SetPrintTicket(ticket);
  return part;
}

ComPtr<IFixedDocument> new_document(const std::u16string& uri, IPartPrintTicket* ticket) {
  ComPtr<IFixedDocument> part;
  EXPECT_EQ(xps::new_empty_part(uri.c_str(), IID_IFixedDocument, part.put_void(), nullptr), S_OK);
  if (part && ticket) part->SetPrintTicket(ticket);
  return part;
}

ComPtr<IFixedPage> new_page(const std::u16string& uri, const std::string& markup, IPartPrintTicket* ticket) {
  ComPtr<IFixedPage> part;
  ComPtr<IPrintWriteStream> stream;
  EXPECT_EQ(xps::new_empty_part(uri.c_str(), IID_IFixedPage, part.put_void(), stream.put()), S_OK);
  fill(stream.get(), markup);
  if (part && ticket) part->SetPrintTicket(ticket);
  return part;
}

void attach_dictionary(IFixedPage* page, const std::u16string& uri, const std::string& markup) {
  ComPtr<IPartResourceDictionary> part;
  ComPtr<IPrintWriteStream> stream;
  ASSERT_EQ(xps::new_empty_part(uri.c_str(), IID_IPartResourceDictionary, part.put_void(), stream.put()), S_OK);
  // The markup is written and the stream closed before the page receives the part.
  fill(stream.get(), markup);
  ASSERT_EQ(page->SetPagePart(part.get()), S_OK);
}

namespace {

// "/Documents/1/Pages/p1.fpage" -> "p1"
std::string short_name(const std::u16string& uri) {
  std::string s = platform::to_utf8(uri);
  // The folder goes first, so a dot in a folder name cannot cut the result short. The rest is then
  // cut at its first dot: "a.b.xml" gives "a".
  if (const auto slash = s.rfind('/'); slash != std::string::npos) s = s.substr(slash + 1);
  if (const auto dot = s.find('.'); dot != std::string::npos) s = s.substr(0, dot);
  return s;
}

}  // namespace

std::string FilterRun::trace() const {
  std::string out;
  for (const auto& s : sent) {
    if (!out.empty()) out += ' ';
    out += s.kind;
    if (s.kind != "seq") out += ":" + short_name(s.uri);
  }
  return out;
}

std::string FilterRun::tickets() const {
  std::string out;
  for (const auto& s : sent) {
    if (s.kind == "seq") continue;
    if (!out.empty()) out += ' ';
    out += short_name(s.uri) + ":" + (s.ticket ? short_name(s.ticket_uri) : "-");
  }
  return out;
}

std::string FilterRun::pages() const {
  std::string out;
  for (const auto& s : sent) {
    if (s.kind != "page") continue;
    if (!out.empty()) out += ' ';
    out += platform::to_utf8(s.uri);
  }
  return out;
}

FilterRun run_filter(const char* library, const std::vector<ComPtr<IUnknown>>& parts, const std::string& user_ticket,
                     const std::u16string& refused_uri) {
  FilterRun run;
  auto provider = FakeProvider::make();
  for (const auto& p : parts) provider->parts.push_back(p);
  // The consumer keeps a pointer to run.sent, so run must stay where it is until the filter has
  // finished.
  auto consumer = RecordingConsumer::make(&run.sent);
  consumer->refused_uri = refused_uri;
  auto bag = ComPtr<FakeBag>::adopt(new FakeBag);
  const Variant printer(std::u16string_view(u"ticket filter test printer"));
  EXPECT_EQ(bag->AddProperty(u"PrinterName", &printer), S_OK);
  const Variant ticket = Variant::from_unknown(ComPtr<IUnknown>::adopt(new FakeTicketFactory(user_ticket)).get());
  EXPECT_EQ(bag->AddProperty(u"PerUserPrintTicket", &ticket), S_OK);
  run.result = run_driver_filter(library, provider.get(), consumer.get(), bag.get());
  // Copied after the run, because the consumer object goes away with this function. A filter that
  // never closes its output leaves this false.
  run.closed = consumer->closed;
  return run;
}

}  // namespace ticket_filters
