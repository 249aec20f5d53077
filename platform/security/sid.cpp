// Binary SIDs and their text form "S-1-<authority>-<sub>-<sub>...".
#include "sid_text.h"

#include <platform/format.h>
#include <platform/memory.h>
#include <platform/security.h>
#include <platform/text.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

// Eight fixed bytes (revision, count, six of authority), then four for each sub-authority: a count
// of 2 gives 16.
size_t sid_size(BYTE count) { return 8 + 4 * static_cast<size_t>(count); }

// A LocalAlloc copy the caller frees; null with the last error set.
void* local_copy(const void* data, size_t bytes) {
  void* out = LocalAlloc(LMEM_FIXED, bytes);
  if (!out) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(out, data, bytes);
  return out;
}

BYTE sub_count(const void* p) { return static_cast<const BYTE*>(p)[1]; }

// Copies the value out because a SID from a caller need not be aligned for a DWORD. The index is
// not checked here, so i must be below the stored count.
DWORD load_sub(const void* p, DWORD i) {
  DWORD v;
  std::memcpy(&v, static_cast<const BYTE*>(p) + 8 + 4 * static_cast<size_t>(i), 4);
  return v;
}

}  // namespace

// Looks at the first two bytes only. It cannot tell how large the buffer is, so the caller must
// supply all the bytes that the count implies.
BOOL IsValidSid(PSID sid) {
  if (!sid) return FALSE;
  const auto* p = static_cast<const BYTE*>(sid);
  return p[0] == SID_REVISION && p[1] <= SID_MAX_SUB_AUTHORITIES;
}

DWORD GetLengthSid(PSID sid) { return IsValidSid(sid) ? static_cast<DWORD>(sid_size(sub_count(sid))) : 0; }

