// The XPS print filter pipeline interfaces: what a filter object is given
// (communicator, property bag, manager control), the document provider and
// consumer it reads and writes parts through, the parts themselves and their
// streams. Abstract classes with COM reference counting, methods in the OS's
// slot order, each with its documented interface id as kIid.
//
// Part streams hold plain bytes: a font part's stream is the font itself
// whether or not the package stores it obfuscated; the option
// (FONT_OPTION_OBFUSCATED) tells the package writer to obfuscate it again
// under the part's name.
//
// Threading: every object here may be used from any thread (filters run on
// threads of their own and hand parts to each other); calls on one object are
// serialised inside it.
#pragma once

#include <platform/bstr.h>
#include <platform/com.h>
#include <platform/variant.h>

// Interface ids.
inline constexpr IID IID_IPrintPipelineFilter = {
    0xCDB62FC0, 0x8BED, 0x434E, {0x86, 0xFB, 0xA2, 0xCA, 0xE5, 0x5F, 0x19, 0xEA}};
inline constexpr IID IID_IInterFilterCommunicator = {
    0x4DAF1E69, 0x81FD, 0x462D, {0x94, 0x0F, 0x8C, 0xD3, 0xDD, 0xF5, 0x6F, 0xCA}};
inline constexpr IID IID_IPrintPipelineManagerControl = {
    0xAA3E4910, 0x5889, 0x4681, {0x91, 0xEF, 0x82, 0x3A, 0xD4, 0xED, 0x4E, 0x44}};
inline constexpr IID IID_IPrintPipelinePropertyBag = {
    0x8B8C99DC, 0x7892, 0x4A95, {0x8A, 0x04, 0x57, 0x42, 0x2E, 0x9F, 0xBB, 0x47}};
inline constexpr IID IID_IPrintReadStream = {
    0x4D47A67C, 0x66CC, 0x4430, {0x85, 0x0E, 0xDA, 0xF4, 0x66, 0xFE, 0x5B, 0xC4}};
inline constexpr IID IID_IPrintWriteStream = {
    0x65BB7F1B, 0x371E, 0x4571, {0x8A, 0xC7, 0x91, 0x2F, 0x51, 0x0C, 0x1A, 0x38}};
inline constexpr IID IID_IPrintReadStreamFactory = {
    0xACB971E3, 0xDF8D, 0x4FC2, {0xBE, 0xE6, 0x06, 0x09, 0xD1, 0x5F, 0x3C, 0xF9}};
inline constexpr IID IID_IPartBase = {
    0x36D51E28, 0x369E, 0x43BA, {0xA6, 0x66, 0x95, 0x40, 0xC6, 0x2C, 0x3F, 0x58}};
inline constexpr IID IID_IPartThumbnail = {
    0x027ED1C9, 0xBA39, 0x4CC5, {0xAA, 0x55, 0x7E, 0xC3, 0xA0, 0xDE, 0x17, 0x1A}};
inline constexpr IID IID_IPartPrintTicket = {
    0x4A0F50F6, 0xF9A2, 0x41F0, {0x99, 0xE7, 0x5A, 0xE9, 0x55, 0xBE, 0x8E, 0x9E}};
inline constexpr IID IID_IPartColorProfile = {
    0x63CCA95B, 0x7D18, 0x4762, {0xB1, 0x5E, 0x98, 0x65, 0x86, 0x93, 0xD2, 0x4A}};
inline constexpr IID IID_IPartResourceDictionary = {
    0x16CFCE6D, 0xE744, 0x4FB3, {0xB4, 0x74, 0xF1, 0xD5, 0x4F, 0x02, 0x4A, 0x01}};
inline constexpr IID IID_IXpsPartIterator = {
    0x0021D3CD, 0xAF6F, 0x42AB, {0x99, 0x99, 0x14, 0xBC, 0x82, 0xA6, 0x2D, 0x2E}};
inline constexpr IID IID_IFixedPage = {
    0x3D9F6448, 0x7E95, 0x4CB5, {0x94, 0xFB, 0x01, 0x80, 0xC2, 0x88, 0x3A, 0x57}};
inline constexpr IID IID_IPartImage = {
    0x725F2E3C, 0x401A, 0x4705, {0x9D, 0xE0, 0xFE, 0x6F, 0x13, 0x53, 0xB8, 0x7F}};
inline constexpr IID IID_IPartFont = {
    0xE07FE0AB, 0x1124, 0x43D0, {0xA8, 0x65, 0xE8, 0xFF, 0xB6, 0xA3, 0xEA, 0x82}};
inline constexpr IID IID_IFixedDocument = {
    0xF222CA9F, 0x9968, 0x4DB9, {0x81, 0xBD, 0xAB, 0xAE, 0xBF, 0x15, 0xF9, 0x3F}};
inline constexpr IID IID_IFixedDocumentSequence = {
    0x8028D181, 0x2C32, 0x4249, {0x84, 0x93, 0x1B, 0xFB, 0x22, 0x04, 0x55, 0x74}};
