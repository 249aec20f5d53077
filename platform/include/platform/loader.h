// Run-time loading of libraries by path and export name. The loader keeps its
// own table with load counts and calls a library's entry point (DllMain, or
// DllInitialize for resource-only libraries) with attach after its first load
// and with detach before its last unload.
#pragma once

#include <platform/errors.h>
#include <platform/types.h>
#include <platform/unique.h>

#include <filesystem>
#include <string>

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;

constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x00000001;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;

using DllEntryProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// A bare file name is looked up in the driver folder first.
HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);

using UniqueHModule = Unique<HMODULE, &FreeLibrary>;
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Null module: the program. Truncates as the OS does (ERROR_INSUFFICIENT_BUFFER
// and the buffer size as the result).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR name);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name_or_address, HMODULE* module);

using UniqueHModule = Unique<HMODULE, &FreeLibrary>;

// GetProcAddress cast to the export's type.
template <class F>
F GetProcAddressAs(HMODULE module, LPCSTR name) {
  // Through void(*)(): the one function type any other may be cast to cleanly.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

namespace platform {

// The module whose code contains address (libraries not loaded through the
// loader get a pinned entry of their own).
HMODULE module_of_address(const void* address);
// The handle of the module of the calling code.
#define PLATFORM_THIS_MODULE() \
  ::platform::module_of_address([] { static const char tag = 0; return &tag; }())

// For other parts of the platform: the file behind a module and its dlopen handle.
std::filesystem::path module_path(HMODULE module);
void* module_native_handle(HMODULE module);
// How many times the loader holds the module (0 when unknown).
int module_load_count(HMODULE module);

}  // namespace platform
