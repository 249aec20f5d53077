// The network address of a printer's device, as its port knows it: the
// "IPAddress" of the standard TCP/IP port record the printer prints to.
#pragma once

#include <platform/types.h>

// (printer name, out ANSI text, its size in bytes, out needed size or null) ->
// TRUE with the address. FALSE when the printer cannot be opened or its port
// knows no address; FALSE with ERROR_INSUFFICIENT_BUFFER (and the needed size
// stored) when the text and its NUL do not fit.
BOOL GetPortIPAddress(LPCWSTR printer_name, LPSTR address, DWORD size, LPDWORD needed);
