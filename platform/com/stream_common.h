// Pieces shared by the platform's own stream classes.
#pragma once

#include <platform/com.h>
#include <platform/com_object.h>

#include <algorithm>
#include <vector>

namespace platform::detail {

// IStream::CopyTo for any pair of streams: chunks through a buffer so that a
// stream may copy onto itself or onto a clone without holding two locks.
inline HRESULT copy_stream(IStream* from, IStream* to, ULARGE_INTEGER bytes,
                           ULARGE_INTEGER* read_total, ULARGE_INTEGER* written_total) {
  if (!to) return STG_E_INVALIDPOINTER;
  std::vector<unsigned char> buffer(64 * 1024);
  ULONGLONG left = bytes.QuadPart, got_total = 0, put_total = 0;
  HRESULT hr = S_OK;
  while (left > 0) {
    const ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(left, buffer.size()));
    ULONG got = 0;
    hr = from->Read(buffer.data(), want, &got);
    if (FAILED(hr) || got == 0) break;
    got_total += got;
    ULONG put = 0;
    hr = to->Write(buffer.data(), got, &put);
    put_total += put;
    if (FAILED(hr)) break;
    if (put != got) {
      hr = STG_E_MEDIUMFULL;
      break;
    }
    left -= got;
  }
  if (read_total) read_total->QuadPart = got_total;
  if (written_total) written_total->QuadPart = put_total;
  return FAILED(hr) ? hr : S_OK;
}

// Applies a seek to a position; false for a bad origin or a negative result.
inline bool seek_target(ULONGLONG pos, ULONGLONG size, LARGE_INTEGER move, DWORD origin,
                        ULONGLONG& out) {
  LONGLONG base;
  switch (origin) {
    case STREAM_SEEK_SET:
      base = 0;
      break;
    case STREAM_SEEK_CUR:
      base = static_cast<LONGLONG>(pos);
      break;
    case STREAM_SEEK_END:
      base = static_cast<LONGLONG>(size);
      break;
    default:
      return false;
  }
  if (move.QuadPart < 0 && base < -move.QuadPart) return false;
  if (move.QuadPart > 0 && base > INT64_MAX - move.QuadPart) return false;
  out = static_cast<ULONGLONG>(base + move.QuadPart);
  return true;
}

// What the platform's streams have in common: COM identity and counting
// from ComObject, CopyTo through copy_stream, no region locks and no clones (a
// stream that can clone says so). Made at reference count 1; Release deletes.
class StreamBase : public ComObject<IStream> {
 public:
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    return copy_stream(this, target, bytes, read, written);
  }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
};

}  // namespace platform::detail
