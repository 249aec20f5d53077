// uiproc's entry point and every export, each a thin guarded wrapper of work
// that lives in its static library (the tests link that library to reach the
// tables directly). FindOEMDevPtr, the shared settings code's export, is the
// one defined elsewhere (common/oemdev_find.cpp).
#include "balloons.h"
#include "constraint_engine.h"
#include "device_auth_queries.h"
#include "device_login_client.h"
#include "dialog_texts.h"
#include "dl_manager.h"
#include "devmode_procs.h"
#include "disp_string_single.h"
#include "edit_rules.h"
#include "easyset_presets.h"
#include "form_file_dialog.h"
#include "hint_panel.h"
#include "message_tables.h"
#include "modal_dialogs.h"
#include "basic_page.h"
#include "device_option_page.h"
#include "printer_settings_page.h"
#include "initialize_page.h"
#include "other_page.h"
#include "quality_pages.h"
#include "cover_page.h"
#include "finishing_page.h"
#include "stamp_page.h"
#include "layout_page.h"
#include "module_startup.h"
#include "personal_info_import.h"
#include "resource_libraries.h"
#include "setting_entry_points.h"
#include "tooltips.h"
#include "uiproc_tables.h"
#include "version_pages.h"
#include "user_auth_dialog.h"
#include "ms_auth_dialog.h"
#include "watermark_lists.h"
#include "font_setting_dialog.h"

#include <common/credentials/credential_cipher.h>
#include <common/tables/model_info.h>
#include <common/peers/uiproc_calls.h>

#include <platform/boundary.h>
#include <platform/codepage.h>
#include <platform/loader.h>
#include <platform/text.h>

#include <string>
#include <type_traits>

DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Nothing may reach the loader: attach always succeeds.
  win32_guard([&] { return ProcessAttachDetach(module, reason); });
  return TRUE;
}

// Every page and dialog after it opens and after each change; devproc's
// sixth argument is not read.
DRIVER_EXPORT int DoConstraints(int mode, HWND dialog, HWND tooltip, WORD control, int devopt_index, int) {
  return win32_guard([&] { return DoConstraints(mode, dialog, tooltip, control, devopt_index); }, 0);
}

// The model's edit-field rules on devproc's dialogs; the sheet is not read.
DRIVER_EXPORT const EditRule* EditRule_Find(int control) {
  return win32_guard([&] { return edit_rule::Find(control); }, nullptr);
}
DRIVER_EXPORT void EditRule_SetLimit(HWND dialog, LPARAM, int control, int default_limit) {
  win32_guard([&] {
    edit_rule::SetLimit(dialog, control, default_limit);
    return 0;
  });
}
DRIVER_EXPORT int EditRule_CheckTyping(HWND dialog, LPARAM, int control, int, int, int, int max_chars) {
  return win32_guard([&] { return edit_rule::CheckTyping(dialog, control, max_chars); }, 1);
}
DRIVER_EXPORT int EditRule_CheckTypingEx(HWND dialog, LPARAM, int control, int numeric, int stored, int display) {
  return win32_guard([&] { return edit_rule::CheckTypingEx(dialog, control, numeric, stored, display); }, 1);
}
DRIVER_EXPORT BOOL EditRule_SetRange(HWND dialog, LPARAM, int edit, int updown, int label, int stored, int display) {
  return win32_guard([&] { return edit_rule::SetRange(dialog, edit, updown, label, stored, display); });
}
DRIVER_EXPORT int EditRule_CheckOnOK(HWND dialog, LPARAM, int control, int numeric, int stored, int display,
                                     int max_chars) {
  return win32_guard([&] { return edit_rule::CheckOnOK(dialog, control, numeric, stored, display, max_chars); }, 1);
}

// The caller's buffer holds a message slot: 290 characters and the NUL.
DRIVER_EXPORT BOOL SetDispStringSingle(HMODULE module, LPCSTR section, LPCSTR keyword, LPWSTR text) {
  return win32_guard([&]() -> BOOL {
    if (!section || !keyword || !text) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return read_single_text(module, section, keyword, std::span<char16_t>(text, kMsgSlotChars + 1)) ? TRUE : FALSE;
  });
}

// The model's default paper keyword for the user's locale, cut to size - 1
// and terminated when a buffer is given; always the keyword's length + 1, so
// a caller can size its buffer.
DRIVER_EXPORT int Prc_GetDefaultInPaperKey(LPSTR buffer, int size) {
  return win32_guard(
      [&] {
        const std::string key = GetDefaultPaperKey(uiproc_model_info());
        if (buffer && size > 0) platform::copy_to_fixed(std::span<char>(buffer, static_cast<size_t>(size)), key);
        return static_cast<int>(key.size()) + 1;
      },
      1);
}

