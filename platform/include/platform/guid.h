// GUIDs and their registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <string>
#include <string_view>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;

inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::char_traits<char>::compare(reinterpret_cast<const char*>(a.Data4),
                                         reinterpret_cast<const char*>(b.Data4), 8) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline BOOL IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline BOOL IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Writes the braced text and a NUL; returns the characters written including
// the NUL (39), or 0 when cch is below 39.
int StringFromGUID2(REFGUID guid, LPWSTR out, int cch);
// Parses the braced text; E_INVALIDARG (CO_E_CLASSSTRING for CLSIDs) on bad text.
HRESULT IIDFromString(LPCWSTR text, LPGUID out);
HRESULT CLSIDFromString(LPCWSTR text, LPGUID out);

namespace platform {
std::u16string guid_to_string(const GUID& g);
bool parse_guid(std::u16string_view text, GUID& out);
}  // namespace platform
