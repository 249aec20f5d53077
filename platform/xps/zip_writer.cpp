#include "zip_writer.h"

#include <platform/files.h>

#include <fcntl.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::xps {

namespace {

// 1980-01-01 00:00 as a DOS date and time, the earliest a ZIP item can carry:
// every item gets it, so that the same job gives the same bytes.
constexpr uLong kFixedDosDate = ((0u << 9 | 1u << 5 | 1u) << 16) | 0u;
// Item names are UTF-8.
constexpr uLong kUtf8NameFlag = 0x0800;
// minizip's default memory level for deflate.
constexpr int kMemLevel = 8;
constexpr uint64_t kFull32 = 0xFFFFFFFFu;

Error write_error(const char* what, int error) {
  return Error::win32(win32_error_from_errno(error), std::string(what) + " (" + std::strerror(error) + ")");
}

}  // namespace

// The file minizip writes through: a buffer of the last stretch written, so
// that the completion of a local header still in it costs no system call.
// What minizip writes before the buffer (the header of an item larger than
// it) goes to its place in the file at once.
class ZipWriter::Output {
 public:
  static constexpr size_t kSize = 256 * 1024;

  explicit Output(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<std::byte[]>(kSize)) {}
  ~Output() { ::close(fd_); }

  bool write(const std::byte* bytes, size_t n) {
    if (error_) return false;
    while (n > 0) {
      size_t k = 0;
      if (discard_) {
        k = n;
      } else if (position_ < start_) {
        k = static_cast<size_t>(std::min<uint64_t>(n, start_ - position_));
        if (!pwrite_all(bytes, k, position_)) return false;
      } else if (position_ <= start_ + used_ && position_ < start_ + kSize) {
        const size_t at = static_cast<size_t>(position_ - start_);
        k = std::min(n, kSize - at);
        std::memcpy(buffer_.get() + at, bytes, k);
        used_ = std::max(used_, at + k);
      } else {
        // Past the buffer: what it holds goes out, and it starts again here.
        if (!flush()) return false;
        start_ = position_;
        if (n < kSize) continue;
        k = n;
        if (!pwrite_all(bytes, k, position_)) return false;
        start_ = position_ + k;
      }
      bytes += k;
      n -= k;
      position_ += k;
      end_ = std::max(end_, position_);
    }
    return true;
  }

  bool flush() {
    if (discard_ || used_ == 0) return !error_;
    if (!pwrite_all(buffer_.get(), used_, start_)) return false;
    start_ += used_;
    used_ = 0;
    return true;
  }

  uint64_t position() const { return position_; }
  bool seek(uint64_t offset, int origin) {
    switch (origin) {
      case ZLIB_FILEFUNC_SEEK_SET: position_ = offset; return true;
      case ZLIB_FILEFUNC_SEEK_CUR: position_ += offset; return true;
      case ZLIB_FILEFUNC_SEEK_END: position_ = end_ + offset; return true;
      default: return false;
    }
  }
  int error() const { return error_; }
  int fd() const { return fd_; }
  // From now on nothing reaches the file: it is being dropped.
  void discard() { discard_ = true; }

 private:
  bool pwrite_all(const std::byte* bytes, size_t n, uint64_t at) {
    while (n > 0) {
      const ssize_t put = ::pwrite(fd_, bytes, n, static_cast<off_t>(at));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        error_ = put < 0 ? errno : ENOSPC;
        return false;
      }
      bytes += put;
      n -= static_cast<size_t>(put);
      at += static_cast<uint64_t>(put);
    }
    return true;
  }

  int fd_;
  std::unique_ptr<std::byte[]> buffer_;
  uint64_t start_ = 0;  // where the buffer's first byte goes in the file
  size_t used_ = 0;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  int error_ = 0;
  bool discard_ = false;
};

// One deflate stream for every item of the archive: reset between items,
// made again only when the level changes. The bytes it makes for the same
// input and level are those minizip's own stream would make.
class ZipWriter::Deflater {
 public:
  static constexpr size_t kOut = 64 * 1024;

  Deflater() : out_(std::make_unique_for_overwrite<std::byte[]>(kOut)) {}
  ~Deflater() {
    if (ready_) deflateEnd(&z_);
  }

