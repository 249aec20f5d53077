// printf-style formatting on UTF-16 and UTF-8 text, always in the C locale.
//
// Arguments are typed, so every conversion is checked against the argument it
// consumes: a format that asks for more arguments than given, or for a string
// where a number was passed, is an error rather than undefined behaviour. This
// is what makes it safe to use texts from the model data as formats.
//
// Conversions: d i u x X o c C s S f F e E g G p %, with flags "-+ 0#", width,
// precision and the sizes h, l (32 bits, as on the original OS), ll and I64.
// In UTF-16 formats %s takes a wide string and %S a narrow one; in UTF-8
// formats the other way round; %ws/%ls are always wide and %hs always narrow.
// Narrow strings are UTF-8. A string of the other width is converted.
#pragma once

#include <platform/result.h>
#include <platform/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Double, Str8, Str16, Pointer };

  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> &&
                                          !std::is_same_v<T, char>,
                                      int> = 0>
  FormatArg(T v) : kind_(Kind::Signed), i_(v) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                          !std::is_same_v<T, bool>,
                                      int> = 0>
  FormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
  FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
  FormatArg(char v) : kind_(Kind::Signed), i_(static_cast<unsigned char>(v)) {}
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(float v) : kind_(Kind::Double), d_(v) {}
  FormatArg(const char* s) : kind_(Kind::Str8), s8_(s ? std::string_view(s) : std::string_view("(null)")) {}
  FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
  FormatArg(std::string_view s) : kind_(Kind::Str8), s8_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::Str8), s8_(s) {}
  FormatArg(const char16_t* s);
  FormatArg(char16_t* s) : FormatArg(static_cast<const char16_t*>(s)) {}
  FormatArg(std::u16string_view s) : kind_(Kind::Str16), s16_(s) {}
  FormatArg(const std::u16string& s) : kind_(Kind::Str16), s16_(s) {}
  FormatArg(const void* p) : kind_(Kind::Pointer), u_(reinterpret_cast<uintptr_t>(p)) {}
  FormatArg(void* p) : FormatArg(static_cast<const void*>(p)) {}

  Kind kind() const { return kind_; }
  int64_t as_signed() const { return kind_ == Kind::Signed ? i_ : static_cast<int64_t>(u_); }
  uint64_t as_unsigned() const { return kind_ == Kind::Signed ? static_cast<uint64_t>(i_) : u_; }
  double as_double() const { return d_; }
  std::string_view str8() const { return s8_; }
  std::u16string_view str16() const { return s16_; }

 private:
  Kind kind_;
  union {
    int64_t i_;
    uint64_t u_ = 0;
    double d_;
  };
  std::string_view s8_;
  std::u16string_view s16_;
};

Result<std::u16string> vformat(std::u16string_view fmt, std::span<const FormatArg> args);
Result<std::string> vformat(std::string_view fmt, std::span<const FormatArg> args);

template <class... A>
Result<std::u16string> format(std::u16string_view fmt, const A&... a) {
  const FormatArg args[] = {FormatArg(a)..., FormatArg(0)};
  return vformat(fmt, std::span<const FormatArg>(args, sizeof...(A)));
}
template <class... A>
Result<std::string> format(std::string_view fmt, const A&... a) {
  const FormatArg args[] = {FormatArg(a)..., FormatArg(0)};
  return vformat(fmt, std::span<const FormatArg>(args, sizeof...(A)));
}

// For formats written in our own code, where a mismatch is a programming
// error: the formatted text, or the empty string if the format is bad.
template <class... A>
std::u16string formatw(std::u16string_view fmt, const A&... a) {
  auto r = format(fmt, a...);
  return r ? std::move(*r) : std::u16string();
}
template <class... A>
std::string format8(std::string_view fmt, const A&... a) {
  auto r = format(fmt, a...);
  return r ? std::move(*r) : std::string();
}

// Bounded copy used by the StringCch* calls: at most cch - 1 units and a NUL.
HRESULT copy_bounded(char16_t* dst, size_t cch, const Result<std::u16string>& text);
HRESULT copy_bounded(char* dst, size_t cch, const Result<std::string>& text);

}  // namespace platform

// Bounded formatting into a fixed buffer of cch units: S_OK, or
// STRSAFE_E_INSUFFICIENT_BUFFER with the text cut and terminated, or
// STRSAFE_E_INVALID_PARAMETER (empty output) for a bad format.
template <class... A>
HRESULT StringCchPrintfW(WCHAR* dst, size_t cch, std::u16string_view fmt, const A&... a) {
  return platform::copy_bounded(dst, cch, platform::format(fmt, a...));
}
template <class... A>
HRESULT StringCchPrintfA(char* dst, size_t cch, std::string_view fmt, const A&... a) {
  return platform::copy_bounded(dst, cch, platform::format(fmt, a...));
}
HRESULT StringCchCopyW(WCHAR* dst, size_t cch, LPCWSTR src);
HRESULT StringCchCopyA(char* dst, size_t cch, LPCSTR src);
HRESULT StringCchCatW(WCHAR* dst, size_t cch, LPCWSTR src);
HRESULT StringCchCatA(char* dst, size_t cch, LPCSTR src);
HRESULT StringCchLengthW(LPCWSTR s, size_t max, size_t* len);
