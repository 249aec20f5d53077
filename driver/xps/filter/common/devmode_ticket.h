// What the plug-in's Devmode-namespace ticket operations take and give beside
// the document itself: the item records of a private option, the value kinds
// of a private parameter, and the plain functions that read the process, the
// printer and texts for them.
#pragma once

#include <platform/bstr.h>
#include <platform/errors.h>
#include <platform/types.h>

#include <cstdint>
#include <span>
#include <string>

// One ScoredProperty of a private option: name in the ANSI code page, value.
struct ScoredValueItem {
  std::string name;
  int32_t value = 0;
};

// One setting of the separator-page option "ON": a keyword of the model's
// separator-page section and its text, both in the ANSI code page.
struct SeparatorPageSetting {
  std::string name;
  std::string text;
};

// Value kinds of a private parameter (negative feature types). The readers
// answer kParamInteger, kParamString or kParamDecimal after the Value's
// XML Schema type, 0 for any other type.
inline constexpr int32_t kParamInteger = -2;
inline constexpr int32_t kParamString = -3;
inline constexpr int32_t kParamDecimal = -4;       // written as an integer
inline constexpr int32_t kParamAnsiString = -5;    // a narrow text, converted
inline constexpr int32_t kParamWideString = -6;
inline constexpr int32_t kParamInteger7 = -7;
inline constexpr int32_t kParamUnsigned = -8;      // an integer copied as it is
inline constexpr int32_t kParamOtherType = 0;

// The descriptive texts of a ticket are kept in MAX_PATH-character buffers,
// terminator included; a text that does not fit is not used.
using PathBuffer = std::span<WCHAR, MAX_PATH>;

// The current process's executable: its full path, or with name_only its
// file name and extension (S_OK and nothing copied when either is missing,
// as for every executable on this system, which has no extension). E_FAIL
// when the text and its terminator do not fit buffer.
HRESULT GetParentProcessFileName(std::span<WCHAR> buffer, BOOL name_only);
// The ProductVersion text of a file's version block; the last translation
// that holds one wins. S_OK with the buffer untouched when none does; E_FAIL
// when the file has no version block or it cannot be read.
HRESULT GetFileProductVersion(const WCHAR* path, PathBuffer buffer);
// The printer's name (level 2) or its driver's name (level 1) into a zeroed
// buffer; S_OK with nothing copied when the name has MAX_PATH characters or
// more. E_INVALIDARG for a null handle, E_FAIL when the spooler refuses.
HRESULT GetPrinterNameFromInfo2(HANDLE printer, PathBuffer buffer);
HRESULT GetDriverNameFromInfo1(HANDLE printer, PathBuffer buffer);

// *text without a leading prefix: E_INVALIDARG for an empty text or prefix,
// E_FAIL (text unchanged) when the text does not begin with the prefix or
// nothing follows it.
HRESULT StripLeadingPrefix(BSTR* text, const WCHAR* prefix);
// *text without everything up to its first colon: S_OK unchanged without a
// colon, E_FAIL (unchanged) when nothing follows it, E_INVALIDARG when empty.
HRESULT StripQNamePrefix(BSTR* text);
