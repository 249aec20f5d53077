// The numbering dialog (template 193) of the Stamp/Composition page: the
// numbering stamp's kind, pages, colour and start number in the sheet's
// live record. Parameter: the sheet handle.
#pragma once

#include "stamp_number_edit.h"

#include <platform/types.h>

#include <string>
#include <string_view>

constexpr int kNumberingTemplate = 193;

INT_PTR NumberingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The model's start number range, held to what the record's 16-bit field
// can store.
NumberRange NumberingStartRange();
// The range label: the model's text used as a format of the two ends, at
// most 47 characters; a text asking for anything but two integers is shown
// as it stands.
std::u16string NumberingRangeLabel(std::u16string_view format, NumberRange range);
