#include <platform/bstr.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Layout of one block: the 32-bit byte length, the characters, a NUL.
constexpr size_t kPrefix = sizeof(uint32_t);
constexpr size_t kMaxBytes = 0x7FFFFFF0u;

BSTR alloc_bytes(const void* src, size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR) + 1));
  if (!block) return nullptr;
  const auto len = static_cast<uint32_t>(bytes);
  std::memcpy(block, &len, kPrefix);
  if (src)
    std::memcpy(block + kPrefix, src, bytes);
  else
    std::memset(block + kPrefix, 0, bytes);
  // Two terminating zero bytes after an even count, three after an odd one, so
  // both the wide and the byte view end in NUL.
  std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
  return reinterpret_cast<BSTR>(block + kPrefix);
}

unsigned char* block_of(BSTR s) {
  return reinterpret_cast<unsigned char*>(s) - kPrefix;
}

size_t wide_len(const OLECHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* s) {
  if (!s) return nullptr;
  return alloc_bytes(s, wide_len(s) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* s, UINT len) {
  return alloc_bytes(s, size_t(len) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR s, UINT bytes) {
  return alloc_bytes(s, bytes);
}

INT SysReAllocString(BSTR* target, const OLECHAR* s) {
  if (!target) return FALSE;
  if (!s) {
    SysFreeString(*target);
    *target = nullptr;
    return TRUE;
  }
  return SysReAllocStringLen(target, s, static_cast<UINT>(wide_len(s)));
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* s, UINT len) {
  if (!target) return FALSE;
  // Copy first: s may point into *target.
  BSTR fresh = SysAllocStringLen(s, len);
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

void SysFreeString(BSTR s) {
  if (s) std::free(block_of(s));
}

UINT SysStringByteLen(BSTR s) {
  if (!s) return 0;
  uint32_t len;
  std::memcpy(&len, block_of(s), kPrefix);
  return len;
}

UINT SysStringLen(BSTR s) {
  return SysStringByteLen(s) / sizeof(OLECHAR);
}

Bstr::Bstr(std::u16string_view text)
    : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  if (!s_) throw std::bad_alloc();
}
