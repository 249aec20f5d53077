/*
 * Turns markup text into UTF-8 and gathers it in one buffer, bound to one target stream at a time.
 * Write and WriteText differ in how they convert; both pass their bytes to write_utf8, which calls
 * flush when the stream changes or the room runs out. What is left at the end waits for
 * endDocument, so a derived handler that overrides it has to keep that last flush.
 */
#include "sax_markup_writer.h"

#include <cstring>

#include <platform/utf8.h>

#include "utf8_text.h"

CXDSaxMarkupWriter::CXDSaxMarkupWriter()
    : buffer_(new uint8_t[kBufferSize]) {}

ComPtr<CXDSaxMarkupWriter> CXDSaxMarkupWriter::create() {
  return ComPtr<CXDSaxMarkupWriter>::adopt(new CXDSaxMarkupWriter);
}

HRESULT CXDSaxMarkupWriter::flush() {
  if (used_ == 0) return S_OK;
  const ULONG count = used_;
  // Cleared before the write, so bytes of a failed write are dropped and cannot be sent twice.
  used_ = 0;
  if (!target_stream_) return E_FAIL;
  ULONG written = 0;
  const HRESULT hr = target_stream_->WriteBytes(buffer_.get(), count, &written);
  if (FAILED(hr)) return hr;
  return written == count ? S_OK : E_FAIL;
}

HRESULT CXDSaxMarkupWriter::Write(CXDString* text, IPrintWriteStream* stream) {
  if (!text || !stream) return E_POINTER;
  return xd_guard([&]() -> HRESULT {
    CXDUtf8Text utf8(text);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (FAILED(utf8.Convert(&bytes, &count))) return E_FAIL;
    return write_utf8(bytes, count, stream);
  });
}

HRESULT CXDSaxMarkupWriter::WriteText(std::u16string_view text, IPrintWriteStream* stream) {
  if (!stream) return E_POINTER;
  if (text.empty()) return E_FAIL;
  return xd_guard([&]() -> HRESULT {
    platform::to_utf8(text, utf8_);
    // write_utf8 counts in 32 bits; the cast below would cut a larger size short.
    if (utf8_.size() > UINT32_MAX) return E_FAIL;
    return write_utf8(reinterpret_cast<const uint8_t*>(utf8_.data()), static_cast<uint32_t>(utf8_.size()), stream);
  });
}

HRESULT CXDSaxMarkupWriter::write_utf8(const uint8_t* bytes, uint32_t count, IPrintWriteStream* stream) {
  // Bytes still buffered for an earlier stream belong to it, not to this.
  if (target_stream_.get() != stream) {
    // Must come before the target changes, because flush writes to target_stream_.
    if (const HRESULT hr = flush(); FAILED(hr)) return hr;
    target_stream_ = ComPtr<IPrintWriteStream>(stream);
  }
  if (count > kBufferSize) {
    if (const HRESULT hr = flush(); FAILED(hr)) return hr;
    ULONG written = 0;
    const HRESULT hr = stream->WriteBytes(bytes, count, &written);
    if (FAILED(hr)) return hr;
    return written == count ? S_OK : E_FAIL;
  }
  HRESULT hr = S_OK;
  // With 65,000 bytes waiting, a text of 1,000 would make 66,000, over 65,536, so the 65,000 go
  // out and the text starts at offset 0. A failed flush empties the buffer too, so the copy still
  // fits; the text is kept while the failure is returned.
  if (used_ + count > kBufferSize) hr = flush();
  std::memcpy(buffer_.get() + used_, bytes, count);
  used_ += count;
  return hr;
}

HRESULT CXDSaxMarkupWriter::putDocumentLocator(ISAXLocator*) { return S_OK; }
HRESULT CXDSaxMarkupWriter::startDocument() { return S_OK; }
HRESULT CXDSaxMarkupWriter::endDocument() { return flush(); }
HRESULT CXDSaxMarkupWriter::startPrefixMapping(const WCHAR*, int, const WCHAR*, int) { return S_OK; }
HRESULT CXDSaxMarkupWriter::endPrefixMapping(const WCHAR*, int) { return S_OK; }
HRESULT CXDSaxMarkupWriter::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int, ISAXAttributes*) {
  return S_OK;
}
HRESULT CXDSaxMarkupWriter::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) { return S_OK; }
HRESULT CXDSaxMarkupWriter::characters(const WCHAR*, int) { return S_OK; }
HRESULT CXDSaxMarkupWriter::ignorableWhitespace(const WCHAR*, int) { return S_OK; }
HRESULT CXDSaxMarkupWriter::processingInstruction(const WCHAR*, int, const WCHAR*, int) { return S_OK; }
HRESULT CXDSaxMarkupWriter::skippedEntity(const WCHAR*, int) { return S_OK; }