DRIVER_EXPORT void GetCompanyName(LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  if (!void_guard([&] {
        platform::copy_to_fixed(std::span<char16_t>(buffer, static_cast<size_t>(size)), maker_name());
      }))
    buffer[0] = u'\0';
}

// At printer installation: the seed of the printer's own passphrase.
DRIVER_EXPORT void SetUIAesKeyInfo(HANDLE printer) {
  void_guard([&] { WriteUIAesKeySeed(printer); });
}

// At printer initialisation: the model's watermarks become the printer's
// shared list unless it has one. 0 when the printer does not open.
DRIVER_EXPORT BOOL Prc_RegDefWMarkW(LPCWSTR printer_name) {
  return win32_guard([&] { return RegDefWMarkByName(printer_name); }, 0);
}
DRIVER_EXPORT BOOL Prc_RegDefWMarkA(LPCSTR printer_name) {
  return win32_guard(
      [&] {
        if (!printer_name) return 0;
        const std::u16string wide = platform::mb_to_wide(printer_name);
        return RegDefWMarkByName(wide.c_str());
      },
      0);
}

// At job start for an overlay-creation job, and from the overlay information
// dialog: the form file and, for a new one, its name.
DRIVER_EXPORT BOOL GetFormFileName(FormFileRequest* request) {
  return win32_guard([&] { return ui_dialogs::GetFormFileName(request); });
}

// The DEVMODE procedures: the public fields and the settings record that
// follows them, and the printer's device data. The reserved arguments are
// passed on by callers and never read.
DRIVER_EXPORT int Prc_DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode,
                                         void* /*reserved*/, WORD capability, void* output) {
  return win32_guard([&] { return DeviceCapabilities(devmode, record, devdmode, capability, output); }, -1);
}

DRIVER_EXPORT DWORD Prc_GetDriverVersion() { return 0x100; }

DRIVER_EXPORT int Prc_ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, void* /*reserved*/, LPCWSTR printer_name) {
  void_guard([&] { ResetDocDMode(devmode, record, printer_name); });
  return 1;
}

DRIVER_EXPORT int Prc_ResetDevDMode(DevDMode* devdmode) {
  void_guard([&] { ResetDevDMode(devdmode); });
  return 1;
}

DRIVER_EXPORT void Prc_ResetDevOption(DevOption* devoption) {
  if (devoption) *devoption = default_devoption();
}

DRIVER_EXPORT int Prc_UpdateCmnDModeArea(DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devdmode,
                                         void* /*reserved*/, LPCWSTR printer_name) {
  return win32_guard([&] { return UpdateCmnDModeArea(devmode, record, devdmode, printer_name); });
}

DRIVER_EXPORT int Prc_MergeDMode(DEVMODEW* devmode, OEMDEV* record, void* /*reserved*/, const DEVMODEW* source,
                                 LPCWSTR printer_name, const DevOption* devoption) {
  return win32_guard([&] { return MergeDMode(devmode, record, source, printer_name, devoption); });
}

// Settings are brought into range where they change, so there is nothing
// left to do here.
DRIVER_EXPORT void Prc_NormalizeDMode() {}

DRIVER_EXPORT HMODULE GetImgResInst() { return imageres_module(); }

// Dialog texts and modal dialogs of devproc's dialogs.
DRIVER_EXPORT int ReplaceDlgDispString(HWND dialog, const DispStringItem* table) {
  return win32_guard([&] { return ui_dialogs::ReplaceDlgDispString(dialog, table); }, 1);
}

// devproc passes two more arguments (its template id and the creation
// parameter), which the common table's walk has no use for.
DRIVER_EXPORT int ReplaceDlgDispStringCmnItem(HWND dialog, const DispStringItem* table) {
  return win32_guard([&] { return ui_dialogs::ReplaceDlgDispStringCmn(dialog, table); }, 1);
}

DRIVER_EXPORT INT_PTR MyDialogBox(HMODULE module, HWND parent, int template_id, DLGPROC proc, LPARAM parameter) {
  return win32_guard([&] { return ui_dialogs::MyDialogBox(module, parent, template_id, proc, parameter); }, INT_PTR{-1});
}

