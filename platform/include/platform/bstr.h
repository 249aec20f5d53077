// BSTR: length-prefixed UTF-16. The 32-bit byte length sits just before the
// characters and a NUL follows them, so a BSTR passes as a plain wide string
// while embedded NULs and the length survive. A null BSTR is the empty text.
#pragma once

#include <platform/com.h>

#include <string>
#include <string_view>
#include <utility>

using BSTR = OLECHAR*;

// Null when s is null or memory runs out.
BSTR SysAllocString(const OLECHAR* s);
// len characters of s, or len zeroed characters when s is null.
BSTR SysAllocStringLen(const OLECHAR* s, UINT len);
// bytes bytes of s (an odd count allowed), NUL-terminated.
BSTR SysAllocStringByteLen(LPCSTR s, UINT bytes);
// Replace *target with a copy; FALSE (and *target kept) when memory runs out.
INT SysReAllocString(BSTR* target, const OLECHAR* s);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* s, UINT len);
void SysFreeString(BSTR s);
UINT SysStringLen(BSTR s);
UINT SysStringByteLen(BSTR s);

// RAII owner of one BSTR.
class Bstr {
 public:
  Bstr() = default;
  // Throws std::bad_alloc when the copy cannot be made.
  explicit Bstr(std::u16string_view text);
  static Bstr adopt(BSTR s) {
    Bstr b;
    b.s_ = s;
    return b;
  }
  Bstr(const Bstr& o) : Bstr(o.view()) {}
  Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Bstr& operator=(Bstr o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~Bstr() { SysFreeString(s_); }

  BSTR get() const { return s_; }
  BSTR* put() {
    reset();
    return &s_;
  }
  BSTR release() { return std::exchange(s_, nullptr); }
  void reset() { SysFreeString(std::exchange(s_, nullptr)); }
  UINT length() const { return SysStringLen(s_); }
  std::u16string_view view() const {
    return s_ ? std::u16string_view(s_, SysStringLen(s_)) : std::u16string_view();
  }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  BSTR s_ = nullptr;
};
