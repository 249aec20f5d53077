// The failure policy of the filters that add marks or sheets to a job
// (separator sheets, watermarks): a failure that says the filter or the
// pipeline is broken stops the job, any other lets the part go on without
// what the filter would have added.
#pragma once

#include <platform/types.h>

// E_NOTIMPL, E_POINTER, E_UNEXPECTED, E_HANDLE and E_OUTOFMEMORY come back
// unchanged; every other value, success included, becomes S_FALSE.
HRESULT FilterResult(HRESULT hr);