  bool start(int level) {
    if (ready_ && level == level_) return deflateReset(&z_) == Z_OK;
    if (ready_) deflateEnd(&z_);
    z_ = z_stream{};
    ready_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    level_ = level;
    return ready_;
  }
  // Deflates bytes (finish: and ends the stream), handing what comes out to
  // put; false when zlib or put fails.
  template <class Put>
  bool run(std::span<const std::byte> bytes, bool finish, Put&& put) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(bytes.data()));
    z_.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      z_.next_out = reinterpret_cast<Bytef*>(out_.get());
      z_.avail_out = static_cast<uInt>(kOut);
      const int rc = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) return false;
      const size_t made = kOut - z_.avail_out;
      if (made > 0 && !put(std::span<const std::byte>(out_.get(), made))) return false;
      if (finish ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) return true;
    }
  }

 private:
  z_stream z_{};
  bool ready_ = false;
  int level_ = 0;
  std::unique_ptr<std::byte[]> out_;
};

namespace {

using Output = ZipWriter::Output;

// minizip's view of the file: the "path" it passes to open is the Output.
voidpf ZCALLBACK open_output(voidpf, const void* output, int) { return const_cast<void*>(output); }
uLong ZCALLBACK read_output(voidpf, voidpf, void*, uLong) { return 0; }  // only an archive added to is read
uLong ZCALLBACK write_output(voidpf, voidpf stream, const void* bytes, uLong size) {
  return static_cast<Output*>(stream)->write(static_cast<const std::byte*>(bytes), size) ? size : 0;
}
ZPOS64_T ZCALLBACK tell_output(voidpf, voidpf stream) { return static_cast<Output*>(stream)->position(); }
long ZCALLBACK seek_output(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  return static_cast<Output*>(stream)->seek(offset, origin) ? 0 : -1;
}
int ZCALLBACK close_output(voidpf, voidpf stream) { return static_cast<Output*>(stream)->flush() ? 0 : -1; }
int ZCALLBACK error_output(voidpf, voidpf stream) { return static_cast<Output*>(stream)->error() ? 1 : 0; }

}  // namespace

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return write_error("cannot open the package file", errno);
  std::unique_ptr<ZipWriter> w(new ZipWriter());
  w->output_ = std::make_unique<Output>(fd);
  zlib_filefunc64_def functions{open_output, read_output, write_output, tell_output,
                                seek_output, close_output, error_output, nullptr};
  w->zip_ = zipOpen2_64(w->output_.get(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (!w->zip_) return Error{E_OUTOFMEMORY, "cannot start the ZIP archive"};
  return w;
}

ZipWriter::ZipWriter() : deflater_(std::make_unique<Deflater>()) {}

ZipWriter::~ZipWriter() {
  if (!zip_) return;
  // An archive left unfinished is dropped: minizip frees what it holds, and
  // writes nothing more.
  output_->discard();
  zipClose(zip_, nullptr);
}

Status ZipWriter::open_item(std::string_view name, int method, int level, bool raw, uint64_t size) {
  if (open_) return Error{E_UNEXPECTED, "an item is still open"};
  if (!zip_) return Error{E_UNEXPECTED, "the archive is finished"};
  zip_fileinfo info{};
  info.dosDate = kFixedDosDate;
  const std::string item(name);
  const int rc = zipOpenNewFileInZip4_64(zip_, item.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                         raw ? 1 : 0, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                         kUtf8NameFlag, size >= kFull32 ? 1 : 0);
  if (output_->error()) return write_error("cannot write the package", output_->error());
  if (rc == ZIP_PARAMERROR) return Error{E_INVALIDARG, "the name is too long for a ZIP item"};
  if (rc != ZIP_OK) return Error{E_FAIL, "cannot start a ZIP item"};
  open_ = true;
  return {};
}

Status ZipWriter::begin(std::string_view name, bool deflate, int level, uint64_t size) {
  if (!deflate) return open_item(name, 0, 0, false, size);
  // minizip writes the item as it comes and is told its sizes and checksum
  // at its end.
  if (auto s = open_item(name, Z_DEFLATED, level, true, size); !s) return s;
  if (!deflater_->start(level)) {
    open_ = false;
    zipCloseFileInZipRaw64(zip_, 0, 0);
    return Error{E_OUTOFMEMORY, "cannot start compressing a ZIP item"};
  }
  deflating_ = true;
  uncompressed_ = 0;
  crc_ = crc32(0, nullptr, 0);
  return {};
}

Status ZipWriter::put_deflated(std::span<const std::byte> bytes) {
  const int rc = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
  if (output_->error()) return write_error("cannot write the package", output_->error());
  if (rc != ZIP_OK) return Error{E_FAIL, "cannot compress a ZIP item"};
  return {};
}

Status ZipWriter::begin_copy(std::string_view name, int method, uint64_t size) {
  return open_item(name, method, Z_DEFAULT_COMPRESSION, true, size);
}

Status ZipWriter::write(std::span<const std::byte> bytes) {
  if (!open_) return Error{E_UNEXPECTED, "no item is open"};
  if (deflating_) {
    Status put;
    while (!bytes.empty()) {
      const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
      crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
      uncompressed_ += n;
      if (!deflater_->run(bytes.first(n), false, [&](std::span<const std::byte> made) {
            return static_cast<bool>(put = put_deflated(made));
          }))
        return put ? Status(Error{E_FAIL, "cannot compress a ZIP item"}) : put;
      bytes = bytes.subspan(n);
    }
    return {};
  }
  while (!bytes.empty()) {
    const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    const int rc = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(n));
    if (output_->error()) return write_error("cannot write the package", output_->error());
    if (rc != ZIP_OK) return Error{E_FAIL, "cannot compress a ZIP item"};
    bytes = bytes.subspan(n);
  }
  return {};
}

