// The items of a ZIP file as another reader (minizip) sees them, for tests
// that look at how the package writer stored each part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace xps_test {

// By item name: how each is stored, and its bytes as they lie in the file
// and uncompressed.
struct ZipEntry {
  int method = 0;
  uint32_t crc = 0;
  std::vector<std::byte> raw;
  std::vector<std::byte> content;
};
std::map<std::string, ZipEntry> zip_entries(const std::filesystem::path& path);

}  // namespace xps_test
