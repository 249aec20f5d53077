// Bytes that hold key material or a deciphered text: wiped before their memory
// goes back, so a freed buffer never keeps a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// Overwrites the bytes with zeros in a way the compiler may not drop.
void wipe(void* data, size_t size);
inline void wipe(std::span<uint8_t> bytes) { wipe(bytes.data(), bytes.size()); }

template <class T>
struct IsBasicString : std::false_type {};
template <class C, class Tr, class A>
struct IsBasicString<std::basic_string<C, Tr, A>> : std::true_type {};

// A kind of holder that says itself how its secrets are wiped: a function
// wipe_contents(T&) beside it (a list of registry values, whose bytes lie in
// buffers of their own).
template <class T>
concept WipesItsContents = requires(T& value) { wipe_contents(value); };

// A secret held for one scope: its bytes are wiped when the scope is left,
// by return or by exception, so no path forgets the wipe a line at the end of
// a function would make. T is a record, an array or another trivially copyable
// type (every byte of it wiped), a std::basic_string (its whole capacity
// wiped, the text and whatever a longer earlier text left behind it), or a
// kind that wipes its contents itself. A string that grows moves its text and
// leaves the old buffer unwiped: reserve what it will hold before the secret
// goes in. Neither copied nor moved: a copy would be a second secret to wipe.
template <class T>
class Wiped {
  static_assert(std::is_trivially_copyable_v<T> || IsBasicString<T>::value || WipesItsContents<T>,
                "Wiped holds plain bytes, a string or a kind that wipes its contents");

 public:
  Wiped() : value_{} {}
  explicit Wiped(const T& value)
    requires IsBasicString<T>::value
      : value_(value) {}
  explicit Wiped(const T& value)
    requires(std::is_trivially_copyable_v<T> && !IsBasicString<T>::value)
      : value_{} {
    std::memcpy(std::addressof(value_), std::addressof(value), sizeof(T));
  }
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() { wipe(); }

  T& get() { return value_; }
  const T& get() const { return value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return std::addressof(value_); }
  const T* operator->() const { return std::addressof(value_); }

  // Wipes now and keeps the holder for the next secret: every byte becomes
  // zero, a string keeps its size (all NULs) and its capacity.
  void wipe() {
    if constexpr (WipesItsContents<T>) {
      wipe_contents(value_);
    } else if constexpr (IsBasicString<T>::value) {
      const size_t size = value_.size();
      value_.resize(value_.capacity());  // never reallocates: the tail becomes visible
      platform::wipe(value_.data(), value_.size() * sizeof(typename T::value_type));
      value_.resize(size);
    } else {
      platform::wipe(std::addressof(value_), sizeof(T));
    }
  }

 private:
  T value_;
};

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