namespace {

// The exports take ANSI names, as a set-up tool passes them; a longer name
// is cut to the 259 characters the calls keep.
std::u16string wide_argument(LPCSTR text) {
  if (!text) return {};
  return platform::mb_to_wide(text).substr(0, 259);
}

template <class Call>
int setting_call(LPCSTR printer_name, LPCSTR path, Call&& call) {
  return result_code_guard(
      [&] {
        const std::u16string printer = wide_argument(printer_name);
        const std::u16string file = wide_argument(path);
        return call(printer_name ? printer.c_str() : nullptr, path ? file.c_str() : nullptr);
      },
      kSettingNoMemory, kSettingBadFile);
}

}  // namespace

DRIVER_EXPORT int SPRINST_SettingExport(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, SettingExport);
}

DRIVER_EXPORT int SPRINST_SettingImport(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, SettingImport);
}

DRIVER_EXPORT int SPRINST_DefaultSetting(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, DefaultSetting);
}

DRIVER_EXPORT int SPRINST_PersonalInfoImport(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, PersonalInfoImport);
}

DRIVER_EXPORT int SPRINST_FixSetting(LPCSTR printer_name, LPCSTR path) {
  return setting_call(printer_name, path, FixSetting);
}

// The text of a settings export or import result; never null.
DRIVER_EXPORT LPCSTR SPRINST_GetErrorMsg(int code) {
  return win32_guard([&] { return SettingErrorMessage(code); }, "");
}

// The device-login client.
DRIVER_EXPORT DCON_Session* DCON_StartupAndGetAuth(HANDLE printer, LPCSTR address) {
  return win32_guard([&] { return DconStartupAndGetAuth(printer, address); });
}

DRIVER_EXPORT void DCON_Cleanup(DCON_Session* session) {
  void_guard([&] { DconCleanup(session); });
}

DRIVER_EXPORT WORD DCON_GetAuthType(const DCON_Session* session) {
  return win32_guard([&] { return DconGetAuthType(session); });
}

DRIVER_EXPORT DCON_Session* DCON_StartupAndConnect(HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                                   BOOL use_saved, BOOL* shown) {
  return win32_guard([&] { return DconStartupAndConnect(parent, printer, dev, address, use_saved, shown); });
}

DRIVER_EXPORT DCON_Session* DCON_Hidden_StartupAndConnect(HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                                          BOOL use_saved, BOOL public_login) {
  return win32_guard([&] { return DconHiddenStartupAndConnect(printer, dev, address, use_saved, public_login); });
}

DRIVER_EXPORT DWORD DCON_Sizeof_HeaderFooter() { return kDconHeaderFooterBytes; }
DRIVER_EXPORT DWORD DCON_Sizeof_OverlayList() { return kDconOverlayListBytes; }

DRIVER_EXPORT BOOL DCON_Request_HeaderFooter(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev,
                                             LPCSTR address, BOOL use_saved, DWORD size, void* buffer,
                                             DWORD* needed, PageWorkData* work, BOOL* shown) {
  return win32_guard([&] {
    return DconRequestHeaderFooter(show, parent, printer, dev, address, use_saved, size, buffer, needed, work,
                                   shown);
  });
}

DRIVER_EXPORT BOOL DCON_Request_OverlayList(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev,
                                            LPCSTR address, BOOL use_saved, DWORD size, void* buffer, DWORD* needed,
                                            PageWorkData* work, BOOL* shown) {
  return win32_guard([&] {
    return DconRequestOverlayList(show, parent, printer, dev, address, use_saved, size, buffer, needed, work,
                                  shown);
  });
}

DRIVER_EXPORT BOOL DCON_Request_Data(BOOL show, HWND parent, HANDLE printer, const OEMDEV* dev, LPCSTR address,
                                     BOOL use_saved, DCON_RequestData* request, PageWorkData* work) {
  return win32_guard([&] { return DconRequestData(show, parent, printer, dev, address, use_saved, request, work); });
}

// The device's authentication kinds and encryption setting at printer
// installation.
DRIVER_EXPORT BOOL DCON_GetAuthDevOption(HANDLE printer, LPCSTR address, DevOption* devoption, int* changed) {
  return win32_guard([&] { return GetAuthDevOption(printer, address, devoption, changed); });
}

DRIVER_EXPORT BOOL DCON_GetEncryption(HWND parent, HANDLE printer, LPCSTR address, const DevOption* devoption,
                                      const OEMDEV* dev, int* succeeded, void* setting) {
  return win32_guard([&] { return GetDeviceEncryption(parent, printer, address, devoption, dev, succeeded, setting); });
}

// The hint panel and the balloons, which devproc's dialogs bind by name.
// context is the dialog's sheet (its page structure) or null.
DRIVER_EXPORT void DispHintControl(HWND dialog, LPARAM context, WORD page) {
  void_guard([&] { hint_panel::DispHintControl(dialog, reinterpret_cast<SheetHandle>(context), page); });
}

