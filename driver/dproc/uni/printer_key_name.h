// How uiproc names a printer in the per-user tree (user_key.h holds the tree
// itself, shared with psuiplug and psrender).
#pragma once

#include <common/user_key.h>

// The key name of a printer in the per-user tree, into out (260 characters):
// leading backslashes dropped; a client-side-rendering connection
// "CSR|server\printer" becomes "server\" and the connection's
// "Printer Driver"; with a prefix the name lacks, "prefix\name". Win32 result.
LONG MapPrinterKeyName(LPCWSTR name, LPCWSTR prefix, LPWSTR out);
