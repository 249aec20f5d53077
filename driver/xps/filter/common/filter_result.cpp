/*
 * Turns E_FAIL, for example, into S_FALSE, which FAILED does not catch.
 */
#include "filter_result.h"

#include <platform/errors.h>

HRESULT FilterResult(HRESULT hr) {
  switch (hr) {
    case E_NOTIMPL:
    case E_POINTER:
    case E_UNEXPECTED:
    case E_HANDLE:
    case E_OUTOFMEMORY:
      return hr;
    default:
      return S_FALSE;
  }
}
