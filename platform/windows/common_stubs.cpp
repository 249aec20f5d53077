/*
 * Gives five of the common control classes a working window by name: each class function returns a
 * ControlClass whose factory makes a Stub, and that object passes every message on to
 * default_proc, so creating such a window succeeds.
 */
#include "common_internal.h"
#include <platform/common_controls.h>
namespace platform::win {
namespace {
class Stub final : public Control {
 public:
  using Control::Control;
  LRESULT on_message(UINT msg, WPARAM w, LPARAM l) override { return default_proc(msg, w, l); }
};
ControlClass stub(const WCHAR* name) {
  ControlClass c;
  c.name = name;
  c.create = [](HWND h, const CREATESTRUCTW&) { return std::make_unique<Stub>(h); };
  return c;
}
}  // namespace
ControlClass up_down_class() { return stub(UPDOWN_CLASSW); }
ControlClass trackbar_class() { return stub(TRACKBAR_CLASSW); }
ControlClass tooltip_class() { return stub(TOOLTIPS_CLASSW); }
ControlClass list_view_class() { return stub(WC_LISTVIEWW); }
ControlClass header_class() { return stub(WC_HEADERW); }
}  // namespace platform::win
