// Bytes that hold key material or a deciphered text: wiped before their memory
// goes back, so a freed buffer never keeps a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Overwrites the bytes with zeros in a way the compiler may not drop.
void wipe(void* data, size_t size);
inline void wipe(std::span<uint8_t> bytes) { wipe(bytes.data(), bytes.size()); }

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(size_t size) : bytes_(size) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& o) noexcept : bytes_(std::move(o.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& o) noexcept {
    if (this != &o) {
      clear();
      bytes_ = std::move(o.bytes_);
    }
    return *this;
  }
  ~SecretBytes() { clear(); }

  // Shrinking wipes the bytes dropped; growing never reallocates a filled
  // buffer without wiping the old one.
  void resize(size_t size);
  void clear() {
    wipe(bytes_.data(), bytes_.size());
    bytes_.clear();
  }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::span<uint8_t> span() { return bytes_; }
  std::span<const uint8_t> span() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace platform
