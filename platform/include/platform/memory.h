// The allocation families of the OS interface. Blocks of one family are freed
// by the same family; a moveable block keeps its handle when it grows.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_RELEASE = 0x00008000;
constexpr DWORD PAGE_READWRITE = 0x04;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID p);

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
SIZE_T LocalSize(HLOCAL mem);

LPVOID CoTaskMemAlloc(SIZE_T bytes);
LPVOID CoTaskMemRealloc(LPVOID p, SIZE_T bytes);
void CoTaskMemFree(LPVOID p);

HANDLE GetProcessHeap();
// A private heap: HeapDestroy frees every block still allocated from it.
HANDLE HeapCreate(DWORD options, SIZE_T initial, SIZE_T most);
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID p);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID p);

// Blocks of whole pages, zero when handed out. A released block of up to a
// megabyte stays mapped and is cleared and handed out again for a request of
// its size, so a library that makes the same tables on every load does not
// pay for fresh pages each time. Only new
// read-write blocks (no address, MEM_COMMIT, PAGE_READWRITE) and their
// release (size 0, MEM_RELEASE) are supported; anything else fails with
// ERROR_INVALID_PARAMETER, an address VirtualAlloc did not give with
// ERROR_INVALID_ADDRESS.
LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocation, DWORD protection);
BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD free_type);

// memset that the compiler may not drop: for buffers that held secrets.
void SecureZeroMemory(void* p, SIZE_T bytes);

namespace platform {

// Makes every page of [p, p + bytes) present and the process's own, without
// changing a byte, in one request rather than one fault per page: for a
// library's static tables that its start-up rewrites on every load. The
// memory must be writable.
void prepare_pages_for_writing(void* p, size_t bytes);

}  // namespace platform
