/*
 * Keeps a per-thread count of COM initialisations and offers a few helper calls for GUIDs and file
 * times. Initialising creates no apartment object; it records the kind and checks that nested
 * calls on the thread ask for the same one.
 */
#include <platform/com.h>
#include <platform/guid.h>
#include <platform/memory.h>

#include <cerrno>
#include <cstring>

#include <sys/random.h>

namespace {

// Per thread: how often COM was initialised and in which apartment kind.
struct Apartment {
  int count = 0;
  bool single_threaded = false;
};
thread_local Apartment t_apartment;

}  // namespace

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags) {
  if (reserved) return E_INVALIDARG;
  const bool sta = (flags & COINIT_APARTMENTTHREADED) != 0;
  Apartment& a = t_apartment;
  if (a.count == 0) {
    a.single_threaded = sta;
    a.count = 1;
    return S_OK;
  }
  if (a.single_threaded != sta) return RPC_E_CHANGED_MODE;
  ++a.count;
  // S_FALSE is a success: this call too needs its own CoUninitialize.
  return S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
  // Surplus calls are ignored. The kind needs no reset, since CoInitializeEx sets it anew when the
  // count is 0.
  if (t_apartment.count > 0) --t_apartment.count;
}

int platform::com_apartment_count() {
  return t_apartment.count;
}

HRESULT CoCreateGuid(GUID* out) {
  if (!out) return E_INVALIDARG;
  unsigned char b[16];
  size_t got = 0;
  while (got < sizeof b) {
    // getrandom may be interrupted or return fewer bytes than asked, so the loop continues after
    // those already received.
    const ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return E_FAIL;
    got += static_cast<size_t>(n);
  }
  // RFC 4122 version 4: random, with the version and variant bits set.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  GUID g;
  // Packs the bytes with the highest first. With b[6] = 0x4A and b[7] = 0xBC, Data3 is 0x4ABC, so
  // the version digit leads its group.
  g.Data1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  g.Data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
  g.Data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
  std::memcpy(g.Data4, b + 8, 8);
  *out = g;
  return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const std::u16string text = platform::guid_to_string(clsid);
  // The caller owns this copy and frees it with CoTaskMemFree.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
  *out = copy;
  return S_OK;
}

HRESULT CoFileTimeNow(FILETIME* out) {
  if (!out) return E_INVALIDARG;
  GetSystemTimeAsFileTime(out);
  return S_OK;
}
