/*
 * Finds whose registry hive holds a user's printer settings and builds the key paths below it.
 * CreateUserRegKey asks user_hive for the SID of the user in force, which reads it through
 * token_sid and GetUserSidText, and then opens the path under that SID or under HKEY_CURRENT_USER.
 * ReadUserPrinterDword skips the SID and reads HKEY_CURRENT_USER directly. The maker name is one
 * string shared by the process, so set_maker_name has to run before a path is built that should
 * carry the new name.
 */
#include <common/user_key.h>

#include <common/printer_info.h>

#include <platform/format.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>
#include <span>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char16_t kBuiltInMaker[] = u"ARVELON";

std::u16string g_maker_name = kBuiltInMaker;

bool is_control(char16_t c) { return c < 0x20 || c == 0x7F; }

using UniqueToken = Unique<HANDLE, &CloseHandle>;

// The SID text of a token's user, or the error that kept it.
DWORD token_sid(HANDLE token, std::u16string& sid) {
  // The first call passes no buffer and only asks for the length, so its result is ignored. A
  // length still 0 means the token gave no user, and that ends as ERROR_INVALID_SID.
  DWORD length = 0;
  GetUserSidText(token, nullptr, &length);
  if (length <= 1) return ERROR_INVALID_SID;
  sid.assign(length, u'\0');
  if (DWORD rc = GetUserSidText(token, sid.data(), &length); rc != ERROR_SUCCESS) return rc;
  // The length counts the NUL. Left in, it would end the key path right after the SID once
  // CreateUserRegKey appends to it.
  sid.resize(length - 1);
  return ERROR_SUCCESS;
}

// The hive of the thread's user: the impersonated client's, which must be
// readable (the process user's hive would hand one user's credentials to
// another), else the process's, else HKEY_CURRENT_USER (root left null).
DWORD user_hive(std::u16string& sid) {
  HANDLE raw = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &raw)) {
    UniqueToken token(raw);
    return token_sid(token.get(), sid);
  }
  // Only ERROR_NO_TOKEN means the thread does not impersonate. A last error of 0 is still returned
  // as a failure, because success with an empty SID would lead the caller to HKEY_CURRENT_USER.
  if (const DWORD e = GetLastError(); e != ERROR_NO_TOKEN) return e ? e : ERROR_NO_TOKEN;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
    UniqueToken token(raw);
    if (token_sid(token.get(), sid) != ERROR_SUCCESS) sid.clear();
  }
  return ERROR_SUCCESS;
}

// The system's own conversion, bound from the security library when it is
// there.
bool system_sid_text(PSID sid, std::u16string& text) {
  UniqueHModule security(LoadLibraryW(u"advapi32.dll"));
  if (!security.get()) return false;
  auto convert = GetProcAddressAs<BOOL (*)(PSID, LPWSTR*)>(security.get(), "ConvertSidToStringSidW");
  LPWSTR out = nullptr;
  if (!convert || !convert(sid, &out) || !out) return false;
  text = out;
  // The system allocated this text with LocalAlloc; it has been copied by now.
  LocalFree(out);
  return true;
}

}  // namespace

std::u16string format_sid_text(PSID sid) {
  const auto* s = static_cast<const SID*>(sid);
  const BYTE* a = s->IdentifierAuthority.Value;
  std::u16string text = u"S-1-";
  char buf[64];
  // The authority is a 48-bit big-endian number. With the two top bytes zero it fits 32 bits and
  // is printed in decimal, so 0,0,0,0,0,5 gives "S-1-5"; otherwise all six bytes are printed as
  // hex.
  if (a[0] || a[1]) {
    std::snprintf(buf, sizeof buf, "0x%02hx%02hx%02hx%02hx%02hx%02hx", static_cast<unsigned short>(a[0]),
                  static_cast<unsigned short>(a[1]), static_cast<unsigned short>(a[2]),
                  static_cast<unsigned short>(a[3]), static_cast<unsigned short>(a[4]),
                  static_cast<unsigned short>(a[5]));
  } else {
    const unsigned long low = (static_cast<unsigned long>(a[2]) << 24) | (static_cast<unsigned long>(a[3]) << 16) |
                              (static_cast<unsigned long>(a[4]) << 8) | a[5];
    std::snprintf(buf, sizeof buf, "%lu", low);
  }
  text += platform::to_utf16(buf);
  for (BYTE i = 0; i < s->SubAuthorityCount; ++i) {
    DWORD sub = 0;
    std::memcpy(&sub, reinterpret_cast<const BYTE*>(s) + offsetof(SID, SubAuthority) + i * sizeof(DWORD),
                sizeof sub);
    std::snprintf(buf, sizeof buf, "-%lu", static_cast<unsigned long>(sub));
    text += platform::to_utf16(buf);
  }
  return text;
}

