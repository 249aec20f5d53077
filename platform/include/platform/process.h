// Starting another program. Only what the driver needs: a program file
// started with no arguments, not waited for. The program's path is taken as
// a file, never as a command line: a command line, handles to inherit or an
// environment of the caller's are refused. The platform hands out no process
// or thread handles (nobody here waits for the program); the child is reaped
// in the background so that no zombie stays behind.
#pragma once

#include <platform/types.h>

struct STARTUPINFOW {
  DWORD cb;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// application: the program file (OS-style path); command_line must be null,
// inherit FALSE, environment null (the caller's own). directory: the
// program's current folder, or null for the caller's. On success the
// process id is in info->dwProcessId and both handles are null.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags, LPVOID environment,
                    LPCWSTR directory, STARTUPINFOW* startup, PROCESS_INFORMATION* info);
