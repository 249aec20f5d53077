// What the form benchmarks share: a platform root of their own, the test
// fixtures the build made, and job tickets written by the tests' ticket
// writer.
#pragma once

#include "support/ticket_writer.h"

#include <platform/root.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace form_bench {

// A root in the temporary folder, made once per process.
inline std::filesystem::path work_dir() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("form_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    if (!platform::set_root(d)) std::abort();
    return d;
  }();
  return dir;
}

// The XPS fixture jobs (good/ and bad/).
inline std::filesystem::path fixtures() { return PRINTHOST_XPS_FIXTURES_DIR; }

inline std::vector<std::byte> ticket(const std::vector<std::string>& settings) {
  const auto text = testing_support::write_ticket(settings);
  if (!text) std::abort();
  const auto* p = reinterpret_cast<const std::byte*>(text->data());
  return {p, p + text->size()};
}

}  // namespace form_bench
