// A stand-in for psrender as the UI plug-in's job start calls it: every
// OutputPJL_WPFDocEvent call is journalled as "wpf FLAGS" with whether it got
// a ticket, a job record and a printer ("wpf 3 ticket record printer").
// FakePsrender_Journal(buffer, size) gives the lines joined by '\n' and the
// size needed with the NUL; FakePsrender_Reset empties it.
// FakePsrender_CallsOutsideMutex counts the calls made while no thread held
// the PrintTicket providers' named mutex (asked from another thread, since
// the mutex is the caller's own to take again).
#include <common/peers/psrender_calls.h>
#include <platform/handles.h>
#include <platform/print_oem.h>
#include <platform/sync.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mu;
int g_outside_mutex = 0;

// Whether some thread holds the providers' mutex: another thread cannot
// take it at once.
bool provider_mutex_held() {
  bool held = false;
  std::thread([&] {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"ARVELON_XPS_MUTEX");
    if (!mutex) return;
    held = WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT;
    if (!held) ReleaseMutex(mutex);
    CloseHandle(mutex);
  }).join();
  return held;
}
std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

FAKE_EXPORT void FakePsrender_Reset() {
  std::lock_guard lk(g_mu);
  journal().clear();
  g_outside_mutex = 0;
}

FAKE_EXPORT int FakePsrender_CallsOutsideMutex() {
  std::lock_guard lk(g_mu);
  return g_outside_mutex;
}

FAKE_EXPORT DWORD FakePsrender_Journal(char* buffer, DWORD size) {
  std::lock_guard lk(g_mu);
  std::string text;
  for (const auto& line : journal()) text += (text.empty() ? "" : "\n") + line;
  if (buffer && size > text.size()) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size() + 1);
}

FAKE_EXPORT HRESULT OutputPJL_WPFDocEvent(platform::xml::Document* ticket, DEVOBJ* context,
                                          DWORD flags) {
  std::string line = "wpf " + std::to_string(flags);
  if (ticket) line += " ticket";
  if (context && context->pOEMDM && context->pdevOEM) line += " record";
  if (context && context->hPrinter) line += " printer";
  const bool held = provider_mutex_held();
  {
    std::lock_guard lk(g_mu);
    journal().push_back(line);
    if (!held) ++g_outside_mutex;
  }
  return S_OK;
}

static_assert(std::is_same_v<decltype(&OutputPJL_WPFDocEvent), peers::psrender::OutputPJL_WPFDocEventFn>);
