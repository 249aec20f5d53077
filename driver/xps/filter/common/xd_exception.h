// The framework's one exception: an HRESULT carried from deep inside a
// computation to the COM method or export that turns it back into a result.
#pragma once

#include <platform/errors.h>
#include <platform/result.h>

#include <new>

struct CXDException {
  HRESULT hr;
};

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

// Runs a COM method or export body. CXDException gives its HRESULT; anything
// else that escapes our code (std::bad_alloc from a container) is still kept
// from crossing the boundary.
template <class F>
HRESULT xd_guard(F&& body) noexcept {
  try {
    return body();
  } catch (const CXDException& e) {
    return e.hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
