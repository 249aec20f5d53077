/*
 * Saves rendered pictures as PNG files and turns a failed save, a suspiciously small file or an
 * undrawn control into a test failure.
 */
#include "support/snapshot_file.h"

#include <platform/snapshot.h>
#include <platform/system.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace testing_support {

void write_snapshot(const platform::Pixels& pixels, const std::string& name) {
  const char* keep = std::getenv("PRINTHOST_SNAPSHOT_DIR");
  const auto file = (keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path()) /
                    (name + "_" + std::to_string(GetCurrentProcessId()) + ".png");
  // ASSERT_TRUE leaves only this void function: without a saved file the size check is skipped,
  // but the calling test runs on.
  ASSERT_TRUE(platform::save_png(pixels, file));
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  if (!keep) std::filesystem::remove(file);
}

platform::Pixels write_snapshot(HWND window, const std::string& name) {
  auto pixels = platform::render_window(window);
  EXPECT_TRUE(pixels) << name;
  if (!pixels) return {};
  EXPECT_EQ(platform::undrawn_controls(window, *pixels), std::vector<int>{}) << name << ": controls that show nothing";
  write_snapshot(*pixels, name);
  return *pixels;
}

}  // namespace testing_support
