// A platform root that printhost makes for a benchmark: initialised, with
// the driver installed and the printer "tarvin 6275" added, and made the
// process's root. Removed again with the object.
#pragma once

#include <platform/root.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

struct PrinthostRoot {
  explicit PrinthostRoot(const std::string& printhost) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "printhost-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    path = tmpl;
    const std::string quoted = "'" + path.string() + "'";
    if (std::system((printhost + " init --root " + quoted + " >/dev/null").c_str()) != 0 ||
        std::system((printhost + " --root " + quoted + " add-printer 'tarvin 6275' >/dev/null").c_str()) != 0)
      return;
    ready = static_cast<bool>(platform::set_root(path));
  }
  ~PrinthostRoot() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  PrinthostRoot(const PrinthostRoot&) = delete;
  PrinthostRoot& operator=(const PrinthostRoot&) = delete;

  std::filesystem::path path;
  bool ready = false;
};
