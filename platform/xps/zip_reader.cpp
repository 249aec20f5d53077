#include "zip_reader.h"

#include "part_names.h"
#include "zip_format.h"
#include "zlib_streams.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

namespace platform::xps {

class ZipFile {
 public:
  explicit ZipFile(int fd, uint64_t size) : fd_(fd), size_(size), id_([] {
    static std::atomic<uint64_t> next{1};
    return next++;
  }()) {}
  ~ZipFile() { ::close(fd_); }
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }
  // Never the same for two files opened in the process.
  uint64_t id() const { return id_; }

 private:
  int fd_;
  uint64_t size_;
  uint64_t id_;
};

namespace {

Result<size_t> pread_some(const ZipFile& file, std::u16string_view part, uint64_t at, std::span<std::byte> bytes) {
  ssize_t got;
  do {
    got = ::pread(file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(at));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return part_error(part, "cannot read the archive (truncated)");
  return static_cast<size_t>(got);
}

// Items are read mostly in the order they lie in the file (a page, its
// relationships, the next page...) and most are small: each thread keeps the
// last stretch of the file it read, and small reads inside it cost no system
// call. Its buffer is made once per thread.
struct ReadWindow {
  static constexpr size_t kSize = 256 * 1024;
  uint64_t file = 0;  // ZipFile::id(); 0 for none
  uint64_t start = 0;
  size_t size = 0;
  std::unique_ptr<std::byte[]> bytes;
};
thread_local ReadWindow read_window;

// Up to bytes.size() bytes of the archive from at; the whole range must lie
// inside the file.
Result<size_t> read_at(const ZipFile& file, std::u16string_view part, uint64_t at, std::span<std::byte> bytes) {
  if (at > file.size() || bytes.size() > file.size() - at)
    return part_error(part, "data runs past the end of the archive (truncated)");
  if (bytes.size() >= ReadWindow::kSize / 2) return pread_some(file, part, at, bytes);
  ReadWindow& w = read_window;
  if (w.file != file.id() || at < w.start || at + bytes.size() > w.start + w.size) {
    if (!w.bytes) w.bytes = std::make_unique_for_overwrite<std::byte[]>(ReadWindow::kSize);
    w.file = 0;
    auto got = pread_some(file, part, at, {w.bytes.get(), static_cast<size_t>(std::min<uint64_t>(ReadWindow::kSize, file.size() - at))});
    if (!got) return got.error();
    w = ReadWindow{file.id(), at, *got, std::move(w.bytes)};
  }
  const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes.size(), w.start + w.size - at));
  std::memcpy(bytes.data(), w.bytes.get() + (at - w.start), n);
  return n;
}

// All of bytes from at.
Status read_exact(const ZipFile& file, std::u16string_view part, uint64_t at, std::span<std::byte> bytes) {
  for (size_t have = 0; have < bytes.size();) {
    auto got = read_at(file, part, at + have, bytes.subspan(have));
    if (!got) return got.error();
    have += *got;
  }
  return {};
}

class ZipPartReader;

// The content of one part. Whether its checksums have been checked by a
// complete read is kept here, so that a part read once is copied later
// without being inflated again.
class ZipContent final : public Content, public std::enable_shared_from_this<ZipContent> {
 public:
  ZipContent(std::shared_ptr<const ZipArchive> archive, const ZipPart& part)
      : archive_(std::move(archive)), items_(archive_->items_of(part)), name_(archive_->name_of(part)) {}
  uint64_t size() const override {
    uint64_t total = 0;
    for (const auto& item : items_) total += item.uncompressed;
    return total;
  }
  Result<std::unique_ptr<ContentReader>> open() const override;
  bool from_package() const override { return true; }
  std::optional<StoredItem> stored_item() const override {
    // The pieces of an interleaved part are separate deflate streams.
    if (items_.size() != 1) return std::nullopt;
    const ZipItem& item = items_.front();
    return StoredItem{item.method, item.crc, item.compressed, item.uncompressed};
  }
  Status copy_stored(const std::function<Status(std::span<const std::byte>)>& sink) const override;

  const ZipArchive& archive() const { return *archive_; }
  std::span<const ZipItem> items() const { return items_; }
  const std::u16string& name() const { return name_; }
  void checked() const { checked_ = true; }

 private:
  std::shared_ptr<const ZipArchive> archive_;  // holds items_
  std::span<const ZipItem> items_;
  std::u16string name_;
  mutable std::atomic<bool> checked_{false};
};

