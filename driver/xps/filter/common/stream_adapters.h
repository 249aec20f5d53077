// Adapters that hand a pipeline part stream (IPrintReadStream) to code that
// reads COM streams: the XML parser takes an ISequentialStream, the ticket
// manager an IStream.
#pragma once

#include <platform/comptr.h>
#include <platform/xps.h>
#include <platform/result.h>

#include "com_object.h"

// ISequentialStream over an IPrintReadStream: reading only.
class CXDSequentialStreamAdapter final : public CXDComObject<ISequentialStream> {
 public:
  // Holds its own reference on the stream; E_POINTER for a null one.
  static Result<ComPtr<CXDSequentialStreamAdapter>> create(IPrintReadStream* stream);

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) override;

 private:
  explicit CXDSequentialStreamAdapter(IPrintReadStream* stream)
      : stream_(stream) {}
  ~CXDSequentialStreamAdapter() override = default;

  ComPtr<IPrintReadStream> stream_;
};

// IStream over an IPrintReadStream: reading, seeking and Stat; everything
// that would change the stream is E_NOTIMPL.
class CXDPrintReadStreamAdapter final : public CXDComObject<IStream> {
 public:
  // E_POINTER for a null stream; a clock failure gives its HRESULT.
  static Result<ComPtr<CXDPrintReadStreamAdapter>> create(IPrintReadStream* stream);

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* new_position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes,
                                       DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes,
                                         DWORD type) override;
  // The size is measured once (a stream of size 0 every time); flags 0 asks
  // for the name "PrintReadStream".
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override;

 private:
  explicit CXDPrintReadStreamAdapter(IPrintReadStream* stream);
  ~CXDPrintReadStreamAdapter() override = default;

  ComPtr<IPrintReadStream> stream_;
  ULONGLONG cached_size_ = 0;  // 0 while unknown
  FILETIME modified_{};
  FILETIME created_{};
  FILETIME accessed_{};
};
