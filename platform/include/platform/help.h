// The system's help viewers. No viewer exists here: every call is recorded
// (tests and the host program read the record) and answered as the viewer
// would answer an accepted request.
#pragma once

#include <platform/types.h>

#include <string>
#include <vector>

// WinHelpW commands.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTEXTMENU = 0x000A;
constexpr UINT HELP_WM_HELP = 0x000C;
// HtmlHelpW commands.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_HELP_CONTEXT = 0x000F;
constexpr UINT HH_CLOSE_ALL = 0x0012;

// Returns a window handle of its own (never a real window) when file is
// named; null otherwise.
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
// TRUE when file is named or the command needs none (HELP_QUIT).
BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data);

namespace platform {

struct HelpCall {
  enum class Viewer { Html, Win } viewer = Viewer::Html;
  HWND window = nullptr;
  std::u16string file;
  UINT command = 0;
  ULONG_PTR data = 0;
  // HELP_WM_HELP and HELP_CONTEXTMENU hand a table of {control, help id}
  // pairs ending with {0, 0}; it is copied here (at most 256 pairs).
  std::vector<std::pair<DWORD, DWORD>> ids;
};

std::vector<HelpCall> help_calls();
void clear_help_calls();

}  // namespace platform
