#include "zip_writer.h"

#include "zip_format.h"

#include <platform/files.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::xps {

namespace {

// Large enough that writes come in few calls; items smaller than it have
// their header completed before it leaves memory.
constexpr size_t kBufferSize = 256 * 1024;
// Directory entries kept in memory before they go to the spill file.
constexpr size_t kDirectoryChunk = 64 * 1024;
// Version 2.0 reads deflate; 4.5 is needed for zip64 records.
constexpr uint16_t kVersion = 20;
constexpr uint16_t kVersionZip64 = 45;

Error write_error(const char* what, int error) {
  return Error::win32(win32_error_from_errno(error), std::string(what) + " (" + std::strerror(error) + ")");
}

Status write_all(int fd, std::span<const std::byte> bytes, const char* what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return write_error(what, n < 0 ? errno : ENOSPC);
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return {};
}

Status pwrite_all(int fd, std::span<const std::byte> bytes, uint64_t at, const char* what) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return write_error(what, n < 0 ? errno : ENOSPC);
    bytes = bytes.subspan(static_cast<size_t>(n));
    at += static_cast<uint64_t>(n);
  }
  return {};
}

template <class Record>
std::span<const std::byte> bytes_of(const Record& r) {
  return {reinterpret_cast<const std::byte*>(&r), sizeof r};
}

// An unnamed file beside path, gone when closed: O_TMPFILE where the file
// system has it, else a named one unlinked at once.
int open_spill(const std::filesystem::path& path) {
  const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = (dir / ".zipdir.XXXXXX").string();
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const std::filesystem::path& path) {
  std::unique_ptr<ZipWriter> w(new ZipWriter());
  w->path_ = path;
  w->fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (w->fd_ < 0) return write_error("cannot open the package file", errno);
  w->buffer_ = std::make_unique_for_overwrite<std::byte[]>(kBufferSize);
  return w;
}

ZipWriter::~ZipWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (spill_fd_ >= 0) ::close(spill_fd_);
}

Status ZipWriter::flush() {
  if (auto s = write_all(fd_, {buffer_.get(), used_}, "cannot write the package"); !s) return s;
  buffer_offset_ += used_;
  used_ = 0;
  return {};
}

Status ZipWriter::put(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    if (used_ == kBufferSize) {
      if (auto s = flush(); !s) return s;
    }
    const size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes = bytes.subspan(n);
  }
  return {};
}

Status ZipWriter::begin(std::string_view name, uint16_t method) {
  if (open_) return Error{E_UNEXPECTED, "an item is still open"};
  if (name.size() > zip::kMax16) return Error{E_INVALIDARG, "the name is too long for a ZIP item"};
  zip::LocalHeader h{};
  h.signature = zip::kLocalHeaderSignature;
  h.version_needed = kVersion;
  h.flags = zip::kFlagUtf8Name;
  h.method = method;
  h.time = zip::kFixedTime;
  h.date = zip::kFixedDate;
  h.name_size = static_cast<uint16_t>(name.size());
  // crc and sizes are written by end().
  header_offset_ = buffer_offset_ + used_;
  if (auto s = put(bytes_of(h)); !s) return s;
  if (auto s = put(std::as_bytes(std::span(name))); !s) return s;
  open_ = true;
  name_ = name;
  method_ = method;
  written_ = 0;
  return {};
}

Status ZipWriter::write(std::span<const std::byte> bytes) {
  if (!open_) return Error{E_UNEXPECTED, "no item is open"};
  written_ += bytes.size();
  return put(bytes);
}

