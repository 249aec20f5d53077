/*
 * Serves a part's content as a COM read stream and collects the bytes written to a COM write
 * stream. The read stream keeps two positions, the one its caller sees and the one its content
 * reader has reached. Seek moves the first, and an open reader follows by seeking, by reading and
 * dropping bytes, or by being opened again. The write stream gathers its bytes in memory and hands
 * them to a callback when it is closed or destroyed.
 */
#include "streams.h"

#include <platform/boundary.h>
#include <platform/com_object.h>

#include <platform/xps_package.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace platform::xps {

namespace {

class ReadStream final : public ComObject<IPrintReadStream> {
 public:
  ReadStream(ContentPtr content, std::shared_ptr<ErrorRecord> errors)
      : content_(std::move(content)), errors_(std::move(errors)) {}

  // With 100 bytes of content and the position at 40, a move of +80 from there lands at 100, while
  // -50 would land at -10 and is refused with the position unchanged.
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* new_position) override {
    return com_guard([&]() -> HRESULT {
      std::lock_guard lk(mu_);
      const uint64_t size = content_->size();
      LONGLONG base;
      switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(pos_); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(size); break;
        default: return STG_E_INVALIDFUNCTION;
      }
      if (move < 0 && base + move < 0) return STG_E_INVALIDFUNCTION;
      // A move past the end stops at the end; one beyond the 64-bit range must
      // not overflow on the way there.
      const uint64_t target = move > 0 && base > std::numeric_limits<LONGLONG>::max() - move
                                  ? size
                                  : std::min<uint64_t>(static_cast<uint64_t>(base + move), size);
      if (HRESULT hr = move_to(target); FAILED(hr)) return hr;
      if (new_position) *new_position = pos_;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG bytes, ULONG* read, BOOL* end_of_file) override {
    return com_guard([&]() -> HRESULT {
      if (!buffer && bytes) return E_POINTER;
      std::lock_guard lk(mu_);
      if (read) *read = 0;
      if (end_of_file) *end_of_file = FALSE;
      if (HRESULT hr = ensure_open(); FAILED(hr)) return hr;
      auto* out = static_cast<std::byte*>(buffer);
      size_t total = 0;
      // A reader may return less than asked for, so this goes on until the buffer is full or a
      // read returns 0.
      while (total < bytes) {
        auto n = reader_->read({out + total, bytes - total});
        if (!n) return fail(n.error());
        if (*n == 0) break;
        total += *n;
      }
      pos_ += total;
      reader_pos_ += total;
      if (read) *read = static_cast<ULONG>(total);
      // Set by the read that reaches the end, not by the one after it: reading 100 bytes of 100
      // gives TRUE at once.
      if (end_of_file) *end_of_file = pos_ >= content_->size() ? TRUE : FALSE;
      return S_OK;
    });
  }

 private:
  // With no record to keep the error in, its own code is the result.
  HRESULT fail(const Error& e) { return errors_ ? errors_->record(e) : e.code; }

  // Opens the content at the first read and brings the new reader, which starts at 0, to pos_; one
  // that cannot seek gets there through skip_to.
  HRESULT ensure_open() {
    if (reader_) return S_OK;
    auto r = content_->open();
    if (!r) return fail(r.error());
    reader_ = std::move(*r);
    reader_pos_ = 0;
    if (pos_ != 0 && !reader_->seek(pos_)) return skip_to(pos_);
    reader_pos_ = pos_;
    return S_OK;
  }

  // Reads and drops bytes until the reader is at target.
  HRESULT skip_to(uint64_t target) {
    constexpr size_t kScratch = 64 * 1024;
    const auto scratch = std::make_unique_for_overwrite<std::byte[]>(kScratch);  // only written into
    while (reader_pos_ < target) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kScratch, target - reader_pos_));
      auto n = reader_->read({scratch.get(), want});
      if (!n) return fail(n.error());
      if (*n == 0) break;
      reader_pos_ += *n;
    }
    return S_OK;
  }

  // pos_ is set before the reader is touched because ensure_open goes by it. For a reader at 5000
  // that cannot seek, a target of 2000 means opening again and skipping 2000 bytes; a target of
  // 6000 means skipping 1000.
  HRESULT move_to(uint64_t target) {
    if (target == pos_) return S_OK;
    pos_ = target;
    if (!reader_) return S_OK;  // opened at the first read
    if (reader_->seek(target)) {
      reader_pos_ = target;
      return S_OK;
    }
    if (target < reader_pos_) {
      reader_.reset();
      return ensure_open();
    }
    return skip_to(target);
  }

  // Seek and ReadBytes take it; the private methods expect it to be held already.
  std::mutex mu_;
  ContentPtr content_;
  std::shared_ptr<ErrorRecord> errors_;
  std::unique_ptr<ContentReader> reader_;
  uint64_t pos_ = 0;
  uint64_t reader_pos_ = 0;
};

