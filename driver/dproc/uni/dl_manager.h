// The download manager: the printer maker's program that loads colour
// profiles and overlay forms into the printer. It is found through its
// "App Paths" entry of the machine's registry (the 32-bit view) and started
// on request, never waited for.
#pragma once

#include <platform/types.h>

#include <cstddef>

inline constexpr size_t kDLManagerPathChars = 520;

// The program's full path ("Path" value, a backslash unless it ends with
// one, then the program name) into path, or an empty text. Returns the
// registry status of opening and reading the entry. A path that would not
// fit the buffer leaves it empty and answers ERROR_MORE_DATA.
LONG GetDLManagerPath(char16_t (&path)[kDLManagerPathChars]);
// Whether the program named by GetDLManagerPath exists as a file.
BOOL IsInstalledDLManagerImpl();
// TRUE when the model leaves the download manager out (nothing started) or
// when the program was started; FALSE when it is not installed or could not
// be started.
BOOL LaunchDLManager();
