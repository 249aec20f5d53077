// Mutexes, named or not. A named mutex is one object for every process that
// opens the name: a lock file under the platform root, held with an advisory
// lock, so a holder that dies frees it. A name without "Global\" lives in the
// acting user's namespace (a folder of that user's profile), so another user
// can neither block nor take it; "Local\" names the same namespace
// explicitly, "Global\" one folder shared by every user of the root.
// Ownership is per thread and recursive, as the OS's.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// A handle for CloseHandle, or null with the last error (ERROR_INVALID_NAME
// for a name that cannot name a lock file). initial_owner takes the mutex at
// once, waiting as long as it takes.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name);
// WAIT_OBJECT_0 when the calling thread owns the mutex (again), WAIT_TIMEOUT
// when timeout_ms passed first, WAIT_FAILED for a handle that is no mutex.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE handle);