class WriteStream final : public ComObject<IPrintWriteStream> {
 public:
  WriteStream(std::function<void(ContentPtr)> on_close, uint64_t max_bytes)
      : on_close_(std::move(on_close)), max_bytes_(max_bytes) {}
  ~WriteStream() override { Close(); }

  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG bytes, ULONG* written) override {
    return com_guard([&]() -> HRESULT {
      if (written) *written = 0;
      if (!buffer && bytes) return E_POINTER;
      std::lock_guard lk(mu_);
      if (closed_) return E_UNEXPECTED;
      // All or nothing. data_ never outgrows max_bytes_, so the subtraction cannot wrap: with a
      // limit of 1000 and 900 held, 100 more bytes fit and 101 are refused.
      if (bytes > max_bytes_ - data_.size()) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
      const auto* p = static_cast<const std::byte*>(buffer);
      data_.insert(data_.end(), p, p + bytes);
      if (written) *written = bytes;
      return S_OK;
    });
  }

  // The first call takes the callback and the bytes under the lock but runs the callback after
  // releasing it, so a callback that uses this stream does not deadlock. Later calls, the
  // destructor's included, find closed_ set and return.
  void STDMETHODCALLTYPE Close() override {
    std::function<void(ContentPtr)> done;
    std::vector<std::byte> data;
    {
      std::lock_guard lk(mu_);
      if (closed_) return;
      closed_ = true;
      done = std::move(on_close_);
      data = std::move(data_);
    }
    try {
      if (done) done(memory_content(std::move(data)));
    } catch (...) {
      // Close has no result to report a failure with; the part keeps its
      // old content.
    }
  }

 private:
  std::mutex mu_;
  std::function<void(ContentPtr)> on_close_;
  uint64_t max_bytes_;
  std::vector<std::byte> data_;
  bool closed_ = false;
};

class StreamFactory final : public ComObject<IPrintReadStreamFactory> {
 public:
  explicit StreamFactory(ContentPtr content) : content_(std::move(content)) {}
  // Each call makes a stream with its own position over the shared content; detach passes the
  // reference to the caller.
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    return com_guard([&]() -> HRESULT {
      *stream = make_read_stream(content_).detach();
      return S_OK;
    });
  }

 private:
  ContentPtr content_;
};

}  // namespace

ComPtr<IPrintReadStream> make_read_stream(ContentPtr content, std::shared_ptr<ErrorRecord> errors) {
  return ComPtr<IPrintReadStream>(make_com<ReadStream>(std::move(content), std::move(errors)));
}

ComPtr<IPrintWriteStream> make_write_stream(std::function<void(ContentPtr)> on_close, uint64_t max_bytes) {
  return ComPtr<IPrintWriteStream>(make_com<WriteStream>(std::move(on_close), max_bytes));
}

ComPtr<IPrintReadStream> memory_read_stream(std::span<const std::byte> bytes) {
  return make_read_stream(memory_content({bytes.begin(), bytes.end()}));
}

ComPtr<IPrintReadStreamFactory> memory_stream_factory(std::span<const std::byte> bytes) {
  return ComPtr<IPrintReadStreamFactory>(make_com<StreamFactory>(memory_content({bytes.begin(), bytes.end()})));
}

}  // namespace platform::xps
