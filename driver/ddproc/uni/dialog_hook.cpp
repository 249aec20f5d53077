#include "dialog_hook.h"

#include "color_setting_dialog.h"
#include "media_type_dialog.h"

#include <platform/messages.h>
#include <platform/window.h>

#include <cstdint>

namespace {

constexpr UINT kConfigurePageWithTrays = 156;
constexpr DWORD kMediaTypeClick = 1847;  // control 1847, notification 0

}  // namespace

INT_PTR DialogHook(UINT template_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* handled) {
  if (!handled) return 0;
  // The configuration page keeps its own handling of the media-type click:
  // the flag stays as it was. Every other id passes through untouched.
  if (template_id == kConfigurePageWithTrays) {
    if (message != WM_COMMAND || static_cast<DWORD>(wparam) != kMediaTypeClick) return 0;
    if (const LONG_PTR sheet = GetWindowLongPtrW(window, DWLP_USER))
      OpenMediaTypeDialog(window, reinterpret_cast<SheetHandle>(sheet));
    return 0;
  }
  if (!IsColorSettingTemplate(template_id)) return 0;
  const int32_t result = ColorSettingDlg(template_id, window, message, wparam, lparam, handled);
  // The caller reads a 32-bit result: the upper half of the pointer-wide one
  // stays zero whatever the sign.
  return static_cast<INT_PTR>(static_cast<uint32_t>(result));
}
