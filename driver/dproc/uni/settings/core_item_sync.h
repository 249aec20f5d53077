// The host's own option items of a document sheet (paper, orientation,
// media, tray, copies and collate, N-up, duplex, colour matching, TrueType,
// quality) taken again from the sheet's settings record, after a favourite
// is applied, after a pending settings import is committed and in every
// constraint pass of a document page.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

// Nothing for the stand-by context or no sheet. page is the page whose
// settings changed; the Basic page's copies rule refreshes it.
void SyncCoreDriverItems(HWND page, SheetHandle sheet);

// The rule run on the page before the copies item is taken again: the Basic
// page's rule between copies and OHP interleave, which lives with the pages
// above this layer and is handed in when uiproc loads (null: none).
using CopiesRule = void (*)(HWND page, SheetHandle sheet);
void SetCopiesRule(CopiesRule rule);

// A document sheet's public DEVMODE fields taken again from its settings
// record (nothing for a printer sheet or the stand-by context).
void SyncPublicFields(SheetHandle sheet);

// The name id of the host's N-up option for one page per sheet.
inline constexpr WORD kCoreNupOffNameId = 64865;
// imageres's texts of the host's duplex options.
inline constexpr UINT kCoreDuplexNoneText = 9015;
inline constexpr UINT kCoreDuplexLongEdgeText = 9016;
inline constexpr UINT kCoreDuplexShortEdgeText = 9017;
