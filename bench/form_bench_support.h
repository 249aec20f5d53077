// What the form benchmarks share: a platform root of their own with the test
// fixtures built into it, and job tickets written by the tests' ticket script.
#pragma once

#include <platform/root.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace form_bench {

// A root in the temporary folder, made once per process, with the fixture
// jobs in fx/.
inline std::filesystem::path work_dir() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("form_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    if (!platform::set_root(d)) std::abort();
    const std::string fixtures = "python3 '" PRINTHOST_SOURCE_DIR "/tests/fixtures/make_xps.py' '" +
                                 (d / "fx").string() + "' >/dev/null";
    if (std::system(fixtures.c_str()) != 0) std::abort();
    return d;
  }();
  return dir;
}

inline std::vector<std::byte> ticket(const std::vector<std::string>& settings) {
  const auto file = work_dir() / "ticket.xml";
  std::string command = "python3 '" PRINTHOST_SOURCE_DIR "/tests/support/make_ticket.py' -o '" + file.string() + "'";
  for (const auto& s : settings) command += " '" + s + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return {p, p + text.size()};
}

}  // namespace form_bench
