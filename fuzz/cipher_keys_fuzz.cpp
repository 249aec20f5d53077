// The credential cipher's key file on arbitrary bytes: the text parser
// either refuses it with a line and a reason or gives tables that end in
// their end rows, and reading the same bytes from a private file (mode 0600)
// gives the same answer. A file others may read, and a FIFO in the file's
// place, are refused at once without a read.
#include <common/credentials/cipher_keys.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path scratch(const char* what) {
  return std::filesystem::temp_directory_path() /
         ("cipher_keys_fuzz_" + std::to_string(::getpid()) + "_" + what);
}

bool write_with_mode(const std::filesystem::path& path, const uint8_t* data, size_t size, mode_t mode) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

// Once per process: a FIFO named as the key file is refused without
// waiting for a writer that never comes.
void check_fifo_refused() {
  const auto fifo = scratch("fifo");
  ::unlink(fifo.c_str());
  if (::mkfifo(fifo.c_str(), 0600) != 0) return;
  const auto start = std::chrono::steady_clock::now();
  const bool refused = !read_cipher_keys(fifo);
  ::unlink(fifo.c_str());
  if (!refused || std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fifo_checked = (check_fifo_refused(), true);
  (void)fifo_checked;
  auto parsed = parse_cipher_keys({data, size});
  if (parsed) {
    // Every table ends in its end row: a lookup always has its fallback.
    if (parsed->des.empty() || parsed->aes.empty()) __builtin_trap();
    if (parsed->des.back().nKeyId != -1 || parsed->aes.back().nKeyId != -1) __builtin_trap();
    (void)DesFindKeyEntry(*parsed, 1, 0);
    (void)AesFindKeyEntry(*parsed, 1, 2);
  }
  const auto file = scratch("keys");
  if (write_with_mode(file, data, size, 0600)) {
    auto read = read_cipher_keys(file);
    if (bool(read) != bool(parsed)) __builtin_trap();
    if (read && read->des.size() != parsed->des.size()) __builtin_trap();
  }
  // Others may read it: refused whatever it holds.
  if (write_with_mode(file, data, size, 0644) && read_cipher_keys(file)) __builtin_trap();
  ::unlink(file.c_str());
  return 0;
}
