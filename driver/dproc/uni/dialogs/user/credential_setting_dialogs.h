// The Initialize page's small credential dialogs on the sheet's live record
// (parameter: the page's sheet handle): user authentication (template 158),
// account track (160) and the e-mail address of job notifications (159).
#pragma once

#include <platform/types.h>

#include <string>
#include <string_view>

INT_PTR UserAuthSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR AcctTrackSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR EmailSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The address as typed, cut while typing: longer than 128 bytes in the ANSI
// code page, it keeps 127 bytes when the 128th is a lead byte, else 128.
std::u16string TrimEmailToLimit(std::u16string_view text);
// The e-mail setting dialog's check (the Other page's IsValidEmailAddress
// refuses double-byte characters; this one lets them pass): one at sign with
// something before and after it; an empty address is valid.
// A text the ANSI code page holds is walked in its bytes (a double-byte
// character's trail byte is no at sign); one it cannot hold, in its UTF-16
// characters by the same rules.
bool IsValidEmailSettingAddress(std::u16string_view text);
