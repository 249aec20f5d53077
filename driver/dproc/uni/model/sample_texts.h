// Sample texts and label placement of the pages: the page-number sample, a
// number shown through its row of a text table, and a trackbar's label.
#pragma once

#include <common/tables/disp_string_table.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <string>

// The page-number sample of a record's numbering fields: "%d/%s" with the
// model's total-pages sample (1), "%d" (2), "-%d-" (3), chapter "%d-%d" (4),
// else "P%d".
std::u16string page_number_sample(int format, int start, int chapter, std::u16string_view total_pages);
// The control shows the sheet's sample; an empty text without settings.
void SetPageNumberSample(HWND dialog, SheetHandle sheet, int control);

// The row text when it is a format for this one integer, the row text as it
// stands when it is not, "%d" (plain) or "+%d" when the row has none; cut to
// the 47 characters a row's text holds.
std::u16string number_text(std::u16string_view row_text, int value, bool plain);
// The control shows value through the first row whose keyword matches key
// over key_length characters; nothing when none does.
void SetDlgItemNumberText(HWND dialog, LPCSTR key, int key_length, const DispStringItem* table, int value,
                          int control, BOOL plain);

// The trackbar's thumb to position 0, then the label (top, width and height
// kept, not repainted) centred on it, in the dialog's client coordinates.
void CenterLabelOnTrackbar(HWND dialog, int trackbar, int label);
