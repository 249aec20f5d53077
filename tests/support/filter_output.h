// The one harness that records what a filter writes: the consumer a filter
// under test is given as its output. It records every sequence, document
// and page it is sent, in order, with the part's ticket and, for a page, its
// markup and resource parts as they were when sent. It either passes each
// part on to an inner consumer (a real package writer, whose package a test
// can then read) or makes the parts a filter asks for itself. A send can be
// made to fail, by part name or by page number. run_driver_filter runs a
// filter of the driver against it.
#pragma once

#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/xps.h>

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct SentPart {
  std::string kind;  // "seq", "doc" or "page"
  std::u16string uri;
  ComPtr<IPartPrintTicket> ticket;  // what the part carried when it was sent
  std::u16string ticket_uri;
  std::string ticket_text;  // empty when the part carries none
  std::string markup;       // a page's own content
  // A page's resource parts when it was sent: name and content.
  std::vector<std::pair<std::u16string, std::string>> resources;
};

// The whole content of a part ("" when it cannot be read).
std::string part_text(IPartBase* part);

class RecordingConsumer final : public platform::ComObject<IXpsDocumentConsumer> {
 public:
  // sent: where the parts are recorded (outlives the consumer). inner:
  // where every part goes on to; null: sends succeed and new parts are made
  // in memory.
  static ComPtr<RecordingConsumer> make(std::vector<SentPart>* sent, IXpsDocumentConsumer* inner = nullptr) {
    return ComPtr<RecordingConsumer>::adopt(new RecordingConsumer(sent, inner));
  }

  // A part of this name is refused with E_FAIL and not recorded.
  std::u16string refused_uri;
  // The page send (from 1) refused with page_send_failure and not recorded;
  // 0: none.
  int fail_page_send = 0;
  HRESULT page_send_failure = E_FAIL;
  // CloseSender was called.
  bool closed = false;

  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* p) override;
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* p) override;
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* p) override;
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* p) override;
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* p) override;
  HRESULT STDMETHODCALLTYPE CloseSender() override;
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part,
                                            IPrintWriteStream** stream) override;

 private:
  RecordingConsumer(std::vector<SentPart>* sent, IXpsDocumentConsumer* inner) : sent_(sent), inner_(inner) {}
  // false when the part is refused.
  template <class Part>
  bool record(const char* kind, Part* p);

  std::vector<SentPart>* sent_;
  ComPtr<IXpsDocumentConsumer> inner_;
  int page_sends_ = 0;
};

// Runs a filter of the driver (library as "blankfilter.so"), loaded from
// the root's driver folder and created under the class id the driver's
// pipeline configuration names, on what provider holds, writing to consumer,
// with bag as the pipeline's property bag: InitializeFilter, StartOperation,
// and one FilterFinished expected. StartOperation's result; E_UNEXPECTED
// (and a test failure) when the filter could not be made. The root must be
// the test's own.
HRESULT run_driver_filter(const char* library, IXpsDocumentProvider* provider, IXpsDocumentConsumer* consumer,
                          IPrintPipelinePropertyBag* bag);

}  // namespace testing_support
