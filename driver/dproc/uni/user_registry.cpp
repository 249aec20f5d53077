/*
 * Finds and opens the registry key that holds a user's settings for a printer. MapPrinterKeyName
 * turns a printer name into a key name, printer_user_key_path puts it below the maker and driver,
 * and CreateUserRegKey opens that path under the SID of the user in force. The SID comes from the
 * thread's or process's token through GetUserSidText, with format_sid_text as the fallback for the
 * system's conversion. No state is kept between calls.
 */
#include "user_registry.h"

#include "uiproc_tables.h"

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

constexpr std::u16string_view kCsrPrefix = u"CSR|";
constexpr char16_t kCsrServersKey[] =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
    u"Provider\\Servers\\";

std::u16string_view skip_backslashes(std::u16string_view name) {
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  return name;
}

// Copies the whole text or nothing: at most 259 characters and the NUL fit, and on failure out is
// left as it was.
LONG copy_fitting(std::u16string_view text, LPWSTR out) {
  if (text.size() + 1 > kPrinterKeyChars) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  out[text.size()] = u'\0';
  return ERROR_SUCCESS;
}

// "server\" and the connection's "Printer Driver" value; the value's text is
// cut at its first NUL and always terminated in the buffer, whatever the
// stored bytes end with.
LONG map_csr_name(std::u16string_view rest, LPWSTR out) {
  // Splits at the first backslash: "alpha\laser" gives server "alpha" and printer "laser". Later
  // backslashes stay in the printer part.
  const size_t slash = rest.find(u'\\');
  if (slash == rest.npos) return ERROR_INVALID_PARAMETER;
  const std::u16string_view server = rest.substr(0, slash);
  const std::u16string_view printer = rest.substr(slash + 1);
  // Counts the backslash and the NUL, so room below is at least 1 and the tail can be terminated
  // even after a failure.
  if (server.size() + 2 > kPrinterKeyChars) return ERROR_INSUFFICIENT_BUFFER;
  std::u16string path = kCsrServersKey;
  path.append(server).append(u"\\Printers\\").append(printer);
  UniqueHKey key;
  if (LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()); rc != ERROR_SUCCESS)
    return rc;
  // For "alpha", 6 of the 260 characters go to the server and its backslash, which leaves 254 for
  // the driver name and its NUL.
  const size_t room = kPrinterKeyChars - (server.size() + 1);  // characters, NUL included
  std::vector<char16_t> value(room, u'\0');
  DWORD bytes = static_cast<DWORD>(room * sizeof(char16_t));
  const LONG rc = RegQueryValueExW(key.get(), u"Printer Driver", nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(value.data()), &bytes);
  // Written before the query's result is looked at, so a failed query leaves "server\" in out.
  // Callers must go by the return value, not by the buffer.
  std::memcpy(out, server.data(), server.size() * sizeof(char16_t));
  out[server.size()] = u'\\';
  char16_t* tail = out + server.size() + 1;
  if (rc != ERROR_SUCCESS) {
    tail[0] = u'\0';
    return rc;
  }
  const std::u16string_view text = platform::from_fixed(std::span<const char16_t>(value.data(), bytes / 2));
  if (text.size() + 1 > room) {
    // The stored text fills the room without leaving space for its end.
    tail[0] = u'\0';
    return ERROR_MORE_DATA;
  }
  std::memcpy(tail, text.data(), text.size() * sizeof(char16_t));
  tail[text.size()] = u'\0';
  return ERROR_SUCCESS;
}

// The token of this thread's user: the impersonation token, else the
// process's; null when neither can be opened.
HANDLE open_user_token() {
  HANDLE token = nullptr;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) return token;
  // Only a thread without a token falls back to the process. If an impersonation token exists but
  // cannot be opened, the process's token would name a different user.
  if (GetLastError() != ERROR_NO_TOKEN) return nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return token;
  return nullptr;
}

using UniqueToken = Unique<HANDLE, &CloseHandle>;