BOOL EqualSid(PSID a, PSID b) {
  if (!IsValidSid(a) || !IsValidSid(b)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // Clears the last error so that a caller who gets FALSE can tell two different SIDs from an
  // invalid one.
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetLengthSid(a);
  return n == GetLengthSid(b) && std::memcmp(a, b, n) == 0;
}

BOOL CopySid(DWORD size, PSID dst, PSID src) {
  if (!IsValidSid(src)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  const DWORD n = GetLengthSid(src);
  if (!dst || size < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // memmove, so source and destination may overlap.
  std::memmove(dst, src, n);
  return TRUE;
}

// The limit of 8 comes from the eight sub-authority arguments, not from the SID format. Arguments
// past count are ignored: with a count of 2 only s0 and s1 are stored, in a 16-byte block. The
// block comes from the process heap and goes back through FreeSid, unlike the LocalAlloc results
// of the string conversions below.
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
  if (!authority || !sid || count > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* p = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sid_size(count)));
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  p[0] = SID_REVISION;
  p[1] = count;
  std::memcpy(p + 2, authority->Value, 6);
  const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  std::memcpy(p + 8, subs, 4 * static_cast<size_t>(count));
  *sid = p;
  return TRUE;
}

// The result is null in every case, so a caller can assign it back to its pointer.
PVOID FreeSid(PSID sid) {
  if (sid) HeapFree(GetProcessHeap(), 0, sid);
  return nullptr;
}

// This and the two accessors below return pointers into the SID itself, so writing through them
// changes it. None of them checks the SID or the index.
SID_IDENTIFIER_AUTHORITY* GetSidIdentifierAuthority(PSID sid) {
  return reinterpret_cast<SID_IDENTIFIER_AUTHORITY*>(static_cast<BYTE*>(sid) + 2);
}
BYTE* GetSidSubAuthorityCount(PSID sid) { return static_cast<BYTE*>(sid) + 1; }
DWORD* GetSidSubAuthority(PSID sid, DWORD index) {
  // Sub-authorities sit at offset 8 + 4n of a heap block: aligned for DWORDs.
  return reinterpret_cast<DWORD*>(static_cast<BYTE*>(sid) + 8 + 4 * static_cast<size_t>(index));
}

namespace platform {

std::optional<std::u16string> sid_to_text(const void* sid) {
  if (!IsValidSid(const_cast<void*>(sid))) return std::nullopt;
  const auto* p = static_cast<const BYTE*>(sid);
  std::string s = "S-";
  s += std::to_string(p[0]);
  s += '-';
  uint64_t authority = 0;
  // The authority is stored with its highest byte first: 0,0,0,0,0,5 gives 5.
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | p[i];
  // An authority of 2^32 or more has one of its top two bytes set and is written as twelve hex
  // digits; smaller ones are decimal.
  if (p[2] || p[3]) {
    s += format8("0x%02X%02X%02X%02X%02X%02X", p[2], p[3], p[4], p[5], p[6], p[7]);
  } else {
    s += std::to_string(authority);
  }
  for (DWORD i = 0; i < p[1]; ++i) {
    s += '-';
    s += std::to_string(load_sub(sid, i));
  }
  return to_utf16(s);
}

// Collects the numbers between the dashes first, then checks and packs them. "S-1-5-32-544" gives
// the fields 1, 5, 32 and 544: revision, authority and two sub-authorities, 16 bytes in all.
std::optional<std::vector<BYTE>> sid_from_text(std::u16string_view text) {
  const std::string s = to_utf8(text);
  if (s.size() < 4 || (s[0] != 'S' && s[0] != 's') || s[1] != '-') return std::nullopt;
  std::vector<uint64_t> fields;
  const char* p = s.data() + 2;
  const char* end = s.data() + s.size();
  while (p < end) {
    uint64_t v = 0;
    std::from_chars_result r;
    // The hex form is taken in any field. A bare "0x" falls to the decimal branch, which reads the
    // 0 and then fails on the x.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) r = std::from_chars(p + 2, end, v, 16);
    else r = std::from_chars(p, end, v, 10);
    if (r.ec != std::errc() || r.ptr == p) return std::nullopt;
    fields.push_back(v);
    p = r.ptr;
    if (p == end) break;
    if (*p != '-') return std::nullopt;
    ++p;
    // A dash must be followed by another field, so "S-1-5-" is refused.
    if (p == end) return std::nullopt;
  }
  // The size test has to come first, since size() - 2 would wrap around for fewer than two fields.
  // A SID with no sub-authorities is accepted.
  if (fields.size() < 2 || fields[0] != SID_REVISION || fields.size() - 2 > SID_MAX_SUB_AUTHORITIES) return std::nullopt;
  if (fields[1] > 0xFFFFFFFFFFFFull) return std::nullopt;
  std::vector<BYTE> out(sid_size(static_cast<BYTE>(fields.size() - 2)));
  out[0] = SID_REVISION;
  out[1] = static_cast<BYTE>(fields.size() - 2);
  // Writes the 48-bit authority highest byte first, the reverse of the loop in sid_to_text.
  for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<BYTE>(fields[1] >> (8 * (5 - i)));
  for (size_t i = 2; i < fields.size(); ++i) {
    if (fields[i] > 0xFFFFFFFFu) return std::nullopt;
    const auto v = static_cast<DWORD>(fields[i]);
    std::memcpy(out.data() + 8 + 4 * (i - 2), &v, 4);
  }
  return out;
}

}  // namespace platform

extern "C" BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto s = platform::sid_to_text(sid);
  if (!s) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // The size includes the terminating null. On failure local_copy has already set the last error,
  // and the caller's pointer is not touched.
  auto* out = static_cast<LPWSTR>(local_copy(s->c_str(), (s->size() + 1) * sizeof(WCHAR)));
  if (!out) return FALSE;
  *text = out;
  return TRUE;
}

extern "C" BOOL ConvertStringSidToSidW(LPCWSTR text, PSID* sid) {
  if (!text || !sid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto bytes = platform::sid_from_text(text);
  if (!bytes) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // The vector ends with this call, so the caller gets its own LocalAlloc block.
  void* out = local_copy(bytes->data(), bytes->size());
  if (!out) return FALSE;
  *sid = out;
  return TRUE;
}
