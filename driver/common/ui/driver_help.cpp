/*
 * Opens the driver's help in the viewer that suits the system: WinHelp with the HLP file before
 * version 6, HTML Help with the CHM file otherwise. ShowDialogHelp turns a dialog's help messages
 * into ShowDriverHelp calls.
 */
#include <common/ui/driver_help.h>

#include <common/host/module_folder.h>

#include <platform/help.h>
#include <platform/loader.h>
#include <platform/messages.h>
#include <platform/system.h>

namespace {

// A failed version query answers false, so the HTML viewer is then used.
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

bool ShowDialogHelp(UINT message, WPARAM wparam, LPARAM lparam, const HelpIdPair* table) {
  const auto data = reinterpret_cast<ULONG_PTR>(table);
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
    ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP, data);
    // True says the message was a help request, not that help opened: with the HTML viewer
    // ShowDriverHelp refuses both of these commands.
    return true;
  }
  if (message == WM_CONTEXTMENU) {
    ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, data);
    return true;
  }
  return false;
}
