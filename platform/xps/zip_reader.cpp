#include "zip_reader.h"

#include "part_names.h"

#include <platform/files.h>
#include <platform/root.h>
#include <platform/text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>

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

// Items are read mostly in the order they lie in the file (a page, its
// relationships, the next page...), most are small, and minizip reads a
// record a few bytes at a time: each thread keeps the last stretches of the
// file it read, and reads inside them cost no system call. There are a few,
// since reading an item takes turns between its directory entry, near the
// end of the file, and its data; their buffers are made once per thread.
struct ReadWindow {
  static constexpr size_t kSize = 128 * 1024;
  uint64_t file = 0;  // ZipFile::id(); 0 for none
  uint64_t start = 0;
  size_t size = 0;
  uint64_t used = 0;  // when it last served a read
  std::unique_ptr<std::byte[]> bytes;

  bool holds(const ZipFile& f, uint64_t at, size_t n) const {
    return file == f.id() && at >= start && at + n <= start + size;
  }
};
struct ReadWindows {
  static constexpr size_t kCount = 3;
  ReadWindow windows[kCount];
  uint64_t clock = 0;
};
thread_local ReadWindows read_windows;

bool pread_some(const ZipFile& file, uint64_t at, std::span<std::byte> bytes, size_t& got) {
  ssize_t n;
  do {
    n = ::pread(file.fd(), bytes.data(), bytes.size(), static_cast<off_t>(at));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  got = static_cast<size_t>(n);
  return true;
}

// Up to bytes.size() bytes of the file from at, which lie inside it.
bool read_at(const ZipFile& file, uint64_t at, std::span<std::byte> bytes, size_t& got) {
  if (bytes.size() >= ReadWindow::kSize / 2) return pread_some(file, at, bytes, got);
  ReadWindows& all = read_windows;
  ReadWindow* w = nullptr;
  for (auto& candidate : all.windows)
    if (candidate.holds(file, at, bytes.size())) w = &candidate;
  if (!w) {
    // The stretch read longest ago makes room.
    w = std::min_element(std::begin(all.windows), std::end(all.windows),
                         [](const ReadWindow& a, const ReadWindow& b) { return a.used < b.used; });
    if (!w->bytes) w->bytes = std::make_unique_for_overwrite<std::byte[]>(ReadWindow::kSize);
    w->file = 0;
    size_t n = 0;
    if (!pread_some(file, at, {w->bytes.get(), static_cast<size_t>(std::min<uint64_t>(ReadWindow::kSize, file.size() - at))}, n))
      return false;
    w->file = file.id();
    w->start = at;
    w->size = n;
  }
  w->used = ++all.clock;
  got = static_cast<size_t>(std::min<uint64_t>(bytes.size(), w->start + w->size - at));
  std::memcpy(bytes.data(), w->bytes.get() + (at - w->start), got);
  return true;
}

// The file as minizip sees it: one stream per handle, each with its own
// position, all reading the one descriptor with pread. The "path" minizip
// passes to open is the ZipFile itself.
struct ReadStream {
  const ZipFile* file;
  uint64_t position = 0;
  bool failed = false;
};

voidpf ZCALLBACK open_stream(voidpf, const void* file, int) {
  return new (std::nothrow) ReadStream{static_cast<const ZipFile*>(file)};
}

uLong ZCALLBACK read_stream(voidpf, voidpf stream, void* buffer, uLong size) {
  auto& s = *static_cast<ReadStream*>(stream);
  const uint64_t file_size = s.file->size();
  if (s.position >= file_size) return 0;
  const auto want = static_cast<size_t>(std::min<uint64_t>(size, file_size - s.position));
  auto* out = static_cast<std::byte*>(buffer);
  size_t have = 0;
  while (have < want) {
    size_t got = 0;
    if (!read_at(*s.file, s.position + have, {out + have, want - have}, got)) {
      s.failed = true;
      break;
    }
    have += got;
  }
  s.position += have;
  return static_cast<uLong>(have);
}

uLong ZCALLBACK write_stream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tell_stream(voidpf, voidpf stream) { return static_cast<ReadStream*>(stream)->position; }

long ZCALLBACK seek_stream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& s = *static_cast<ReadStream*>(stream);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: s.position = offset; return 0;
    case ZLIB_FILEFUNC_SEEK_CUR: s.position += offset; return 0;
    case ZLIB_FILEFUNC_SEEK_END:
      // minizip seeks back from the end by a wrapped negative offset.
      s.position = s.file->size() + offset;
      return 0;
    default: return -1;
  }
}

