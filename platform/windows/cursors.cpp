// Cursors: the system's are handles that name themselves; the one shown is a
// value of the process, as there is one pointer.
#include "window_system.h"

#include <atomic>

namespace {

// System cursor handles live in a range no allocation uses.
constexpr ULONG_PTR kSystemCursorBase = 0xC0000000u;

std::atomic<HCURSOR>& current_cursor() {
  static std::atomic<HCURSOR> c{nullptr};
  return c;
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  if (!module) {
    if (!IS_INTRESOURCE(name) || resource_id_of(name) < 32512) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return reinterpret_cast<HCURSOR>(kSystemCursorBase + resource_id_of(name));
  }
  const auto drawing = platform::window_drawing();
  HANDLE h = drawing.load_image ? drawing.load_image(module, name, IMAGE_CURSOR) : nullptr;
  if (!h) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return static_cast<HCURSOR>(h);
}

HCURSOR SetCursor(HCURSOR cursor) { return current_cursor().exchange(cursor); }
HCURSOR GetCursor() { return current_cursor().load(); }
