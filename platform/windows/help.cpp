/*
 * Records calls to the two Windows help functions instead of opening a viewer. HtmlHelpW and
 * WinHelpW each build a HelpCall and append it to one process-wide list. A mutex guards that list;
 * help_calls copies it out and clear_help_calls empties it.
 */
#include <platform/boundary.h>
#include <platform/help.h>

#include <mutex>

namespace {

struct HelpState {
  std::mutex mu;
  std::vector<platform::HelpCall> calls;
};
HelpState& state() {
  // Never deleted, so calls made during static destruction still find it.
  static auto* s = new HelpState;
  return *s;
}

// A table longer than this is no table a dialog hands over.
constexpr size_t kMaxPairs = 256;

void record(platform::HelpCall call) {
  std::lock_guard lk(state().mu);
  state().calls.push_back(std::move(call));
}

}  // namespace

namespace platform {

std::vector<HelpCall> help_calls() {
  std::lock_guard lk(state().mu);
  return state().calls;
}

void clear_help_calls() {
  std::lock_guard lk(state().mu);
  state().calls.clear();
}

}  // namespace platform

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  return win32_guard([&]() -> HWND {
    platform::HelpCall call{platform::HelpCall::Viewer::Html, caller, file ? file : u"", command, data, {}};
    const bool named = file && *file;
    record(std::move(call));
    // The viewer's window is never made; callers only test for null.
    return named ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4850)) : nullptr;
  });
}

BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data) {
  return win32_guard([&]() -> BOOL {
    platform::HelpCall call{platform::HelpCall::Viewer::Win, window, file ? file : u"", command, data, {}};
    if ((command == HELP_WM_HELP || command == HELP_CONTEXTMENU) && data) {
      // The table is id pairs ended by a pair of zeros: {10, 100, 0, 0} yields the one entry (10,
      // 100).
      const auto* pairs = reinterpret_cast<const DWORD*>(data);
      for (size_t n = 0; n < kMaxPairs && (pairs[2 * n] || pairs[2 * n + 1]); ++n)
        call.ids.emplace_back(pairs[2 * n], pairs[2 * n + 1]);
    }
    // HELP_QUIT needs no file name to succeed.
    const bool ok = command == HELP_QUIT || (file && *file);
    record(std::move(call));
    return ok ? TRUE : FALSE;
  });
}
