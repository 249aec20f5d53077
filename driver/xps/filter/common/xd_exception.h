// The framework's one exception (CXDException, declared with the boundary
// guards that map it) and the helpers that raise it.
#pragma once

#include <platform/boundary.h>
#include <platform/errors.h>
#include <platform/result.h>

#include <utility>

[[noreturn]] inline void throw_xd(HRESULT hr) {
  throw CXDException{hr};
}

// The HRESULT of a platform result: S_OK, or the code of its error.
template <class T>
HRESULT code_of(const Result<T>& result) {
  return result ? S_OK : result.error().code;
}

// The HRESULT of the thread's last error after a failed call; E_FAIL when
// the call left no error, so that a failure never reads as success.
inline HRESULT last_error_hresult() {
  const DWORD e = GetLastError();
  return e == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(e);
}

// The framework's name for com_guard: CXDException gives its HRESULT,
// anything else that escapes our code is still kept from crossing the
// boundary.
template <class F>
HRESULT xd_guard(F&& body) noexcept {
  return com_guard(std::forward<F>(body));
}
