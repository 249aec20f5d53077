/*
 * Starts a program by its path, with no arguments, in the environment of the calling process.
 * Requests that need more than that are refused at the top rather than half fulfilled. The child
 * is then spawned and left to a background thread that waits for its end.
 */
#include <platform/errors.h>
#include <platform/process.h>
#include <platform/root.h>

#include <cerrno>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inherit, DWORD, LPVOID environment, LPCWSTR directory, STARTUPINFOW*,
                    PROCESS_INFORMATION* info) {
  if (!application || !*application || command_line || inherit || environment) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const std::string program = platform::native_path(application).string();
  struct stat st {};
  // Checked ahead so that a missing file or a folder gets a clear error before anything is set up.
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::string folder;
  int failed = 0;
  if (directory && *directory) {
    folder = platform::native_path(directory).string();
    // The folder changes in the child only; the caller's working directory is shared by all its
    // threads and must stay.
    failed = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is the program, never looked up.
  if (!failed) failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    // The posix_spawn calls return the error number instead of setting errno.
    SetLastError(failed == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // An ended child stays a zombie until someone waits for it. The exit status is dropped.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // There are no process or thread handles to wait on or close, just the process id.
  if (info) *info = PROCESS_INFORMATION{nullptr, nullptr, static_cast<DWORD>(pid), 0};
  return TRUE;
}
