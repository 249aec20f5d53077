// In-memory stand-ins for what the pipeline gives a filter: parts that answer
// any set of the part interfaces, a provider that hands them out, a consumer
// that records what it receives and makes new parts, a communicator, a
// property bag and a manager control that records FilterFinished.
#pragma once

#include "../filterframework/fake_part_streams.h"

#include <platform/comptr.h>
#include <platform/variant.h>
#include <platform/xps.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Bits of a ScriptedPart's answers mask. They combine with |, so kAnswersSequence | kAnswersPage
// (2 + 8 = 10) makes one object that answers both interfaces and refuses the document ones.
enum PartInterfaces : unsigned {
  kAnswersXpsDocument = 1,
  kAnswersSequence = 2,
  kAnswersDocument = 4,
  kAnswersPage = 8,
};

class FakeIterator;

// One object that answers the part interfaces named in its mask.
// Its identity is the IFixedPage side, as unknown() gives it.
class ScriptedPart final : public platform::ComObject<IFixedPage, IXpsDocument, IFixedDocumentSequence,
                                                      IFixedDocument, IPartPrintTicket> {
 public:
  // The count starts with one reference and adopt takes it over, so the returned pointer is the
  // sole owner.
  static ComPtr<ScriptedPart> make(unsigned answers, std::u16string uri, std::string content = {}) {
    return ComPtr<ScriptedPart>::adopt(new ScriptedPart(answers, std::move(uri), std::move(content)));
  }
  // A PrintTicket part (answers IPartPrintTicket only).
  static ComPtr<ScriptedPart> ticket(std::u16string uri, std::string content) {
    // The mask is 0: is_ticket alone opens IPartPrintTicket and IPartBase in QueryInterface.
    auto t = make(0, std::move(uri), std::move(content));
    t->is_ticket = true;
    return t;
  }

  // A part has an IUnknown base in each of its interfaces, so a plain conversion would be
  // ambiguous. Going through IFixedPage each time gives one address, which COM identity comparison
  // needs.
  IUnknown* unknown() { return static_cast<IFixedPage*>(this); }

  // Answers only the interfaces its mask names, unlike a real part.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered whatever the mask holds. Each cast picks the base whose method table
    // matches the requested interface; returning another base's address would make the caller call
    // the wrong slots.
    if (iid == IID_IUnknown) *out = unknown();
    else if (iid == IID_IXpsDocument && (answers & kAnswersXpsDocument)) *out = static_cast<IXpsDocument*>(this);
    else if (iid == IID_IFixedDocumentSequence && (answers & kAnswersSequence)) *out = static_cast<IFixedDocumentSequence*>(this);
    else if (iid == IID_IFixedDocument && (answers & kAnswersDocument)) *out = static_cast<IFixedDocument*>(this);
    else if ((iid == IID_IFixedPage) && (answers & kAnswersPage)) *out = static_cast<IFixedPage*>(this);
    else if (iid == IID_IPartBase && ((answers & kAnswersPage) || is_ticket)) *out = static_cast<IFixedPage*>(this);
    else if (iid == IID_IPartPrintTicket && is_ticket) *out = static_cast<IPartPrintTicket*>(this);
    if (!*out) return E_NOINTERFACE;
    // The reference belongs to the caller and is taken only once an interface has matched.
    AddRef();
    return S_OK;
  }

  // IPartBase, IFixedDocument, IFixedDocumentSequence.
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* out) override {
    *out = SysAllocString(uri.c_str());
    return S_OK;
  }
  // Each call gives a new stream over the whole of content, so a second reader starts at the
  // beginning. What was written through GetWriteStream shows in text(), not here.
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** out) override {
    std::lock_guard g(lock_);
    if (fail_stream != S_OK) return fail_stream;
    auto s = FakeReadStream::make(content);
    s->chunk = read_chunk;
    // Keeps a second reference, so a test can inspect the stream after the filter has let go of
    // it. It is replaced at each successful call.
    last_read = s;
    *out = s.detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* c) override {
    *c = Compression_Normal;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** out) override {
    *out = nullptr;
    // The scripted failure comes before the missing-ticket answer, so a test can tell a part that
    // cannot be read from one that simply has no ticket.
    if (ticket_failure != S_OK) return ticket_failure;
    if (!print_ticket) return E_ELEMENT_NOT_FOUND;
    print_ticket->AddRef();
    *out = static_cast<IPartPrintTicket*>(print_ticket.get());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* t) override {
    print_ticket.reset();
    // Null leaves the part without a ticket, and GetPrintTicket then answers E_ELEMENT_NOT_FOUND.
    if (t) {
      ComPtr<IPartPrintTicket> held(t);
      // The downcast is unchecked: the ticket must be a ScriptedPart, as those from ticket() or
      // the consumer's GetNewEmptyPart are.
      print_ticket = ComPtr<ScriptedPart>(static_cast<ScriptedPart*>(held.get()));
    }
    return S_OK;
  }

  // IFixedPage.
  HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR*, IUnknown**) override { return E_NOTIMPL; }
  // Each call replaces written with a new stream. From then on text() gives that stream's data,
  // even while it is empty, and no longer the content the part was made with.
  HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream** out) override {
    auto s = FakeWriteStream::make();
    written = s;
    *out = s.detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown* part) override {
    // A scripted failure leaves resources as it was.
    if (fail_set_page_part != S_OK) return fail_set_page_part;
    // Kept in call order with duplicates; GetXpsPartIterator walks this list.
    resources.emplace_back(part);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DeleteResource(IUnknown*) override { return E_NOTIMPL; }
  // Defined below FakeIterator, because creating one needs its complete type.
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator** out) override;

  // IXpsDocument.
  HRESULT STDMETHODCALLTYPE GetThumbnail(IPartThumbnail** out) override {
    *out = nullptr;
    return E_ELEMENT_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE SetThumbnail(IPartThumbnail*) override { return S_OK; }

  // The content as it stands: what was written into the part's stream, or
  // what it was made with.
  std::string text() const { return written ? written->data : content; }

  unsigned answers;
  bool is_ticket = false;
  std::u16string uri;
  std::string content;
  size_t read_chunk = 0;
  // For these three results S_OK means no failure is scripted; another value is returned as it
  // stands by GetStream, GetPrintTicket or SetPagePart.
  HRESULT fail_stream = S_OK;
  HRESULT ticket_failure = S_OK;
  HRESULT fail_set_page_part = S_OK;
  ComPtr<ScriptedPart> print_ticket;
  std::vector<ComPtr<IUnknown>> resources;
  ComPtr<FakeReadStream> last_read;
  ComPtr<FakeWriteStream> written;  // the stream handed out for new content

 private:
  ScriptedPart(unsigned a, std::u16string u, std::string c) : answers(a), uri(std::move(u)), content(std::move(c)) {}
  ~ScriptedPart() = default;
  // Guards GetStream only; the other methods and the public fields are reached without it.
  std::mutex lock_;
};

