// The zlib states of the package reader and writer, made once and reset
// between items. A deflate state is a quarter of a megabyte: made and freed
// for every item, the allocator hands its pages back and every item faults
// them in again.
#pragma once

#include <platform/result.h>

#include <zlib.h>

#include <cstddef>
#include <memory>
#include <span>

namespace platform::xps {

// Size of the buffers that go with the states.
inline constexpr size_t kZipChunk = 64 * 1024;

// A raw inflate state (no zlib header, as in ZIP items) with an input and an
// output buffer of kZipChunk bytes each, neither of them zero-filled.
class Inflater {
 public:
  struct Return {
    void operator()(Inflater* inflater) const;
  };
  using Handle = std::unique_ptr<Inflater, Return>;

  // The calling thread's inflater when it is free, else a new one; either is
  // reset for a new item. What it gives back goes to the thread that returns
  // it.
  static Result<Handle> take();

  z_stream& stream() { return z_; }
  std::span<std::byte> input() { return {input_.get(), kZipChunk}; }
  std::span<std::byte> output() { return {output_.get(), kZipChunk}; }
  // Ready for the next item.
  void reset();

  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

 private:
  Inflater() = default;
  z_stream z_{};
  std::unique_ptr<std::byte[]> input_;
  std::unique_ptr<std::byte[]> output_;
};

// A raw deflate state with its output buffer, owned by one writer.
class Deflater {
 public:
  static Result<std::unique_ptr<Deflater>> make();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Starts an item compressed at level (zlib's 0..9 or Z_DEFAULT_COMPRESSION).
  Status start(int level);
  // Compresses input (finish: it is the item's last) and hands each piece of
  // output to sink, a callable taking std::span<const std::byte> and
  // returning Status.
  template <class Sink>
  Status deflate(std::span<const std::byte> input, bool finish, Sink&& sink);

 private:
  Deflater() = default;
  z_stream z_{};
  int level_ = Z_DEFAULT_COMPRESSION;
  bool ready_ = false;
  std::unique_ptr<std::byte[]> output_;
};

template <class Sink>
Status Deflater::deflate(std::span<const std::byte> input, bool finish, Sink&& sink) {
  z_.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(input.data()));
  z_.avail_in = static_cast<uInt>(input.size());
  for (;;) {
    z_.next_out = reinterpret_cast<Bytef*>(output_.get());
    z_.avail_out = static_cast<uInt>(kZipChunk);
    const int rc = ::deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR) return Error{E_FAIL, "xps: deflate failed"};
    const size_t produced = kZipChunk - z_.avail_out;
    if (produced) {
      if (auto s = sink(std::span<const std::byte>(output_.get(), produced)); !s) return s;
    }
    if (finish ? rc == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) return {};
  }
}

}  // namespace platform::xps
