// The Quality pages: Prc_DocQualityProc (105, colour models) and
// Prc_DocQualityPrnMonoProc (2531, monochrome models).
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

INT_PTR QualityPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
INT_PTR QualityMonoPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
// Whether the sheet's colour page found the monochrome driver when it opened.
bool quality_mono_driver_flag(SheetHandle sheet);
