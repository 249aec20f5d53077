// GetFileVersionInfoSizeExW, GetFileVersionInfoExW and VerQueryValueW over
// the version resource in a file's resource note. The file is outside input:
// its ELF header, program headers and note segments are read with every
// offset and size checked against the file, and the version block is walked
// within the length its copy carries.
#include "resource_section.h"

#include <platform/boundary.h>
#include <platform/files.h>
#include <platform/resources.h>
#include <platform/root.h>
#include <platform/text.h>
#include <platform/version.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A resource note larger than this is not ours (the largest library's
// resources take a few megabytes).
constexpr uint64_t kMaxNoteSegment = uint64_t{64} << 20;
// wLength, wValueLength, wType.
constexpr size_t kNodeHeader = 6;

Error bad_image(const char* what) {
  return Error::win32(ERROR_BAD_EXE_FORMAT, std::string("version information: ") + what);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// size bytes at offset; the caller has checked that they lie in the file.
Result<std::vector<std::byte>> read_at(int fd, uint64_t offset, size_t size) {
  std::vector<std::byte> out(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bad_image("the file ends early");
    done += static_cast<size_t>(n);
  }
  return out;
}

// The bytes of the version resource of the file at path.
Result<std::vector<std::byte>> read_version_resource(LPCWSTR path) {
  if (!path || !*path) return Error::win32(ERROR_INVALID_PARAMETER, "version information: no file name");
  const std::filesystem::path native = platform::native_path(path);
  const FileDescriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int e = errno;
    return Error::win32(e == ENOENT ? ERROR_FILE_NOT_FOUND : platform::win32_error_from_errno(e),
                        "version information: cannot open the file");
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return bad_image("not a regular file");
  const auto file_size = static_cast<uint64_t>(st.st_size);

  if (file_size < sizeof(Elf64_Ehdr)) return bad_image("not an ELF image");
  auto header_bytes = read_at(fd.get(), 0, sizeof(Elf64_Ehdr));
  if (!header_bytes) return header_bytes.error();
  Elf64_Ehdr eh;
  std::memcpy(&eh, header_bytes->data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return bad_image("not a 64-bit little-endian ELF image");
  if (eh.e_phnum == 0) return Error::win32(ERROR_RESOURCE_DATA_NOT_FOUND, "version information: no resources");
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phoff > file_size ||
      eh.e_phnum > (file_size - eh.e_phoff) / sizeof(Elf64_Phdr))
    return bad_image("program headers run past the end");
  auto table = read_at(fd.get(), eh.e_phoff, size_t{eh.e_phnum} * sizeof(Elf64_Phdr));
  if (!table) return table.error();

  for (size_t i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    std::memcpy(&ph, table->data() + i * sizeof ph, sizeof ph);
    if (ph.p_type != PT_NOTE) continue;
    if (ph.p_offset > file_size || ph.p_filesz > file_size - ph.p_offset)
      return bad_image("a note segment runs past the end");
    if (ph.p_filesz > kMaxNoteSegment) continue;
    auto segment = read_at(fd.get(), ph.p_offset, static_cast<size_t>(ph.p_filesz));
    if (!segment) return segment.error();
    const auto section = platform::res::find_resource_note(*segment, ph.p_align);
    if (section.empty()) continue;
    platform::res::ResourceKey type, name;
    type.id = platform::res::kTypeVersion;
    name.id = 1;
    auto found = platform::res::find(section, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    if (!found) return found.error();
    if (found->size < kNodeHeader) return bad_image("version block shorter than its header");
    const auto bytes = section.subspan(found->data_offset, found->size);
    return std::vector<std::byte>(bytes.begin(), bytes.end());
  }
  return Error::win32(ERROR_RESOURCE_DATA_NOT_FOUND, "version information: the file has no resources");
}

size_t align4(size_t v) { return (v + 3) & ~size_t{3}; }

// One node of a block: [at, end) with its key and its value.
struct VersionNode {
  size_t at = 0;
  size_t end = 0;
  std::u16string key;
  size_t value_at = 0;
  size_t value_bytes = 0;
  UINT value_length = 0;  // as stored: characters for text, bytes for binary
  size_t children_at = 0;
};

// The node at `at` inside [0, limit) of block, or false when it is damaged.
bool read_node(const std::byte* block, size_t at, size_t limit, VersionNode& node) {
  if (at > limit || limit - at < kNodeHeader) return false;
  const size_t length = load_le<uint16_t>(block + at);
  if (length < kNodeHeader || length > limit - at) return false;
  node.at = at;
  node.end = at + length;
  node.value_length = load_le<uint16_t>(block + at + 2);
  const bool text = load_le<uint16_t>(block + at + 4) == 1;
  node.key.clear();
  size_t pos = at + kNodeHeader;
  for (;;) {
    if (node.end - pos < 2) return false;
    const char16_t c = load_le<char16_t>(block + pos);
    pos += 2;
    if (c == u'\0') break;
    node.key.push_back(c);
  }
  node.value_at = std::min(align4(pos), node.end);
  node.value_bytes = text ? size_t{node.value_length} * 2 : node.value_length;
  if (node.value_bytes > node.end - node.value_at) return false;
  node.children_at = std::min(align4(node.value_at + node.value_bytes), node.end);
  return true;
}

bool same_key(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return platform::to_upper_invariant(x) == platform::to_upper_invariant(y);
         });
}

}  // namespace

DWORD GetFileVersionInfoSizeExW(DWORD, LPCWSTR filename, LPDWORD handle) {
  return win32_guard([&]() -> DWORD {
    if (handle) *handle = 0;
    auto block = read_version_resource(filename);
    if (!block) {
      SetLastError(block.error().win32_code());
      return 0;
    }
    return static_cast<DWORD>(block->size());
  });
}

BOOL GetFileVersionInfoExW(DWORD, LPCWSTR filename, DWORD, DWORD len, LPVOID data) {
  return win32_guard([&]() -> BOOL {
    if (!data) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (len < kNodeHeader) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    auto block = read_version_resource(filename);
    if (!block) {
      SetLastError(block.error().win32_code());
      return FALSE;
    }
    const size_t copied = std::min<size_t>(len, block->size());
    auto* out = static_cast<std::byte*>(data);
    std::memcpy(out, block->data(), copied);
    // The copy's own length word bounds every walk through it, so a block
    // cut by a short buffer (or claiming more than the resource holds) ends
    // inside what was copied.
    const size_t claimed = load_le<uint16_t>(out);
    store_le<uint16_t>(out, static_cast<uint16_t>(std::min(claimed, copied)));
    return TRUE;
  });
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT len) {
  return win32_guard([&]() -> BOOL {
    if (!block || !sub_block || !buffer || !len) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const auto* bytes = static_cast<const std::byte*>(block);
    VersionNode node;
    if (!read_node(bytes, 0, load_le<uint16_t>(bytes), node)) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
    const std::u16string_view path(sub_block);
    size_t pos = 0;
    while (pos < path.size()) {
      if (path[pos] == u'\\') {
        ++pos;
        continue;
      }
      const size_t next = std::min(path.find(u'\\', pos), path.size());
      const std::u16string_view wanted = path.substr(pos, next - pos);
      pos = next;
      VersionNode child;
      bool found = false;
      for (size_t at = node.children_at; at < node.end;) {
        if (!read_node(bytes, at, node.end, child)) break;
        if (same_key(child.key, wanted)) {
          found = true;
          break;
        }
        at = align4(child.end);
      }
      if (!found) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
      }
      node = child;
    }
    *buffer = const_cast<std::byte*>(bytes + node.value_at);
    *len = node.value_length;
    return TRUE;
  });
}
