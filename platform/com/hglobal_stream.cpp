// IStream over an HGLOBAL (CreateStreamOnHGlobal). The block comes from the
// platform's Global family, so code that keeps the handle (GetHGlobalFromStream)
// sees every write: a moveable block keeps its handle when it grows.

#include "stream_common.h"

#include <platform/memory.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

// The block and the stream's logical size, shared by a stream and its clones.
struct Backing {
  // Guards the block and size, and also the position of the streams that share this Backing.
  std::mutex mu;
  HGLOBAL block = nullptr;
  bool delete_on_release = false;
  ULONGLONG size = 0;  // logical size; the block may be larger

  ~Backing() {
    // Runs when the last stream or clone lets go, so releasing the first stream does not take the
    // block from its clones.
    if (delete_on_release && block) GlobalFree(block);
  }
  ULONGLONG capacity() const { return GlobalSize(block); }

  // Makes the block hold at least `need` bytes; the handle of a moveable block
  // stays the same.
  HRESULT reserve(ULONGLONG need) {
    const ULONGLONG cap = capacity();
    if (need <= cap) return S_OK;
    // The 1 TiB bound also keeps the growth sum below from overflowing.
    if (need > (ULONGLONG(1) << 40)) return STG_E_MEDIUMFULL;
    // Grows by at least half, so many small writes cause few reallocations. With cap 256 and need
    // 300 the new size is 384.
    ULONGLONG grown = std::max<ULONGLONG>({need, cap + cap / 2, 256});
    HGLOBAL h = GlobalReAlloc(block, static_cast<SIZE_T>(grown), GMEM_MOVEABLE);
    if (!h) return E_OUTOFMEMORY;
    // Replaced only on success; after a failed reallocation the old block and its bytes remain in
    // use.
    block = h;
    return S_OK;
  }
};

// One read/write position over a shared Backing. Clones see each other's bytes and size at once
// but move independently.
class HGlobalStream final : public platform::detail::StreamBase {
 public:
  explicit HGlobalStream(std::shared_ptr<Backing> b, ULONGLONG pos = 0)
      : b_(std::move(b)), pos_(pos) {}
  HGLOBAL block() const { return b_->block; }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    std::lock_guard lk(b_->mu);
    ULONG n = 0;
    // Seek or a shrinking SetSize can leave pos_ past the end, and the test keeps the unsigned
    // subtraction from wrapping. With size 10, pos_ 8 and bytes 5, n is 2.
    if (pos_ < b_->size) n = static_cast<ULONG>(std::min<ULONGLONG>(bytes, b_->size - pos_));
    if (n) {
      // The handle of a moveable block is not an address, and reserve may move the block, so the
      // pointer is fetched anew and used just until GlobalUnlock.
      const auto* data = static_cast<const unsigned char*>(GlobalLock(b_->block));
      if (!data) return E_HANDLE;
      std::memcpy(buffer, data + pos_, n);
      GlobalUnlock(b_->block);
      pos_ += n;
    }
    if (read) *read = n;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    // Writing nothing does not extend the stream, even when the position is past the end.
    if (bytes == 0) return S_OK;
    std::lock_guard lk(b_->mu);
    const ULONGLONG end = pos_ + bytes;
    // Must come before GlobalLock, because growing the block could move it and leave data pointing
    // at the old place. With size 4, pos_ 10 and bytes 2, end is 12; bytes 4 to 9 are then zeroed
    // and the size becomes 12.
    if (HRESULT hr = b_->reserve(end); FAILED(hr)) return hr;
    auto* data = static_cast<unsigned char*>(GlobalLock(b_->block));
    if (!data) return E_HANDLE;
    // Writing past the end leaves zeros in the gap, not old block content.
    if (pos_ > b_->size) std::memset(data + b_->size, 0, static_cast<size_t>(pos_ - b_->size));
    std::memcpy(data + pos_, buffer, bytes);
    GlobalUnlock(b_->block);
    pos_ = end;
    // Overwriting in the middle leaves the size as it was.
    b_->size = std::max(b_->size, end);
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* new_position) override {
    std::lock_guard lk(b_->mu);
    ULONGLONG target;
    if (!platform::detail::seek_target(pos_, b_->size, move, origin, target))
      return STG_E_INVALIDFUNCTION;
    pos_ = target;
    if (new_position) new_position->QuadPart = pos_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    std::lock_guard lk(b_->mu);
    if (HRESULT hr = b_->reserve(size.QuadPart); FAILED(hr)) return hr;
    // Earlier shrinking keeps the block and its old bytes, so the regained part is cleared.
    // Shrinking changes just the logical size; positions stay where they are.
    if (size.QuadPart > b_->size) {
      auto* data = static_cast<unsigned char*>(GlobalLock(b_->block));
      if (!data) return E_HANDLE;
      std::memset(data + b_->size, 0, static_cast<size_t>(size.QuadPart - b_->size));
      GlobalUnlock(b_->block);
    }
    b_->size = size.QuadPart;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }

  // The flags are ignored because there is no name to return: pwcsName stays null.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    std::lock_guard lk(b_->mu);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = b_->size;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    // Keeps pos_ steady while it is copied; the clone starts at the same position.
    std::lock_guard lk(b_->mu);
    *out = new (std::nothrow) HGlobalStream(b_, pos_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~HGlobalStream() override = default;

  std::shared_ptr<Backing> b_;
  ULONGLONG pos_;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto backing = std::make_shared<Backing>();
  if (block) {
    // GlobalSize returns 0 both for an empty block and for a bad handle. Clearing the last error
    // first lets the next test tell them apart.
    SetLastError(NO_ERROR);
    const SIZE_T size = GlobalSize(block);
    if (size == 0 && GetLastError() == ERROR_INVALID_HANDLE) return E_INVALIDARG;
    backing->block = block;
    // The whole block counts as content, and the stream starts at position 0.
    backing->size = size;
  } else {
    // Starts empty; the first write gets its room through reserve.
    backing->block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!backing->block) return E_OUTOFMEMORY;
  }
  // Set after the handle has been accepted, so the E_INVALIDARG return above does not free the
  // caller's block.
  backing->delete_on_release = delete_on_release != FALSE;
  *out = new (std::nothrow) HGlobalStream(std::move(backing));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Gives null for a null pointer or another kind of stream. The handle passed out is not a copy:
  // with delete_on_release set, it dies with the last stream.
  auto* s = dynamic_cast<HGlobalStream*>(stream);
  if (!s) return E_INVALIDARG;
  *out = s->block();
  return S_OK;
}
