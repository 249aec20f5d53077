// The part streams and the part base of the XPS print pipeline: a filter
// reads a part through IPrintReadStream and writes a new one through
// IPrintWriteStream. Declared in the pipeline's slot order with its documented
// interface ids, so the pipeline host and the filters agree on the layout.
#pragma once

#include <platform/bstr.h>
#include <platform/com.h>

inline constexpr IID IID_IPrintReadStream = {
    0x4D47A67C, 0x66CC, 0x4430, {0x85, 0x0E, 0xDA, 0xF4, 0x66, 0xFE, 0x5B, 0xC4}};
inline constexpr IID IID_IPrintWriteStream = {
    0x65BB7F1B, 0x371E, 0x4571, {0x8A, 0xC7, 0x91, 0x2F, 0x51, 0x0C, 0x1A, 0x38}};
inline constexpr IID IID_IPartBase = {
    0x36D51E28, 0x369E, 0x43BA, {0xA6, 0x66, 0x95, 0x40, 0xC6, 0x2C, 0x3F, 0x58}};

struct IPrintReadStream : IUnknown {
  static constexpr const IID& kIid = IID_IPrintReadStream;
  // origin: STREAM_SEEK_SET, STREAM_SEEK_CUR or STREAM_SEEK_END; new_position may be null.
  virtual HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* new_position) = 0;
  // Fewer bytes than asked is not an error; end_of_file reports the end.
  virtual HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG bytes, ULONG* read,
                                              BOOL* end_of_file) = 0;

 protected:
  ~IPrintReadStream() = default;
};

struct IPrintWriteStream : IUnknown {
  static constexpr const IID& kIid = IID_IPrintWriteStream;
  virtual HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG bytes, ULONG* written) = 0;
  virtual void STDMETHODCALLTYPE Close() = 0;

 protected:
  ~IPrintWriteStream() = default;
};

enum EXPSCOMPRESSIONOPTION : int32_t {
  Compression_NotCompressed = 0,
  Compression_Normal = 1,
  Compression_Small = 2,
  Compression_Fast = 3,
};

// What every part of an XPS job offers: its name and its content.
struct IPartBase : IUnknown {
  static constexpr const IID& kIid = IID_IPartBase;
  virtual HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPartCompression(EXPSCOMPRESSIONOPTION* compression) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPartCompression(EXPSCOMPRESSIONOPTION compression) = 0;

 protected:
  ~IPartBase() = default;
};
