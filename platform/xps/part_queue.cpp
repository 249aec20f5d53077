/*
 * Passes parts from one filter thread to the next through a bounded list. QueueConsumer pushes
 * whatever the upstream filter sends and QueueProvider pops it for the downstream one; both hold
 * the shared State, so they go on working after the PartQueue itself is gone. One mutex guards the
 * list and the flags, and each side sleeps on its own condition. Closing lets the receiver empty
 * the list, draining makes later sends succeed without effect, and aborting fails both sides.
 */
#include "part_queue.h"

#include <platform/boundary.h>
#include <platform/com_object.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::xps {

struct PartQueue::State {
  std::mutex mu;
  // A filter waits on one of these and is woken only when the other side
  // has moved the queue far enough: a part at a time would cost two thread
  // switches per part, which on a busy machine is most of what a filter
  // that passes pages on does.
  std::condition_variable not_empty, not_full;
  std::deque<ComPtr<IUnknown>> parts;
  size_t capacity = 8;
  size_t batch = 4;  // parts gathered or freed before the waiting side is woken
  // Set by a side before it sleeps, so that the other side skips the notify when nobody waits.
  bool popper_waits = false, pusher_waits = false;
  Flavour flavour = Flavour::Xps2005;
  bool closed = false, drained = false, aborted = false;

  void wake_all() {
    not_empty.notify_all();
    not_full.notify_all();
  }

  HRESULT push(IUnknown* part) {
    if (!part) return E_POINTER;
    std::unique_lock lk(mu);
    // Tests the state again after each wake, since a condition variable may wake without a notify.
    while (!(aborted || drained || closed || parts.size() < capacity)) {
      pusher_waits = true;
      not_full.wait(lk);
    }
    pusher_waits = false;
    if (aborted) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    // Tested before closed, so a sender whose receiver has left still sees success and can finish
    // its job.
    if (drained) return S_OK;
    if (closed) return E_UNEXPECTED;
    parts.emplace_back(part);
    // With batch 4 a sleeping receiver is left alone for the first three parts. A shorter tail
    // reaches it when close wakes it.
    if (popper_waits && parts.size() >= batch) not_empty.notify_one();
    return S_OK;
  }

  HRESULT pop(IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::unique_lock lk(mu);
    // closed ends the wait but not the delivery: parts still in the list are handed out before the
    // null part that marks the end.
    while (!(aborted || closed || !parts.empty())) {
      popper_waits = true;
      not_empty.wait(lk);
    }
    popper_waits = false;
    if (aborted) return HRESULT_FROM_WIN32(ERROR_PRINT_CANCELLED);
    if (parts.empty()) return S_OK;  // closed: the end of the job
    *out = parts.front().detach();
    parts.pop_front();
    // With capacity 8 and batch 4 a sleeping sender is woken once 4 or fewer parts are left.
    if (pusher_waits && parts.size() + batch <= capacity) not_full.notify_one();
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
    s_->wake_all();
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
  // At least 1 and never above capacity: 8 gives 4, 1 gives 1. A batch larger than capacity could
  // never gather, and both sides would sleep for good.
  state_->batch = std::max<size_t>(1, state_->capacity / 2);
  state_->flavour = flavour;
  // Both objects get the State and not the PartQueue, so no cycle of references forms.
  consumer_ = ComPtr<IXpsDocumentConsumer>(make_com<QueueConsumer>(state_));
  provider_ = ComPtr<IXpsDocumentProvider>(make_com<QueueProvider>(state_));
}

PartQueue::~PartQueue() = default;

ComPtr<IXpsDocumentConsumer> PartQueue::consumer() const { return consumer_; }
ComPtr<IXpsDocumentProvider> PartQueue::provider() const { return provider_; }

void PartQueue::close() {
  std::lock_guard lk(state_->mu);
  state_->closed = true;
  state_->wake_all();
}

void PartQueue::drain() {
  std::lock_guard lk(state_->mu);
  state_->drained = true;
  // Lets go of the parts nobody will fetch and, with drained set, frees a sender that sleeps on a
  // full list.
  state_->parts.clear();
  state_->wake_all();
}

void PartQueue::abort() {
  std::lock_guard lk(state_->mu);
  state_->aborted = true;
  state_->parts.clear();
  state_->wake_all();
}

}  // namespace platform::xps
