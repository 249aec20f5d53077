#include "zip_reader.h"

#include "part_names.h"
#include "zlib_streams.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>

#include <fcntl.h>
#include <minizip/unzip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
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

// Up to bytes.size() bytes of the archive from at; the whole range must lie
// inside the file.
Result<size_t> read_at(const ZipFile& file, std::u16string_view part, uint64_t at, std::span<std::byte> bytes) {
  if (at > file.size() || bytes.size() > file.size() - at)
    return part_error(part, "data runs past the end of the archive (truncated)");
  ssize_t got;
  do {
    got = ::pread(file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(at));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return part_error(part, "cannot read the archive (truncated)");
  return static_cast<size_t>(got);
}

class ZipPartReader;

// The content of one part. Whether its checksums have been checked by a
// complete read is kept here, so that a part read once is copied later
// without being inflated again.
class ZipContent final : public Content, public std::enable_shared_from_this<ZipContent> {
 public:
  // part lives in the archive, which the content keeps alive.
  ZipContent(std::shared_ptr<const ZipArchive> archive, std::shared_ptr<const ZipFile> file, const ZipPart& part)
      : archive_(std::move(archive)), file_(std::move(file)), part_(part) {}
  uint64_t size() const override { return part_.size(); }
  Result<std::unique_ptr<ContentReader>> open() const override;
  bool from_package() const override { return true; }
  std::optional<StoredItem> stored_item() const override {
    // The pieces of an interleaved part are separate deflate streams.
    if (part_.items.size() != 1) return std::nullopt;
    const ZipItem& item = part_.items.front();
    return StoredItem{item.method, item.crc, item.compressed, item.uncompressed};
  }
  Status copy_stored(const std::function<Status(std::span<const std::byte>)>& sink) const override;

  const ZipFile& file() const { return *file_; }
  const ZipPart& part() const { return part_; }
  void checked() const { checked_ = true; }

 private:
  std::shared_ptr<const ZipArchive> archive_;
  std::shared_ptr<const ZipFile> file_;
  const ZipPart& part_;
  mutable std::atomic<bool> checked_{false};
};

// Checks an item's bytes as they pass: its size and checksum, inflating
// deflated bytes through the inflater given. The data itself goes to
// on_data (for a reader) or nowhere (for a copy).
class ItemCheck {
 public:
  ItemCheck(const ZipItem& item, std::u16string_view part) : item_(item), part_(part) {}

  // The uncompressed bytes of a stored item, or what inflate made.
  Status data(std::span<const std::byte> bytes) {
    if (bytes.size() > item_.uncompressed - produced_) return part_error(part_, "holds more data than its declared size");
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    produced_ += bytes.size();
    return {};
  }
  Status finish() const {
    if (produced_ != item_.uncompressed) return part_error(part_, "compressed data ends before its declared size");
    if (crc_ != item_.crc) return part_error(part_, "checksum mismatch (damaged archive)");
    return {};
  }
  uint64_t produced() const { return produced_; }

 private:
  const ZipItem& item_;
  std::u16string_view part_;
  uint64_t produced_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

// Reads one part: its items one after the other, each inflated (or copied)
// from the file and checked against its size and CRC at its end.
class ZipPartReader final : public ContentReader {
 public:
  explicit ZipPartReader(std::shared_ptr<const ZipContent> content)
      : content_(std::move(content)), part_(content_->part()) {}

  Result<size_t> read(std::span<std::byte> out) override {
    size_t total = 0;
    while (total < out.size() && index_ < part_.items.size()) {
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

  Result<size_t> read_item(std::span<std::byte> out) {
    const ZipItem& it = item();
    if (!check_) check_.emplace(it, part_.name);
    const uint64_t left = it.uncompressed - check_->produced();
    if (left == 0) return size_t{0};
    out = out.first(static_cast<size_t>(std::min<uint64_t>(out.size(), left)));
    size_t n = 0;
    if (it.method == 0) {
      auto got = read_at(content_->file(), part_.name, it.data_offset + check_->produced(), out);
      if (!got) return got.error();
      n = *got;
    } else {
      if (!inflater_) {
        auto taken = Inflater::take();
        if (!taken) return taken.error();
        inflater_ = std::move(*taken);
      }
      z_stream& z = inflater_->stream();
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      while (z.avail_out > 0) {
        if (z.avail_in == 0) {
          const auto input = inflater_->input();
          const size_t want = static_cast<size_t>(std::min<uint64_t>(it.compressed - consumed_, input.size()));
          if (want == 0) return part_error(part_.name, "compressed data ends early (damaged or truncated)");
          auto got = read_at(content_->file(), part_.name, it.data_offset + consumed_, input.first(want));
          if (!got) return got.error();
          consumed_ += *got;
          z.next_in = reinterpret_cast<Bytef*>(input.data());
          z.avail_in = static_cast<uInt>(*got);
        }
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return part_error(part_.name, "compressed data is damaged");
      }
      n = out.size() - z.avail_out;
      if (n == 0) return part_error(part_.name, "compressed data ends before its declared size");
    }
    if (auto s = check_->data(out.first(n)); !s) return s.error();
    return n;
  }

  Status finish_item() {
    if (auto s = check_->finish(); !s) return s;
    check_.reset();
    consumed_ = 0;
    if (inflater_) inflater_->reset();
    if (++index_ == part_.items.size()) {
      inflater_.reset();  // back to the thread for the next item
      content_->checked();
    }
    return {};
  }

  std::shared_ptr<const ZipContent> content_;
  const ZipPart& part_;
  size_t index_ = 0;
  uint64_t consumed_ = 0;
  std::optional<ItemCheck> check_;
  Inflater::Handle inflater_;
};

Result<std::unique_ptr<ContentReader>> ZipContent::open() const {
  return std::unique_ptr<ContentReader>(std::make_unique<ZipPartReader>(shared_from_this()));
}

Status ZipContent::copy_stored(const std::function<Status(std::span<const std::byte>)>& sink) const {
  if (part_.items.size() != 1) return Content::copy_stored(sink);
  const ZipItem& item = part_.items.front();
  auto inflater = Inflater::take();
  if (!inflater) return inflater.error();
  Inflater& inf = **inflater;
  const auto input = inf.input();
  // A complete read has checked the item already: then the bytes only pass.
  std::optional<ItemCheck> check;
  if (!checked_) check.emplace(item, part_.name);
  z_stream& z = inf.stream();
  bool ended = false;
  for (uint64_t done = 0; done < item.compressed;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(item.compressed - done, input.size()));
    size_t have = 0;
    while (have < want) {
      auto got = read_at(*file_, part_.name, item.data_offset + done + have, input.subspan(have, want - have));
      if (!got) return got.error();
      have += *got;
    }
    done += have;
    const auto chunk = input.first(have);
    if (auto s = sink(chunk); !s) return s;
    if (!check) continue;
    if (item.method == 0) {
      if (auto s = check->data(chunk); !s) return s;
      continue;
    }
    if (ended) continue;  // what follows the end of the stream is never read either
    z.next_in = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(chunk.size());
    // Until the input is used up and the output buffer was not filled, so
    // that nothing waits inside the state.
    do {
      const auto out = inf.output();
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      const int rc = ::inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        return part_error(part_.name, "compressed data is damaged");
      if (auto s = check->data(out.first(out.size() - z.avail_out)); !s) return s;
      ended = rc == Z_STREAM_END;
    } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
  }
  if (!check) return {};
  if (item.method != 0 && !ended) return part_error(part_.name, "compressed data ends early (damaged or truncated)");
  if (auto s = check->finish(); !s) return s;
  checked_ = true;
  return {};
}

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

  unzFile z = unzOpen64(path.c_str());
  if (!z) return part_error(shown, "not a ZIP archive, or truncated (no central directory)");
  struct Closer {
    unzFile z;
    ~Closer() { unzClose(z); }
  } closer{z};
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