// Walks its own copy of the list, so a resource added to the page later does not appear in an
// iteration under way. It starts on the first part: with two parts IsDone turns true after the
// second Next.
class FakeIterator final : public FakeCom<IXpsPartIterator> {
 public:
  explicit FakeIterator(std::vector<ComPtr<IUnknown>> parts) : parts_(std::move(parts)) {}
  void STDMETHODCALLTYPE Reset() override { pos_ = 0; }
  HRESULT STDMETHODCALLTYPE Current(BSTR* uri, IUnknown** part) override {
    // Past the end neither output is touched.
    if (pos_ >= parts_.size()) return E_UNEXPECTED;
    *uri = SysAllocString(u"/Resources/part");
    return parts_[pos_].copy_to(part);
  }
  BOOL STDMETHODCALLTYPE IsDone() override { return pos_ >= parts_.size(); }
  void STDMETHODCALLTYPE Next() override { ++pos_; }

 private:
  std::vector<ComPtr<IUnknown>> parts_;
  size_t pos_ = 0;
};

inline HRESULT ScriptedPart::GetXpsPartIterator(IXpsPartIterator** out) {
  *out = new FakeIterator(resources);
  return S_OK;
}

// What a filter sent and made, in order.
class FakeConsumer final : public FakeCom<IXpsDocumentConsumer> {
 public:
  static ComPtr<FakeConsumer> make() { return ComPtr<FakeConsumer>::adopt(new FakeConsumer); }

