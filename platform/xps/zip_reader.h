// The ZIP side of the package reader: the directory (listed through minizip),
// checked against the limits, and the items' data read with pread and inflate
// so that any number of streams can read items at once without sharing a
// decompressor.
#pragma once

#include "content.h"

#include <platform/xps_package.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform::xps {

struct ZipItem {
  std::u16string part_name;  // checked; for a piece, the name of its part
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint64_t data_offset = 0;  // where the compressed bytes start
  uint32_t crc = 0;
  int method = 0;            // 0 stored, 8 deflated
};

class ZipFile;

// The items of one part in order: one, or the pieces of an interleaved part.
struct ZipPart {
  std::u16string name;
  std::vector<ZipItem> items;
  uint64_t size() const;
};

class ZipArchive : public std::enable_shared_from_this<ZipArchive> {
 public:
  static Result<std::shared_ptr<ZipArchive>> open(const std::filesystem::path& path, const PackageLimits& limits);
  ~ZipArchive();

  // By part_key().
  const ZipPart* find(std::u16string_view part_name) const;
  size_t item_count() const { return item_count_; }
  // The content of a part (checked against its size and checksum as it is read).
  ContentPtr content(const ZipPart& part) const;

 private:
  ZipArchive() = default;
  std::shared_ptr<ZipFile> file_;
  std::map<std::u16string, ZipPart> parts_;
  size_t item_count_ = 0;
};

}  // namespace platform::xps
