/*
 * Supplies Win32 system services on POSIX: last error, ticks and sleep, time conversion,
 * environment variables, the reported version and captured debug text. The time calls meet in a
 * signed count of 100 ns units since 1601, which two helpers pack into and unpack from FILETIME,
 * while two calendar helpers turn day numbers into dates and back. Overrides for ticks, sleep and
 * version are process-wide and are read by the public calls when they run. They sit behind atomics
 * or a mutex, whereas the last error belongs to one thread.
 */
#include <platform/errors.h>
#include <platform/system.h>
#include <platform/text.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {
thread_local DWORD t_last_error = 0;
std::atomic<ULONGLONG> g_fixed_ticks{0};
std::atomic<DWORD> g_reported_version{0};  // major << 16 | minor; 0: the usual
std::atomic<DWORD> g_reported_platform{VER_PLATFORM_WIN32_NT};
std::mutex g_sleep_hook_mutex;
std::function<void(DWORD)> g_sleep_hook;

// 134774 days of 86400 seconds, times 10,000,000 units per second.
constexpr int64_t kEpochDiff100ns = 116444736000000000LL;  // 1601 -> 1970

// Counts days from 1970-01-01 in the Gregorian calendar. Years start in March here, so the leap
// day is the last day of a year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
// 135080; 4 * 146097 + 135080 - 719468 is 0.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * k + 2) / 5 is the number of days before month k, counted from March as 0: 31 for April,
  // 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of days_from_civil. SystemTimeToFileTime relies on the two agreeing to detect dates that
// do not exist.
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days so that a plain division by 365 gives the year. The last day of an
  // era, 146096, becomes 145999 and yields year 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the previous March-based year.
  y += m <= 2;
}

// A value with the top bit set comes out negative, which FileTimeToSystemTime rejects.
int64_t filetime_value(const FILETIME* ft) {
  return static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
}
void set_filetime(LPFILETIME ft, int64_t v) {
  ft->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
}
}  // namespace

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD e) { t_last_error = e; }

// Multiplies in 64 bits and rounds halves away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives
// -3. A zero divisor or a result outside the range gives -1, which can also be a genuine result.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t num = static_cast<int64_t>(a) * b;
  int64_t den = c;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const int64_t half = den / 2;
  const int64_t r = num >= 0 ? (num + half) / den : (num - half) / den;
  if (r > 2147483647LL || r < -2147483647LL) return -1;
  return static_cast<int>(r);
}

ULONGLONG GetTickCount64() {
  // A fixed count of 0 means that the real clock is used.
  if (ULONGLONG t = g_fixed_ticks.load()) return t;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}
// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
void Sleep(DWORD ms) {
  std::function<void(DWORD)> hook;
  {
    std::lock_guard lock(g_sleep_hook_mutex);
    // Copied so that the hook runs without the lock; a hook that calls Sleep or set_sleep_hook
    // would otherwise deadlock.
    hook = g_sleep_hook;
  }
  if (hook) return hook(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (!ft) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  set_filetime(ft, static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + kEpochDiff100ns);
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t v = filetime_value(ft);
  if (v < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t unix100 = v - kEpochDiff100ns;
  int64_t secs = unix100 / 10000000;
  int64_t rem = unix100 % 10000000;
  // Division truncates toward zero, so times before 1970 need a step down here and again for the
  // days. One unit before 1970 gives rem 9999999 and secs -1, then sod 86399 and days -1:
  // 1969-12-31 23:59:59.999.
  if (rem < 0) {
    rem += 10000000;
    --secs;
  }
  int64_t days = secs / 86400;
  int64_t sod = secs % 86400;
  if (sod < 0) {
    sod += 86400;
    --days;
  }
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // Adding 11 keeps the sum positive for days before 1970. Day 0 gives 4, Thursday; day -134774,
  // 1601-01-01, gives (-3 + 11) % 7 = 1, Monday.
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st->wHour = static_cast<WORD>(sod / 3600);
  st->wMinute = static_cast<WORD>((sod / 60) % 60);
  st->wSecond = static_cast<WORD>(sod % 60);
  st->wMilliseconds = static_cast<WORD>(rem / 10000);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  // The upper year keeps the result within a signed 64-bit count. wDayOfWeek is not examined.
  if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 ||
      st->wYear < 1601 || st->wYear > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay);
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  // An impossible day spills into the next month on the way back: 31 April returns as 1 May, and 1
  // differs from 31.
  if (d != st->wDay) {  // 31 April and the like
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
  set_filetime(ft, secs * 10000000 + st->wMilliseconds * 10000LL + kEpochDiff100ns);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
  if (!ft || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t v = filetime_value(ft);
  time_t t = static_cast<time_t>((v - kEpochDiff100ns) / 10000000);
  tm lt{};
  localtime_r(&t, &lt);
  // tm_gmtoff is the offset in seconds east of UTC at that moment, daylight saving included.
  // Adding it to v keeps the fraction of a second.
  set_filetime(local, v + static_cast<int64_t>(lt.tm_gmtoff) * 10000000);
  return TRUE;
}

// Compares unsigned, so values with the top bit set sort last. Both pointers must be non-null.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const uint64_t x = static_cast<uint64_t>(filetime_value(a)), y = static_cast<uint64_t>(filetime_value(b));
  return x < y ? -1 : (x > y ? 1 : 0);
}

void GetSystemTime(LPSYSTEMTIME st) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToSystemTime(&ft, st);
}
void GetLocalTime(LPSYSTEMTIME st) {
  FILETIME ft, lft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToLocalFileTime(&ft, &lft);
  FileTimeToSystemTime(&lft, st);
}

namespace {
// size counts characters, not bytes. For "abc", size 3 returns 4 and writes nothing; size 4 copies
// the text and returns 3.
DWORD copy_out(const std::u16string& v, LPWSTR buffer, DWORD size) {
  // Returns the length without the NUL when it fits, else the size needed with it.
  if (!buffer || size <= v.size()) return static_cast<DWORD>(v.size() + 1);
  std::copy(v.begin(), v.end(), buffer);
  buffer[v.size()] = 0;
  return static_cast<DWORD>(v.size());
}
}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* v = std::getenv(platform::to_utf8(name).c_str());
  if (!v) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return copy_out(platform::to_utf16(v), buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string n = platform::to_utf8(name);
  // A null value removes the variable, while an empty string keeps it with an empty value.
  int rc = value ? setenv(n.c_str(), platform::to_utf8(value).c_str(), 1) : unsetenv(n.c_str());
  if (rc != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size) {
  if (!src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string in(src), out;
  for (size_t i = 0; i < in.size();) {
    if (in[i] == u'%') {
      size_t e = in.find(u'%', i + 1);
      if (e != std::u16string::npos && e > i + 1) {
        const char* v = std::getenv(platform::to_utf8(in.substr(i + 1, e - i - 1)).c_str());
        if (v) {
          out += platform::to_utf16(v);
          i = e + 1;
          continue;
        }
      }
    }
    // An unknown name is copied as it stands, one character at a time, so its closing '%' can
    // still open the next name: with no variable "no", "%no%HOME%" becomes "%no" followed by the
    // value of HOME.
    out.push_back(in[i++]);
  }
  // This call counts the NUL in its result.
  const DWORD need = static_cast<DWORD>(out.size() + 1);
  // A buffer that is too small is left untouched; the caller sees this from a result larger than
  // size.
  if (dst && size >= need) {
    std::copy(out.begin(), out.end(), dst);
    dst[out.size()] = 0;
  }
  return need;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Read once so that the fields below agree on whether a version is set. Version 6.1 is held as
  // 0x00060001.
  const DWORD pinned = g_reported_version.load();
  info->dwMajorVersion = pinned ? pinned >> 16 : 10;
  info->dwMinorVersion = pinned ? pinned & 0xFFFF : 0;
  info->dwBuildNumber = pinned ? 0 : 19045;
  info->dwPlatformId = pinned ? g_reported_platform.load() : VER_PLATFORM_WIN32_NT;
  std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), u'\0');
  return TRUE;
}

namespace platform {
void set_reported_version(DWORD major, DWORD minor, DWORD platform_id) {
  // The platform is stored first because GetVersionExW reads the version first: a reader that sees
  // the new version then also sees its platform, or a later one.
  g_reported_platform.store(major ? platform_id : VER_PLATFORM_WIN32_NT);
  g_reported_version.store(major ? (major << 16) | (minor & 0xFFFF) : 0);
}
void set_fixed_tick_count(ULONGLONG ticks) { g_fixed_ticks.store(ticks); }
void set_sleep_hook(std::function<void(DWORD)> hook) {
  std::lock_guard lock(g_sleep_hook_mutex);
  g_sleep_hook = std::move(hook);
}
}  // namespace platform

namespace {
// Bounded so that a chatty library cannot grow the process without end.
constexpr size_t kDebugMessagesKept = 256;
std::mutex g_debug_mu;
std::deque<std::u16string> g_debug_messages;
}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  std::lock_guard lk(g_debug_mu);
  g_debug_messages.emplace_back(text);
  if (g_debug_messages.size() > kDebugMessagesKept) g_debug_messages.pop_front();
}

namespace platform {

// Returns a copy, oldest message first, so the caller can walk it while other threads go on
// writing.
std::vector<std::u16string> debug_output() {
  std::lock_guard lk(g_debug_mu);
  return {g_debug_messages.begin(), g_debug_messages.end()};
}

void clear_debug_output() {
  std::lock_guard lk(g_debug_mu);
  g_debug_messages.clear();
}

}  // namespace platform
