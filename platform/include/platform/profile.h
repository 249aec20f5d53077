// INI ("profile") files read with the OS's semantics: names compared ignoring
// case, values trimmed and unquoted, lists of names as NUL-separated strings
// ending in a double NUL, and the OS's truncation rules for short buffers.
// A file with a UTF-16 byte-order mark is read as UTF-16, one with a UTF-8
// mark as UTF-8, any other in the ANSI code page. Names are indexed as a file
// is read, and a thread keeps the last file it read while the file stays
// unchanged (for two seconds after its last use), so that reading every key
// of a section costs what reading the file once does.
#pragma once

#include <platform/types.h>

// section null: the section names; key null: the key names of the section.
// A short buffer gets as much as fits and a double NUL, and the result is
// size - 2; a value cut short gives size - 1.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer, DWORD size,
                               LPCWSTR file);
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file);
