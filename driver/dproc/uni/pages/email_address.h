// The Other page's e-mail address: its byte limit in the system code page
// and its check. This check refuses any double-byte character; the e-mail
// dialog of the printer's authentication settings has its own, which lets
// them pass.
#pragma once

#include <platform/types.h>

#include <string>
#include <string_view>

inline constexpr size_t kEmailAddressChars = 128;
inline constexpr size_t kEmailAddressBytes = 128;

// Where text (in the system code page) is cut to at most max bytes: max,
// or max - 1 when the byte at max - 1 is the lead byte of a double-byte
// character, found walking from the first byte.
size_t EmailCutLength(std::string_view text, size_t max);

// An empty text passes; otherwise, in the system code page (at most 128
// bytes), no lead byte of a double-byte character and exactly one at sign,
// neither first nor last.
bool IsValidEmailAddress(std::u16string_view text);

// On every text update of the page's address edit (1880): an address over
// 128 bytes in the system code page is cut (caret kept, PSM_CHANGED), then
// the edit's text goes into the record's address.
void LimitEmailAddressBytes(HWND page);
