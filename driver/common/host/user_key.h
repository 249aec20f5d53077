// The per-user key of a printer, "Software\<maker>\<driver>\<printer key>",
// in the profile of the user whose token is in force: the thread's when it
// impersonates (the spooler acting for a client), else the process's. uiproc,
// psuiplug and psrender all keep their per-user values there, so the maker
// name is one setting of the process, taken from the model data's
// "VendorName". The PrintTicket code and psrender's job id read the current
// user's key through CUserRegKey, with the maker they were given.
#pragma once

#include <platform/errors.h>
#include <platform/registry.h>
#include <platform/security.h>
#include <platform/types.h>

#include <optional>
#include <string>
#include <string_view>

constexpr size_t kPrinterKeyChars = 260;  // key path buffers, NUL included

// The maker of a model data file without "VendorName"; the one built-in name.
inline constexpr char16_t kBuiltInMakerName[] = u"ARVELON";

// The first key below "Software" of every per-user key: the model data's
// "VendorName", else kBuiltInMakerName.
std::u16string_view maker_name();
// An empty name restores the built-in one.
void set_maker_name(std::u16string_view name);
// A name that can stand as one registry key: not empty, no backslash and no
// control character.
bool is_registry_key_name(std::u16string_view name);

// Creates or opens HKEY_USERS\<SID>\path (the SID of the token's user), or
// HKEY_CURRENT_USER\path when the process's token cannot be read. A thread
// that impersonates never lands in the process user's hive: when its token
// or that token's SID cannot be read the call fails. A null path is empty.
// Win32 result; ERROR_INVALID_PARAMETER for a null out pointer.
LONG CreateUserRegKey(LPCWSTR path, PHKEY key);

// The SID text of the token's user. length: in, the buffer's size in
// characters; out, the text's length plus one. 0 when it fit,
// ERROR_INSUFFICIENT_BUFFER when not (also for a null buffer),
// ERROR_INVALID_PARAMETER without a length, or the token query's error.
DWORD GetUserSidText(HANDLE token, LPWSTR text, LPDWORD length);

// The text form "S-1-..." of a valid SID, made here when the system's
// conversion is missing.
std::u16string format_sid_text(PSID sid);

// "Software\<maker>\<printer path>[\<sub key>]": maker empty stands for
// kBuiltInMakerName, sub_key empty for none.
std::u16string user_key_path(std::u16string_view maker, std::u16string_view printer_path,
                             std::u16string_view sub_key = {});
// Opens that key of the current user (HKEY_CURRENT_USER) with KEY_READ; the
// registry's result, the key only on success.
LONG OpenUserPrinterKey(std::u16string_view maker, std::u16string_view printer_path, std::u16string_view sub_key,
                        UniqueHKey& key);

// "Software\<maker>\<driver>\<key>" for a printer key name.
std::u16string printer_user_key_path(std::u16string_view driver, std::u16string_view printer_key);
// The same for an open printer: its driver, and its name without leading
// backslashes; nullopt when the printer cannot be read.
std::optional<std::u16string> printer_user_key_path(HANDLE printer);
// A REG_DWORD-sized value of the current user's key of the printer; nullopt
// when the key or a value of four bytes is missing.
std::optional<DWORD> ReadUserPrinterDword(HANDLE printer, LPCWSTR name);

// The current user's key of one printer, read-only, below the maker given
// (the PrintTicket code's own reader: it is handed the model's vendor name
// rather than the process setting). The PrintTicket code reads the user's
// private watermarks, overlay forms, cached device profiles and user papers
// through it; the pages and dialogs write them.
//
// A key or value that does not exist is no error: the call succeeds and the
// caller's buffer, size and type keep what the caller put there, so a record
// the caller zeroed reads as empty and a count as 0.
class CUserRegKey {
 public:
  // vendor: the model's vendor name in the ANSI code page, not owned; null
  // or empty stands for kBuiltInMakerName.
  explicit CUserRegKey(const char* vendor) : pszVendor(vendor) {}
  virtual ~CUserRegKey() = default;
  CUserRegKey(const CUserRegKey&) = delete;
  CUserRegKey& operator=(const CUserRegKey&) = delete;

  // Opens the printer's key, or its sub key (null or empty: none), with
  // KEY_READ. S_OK also when the key does not exist (then no key is held);
  // E_INVALIDARG for a null or empty printer path; E_FAIL for any other
  // refusal. The object holds at most one key: call Close before opening
  // another.
  HRESULT Open(const WCHAR* printer_path, const WCHAR* sub_key);

  // size: in, the buffer's size in bytes; out, the stored value's size. type
  // (may be null) receives the stored type. The value is copied only when a
  // buffer is given and holds it whole; otherwise only its size and type are
  // reported (a size query). A missing value, or a string value of no bytes,
  // changes nothing. E_INVALIDARG for a null name or size.
  HRESULT QueryValue(const WCHAR* name, void* buffer, DWORD* size, DWORD* type);

  HRESULT Close();

  bool is_open() const { return hKey.get() != nullptr; }

 protected:
  UniqueHKey hKey;
  const char* pszVendor;
};
