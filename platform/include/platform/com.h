// The COM basics of the OS interface: IUnknown, IClassFactory, the stream
// interfaces with their memory (HGLOBAL) and file implementations, apartment
// counting per thread, GUID generation and the COM clock.
//
// Interfaces are abstract classes whose methods come in the OS's slot order,
// so a class written against them lays out its operation table as the OS's
// does. Every interface carries its id as kIid, which ComPtr::query uses, and
// names the interface it extends as Base unless that is IUnknown (ComObject
// answers for the whole line, com_object.h).
// Objects are destroyed through Release only; the protected destructor keeps
// anyone from deleting through an interface pointer.
#pragma once

#include <platform/errors.h>
#include <platform/guid.h>
#include <platform/system.h>
#include <platform/types.h>

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using SCODE = LONG;

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {
    0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
  static constexpr const IID& kIid = IID_IUnknown;
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  static constexpr const IID& kIid = IID_IClassFactory;
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Streams.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;
constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STGTY_LOCKBYTES = 3;
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;
constexpr DWORD STGC_DEFAULT = 0;
constexpr DWORD LOCK_WRITE = 1;
constexpr DWORD LOCK_EXCLUSIVE = 2;
constexpr DWORD LOCK_ONLYONCE = 4;
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_CREATE = 0x00001000;

struct STATSTG {
  LPOLESTR pwcsName;  // CoTaskMemAlloc'ed; the caller frees it
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

struct ISequentialStream : IUnknown {
  static constexpr const IID& kIid = IID_ISequentialStream;
  // Fewer bytes than asked (0 at the end) is still S_OK; *read may be null.
  virtual HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes, ULONG* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  using Base = ISequentialStream;
  static constexpr const IID& kIid = IID_IStream;
  virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                         ULARGE_INTEGER* new_position) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER bytes,
                                           ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes,
                                               DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes,
                                                 DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IStream** out) = 0;

 protected:
  ~IStream() = default;
};

// A stream over a moveable HGLOBAL. With no block given a new empty one is
// made; a given block's whole size is the stream's initial content. Growing
// goes through GlobalReAlloc, so the handle stays the same. With
// delete_on_release the block is freed when the last stream on it (clones
// included) is released.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** out);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for any
// other stream. The stream's size (Stat) can be below GlobalSize of the block.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out);

// A stream over a file. STGM_CREATE replaces or creates the file; without it
// create asks for a new file (CREATE_NEW) and no create opens an existing one.
// Failures are HRESULT_FROM_WIN32 of the file error. The template stream must
// be null.
HRESULT SHCreateStreamOnFileEx(LPCWSTR path, DWORD mode, DWORD attributes, BOOL create,
                               IStream* template_stream, IStream** out);
HRESULT SHCreateStreamOnFileW(LPCWSTR path, DWORD mode, IStream** out);

// Apartments. Each thread counts its initialisations: the first gives S_OK,
// later ones of the same kind S_FALSE, one of the other kind RPC_E_CHANGED_MODE
// (not counted); CoUninitialize takes one count away.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// A random (version 4) GUID.
HRESULT CoCreateGuid(GUID* out);
// The braced text of a class id ("{XXXXXXXX-...}") in a CoTaskMemAlloc block
// the caller frees.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out);
HRESULT CoFileTimeNow(FILETIME* out);

namespace platform {
// The apartment count of the calling thread (0 when COM is not initialised).
int com_apartment_count();
}  // namespace platform
