// A window's device context of GetDC(window) held for a scope.
#pragma once

#include <platform/window.h>

// It goes back to the window it came from, which a Unique of the DC alone
// cannot know (UniqueScreenDC is the screen's).
class UniqueWindowDC {
 public:
  explicit UniqueWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~UniqueWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  UniqueWindowDC(const UniqueWindowDC&) = delete;
  UniqueWindowDC& operator=(const UniqueWindowDC&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};