inline constexpr IID IID_IXpsDocument = {
    0xE8D907DB, 0x62A9, 0x4A95, {0xAB, 0xE7, 0xE0, 0x17, 0x63, 0xDD, 0x30, 0xF8}};
inline constexpr IID IID_IXpsDocumentProvider = {
    0xB8CF8530, 0x5562, 0x47C4, {0xAB, 0x67, 0xB1, 0xF6, 0x9E, 0xCF, 0x96, 0x1E}};
inline constexpr IID IID_IXpsDocumentConsumer = {
    0x4368D8A2, 0x4181, 0x4A9F, {0xB2, 0x95, 0x3D, 0x9A, 0x38, 0xBB, 0x9B, 0xA0}};
inline constexpr IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IImgErrorInfo = {
    0x2BCE4ECE, 0xD30E, 0x445A, {0x94, 0x23, 0x68, 0x29, 0xBE, 0x94, 0x5A, 0xD8}};

// Font options of a font part.
enum EXpsFontOptions : int32_t {
  FONT_OPTION_NORMAL = 0,
  FONT_OPTION_OBFUSCATED = 1,
};
enum EXpsCompressionOptions : int32_t {
  Compression_NotCompressed = 0,
  Compression_Normal = 1,
  Compression_Small = 2,
  Compression_Fast = 3,
};

// ERROR_NOT_FOUND as an HRESULT: GetPrintTicket
// of a part without a ticket, GetPagePart of an unknown name, GetProperty of
// an unknown property.
inline constexpr HRESULT E_ELEMENT_NOT_FOUND = static_cast<HRESULT>(0x80070490u);

// Why a filter asks the pipeline to shut down (RequestShutdown): the calls
// of IErrorInfo, which IImgErrorInfo extends. The pipeline shows the
// description with the job's failure.
struct IErrorInfo : IUnknown {
  static constexpr const IID& kIid = IID_IErrorInfo;
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct IImgErrorInfo : IErrorInfo {
  static constexpr const IID& kIid = IID_IImgErrorInfo;

 protected:
  ~IImgErrorInfo() = default;
};

struct IPrintReadStream : IUnknown {
  static constexpr const IID& kIid = IID_IPrintReadStream;
  // origin: STREAM_SEEK_SET/CUR/END; new_position may be null.
  virtual HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* new_position) = 0;
  // Fewer bytes than asked only at the end; *end_of_file (may be null) tells.
  virtual HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG bytes, ULONG* read, BOOL* end_of_file) = 0;

 protected:
  ~IPrintReadStream() = default;
};

struct IPrintWriteStream : IUnknown {
  static constexpr const IID& kIid = IID_IPrintWriteStream;
  virtual HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG bytes, ULONG* written) = 0;
  // The content becomes the part's when the stream is closed.
  virtual void STDMETHODCALLTYPE Close() = 0;

 protected:
  ~IPrintWriteStream() = default;
};

struct IPrintReadStreamFactory : IUnknown {
  static constexpr const IID& kIid = IID_IPrintReadStreamFactory;
  virtual HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) = 0;

 protected:
  ~IPrintReadStreamFactory() = default;
};

struct IPartBase : IUnknown {
  static constexpr const IID& kIid = IID_IPartBase;
  virtual HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* compression) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions compression) = 0;

 protected:
  ~IPartBase() = default;
};

struct IPartThumbnail : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IPartThumbnail;
  virtual HRESULT STDMETHODCALLTYPE GetThumbnailProperties(BSTR* content_type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetThumbnailContent(BSTR content_type) = 0;

 protected:
  ~IPartThumbnail() = default;
};

struct IPartPrintTicket : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IPartPrintTicket;

 protected:
  ~IPartPrintTicket() = default;
};

struct IPartColorProfile : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IPartColorProfile;

 protected:
  ~IPartColorProfile() = default;
};

struct IPartResourceDictionary : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IPartResourceDictionary;

 protected:
  ~IPartResourceDictionary() = default;
};

struct IPartImage : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IPartImage;
  virtual HRESULT STDMETHODCALLTYPE GetImageProperties(BSTR* content_type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetImageContent(BSTR content_type) = 0;

 protected:
  ~IPartImage() = default;
};

struct IPartFont : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IPartFont;
  virtual HRESULT STDMETHODCALLTYPE GetFontProperties(BSTR* content_type, EXpsFontOptions* options) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFontContent(BSTR content_type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFontOptions(EXpsFontOptions options) = 0;

 protected:
  ~IPartFont() = default;
};

// The resource parts a page names, in the order they were attached.
struct IXpsPartIterator : IUnknown {
  static constexpr const IID& kIid = IID_IXpsPartIterator;
  virtual void STDMETHODCALLTYPE Reset() = 0;
  // E_UNEXPECTED past the end.
  virtual HRESULT STDMETHODCALLTYPE Current(BSTR* uri, IUnknown** part) = 0;
  virtual BOOL STDMETHODCALLTYPE IsDone() = 0;
  virtual void STDMETHODCALLTYPE Next() = 0;

 protected:
  ~IXpsPartIterator() = default;
};

