// The ZIP side of the package reader, on minizip. The central directory is
// walked once when the archive opens and checked against the limits; what is
// kept of it is small, since a package of tens of thousands of pages has tens
// of thousands of items: names once in a name table, and per item where
// minizip finds its directory entry again, its sizes, checksum and method.
//
// A minizip handle reads one item at a time: every reader takes a handle of
// its own from the archive's pool, so that any number of streams can read
// items at once.
#pragma once

#include "content.h"
#include "part_name_table.h"

#include <platform/xps_package.h>

#include <minizip/unzip.h>

#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform::xps {

struct ZipItem {
  unz64_file_pos position{};  // of its directory entry, for unzGoToFilePos64
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint32_t crc = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated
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
  uint64_t file_size() const;

  // A minizip handle on the archive with no item open, for one reader at a
  // time; back to the pool when the Handle goes.
  struct Return {
    const ZipArchive* archive;
    void operator()(void* z) const;
  };
  using Handle = std::unique_ptr<void, Return>;
  Result<Handle> handle() const;

 private:
  ZipArchive() = default;
  std::shared_ptr<ZipFile> file_;
  PartNameTable names_;  // name i is part i's
  std::vector<ZipPart> parts_;
  std::vector<ZipItem> items_;
  size_t item_count_ = 0;
  mutable std::mutex pool_mu_;
  mutable std::vector<unzFile> pool_;
};

}  // namespace platform::xps
