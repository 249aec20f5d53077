// Result<T>: a value or an error (an HRESULT and a short message naming the
// component, the bad value and where). Used inside libraries; boundaries turn
// it into what their contract asks for.
#pragma once

#include <platform/error_codes.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

struct Error {
  HRESULT code = E_FAIL;
  std::string message;

  Error() = default;
  Error(HRESULT c, std::string m) : code(c), message(std::move(m)) {}
  // Errors that come from a Win32 error code.
  static Error win32(DWORD e, std::string m) { return Error{HRESULT_FROM_WIN32(e), std::move(m)}; }
  DWORD win32_code() const {
    return HRESULT_FACILITY(code) == FACILITY_WIN32 ? HRESULT_CODE(code) : static_cast<DWORD>(code);
  }
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(const T& v) : v_(v) {}
  Result(T&& v) : v_(std::move(v)) {}
  Result(Error e) : v_(std::move(e)) {}
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Error> &&
                                              !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& v) : v_(T(std::forward<U>(v))) {}

  explicit operator bool() const { return v_.index() == 0; }
  bool ok() const { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }
  T value_or(T dflt) const { return ok() ? value() : dflt; }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : err_(std::move(e)), failed_(true) {}
  explicit operator bool() const { return !failed_; }
  bool ok() const { return !failed_; }
  const Error& error() const { return err_; }

 private:
  Error err_;
  bool failed_ = false;
};

using Status = Result<void>;
