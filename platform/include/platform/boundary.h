// Guards for export and COM method bodies: nothing throws across a boundary.
// One family, one mapping of what escapes a body:
//   CXDException      its HRESULT;
//   std::bad_alloc    E_OUTOFMEMORY (ERROR_NOT_ENOUGH_MEMORY as a Win32 error);
//   anything else     E_FAIL (ERROR_INTERNAL_ERROR).
// Pick the guard by the result type the export or method has:
//   com_guard          HRESULT;
//   win32_guard        BOOL, a handle, a pointer or a count: a failure value
//                      (FALSE, null, 0 or what is given) plus SetLastError;
//   win32_code_guard   a Win32 error code as the result (DWORD or LONG);
//   result_code_guard  the library's own codes: one for no memory, one for
//                      every other failure;
//   void_guard         no result: SetLastError only;
//   dialog_guard       a dialog or window procedure's message: not handled
//                      (0) plus SetLastError, so that the modal loop around
//                      it goes on and ends the dialog as it always does.
#pragma once

#include <platform/errors.h>

#include <new>

// The framework's one exception: an HRESULT carried from deep inside a
// computation to the COM method or export that turns it back into a result.
struct CXDException {
  HRESULT hr;
};

namespace platform {

// Call only inside a catch handler: the HRESULT of the exception in flight.
inline HRESULT current_exception_hresult() noexcept {
  try {
    throw;
  } catch (const CXDException& e) {
    return e.hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// The Win32 error an escaping exception's HRESULT stands for.
constexpr DWORD win32_error_of(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) return ERROR_NOT_ENOUGH_MEMORY;
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return static_cast<DWORD>(hr) & 0xFFFFu;
  return ERROR_INTERNAL_ERROR;
}

}  // namespace platform

template <class F>
HRESULT com_guard(F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return platform::current_exception_hresult();
  }
}

template <class F>
auto win32_guard(F&& body, decltype(body()) failure = {}) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    SetLastError(platform::win32_error_of(platform::current_exception_hresult()));
    return failure;
  }
}

template <class F>
auto win32_code_guard(F&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return static_cast<decltype(body())>(platform::win32_error_of(platform::current_exception_hresult()));
  }
}

template <class F>
auto result_code_guard(F&& body, decltype(body()) no_memory, decltype(body()) failure) noexcept
    -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return platform::current_exception_hresult() == E_OUTOFMEMORY ? no_memory : failure;
  }
}

// True when the body ran to its end.
template <class F>
bool void_guard(F&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    SetLastError(platform::win32_error_of(platform::current_exception_hresult()));
    return false;
  }
}

template <class F>
auto dialog_guard(F&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    SetLastError(platform::win32_error_of(platform::current_exception_hresult()));
    return 0;
  }
}

// Marks a function as an export of its library.
#define DRIVER_EXPORT extern "C" __attribute__((visibility("default")))
