/*
 * Runs a driver filter in the test's own process and keeps a copy of what it sends.
 * run_driver_filter gives the filter a communicator that carries both provider and consumer. When
 * that consumer is a RecordingConsumer, each sequence, document and page goes through record,
 * which reads the part's content at once, before the inner consumer gets it. A part that record
 * refuses reaches neither the list nor the inner consumer.
 */
#include "filter_output.h"

#include "filterbase/pipeline_fakes.h"
#include "support/deliverable.h"

#include <platform/bstr.h>
#include <platform/pipeline.h>
#include <platform/text.h>
#include <platform/xps_package.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace testing_support {

std::string part_text(IPartBase* part) {
  ComPtr<IPrintReadStream> stream;
  if (!part || FAILED(part->GetStream(stream.put())) || !stream) return {};
  std::string out;
  char buffer[8192];
  for (;;) {
    ULONG got = 0;
    BOOL eof = FALSE;
    // The loop ends on a failed read or one of zero bytes, not on eof, so a last block that
    // arrives together with eof is still appended. A failure midway gives the bytes read until
    // then.
    if (FAILED(stream->ReadBytes(buffer, sizeof buffer, &got, &eof)) || got == 0) break;
    out.append(buffer, got);
  }
  return out;
}

template <class Part>
bool RecordingConsumer::record(const char* kind, Part* p) {
  SentPart s;
  s.kind = kind;
  Bstr uri;
  if (SUCCEEDED(p->GetUri(uri.put()))) s.uri = uri.view();
  // An empty refused_uri must refuse nothing: a part whose name could not be read has an empty uri
  // too and would otherwise match.
  if (!refused_uri.empty() && s.uri == refused_uri) return false;
  if constexpr (std::is_same_v<Part, IFixedPage>) {
    s.markup = part_text(p);
    ComPtr<IXpsPartIterator> parts;
    if (SUCCEEDED(p->GetXpsPartIterator(parts.put())) && parts) {
      for (; !parts->IsDone(); parts->Next()) {
        Bstr name;
        ComPtr<IUnknown> part;
        ComPtr<IPartBase> base;
        // A part without IPartBase has no stream to read and is left out; continue still runs
        // Next, so the walk goes on.
        if (FAILED(parts->Current(name.put(), part.put())) || FAILED(part.query(base))) continue;
        s.resources.emplace_back(std::u16string(name.view()), part_text(base.get()));
      }
    }
  }
  if (SUCCEEDED(p->GetPrintTicket(s.ticket.put())) && s.ticket) {
    Bstr ticket_uri;
    if (SUCCEEDED(s.ticket->GetUri(ticket_uri.put()))) s.ticket_uri = ticket_uri.view();
    s.ticket_text = part_text(s.ticket.get());
  }
  sent_->push_back(std::move(s));
  return true;
}

HRESULT RecordingConsumer::SendXpsUnknown(IUnknown* p) { return inner_ ? inner_->SendXpsUnknown(p) : S_OK; }

HRESULT RecordingConsumer::SendXpsDocument(IXpsDocument* p) { return inner_ ? inner_->SendXpsDocument(p) : S_OK; }

HRESULT RecordingConsumer::SendFixedDocumentSequence(IFixedDocumentSequence* p) {
  if (!record("seq", p)) return E_FAIL;
  return inner_ ? inner_->SendFixedDocumentSequence(p) : S_OK;
}

HRESULT RecordingConsumer::SendFixedDocument(IFixedDocument* p) {
  if (!record("doc", p)) return E_FAIL;
  return inner_ ? inner_->SendFixedDocument(p) : S_OK;
}

HRESULT RecordingConsumer::SendFixedPage(IFixedPage* p) {
  // Counted before either refusal, so a page refused by name uses up a number too: with
  // fail_page_send = 2 the second call fails whatever became of the first.
  if (++page_sends_ == fail_page_send) return page_send_failure;
  if (!record("page", p)) return E_FAIL;
  return inner_ ? inner_->SendFixedPage(p) : S_OK;
}

HRESULT RecordingConsumer::CloseSender() {
  closed = true;
  return inner_ ? inner_->CloseSender() : S_OK;
}

HRESULT RecordingConsumer::GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part, IPrintWriteStream** stream) {
  if (inner_) return inner_->GetNewEmptyPart(uri, iid, part, stream);
  return platform::xps::new_empty_part(uri, iid, part, stream);
}

HRESULT run_driver_filter(const char* library, IXpsDocumentProvider* provider, IXpsDocumentConsumer* consumer,
                          IPrintPipelinePropertyBag* bag) {
  CLSID clsid{};
  bool configured = false;
  auto filters = platform::xps::driver_pipeline();
  EXPECT_TRUE(filters) << (filters ? "" : filters.error().message);
  if (filters) {
    for (const auto& f : *filters) {
      if (f.library != platform::to_utf16(library)) continue;
      clsid = f.clsid;
      configured = true;
    }
  }
  EXPECT_TRUE(configured) << "the driver's pipeline configuration names no " << library;
  const std::string name(library);
  // The module goes by the library name without its extension: "blankfilter.so" gives
  // "blankfilter", and a name without a dot stays whole.
  Deliverable module(name.substr(0, name.rfind('.')));
  EXPECT_TRUE(module);
  if (!module) return E_UNEXPECTED;
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  const auto get_class_object = module.get<GetClassObject>("DllGetClassObject");
  EXPECT_TRUE(get_class_object);
  if (!get_class_object) return E_UNEXPECTED;
  // Declared after module, so it is released first, while module still exists.
  ComPtr<IPrintPipelineFilter> filter;
  EXPECT_EQ(get_class_object(clsid, IID_IPrintPipelineFilter, filter.put_void()), S_OK);
  if (!filter) return E_UNEXPECTED;
  auto communicator = ComPtr<FakeCommunicator>::adopt(
      new FakeCommunicator(ComPtr<IUnknown>(provider), ComPtr<IUnknown>(consumer)));
  auto control = ComPtr<RecordingControl>::adopt(new RecordingControl);
  EXPECT_EQ(filter->InitializeFilter(communicator.get(), bag, control.get()), S_OK);
  const HRESULT result = filter->StartOperation();
  EXPECT_EQ(control->finished(), 1);
  return result;
}

}  // namespace testing_support
