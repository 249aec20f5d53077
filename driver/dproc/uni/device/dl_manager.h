// The download manager: the printer maker's program that loads colour
// profiles and overlay forms into the printer. It is found through its
// "App Paths" entry of the machine's registry (the 32-bit view) and started
// on request, never waited for.
#pragma once

#include <platform/types.h>

#include <cstddef>
#include <string>

inline constexpr size_t kDLManagerPathChars = 520;

// The program's full path ("Path" value, a backslash unless it ends with
// one, then the program name) into path, or an empty text. Returns the
// registry status of opening and reading the entry. A path that would not
// fit the buffer leaves it empty and answers ERROR_MORE_DATA. A "Path" that
// is no absolute folder, or one of type REG_EXPAND_SZ, leaves it empty too
// and answers ERROR_BAD_PATHNAME, with the reason in *refused.
LONG GetDLManagerPath(char16_t (&path)[kDLManagerPathChars], std::u16string* refused = nullptr);
// Whether the program named by GetDLManagerPath exists as a file.
BOOL IsInstalledDLManagerImpl();
// TRUE when the model leaves the download manager out (nothing started) or
// when the program was started; FALSE when it is not installed or could not
// be started, with the reason in *refused when its path was refused.
BOOL LaunchDLManager(std::u16string* refused = nullptr);
// The message of a launch that failed: the reason when there is one, else
// that the program could not be started.
void ShowDLManagerNotStarted(HWND owner, const std::u16string& refused);
