/*
 * Compares text with a golden file; an updating run writes the file first and then compares
 * against what it reads back.
 */
#include "golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testing_support {

bool updating_goldens() {
  const char* value = std::getenv(kUpdateGoldenVariable);
  return value && *value;
}

std::string golden_bytes(const std::filesystem::path& golden) {
  std::ifstream in(golden, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void expect_golden_bytes(std::string_view text, const std::filesystem::path& golden) {
  if (updating_goldens()) {
    // This block closes the stream, which flushes it, before golden_bytes opens the same file.
    std::ofstream out(golden, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << golden;
  }
  EXPECT_EQ(text, golden_bytes(golden)) << golden;
}

}  // namespace testing_support
