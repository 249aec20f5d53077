// The thread's last-error value, and the error codes it takes.
#pragma once

#include <platform/error_codes.h>
#include <platform/types.h>

DWORD GetLastError();
void SetLastError(DWORD error);