int ZCALLBACK close_stream(voidpf, voidpf stream) {
  delete static_cast<ReadStream*>(stream);
  return 0;
}

int ZCALLBACK error_stream(voidpf, voidpf stream) { return static_cast<ReadStream*>(stream)->failed ? 1 : 0; }

unzFile open_handle(const ZipFile& file) {
  zlib_filefunc64_def functions{open_stream, read_stream, write_stream, tell_stream,
                                seek_stream, close_stream, error_stream, nullptr};
  return unzOpen2_64(&file, &functions);
}

// What a failed minizip read call means, for the part it read.
Error read_error(std::u16string_view part, int rc) {
  switch (rc) {
    case UNZ_ERRNO: return part_error(part, "cannot read the archive (truncated)");
    case UNZ_CRCERROR: return part_error(part, "checksum mismatch (damaged archive)");
    case UNZ_BADZIPFILE: return part_error(part, "damaged local header");
    case Z_BUF_ERROR: return part_error(part, "compressed data ends early (damaged or truncated)");
    case Z_MEM_ERROR: return part_error(part, "out of memory while inflating", E_OUTOFMEMORY);
    default: return part_error(part, "compressed data is damaged");
  }
}

// An item opened on z: its bytes inflated (raw: as the archive stores them),
// and where they lie checked against the file.
Status open_item(unzFile z, const ZipItem& item, std::u16string_view part, uint64_t file_size, bool raw) {
  unz64_file_pos position = item.position;
  if (unzGoToFilePos64(z, &position) != UNZ_OK) return part_error(part, "damaged central directory entry");
  int method = 0, level = 0;
  if (int rc = unzOpenCurrentFile2(z, &method, &level, raw ? 1 : 0); rc != UNZ_OK) {
    if (rc == UNZ_BADZIPFILE || rc == UNZ_ERRNO) return part_error(part, "damaged local header (truncated archive)");
    return read_error(part, rc);
  }
  const uint64_t data = unzGetCurrentFileZStreamPos64(z);
  if (data > file_size || item.compressed > file_size - data) {
    unzCloseCurrentFile(z);
    return part_error(part, "data runs past the end of the archive (truncated)");
  }
  return {};
}

// Up to out.size() bytes of the open item; 0 at its end.
Result<size_t> read_open(unzFile z, std::span<std::byte> out, std::u16string_view part) {
  const unsigned want = static_cast<unsigned>(std::min<size_t>(out.size(), 1u << 30));
  const int got = unzReadCurrentFile(z, out.data(), want);
  if (got < 0) return read_error(part, got);
  return static_cast<size_t>(got);
}

// Closes the open item; the checksum of an item read inflated to its end is
// checked here.
Status close_item(unzFile z, std::u16string_view part) {
  if (int rc = unzCloseCurrentFile(z); rc != UNZ_OK) return read_error(part, rc);
  return {};
}

// A buffer per thread for bytes that only pass (checked and dropped, or
// copied on), made once and never zero-filled.
std::span<std::byte> pass_buffer() {
  thread_local std::unique_ptr<std::byte[]> bytes;
  if (!bytes) bytes = std::make_unique_for_overwrite<std::byte[]>(kCopyChunk);
  return {bytes.get(), kCopyChunk};
}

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