// The system's own conversion, bound from the security library when it is
// there.
bool system_sid_text(PSID sid, std::u16string& text) {
  // The library is held for the length of this call, so the function pointer must not be kept. The
  // returned text belongs to the caller and is freed with LocalFree.
  UniqueHModule security(LoadLibraryW(u"advapi32.dll"));
  if (!security.get()) return false;
  auto convert = GetProcAddressAs<BOOL (*)(PSID, LPWSTR*)>(security.get(), "ConvertSidToStringSidW");
  LPWSTR out = nullptr;
  if (!convert || !convert(sid, &out) || !out) return false;
  text = out;
  LocalFree(out);
  return true;
}

}  // namespace

std::u16string format_sid_text(PSID sid) {
  const auto* s = static_cast<const SID*>(sid);
  const BYTE* a = s->IdentifierAuthority.Value;
  std::u16string text = u"S-1-";
  char buf[64];
  // An authority that fits 32 bits is written in decimal, a larger one as 12 hex digits. Bytes
  // 0,0,0,0,0,5 with sub-authorities 32 and 544 give "S-1-5-32-544".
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
  // This call is meant to fail; it only delivers the size needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  if (needed < sizeof(TOKEN_USER)) return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
  // 64-bit elements align the buffer for the pointer in TOKEN_USER; 44 bytes round up to 6
  // elements. The SID lies inside this buffer, so info must outlive its use.
  std::vector<uint64_t> info((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  if (!GetTokenInformation(token, TokenUser, info.data(), needed, &needed)) return GetLastError();
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(sid)) return ERROR_INVALID_SID;
  std::u16string sid_text;
  if (!system_sid_text(sid, sid_text)) sid_text = format_sid_text(sid);
  // Saved before *length is overwritten with the size needed. That lets a caller ask with a null
  // buffer first and call again with one of the right size.
  const DWORD capacity = *length;
  *length = static_cast<DWORD>(sid_text.size() + 1);
  if (!text || capacity < *length) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(text, sid_text.c_str(), (sid_text.size() + 1) * sizeof(char16_t));
  return ERROR_SUCCESS;
}

LONG CreateUserRegKey(LPCWSTR path, PHKEY key) {
  if (!key) return ERROR_INVALID_PARAMETER;
  const std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
  // Kept as the root unless a SID text is obtained. The process's HKEY_CURRENT_USER does not
  // follow an impersonating thread, hence the explicit path under HKEY_USERS.
  HKEY root = HKEY_CURRENT_USER;
  std::u16string sub(p);
  if (UniqueToken token(open_user_token()); token.get()) {
    DWORD length = 0;
    // The result is ignored because a size query reports an insufficient buffer; a real failure
    // leaves length at 0 and the test below skips the SID.
    GetUserSidText(token.get(), nullptr, &length);
    std::u16string sid(length, u'\0');
    if (length > 1 && GetUserSidText(token.get(), sid.data(), &length) == ERROR_SUCCESS) {
      // length counts the NUL, which would otherwise end the path right after the SID.
      sid.resize(length - 1);
      root = HKEY_USERS;
      sub = p.empty() ? sid : sid + u"\\" + std::u16string(p);
    }
  }
  return RegCreateKeyExW(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                         nullptr);
}

LONG MapPrinterKeyName(LPCWSTR name, LPCWSTR prefix, LPWSTR out) {
  if (!name || !out) return ERROR_INVALID_PARAMETER;
  const std::u16string_view n = skip_backslashes(name);
  // Tested after the leading backslashes are gone and before the prefix is considered, so a
  // connection's name never gets the prefix. The comparison is case-sensitive.
  if (n.substr(0, kCsrPrefix.size()) == kCsrPrefix) return map_csr_name(n.substr(kCsrPrefix.size()), out);
  const std::u16string_view x = prefix ? std::u16string_view(prefix) : std::u16string_view();
  // The backslash after the prefix must match too. With prefix "srv", "\\srv\laser" becomes
  // "srv\laser", while "srv2\laser" becomes "srv\srv2\laser".
  if (x.empty() || (n.size() > x.size() && platform::iequals(n.substr(0, x.size()), x) && n[x.size()] == u'\\'))
    return copy_fitting(n, out);
  std::u16string joined(x);
  joined.push_back(u'\\');
  joined.append(n);
  return copy_fitting(joined, out);
}

std::u16string printer_user_key_path(std::u16string_view driver, std::u16string_view printer_key) {
  std::u16string path = u"Software\\";
  path.append(maker_name()).append(u"\\").append(driver).append(u"\\").append(printer_key);
  return path;
}
