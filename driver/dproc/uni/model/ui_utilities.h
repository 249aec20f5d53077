// Small helpers of the pages and dialogs: text conversion, palettes, the web
// page opener, a warning from the message table, text and bitmap measures,
// owner-draw painting, and two readers of controls that later pages own.
#pragma once

#include <common/ui/owner_draw.h>

#include <platform/common_controls.h>
#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/types.h>
#include <platform/window.h>

#include <cstdint>
#include <optional>
#include <string>

struct CustomPaperRecord;

// Code page 1252 text (source_length bytes) to UTF-8 in destination, which
// is always terminated: at most size - 1 bytes. 0 when the conversion fails,
// 1 otherwise (an empty result leaves destination as it was).
int ConvCp1252ToUtf8(int source_length, char* destination, size_t size, const char* source);

// A palette from the colour table after a 40-byte header: 2, 16 or 256
// entries for 1, 4 or 8 bits (fewer when biClrUsed says the table is
// shorter); null for other depths or when memory is short.
HPALETTE CreateDIBPalette(const BITMAPINFOHEADER* header);

// Opens a web address (http or https only) with the shell's open verb.
bool OpenWithShell(HWND window, LPCWSTR address);

// A warning box with the "MessageStr" texts that start at the two character
// positions (slot n starts at n x 290); 1 when both are there and the box was
// shown, 0 otherwise, also for a position that is not the start of a slot.
int ShowMsgTableWarning(HWND window, int caption_position, int text_position);

// Whether the selected font of dc has a glyph for every character of text.
bool CanMeasureAllChars(HDC dc, LPCWSTR text);
// Characters of the longer of a and b in decimal ("%d").
int GetMaxDigitCount(int a, int b);
// Whether the button is checked.
bool IsDlgItemChecked(HWND dialog, int id);
// A control's text, at most chars characters of it.
std::u16string DlgItemText(HWND dialog, int id, int chars);
// A list view cell's text, at most chars - 1 characters of it.
std::u16string ListViewText(HWND list, int row, int column, int chars);
// An edit's whole text (up to 15 characters) as a signed decimal; nothing for
// an empty edit or anything else.
std::optional<int> ReadSignedEdit(HWND dialog, int edit);


// Whether the feature selected in the device-option list is user
// authentication or account tracking.
bool IsAuthDevOptionSelected(HWND dialog);
// The user paper the user-paper dialog is editing; null when none.
CustomPaperRecord* GetSelectedCustomPaper(HWND dialog);

// The printer can be opened for administration (it is closed again at once).
bool IsPrinterAdmin(LPCWSTR printer_name);
// The printer's driver name; empty when it cannot be read.
std::u16string DriverNameOf(HANDLE printer);

// The list views and edit fields of the overlay form and colour profile
// management dialogs.
// False when the typed file name is listed already for the location of the
// row selected in the driver's list (another row of it, or any row of the
// device's list: first column the name, third the location, ignoring case).
// True without a selected row.
bool CheckDupFormFileName(HWND dialog);
bool CheckDupProfileFileName(HWND dialog);

// The 15 x 15 masked images of a check box (imageres bitmaps 10034 and 10035,
// three frames stacked each): as many of the three as could be built; null
// when no list could be made.
HIMAGELIST CreateCheckImageList();