// Reads one part: its items one after the other, each inflated (or copied)
// by minizip and checked against its size and checksum at its end.
class ZipPartReader final : public ContentReader {
 public:
  explicit ZipPartReader(std::shared_ptr<const ZipContent> content) : content_(std::move(content)) {}
  ~ZipPartReader() override {
    if (open_) unzCloseCurrentFile(handle_.get());  // a reader dropped midway: nothing to check
  }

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
    if (!open_) {
      if (!handle_) {
        auto taken = content_->archive().handle();
        if (!taken) return taken.error();
        handle_ = std::move(*taken);
      }
      if (auto s = open_item(handle_.get(), it, name(), content_->archive().file_size(), false); !s) return s.error();
      open_ = true;
      produced_ = 0;
    }
    const uint64_t left = it.uncompressed - produced_;
    if (left == 0) return size_t{0};
    out = out.first(static_cast<size_t>(std::min<uint64_t>(out.size(), left)));
    auto n = read_open(handle_.get(), out, name());
    if (!n) return n.error();
    if (*n == 0) return part_error(name(), "compressed data ends before its declared size");
    produced_ += *n;
    return *n;
  }

  Status finish_item() {
    open_ = false;
    if (auto s = close_item(handle_.get(), name()); !s) return s;
    if (++index_ == content_->items().size()) {
      handle_.reset();  // back to the pool for the next reader
      content_->checked();
    }
    return {};
  }

  std::shared_ptr<const ZipContent> content_;
  ZipArchive::Handle handle_{nullptr, {nullptr}};
  bool open_ = false;
  size_t index_ = 0;
  uint64_t produced_ = 0;
};

Result<std::unique_ptr<ContentReader>> ZipContent::open() const {
  return std::unique_ptr<ContentReader>(std::make_unique<ZipPartReader>(shared_from_this()));
}

Status ZipContent::copy_stored(const std::function<Status(std::span<const std::byte>)>& sink) const {
  if (items_.size() != 1) return Content::copy_stored(sink);
  const ZipItem& item = items_.front();
  const auto buffer = pass_buffer();
  // A complete read has checked the item already. An item stored without
  // compression is checked on the way: its stored bytes are its content, and
  // their checksum and size are compared once they are all copied (a job
  // whose part fails leaves no output, so nothing half-checked is kept).
  // Any other item is read through once inflated first, so that minizip
  // checks it, before its stored bytes are copied.
  const bool check_as_copied = !checked_ && item.method == 0;
  if (!checked_ && !check_as_copied) {
    auto reader = open();
    if (!reader) return reader.error();
    for (;;) {
      auto got = (*reader)->read(buffer);
      if (!got) return got.error();
      if (*got == 0) break;
    }
  }
  auto handle = archive_->handle();
  if (!handle) return handle.error();
  unzFile z = handle->get();
  if (auto s = open_item(z, item, name_, archive_->file_size(), true); !s) return s;
  Status result;
  uint64_t copied = 0;
  uLong crc = crc32(0, nullptr, 0);
  while (result && copied < item.compressed) {
    auto got = read_open(z, buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), item.compressed - copied))), name_);
    if (!got) {
      result = got.error();
    } else if (*got == 0) {
      result = part_error(name_, "data runs past the end of the archive (truncated)");
    } else {
      copied += *got;
      if (check_as_copied) crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(*got));
      result = sink(buffer.first(*got));
    }
  }
  // A raw read checks nothing at its close: only its result matters.
  unzCloseCurrentFile(z);
  if (result && check_as_copied) {
    if (copied != item.uncompressed || crc != item.crc) return part_error(name_, "checksum mismatch (damaged archive)");
    checked();
  }
  return result;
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

// A ZIP item whose 32-bit size fields are full holds its sizes in a zip64
// extra field; minizip leaves the full fields when there is none.
constexpr uint64_t kFull32 = 0xFFFFFFFFu;

}  // namespace

void ZipArchive::Return::operator()(void* z) const {
  if (!z) return;
  {
    std::lock_guard lk(archive->pool_mu_);
    if (archive->pool_.size() < 16) {
      archive->pool_.push_back(z);
      return;
    }
  }
  unzClose(z);
}

Result<ZipArchive::Handle> ZipArchive::handle() const {
  {
    std::lock_guard lk(pool_mu_);
    if (!pool_.empty()) {
      unzFile z = pool_.back();
      pool_.pop_back();
      return Handle(z, Return{this});
    }
  }
  unzFile z = open_handle(*file_);
  if (!z) return Error{E_OUTOFMEMORY, "xps: cannot open the archive again"};
  return Handle(z, Return{this});
}

uint64_t ZipArchive::file_size() const { return file_->size(); }

ZipArchive::~ZipArchive() {
  for (unzFile z : pool_) unzClose(z);
}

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

