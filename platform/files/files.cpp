/*
 * Maps Win32-style file, folder, search and temp-name calls onto POSIX descriptors, and adds
 * whole-file helpers that return Result or Status instead of a last error. Open files and searches
 * are KernelObjects behind handles; later calls look the object up by type and use its descriptor
 * or stored entries. Deletes, moves, copies and folder changes act through a CheckedFolder, as
 * CreateFileW does while impersonating, so the access check and the act refer to one open folder.
 * Atomic writes and copies build their content in a FileBeside, which becomes the target by a
 * rename.
 */
#include "file_access.h"

#include <platform/files.h>
#include <platform/identity.h>
#include <platform/root.h>
#include <platform/text.h>

#include <platform/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <memory>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Several errno values share one code, so EISDIR and EROFS both become ERROR_ACCESS_DENIED. A
// value without a case becomes ERROR_INVALID_FUNCTION, not success.
DWORD win32_error_from_errno(int e) {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_INVALID_FUNCTION;
  }
}

namespace {

DWORD not_found_error(const std::filesystem::path& p) {
  // A missing folder on the way is a path error, a missing last name a file error.
  std::error_code ec;
  const auto parent = p.parent_path();
  // For a/b.txt without a folder a the answer is ERROR_PATH_NOT_FOUND; with a present, or for a
  // bare b.txt, it is ERROR_FILE_NOT_FOUND. Passing ec keeps a failing lookup from throwing.
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// Takes the error as an argument because the folder lookup in not_found_error may overwrite errno;
// callers read errno before anything else runs.
void set_errno_error(const std::filesystem::path& p, int e) {
  SetLastError(e == ENOENT ? not_found_error(p) : win32_error_from_errno(e));
}

// An open file behind a handle. It owns both descriptors and closes them in its destructor, so
// they stay valid while a shared owner of the object remains.
class FileObject : public KernelObject {
 public:
  // folder_fd: the folder the file was opened in, for a delete on close
  // that must act there and not wherever the path leads by then (owned).
  FileObject(int fd, std::filesystem::path path, bool delete_on_close, int folder_fd = -1)
      : fd_(fd), path_(std::move(path)), delete_on_close_(delete_on_close), folder_fd_(folder_fd) {}
  ~FileObject() override {
    ::close(fd_);
    if (delete_on_close_) {
      if (folder_fd_ >= 0) ::unlinkat(folder_fd_, path_.filename().c_str(), 0);
      else ::unlink(path_.c_str());
    }
    if (folder_fd_ >= 0) ::close(folder_fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::filesystem::path path_;
  bool delete_on_close_;
  int folder_fd_;
};

// The descriptor when it is open on a regular file; closed otherwise, with
// ERROR_ACCESS_DENIED. Names come from outside (a ticket, a settings file):
// a FIFO would block the first read for ever and a device reads without
// end, so each open is made without waiting and judged before any read.
int regular_or_close(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  // Back to ordinary reads and writes (they never wait on a regular file).
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Keeps an open from waiting on a FIFO and from making a terminal the controlling one. Code that
// opens with these flags must still check for a regular file before reading.
constexpr int kOutsideNameFlags = O_NONBLOCK | O_NOCTTY;

// Seconds and nanoseconds become 100 ns ticks before the constant is added: 2 s and 350 ns give
// 20000003, the division dropping the remainder. The sum is then split into two 32-bit halves.
FILETIME to_filetime(const timespec& ts) {
  const int64_t v = static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + 116444736000000000LL;
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(static_cast<uint64_t>(v) >> 32)};
}

// Only the owner's write bit decides READONLY, whoever asks: a file of mode 0444 is READONLY, one
// of 0644 NORMAL. NORMAL stands for no other attribute, so it is not combined with one.
DWORD attributes_of(const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

class FindObject : public KernelObject {
 public:
  std::vector<std::pair<std::u16string, struct stat>> entries;
  size_t next = 0;
};

void fill_find_data(const std::u16string& name, const struct stat& st, LPWIN32_FIND_DATAW d) {
  std::memset(d, 0, sizeof *d);
  d->dwFileAttributes = attributes_of(st);
  d->ftCreationTime = to_filetime(st.st_ctim);
  d->ftLastAccessTime = to_filetime(st.st_atim);
  d->ftLastWriteTime = to_filetime(st.st_mtim);
  // A size of 5 GiB is 0x140000000, which gives a high half of 1 and a low half of 0x40000000.
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  copy_to_fixed(std::span<char16_t>(d->cFileName), name);
}

}  // namespace

// Matches the whole name, ignoring case. On a mismatch it goes back to the last star and lets that
// star take one more character: for *b.txt against abb.txt the star first takes a, fails at the
// second b, then takes ab and succeeds. Earlier stars need no retry, because the last one can
// absorb whatever they could.
bool wildcard_match(std::u16string_view pat, std::u16string_view name) {
  // Iterative match with one backtrack point for the last star.
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == u'?' || to_upper_invariant(pat[p]) == to_upper_invariant(name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  // The name is used up, so the rest of the pattern must be able to match nothing. A final dot
  // can, so "abc." matches abc; the dot of *.txt is followed by t and fails.
  while (p < pat.size() && (pat[p] == u'*' || pat[p] == u'.')) {
    // "*.*" matches names without a dot, as the OS does.
    if (pat[p] == u'.' && !(p + 1 < pat.size() && pat[p + 1] == u'*') && p + 1 != pat.size()) return false;
    ++p;
  }
  return p == pat.size();
}

// Reads a file that must belong to the effective user and be closed to others. The tests are made
// on the open descriptor, so the file judged is the file read even if the name changes meanwhile.
Result<SecretBytes> read_private_file(const std::filesystem::path& p, size_t max_bytes) {
  // Without waiting: a FIFO in the file's place must not hold up every
  // command that loads it; it is refused below as no regular file.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  // O_NOFOLLOW makes the open fail with ELOOP when the last name is a link, which is reported as
  // access denied.
  if (fd < 0) return Error::win32(win32_error_from_errno(errno == ELOOP ? EACCES : errno), "cannot open " + p.string());
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return Error::win32(ERROR_ACCESS_DENIED, "not a regular file: " + p.string());
  if (st.st_uid != ::geteuid()) return Error::win32(ERROR_ACCESS_DENIED, "not owned by this user: " + p.string());
  // One bit for group or others is enough to refuse: 0640 & 077 leaves 040. Owner bits are not
  // examined, so 0400 passes as well as 0600.
  if ((st.st_mode & 077) != 0)
    return Error::win32(ERROR_ACCESS_DENIED, "readable or writable by others (mode must be 0600): " + p.string());
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return Error::win32(ERROR_FILE_INVALID, "file too large: " + p.string());
  // The size is fixed by fstat: bytes appended later are not read, and if the file shrinks, the
  // early end breaks the loop and resize trims the buffer to what arrived.
  SecretBytes data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::win32(win32_error_from_errno(errno), "cannot read " + p.string());
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  return data;
}

// Unlike read_private_file, this follows a link at the last name and ignores owner and mode. A
// file of exactly max_bytes is accepted, and the limit is tested before the buffer is allocated.
Result<std::vector<std::byte>> read_file(const std::filesystem::path& p, size_t max_bytes) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | kOutsideNameFlags);
  if (fd < 0) return Error::win32(win32_error_from_errno(errno), "cannot open " + p.string());
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::win32(ERROR_ACCESS_DENIED, "not a regular file: " + p.string());
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return Error::win32(ERROR_FILE_INVALID, "file too large: " + p.string());
  }
  std::vector<std::byte> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}

namespace {

// A new file made beside its target and put in place only once it is whole:
// written, flushed, renamed, and the folder flushed so the rename lasts. The
// target is a name inside an open folder, or a path (folder AT_FDCWD).
class FileBeside {
 public:
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  // Whatever was not published is removed by name, so an early return after create leaves no
  // temporary file in normal operation. The folder descriptor is borrowed and must still be open
  // here.
  ~FileBeside() {
    if (fd_ >= 0) ::close(fd_);
    if (!published_) ::unlinkat(folder_, tmp_.c_str(), 0);
  }

  // The name, such as form.bin.tmp812.0, joins the target, the process id and a counter shared by
  // all threads. It lies in the target's folder, so the final rename stays within one file system.
  // O_EXCL refuses a name already present instead of writing into it.
  static Result<std::unique_ptr<FileBeside>> create(int folder, const std::string& target, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::string tmp = target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(counter++);
    const int fd = ::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return Error::win32(win32_error_from_errno(errno), "cannot create " + tmp);
    std::unique_ptr<FileBeside> f(new FileBeside(folder, target, std::move(tmp), fd));
    // The mode asked for, whatever the process's umask takes away.
    if (::fchmod(fd, mode) != 0) return Error::win32(win32_error_from_errno(errno), "cannot set the mode of " + target);
    return f;
  }

  // Repeats short writes until the whole span is out. A zero return counts as a failure with its
  // own code, since errno is not set then and a retry might never end.
  Status write(std::span<const std::byte> data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Error::win32(n < 0 ? win32_error_from_errno(errno) : ERROR_WRITE_FAULT, "cannot write " + tmp_);
      done += static_cast<size_t>(n);
    }
    return {};
  }

  // replace false: fails with ERROR_FILE_EXISTS when the target exists, at
  // the moment the file is put in place (no window for another writer).
  Status publish(bool replace) {
    const int fd = std::exchange(fd_, -1);
    if (::fsync(fd) != 0 || ::close(fd) != 0) return Error::win32(win32_error_from_errno(errno), "cannot flush " + tmp_);
    if (replace) {
      if (::renameat(folder_, tmp_.c_str(), folder_, target_.c_str()) != 0)
        return Error::win32(win32_error_from_errno(errno), "cannot replace " + target_);
    } else if (::renameat2(folder_, tmp_.c_str(), folder_, target_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS)
        return Error::win32(win32_error_from_errno(errno), "cannot create " + target_);
      // A file system without the no-replace rename: a hard link fails the
      // same way when the target exists.
      if (::linkat(folder_, tmp_.c_str(), folder_, target_.c_str(), 0) != 0)
        return Error::win32(win32_error_from_errno(errno), "cannot create " + target_);
      ::unlinkat(folder_, tmp_.c_str(), 0);
    }
    // Set before the folder is flushed, because the target is in place by now: if sync_folder
    // fails, the caller gets an error although the new file is already visible.
    published_ = true;
    return sync_folder();
  }

 private:
  FileBeside(int folder, std::string target, std::string tmp, int fd)
      : folder_(folder), target_(std::move(target)), tmp_(std::move(tmp)), fd_(fd) {}

  // Opens the folder again for reading even when folder_ is a descriptor, because those from
  // CheckedFolder are O_PATH ones, on which fsync fails. With AT_FDCWD the folder comes from the
  // target path, a bare name meaning the current folder.
  Status sync_folder() const {
    int fd;
    if (folder_ == AT_FDCWD) {
      const std::filesystem::path target(target_);
      const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
      fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      fd = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return Error::win32(win32_error_from_errno(errno), "cannot open the folder of " + target_);
    // Some file systems cannot flush a folder (EINVAL); there is nothing more to do there.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int e = errno;
    ::close(fd);
    if (!synced) return Error::win32(win32_error_from_errno(e), "cannot flush the folder of " + target_);
    return {};
  }

  int folder_;
  std::string target_;
  std::string tmp_;
  // Becomes -1 in publish, after which write must not be called.
  int fd_ = -1;
  bool published_ = false;
};

// Streams the open regular file in (not owned) into a new file target of
// folder that holds in's permissions.
Status copy_open_file(int in, const std::string& from, int folder, const std::string& target, bool replace) {
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return Error::win32(ERROR_ACCESS_DENIED, "not a regular file: " + from);
  // The mask keeps the nine permission bits and drops the rest, so 04755 becomes 0755. A return on
  // error below destroys out, and with it the partial copy.
  auto out = FileBeside::create(folder, target, st.st_mode & 0777);
  if (!out) return out.error();
  std::vector<std::byte> chunk(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::win32(win32_error_from_errno(errno), "cannot read " + from);
    if (n == 0) break;
    if (auto s = (*out)->write(std::span(chunk).first(static_cast<size_t>(n))); !s) return s;
  }
  return (*out)->publish(replace);
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Replaces the name itself: a link at p gives way to a regular file and its old target stays as it
// was. The mode is the one passed in, not that of the replaced file.
Status write_file_atomic(const std::filesystem::path& p, std::span<const std::byte> data, uint32_t mode) {
  auto f = FileBeside::create(AT_FDCWD, p.string(), mode);
  if (!f) return f.error();
  if (auto s = (*f)->write(data); !s) return s;
  return (*f)->publish(true);
}

}  // namespace platform

using platform::lookup_handle;
using platform::native_path;

// Share mode, security attributes and template are ignored. Access with neither GENERIC_WRITE nor
// GENERIC_ALL opens the file for reading, even if no read bit is set.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const auto p = native_path(path);
  int oflags = O_CLOEXEC | platform::kOutsideNameFlags;
  const bool rd = access & (GENERIC_READ | GENERIC_ALL);
  const bool wr = access & (GENERIC_WRITE | GENERIC_ALL);
  oflags |= (rd && wr) ? O_RDWR : (wr ? O_WRONLY : O_RDONLY);
  // These dispositions may create or empty a file, so they need write permission even when only
  // GENERIC_READ is asked for.
  const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS ||
                       disposition == TRUNCATE_EXISTING;
  const bool deletes = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  const auto kind = wr || creates || deletes ? platform::FileAccess::Write : platform::FileAccess::Read;
  // An impersonating thread opens through the folder it was allowed and
  // never follows a link at the last name: the file opened is the one judged.
  const bool impersonating = platform::impersonated_user().has_value();
  const std::optional<platform::CheckedFolder> folder =
      impersonating ? platform::CheckedFolder::open(p, kind) : std::nullopt;
  if (impersonating) {
    if (!folder) return INVALID_HANDLE_VALUE;
    oflags |= O_NOFOLLOW;
  }
  // Must be known before the open, which may itself create the file. While impersonating, a link
  // to a folder is not seen as a folder here; the open then fails on it because of O_NOFOLLOW.
  struct stat st {};
  const bool existed = folder ? ::fstatat(folder->fd(), folder->name(), &st, AT_SYMLINK_NOFOLLOW) == 0
                              : ::stat(p.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  switch (disposition) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      oflags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  int fd = folder ? ::openat(folder->fd(), folder->name(), oflags, 0644) : ::open(p.c_str(), oflags, 0644);
  if (fd < 0) {
    const int e = errno;
    if (e == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else if (e == ELOOP && folder) SetLastError(ERROR_ACCESS_DENIED);  // a link where the user named a file
    else if (e == ENXIO) SetLastError(ERROR_ACCESS_DENIED);  // a FIFO nobody reads, or a socket
    else platform::set_errno_error(p, e);
    return INVALID_HANDLE_VALUE;
  }
  fd = platform::regular_or_close(fd);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  // The CheckedFolder closes its descriptor when this function returns, so the FileObject needs
  // one of its own. Opening "." from the held descriptor reaches the same folder even if its path
  // now leads elsewhere.
  int delete_folder = -1;
  if (deletes && folder) delete_folder = ::openat(folder->fd(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  HANDLE h = platform::register_handle(std::make_shared<platform::FileObject>(fd, p, deletes, delete_folder));
  // Set last so that no earlier call overwrites it. OPEN_ALWAYS on a present file returns a valid
  // handle with ERROR_ALREADY_EXISTS, which tells the caller that the file was opened, not
  // created.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
  return h;
}

// Joins short reads until the buffer is full or the file ends. The end is no error: with 10 bytes
// left and 100 asked for, it returns TRUE with *read at 10, and the next call returns TRUE with 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, OVERLAPPED*) {
  if (read) *read = 0;
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  if (!buffer && to_read) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t got = 0;
  while (got < to_read) {
    const ssize_t n = ::read(f->fd(), static_cast<char*>(buffer) + got, to_read - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(platform::win32_error_from_errno(errno));
      if (read) *read = static_cast<DWORD>(got);
      return FALSE;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (read) *read = static_cast<DWORD>(got);
  return TRUE;
}

// TRUE means that the system took all to_write bytes, not that they are on disk, which is left to
// FlushFileBuffers. After a failed write, *written tells how many went out before it.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written, OVERLAPPED*) {
  if (written) *written = 0;
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  size_t done = 0;
  while (done < to_write) {
    const ssize_t n = ::write(f->fd(), static_cast<const char*>(buffer) + done, to_write - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastError(n < 0 ? platform::win32_error_from_errno(errno) : ERROR_WRITE_FAULT);
      if (written) *written = static_cast<DWORD>(done);
      return FALSE;
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = static_cast<DWORD>(done);
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* new_pos, DWORD method) {
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const off_t r = ::lseek(f->fd(), distance.QuadPart, whence);
  if (r < 0) {
    // The origin is known to be valid here, so EINVAL from lseek is taken as a position before the
    // start of the file.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : platform::win32_error_from_errno(errno));
    return FALSE;
  }
  if (new_pos) new_pos->QuadPart = r;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high, DWORD method) {
  LARGE_INTEGER d, pos;
  // The halves are joined as unsigned values: a high half of -1 and a low half of -16 give
  // 0xFFFFFFFFFFFFFFF0, which is -16. Without a high half, distance is sign-extended.
  d.QuadPart = distance_high ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                                     static_cast<uint32_t>(distance))
                             : distance;
  if (!SetFilePointerEx(file, d, &pos, method)) return INVALID_SET_FILE_POINTER;
  if (distance_high) *distance_high = pos.u.HighPart;
  // A low half of 0xFFFFFFFF is a possible position and also equals INVALID_SET_FILE_POINTER; the
  // cleared last error lets callers tell success from failure.
  SetLastError(ERROR_SUCCESS);
  return pos.u.LowPart;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  struct stat st {};
  if (fstat(f->fd(), &st) != 0) {
    SetLastError(platform::win32_error_from_errno(errno));
    return FALSE;
  }
  if (size) size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(file, &s)) return INVALID_FILE_SIZE;
  if (size_high) *size_high = static_cast<DWORD>(static_cast<uint64_t>(s.QuadPart) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(s.QuadPart & 0xFFFFFFFF);
}

// Cuts or extends the file to the current position, which itself does not move. With 100 bytes and
// the position at 150, the 50 added bytes read as zeros.
BOOL SetEndOfFile(HANDLE file) {
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  const off_t pos = ::lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd(), pos) != 0) {
    SetLastError(platform::win32_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  if (::fsync(f->fd()) != 0) {
    SetLastError(platform::win32_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  auto f = lookup_handle<platform::FileObject>(file);
  if (!f) return FALSE;
  struct stat st {};
  if (fstat(f->fd(), &st) != 0) {
    SetLastError(platform::win32_error_from_errno(errno));
    return FALSE;
  }
  if (creation) *creation = platform::to_filetime(st.st_ctim);
  if (access) *access = platform::to_filetime(st.st_atim);
  if (write) *write = platform::to_filetime(st.st_mtim);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto p = native_path(path);
  const auto folder = platform::CheckedFolder::open(p, platform::FileAccess::Write);
  if (!folder) return FALSE;
  // Neither this test nor the unlink follows a link at the last name, so a link to a folder passes
  // as a file and the link alone is removed.
  struct stat st {};
  if (::fstatat(folder->fd(), folder->name(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlinkat(folder->fd(), folder->name(), 0) != 0) {
    platform::set_errno_error(p, errno);
    return FALSE;
  }
  return TRUE;
}

namespace {

// Copies from (opened through its checked folder) into to's folder, where it
// replaces to unless fail_if_exists.
BOOL copy_between(const platform::CheckedFolder& from, const std::filesystem::path& from_path,
                  const platform::CheckedFolder& to, bool replace) {
  // While impersonating, a link at the last name is refused with ELOOP, since it could lead to a
  // file other than the one judged. Other threads follow it.
  const int nofollow = platform::impersonated_user() ? O_NOFOLLOW : 0;
  const int in = ::openat(from.fd(), from.name(), O_RDONLY | O_CLOEXEC | nofollow | platform::kOutsideNameFlags);
  if (in < 0) {
    const int e = errno;
    SetLastError(e == ELOOP ? ERROR_ACCESS_DENIED : e == ENOENT ? platform::not_found_error(from_path)
                                                                : platform::win32_error_from_errno(e));
    return FALSE;
  }
  const platform::FdCloser closer{in};
  const Status s = platform::copy_open_file(in, from_path.string(), to.fd(), to.name(), replace);
  if (!s) {
    SetLastError(s.error().win32_code());
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Both permissions are settled before a byte is copied. The target appears whole in one step; with
// fail_if_exists, a present target makes publish fail with ERROR_FILE_EXISTS and keeps its
// content.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto src = native_path(from), dst = native_path(to);
  const auto in = platform::CheckedFolder::open(src, platform::FileAccess::Read);
  if (!in) return FALSE;
  const auto out = platform::CheckedFolder::open(dst, platform::FileAccess::Write);
  if (!out) return FALSE;
  return copy_between(*in, src, *out, !fail_if_exists);
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto src = native_path(from), dst = native_path(to);
  // Both names are acted on through the folders they were checked in: a
  // folder on the way that turns into a link meanwhile cannot carry the
  // file into another user's folder.
  const auto in = platform::CheckedFolder::open(src, platform::FileAccess::Write);
  if (!in) return FALSE;
  const auto out = platform::CheckedFolder::open(dst, platform::FileAccess::Write);
  if (!out) return FALSE;
  struct stat st {};
  if (::fstatat(in->fd(), in->name(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    platform::set_errno_error(src, errno);
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::fstatat(out->fd(), out->name(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (::renameat(in->fd(), in->name(), out->fd(), out->name()) == 0) return TRUE;
  const int e = errno;
  // A rename cannot cross file systems and fails with EXDEV. The copy takes regular files only, so
  // a folder is not moved this way, and the source is removed after the copy is in place, not
  // before.
  if (e == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
    if (!copy_between(*in, src, *out, true)) return FALSE;
    ::unlinkat(in->fd(), in->name(), 0);
    return TRUE;
  }
  // The source was found above, so ENOENT is reported against the target path. For other codes the
  // path makes no difference.
  platform::set_errno_error(e == ENOENT ? dst : src, e);
  return FALSE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

DWORD GetFileAttributesW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const auto p = native_path(path);
  if (platform::check_file_access(p, platform::FileAccess::Read)) return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    platform::set_errno_error(p, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return platform::attributes_of(st);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto p = native_path(path);
  // CheckedFolder::open refuses a path without a last name, so the trailing separator has to go
  // first.
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();  // "dir/" names dir
  const auto folder = platform::CheckedFolder::open(p, platform::FileAccess::Write);
  if (!folder) return FALSE;
  if (::mkdirat(folder->fd(), folder->name(), 0755) != 0) {
    const int e = errno;
    SetLastError(e == EEXIST ? ERROR_ALREADY_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : platform::win32_error_from_errno(e));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto p = native_path(path);
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
  const auto folder = platform::CheckedFolder::open(p, platform::FileAccess::Write);
  if (!folder) return FALSE;
  // AT_REMOVEDIR makes this an rmdir: a folder with entries gives ERROR_DIR_NOT_EMPTY, and a plain
  // file gives ENOTDIR, hence ERROR_PATH_NOT_FOUND.
  if (::unlinkat(folder->fd(), folder->name(), AT_REMOVEDIR) != 0) {
    platform::set_errno_error(p, errno);
    return FALSE;
  }
  return TRUE;
}

// Reads the whole folder at once and keeps the sorted matches, so later changes do not show in
// FindNextFileW. Only the last part of the pattern may hold wildcards, the rest being opened
// literally. A pattern of * also returns the . and .. entries that readdir yields.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const auto full = native_path(pattern);
  const auto dir = full.has_parent_path() ? full.parent_path() : std::filesystem::path(".");
  const std::u16string pat = platform::to_utf16(full.filename().string());
  if (platform::check_file_access(dir, platform::FileAccess::Read)) return INVALID_HANDLE_VALUE;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::win32_error_from_errno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<platform::FindObject>();
  while (dirent* e = ::readdir(d)) {
    const std::u16string name = platform::to_utf16(e->d_name);
    if (!platform::wildcard_match(pat, name)) continue;
    struct stat st {};
    // An entry deleted since readdir, or a link that leads nowhere, is left out instead of failing
    // the search.
    if (::stat((dir / e->d_name).c_str(), &st) != 0) continue;
    find->entries.emplace_back(name, st);
  }
  ::closedir(d);
  std::sort(find->entries.begin(), find->entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  platform::fill_find_data(find->entries[0].first, find->entries[0].second, data);
  find->next = 1;
  return platform::register_handle(std::move(find));
}

BOOL FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
  auto find = lookup_handle<platform::FindObject>(h);
  if (!find) return FALSE;
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const auto& [name, st] = find->entries[find->next++];
  platform::fill_find_data(name, st, data);
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  if (!lookup_handle<platform::FindObject>(h)) return FALSE;
  return CloseHandle(h);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  auto dir = platform::user_temp_dir(platform::current_user_name());
  if (!dir) {
    SetLastError(dir.error().win32_code());
    return 0;
  }
  std::u16string s = platform::os_path(*dir);
  if (s.empty() || s.back() != u'/') s.push_back(u'/');
  // size counts the terminator, but the length returned on success does not: /tmp/ has 5
  // characters, so a size of 6 returns 5, while a size of 5 writes nothing and returns the needed
  // 6.
  if (!buffer || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  std::copy(s.begin(), s.end(), buffer);
  buffer[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  auto dir = platform::system_dir();
  if (!dir) {
    SetLastError(dir.error().win32_code());
    return 0;
  }
  const std::u16string s = platform::os_path(*dir);
  if (!buffer || size <= s.size()) return static_cast<UINT>(s.size() + 1);
  std::copy(s.begin(), s.end(), buffer);
  buffer[s.size()] = 0;
  return static_cast<UINT>(s.size());
}

// A nonzero unique only composes the name and touches no file. Zero searches for a free name and
// creates it as an empty file, so that the name stays taken.
UINT GetTempFileNameW(LPCWSTR dir, LPCWSTR prefix, UINT unique, LPWSTR out) {
  if (!dir || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base(dir);
  if (!base.empty() && base.back() != u'/' && base.back() != u'\\') base.push_back(u'/');
  const std::u16string pre = prefix ? std::u16string(prefix).substr(0, 3) : std::u16string();
  // For dir /t, prefix form and n 0x1A2B this gives /t/for1A2B.tmp, with three characters of the
  // prefix and the low 16 bits in hex.
  auto make = [&](UINT n) { return base + pre + platform::formatw(u"%X.tmp", n & 0xFFFF); };
  auto fits = [&](const std::u16string& s) { return s.size() < MAX_PATH; };
  if (unique != 0) {
    const std::u16string name = make(unique);
    if (!fits(name)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    return unique & 0xFFFF;
  }
  static std::atomic<UINT> seed{static_cast<UINT>(std::random_device{}())};
  // One round covers each 16-bit value once if no other thread draws from seed meanwhile. Zero is
  // skipped because callers would take it for failure.
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    UINT n = (seed++ & 0xFFFF);
    if (n == 0) continue;
    const std::u16string name = make(n);
    if (!fits(name)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    const auto p = native_path(name);
    const auto folder = platform::CheckedFolder::open(p, platform::FileAccess::Write);
    if (!folder) return 0;
    // O_EXCL makes the creation itself the test: of two callers trying the same name one succeeds,
    // and the other gets EEXIST and goes on to the next number.
    const int fd = ::openat(folder->fd(), folder->name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::close(fd);
      std::copy(name.begin(), name.end(), out);
      out[name.size()] = 0;
      return n;
    }
    if (errno != EEXIST) {
      platform::set_errno_error(p, errno);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
