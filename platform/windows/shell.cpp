#include <platform/boundary.h>
#include <platform/shell.h>
#include <platform/text.h>

#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct ShellState {
  std::mutex mu;
  platform::ShellExecutePolicy policy;
  std::vector<platform::ShellExecuteCall> calls;
};
ShellState& state() {
  static auto* s = new ShellState;
  return *s;
}

// Addresses longer than this are not web addresses anybody types or stores.
constexpr size_t kMaxAddress = 2048;

bool starts_with_ascii_nocase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && platform::iequals_ascii(text.substr(0, prefix.size()), prefix);
}

// Starts the desktop's opener with the address as its only argument; the
// child is reaped by a thread of its own so that no zombie stays behind.
INT_PTR open_with_desktop(const std::string& url) {
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return SE_ERR_NOASSOC;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return 42;
}

}  // namespace

namespace platform {

bool is_web_address(std::u16string_view text) {
  if (text.size() > kMaxAddress) return false;
  std::u16string_view rest;
  if (starts_with_ascii_nocase(text, u"http://")) rest = text.substr(7);
  else if (starts_with_ascii_nocase(text, u"https://")) rest = text.substr(8);
  else return false;
  // A host must follow the scheme.
  if (rest.empty() || rest[0] == u'/' || rest[0] == u'?' || rest[0] == u'#') return false;
  // Blanks and control characters have no place in an address; an opener
  // might split on them or read them as options.
  for (char16_t c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  std::string utf8;
  return utf16_to_utf8_strict(text, utf8);
}

void set_shell_execute_policy(ShellExecutePolicy policy) {
  std::lock_guard lk(state().mu);
  state().policy = std::move(policy);
}

std::vector<ShellExecuteCall> shell_execute_calls() {
  std::lock_guard lk(state().mu);
  return state().calls;
}

void clear_shell_execute_calls() {
  std::lock_guard lk(state().mu);
  state().calls.clear();
}

}  // namespace platform

HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int show) {
  const INT_PTR result = win32_guard(
      [&]() -> INT_PTR {
        const bool open_verb = !verb || !*verb || platform::iequals_ascii(std::u16string_view(verb), u"open");
        if (!open_verb || !file || (parameters && *parameters) || !platform::is_web_address(file))
          return SE_ERR_NOASSOC;
        platform::ShellExecuteCall call;
        call.window = window;
        platform::utf16_to_utf8_strict(file, call.url);
        call.show = show;
        platform::ShellExecutePolicy policy;
        {
          std::lock_guard lk(state().mu);
          policy = state().policy;
        }
        call.result = policy ? policy(call) : open_with_desktop(call.url);
        std::lock_guard lk(state().mu);
        state().calls.push_back(call);
        return call.result;
      },
      SE_ERR_OOM);
  return reinterpret_cast<HINSTANCE>(result);
}
