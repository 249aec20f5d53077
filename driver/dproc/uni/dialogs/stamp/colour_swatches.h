// The colour swatches of the stamp dialogs' colour combos: a 16 x 16 bitmap
// of imageres per colour value, drawn over the shared mask before the text.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

inline constexpr int kColourSwatchMask = 1063;

// The swatch of a colour value: 1 black, 2 red, 3 green, 4 blue, 5 yellow,
// 6 magenta, 7 cyan; any other value black.
int ColourSwatchBitmap(int value);

// An owner-drawn colour combo item: swatch (bitmap 0: none) then text.
void DrawColourItem(const DRAWITEMSTRUCT& item, int bitmap, LPCWSTR text);

// Whether the sheet's printer has a monochrome driver, whose colour choices
// are disabled.
bool SheetPrinterIsMono(SheetHandle sheet);
