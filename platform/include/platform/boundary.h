// Guards for export and COM method bodies: nothing throws across a boundary.
#pragma once

#include <platform/errors.h>

#include <new>

template <class F>
HRESULT com_guard(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// For BOOL-style exports: FALSE plus SetLastError when the body throws.
template <class F>
auto win32_guard(F&& body, decltype(body()) failure = {}) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  } catch (...) {
    SetLastError(ERROR_INTERNAL_ERROR);
    return failure;
  }
}

// Marks a function as an export of its library.
#define DRIVER_EXPORT extern "C" __attribute__((visibility("default")))
