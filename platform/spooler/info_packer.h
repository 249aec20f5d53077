// Lays out an information block the way the spooler hands them out: the
// fixed records first, their strings and DEVMODEs after them in the same
// buffer, with the records' pointers aimed into it. Built once, copied out
// only when the caller's buffer is large enough.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::spooler {

class InfoPacker {
 public:
  // records: bytes of the fixed part (all records together).
  explicit InfoPacker(size_t records) : bytes_(records) {}

  template <class T>
  void put(size_t at, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(bytes_.data() + at, &v, sizeof v);
  }
  // A NUL-terminated string; nullopt leaves the pointer null.
  void str(size_t at, std::optional<std::u16string_view> s) {
    if (!s) return;
    std::u16string t(*s);
    const size_t off = append(t.c_str(), (t.size() + 1) * sizeof(char16_t), alignof(char16_t));
    pointer(at, off);
  }
  // A list of strings, each with its NUL, and one NUL after the last.
  void multi_str(size_t at, std::span<const std::u16string> items) {
    std::u16string joined;
    for (const auto& i : items) {
      joined += i;
      joined += u'\0';
    }
    joined += u'\0';
    const size_t off = append(joined.data(), joined.size() * sizeof(char16_t), alignof(char16_t));
    pointer(at, off);
  }
  // A block of bytes (DEVMODEs, values); an empty one leaves the pointer null
  // unless keep_empty says the pointer must be set.
  void blob(size_t at, std::span<const std::byte> b, bool keep_empty = false) {
    if (b.empty() && !keep_empty) return;
    const size_t off = append(b.data(), b.size(), 8);
    pointer(at, off);
  }

  size_t size() const { return bytes_.size(); }

  // Copies the block to buffer, aiming its pointers there. needed gets the
  // size; a short or missing buffer is ERROR_INSUFFICIENT_BUFFER with
  // nothing written.
  bool copy_out(LPBYTE buffer, DWORD capacity, LPDWORD needed) const {
    if (bytes_.size() > 0xFFFFFFFFu) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    if (needed) *needed = static_cast<DWORD>(bytes_.size());
    if (bytes_.empty()) return true;  // nothing to hand out: no buffer needed
    if (!buffer || capacity < bytes_.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    if (reinterpret_cast<uintptr_t>(buffer) % alignof(void*) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    std::memcpy(buffer, bytes_.data(), bytes_.size());
    for (const auto& [at, off] : pointers_) {
      BYTE* p = buffer + off;
      std::memcpy(buffer + at, &p, sizeof p);
    }
    return true;
  }

 private:
  size_t append(const void* p, size_t n, size_t align) {
    size_t off = (bytes_.size() + align - 1) / align * align;
    bytes_.resize(off + n);
    if (n) std::memcpy(bytes_.data() + off, p, n);
    return off;
  }
  void pointer(size_t at, size_t off) { pointers_.emplace_back(at, off); }

  std::vector<BYTE> bytes_;
  std::vector<std::pair<size_t, size_t>> pointers_;
};

}  // namespace platform::spooler
