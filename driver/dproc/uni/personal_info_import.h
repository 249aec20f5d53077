// The INI-file imports of the settings entry points: a user's personal
// information (credentials enciphered into the user's default settings and
// credential store) and a printer's fixed settings ("DD-FixSetting"). Both
// answer the settings result codes.
#pragma once

#include <platform/types.h>

// 0, 1, 2, 3 or 6; 14 when a value was refused (the others still applied).
// The credentials and the user's DEVMODE are stored in one transaction.
int PersonalInfoImport(LPCWSTR printer_name, LPCWSTR path);
// Needs administrator rights (1 without). 0 without any value, nothing
// changed; the DEVMODEs and "DD-FixSetting" in one transaction (3 or 15).
int FixSetting(LPCWSTR printer_name, LPCWSTR path);
