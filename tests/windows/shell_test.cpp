// Opening a web address with the desktop's opener: the address reaches the
// opener as its one argument, and a desktop without an opener is a failure.
#include <platform/shell.h>
#include <platform/window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class DesktopOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_shell_execute_policy({});
    platform::clear_shell_execute_calls();
    dir_ = fs::temp_directory_path() / ("opener-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    if (const char* path = std::getenv("PATH")) path_ = path;
  }
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // An opener that writes what it was given next to itself.
  void install_opener() {
    const fs::path opener = dir_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
    fs::permissions(opener, fs::perms::owner_all);
  }
  std::string opened() {
    for (int i = 0; i < 500 && !fs::exists(dir_ / "xdg-open.args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir_ / "xdg-open.args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(DesktopOpener, TheAddressReachesTheOpenerAndAMissingOpenerFails) {
  install_opener();
  ::setenv("PATH", (dir_.string() + ":" + path_).c_str(), 1);
  const auto opened_at = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", u"https://printer.example/status?a=1", nullptr, nullptr, SW_SHOW));
  EXPECT_GT(opened_at, 32);
  EXPECT_EQ(opened(), "https://printer.example/status?a=1|");

  // Nothing on the path opens addresses.
  ::setenv("PATH", dir_.c_str(), 1);
  fs::remove(dir_ / "xdg-open");
  const auto missing = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, u"open", u"https://printer.example/", nullptr, nullptr, SW_SHOW));
  EXPECT_LE(missing, 32);
}

}  // namespace