// Checks an item's bytes as they pass: its size and its checksum.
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
  explicit ZipPartReader(std::shared_ptr<const ZipContent> content) : content_(std::move(content)) {}

  Result<size_t> read(std::span<std::byte> out) override {
    size_t total = 0;
    while (total < out.size() && index_ < content_->items().size()) {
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
  const ZipItem& item() const { return content_->items()[index_]; }
  const std::u16string& name() const { return content_->name(); }

  Result<size_t> read_item(std::span<std::byte> out) {
    const ZipItem& it = item();
    if (!check_) {
      auto at = content_->archive().data_offset(it, name());
      if (!at) return at.error();
      data_ = *at;
      check_.emplace(it, name());
    }
    const uint64_t left = it.uncompressed - check_->produced();
    if (left == 0) return size_t{0};
    out = out.first(static_cast<size_t>(std::min<uint64_t>(out.size(), left)));
    size_t n = 0;
    if (it.method == 0) {
      auto got = read_at(content_->archive().file(), name(), data_ + check_->produced(), out);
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
          if (want == 0) return part_error(name(), "compressed data ends early (damaged or truncated)");
          auto got = read_at(content_->archive().file(), name(), data_ + consumed_, input.first(want));
          if (!got) return got.error();
          consumed_ += *got;
          z.next_in = reinterpret_cast<Bytef*>(input.data());
          z.avail_in = static_cast<uInt>(*got);
        }
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return part_error(name(), "compressed data is damaged");
      }
      n = out.size() - z.avail_out;
      if (n == 0) return part_error(name(), "compressed data ends before its declared size");
    }
    if (auto s = check_->data(out.first(n)); !s) return s.error();
    return n;
  }

  Status finish_item() {
    if (auto s = check_->finish(); !s) return s;
    check_.reset();
    consumed_ = 0;
    if (inflater_) inflater_->reset();
    if (++index_ == content_->items().size()) {
      inflater_.reset();  // back to the thread for the next item
      content_->checked();
    }
    return {};
  }

  std::shared_ptr<const ZipContent> content_;
  size_t index_ = 0;
  uint64_t data_ = 0;  // where the item's data starts
  uint64_t consumed_ = 0;
  std::optional<ItemCheck> check_;
  Inflater::Handle inflater_;
};

Result<std::unique_ptr<ContentReader>> ZipContent::open() const {
  return std::unique_ptr<ContentReader>(std::make_unique<ZipPartReader>(shared_from_this()));
}

Status ZipContent::copy_stored(const std::function<Status(std::span<const std::byte>)>& sink) const {
  if (items_.size() != 1) return Content::copy_stored(sink);
  const ZipItem& item = items_.front();
  auto at = archive_->data_offset(item, name_);
  if (!at) return at.error();
  auto inflater = Inflater::take();
  if (!inflater) return inflater.error();
  Inflater& inf = **inflater;
  const auto input = inf.input();
  // A complete read has checked the item already: then the bytes only pass.
  std::optional<ItemCheck> check;
  if (!checked_) check.emplace(item, name_);
  z_stream& z = inf.stream();
  bool ended = false;
  for (uint64_t done = 0; done < item.compressed;) {
    const auto chunk = input.first(static_cast<size_t>(std::min<uint64_t>(item.compressed - done, input.size())));
    if (auto s = read_exact(archive_->file(), name_, *at + done, chunk); !s) return s;
    done += chunk.size();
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
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return part_error(name_, "compressed data is damaged");
      if (auto s = check->data(out.first(out.size() - z.avail_out)); !s) return s;
      ended = rc == Z_STREAM_END;
    } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
  }
  if (!check) return {};
  if (item.method != 0 && !ended) return part_error(name_, "compressed data ends early (damaged or truncated)");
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

// The central directory's place, from the end record (and its zip64 form).
struct DirectoryPlace {
  uint64_t entries = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t end = 0;  // where the end records start: the directory ends before
};

template <class Record>
Result<Record> read_record(const ZipFile& file, std::u16string_view shown, uint64_t at, const char* what) {
  Record r;
  if (at > file.size() || sizeof r > file.size() - at)
    return part_error(shown, std::string(what) + " runs past the end of the archive (truncated)");
  if (auto s = read_exact(file, shown, at, {reinterpret_cast<std::byte*>(&r), sizeof r}); !s) return s.error();
  return r;
}

