#include "dialog_hook.h"

#include "color_setting_dialog.h"

#include <cstdint>

INT_PTR DialogHook(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled) {
  if (!handled) return 0;
  // The configuration page's media-type button (template 156) joins with
  // the media-type dialogs; every other id passes through untouched.
  if (!IsColorSettingTemplate(template_id)) return 0;
  const int32_t result = ColorSettingDlg(template_id, window, message, wparam, lparam, handled);
  // The caller reads a 32-bit result: the upper half of the pointer-wide one
  // stays zero whatever the sign.
  return static_cast<INT_PTR>(static_cast<uint32_t>(result));
}