  // Each send goes through record with a short tag, so log shows which typed method the filter
  // chose for a part as well as the order.
  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* p) override { return record("unknown", p); }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* p) override { return record("xpsdoc", p); }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* p) override { return record("seq", p); }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* p) override { return record("doc", p); }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* p) override { return record("page", p); }
  HRESULT STDMETHODCALLTYPE CloseSender() override {
    // A close goes into log but not into sent, so after one page and a close log has two entries
    // and sent has one. Indexes match only up to the first close.
    log.push_back("close");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part,
                                            IPrintWriteStream** stream) override {
    // Counted before the failure check, so new_parts includes refused requests while made holds
    // only parts that were created.
    ++new_parts;
    if (fail_new_part != S_OK) return fail_new_part;
    // Any interface other than IPartPrintTicket gets a page part, so asking for one that a page
    // does not answer ends in E_NOINTERFACE from the last line, after the stream has been handed
    // out.
    ComPtr<ScriptedPart> p = iid == IID_IPartPrintTicket ? ScriptedPart::ticket(uri, {})
                                                          : ScriptedPart::make(kAnswersPage, uri);
    auto s = FakeWriteStream::make();
    // Part and caller share one stream, so text() on the entry in made shows what the filter
    // wrote.
    p->written = s;
    // The write settings are copied into the stream here. Changing them later affects only parts
    // requested afterwards.
    if (write_failure != S_OK) s->fail_with = write_failure;
    s->accept_at_most = accept_at_most;
    made.push_back(p);
    *stream = s.detach();
    return p->QueryInterface(iid, part);
  }

  std::vector<std::string> log;
  std::vector<ComPtr<IUnknown>> sent;
  std::vector<ComPtr<ScriptedPart>> made;
  int new_parts = 0;
  HRESULT fail_new_part = S_OK;
  HRESULT write_failure = S_OK;
  ULONG accept_at_most = 0xFFFFFFFFu;
  HRESULT fail_sends = S_OK;

 private:
  FakeConsumer() = default;
  HRESULT record(const char* what, IUnknown* p) {
    log.push_back(what);
    // Holds a reference, so the part outlives the filter's release and the test can read it. A
    // send that fail_sends makes fail is still logged and kept.
    sent.emplace_back(p);
    return fail_sends;
  }
};

// Hands out the queued parts in the order they were added. The end of the job is S_OK with a null
// part, and it repeats for each further fetch.
class FakeProvider final : public FakeCom<IXpsDocumentProvider> {
 public:
  static ComPtr<FakeProvider> make() { return ComPtr<FakeProvider>::adopt(new FakeProvider); }
  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** out) override {
    *out = nullptr;
    ++fetches;
    // The failing fetch takes nothing off the queue. With fail_at = 2 the first fetch gives part
    // one, the second fails and the third gives part two.
    if (fail_at == fetches) return failure;
    if (parts.empty()) return S_OK;
    *out = parts.front().detach();
    // detach has already passed the queue's reference to the caller, so this removes an empty
    // pointer.
    parts.pop_front();
    return S_OK;
  }
  // Queues the part's identity pointer, so the consumer of the queue has to ask it for the
  // interfaces it wants.
  void add(const ComPtr<ScriptedPart>& p) { parts.push_back(ComPtr<IUnknown>(p->unknown())); }

  std::deque<ComPtr<IUnknown>> parts;
  int fetches = 0;
  // 0 never matches, since fetches is at least 1 when compared.
  int fail_at = 0;  // the fetch (from 1) that fails
  HRESULT failure = E_FAIL;

 private:
  FakeProvider() = default;
};