Result<DirectoryPlace> find_directory(const ZipFile& file, std::u16string_view shown) {
  // The end record stands in the last 22 bytes, or before a comment of up to 65,535 bytes.
  const uint64_t tail = std::min<uint64_t>(file.size(), sizeof(zip::EndRecord) + zip::kMax16);
  std::vector<std::byte> bytes(static_cast<size_t>(tail));
  if (auto s = read_exact(file, shown, file.size() - tail, bytes); !s) return s.error();
  std::optional<size_t> found;
  for (size_t i = bytes.size() >= sizeof(zip::EndRecord) ? bytes.size() - sizeof(zip::EndRecord) + 1 : 0; i-- > 0;) {
    if (load_le<uint32_t>(bytes.data() + i) != zip::kEndSignature) continue;
    const uint16_t comment = load_le<uint16_t>(bytes.data() + i + offsetof(zip::EndRecord, comment_size));
    if (i + sizeof(zip::EndRecord) + comment > bytes.size()) continue;  // a signature inside the comment
    found = i;
    break;
  }
  if (!found) return part_error(shown, "not a ZIP archive, or truncated (no central directory)");
  zip::EndRecord end;
  std::memcpy(&end, bytes.data() + *found, sizeof end);
  DirectoryPlace place;
  place.end = file.size() - tail + *found;
  place.entries = end.entries;
  place.offset = end.directory_offset;
  place.size = end.directory_size;
  if (end.disk != 0 || end.directory_disk != 0 || end.disk_entries != end.entries)
    return part_error(shown, "the archive spans several disks");
  // A zip64 end record, found through the locator just before the end record.
  if (place.end >= sizeof(zip::Zip64Locator)) {
    auto locator = read_record<zip::Zip64Locator>(file, shown, place.end - sizeof(zip::Zip64Locator), "zip64 locator");
    if (!locator) return locator.error();
    if (locator->signature == zip::kZip64LocatorSignature) {
      auto end64 = read_record<zip::Zip64EndRecord>(file, shown, locator->end_offset, "zip64 end record");
      if (!end64) return end64.error();
      if (end64->signature != zip::kZip64EndSignature) return part_error(shown, "damaged zip64 end record");
      if (end64->disk != 0 || end64->directory_disk != 0 || end64->disk_entries != end64->entries)
        return part_error(shown, "the archive spans several disks");
      if (locator->end_offset > place.end) return part_error(shown, "damaged zip64 end record");
      place.entries = end64->entries;
      place.offset = end64->directory_offset;
      place.size = end64->directory_size;
      place.end = locator->end_offset;
    }
  }
  if (place.offset > place.end || place.size > place.end - place.offset)
    return part_error(shown, "the central directory runs past its end (truncated or damaged)");
  return place;
}

// Reads the central directory through a window, so that it is never held
// whole; every entry (at most 196,653 bytes) fits in one.
class DirectoryWindow {
 public:
  DirectoryWindow(const ZipFile& file, std::u16string_view shown, const DirectoryPlace& place)
      : file_(file), shown_(shown), end_(place.offset + place.size) {}

  Result<std::span<const std::byte>> get(uint64_t at, size_t n) {
    if (at > end_ || n > end_ - at) return part_error(shown_, "a directory entry runs past the directory (damaged)");
    if (at < start_ || at + n > start_ + bytes_.size()) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(end_ - at, kWindow));
      bytes_.resize(take);
      if (auto s = read_exact(file_, shown_, at, bytes_); !s) return s.error();
      start_ = at;
    }
    return std::span<const std::byte>(bytes_).subspan(static_cast<size_t>(at - start_), n);
  }

 private:
  static constexpr size_t kWindow = 256 * 1024;
  const ZipFile& file_;
  std::u16string_view shown_;
  uint64_t end_;
  uint64_t start_ = 0;
  std::vector<std::byte> bytes_;
};

