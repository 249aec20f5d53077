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

std::string text_of(IPartBase* part) {
  ComPtr<IPrintReadStream> stream;
  if (!part || FAILED(part->GetStream(stream.put())) || !stream) return {};
  const auto bytes = xps_test::read_all(stream.get());
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void fill(IPrintWriteStream* stream, const std::string& text) {
  ASSERT_NE(stream, nullptr);
  ULONG written = 0;
  EXPECT_EQ(stream->WriteBytes(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
  stream->Close();
}

// Records what the filter sends and makes real parts for it.
class RecordingConsumer final : public FakeCom<IXpsDocumentConsumer> {
 public:
  RecordingConsumer(FilterRun& run, std::u16string refused) : run_(run), refused_(std::move(refused)) {}

  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* p) override { return record("seq", p); }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* p) override { return record("doc", p); }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* p) override { return record("page", p); }
  HRESULT STDMETHODCALLTYPE CloseSender() override {
    run_.closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part,
                                            IPrintWriteStream** stream) override {
    return xps::new_empty_part(uri, iid, part, stream);
  }

 private:
  template <class Part>
  HRESULT record(const char* kind, Part* p) {
    Sent s;
    s.kind = kind;
    Bstr uri;
    if (SUCCEEDED(p->GetUri(uri.put()))) s.uri = uri.view();
    if (!refused_.empty() && s.uri == refused_) return E_FAIL;
    if constexpr (std::is_same_v<Part, IFixedPage>) {
      s.markup = text_of(p);
      ComPtr<IXpsPartIterator> parts;
      if (SUCCEEDED(p->GetXpsPartIterator(parts.put())) && parts) {
        for (; !parts->IsDone(); parts->Next()) {
          Bstr name;
          ComPtr<IUnknown> part;
          ComPtr<IPartBase> base;
          if (FAILED(parts->Current(name.put(), part.put())) || FAILED(part.query(base))) continue;
          s.resources.emplace_back(std::u16string(name.view()), text_of(base.get()));
        }
      }
    }
    if (SUCCEEDED(p->GetPrintTicket(s.ticket.put())) && s.ticket) {
      Bstr ticket_uri;
      if (SUCCEEDED(s.ticket->GetUri(ticket_uri.put()))) s.ticket_uri = ticket_uri.view();
      s.ticket_text = text_of(s.ticket.get());
    }
    run_.sent.push_back(std::move(s));
    return S_OK;
  }
  FilterRun& run_;
  std::u16string refused_;
};

CLSID configured_clsid(const char* library) {
  auto filters = xps::driver_pipeline();
  EXPECT_TRUE(filters) << (filters ? "" : filters.error().message);
  if (filters) {
    for (const auto& f : *filters)
      if (f.library == platform::to_utf16(library)) return f.clsid;
  }
  ADD_FAILURE() << "the driver's pipeline configuration names no " << library;
  return {};
}

}  // namespace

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
  fill(stream.get(), markup);
  ASSERT_EQ(page->SetPagePart(part.get()), S_OK);
}

namespace {

// "/Documents/1/Pages/p1.fpage" -> "p1"
std::string short_name(const std::u16string& uri) {
  std::string s = platform::to_utf8(uri);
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
  auto consumer = ComPtr<RecordingConsumer>::adopt(new RecordingConsumer(run, refused_uri));
  auto bag = ComPtr<FakeBag>::adopt(new FakeBag);
  const Variant printer(std::u16string_view(u"ticket filter test printer"));
  EXPECT_EQ(bag->AddProperty(u"PrinterName", &printer), S_OK);
  const Variant ticket = Variant::from_unknown(ComPtr<IUnknown>::adopt(new FakeTicketFactory(user_ticket)).get());
  EXPECT_EQ(bag->AddProperty(u"PerUserPrintTicket", &ticket), S_OK);
  auto communicator = ComPtr<FakeCommunicator>::adopt(
      new FakeCommunicator(ComPtr<IUnknown>(provider.get()), ComPtr<IUnknown>(consumer.get())));
  auto control = ComPtr<RecordingControl>::adopt(new RecordingControl);

  std::string name(library);
  Deliverable module(name.substr(0, name.rfind('.')));
  EXPECT_TRUE(module);
  if (!module) return run;
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  const auto get_class_object = module.get<GetClassObject>("DllGetClassObject");
  if (!get_class_object) return run;
  ComPtr<IPrintPipelineFilter> filter;
  EXPECT_EQ(get_class_object(configured_clsid(library), IID_IPrintPipelineFilter, filter.put_void()), S_OK);
  if (!filter) return run;
  EXPECT_EQ(filter->InitializeFilter(communicator.get(), bag.get(), control.get()), S_OK);
  run.result = filter->StartOperation();
  EXPECT_EQ(control->finished(), 1);
  return run;
}

}  // namespace ticket_filters
