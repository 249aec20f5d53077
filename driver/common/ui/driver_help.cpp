#include <common/ui/driver_help.h>

#include <common/host/module_folder.h>

#include <platform/help.h>
#include <platform/loader.h>
#include <platform/system.h>

namespace {

bool before_version_6() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) && info.dwMajorVersion < 6;
}

}  // namespace

BOOL ShowDriverHelp(HWND window, UINT command, ULONG_PTR data) {
  const bool old_viewer = before_version_6();
  if (command == HELP_WM_HELP || command == HELP_CONTEXTMENU) {
    if (!old_viewer) return FALSE;
    const auto file = module_sibling_path(PLATFORM_THIS_MODULE(), u"drvcommon.HLP");
    return file && WinHelpW(window, file->c_str(), command, data);
  }
  if (command != HELP_CONTEXT) return FALSE;
  const auto file = module_sibling_path(PLATFORM_THIS_MODULE(), old_viewer ? u"drvcommon.HLP" : u"drvcommon.CHM");
  if (!file) return FALSE;
  if (old_viewer) return WinHelpW(window, file->c_str(), HELP_CONTEXT, data);
  return HtmlHelpW(window, file->c_str(), HH_HELP_CONTEXT, data) != nullptr;
}
