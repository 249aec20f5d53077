// Scalar and handle types of the OS interface, with fixed widths: a DWORD is
// 32 bits and a LONG is 32 bits on every build, so records keep their layout.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using QWORD = uint64_t;
using DWORDLONG = uint64_t;
using UINT = uint32_t;
using INT = int32_t;
using UINT16 = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using SSIZE_T = ptrdiff_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using FLOAT = float;
using HRESULT = int32_t;
using LCID = uint32_t;
using LANGID = uint16_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPBOOL = BOOL*;
using LPLONG = LONG*;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

// Stops the build if a width drifts. WCHAR must stay 2 bytes even where the compiler's wchar_t has
// 4, since text and record layouts count on it.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WCHAR) == 2);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Calling-convention markers keep declarations readable like the OS's; they
// mean nothing on this ABI.
#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
// C linkage leaves the exported name unmangled, so such functions can't be overloaded.
#define STDAPI extern "C" HRESULT

// Opaque handle types. Each is a distinct pointer type so that a window can
// never be passed where a module is expected.
#define PLATFORM_DECLARE_HANDLE(name) \
  struct name##__ {                   \
    int unused;                       \
  };                                  \
  using name = name##__*

using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;
// HMODULE below is an alias, so the two mix freely. Any of these handles converts to HANDLE
// (void*) implicitly, but the way back needs a cast.
PLATFORM_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
PLATFORM_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
PLATFORM_DECLARE_HANDLE(HWND);
PLATFORM_DECLARE_HANDLE(HDC);
PLATFORM_DECLARE_HANDLE(HMENU);
PLATFORM_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
PLATFORM_DECLARE_HANDLE(HRSRC);
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using FARPROC = intptr_t (*)();

// All bits set, so a plain null test doesn't catch it; Unique checks for -1 as well as null before
// it closes a handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define MAX_PATH 260

// Only the low 32 bits matter to these two: 0x12345678 splits into 0x5678 and 0x1234. The halves
// are unsigned, so a negative coordinate must be cast to SHORT (0xFFFF is then -1).
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (WORD(hi) << 8)); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  // Widened to DWORD before the shift, because a WORD promotes to signed int and a high half of
  // 0x8000 or more would run into the sign bit. The LONG is negative for such halves.
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// The step through DWORD prevents sign extension on 64-bit builds: (0, 0x8000) gives 0x80000000,
// not 0xFFFFFFFF80000000. The next two do the same.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi))); }

// Colour helpers: COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red lands in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
// By the OS's convention right and bottom lie just outside, so the width is right - left.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPSIZE = SIZE*;
struct POINTS {
  SHORT x;
  SHORT y;
};

// The halves overlay QuadPart with the low one first, which fits a little-endian machine. HighPart
// carries the sign: -1 reads as 0xFFFFFFFF and -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
// Handy for 64-bit arithmetic on a FILETIME: copy its halves rather than cast the pointer, as
// FILETIME is only 4-byte aligned.
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

// The pointer member makes this 24 bytes with padding on a 64-bit build, so take nLength from
// sizeof.
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
