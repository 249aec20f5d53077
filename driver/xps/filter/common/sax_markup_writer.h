// The base of every SAX content handler that rewrites page markup: it answers
// each parser event with nothing and gives derived handlers one buffered
// UTF-8 writer, so a page reaches its part stream in a few large writes
// instead of one per element.
#pragma once

#include <platform/comptr.h>
#include <platform/xml_sax.h>
#include <platform/xps.h>

#include <memory>
#include <string>
#include <string_view>

#include "com_object.h"
#include "xd_string.h"

class CXDSaxMarkupWriter : public CXDComObject<ISAXContentHandler> {
 public:
  static constexpr uint32_t kBufferSize = 65'536;

  // A text longer than the buffer goes to the stream in one write of its own,
  // after what is buffered; otherwise it is buffered, the buffer being written
  // out first when the text would not fit. Text reaches the stream in call
  // order. E_POINTER for null arguments; E_FAIL for a text that does not
  // convert (the empty text included), and nothing is written then. A write
  // that fails or takes fewer bytes than given is reported (E_FAIL for the
  // short one); the buffer is emptied either way.
  HRESULT Write(CXDString* text, IPrintWriteStream* stream);
  // The same for text as a view, converted straight into the writer's own
  // storage: the rewriters' path, element after element.
  HRESULT WriteText(std::u16string_view text, IPrintWriteStream* stream);

  // Bytes waiting in the buffer.
  uint32_t buffered() const { return used_; }

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) override;
  HRESULT STDMETHODCALLTYPE startDocument() override;
  // Writes out what is buffered to the stream of the last Write, reporting
  // the write's failure.
  HRESULT STDMETHODCALLTYPE endDocument() override;
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* prefix, int cch_prefix, const WCHAR* uri,
                                               int cch_uri) override;
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* prefix, int cch_prefix) override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname, int cch_qname) override;
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* chars, int cch) override;
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR* chars, int cch) override;
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* target, int cch_target, const WCHAR* data,
                                                  int cch_data) override;
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR* name, int cch) override;

  static ComPtr<CXDSaxMarkupWriter> create();

 protected:
  // Throws std::bad_alloc when the buffer cannot be had.
  CXDSaxMarkupWriter();
  ~CXDSaxMarkupWriter() override = default;

 private:
  HRESULT flush();
  HRESULT write_utf8(const uint8_t* bytes, uint32_t count, IPrintWriteStream* stream);

  ComPtr<IPrintWriteStream> target_stream_;
  uint32_t used_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  std::string utf8_;  // WriteText's conversion, its storage kept
};