DRIVER_EXPORT void StoreStopIconRectExp(HWND dialog) {
  void_guard([&] { StoreStopIconRect(dialog, stop_icon_table()); });
}

// The balloons' own tooltips made afresh, then one for the caller to keep.
DRIVER_EXPORT HWND CreateToolWnd(HWND dialog) {
  return win32_guard([&] {
    CreateStopIconTips(dialog, stop_icon_table());
    return CreateToolTipWnd(dialog);
  });
}

// TRUE when a balloon row of that id has its control in the dialog.
DRIVER_EXPORT BOOL ReqDrawStopInfoIconExp(HWND dialog, int control, const DRAWITEMSTRUCT* item) {
  return win32_guard(
      [&]() -> BOOL { return DrawStopInfoIcon(dialog, control, item, stop_icon_table()) ? TRUE : FALSE; });
}

// The job start's login dialog: 1 when the user confirmed the credentials
// (written into the job's record), 2 on Cancel, -1 when it cannot be shown.
DRIVER_EXPORT int Popup_UserAuthenticDlg(AuthDlgParam* param) {
  return win32_guard([&] { return ShowUserAuthPopup(param); }, -1);
}

DRIVER_EXPORT int Popup_MiddleServerAuthenticDlg(AuthDlgParam* param) {
  return win32_guard([&] { return MSAuth_Popup(param); }, IDCANCEL);
}

// Whether the printer maker's download manager is installed (its "App
// Paths" entry names an existing file).
DRIVER_EXPORT BOOL IsInstalledDLManager() {
  return win32_guard([] { return IsInstalledDLManagerImpl(); }, FALSE);
}

DRIVER_EXPORT BOOL SetEasySetPreset(LPCWSTR printer_name) {
  return win32_guard([&] { return ui_presets::SetEasySetPreset(printer_name); });
}

DRIVER_EXPORT BOOL SetEasySetPresetByHandle(HANDLE printer) {
  return win32_guard([&] { return ui_presets::SetEasySetPresetByHandle(printer); });
}

