// Plain ZIP archives of named entries (the overlay form's archive), as files
// opened through the platform's file calls: as whoever the calling thread
// acts for, so that the file permissions of an impersonated user apply.
//
// Entry names are bytes as the archive stores them and compare exactly. A
// read entry is held to what the package reader allows a part (its size and
// compression ratio within PackageLimits, stored or deflated, not
// encrypted) and must be read to its end and match its checksum, so that
// outside input never hands on a part cut short.
//
// When a file cannot be opened, one message goes to the debugger:
// "[iowin32] Unable to create zip file" and the system's error.
#pragma once

#include <platform/result.h>
#include <platform/xps_package.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::zip {

class ArchiveReader {
 public:
  // The central directory is read once here and its names indexed, so that
  // finding an entry costs the same in an archive of thousands; an archive
  // of more than max_items entries is refused.
  static Result<std::unique_ptr<ArchiveReader>> open(std::u16string_view file,
                                                     uint64_t max_items = xps::PackageLimits{}.max_items);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The entries of the archive (a name stored twice counts twice).
  uint64_t entry_count() const { return entries_; }
  // Whether the archive holds an entry of exactly that name (the first one
  // of the name); it becomes the current entry. An entry left open is
  // closed unchecked first.
  Result<bool> locate(std::string_view name);
  // Opens the current entry after checking it against limits.
  Status open_entry(const xps::PackageLimits& limits = {});
  bool entry_open() const { return entry_open_; }
  // Up to out.size() bytes of the open entry; 0 at its end.
  Result<size_t> read(std::span<std::byte> out);
  // Fails when the entry was not read to its end or its checksum does not
  // match; nothing happens without an open entry.
  Status close_entry();

 private:
  ArchiveReader() = default;
  // Where an entry's directory record is (minizip's file position).
  struct EntryPosition {
    uint64_t directory_offset = 0;
    uint64_t number = 0;
  };
  void* zip_ = nullptr;
  bool entry_open_ = false;
  uint64_t entries_ = 0;
  std::unordered_map<std::string, EntryPosition> index_;
};

class ArchiveWriter {
 public:
  enum class Mode {
    Create,  // a new archive, replacing a file there
    Append,  // entries added to an existing archive
  };
  static Result<std::unique_ptr<ArchiveWriter>> open(std::u16string_view file, Mode mode);
  // Closes the archive (an open entry with it); a failure here is lost.
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Starts an entry deflated at zlib's default level, without date,
  // attributes, extra fields, comment or password; an entry still open is
  // closed first.
  Status begin(std::string_view name);
  bool entry_open() const { return entry_open_; }
  Status write(std::span<const std::byte> bytes);
  // Nothing happens without an open entry.
  Status end();
  // Writes the central directory; the writer is spent either way.
  Status close();

 private:
  ArchiveWriter() = default;
  void* zip_ = nullptr;
  bool entry_open_ = false;
};

}  // namespace platform::zip
