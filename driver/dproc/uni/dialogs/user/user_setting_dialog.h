// The User Setting dialog (template 131): the job name and the secure-print
// password of a document, opened by a document page on the sheet's live
// record (parameter: the page's sheet handle).
#pragma once

#include <platform/types.h>

#include <string>
#include <string_view>

constexpr int kUserSettingTemplate = 131;

INT_PTR UserSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The text cut to at most max_bytes in the ANSI code page, never inside a
// double-byte character; the text as it is when it fits.
std::u16string TrimToAnsiBytes(std::u16string_view text, size_t max_bytes);
