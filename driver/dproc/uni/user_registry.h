// The per-user key of a printer, "Software\<maker>\<driver>\<printer key>",
// in the profile of the user whose token is in force: the thread's when it
// impersonates (the spooler acting for a client), else the process's.
#pragma once

#include <platform/registry.h>
#include <platform/security.h>
#include <platform/types.h>

#include <string>
#include <string_view>

constexpr size_t kPrinterKeyChars = 260;  // MapPrinterKeyName's buffer, NUL included

// Creates or opens HKEY_USERS\<SID>\path (the SID of the token's user), or
// HKEY_CURRENT_USER\path when no token can be read. A null path is empty.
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

// The key name of a printer in the per-user tree, into out (260 characters):
// leading backslashes dropped; a client-side-rendering connection
// "CSR|server\printer" becomes "server\" and the connection's
// "Printer Driver"; with a prefix the name lacks, "prefix\name". Win32 result.
LONG MapPrinterKeyName(LPCWSTR name, LPCWSTR prefix, LPWSTR out);

// "Software\<maker>\<driver>\<key>" for a mapped printer key name.
std::u16string printer_user_key_path(std::u16string_view driver, std::u16string_view printer_key);
