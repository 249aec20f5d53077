// File version information: the version block (VS_VERSION_INFO) of a library
// or program on disk, as tools/rescomp compiles it into the file's resource
// note, and the values inside a copy of it.
//
// A file is read through its headers with every offset and size checked
// against the file; the file is never loaded or run. A file without a version
// block (no resource note, or a note without one) answers as on the OS for a
// file without version information: 0 and ERROR_RESOURCE_DATA_NOT_FOUND or
// ERROR_RESOURCE_TYPE_NOT_FOUND; a missing file ERROR_FILE_NOT_FOUND; a file
// that is no 64-bit little-endian ELF image, or whose headers run past its
// end, ERROR_BAD_EXE_FORMAT.
#pragma once

#include <platform/types.h>

using PUINT = UINT*;

// The bytes GetFileVersionInfoExW needs for the block; *handle is set to 0.
// flags: 0 (the other flags of the OS change nothing here).
DWORD GetFileVersionInfoSizeExW(DWORD flags, LPCWSTR filename, LPDWORD handle);
// Copies the block into data (at most len bytes; a shorter copy is cut to a
// block that ends inside it). len below 6: ERROR_INSUFFICIENT_BUFFER.
BOOL GetFileVersionInfoExW(DWORD flags, LPCWSTR filename, DWORD handle, DWORD len, LPVOID data);
// A value of a block that GetFileVersionInfoExW filled: "\" the fixed part
// (platform::res::FixedFileInfo, *len its bytes), "\VarFileInfo\Translation"
// the {language, code page} WORD pairs (*len bytes),
// "\StringFileInfo\<language><code page>\<name>" a text (*len its
// characters with the NUL).
// Names compare without regard to case. FALSE when the value is absent.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT len);
