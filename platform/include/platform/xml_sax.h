// SAX for the driver: the content-handler and attribute interfaces of the COM
// XML library (ISAXContentHandler, ISAXAttributes, with their ids and method
// order, since driver classes implement the handler as a COM object), a
// reader in the place of SAXXMLReader60, and a markup writer in the place of
// MXXMLWriter. Texts are UTF-16 pointer + length pairs, valid only during the
// call that passes them.
#pragma once

#include <platform/com.h>
#include <platform/comptr.h>
#include <platform/result.h>

#include <platform/com_object.h>
#include <memory>
#include <span>
#include <string>
#include <string_view>

inline constexpr IID IID_ISAXContentHandler = {
    0x1545CDFA, 0x9E4E, 0x4497, {0xA8, 0xA4, 0x2B, 0xF7, 0xD0, 0x11, 0x2C, 0x44}};
inline constexpr IID IID_ISAXAttributes = {
    0xF078ABE1, 0x45D2, 0x4832, {0x91, 0xEA, 0x44, 0x66, 0xCE, 0x2F, 0x25, 0xC9}};
// The class id the driver names its SAX reader by.
inline constexpr CLSID CLSID_SAXXMLReader60 = {
    0x88D96A0C, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID CLSID_DOMDocument60 = {
    0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

struct ISAXLocator;  // never handed out: putDocumentLocator is not called

// The attributes of one start tag, in the order of the tag, namespace
// declarations included: "xmlns:p" has the local name p and "xmlns" the local
// name xmlns, both with an empty namespace URI and the declared URI as value.
// Values come with character and entity references resolved. An index out of
// range is E_INVALIDARG; null out-pointers E_POINTER.
struct ISAXAttributes : IUnknown {
  static constexpr const IID& kIid = IID_ISAXAttributes;
  virtual HRESULT STDMETHODCALLTYPE getLength(int* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE getURI(int index, const WCHAR** uri, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getLocalName(int index, const WCHAR** local_name, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getQName(int index, const WCHAR** qname, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getName(int index, const WCHAR** uri, int* cch_uri,
                                            const WCHAR** local_name, int* cch_local_name,
                                            const WCHAR** qname, int* cch_qname) = 0;
  virtual HRESULT STDMETHODCALLTYPE getIndexFromName(const WCHAR* uri, int cch_uri,
                                                     const WCHAR* local_name, int cch_local_name,
                                                     int* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE getIndexFromQName(const WCHAR* qname, int cch_qname,
                                                      int* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE getType(int index, const WCHAR** type, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getTypeFromName(const WCHAR* uri, int cch_uri,
                                                    const WCHAR* local_name, int cch_local_name,
                                                    const WCHAR** type, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getTypeFromQName(const WCHAR* qname, int cch_qname,
                                                     const WCHAR** type, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getValue(int index, const WCHAR** value, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getValueFromName(const WCHAR* uri, int cch_uri,
                                                     const WCHAR* local_name, int cch_local_name,
                                                     const WCHAR** value, int* cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE getValueFromQName(const WCHAR* qname, int cch_qname,
                                                      const WCHAR** value, int* cch) = 0;

 protected:
  ~ISAXAttributes() = default;
};

// What the reader calls, in document order: startDocument; per element
// startPrefixMapping for each declaration of its tag, startElement (namespace
// URI, local name, qualified name, attributes), its content, endElement, then
// endPrefixMapping for its declarations; characters for all character data
// (CDATA sections and white space included: with no DTD no white space is
// ignorable, so ignorableWhitespace and skippedEntity never come); processing
// instructions; endDocument once the whole document parsed. Comments are not
// reported. A failing result from any method stops the parse, and the
// reader's parse returns that HRESULT.
struct ISAXContentHandler : IUnknown {
  static constexpr const IID& kIid = IID_ISAXContentHandler;
  virtual HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) = 0;
  virtual HRESULT STDMETHODCALLTYPE startDocument() = 0;
  virtual HRESULT STDMETHODCALLTYPE endDocument() = 0;
  virtual HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* prefix, int cch_prefix,
                                                       const WCHAR* uri, int cch_uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* prefix, int cch_prefix) = 0;
  virtual HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri,
                                                 const WCHAR* local_name, int cch_local_name,
                                                 const WCHAR* qname, int cch_qname,
                                                 ISAXAttributes* attributes) = 0;
  virtual HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri,
                                               const WCHAR* local_name, int cch_local_name,
                                               const WCHAR* qname, int cch_qname) = 0;
  virtual HRESULT STDMETHODCALLTYPE characters(const WCHAR* chars, int cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR* chars, int cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* target, int cch_target,
                                                          const WCHAR* data, int cch_data) = 0;
  virtual HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR* name, int cch) = 0;

 protected:
  ~ISAXContentHandler() = default;
};

namespace platform::xml {

// SAXXMLReader60 (ISAXXMLReader's putContentHandler and parse): the same
// parsing rules as the DOM (xml_dom.h: no DTD, no entities, no network, UTF-8
// or UTF-16, size and depth limits). The reader holds a reference on its
// handler. parse() with a stream reads it from its position to its end (as the
// COM reader does with a VT_UNKNOWN input); with text it parses the text (a
// VT_BSTR input). The document is read into memory first; events are not
// delivered before the input is known to be valid UTF-8 or UTF-16.
class SaxReader {
 public:
  SaxReader() = default;
  Status putContentHandler(ISAXContentHandler* handler);
  ComPtr<ISAXContentHandler> getContentHandler() const { return handler_; }

  // Parse errors are XML_E_* with line and column; a failing handler's own
  // HRESULT comes back unchanged.
  Status parse(ISequentialStream* input);
  Status parse(std::span<const std::byte> bytes);
  Status parse(std::u16string_view text);

 private:
  Status parse_utf8(const std::string& utf8);
  ComPtr<ISAXContentHandler> handler_;
};

// MXXMLWriter: a content handler that writes what it receives back as markup,
// either as UTF-16 text (output()) or as UTF-8 into a stream (put_output).
// startDocument writes the XML declaration unless omitted; attributes are
// written as reported (so namespace declarations reported as attributes come
// out in place); text is escaped (& < >), attribute values too (& < " and
// tab, LF, CR as character references); an element with no content is
// written <a/>. Made with create() at reference count 1.
class MarkupWriter final : public ComObject<ISAXContentHandler> {
 public:
  static ComPtr<MarkupWriter> create();

  void put_omitXMLDeclaration(bool omit) { omit_declaration_ = omit; }
  // Output goes to the stream from now on; null returns to text output.
  void put_output(ISequentialStream* stream);
  // The text written so far (text output only). The ">" of a start tag is
  // held back until the next event tells whether the element is empty.
  const std::u16string& output() const { return text_; }

  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) override;
  HRESULT STDMETHODCALLTYPE startDocument() override;
  HRESULT STDMETHODCALLTYPE endDocument() override;
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR* prefix, int cch_prefix,
                                               const WCHAR* uri, int cch_uri) override;
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR* prefix, int cch_prefix) override;
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                         int cch_local_name, const WCHAR* qname, int cch_qname,
                                         ISAXAttributes* attributes) override;
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR* uri, int cch_uri, const WCHAR* local_name,
                                       int cch_local_name, const WCHAR* qname,
                                       int cch_qname) override;
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* chars, int cch) override;
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR* chars, int cch) override;
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* target, int cch_target,
                                                  const WCHAR* data, int cch_data) override;
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR* name, int cch) override;

 private:
  MarkupWriter() = default;
  ~MarkupWriter() override = default;
  HRESULT emit(std::u16string_view text);
  HRESULT close_start_tag();

  bool omit_declaration_ = false;
  bool start_tag_open_ = false;
  ComPtr<ISequentialStream> stream_;
  std::u16string text_;
};

}  // namespace platform::xml
