// A fresh platform root per test, with the built driver folder installed, and
// message boxes answered by default and recorded from a clean slate.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace testing_support {

class TempRoot {
 public:
  // install_driver: link every file of the built driver folder into the
  // root's driver folder (links are cheap; the files are read-only anyway).
  explicit TempRoot(bool install_driver = true);
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path driver_dir() const;

 private:
  std::filesystem::path root_;
};

// A test fixture that owns a TempRoot.
class RootTest : public ::testing::Test {
 protected:
  TempRoot root_;
};

std::filesystem::path build_driver_dir();
std::filesystem::path build_bin_dir();
std::filesystem::path source_dir();
// The XPS jobs of tests/fixtures/make_xps.py (good/ and bad/), made by the
// build; tests only read them.
std::filesystem::path xps_fixtures_dir();
// The Python interpreter the build found, for the scripts tests run.
std::string python();

}  // namespace testing_support
