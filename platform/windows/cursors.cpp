// The cursor shown: a value of the process, as there is one pointer.
#include "window_system.h"

#include <atomic>

namespace {

std::atomic<HCURSOR>& current_cursor() {
  static std::atomic<HCURSOR> c{nullptr};
  return c;
}

}  // namespace

HCURSOR SetCursor(HCURSOR cursor) { return current_cursor().exchange(cursor); }
HCURSOR GetCursor() { return current_cursor().load(); }
