// The per-user key of a printer, "Software\<maker>\<driver>\<printer key>",
// in the profile of the user whose token is in force: the thread's when it
// impersonates (the spooler acting for a client), else the process's. uiproc,
// psuiplug and psrender all keep their per-user values there, so the maker
// name is one setting of the process, taken from the model data's
// "VendorName".
#pragma once

#include <platform/registry.h>
#include <platform/security.h>
#include <platform/types.h>

#include <optional>
#include <string>
#include <string_view>

constexpr size_t kPrinterKeyChars = 260;  // key path buffers, NUL included

// The first key below "Software" of every per-user key: the model data's
// "VendorName", else the built-in "ARVELON".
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

// "Software\<maker>\<driver>\<key>" for a printer key name.
std::u16string printer_user_key_path(std::u16string_view driver, std::u16string_view printer_key);
// The same for an open printer: its driver, and its name without leading
// backslashes; nullopt when the printer cannot be read.
std::optional<std::u16string> printer_user_key_path(HANDLE printer);
// A REG_DWORD-sized value of the current user's key of the printer; nullopt
// when the key or a value of four bytes is missing.
std::optional<DWORD> ReadUserPrinterDword(HANDLE printer, LPCWSTR name);
