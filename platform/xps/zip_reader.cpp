#include "zip_reader.h"

#include "part_names.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <fcntl.h>
#include <minizip/unzip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::xps {

class ZipFile {
 public:
  explicit ZipFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~ZipFile() { ::close(fd_); }
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }

 private:
  int fd_;
  uint64_t size_;
};

namespace {

constexpr size_t kChunk = 64 * 1024;

// Reads one part: its items one after the other, each inflated (or copied)
// from the file and checked against its size and CRC at its end.
class ZipPartReader final : public ContentReader {
 public:
  ZipPartReader(std::shared_ptr<const ZipFile> file, const ZipPart& part) : file_(std::move(file)), part_(part) {}
  ~ZipPartReader() override {
    if (inflating_) inflateEnd(&z_);
  }

  Result<size_t> read(std::span<std::byte> out) override {
    size_t total = 0;
    while (total < out.size()) {
      if (index_ >= part_.items.size()) break;
      auto n = read_item(out.subspan(total));
      if (!n) return n.error();
      if (*n == 0) {
        if (auto s = finish_item(); !s) return s.error();
        continue;
      }
      total += *n;
    }
    return total;
  }

 private:
  const ZipItem& item() const { return part_.items[index_]; }

  // Up to bytes.size() bytes of the archive from at; the whole range must lie
  // inside the file.
  Result<size_t> read_at(uint64_t at, std::span<std::byte> bytes) {
    if (at > file_->size() || bytes.size() > file_->size() - at)
      return part_error(part_.name, "data runs past the end of the archive (truncated)");
    ssize_t got;
    do {
      got = ::pread(file_->fd(), bytes.data(), bytes.size(), static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return part_error(part_.name, "cannot read the archive (truncated)");
    return static_cast<size_t>(got);
  }

  Result<size_t> fill_input() {
    const uint64_t left = item().compressed - consumed_;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kChunk));
    if (want == 0) return size_t{0};
    in_.resize(kChunk);
    auto got = read_at(item().data_offset + consumed_, std::span(in_).first(want));
    if (got) consumed_ += *got;
    return got;
  }

  Result<size_t> read_item(std::span<std::byte> out) {
    const ZipItem& it = item();
    const uint64_t left = it.uncompressed - produced_;
    if (left == 0) return size_t{0};
    out = out.first(static_cast<size_t>(std::min<uint64_t>(out.size(), left)));
    size_t n = 0;
    if (it.method == 0) {
      auto got = read_at(it.data_offset + produced_, out);
      if (!got) return got.error();
      n = *got;
    } else {
      if (!inflating_) {
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return Error{E_OUTOFMEMORY, "xps: cannot start inflate"};
        inflating_ = true;
      }
      z_.next_out = reinterpret_cast<Bytef*>(out.data());
      z_.avail_out = static_cast<uInt>(out.size());
      while (z_.avail_out > 0) {
        if (z_.avail_in == 0) {
          auto got = fill_input();
          if (!got) return got.error();
          if (*got == 0) return part_error(part_.name, "compressed data ends early (damaged or truncated)");
          z_.next_in = reinterpret_cast<Bytef*>(in_.data());
          z_.avail_in = static_cast<uInt>(*got);
        }
        const int rc = ::inflate(&z_, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return part_error(part_.name, "compressed data is damaged");
      }
      n = out.size() - z_.avail_out;
      if (n == 0) return part_error(part_.name, "compressed data ends before its declared size");
    }
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(n));
    produced_ += n;
    return n;
  }

  Status finish_item() {
    if (crc_ != item().crc) return part_error(part_.name, "checksum mismatch (damaged archive)");
    if (inflating_) {
      inflateEnd(&z_);
      inflating_ = false;
    }
    ++index_;
    produced_ = consumed_ = 0;
    crc_ = crc32(0, nullptr, 0);
    return {};
  }

  std::shared_ptr<const ZipFile> file_;
  const ZipPart& part_;
  size_t index_ = 0;
  uint64_t produced_ = 0, consumed_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
  z_stream z_{};
  bool inflating_ = false;
  std::vector<std::byte> in_;
};

class ZipContent final : public Content {
 public:
  // part lives in the archive, which the content keeps alive.
  ZipContent(std::shared_ptr<const ZipArchive> archive, std::shared_ptr<const ZipFile> file, const ZipPart& part)
      : archive_(std::move(archive)), file_(std::move(file)), part_(part) {}
  uint64_t size() const override { return part_.size(); }
  Result<std::unique_ptr<ContentReader>> open() const override {
    return std::unique_ptr<ContentReader>(std::make_unique<ZipPartReader>(file_, part_));
  }

 private:
  std::shared_ptr<const ZipArchive> archive_;
  std::shared_ptr<const ZipFile> file_;
  const ZipPart& part_;
};

// An interleaved part is stored as items "<part>/[n].piece", the last one
// "<part>/[n].last.piece". Returns the piece number and whether it is the last.
bool split_piece(std::u16string& name, uint64_t& number, bool& last) {
  const size_t slash = name.rfind(u'/');
  const std::u16string_view file = std::u16string_view(name).substr(slash + 1);
  const std::u16string lower = part_key(file);
  if (lower.size() < 8 || lower.front() != u'[' || !lower.ends_with(u".piece")) return false;
  const size_t close = lower.find(u']');
  if (close == std::u16string::npos || close < 2) return false;
  const auto rest = std::u16string_view(lower).substr(close + 1);
  if (rest == u".piece") last = false;
  else if (rest == u".last.piece") last = true;
  else return false;
  number = 0;
  for (size_t i = 1; i < close; ++i) {
    if (lower[i] < u'0' || lower[i] > u'9' || number > 1'000'000) return false;
    number = number * 10 + (lower[i] - u'0');
  }
  name.resize(slash);
  return true;
}

}  // namespace