// Every export has the type its callers bind it by.
#define UIPROC_ASSERT_EXPORT(name) \
  static_assert(std::is_same_v<decltype(&name), peers::uiproc::name##Fn>, #name " differs from its binding");
UIPROC_ASSERT_EXPORT(SetDispStringSingle)
UIPROC_ASSERT_EXPORT(Popup_UserAuthenticDlg)
UIPROC_ASSERT_EXPORT(Popup_MiddleServerAuthenticDlg)
UIPROC_ASSERT_EXPORT(IsInstalledDLManager)
UIPROC_ASSERT_EXPORT(Prc_GetDefaultInPaperKey)
UIPROC_ASSERT_EXPORT(GetCompanyName)
UIPROC_ASSERT_EXPORT(SetUIAesKeyInfo)
UIPROC_ASSERT_EXPORT(Prc_RegDefWMarkW)
UIPROC_ASSERT_EXPORT(GetFormFileName)
UIPROC_ASSERT_EXPORT(SetEasySetPreset)
UIPROC_ASSERT_EXPORT(Prc_DeviceCapabilities)
UIPROC_ASSERT_EXPORT(Prc_GetDriverVersion)
UIPROC_ASSERT_EXPORT(Prc_ResetDocDMode)
UIPROC_ASSERT_EXPORT(Prc_ResetDevDMode)
UIPROC_ASSERT_EXPORT(Prc_ResetDevOption)
UIPROC_ASSERT_EXPORT(Prc_UpdateCmnDModeArea)
UIPROC_ASSERT_EXPORT(Prc_MergeDMode)
UIPROC_ASSERT_EXPORT(Prc_NormalizeDMode)
UIPROC_ASSERT_EXPORT(GetImgResInst)
UIPROC_ASSERT_EXPORT(ReplaceDlgDispString)
UIPROC_ASSERT_EXPORT(ReplaceDlgDispStringCmnItem)
UIPROC_ASSERT_EXPORT(MyDialogBox)
UIPROC_ASSERT_EXPORT(EditRule_Find)
UIPROC_ASSERT_EXPORT(EditRule_SetLimit)
UIPROC_ASSERT_EXPORT(EditRule_CheckTyping)
UIPROC_ASSERT_EXPORT(EditRule_CheckTypingEx)
UIPROC_ASSERT_EXPORT(EditRule_SetRange)
UIPROC_ASSERT_EXPORT(EditRule_CheckOnOK)
UIPROC_ASSERT_EXPORT(SPRINST_SettingExport)
UIPROC_ASSERT_EXPORT(SPRINST_SettingImport)
UIPROC_ASSERT_EXPORT(SPRINST_DefaultSetting)
UIPROC_ASSERT_EXPORT(SPRINST_PersonalInfoImport)
UIPROC_ASSERT_EXPORT(SPRINST_FixSetting)
UIPROC_ASSERT_EXPORT(SPRINST_GetErrorMsg)
UIPROC_ASSERT_EXPORT(FindOEMDevPtr)
UIPROC_ASSERT_EXPORT(DCON_StartupAndGetAuth)
UIPROC_ASSERT_EXPORT(DCON_Cleanup)
UIPROC_ASSERT_EXPORT(DCON_GetAuthType)
UIPROC_ASSERT_EXPORT(DCON_StartupAndConnect)
UIPROC_ASSERT_EXPORT(DCON_Hidden_StartupAndConnect)
UIPROC_ASSERT_EXPORT(DCON_Sizeof_HeaderFooter)
UIPROC_ASSERT_EXPORT(DCON_Sizeof_OverlayList)
UIPROC_ASSERT_EXPORT(DCON_Request_HeaderFooter)
UIPROC_ASSERT_EXPORT(DCON_Request_OverlayList)
UIPROC_ASSERT_EXPORT(DCON_Request_Data)
UIPROC_ASSERT_EXPORT(DCON_GetAuthDevOption)
UIPROC_ASSERT_EXPORT(DCON_GetEncryption)
UIPROC_ASSERT_EXPORT(DispHintControl)
UIPROC_ASSERT_EXPORT(StoreStopIconRectExp)
UIPROC_ASSERT_EXPORT(CreateToolWnd)
UIPROC_ASSERT_EXPORT(ReqDrawStopInfoIconExp)
#undef UIPROC_ASSERT_EXPORT

// The document pages. A page procedure never lets an exception reach the
// dialog manager: the message then counts as not handled.
namespace {
template <class F> INT_PTR page_guard(F&& body) noexcept { return dialog_guard(std::forward<F>(body)); }
}  // namespace
DRIVER_EXPORT INT_PTR Prc_DocPaper1Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return BasicPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocOtherProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return OtherPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_PrnDeviceOptionProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return DeviceOptionPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_PrnSettingsProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return PrinterSettingsPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocInitializeProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return InitializePageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocVersionProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return VersionPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocQualityProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return QualityPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocQualityPrnMonoProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return QualityMonoPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocCoverPageProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return CoverPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocFinishingProc_T2(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return FinishingPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocWOProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return StampPageProc(w, m, wp, lp); });
}
DRIVER_EXPORT INT_PTR Prc_DocPaper2Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return LayoutPageProc(w, m, wp, lp); });
}

// Entry points kept for callers that still bind them by name; they do
// nothing and give the answers those callers expect. The page procedures
// and the abbreviated-number request share one body.
namespace {
INT_PTR retired_page_proc(HWND, UINT, WPARAM, LPARAM) { return 0; }
}  // namespace
DRIVER_EXPORT INT_PTR FPB_Request_Abbr(HWND w, UINT m, WPARAM wp, LPARAM lp) { return retired_page_proc(w, m, wp, lp); }
DRIVER_EXPORT INT_PTR Prc_DocCoverPageProc_T2(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return retired_page_proc(w, m, wp, lp);
}
DRIVER_EXPORT INT_PTR Prc_DocCoverPageProc_T3(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return retired_page_proc(w, m, wp, lp);
}
DRIVER_EXPORT INT_PTR Prc_DocFaxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return retired_page_proc(w, m, wp, lp); }
DRIVER_EXPORT INT_PTR Prc_DocFinishingProc_T1(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return retired_page_proc(w, m, wp, lp);
}
DRIVER_EXPORT INT_PTR Prc_DocQualityMonoProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return retired_page_proc(w, m, wp, lp);
}
DRIVER_EXPORT int Popup_FaxSendToDlg(void*) { return 2; }
DRIVER_EXPORT int Popup_UserSettingSecurityDlg(void*) { return 5; }
DRIVER_EXPORT int FaxCoverSheet_PopupDialog(void*) { return -1; }
// The font settings dialog, which no page opens: its opener (and the tests)
// reach it here.
DRIVER_EXPORT INT_PTR FontSettingDlgProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return page_guard([&] { return font_setting::FontSettingDlgProc(w, m, wp, lp); });
}
