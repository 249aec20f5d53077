// The installed font families that the watermark and per-page font features
// offer as options ("Font0001" on, with the face names as texts).
#pragma once

#include <platform/gdi.h>

#include <vector>

#include "capabilities_records.h"

// Appends the font families of the screen to list in the order the system
// gives them: TrueType, no device fonts, no face beginning with "@", "&" or
// "$", face names in the ANSI code page (a name it cannot hold is left out).
// Then names every entry "Font%04d" of its position from 1. The names stop at
// "Font9999": further families are left out rather than named with five
// digits. E_INVALIDARG for a null list; S_OK otherwise, also for no fonts.
HRESULT BuildInstalledFontList(std::vector<ListOptionEntry>* list);
// The enumeration callback that collects them; lparam is the list. Always 1,
// so the enumeration goes on.
int FontFamilyEnumProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD font_type,
                       LPARAM lparam);