uint64_t ZipPart::size() const {
  uint64_t total = 0;
  for (const auto& i : items) total += i.uncompressed;
  return total;
}

ZipArchive::~ZipArchive() = default;

const ZipPart* ZipArchive::find(std::u16string_view part_name) const {
  auto it = parts_.find(part_key(part_name));
  return it == parts_.end() ? nullptr : &it->second;
}

ContentPtr ZipArchive::content(const ZipPart& part) const {
  return std::make_shared<ZipContent>(shared_from_this(), file_, part);
}

Result<std::shared_ptr<ZipArchive>> ZipArchive::open(const std::filesystem::path& path, const PackageLimits& limits) {
  const std::u16string shown = os_path(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::win32(win32_error_from_errno(errno), "xps: cannot open " + path.string());
  const off_t end = ::lseek(fd, 0, SEEK_END);
  auto file = std::make_shared<ZipFile>(fd, end < 0 ? 0 : static_cast<uint64_t>(end));
  std::shared_ptr<ZipArchive> archive(new ZipArchive());
  archive->file_ = file;

  const Unique<unzFile, &unzClose> directory(unzOpen64(path.c_str()));
  if (!directory) return part_error(shown, "not a ZIP archive, or truncated (no central directory)");
  unzFile z = directory.get();
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(z, &global) != UNZ_OK) return part_error(shown, "unreadable central directory");
  if (global.number_entry > limits.max_items) return part_error(shown, "too many items");
  uint64_t total = 0;
  // Interleaved parts: pieces gathered by part, checked once all are known.
  struct Pieces {
    std::map<uint64_t, ZipItem> items;
    bool has_last = false;
    uint64_t last = 0;
    std::u16string shown;
  };
  std::map<std::u16string, Pieces> pieces;
  std::vector<char> name_buf(65536);
  int rc = unzGoToFirstFile(z);
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, name_buf.data(), static_cast<uLong>(name_buf.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
      return part_error(shown, "unreadable central directory entry");
    const std::string item_name(name_buf.data(), std::min<size_t>(info.size_filename, name_buf.size() - 1));
    ++archive->item_count_;
    // Folders are not parts.
    if (!item_name.empty() && item_name.back() == '/' && info.uncompressed_size == 0) {
      rc = unzGoToNextFile(z);
      continue;
    }
    auto name = part_name_from_item(item_name);
    if (!name) return name.error();
    ZipItem item;
    item.part_name = *name;
    item.compressed = info.compressed_size;
    item.uncompressed = info.uncompressed_size;
    item.crc = static_cast<uint32_t>(info.crc);
    item.method = static_cast<int>(info.compression_method);
    if (info.flag & 1) return part_error(*name, "is encrypted");
    if (item.method != 0 && item.method != Z_DEFLATED) return part_error(*name, "uses an unknown compression method");
    if (item.method == 0 && item.compressed != item.uncompressed) return part_error(*name, "stored item with two sizes");
    if (item.uncompressed > limits.max_part_bytes) return part_error(*name, "is larger than the part size limit");
    if (item.uncompressed > limits.ratio_floor &&
        (item.compressed == 0 || item.uncompressed / item.compressed >= limits.max_ratio))
      return part_error(*name, "compression ratio above the limit (zip bomb)");
    total += item.uncompressed;
    if (total > limits.max_total_bytes) return part_error(*name, "the package is larger than the size limit (zip bomb)");
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(z, &method, &level, 1) != UNZ_OK)
      return part_error(*name, "damaged local header (truncated archive)");
    item.data_offset = unzGetCurrentFileZStreamPos64(z);
    unzCloseCurrentFile(z);
    if (item.data_offset > file->size() || item.compressed > file->size() - item.data_offset)
      return part_error(*name, "data runs past the end of the archive (truncated)");

    std::u16string part = item.part_name;
    uint64_t number = 0;
    bool last = false;
    if (split_piece(part, number, last)) {
      if (auto s = check_part_name(part); !s) return s.error();
      auto& p = pieces[part_key(part)];
      p.shown = part;
      item.part_name = part;
      if (!p.items.emplace(number, item).second) return part_error(part, "a piece is stored twice");
      if (last) {
        if (p.has_last) return part_error(part, "two last pieces");
        p.has_last = true;
        p.last = number;
      }
    } else {
      const auto key = part_key(part);
      if (archive->parts_.count(key)) return part_error(part, "is stored twice (duplicate part)");
      archive->parts_[key] = ZipPart{part, {item}};
    }
    rc = unzGoToNextFile(z);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) return part_error(shown, "damaged central directory");
  for (auto& [key, p] : pieces) {
    if (!p.has_last || p.items.size() != p.last + 1 || p.items.rbegin()->first != p.last)
      return part_error(p.shown, "interleaved part misses pieces");
    if (archive->parts_.count(key)) return part_error(p.shown, "is stored twice (duplicate part)");
    ZipPart zp{p.shown, {}};
    for (auto& [n, item] : p.items) zp.items.push_back(item);
    if (zp.size() > limits.max_part_bytes) return part_error(p.shown, "is larger than the part size limit");
    archive->parts_[key] = std::move(zp);
  }
  return archive;
}

}  // namespace platform::xps
