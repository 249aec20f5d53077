// 16-bit text helpers. WCHAR is char16_t. Fixed fields are read and written
// with the calls of field_text.h.
#pragma once

#include <platform/field_text.h>
#include <platform/types.h>
#include <platform/utf8.h>

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Length up to the first NUL.
size_t str_len(const char16_t* s);
// Length up to the first NUL, at most max.
size_t str_nlen(const char16_t* s, size_t max);

// ASCII-only case folding, as keywords and keys are compared. Inline: it
// runs once per character of every keyword comparison.
constexpr char16_t ascii_lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
bool iequals_ascii(std::u16string_view a, std::u16string_view b);
bool iequals_ascii(std::string_view a, std::string_view b);
int icompare_ascii(std::u16string_view a, std::u16string_view b);

// Case folding of the OS's key and file name comparisons (simple Unicode
// upper-casing, locale independent).
char16_t to_upper_invariant(char16_t c);
char16_t to_lower_invariant(char16_t c);
bool iequals(std::u16string_view a, std::u16string_view b);
int icompare(std::u16string_view a, std::u16string_view b);

std::u16string_view trim(std::u16string_view s, std::u16string_view chars = u" \t");
std::string_view trim(std::string_view s, std::string_view chars = " \t");

}  // namespace platform

// The C-library-style calls the driver code uses on WCHAR strings.
int lstrlenW(LPCWSTR s);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
int lstrlenA(LPCSTR s);
int lstrcmpiA(LPCSTR a, LPCSTR b);
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max);
LPWSTR CharUpperW(LPWSTR s);
LPWSTR CharLowerW(LPWSTR s);
