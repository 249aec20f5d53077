// The settings dialogs the document pages open, by template id. Rows whose
// dialog is built by a later piece of work stay empty until then.
#include "page_spine.h"

#include "bind_shift_dialog.h"
#include "copy_protect_edit_dialog.h"
#include "copy_protect_simple_dialog.h"
#include "credential_setting_dialogs.h"
#include "date_time_page_dialog.h"
#include "device_overlay_dialogs.h"
#include "header_footer_dialog.h"
#include "icm_dialog.h"
#include "image_shift_dialog.h"
#include "media_type_dialogs.h"
#include "modal_dialogs.h"
#include "mono_adjust_dialog.h"
#include "numbering_dialog.h"
#include "nup_style_dialog.h"
#include "overlay_form_manager.h"
#include "overlay_info_dialog.h"
#include "perfect_binding_dialog.h"
#include "print_position_dialog.h"
#include "resource_libraries.h"
#include "tab_image_shift_dialog.h"
#include "user_auth_dialog.h"
#include "user_paper_dialog.h"
#include "user_setting_dialog.h"
#include "version_info_dialog.h"
#include "watermark_dialog.h"

#include <platform/dialog.h>
#include <platform/system.h>
#include <platform/utf8.h>

#include <string>

namespace {

constexpr PageDialogRow kDialogs[] = {
    // User settings and authentication (Basic page).
    {131, UserSettingDlgProc},
    {2171, UserAuthDlgProc},
    // Paper and layout dialogs.
    {151, UserPaperDlgProc},
    {117, BindShiftDlgProc},
    {135, ImgShiftDlgProc},
    {2308, PerfectBindingDlgProc},
    {2322, TabImageShiftDlgProc},
    {116, NupStyleDlgProc},
    {130, MediaTypeDlgProc},
    {134, BookletStyleDlgProc},
    {163, PrintPositionDlgProc},
    {164, MediaTypeAutoDlgProc},
    // Colour dialogs.
    {129, IcmDlgProc},
    {197, MonoAdjustDlgProc},
    // Stamp/Composition dialogs: watermark, date and numbering, overlays,
    // header and footer, copy protection, overlay information.
    {111, WatermarkDlgProc},
    {191, DateTimePageEditDlgProc},
    {2055, DateTimePageEditDlgProc},
    {193, NumberingDlgProc},
    {3108, DevOvlInfoDlgProc},
    {3141, DevOvlFileDlgProc},
    {127, OvlMgrDlgProc},
    {194, OvlMgrDlgProc},
    {185, HeaderFooterDlgProc},
    {198, CopyProtectSimpleDlgProc},
    {2124, CopyProtectEditDlgProc},
    {119, OverlayInfoDlgProc},
    {195, OverlayInfoDlgProc},
    // Other page.
    {186, VersionInfoDlgProc},
    // Initialize page.
    {158, UserAuthSettingDlgProc},
    {160, AcctTrackSettingDlgProc},
    {159, EmailSettingDlgProc},
};

}  // namespace

std::span<const PageDialogRow> page_dialog_table() { return kDialogs; }

INT_PTR OpenPageDialog(HWND page, int template_id) {
  for (const PageDialogRow& row : kDialogs) {
    if (row.nTemplateId != template_id) continue;
    if (!row.pfnProc) {
      // Say which dialog was asked for, so a missing one is found by its id.
      const std::u16string note = u"page dialog " + platform::to_utf16(std::to_string(template_id)) + u" not built";
      OutputDebugStringW(note.c_str());
      return IDCANCEL;
    }
    return ui_dialogs::MyDialogBox(dialogres_module(), page, template_id, row.pfnProc,
                       reinterpret_cast<LPARAM>(page_sheet(page)));
  }
  return IDCANCEL;
}

INT_PTR Page_RunSettingsDialog(HWND page, int template_id) {
  const INT_PTR result = OpenPageDialog(page, template_id);
  if (result == IDOK) Page_MarkChanged(page, true);
  return result;
}