Status ZipWriter::end() {
  if (!open_) return Error{E_UNEXPECTED, "no item is open"};
  open_ = false;
  if (deflating_) {
    deflating_ = false;
    Status put;
    const bool finished = deflater_->run({}, true, [&](std::span<const std::byte> made) {
      return static_cast<bool>(put = put_deflated(made));
    });
    const int rc = zipCloseFileInZipRaw64(zip_, uncompressed_, crc_);
    if (!put) return put;
    if (!finished) return Error{E_FAIL, "cannot compress a ZIP item"};
    if (output_->error()) return write_error("cannot write the package", output_->error());
    if (rc == ZIP_BADZIPFILE) return Error{E_FAIL, "an item grew to 4 GiB or more"};
    if (rc != ZIP_OK) return Error{E_FAIL, "cannot end a ZIP item"};
    return {};
  }
  const int rc = zipCloseFileInZip(zip_);
  if (output_->error()) return write_error("cannot write the package", output_->error());
  // minizip leaves no room for sizes of 4 GiB or more in an item begun as a
  // small one.
  if (rc == ZIP_BADZIPFILE) return Error{E_FAIL, "an item grew to 4 GiB or more"};
  if (rc != ZIP_OK) return Error{E_FAIL, "cannot end a ZIP item"};
  return {};
}

Status ZipWriter::end_copy(uint64_t size, uint32_t crc) {
  if (!open_) return Error{E_UNEXPECTED, "no item is open"};
  open_ = false;
  const int rc = zipCloseFileInZipRaw64(zip_, size, crc);
  if (output_->error()) return write_error("cannot write the package", output_->error());
  if (rc != ZIP_OK) return Error{E_FAIL, "cannot end a ZIP item"};
  return {};
}

Status ZipWriter::finish() {
  if (open_) return Error{E_UNEXPECTED, "an item is still open"};
  if (!zip_) return Error{E_UNEXPECTED, "the archive is finished"};
  const int rc = zipClose(zip_, nullptr);
  zip_ = nullptr;
  if (output_->error()) return write_error("cannot write the package", output_->error());
  if (rc != ZIP_OK) return Error{E_FAIL, "cannot write the ZIP directory"};
  if (::fsync(output_->fd()) != 0) return write_error("cannot flush the package", errno);
  return {};
}

}  // namespace platform::xps