// The zip64 extra field of an entry: the values whose header fields are
// full, in the order uncompressed, compressed, local header offset.
Status read_zip64_extra(std::span<const std::byte> extra, const zip::CentralHeader& h, ZipItem& item,
                        std::u16string_view name) {
  const bool need[] = {h.uncompressed == zip::kMax32, h.compressed == zip::kMax32,
                       h.local_header_offset == zip::kMax32};
  if (!need[0] && !need[1] && !need[2]) return {};
  while (extra.size() >= sizeof(zip::ExtraHeader)) {
    zip::ExtraHeader head;
    std::memcpy(&head, extra.data(), sizeof head);
    extra = extra.subspan(sizeof head);
    if (head.size > extra.size()) break;
    if (head.id == zip::kZip64ExtraId) {
      auto field = extra.first(head.size);
      uint64_t* targets[] = {&item.uncompressed, &item.compressed, &item.offset};
      for (int i = 0; i < 3; ++i) {
        if (!need[i]) continue;
        if (field.size() < 8) return part_error(name, "damaged zip64 sizes");
        *targets[i] = load_le<uint64_t>(field.data());
        field = field.subspan(8);
      }
      return {};
    }
    extra = extra.subspan(head.size);
  }
  return part_error(name, "sizes beyond 4 GiB without their zip64 record (damaged)");
}

}  // namespace

ZipArchive::~ZipArchive() = default;

const ZipPart* ZipArchive::find(std::u16string_view part_name) const {
  const uint32_t index = names_.find(part_name);
  return index == PartNameTable::kNone ? nullptr : &parts_[index];
}

std::u16string ZipArchive::name_of(const ZipPart& part) const {
  return names_.name(static_cast<uint32_t>(index_of(part)));
}

std::span<const ZipItem> ZipArchive::items_of(const ZipPart& part) const {
  return std::span<const ZipItem>(items_).subspan(part.first, part.count);
}

uint64_t ZipArchive::size_of(const ZipPart& part) const {
  uint64_t total = 0;
  for (const auto& item : items_of(part)) total += item.uncompressed;
  return total;
}

ContentPtr ZipArchive::content(const ZipPart& part) const {
  return std::make_shared<ZipContent>(shared_from_this(), part);
}

Result<uint64_t> ZipArchive::data_offset(const ZipItem& item, std::u16string_view part) const {
  // Any thread reading the item may be the first: each reads the same header
  // and stores the same answer.
  std::atomic_ref<uint64_t> slot(item.offset);
  const uint64_t known = slot.load(std::memory_order_acquire);
  if (known & ZipItem::kDataKnown) return known & ~ZipItem::kDataKnown;
  zip::LocalHeader header;
  if (known > file_->size() || sizeof header > file_->size() - known)
    return part_error(part, "damaged local header (truncated archive)");
  if (auto s = read_exact(*file_, part, known, {reinterpret_cast<std::byte*>(&header), sizeof header}); !s)
    return s.error();
  if (header.signature != zip::kLocalHeaderSignature) return part_error(part, "damaged local header");
  const uint64_t data = known + sizeof header + header.name_size + header.extra_size;
  if (data > file_->size() || item.compressed > file_->size() - data)
    return part_error(part, "data runs past the end of the archive (truncated)");
  slot.store(data | ZipItem::kDataKnown, std::memory_order_release);
  return data;
}

