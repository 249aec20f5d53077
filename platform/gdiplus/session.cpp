// Session bookkeeping only: the drawing and measuring parts of GDI+ check
// that a session is open, nothing more is started here.
#include <platform/gdiplus.h>

#include <atomic>
#include <mutex>
#include <set>

namespace {

struct Sessions {
  std::mutex lock;
  std::set<ULONG_PTR> open;
  ULONG_PTR next = 1;
};

Sessions& sessions() {
  static Sessions s;
  return s;
}

std::atomic<int32_t> g_forced_failure{Gdiplus::Ok};

}  // namespace

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (const auto forced = static_cast<Status>(g_forced_failure.load()); forced != Ok) return forced;
  if (output) {
    // The background thread is not a thread here, so the hooks have no
    // work; they exist because a caller that suppressed it must call them.
    output->NotificationHook = [](ULONG_PTR* t) -> Status {
      if (!t) return InvalidParameter;
      *t = 0;
      return Ok;
    };
    output->NotificationUnhook = [](ULONG_PTR) {};
  }
  Sessions& s = sessions();
  std::lock_guard guard(s.lock);
  const ULONG_PTR t = s.next++;
  s.open.insert(t);
  *token = t;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
  if (token == 0) return;
  Sessions& s = sessions();
  std::lock_guard guard(s.lock);
  s.open.erase(token);
}

}  // namespace Gdiplus

namespace platform {

int gdiplus_session_count() {
  Sessions& s = sessions();
  std::lock_guard guard(s.lock);
  return static_cast<int>(s.open.size());
}

void set_gdiplus_startup_failure(Gdiplus::Status status) { g_forced_failure.store(status); }

}  // namespace platform