Result<std::shared_ptr<ZipArchive>> ZipArchive::open(const std::filesystem::path& path, const PackageLimits& limits) {
  const std::u16string shown = os_path(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::win32(win32_error_from_errno(errno), "xps: cannot open " + path.string());
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  auto file = std::make_shared<ZipFile>(fd, sized ? static_cast<uint64_t>(st.st_size) : 0);
  std::shared_ptr<ZipArchive> archive(new ZipArchive());
  archive->file_ = file;

  unzFile opened = open_handle(*file);
  if (!opened)
    return part_error(shown, "not a ZIP archive, or truncated or damaged (no readable central directory)");
  Handle z(opened, Return{archive.get()});
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(z.get(), &global) != UNZ_OK) return part_error(shown, "unreadable central directory");
  if (global.number_entry > limits.max_items) return part_error(shown, "too many items");

  // Sized once: growing by doubling would hold up to twice what a large
  // package needs. Every entry takes at least 46 bytes of the file.
  const size_t expected = static_cast<size_t>(std::min<uint64_t>(global.number_entry, file->size() / 46));
  archive->names_.reserve(expected);
  archive->parts_.reserve(expected);
  archive->items_.reserve(expected);
  uint64_t total = 0;
  // Interleaved parts: pieces gathered by part, checked once all are known.
  struct Pieces {
    std::map<uint64_t, ZipItem> items;
    bool has_last = false;
    uint64_t last = 0;
    std::u16string shown;
  };
  std::map<std::u16string, Pieces> pieces;
  std::vector<char> name_buffer(PartNameTable::kMaxName + 1);
  int rc = unzGoToFirstFile(z.get());
  for (; rc == UNZ_OK; rc = unzGoToNextFile(z.get())) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z.get(), &info, name_buffer.data(), static_cast<uLong>(name_buffer.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK)
      return part_error(shown, "damaged central directory");
    const std::string item_name(name_buffer.data(), std::min<size_t>(info.size_filename, name_buffer.size() - 1));
    ++archive->item_count_;

    ZipItem item;
    if (unzGetFilePos64(z.get(), &item.position) != UNZ_OK) return part_error(shown, "damaged central directory");
    item.compressed = info.compressed_size;
    item.uncompressed = info.uncompressed_size;
    item.crc = static_cast<uint32_t>(info.crc);
    item.method = static_cast<uint16_t>(info.compression_method);
    // Folders are not parts.
    if (!item_name.empty() && item_name.back() == '/' && item.uncompressed == 0) continue;
    auto name = part_name_from_item(item_name);
    if (!name) return name.error();
    if (info.disk_num_start != 0 && info.disk_num_start != 0xFFFF) return part_error(*name, "lies on another disk");
    if (info.flag & 1) return part_error(*name, "is encrypted");
    if (item.method != 0 && item.method != Z_DEFLATED) return part_error(*name, "uses an unknown compression method");
    if (item.method == 0 && item.compressed != item.uncompressed) return part_error(*name, "stored item with two sizes");
    if (item.compressed == kFull32 || item.uncompressed == kFull32)
      return part_error(*name, "sizes beyond 4 GiB without their zip64 record (damaged)");
    if (item.uncompressed > limits.max_part_bytes) return part_error(*name, "is larger than the part size limit");
    if (item.uncompressed > limits.ratio_floor &&
        (item.compressed == 0 || item.uncompressed / item.compressed >= limits.max_ratio))
      return part_error(*name, "compression ratio above the limit (zip bomb)");
    total += item.uncompressed;
    if (total > limits.max_total_bytes) return part_error(*name, "the package is larger than the size limit (zip bomb)");
    // Where the data lies is known when the item is opened: here only that
    // it fits in the file at all.
    if (item.compressed > file->size()) return part_error(*name, "data runs past the end of the archive (truncated)");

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
  // An end record counts at most 65,534 items: minizip writes 65,535 for
  // "as many as the directory holds" when there are more, and walks such a
  // directory until the entry that is not there. An entry damaged past the
  // 65,535th cuts the list short there; the parts after it are missing to
  // whatever refers to them, and refused as such.
  const bool walked_all = global.number_entry == 0xFFFF && archive->item_count_ >= 0xFFFF && rc == UNZ_BADZIPFILE;
  if (rc != UNZ_END_OF_LIST_OF_FILE && !walked_all) return part_error(shown, "damaged central directory");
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
