// A stand-in for psrender as the UI plug-in's job start calls it: every
// OutputPJL_WPFDocEvent call is journalled as "wpf FLAGS" with whether it got
// a ticket, a job record and a printer ("wpf 3 ticket record printer").
// FakePsrender_Journal(buffer, size) gives the lines joined by '\n' and the
// size needed with the NUL; FakePsrender_Reset empties it.
#include <common/peers/psrender_calls.h>
#include <platform/print_oem.h>

#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mu;
std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

FAKE_EXPORT void FakePsrender_Reset() {
  std::lock_guard lk(g_mu);
  journal().clear();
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
  {
    std::lock_guard lk(g_mu);
    journal().push_back(line);
  }
  return S_OK;
}

static_assert(std::is_same_v<decltype(&OutputPJL_WPFDocEvent), peers::psrender::OutputPJL_WPFDocEventFn>);
