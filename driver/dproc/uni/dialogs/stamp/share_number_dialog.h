// The share (distribution) number dialog (template 183): the start number
// and its digit form, for the copy-protect print items or for the header and
// footer, as the page work data's caller byte says. Parameter: the sheet
// handle. The dialog keeps its own copy of the record for Cancel, so the
// sheet's saved copy stays the opener's.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <cstdint>
#include <string>

constexpr int kShareNumberTemplate = 183;

INT_PTR ShareNumberDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The number as the dialog previews it and its openers show it: eight digits
// with leading zeros when digits is 0, else only the digits needed.
std::u16string ShareNumberText(uint32_t number, bool digits_needed);
