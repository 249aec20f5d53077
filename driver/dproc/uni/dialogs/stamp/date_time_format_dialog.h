// The date and time format dialog (template 2083): one date/time format
// record of the sheet's live settings, chosen by the page work data's
// selector byte (1 the copy-protect stamp's, else the date/time/page
// stamp's), with a sample. Parameter: the sheet handle.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

constexpr int kDateTimeFormatTemplate = 2083;

INT_PTR DateTimeFormatDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The record the dialog edits for sheet; null without a sheet record.
DateTimeFormat* GetDateTimeFormatTarget(SheetHandle sheet);

// The sample of the date and time combos of a dialog (date combo, time
// combo, the box that prints the time) into control.
void ShowDateTimeSample(HWND dialog, int date_combo, int time_combo, int time_box, int control);
