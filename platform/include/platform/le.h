// Little-endian fields at any offset, for fixed-layout records. Records are
// declared with these (alignment 1, no padding) and their size and offsets are
// asserted where they are declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
struct Le {
  static_assert(std::is_integral_v<T> || std::is_same_v<T, char16_t>);
  unsigned char b[sizeof(T)];

  T get() const {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = sizeof(T); i-- > 0;) v = static_cast<std::make_unsigned_t<T>>((v << 8) | b[i]);
    return static_cast<T>(v);
  }
  void set(T x) {
    auto v = static_cast<std::make_unsigned_t<T>>(x);
    for (auto& c : b) {
      c = static_cast<unsigned char>(v);
      if constexpr (sizeof(T) > 1) v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
  }
  operator T() const { return get(); }
  Le& operator=(T x) {
    set(x);
    return *this;
  }
};
static_assert(sizeof(Le<uint32_t>) == 4 && alignof(Le<uint32_t>) == 1);

// Reads and writes of little-endian values in raw byte buffers.
template <class T>
inline T load_le(const void* p) {
  Le<T> v;
  std::memcpy(v.b, p, sizeof(T));
  return v.get();
}
template <class T>
inline void store_le(void* p, T x) {
  Le<T> v;
  v.set(x);
  std::memcpy(p, v.b, sizeof(T));
}

// Big-endian T at any offset: the byte order of font files and other
// network-order formats.
template <class T>
struct Be {
  static_assert(std::is_integral_v<T>);
  unsigned char b[sizeof(T)];

  T get() const {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<std::make_unsigned_t<T>>((v << 8) | b[i]);
    return static_cast<T>(v);
  }
  void set(T x) {
    auto v = static_cast<std::make_unsigned_t<T>>(x);
    for (size_t i = sizeof(T); i-- > 0;) {
      b[i] = static_cast<unsigned char>(v);
      if constexpr (sizeof(T) > 1) v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
  }
  operator T() const { return get(); }
  Be& operator=(T x) {
    set(x);
    return *this;
  }
};
static_assert(sizeof(Be<uint32_t>) == 4 && alignof(Be<uint32_t>) == 1);
