// In-memory stand-ins for the pipeline's part streams, with the faults the
// framework must survive: failing seeks, short and failing writes.
#pragma once

#include <platform/com_object.h>
#include <platform/comptr.h>
#include <platform/xps.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace testing_support {

// A fake part stream: counted and deleted like the real ones.
template <class I>
class FakeCom : public platform::ComObject<I> {
 public:
  // The this-> is needed because ref_count() lives in a base that depends on I, where an
  // unqualified name is not looked up.
  ULONG refs() const { return this->ref_count(); }
};

class FakeReadStream final : public FakeCom<IPrintReadStream> {
 public:
  static ComPtr<FakeReadStream> make(std::string bytes) {
    return ComPtr<FakeReadStream>::adopt(new FakeReadStream(std::move(bytes)));
  }
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* new_position) override {
    ++seeks;
    // A failing seek is counted in seeks but moves nothing and leaves *new_position unwritten. The
    // default of -1 equals none of the stream origins, so no seek fails until a test picks one.
    if (fail_seek_origin == static_cast<int>(origin)) return STG_E_INVALIDFUNCTION;
    LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                    : origin == STREAM_SEEK_CUR ? pos
                                                : LONGLONG(bytes.size());
    // Clamping keeps pos between 0 and the size. ReadBytes relies on that when it subtracts pos
    // from the size, where a pos past the end would wrap round to a huge count.
    pos = std::clamp<LONGLONG>(base + move, 0, LONGLONG(bytes.size()));
    if (new_position) *new_position = static_cast<ULONGLONG>(pos);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG count, ULONG* read,
                                      BOOL* end_of_file) override {
    if (!read || !end_of_file) return E_POINTER;
    // The smallest of count, chunk and the bytes left decides. With 20 bytes, chunk 7 and count
    // 16, three reads give 7, 7 and 6, and the third already reports the end of file.
    const size_t n = std::min<size_t>(
        count, chunk ? std::min<size_t>(chunk, bytes.size() - pos) : bytes.size() - pos);
    std::memcpy(buffer, bytes.data() + pos, n);
    pos += static_cast<LONGLONG>(n);
    *read = static_cast<ULONG>(n);
    *end_of_file = pos == LONGLONG(bytes.size());
    return S_OK;
  }

  std::string bytes;
  LONGLONG pos = 0;
  size_t chunk = 0;  // largest read answered at once (0: no limit)
  int seeks = 0;
  int fail_seek_origin = -1;

 private:
  explicit FakeReadStream(std::string b) : bytes(std::move(b)) {}
};

class FakeWriteStream final : public FakeCom<IPrintWriteStream> {
 public:
  static ComPtr<FakeWriteStream> make() {
    return ComPtr<FakeWriteStream>::adopt(new FakeWriteStream);
  }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) override {
    ++writes;
    if (fail_with != S_OK) return fail_with;
    // A short write still returns S_OK, so the caller has to compare *written with count: with
    // accept_at_most 4, a 10-byte write stores 4 bytes and reports 4.
    const ULONG taken = std::min(count, accept_at_most);
    data.append(static_cast<const char*>(buffer), taken);
    *written = taken;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override { closed = true; }

  std::string data;
  int writes = 0;
  bool closed = false;
  HRESULT fail_with = S_OK;
  ULONG accept_at_most = 0xFFFFFFFFu;

 private:
  FakeWriteStream() = default;
};

// A part of any kind whose content is the given bytes (a ticket part as
// FakePartOf<IPartPrintTicket>).
template <class I>
class FakePartOf final : public FakeCom<I> {
 public:
  static ComPtr<FakePartOf> make(std::string content) {
    return ComPtr<FakePartOf>::adopt(new FakePartOf(std::move(content)));
  }
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    *uri = SysAllocString(u"/Documents/1/Metadata/Page1_PT.xml");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** out) override {
    if (fail_with != S_OK) return fail_with;
    // Each call gets a new stream at position 0 over its own copy of content. last_stream holds a
    // second reference, so a test can still read the counters after the caller has released the
    // stream.
    last_stream = FakeReadStream::make(content);
    last_stream->chunk = 7;  // the parser must cope with short reads
    *out = last_stream.get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* c) override {
    *c = Compression_NotCompressed;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions) override { return S_OK; }

  std::string content;
  HRESULT fail_with = S_OK;
  ComPtr<FakeReadStream> last_stream;

 private:
  explicit FakePartOf(std::string c) : content(std::move(c)) {}
};
using FakePart = FakePartOf<IPartBase>;

}  // namespace testing_support
