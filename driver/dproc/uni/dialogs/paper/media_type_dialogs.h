// The media the job expects in the input trays, from the Basic page: each
// real tray's (template 130) and the automatic tray's (template 164), with
// the printer's reported tray media beside them for reference.
#pragma once

#include <platform/types.h>

INT_PTR MediaTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR MediaTypeAutoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
