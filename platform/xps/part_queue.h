// The bounded queue between two filters: the upstream filter's consumer and
// the downstream filter's provider over one list of parts.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>
#include <platform/xps_package.h>

#include <memory>

namespace platform::xps {

class PartQueue {
 public:
  PartQueue(size_t capacity, Flavour flavour);
  ~PartQueue();
  ComPtr<IXpsDocumentConsumer> consumer() const;
  ComPtr<IXpsDocumentProvider> provider() const;
  // The sender is done: the receiver gets the parts left, then the end.
  void close();
  // The receiver is done: later parts are dropped.
  void drain();
  // Cancel: both sides fail from now on.
  void abort();

  struct State;

 private:
  std::shared_ptr<State> state_;
  ComPtr<IXpsDocumentConsumer> consumer_;
  ComPtr<IXpsDocumentProvider> provider_;
};

}  // namespace platform::xps
