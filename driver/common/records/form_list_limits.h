// The ceiling of a user's overlay form list ("FormCount" and its rows
// "Form1".."Form999" in the user's key of the printer): the user interface
// edits the list and the job start adds the form it creates, and both read a
// larger count as damaged data, not as rows to scan.
#pragma once

#include <platform/types.h>

inline constexpr DWORD kFormListMax = 999;
