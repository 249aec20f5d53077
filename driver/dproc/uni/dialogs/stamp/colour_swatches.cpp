/*
 * Draws owner-drawn colour rows as a swatch with its text, and tells whether a sheet's printer is
 * monochrome.
 */
#include "colour_swatches.h"

#include "printer_queries.h"
#include "resource_libraries.h"

#include <common/host/basic_conversions.h>

#include <common/ui/owner_draw.h>

// The bitmap numbers do not follow the values (2 gives 1072, 3 gives 1070), and a value outside 2
// to 7 gets 1068.
int ColourSwatchBitmap(int value) {
  switch (value) {
    case 2: return 1072;
    case 3: return 1070;
    case 4: return 1067;
    case 5: return 1073;
    case 6: return 1071;
    case 7: return 1069;
    default: return 1068;
  }
}

// A bitmap of 0 draws the text without a swatch.
void DrawColourItem(const DRAWITEMSTRUCT& item, int bitmap, LPCWSTR text) {
  DrawOwnerItem(&item, [&] {
    FillItemBackground(&item);
    if (bitmap)
      DrawItemBitmapText(&item, imageres_module(), bitmap, kColourSwatchMask, 0, text, 16, 16);
    else
      DrawItemIconText(&item, 0, text);
  });
}

bool SheetPrinterIsMono(SheetHandle sheet) {
  WCHAR name[260] = {};
  const HANDLE printer = Sheet_GetPrinter(sheet);
  // A missing handle or name answers false, the same as a colour printer.
  if (!printer || printer == INVALID_HANDLE_VALUE || !GetPrinterNameByHandle(printer, name, 260)) return false;
  return IsMonoDriverPrinter(printer, name);
}
