// The ZIP side of the package writer. Items go into the file one after the
// other through one buffer; an item's local header is completed in place once
// its sizes are known, so nothing is ever read back. The central directory,
// which grows by an entry for every item, waits in an unnamed temporary file
// until the archive is finished: the memory a package takes does not grow
// with its pages.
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

  // Starts an item named name (UTF-8, no leading "/"); method 0 (stored) or
  // 8 (deflated). Its bytes follow through write() as they go into the file:
  // compressed already for method 8.
  Status begin(std::string_view name, uint16_t method);
  Status write(std::span<const std::byte> bytes);
  // Ends the item: size and crc are those of its uncompressed bytes.
  Status end(uint64_t size, uint32_t crc);
  // The central directory and the end records; then the file is complete
  // and flushed to the disk.
  Status finish();

 private:
  ZipWriter() = default;
  Status put(std::span<const std::byte> bytes);
  Status flush();
  Status spill_directory();

  int fd_ = -1;
  std::filesystem::path path_;
  std::unique_ptr<std::byte[]> buffer_;
  size_t used_ = 0;
  uint64_t buffer_offset_ = 0;  // where the buffer's first byte goes in the file

  // The item being written.
  bool open_ = false;
  std::string name_;
  uint16_t method_ = 0;
  uint64_t header_offset_ = 0;
  uint64_t written_ = 0;

  // Central directory entries not yet in the spill file, and the spill.
  std::string directory_;
  int spill_fd_ = -1;
  uint64_t spilled_ = 0;
  uint64_t entries_ = 0;
};

}  // namespace platform::xps
