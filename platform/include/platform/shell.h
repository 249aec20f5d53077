// The shell's open verb, for web addresses only. Nothing else is opened: no
// files, no programs, no other schemes. An accepted address is handed to the
// opener as one argument of an argument list (never through a shell), and
// every accepted call is recorded and answered by a policy that tests script,
// as message boxes are. Without a policy the desktop's URL opener
// ("xdg-open") is started.
#pragma once

#include <platform/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Results of 32 or less are errors.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// verb null or "open"; file an absolute http or https address; no parameters.
// Anything else gives SE_ERR_NOASSOC and starts nothing. show is an SW_ value
// (window.h), recorded only.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);

namespace platform {

struct ShellExecuteCall {
  HWND window = nullptr;
  std::string url;  // UTF-8, exactly as it is handed to the opener
  int show = 0;
  INT_PTR result = 0;
};

// Answers an accepted call: above 32 for success.
using ShellExecutePolicy = std::function<INT_PTR(const ShellExecuteCall&)>;
// An empty policy restores the default (start the opener).
void set_shell_execute_policy(ShellExecutePolicy policy);
// Every accepted call since the last clear, with its result.
std::vector<ShellExecuteCall> shell_execute_calls();
void clear_shell_execute_calls();
// Whether ShellExecuteW accepts the address.
bool is_web_address(std::u16string_view text);

}  // namespace platform