Result<std::shared_ptr<ZipArchive>> ZipArchive::open(const std::filesystem::path& path, const PackageLimits& limits) {
  const std::u16string shown = os_path(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::win32(win32_error_from_errno(errno), "xps: cannot open " + path.string());
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  auto file = std::make_shared<ZipFile>(fd, sized ? static_cast<uint64_t>(st.st_size) : 0);
  std::shared_ptr<ZipArchive> archive(new ZipArchive());
  archive->file_ = file;

  auto place = find_directory(*file, shown);
  if (!place) return place.error();
  if (place->entries > limits.max_items) return part_error(shown, "too many items");
  // Every entry takes at least its fixed header: more entries than fit are a lie.
  if (place->entries > place->size / sizeof(zip::CentralHeader)) return part_error(shown, "damaged central directory");

  // Sized once: growing by doubling would hold up to twice what a large
  // package needs.
  archive->names_.reserve(static_cast<size_t>(place->entries));
  archive->parts_.reserve(static_cast<size_t>(place->entries));
  archive->items_.reserve(static_cast<size_t>(place->entries));
  uint64_t total = 0;
  // Interleaved parts: pieces gathered by part, checked once all are known.
  struct Pieces {
    std::map<uint64_t, ZipItem> items;
    bool has_last = false;
    uint64_t last = 0;
    std::u16string shown;
  };
  std::map<std::u16string, Pieces> pieces;
  DirectoryWindow window(*file, shown, *place);
  uint64_t at = place->offset;
  for (uint64_t entry = 0; entry < place->entries; ++entry) {
    auto head_bytes = window.get(at, sizeof(zip::CentralHeader));
    if (!head_bytes) return head_bytes.error();
    zip::CentralHeader h;
    std::memcpy(&h, head_bytes->data(), sizeof h);
    if (h.signature != zip::kCentralHeaderSignature) return part_error(shown, "damaged central directory");
    const size_t variable = size_t{h.name_size} + h.extra_size + h.comment_size;
    auto entry_bytes = window.get(at, sizeof h + variable);
    if (!entry_bytes) return entry_bytes.error();
    at += sizeof h + variable;
    const auto rest = entry_bytes->subspan(sizeof h);
    const std::string item_name(reinterpret_cast<const char*>(rest.data()), h.name_size);
    ++archive->item_count_;

    ZipItem item;
    item.offset = h.local_header_offset;
    item.compressed = h.compressed;
    item.uncompressed = h.uncompressed;
    item.crc = h.crc;
    item.method = h.method;
    // Folders are not parts.
    if (!item_name.empty() && item_name.back() == '/' && item.uncompressed == 0) continue;
    auto name = part_name_from_item(item_name);
    if (!name) return name.error();
    if (auto s = read_zip64_extra(rest.subspan(h.name_size, h.extra_size), h, item, *name); !s) return s.error();
    if (h.disk_start != 0 && h.disk_start != zip::kMax16) return part_error(*name, "lies on another disk");
    if (h.flags & zip::kFlagEncrypted) return part_error(*name, "is encrypted");
    if (item.method != zip::kMethodStored && item.method != zip::kMethodDeflated)
      return part_error(*name, "uses an unknown compression method");
    if (item.method == zip::kMethodStored && item.compressed != item.uncompressed)
      return part_error(*name, "stored item with two sizes");
    if (item.uncompressed > limits.max_part_bytes) return part_error(*name, "is larger than the part size limit");
    if (item.uncompressed > limits.ratio_floor &&
        (item.compressed == 0 || item.uncompressed / item.compressed >= limits.max_ratio))
      return part_error(*name, "compression ratio above the limit (zip bomb)");
    total += item.uncompressed;
    if (total > limits.max_total_bytes) return part_error(*name, "the package is larger than the size limit (zip bomb)");
    // The local header and the data behind it must lie inside the file; where
    // exactly the data starts is read from the header when it is first read.
    if (item.offset > file->size() || sizeof(zip::LocalHeader) + item.compressed > file->size() - item.offset)
      return part_error(*name, "data runs past the end of the archive (truncated)");

    std::u16string part = std::move(*name);
    uint64_t number = 0;
    bool last = false;
    if (split_piece(part, number, last)) {
      if (auto s = check_part_name(part); !s) return s.error();
      auto& p = pieces[part_key(part)];
      p.shown = part;
      if (!p.items.emplace(number, item).second) return part_error(part, "a piece is stored twice");
      if (last) {
        if (p.has_last) return part_error(part, "two last pieces");
        p.has_last = true;
        p.last = number;
      }
      continue;
    }
    bool added = false;
    const uint32_t index = archive->names_.add(part, &added);
    if (index == PartNameTable::kNone) return part_error(shown, "too many part names");
    if (!added) return part_error(part, "is stored twice (duplicate part)");
    archive->parts_.push_back({static_cast<uint32_t>(archive->items_.size()), 1});
    archive->items_.push_back(item);
  }
  for (auto& [key, p] : pieces) {
    if (!p.has_last || p.items.size() != p.last + 1 || p.items.rbegin()->first != p.last)
      return part_error(p.shown, "interleaved part misses pieces");
    bool added = false;
    const uint32_t index = archive->names_.add(p.shown, &added);
    if (index == PartNameTable::kNone) return part_error(shown, "too many part names");
    if (!added) return part_error(p.shown, "is stored twice (duplicate part)");
    uint64_t size = 0;
    for (const auto& [n, item] : p.items) size += item.uncompressed;
    if (size > limits.max_part_bytes) return part_error(p.shown, "is larger than the part size limit");
    archive->parts_.push_back({static_cast<uint32_t>(archive->items_.size()), static_cast<uint32_t>(p.items.size())});
    for (auto& [n, item] : p.items) archive->items_.push_back(item);
  }
  return archive;
}

}  // namespace platform::xps
