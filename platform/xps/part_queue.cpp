#include "part_queue.h"

#include <platform/boundary.h>
#include <platform/com_object.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::xps {

struct PartQueue::State {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<ComPtr<IUnknown>> parts;
  size_t capacity = 8;
  Flavour flavour = Flavour::Xps2005;
  bool closed = false, drained = false, aborted = false;

  HRESULT push(IUnknown* part) {
    if (!part) return E_POINTER;
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return aborted || drained || closed || parts.size() < capacity; });
    if (aborted) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    if (drained) return S_OK;
    if (closed) return E_UNEXPECTED;
    parts.emplace_back(part);
    cv.notify_all();
    return S_OK;
  }

  HRESULT pop(IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return aborted || closed || !parts.empty(); });
    if (aborted) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    if (parts.empty()) return S_OK;  // closed: the end of the job
    *out = parts.front().detach();
    parts.pop_front();
    cv.notify_all();
    return S_OK;
  }
};

namespace {

class QueueConsumer final : public ComObject<IXpsDocumentConsumer> {
 public:
  explicit QueueConsumer(std::shared_ptr<PartQueue::State> s) : s_(std::move(s)) {}
  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* p) override { return s_->push(p); }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* p) override { return s_->push(p); }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* p) override { return s_->push(p); }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* p) override { return s_->push(p); }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* p) override { return s_->push(p); }
  HRESULT STDMETHODCALLTYPE CloseSender() override {
    std::lock_guard lk(s_->mu);
    if (s_->aborted) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    s_->closed = true;
    s_->cv.notify_all();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part,
                                            IPrintWriteStream** stream) override {
    return new_empty_part(uri, iid, part, stream, s_->flavour);
  }

 private:
  std::shared_ptr<PartQueue::State> s_;
};

class QueueProvider final : public ComObject<IXpsDocumentProvider> {
 public:
  explicit QueueProvider(std::shared_ptr<PartQueue::State> s) : s_(std::move(s)) {}
  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override { return s_->pop(part); }

 private:
  std::shared_ptr<PartQueue::State> s_;
};

}  // namespace

PartQueue::PartQueue(size_t capacity, Flavour flavour) : state_(std::make_shared<State>()) {
  state_->capacity = capacity ? capacity : 1;
  state_->flavour = flavour;
  consumer_ = ComPtr<IXpsDocumentConsumer>(make_com<QueueConsumer>(state_));
  provider_ = ComPtr<IXpsDocumentProvider>(make_com<QueueProvider>(state_));
}

PartQueue::~PartQueue() = default;

ComPtr<IXpsDocumentConsumer> PartQueue::consumer() const { return consumer_; }
ComPtr<IXpsDocumentProvider> PartQueue::provider() const { return provider_; }

void PartQueue::close() {
  std::lock_guard lk(state_->mu);
  state_->closed = true;
  state_->cv.notify_all();
}

void PartQueue::drain() {
  std::lock_guard lk(state_->mu);
  state_->drained = true;
  state_->parts.clear();
  state_->cv.notify_all();
}

void PartQueue::abort() {
  std::lock_guard lk(state_->mu);
  state_->aborted = true;
  state_->parts.clear();
  state_->cv.notify_all();
}

}  // namespace platform::xps