DWORD GetUserSidText(HANDLE token, LPWSTR text, LPDWORD length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  if (needed < sizeof(TOKEN_USER)) return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
  // 64-bit elements align the buffer for TOKEN_USER, and the size is rounded up: 44 bytes need 6
  // elements. The SID pointer points into this buffer, which must live until the text is made.
  std::vector<uint64_t> info((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  if (!GetTokenInformation(token, TokenUser, info.data(), needed, &needed)) return GetLastError();
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(sid)) return ERROR_INVALID_SID;
  std::u16string sid_text;
  if (!system_sid_text(sid, sid_text)) sid_text = format_sid_text(sid);
  // Read before the needed size overwrites it, as the parameter serves both ways.
  const DWORD capacity = *length;
  *length = static_cast<DWORD>(sid_text.size() + 1);
  if (!text || capacity < *length) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(text, sid_text.c_str(), (sid_text.size() + 1) * sizeof(char16_t));
  return ERROR_SUCCESS;
}

LONG CreateUserRegKey(LPCWSTR path, PHKEY key) {
  if (!key) return ERROR_INVALID_PARAMETER;
  const std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
  std::u16string sid;
  if (const DWORD rc = user_hive(sid); rc != ERROR_SUCCESS) return static_cast<LONG>(rc);
  HKEY root = HKEY_CURRENT_USER;
  std::u16string sub(p);
  if (!sid.empty()) {
    root = HKEY_USERS;
    // SID "S-1-5-18" with path "Software\X" becomes "S-1-5-18\Software\X" below HKEY_USERS.
    sub = p.empty() ? sid : sid + u"\\" + std::u16string(p);
  }
  return RegCreateKeyExW(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                         nullptr);
}

// The view points into the shared string, so a later set_maker_name can invalidate it.
std::u16string_view maker_name() { return g_maker_name; }
void set_maker_name(std::u16string_view name) { g_maker_name = name.empty() ? std::u16string_view(kBuiltInMaker) : name; }

bool is_registry_key_name(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c == u'\\' || is_control(c)) return false;
  return true;
}

std::u16string printer_user_key_path(std::u16string_view driver, std::u16string_view printer_key) {
  std::u16string path = u"Software\\";
  path.append(maker_name()).append(u"\\").append(driver).append(u"\\").append(printer_key);
  return path;
}

std::optional<std::u16string> printer_user_key_path(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return std::nullopt;
  const auto& i2 = info->as<PRINTER_INFO_2W>();
  if (!i2.pPrinterName || !i2.pDriverName) return std::nullopt;
  std::u16string_view name(i2.pPrinterName);
  // A connection "\\server\printer" is kept by its name without the leading
  // backslashes.
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  // "\\srv\lp1" has become "srv\lp1" here; the inner backslash stays and makes one more key level.
  return printer_user_key_path(i2.pDriverName, name);
}

std::optional<DWORD> ReadUserPrinterDword(HANDLE printer, LPCWSTR name) {
  // The user's own hive, by the printer's plain name: the user sets these
  // values, never the spooler acting for a client.
  const std::optional<std::u16string> path = printer_user_key_path(printer);
  if (!path) return std::nullopt;
  UniqueHKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
  DWORD value = 0, size = sizeof value;
  // The type is not asked for: a value of any type counts if it has exactly four bytes.
  if (RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
          ERROR_SUCCESS ||
      size != sizeof value)
    return std::nullopt;
  return value;
}
