// One RAII owner for every handle kind: Unique<H, Close> closes its handle once.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

template <class H, auto Close>
class Unique {
 public:
  Unique() = default;
  explicit Unique(H h) : h_(h) {}
  Unique(Unique&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  Unique& operator=(Unique o) noexcept {
    std::swap(h_, o.h_);
    return *this;
  }
  Unique(const Unique&) = delete;
  ~Unique() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != H{} && valid(h_); }
  // For out-parameters: drops the old handle and exposes the slot.
  H* put() {
    reset();
    return &h_;
  }
  H release() { return std::exchange(h_, H{}); }
  void reset(H h = H{}) {
    H old = std::exchange(h_, h);
    if (old != H{} && valid(old)) Close(old);
  }

 private:
  static bool valid(H h) {
    if constexpr (std::is_pointer_v<H>) {
      // INVALID_HANDLE_VALUE is what file opens return on failure.
      return reinterpret_cast<intptr_t>(h) != -1;
    } else {
      return true;
    }
  }
  H h_{};
};
