/*
 * Wipes memory and resizes a secret buffer, clearing the bytes dropped when it shrinks.
 */
#include <platform/secret.h>

#include <cstring>
#include <string.h>

namespace platform {

void wipe(void* data, size_t size) {
  if (data && size) explicit_bzero(data, size);
}

void SecretBytes::resize(size_t size) {
  if (size <= bytes_.size()) {
    wipe(bytes_.data() + size, bytes_.size() - size);
    bytes_.resize(size);
    return;
  }
  // A vector growing by itself would free its old block unwiped.
  std::vector<uint8_t> grown(size);
  if (!bytes_.empty()) std::memcpy(grown.data(), bytes_.data(), bytes_.size());
  clear();
  bytes_ = std::move(grown);
}

}  // namespace platform
