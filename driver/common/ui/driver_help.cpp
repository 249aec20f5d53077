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
  if (before_version_6()) {
    // The old viewer takes every command as the caller gives it.
    const auto file = module_sibling_path(PLATFORM_THIS_MODULE(), u"drvcommon.HLP");
    return file && WinHelpW(window, file->c_str(), command, data);
  }
  // The HTML viewer has no item help: only a topic by its context id.
  if (command != HELP_CONTEXT && command != HH_HELP_CONTEXT) return FALSE;
  const auto file = module_sibling_path(PLATFORM_THIS_MODULE(), u"drvcommon.CHM");
  return file && HtmlHelpW(window, file->c_str(), HH_HELP_CONTEXT, data) != nullptr;
}
