// Small text helpers of the pages and dialogs: heap copies, the comma pair,
// typed file names and numbers, and the tag of the model's UI language.
#pragma once

#include <common/records/oemdev_record.h>  // WMInfo, WMOrder

#include <platform/types.h>

// A new local-heap copy with two spare characters; null for null or when
// memory is short.
LPWSTR DupStringW(LPCWSTR text);
// A new local-heap a + b. a is freed whenever both are given (also when the
// new text cannot be had); null when either is missing (a stays) or memory
// is short.
LPWSTR AppendStringW(LPWSTR a, LPCWSTR b);

constexpr size_t kCommaFirstChars = 260;
constexpr size_t kCommaSecondChars = 96;
// Clears both buffers; at the first comma, what lies before it (at most 259
// characters) and what follows it (at most 95). Without a comma both stay
// empty.
void SplitCommaPair(LPCWSTR text, LPWSTR first, LPWSTR second);

// A name of 1 to 8 characters, a point and 1 to 3 characters, in the ANSI
// code page, without the characters file systems of that form refuse.
bool IsValid83FileName(LPCWSTR name);

// Cuts text at the first character other than a digit (the minus sign and
// the point when allowed), writes it back to the edit control with the caret
// at the cut. The character count when nothing was cut, else 0.
int FilterNumericEdit(HWND dialog, int control, LPWSTR text, bool allow_minus, bool allow_point);

// The model's UI language as an upper-case tag ("EN-US", "ZH-CN"), or the
// id in four hexadecimal digits when no tag is known. A static buffer the
// next call overwrites.
LPCWSTR GetUILanguageName();
LPCWSTR ui_language_name(int language_id);

// The order row names the record: equal non-empty keys, or both keys empty
// and equal titles.
bool IsSameWatermarkKey(const WMOrder* row, const WMInfo* record);
void SetWatermarkOrderItem(WMOrder* row, const WMInfo* record, bool shared);
