// The Basic page's rule between copies and OHP interleave: interleaving
// slip sheets needs the copies collated, so two or more uncollated copies
// switch it off.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

// Switches bOHP off when the record asks for two or more uncollated copies:
// the sheet is told of the change, the favourites strip shows "Untitled" and
// the page is repainted. Otherwise nothing changes.
void DropOHPInterleaveForCopies(HWND page, SheetHandle sheet);
