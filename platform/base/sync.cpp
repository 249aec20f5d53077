/*
 * Builds the Win32 mutex calls on POSIX threads and file locks. CreateMutexW turns a name into a
 * lock file path, finds or makes the MutexState for that path and wraps it in a handle;
 * WaitForSingleObject and ReleaseMutex look the handle up and work on the same state. A named
 * mutex is taken in two stages: first the owner field, which settles the matter among this
 * process's threads, then flock on the file, which settles it among processes. An unnamed mutex
 * has no file and stops after the first stage.
 */
#include <platform/handles.h>
#include <platform/root.h>
#include <platform/sync.h>
#include <platform/text.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// Checked before ".lock" is appended, so the final name has at most 245 bytes and fits the usual
// 255-byte limit of Linux file systems.
constexpr size_t kMaxFileName = 240;

// One mutex of this process: every handle to one name shares it, so that a
// thread owning it through one handle owns it through all. The lock file's
// advisory lock makes it one mutex across processes.
struct MutexState {
  int fd = -1;  // -1 for an unnamed mutex
  std::mutex mu;
  std::condition_variable cv;
  // A default-constructed id means free. The owner can be set while count is still 0: acquire
  // reserves the mutex before it holds the file lock.
  std::thread::id owner;
  unsigned count = 0;
  ~MutexState() {
    if (fd >= 0) ::close(fd);
  }
};

class MutexObject final : public KernelObject {
 public:
  explicit MutexObject(std::shared_ptr<MutexState> s) : state(std::move(s)) {}
  std::shared_ptr<MutexState> state;
};

std::mutex g_names_mu;
// Allocated once and not destroyed, so it stays usable while other statics are torn down. The weak
// pointers let a state die with its last handle. Callers hold g_names_mu.
std::map<std::filesystem::path, std::weak_ptr<MutexState>>& names() {
  static auto* m = new std::map<std::filesystem::path, std::weak_ptr<MutexState>>;
  return *m;
}

// The lock file of a name: bytes other than letters, digits, '_', '.' and '-'
// are written as %XX so that no name reaches outside its folder.
Result<std::filesystem::path> lock_path(std::u16string_view name) {
  std::filesystem::path folder;
  auto starts = [&](std::u16string_view prefix) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return true;
  };
  if (starts(u"Global\\")) {
    auto r = root();
    if (!r) return r.error();
    folder = *r / "mutexes";
  } else {
    // The result is ignored because this prefix is optional: "Local\x" and plain "x" lead to the
    // same file.
    starts(u"Local\\");
    auto profile = user_profile_dir(current_user_name());
    if (!profile) return profile.error();
    folder = *profile / "Mutexes";
  }
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos)
    return Error::win32(ERROR_INVALID_NAME, "mutex: bad name");
  std::string file;
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The unsigned type keeps c >> 4 within 0 to 15. A space (0x20) becomes "%20", and a leading dot
  // is escaped too, so ".." becomes "%2E.".
  for (unsigned char c : to_utf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        (c == '.' && !file.empty()))
      file += static_cast<char>(c);
    else
      file += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  if (file.size() > kMaxFileName) return Error::win32(ERROR_INVALID_NAME, "mutex: name too long");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error::win32(ERROR_PATH_NOT_FOUND, "mutex: no folder for the lock file");
  return folder / (file + ".lock");
}

Result<std::shared_ptr<MutexState>> open_state(LPCWSTR name) {
  if (!name) return std::make_shared<MutexState>();
  auto path = lock_path(name);
  if (!path) return path.error();
  // Held from the lookup to the insertion, so two threads opening one name cannot each make a
  // state. Two descriptors of one file would block each other in flock even within this process.
  std::lock_guard lk(g_names_mu);
  if (auto live = names()[*path].lock()) return live;
  auto state = std::make_shared<MutexState>();
  state->fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (state->fd < 0) return Error::win32(ERROR_ACCESS_DENIED, "mutex: lock file cannot be opened");
  names()[*path] = state;
  return state;
}

DWORD acquire(MutexState& s, DWORD timeout_ms) {
  const auto me = std::this_thread::get_id();
  // One deadline covers both stages, so time spent waiting for another thread is taken off the
  // wait for the file lock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock lk(s.mu);
  if (s.owner == me) {
    ++s.count;
    return WAIT_OBJECT_0;
  }
  auto free = [&] { return s.owner == std::thread::id(); };
  if (timeout_ms == INFINITE) s.cv.wait(lk, free);
  else if (!s.cv.wait_until(lk, deadline, free)) return WAIT_TIMEOUT;
  s.owner = me;  // reserved in this process while the file lock is sought
  lk.unlock();
  bool locked = s.fd < 0;
  while (!locked) {
    if (timeout_ms == INFINITE) {
      locked = ::flock(s.fd, LOCK_EX) == 0;
      if (!locked && errno != EINTR) break;
      continue;
    }
    // flock has no timeout, so a timed wait polls about every 2 ms. With a timeout of 0 it tries
    // once and gives up if another process holds the lock.
    if (::flock(s.fd, LOCK_EX | LOCK_NB) == 0) {
      locked = true;
    } else if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  lk.lock();
  if (!locked) {
    s.owner = std::thread::id();
    s.cv.notify_one();
    return timeout_ms == INFINITE ? WAIT_FAILED : WAIT_TIMEOUT;
  }
  s.count = 1;
  return WAIT_OBJECT_0;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
  auto state = open_state(name);
  if (!state) {
    SetLastError(state.error().win32_code());
    return nullptr;
  }
  // Done before the handle is registered, so a failure leaves no handle behind.
  if (initial_owner && acquire(**state, INFINITE) != WAIT_OBJECT_0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE h = register_handle(std::make_shared<MutexObject>(std::move(*state)));
  SetLastError(ERROR_SUCCESS);
  return h;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
  auto mutex = lookup_handle<MutexObject>(handle);
  if (!mutex) return WAIT_FAILED;
  return acquire(*mutex->state, timeout_ms);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = lookup_handle<MutexObject>(handle);
  if (!mutex) return FALSE;
  MutexState& s = *mutex->state;
  std::lock_guard lk(s.mu);
  if (s.owner != std::this_thread::get_id() || s.count == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--s.count == 0) {
    // Unlocking and clearing the owner both happen under mu. Otherwise a waiting thread could take
    // the file lock through the same descriptor and lose it to this LOCK_UN.
    if (s.fd >= 0) ::flock(s.fd, LOCK_UN);
    s.owner = std::thread::id();
    s.cv.notify_one();
  }
  return TRUE;
}
