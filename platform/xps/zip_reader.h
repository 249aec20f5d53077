// The ZIP side of the package reader: the central directory, read once and
// checked against the limits when the archive opens, and the items' data read
// with pread and inflate, so that any number of streams can read items at
// once without sharing a decompressor.
//
// The directory is kept small, since a package of tens of thousands of pages
// has tens of thousands of items: names once in a name table, and per item
// its sizes, checksum, method and where it lies.
#pragma once

#include "content.h"
#include "part_name_table.h"

#include <platform/xps_package.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform::xps {

struct ZipItem {
  // Where the item's local header lies; once the data's place behind it has
  // been read, that place with kDataKnown set.
  mutable uint64_t offset = 0;
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint32_t crc = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated

  static constexpr uint64_t kDataKnown = uint64_t(1) << 63;
};

// A part: one item, or the pieces of an interleaved part in order, as a
// range of the archive's items.
struct ZipPart {
  uint32_t first = 0;
  uint32_t count = 0;
};

class ZipFile;

class ZipArchive : public std::enable_shared_from_this<ZipArchive> {
 public:
  static Result<std::shared_ptr<ZipArchive>> open(const std::filesystem::path& path, const PackageLimits& limits);
  ~ZipArchive();

  // By name, ignoring ASCII case; null when the archive has no such part.
  const ZipPart* find(std::u16string_view part_name) const;
  // The part's name as the archive spells it.
  std::u16string name_of(const ZipPart& part) const;
  std::span<const ZipItem> items_of(const ZipPart& part) const;
  uint64_t size_of(const ZipPart& part) const;
  // Parts are numbered 0 .. part_count() - 1.
  size_t index_of(const ZipPart& part) const { return static_cast<size_t>(&part - parts_.data()); }
  size_t part_count() const { return parts_.size(); }
  std::span<const ZipPart> parts() const { return parts_; }
  // Every item of the directory, folders included.
  size_t item_count() const { return item_count_; }
  // The content of a part (checked against its size and checksum as it is read).
  ContentPtr content(const ZipPart& part) const;

  const ZipFile& file() const { return *file_; }
  // Where the item's data starts, read from its local header the first time.
  Result<uint64_t> data_offset(const ZipItem& item, std::u16string_view part) const;

 private:
  ZipArchive() = default;
  std::shared_ptr<ZipFile> file_;
  PartNameTable names_;  // name i is part i's
  std::vector<ZipPart> parts_;
  std::vector<ZipItem> items_;
  size_t item_count_ = 0;
};

}  // namespace platform::xps
