/*
 * Wraps an IPrintReadStream in the COM stream interfaces. Reads and seeks go straight to the
 * wrapped stream, so an adapter has no position of its own and moves that of the stream it was
 * given. The IStream adapter also keeps a size and three times to answer Stat: the times start
 * from the clock in create, and Read renews the access time.
 */
#include "stream_adapters.h"

#include <platform/memory.h>

#include <cstring>
#include <new>

Result<ComPtr<CXDSequentialStreamAdapter>> CXDSequentialStreamAdapter::create(
    IPrintReadStream* stream) {
  if (!stream) return Error{E_POINTER, "sequential stream adapter: no stream"};
  // The nothrow form lets a lack of memory come back as an Error and not as an exception.
  auto* adapter = new (std::nothrow) CXDSequentialStreamAdapter(stream);
  if (!adapter) return Error{E_OUTOFMEMORY, "sequential stream adapter: out of memory"};
  return ComPtr<CXDSequentialStreamAdapter>::adopt(adapter);
}

HRESULT CXDSequentialStreamAdapter::Read(void* buffer, ULONG bytes, ULONG* read) {
  // A sequential stream's reader may pass no count; the part stream needs one.
  ULONG ignored = 0;
  // Read has no place for this flag, so it is dropped and the caller has only the count to go by.
  BOOL end_of_file = FALSE;
  return stream_->ReadBytes(buffer, bytes, read ? read : &ignored, &end_of_file);
}

HRESULT CXDSequentialStreamAdapter::Write(const void*, ULONG, ULONG*) {
  return E_NOTIMPL;
}

CXDPrintReadStreamAdapter::CXDPrintReadStreamAdapter(IPrintReadStream* stream)
    : stream_(stream) {}

Result<ComPtr<CXDPrintReadStreamAdapter>> CXDPrintReadStreamAdapter::create(
    IPrintReadStream* stream) {
  if (!stream) return Error{E_POINTER, "print read stream adapter: no stream"};
  FILETIME now{};
  // The clock is read before the adapter is allocated, so a failure here leaves nothing to free.
  const HRESULT hr = CoFileTimeNow(&now);
  if (FAILED(hr)) return Error{hr, "print read stream adapter: no clock"};
  auto* adapter = new (std::nothrow) CXDPrintReadStreamAdapter(stream);
  if (!adapter) return Error{E_OUTOFMEMORY, "print read stream adapter: out of memory"};
  adapter->modified_ = adapter->created_ = adapter->accessed_ = now;
  return ComPtr<CXDPrintReadStreamAdapter>::adopt(adapter);
}

HRESULT CXDPrintReadStreamAdapter::Read(void* buffer, ULONG bytes, ULONG* read) {
  if (!buffer || !read) return E_POINTER;
  // Set before the read, so a request for zero bytes counts as an access too.
  const HRESULT hr = CoFileTimeNow(&accessed_);
  if (FAILED(hr)) return hr;
  if (bytes == 0) return S_OK;
  BOOL end_of_file = FALSE;
  return stream_->ReadBytes(buffer, bytes, read, &end_of_file);
}

HRESULT CXDPrintReadStreamAdapter::Seek(LARGE_INTEGER move, DWORD origin,
                                        ULARGE_INTEGER* new_position) {
  ULONGLONG position = 0;
  const HRESULT hr = stream_->Seek(move.QuadPart, origin, &position);
  if (SUCCEEDED(hr) && new_position) new_position->QuadPart = position;
  return hr;
}

HRESULT CXDPrintReadStreamAdapter::Stat(STATSTG* stat, DWORD flags) {
  if (!stat) return E_POINTER;
  // Measures by seeking to the end and back. At position 100 of a 5,000-byte stream, kept is 100
  // and size 5,000, and the last seek returns to 100, so a Stat between two reads does not disturb
  // them. The size is cached only after all three seeks succeed; otherwise the next call measures
  // again.
  if (cached_size_ == 0) {
    ULONGLONG kept = 0, size = 0, back = 0;
    HRESULT hr = stream_->Seek(0, STREAM_SEEK_CUR, &kept);
    if (FAILED(hr)) return hr;
    hr = stream_->Seek(0, STREAM_SEEK_END, &size);
    if (FAILED(hr)) return hr;
    stat->cbSize.QuadPart = size;
    hr = stream_->Seek(static_cast<LONGLONG>(kept), STREAM_SEEK_SET, &back);
    if (FAILED(hr)) return hr;
    cached_size_ = size;
  }
  stat->cbSize.QuadPart = cached_size_;

  HRESULT result = S_OK;
  stat->pwcsName = nullptr;
  if (flags == 0) {
    static constexpr WCHAR kName[] = u"PrintReadStream";
    // The caller of Stat frees the name with CoTaskMemFree, so it has to come from this allocator.
    // sizeof takes in the terminator: 15 characters and the null.
    auto* name = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof kName));
    if (name) {
      std::memcpy(name, kName, sizeof kName);
      stat->pwcsName = name;
    } else {
      // The remaining fields are still filled in; the error is returned at the end.
      result = E_OUTOFMEMORY;
    }
  }
  stat->type = STGTY_STREAM;
  stat->mtime = modified_;
  stat->ctime = created_;
  stat->atime = accessed_;
  stat->grfMode = 0x20;
  stat->grfLocksSupported = 1;
  stat->clsid = GUID_NULL;
  stat->grfStateBits = 0;
  return result;
}

HRESULT CXDPrintReadStreamAdapter::Write(const void*, ULONG, ULONG*) {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::SetSize(ULARGE_INTEGER) {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                          ULARGE_INTEGER*) {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::Commit(DWORD) {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::Revert() {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return E_NOTIMPL;
}
HRESULT CXDPrintReadStreamAdapter::Clone(IStream**) {
  return E_NOTIMPL;
}