class FakeCommunicator final : public FakeCom<IInterFilterCommunicator> {
 public:
  FakeCommunicator(ComPtr<IUnknown> reader, ComPtr<IUnknown> writer) : reader_(std::move(reader)), writer_(std::move(writer)) {}
  HRESULT STDMETHODCALLTYPE RequestReader(void** out) override {
    *out = nullptr;
    if (fail_reader != S_OK) return fail_reader;
    // The slot receives the stored IUnknown pointer without a QueryInterface. The object must
    // therefore have the same address for IUnknown and for the interface the filter uses it as.
    return reader_.copy_to(reinterpret_cast<IUnknown**>(out));
  }
  HRESULT STDMETHODCALLTYPE RequestWriter(void** out) override {
    *out = nullptr;
    return writer_.copy_to(reinterpret_cast<IUnknown**>(out));
  }
  HRESULT fail_reader = S_OK;

 private:
  ComPtr<IUnknown> reader_, writer_;
};

class FakeBag final : public FakeCom<IPrintPipelinePropertyBag> {
 public:
  HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) override {
    std::lock_guard g(lock_);
    // Adds the name or overwrites it: VariantCopy clears the old value and duplicates the new one,
    // so the caller keeps ownership of its own.
    return VariantCopy(&values_[name], value);
  }
  HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) override {
    std::lock_guard g(lock_);
    auto it = values_.find(name);
    if (it == values_.end()) return E_ELEMENT_NOT_FOUND;
    // The caller gets its own copy and must clear it. Its VARIANT has to be initialised
    // beforehand, because VariantCopy clears the destination first.
    return VariantCopy(value, &it->second);
  }
  BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) override {
    std::lock_guard g(lock_);
    return values_.erase(name) ? TRUE : FALSE;
  }

 private:
  std::mutex lock_;
  std::map<std::u16string, Variant> values_;
};

// Records every FilterFinished and RequestShutdown (with its words) and the
// threads they came on.
class RecordingControl final : public FakeCom<IPrintPipelineManagerControl> {
 public:
  HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IImgErrorInfo* info) override {
    std::lock_guard g(lock_);
    // One reason and one text are added per request under the same lock, so equal indexes in the
    // two vectors belong together.
    shutdown_reasons.push_back(reason);
    Bstr why;
    if (info) info->GetDescription(why.put());
    shutdown_words.emplace_back(why.view());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FilterFinished() override {
    std::lock_guard g(lock_);
    ++finished_calls;
    // Taken on the calling thread, so entry i is the thread of call i + 1.
    finished_threads.push_back(std::this_thread::get_id());
    return S_OK;
  }
  // Takes the lock, so a test can poll it while filter threads may still report. The public fields
  // have no such protection and are for reading once those threads are done.
  int finished() {
    std::lock_guard g(lock_);
    return finished_calls;
  }

  std::vector<HRESULT> shutdown_reasons;
  std::vector<std::u16string> shutdown_words;  // each request's description, empty without one
  int finished_calls = 0;
  std::vector<std::thread::id> finished_threads;

 private:
  std::mutex lock_;
};

// A read-stream factory over a fixed text (the user's default ticket).
class FakeTicketFactory final : public FakeCom<IPrintReadStreamFactory> {
 public:
  // Each GetStream makes a new stream over the full text, so the factory can be asked repeatedly.
  explicit FakeTicketFactory(std::string text) : text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** out) override {
    *out = FakeReadStream::make(text_).detach();
    return S_OK;
  }

 private:
  std::string text_;
};

}  // namespace testing_support
