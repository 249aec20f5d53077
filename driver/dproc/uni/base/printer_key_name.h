// How uiproc names a printer in the per-user tree (user_key.h holds the tree
// itself, shared with psuiplug and psrender).
#pragma once

#include <common/host/user_key.h>

#include <platform/registry.h>

#include <string>
#include <string_view>
#include <vector>

// The key name of a printer in the per-user tree, into out (260 characters):
// leading backslashes dropped; a client-side-rendering connection
// "CSR|server\printer" becomes "server\" and the connection's
// "Printer Driver"; with a prefix the name lacks, "prefix\name". Win32 result.
LONG MapPrinterKeyName(LPCWSTR name, LPCWSTR prefix, LPWSTR out);

// The user's key of a printer ("Software\<maker>\<driver>\<printer>", or
// its subkey), created when missing; empty when a name is missing or the
// key cannot be had.
UniqueHKey CreatePrinterUserKey(LPCWSTR printer_name, LPCWSTR driver_name, std::u16string_view subkey = {});

// The names of the key's values that are prefix and a decimal number above
// `above` (every number by default): a numbered list's old rows.
std::vector<std::u16string> NumberedValueNames(HKEY key, std::u16string_view prefix, long long above = -1);
