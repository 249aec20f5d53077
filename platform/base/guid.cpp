/*
 * Converts GUIDs to and from the braced text form of 38 characters. Parsing accepts hex digits of
 * either case, while formatting writes upper case. The OS-style functions at the end wrap the two
 * converters and add the null checks and error codes.
 */
#include <platform/errors.h>
#include <platform/format.h>
#include <platform/guid.h>

namespace platform {

std::u16string guid_to_string(const GUID& g) {
  return formatw(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                 g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                 g.Data4[7]);
}

bool parse_guid(std::u16string_view t, GUID& out) {
  // 32 hex digits, 4 dashes and 2 braces make 38. The length is tested first, so the fixed
  // positions used here and below are in range.
  if (t.size() != 38 || t[0] != u'{' || t[37] != u'}' || t[9] != u'-' || t[14] != u'-' ||
      t[19] != u'-' || t[24] != u'-')
    return false;
  auto hex = [&](size_t pos, size_t n, uint64_t& v) {
    v = 0;
    for (size_t i = 0; i < n; ++i) {
      char16_t c = t[pos + i];
      int d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return false;
      v = (v << 4) | static_cast<uint64_t>(d);
    }
    return true;
  };
  uint64_t a, b, c, d, e;
  if (!hex(1, 8, a) || !hex(10, 4, b) || !hex(15, 4, c) || !hex(20, 4, d) || !hex(25, 12, e)) return false;
  // Filled aside and copied at the end, so that out keeps its value when the text is malformed.
  GUID g;
  g.Data1 = static_cast<uint32_t>(a);
  g.Data2 = static_cast<uint16_t>(b);
  g.Data3 = static_cast<uint16_t>(c);
  // The last two groups are stored in text order, high byte first: C046 gives 0xC0, then 0x46.
  g.Data4[0] = static_cast<uint8_t>(d >> 8);
  g.Data4[1] = static_cast<uint8_t>(d);
  // The shift runs from 40 down to 0, so the first digit pair of the twelve lands in Data4[2].
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(e >> (8 * (5 - i)));
  out = g;
  return true;
}

}  // namespace platform

int StringFromGUID2(REFGUID guid, LPWSTR out, int cch) {
  // 38 characters and the NUL make 39; the returned count includes the NUL.
  if (!out || cch < 39) return 0;
  const std::u16string s = platform::guid_to_string(guid);
  std::copy(s.begin(), s.end(), out);
  out[38] = 0;
  return 39;
}

HRESULT IIDFromString(LPCWSTR text, LPGUID out) {
  if (!out) return E_INVALIDARG;
  if (!text) {
    *out = GUID_NULL;
    return S_OK;
  }
  return platform::parse_guid(text, *out) ? S_OK : E_INVALIDARG;
}

HRESULT CLSIDFromString(LPCWSTR text, LPGUID out) {
  constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
  if (!out) return E_INVALIDARG;
  if (!text) {
    *out = GUID_NULL;
    return S_OK;
  }
  return platform::parse_guid(text, *out) ? S_OK : CO_E_CLASSSTRING;
}
