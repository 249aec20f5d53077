/*
 * Loads a whole ZIP file into memory through minizip, each item both as stored and inflated, so
 * that a test can tell an item copied unchanged from one compressed again. A file that cannot be
 * opened is a test failure and gives an empty map.
 */
#include "zip_entries.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

namespace xps_test {

std::map<std::string, ZipEntry> zip_entries(const std::filesystem::path& path) {
  std::map<std::string, ZipEntry> out;
  unzFile z = unzOpen64(path.c_str());
  if (!z) {
    ADD_FAILURE() << "minizip cannot open " << path;
    return out;
  }
  // Each item read twice: as it lies in the file, and inflated.
  auto read_item = [&](bool raw) {
    std::vector<std::byte> bytes;
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(z, &method, &level, raw ? 1 : 0) != UNZ_OK) return bytes;
    std::byte buffer[8192];
    int n;
    while ((n = unzReadCurrentFile(z, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // The loop stops at 0 for the end of the item and at a negative value for an error.
    EXPECT_EQ(n, 0) << "minizip cannot read an item of " << path;
    // minizip compares the checksum on closing, and only for an item inflated to its end, so the
    // raw pass does not test it.
    EXPECT_EQ(unzCloseCurrentFile(z), UNZ_OK) << "checksum of an item of " << path;
    return bytes;
  };
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    char name[1024];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    ZipEntry e;
    e.method = static_cast<int>(info.compression_method);
    e.crc = static_cast<uint32_t>(info.crc);
    e.raw = read_item(true);
    e.content = read_item(false);
    // If two items share a name, the later one replaces the earlier.
    out[name] = std::move(e);
  }
  unzClose(z);
  return out;
}

}  // namespace xps_test
