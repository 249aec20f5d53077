// Arithmetic, clocks, times and process facts of the OS interface.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// (a * b) / c with a 64-bit product, rounded half away from zero; -1 when c is
// 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD ms);
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-ns intervals since 1601-01-01 UTC.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

void GetSystemTime(LPSYSTEMTIME st);
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Environment of the process, in UTF-16.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
DWORD ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size);

// The version of the OS this platform stands in for: an NT of version 10.0.
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;  // set by the caller: sizeof(OSVERSIONINFOW)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(offsetof(OSVERSIONINFOW, szCSDVersion) == 20);
constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// FALSE with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not the
// record's size.
BOOL GetVersionExW(LPOSVERSIONINFOW info);

// Text for a debugger. There is no debugger here: the process keeps the
// latest messages (a few hundred) for whoever asks.
void OutputDebugStringW(LPCWSTR text);

namespace platform {
// Tests of the branches for older systems: GetVersionExW reports this
// version on this platform (VER_PLATFORM_WIN32_WINDOWS for the 4.x systems
// that are not NT) until major 0 restores the usual NT 10.0.
void set_reported_version(DWORD major, DWORD minor, DWORD platform_id = VER_PLATFORM_WIN32_NT);
// Tests that need reproducible clocks can pin the tick count; 0 unpins.
void set_fixed_tick_count(ULONGLONG ticks);
// Tests that wait on a device: while a hook is set, Sleep returns at once
// after handing it the wait (in ms); an empty hook restores real sleeping.
void set_sleep_hook(std::function<void(DWORD)> hook);
// The debugger messages kept so far, oldest first, and forgetting them.
std::vector<std::u16string> debug_output();
void clear_debug_output();
}  // namespace platform
