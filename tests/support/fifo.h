// A FIFO where a file is expected, for the tests of opens that must not wait
// for the other end. Should an open wait after all, the other end comes after
// kRescueAfter and frees it, so that the test fails on its time instead of
// hanging: a call that returns sooner never waited, however loaded the
// machine.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace testing_support {

class Fifo {
 public:
  static constexpr std::chrono::seconds kRescueAfter{10};

  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (made_)
      rescue_ = std::thread([this] {
        const auto until = std::chrono::steady_clock::now() + kRescueAfter;
        while (!stop_ && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A writer frees an open waiting to read, a reader one waiting to
        // write.
        while (!stop_) {
          for (int mode : {O_WRONLY, O_RDONLY}) {
            const int fd = ::open(path_.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              ::close(fd);
            }
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
  }
  ~Fifo() {
    stop_ = true;
    if (rescue_.joinable()) rescue_.join();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool made() const { return made_; }
  const std::filesystem::path& path() const { return path_; }

  // How long f takes.
  template <class F>
  static std::chrono::milliseconds timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::thread rescue_;
};

}  // namespace testing_support
