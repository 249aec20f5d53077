// Compiling model sources with vpdc once per distinct text in a test
// program: many tests compile the same edit of the model (a feature switched
// on, a rule file), and each compile costs a sanitised process and a pass
// over the whole model. The compiled files are kept in a folder of the
// program's own, removed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

namespace vpdc_cache_detail {

namespace fs = std::filesystem;

class Folder {
 public:
  ~Folder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() {
    if (path_.empty()) {
      path_ = fs::temp_directory_path() / ("printhost-vpdc-" + std::to_string(getpid()));
      fs::create_directories(path_);
    }
    return path_;
  }

 private:
  fs::path path_;
};

inline Folder& folder() {
  static Folder f;
  return f;
}

// Two independent 64-bit hashes of the sources' names and bytes, in order.
inline std::string key_of(const std::vector<fs::path>& sources) {
  uint64_t a = 14695981039346656037ull, b = 0x9e3779b97f4a7c15ull;
  const auto add = [&](const std::string& s) {
    for (unsigned char c : s) {
      a = (a ^ c) * 1099511628211ull;
      b = (b + c + 1) * 0xff51afd7ed558ccdull;
      b ^= b >> 29;
    }
    a = (a ^ 0xff) * 1099511628211ull;
  };
  for (const fs::path& p : sources) {
    std::ifstream in(p, std::ios::binary);
    add(p.filename().string());
    add(std::string((std::istreambuf_iterator<char>(in)), {}));
  }
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}

}  // namespace vpdc_cache_detail

// Compiles sources, in order, into target with the build's vpdc, or copies
// what an earlier call compiled from the same texts. The target is replaced,
// never written through (an installed model file is a link to the build's).
inline ::testing::AssertionResult compile_model(const std::string& vpdc,
                                                const std::vector<std::filesystem::path>& sources,
                                                const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const fs::path cached = vpdc_cache_detail::folder().path() / (vpdc_cache_detail::key_of(sources) + ".VPD");
  std::error_code ec;
  fs::remove(target, ec);
  if (fs::exists(cached)) {
    if (!fs::copy_file(cached, target, ec)) return ::testing::AssertionFailure() << "cannot copy " << cached;
    return ::testing::AssertionSuccess();
  }
  std::string command = "'" + vpdc + "' compile -o '" + target.string() + "'";
  for (const fs::path& f : sources) command += " '" + f.string() + "'";
  if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << command;
  fs::copy_file(target, cached, ec);  // a failed copy only costs the next compile
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
