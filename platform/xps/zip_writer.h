// The ZIP side of the package writer, on minizip. minizip writes each item's
// local header, goes back to complete it once the item's sizes are known,
// and writes the central directory at the end; it does so through a buffer
// of ours, so that an item small enough to stay in the buffer has its header
// completed in memory, and the file gets few, large writes. Items are
// deflated by one stream the writer keeps (minizip would make and free one
// for every item, a page's few KB costing the setting up of a quarter of a
// megabyte), and minizip writes them as they come.
#pragma once

#include <platform/result.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace platform::xps {

class ZipWriter {
 public:
  // Writes the archive into path (made already, emptied here).
  static Result<std::unique_ptr<ZipWriter>> create(const std::filesystem::path& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an item named name (UTF-8, no leading "/") whose bytes follow
  // through write() as they are: deflated at level (zlib's 0..9 or
  // Z_DEFAULT_COMPRESSION), or stored when deflate is false. size is the
  // item's size where it is known ahead, else 0: an item of unknown size
  // cannot grow to 4 GiB.
  Status begin(std::string_view name, bool deflate, int level, uint64_t size = 0);
  // Starts an item whose bytes follow as another archive stores them,
  // compressed already by method (0 stored, 8 deflated); size is their
  // uncompressed size.
  Status begin_copy(std::string_view name, int method, uint64_t size);
  Status write(std::span<const std::byte> bytes);
  // Ends the item begun with begin().
  Status end();
  // Ends the item begun with begin_copy(): size and crc are those of its
  // uncompressed bytes.
  Status end_copy(uint64_t size, uint32_t crc);
  // The central directory and the end records; then the file is complete
  // and flushed to the disk.
  Status finish();

  // The file minizip writes through.
  class Output;
  // The writer's one deflate stream.
  class Deflater;

 private:
  ZipWriter();
  Status open_item(std::string_view name, int method, int level, bool raw, uint64_t size);
  // What the deflate stream has made, to the item.
  Status put_deflated(std::span<const std::byte> bytes);

  std::unique_ptr<Output> output_;
  std::unique_ptr<Deflater> deflater_;
  void* zip_ = nullptr;
  bool open_ = false;
  bool deflating_ = false;  // the open item is deflated here, and handed to minizip as it is stored
  uint64_t uncompressed_ = 0;  // of the item deflated here
  unsigned long crc_ = 0;
};

}  // namespace platform::xps