Status ZipWriter::end(uint64_t size, uint32_t crc) {
  if (!open_) return Error{E_UNEXPECTED, "no item is open"};
  open_ = false;
  if (size >= zip::kMax32 || written_ >= zip::kMax32)
    return Error{HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE), "4 GiB or more (too large for a ZIP item)"};
  // The header's crc and sizes, in place: in the buffer while it is there.
  unsigned char fields[12];
  store_le<uint32_t>(fields, crc);
  store_le<uint32_t>(fields + 4, static_cast<uint32_t>(written_));
  store_le<uint32_t>(fields + 8, static_cast<uint32_t>(size));
  const uint64_t at = header_offset_ + offsetof(zip::LocalHeader, crc);
  if (at >= buffer_offset_) {
    std::memcpy(buffer_.get() + (at - buffer_offset_), fields, sizeof fields);
  } else if (auto s = pwrite_all(fd_, std::as_bytes(std::span(fields)), at, "cannot write the package"); !s) {
    return s;
  }

  zip::CentralHeader c{};
  const bool far = header_offset_ >= zip::kMax32;
  c.signature = zip::kCentralHeaderSignature;
  c.version_made_by = far ? kVersionZip64 : kVersion;
  c.version_needed = far ? kVersionZip64 : kVersion;
  c.flags = zip::kFlagUtf8Name;
  c.method = method_;
  c.time = zip::kFixedTime;
  c.date = zip::kFixedDate;
  c.crc = crc;
  c.compressed = static_cast<uint32_t>(written_);
  c.uncompressed = static_cast<uint32_t>(size);
  c.name_size = static_cast<uint16_t>(name_.size());
  c.local_header_offset = far ? zip::kMax32 : static_cast<uint32_t>(header_offset_);
  unsigned char extra[sizeof(zip::ExtraHeader) + 8];
  if (far) {
    store_le<uint16_t>(extra, zip::kZip64ExtraId);
    store_le<uint16_t>(extra + 2, 8);
    store_le<uint64_t>(extra + 4, header_offset_);
    c.extra_size = static_cast<uint16_t>(sizeof extra);
  }
  directory_.append(reinterpret_cast<const char*>(&c), sizeof c);
  directory_ += name_;
  if (far) directory_.append(reinterpret_cast<const char*>(extra), sizeof extra);
  ++entries_;
  if (directory_.size() >= kDirectoryChunk) return spill_directory();
  return {};
}

Status ZipWriter::spill_directory() {
  if (spill_fd_ < 0) {
    spill_fd_ = open_spill(path_);
    if (spill_fd_ < 0) return write_error("cannot make a temporary file", errno);
  }
  if (auto s = write_all(spill_fd_, std::as_bytes(std::span(directory_)), "cannot write a temporary file"); !s) return s;
  spilled_ += directory_.size();
  directory_.clear();
  return {};
}

Status ZipWriter::finish() {
  if (open_) return Error{E_UNEXPECTED, "an item is still open"};
  const uint64_t directory_offset = buffer_offset_ + used_;
  // What went to the spill file comes back in order, then the rest.
  if (spilled_ > 0) {
    if (auto s = flush(); !s) return s;
    for (uint64_t at = 0; at < spilled_;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(spilled_ - at, kBufferSize));
      ssize_t got;
      do {
        got = ::pread(spill_fd_, buffer_.get(), want, static_cast<off_t>(at));
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return write_error("cannot read a temporary file", got < 0 ? errno : EIO);
      used_ = static_cast<size_t>(got);
      if (auto s = flush(); !s) return s;
      at += static_cast<uint64_t>(got);
    }
  }
  if (auto s = put(std::as_bytes(std::span(directory_))); !s) return s;
  const uint64_t directory_size = buffer_offset_ + used_ - directory_offset;
  const bool zip64 = entries_ >= zip::kMax16 || directory_offset >= zip::kMax32 || directory_size >= zip::kMax32;
  if (zip64) {
    const uint64_t end64_offset = buffer_offset_ + used_;
    zip::Zip64EndRecord end64{};
    end64.signature = zip::kZip64EndSignature;
    end64.record_size = sizeof end64 - offsetof(zip::Zip64EndRecord, version_made_by);
    end64.version_made_by = kVersionZip64;
    end64.version_needed = kVersionZip64;
    end64.disk_entries = entries_;
    end64.entries = entries_;
    end64.directory_size = directory_size;
    end64.directory_offset = directory_offset;
    zip::Zip64Locator locator{};
    locator.signature = zip::kZip64LocatorSignature;
    locator.end_offset = end64_offset;
    locator.disks = 1;
    if (auto s = put(bytes_of(end64)); !s) return s;
    if (auto s = put(bytes_of(locator)); !s) return s;
  }
  zip::EndRecord end{};
  end.signature = zip::kEndSignature;
  end.disk_entries = zip64 ? zip::kMax16 : static_cast<uint16_t>(entries_);
  end.entries = zip64 ? zip::kMax16 : static_cast<uint16_t>(entries_);
  end.directory_size = zip64 ? zip::kMax32 : static_cast<uint32_t>(directory_size);
  end.directory_offset = zip64 ? zip::kMax32 : static_cast<uint32_t>(directory_offset);
  if (auto s = put(bytes_of(end)); !s) return s;
  if (auto s = flush(); !s) return s;
  if (::fsync(fd_) != 0) return write_error("cannot flush the package", errno);
  return {};
}

}  // namespace platform::xps
