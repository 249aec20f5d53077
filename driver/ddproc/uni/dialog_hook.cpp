#include "dialog_hook.h"

#include "color_setting_dialog.h"

#include <cstdint>

namespace {

struct Route {
  UINT template_id;
  DialogHandlerSet handlers;
};

// The other colour-setting templates and the configuration page's
// media-type button join as their handler sets are built; every other id
// passes through untouched.
constexpr Route kRoutes[] = {
    {2505, &ColorSettingDlg2505},
};

}  // namespace

DialogHandlerSet FindDialogHandlerSet(UINT template_id) {
  for (const Route& route : kRoutes)
    if (route.handlers && route.template_id == template_id) return route.handlers;
  return nullptr;
}

INT_PTR DialogHook(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled) {
  DialogHandlerSet handlers = FindDialogHandlerSet(template_id);
  if (!handlers || !handled) return 0;
  // The caller reads a 32-bit result: the upper half of the pointer-wide one
  // stays zero whatever the sign.
  const int32_t result = handlers(window, message, wparam, lparam, handled);
  return static_cast<INT_PTR>(static_cast<uint32_t>(result));
}
