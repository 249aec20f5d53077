#include <common/host/user_key.h>

#include <platform/printer_info.h>

#include <platform/codepage.h>
#include <platform/format.h>
#include <platform/loader.h>
#include <platform/memory.h>
#include <platform/security.h>
#include <platform/text.h>

#include <cstring>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

std::u16string g_maker_name = kBuiltInMakerName;

bool is_control(char16_t c) { return c < 0x20 || c == 0x7F; }

using UniqueToken = Unique<HANDLE, &CloseHandle>;

// The SID text of a token's user, or the error that kept it.
DWORD token_sid(HANDLE token, std::u16string& sid) {
  DWORD length = 0;
  GetUserSidText(token, nullptr, &length);
  if (length <= 1) return ERROR_INVALID_SID;
  sid.assign(length, u'\0');
  if (DWORD rc = GetUserSidText(token, sid.data(), &length); rc != ERROR_SUCCESS) return rc;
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
  LocalFree(out);
  return true;
}

}  // namespace

std::u16string format_sid_text(PSID sid) {
  const auto* s = static_cast<const SID*>(sid);
  const BYTE* a = s->IdentifierAuthority.Value;
  std::u16string text = u"S-1-";
  char buf[64];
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
  std::vector<uint64_t> info((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  if (!GetTokenInformation(token, TokenUser, info.data(), needed, &needed)) return GetLastError();
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(sid)) return ERROR_INVALID_SID;
  std::u16string sid_text;
  if (!system_sid_text(sid, sid_text)) sid_text = format_sid_text(sid);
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
    sub = p.empty() ? sid : sid + u"\\" + std::u16string(p);
  }
  // Opened when it is there: a create is a write to the store, which a
  // reader holding a view of it need not pay for.
  if (const LONG rc = RegOpenKeyExW(root, sub.c_str(), 0, KEY_ALL_ACCESS, key); rc != ERROR_FILE_NOT_FOUND) return rc;
  return RegCreateKeyExW(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key,
                         nullptr);
}

std::u16string_view maker_name() { return g_maker_name; }
void set_maker_name(std::u16string_view name) {
  g_maker_name = name.empty() ? std::u16string_view(kBuiltInMakerName) : name;
}

bool is_registry_key_name(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c == u'\\' || is_control(c)) return false;
  return true;
}

std::u16string user_key_path(std::u16string_view maker, std::u16string_view printer_path, std::u16string_view sub_key) {
  std::u16string path = u"Software\\";
  path.append(maker.empty() ? std::u16string_view(kBuiltInMakerName) : maker).append(u"\\").append(printer_path);
  if (!sub_key.empty()) path.append(u"\\").append(sub_key);
  return path;
}

LONG OpenUserPrinterKey(std::u16string_view maker, std::u16string_view printer_path, std::u16string_view sub_key,
                        UniqueHKey& key) {
  const std::u16string path = user_key_path(maker, printer_path, sub_key);
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put());
}

namespace {

// "<driver>\<printer>" of an open printer, its name without the leading
// backslashes of a connection "\\server\printer".
std::optional<std::u16string> printer_key_of(HANDLE printer) {
  const auto info = PrinterInfoBuffer::query<PRINTER_INFO_2W>(printer, 2);
  if (!info) return std::nullopt;
  const auto& i2 = info->as<PRINTER_INFO_2W>();
  if (!i2.pPrinterName || !i2.pDriverName) return std::nullopt;
  std::u16string_view name(i2.pPrinterName);
  while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
  return std::u16string(i2.pDriverName) + u"\\" + std::u16string(name);
}

}  // namespace

std::u16string printer_user_key_path(std::u16string_view driver, std::u16string_view printer_key) {
  return user_key_path(maker_name(), std::u16string(driver) + u"\\" + std::u16string(printer_key));
}

std::optional<std::u16string> printer_user_key_path(HANDLE printer) {
  const auto key = printer_key_of(printer);
  if (!key) return std::nullopt;
  return user_key_path(maker_name(), *key);
}

std::optional<DWORD> ReadUserPrinterDword(HANDLE printer, LPCWSTR name) {
  // The user's own hive, by the printer's plain name: the user sets these
  // values, never the spooler acting for a client.
  const auto printer_key = printer_key_of(printer);
  if (!printer_key) return std::nullopt;
  UniqueHKey key;
  if (OpenUserPrinterKey(maker_name(), *printer_key, {}, key) != ERROR_SUCCESS) return std::nullopt;
  DWORD value = 0, size = sizeof value;
  if (RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
          ERROR_SUCCESS ||
      size != sizeof value)
    return std::nullopt;
  return value;
}

namespace {

bool is_string_type(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

HRESULT CUserRegKey::Open(const WCHAR* printer_path, const WCHAR* sub_key) {
  if (!printer_path || !printer_path[0]) return E_INVALIDARG;
  Close();
  const std::u16string maker = pszVendor && pszVendor[0] ? platform::mb_to_wide(pszVendor, CP_ACP) : std::u16string();
  UniqueHKey key;
  const LONG rc = OpenUserPrinterKey(maker, printer_path, sub_key ? sub_key : u"", key);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  // A handle that came with a failure is not kept (the UniqueHKey closes it).
  if (rc != ERROR_SUCCESS || !key.get()) return E_FAIL;
  hKey = std::move(key);
  return S_OK;
}

HRESULT CUserRegKey::QueryValue(const WCHAR* name, void* buffer, DWORD* size, DWORD* type) {
  if (!name || !size) return E_INVALIDARG;
  if (!hKey.get()) return S_OK;
  DWORD stored_type = REG_NONE;
  DWORD stored_size = 0;
  const LONG rc = RegQueryValueExW(hKey.get(), name, nullptr, &stored_type, nullptr, &stored_size);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  // Without an answer there is no size or type worth reporting: the caller's
  // values stay.
  if (rc != ERROR_SUCCESS) return E_FAIL;
  if (is_string_type(stored_type) && stored_size == 0) return S_OK;
  if (buffer && *size >= stored_size) {
    // Read into a block of exactly the stored size, so that a value that grew
    // since the size was asked cannot overrun the caller's buffer.
    std::vector<BYTE> block;
    try {
      block.assign(stored_size, 0);
    } catch (const std::bad_alloc&) {
      return E_FAIL;
    }
    DWORD read_size = stored_size;
    DWORD read_type = REG_NONE;
    if (RegQueryValueExW(hKey.get(), name, nullptr, &read_type, block.data(), &read_size) != ERROR_SUCCESS ||
        read_size > stored_size)
      return E_FAIL;
    std::memcpy(buffer, block.data(), read_size);
    *size = read_size;
    if (type) *type = read_type;
    return S_OK;
  }
  *size = stored_size;
  if (type) *type = stored_type;
  return S_OK;
}

HRESULT CUserRegKey::Close() {
  hKey = UniqueHKey();
  return S_OK;
}
