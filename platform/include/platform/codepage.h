// Code page conversion with the OS's calls: UTF-8, 1252 and 932, and the ANSI
// code page (CP_ACP), which is a platform setting (1252 unless changed).
#pragma once

#include <platform/errors.h>
#include <platform/types.h>

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// Counts and results are in units of the target; -1 as a source length means
// "up to and including the NUL". A zero target size asks for the size needed.
// Invalid input: without MB_ERR_INVALID_CHARS, UTF-8 gives U+FFFD and 932
// gives U+30FB; with it, the call fails with ERROR_NO_UNICODE_TRANSLATION.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dst, int dst_len);
// Characters the code page lacks become the default character ("?" unless
// given) and set *used_default; UTF-8 takes neither argument.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dst, int dst_len,
                        LPCSTR default_char, LPBOOL used_default);
UINT GetACP();
// The byte begins a double-byte character of the code page (CP_ACP: the
// ANSI code page, as are CP_OEMCP and CP_THREAD_ACP). Of the code pages
// here only 932 has such bytes.
BOOL IsDBCSLeadByteEx(UINT code_page, BYTE byte);
BOOL IsDBCSLeadByte(BYTE byte);
BOOL IsValidCodePage(UINT code_page);

namespace platform {

void set_ansi_code_page(UINT code_page);
// Whole-string conversions for our own code (invalid input replaced).
std::u16string mb_to_wide(std::string_view text, UINT code_page = CP_ACP);
std::string wide_to_mb(std::u16string_view text, UINT code_page = CP_ACP);
// How many bytes of text, at most max_bytes, end on a whole character of the
// code page: a lead byte of 932 keeps its trail byte, a UTF-8 sequence stays
// whole; the single-byte code pages cut anywhere.
size_t ansi_prefix_length(std::string_view text, size_t max_bytes, UINT code_page = CP_ACP);

}  // namespace platform
