// Runs the built printhost on a test's platform root, as an administrator
// would from a shell: how tests put printer data and registry values in place
// the way a user or a dialog leaves them.
#pragma once

#include "support/temp_root.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// The exit code, or -1 when printhost could not run.
inline int run_printhost(std::vector<std::string> args, const std::filesystem::path& root) {
  const std::string program = (build_bin_dir() / "printhost").string();
  args.insert(args.begin(), {program, "--root", root.string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