struct IFixedPage : IPartBase {
  using Base = IPartBase;
  static constexpr const IID& kIid = IID_IFixedPage;
  // E_ELEMENT_NOT_FOUND (and a null ticket) when the page has none.
  virtual HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPagePart(const WCHAR* uri, IUnknown** part) = 0;
  // A stream for new markup; it replaces the page's content when closed.
  // Streams opened before keep reading the old content.
  virtual HRESULT STDMETHODCALLTYPE GetWriteStream(IPrintWriteStream** stream) = 0;
  // A null ticket removes the page's ticket.
  virtual HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) = 0;
  // Attaches a resource part (font, image, colour profile, resource
  // dictionary, or another part); attaching one of the same name again
  // replaces it.
  virtual HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown* part) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteResource(IUnknown* part) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator** iterator) = 0;

 protected:
  ~IFixedPage() = default;
};

struct IFixedDocument : IUnknown {
  static constexpr const IID& kIid = IID_IFixedDocument;
  virtual HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) = 0;

 protected:
  ~IFixedDocument() = default;
};

struct IFixedDocumentSequence : IUnknown {
  static constexpr const IID& kIid = IID_IFixedDocumentSequence;
  virtual HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) = 0;

 protected:
  ~IFixedDocumentSequence() = default;
};

// The package itself (its thumbnail).
struct IXpsDocument : IUnknown {
  static constexpr const IID& kIid = IID_IXpsDocument;
  virtual HRESULT STDMETHODCALLTYPE GetThumbnail(IPartThumbnail** thumbnail) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetThumbnail(IPartThumbnail* thumbnail) = 0;

 protected:
  ~IXpsDocument() = default;
};

// Parts come in document order: the document, the sequence, then each fixed
// document followed by its pages. A null part means the job has no more.
struct IXpsDocumentProvider : IUnknown {
  static constexpr const IID& kIid = IID_IXpsDocumentProvider;
  virtual HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) = 0;

 protected:
  ~IXpsDocumentProvider() = default;
};

struct IXpsDocumentConsumer : IUnknown {
  static constexpr const IID& kIid = IID_IXpsDocumentConsumer;
  virtual HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* unknown) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* document) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* sequence) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* document) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* page) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseSender() = 0;
  // A new part of the kind iid (IID_IFixedPage, IID_IFixedDocument,
  // IID_IPartPrintTicket, IID_IPartFont, IID_IPartImage,
  // IID_IPartColorProfile, IID_IPartResourceDictionary, IID_IPartThumbnail)
  // named uri ("/" is put in front of a relative name), with the stream its
  // content goes into. A part that has no content of its own (a fixed
  // document) gets no stream: *stream is null.
  virtual HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID iid, void** part,
                                                    IPrintWriteStream** stream) = 0;

 protected:
  ~IXpsDocumentConsumer() = default;
};

struct IInterFilterCommunicator : IUnknown {
  static constexpr const IID& kIid = IID_IInterFilterCommunicator;
  // The filter's document provider and consumer, each as IUnknown-based
  // pointers (IXpsDocumentProvider, IXpsDocumentConsumer).
  virtual HRESULT STDMETHODCALLTYPE RequestReader(void** reader) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) = 0;

 protected:
  ~IInterFilterCommunicator() = default;
};

struct IPrintPipelineManagerControl : IUnknown {
  static constexpr const IID& kIid = IID_IPrintPipelineManagerControl;
  // Ends the whole pipeline: every filter gets ShutdownOperation and the
  // job produces no output. info (may be null) describes the failure; its
  // description goes into the job's message.
  virtual HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IImgErrorInfo* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE FilterFinished() = 0;

 protected:
  ~IPrintPipelineManagerControl() = default;
};

// Properties of the job, shared by all filters: "PrinterName" (VT_BSTR),
// "PrintJobId" (VT_UI4), "PrinterHandle" and "UserSecurityToken" (VT_BYREF
// handles, owned by the host), "PerUserPrintTicket" (VT_UNKNOWN answering
// IPrintReadStreamFactory).
struct IPrintPipelinePropertyBag : IUnknown {
  static constexpr const IID& kIid = IID_IPrintPipelinePropertyBag;
  // Adds or replaces a property (the bag keeps a copy).
  virtual HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) = 0;
  // A copy the caller clears; E_ELEMENT_NOT_FOUND for an unknown name.
  virtual HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) = 0;
  virtual BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) = 0;

 protected:
  ~IPrintPipelinePropertyBag() = default;
};

struct IPrintPipelineFilter : IUnknown {
  static constexpr const IID& kIid = IID_IPrintPipelineFilter;
  virtual HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator,
                                                     IPrintPipelinePropertyBag* properties,
                                                     IPrintPipelineManagerControl* control) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShutdownOperation() = 0;
  virtual HRESULT STDMETHODCALLTYPE StartOperation() = 0;

 protected:
  ~IPrintPipelineFilter() = default;
};

// The filter library's class object entry: each library answers its one class
// id with the filter object itself.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
