// The media the job expects in the input trays, from the Basic page: the
// automatic tray's (template 164), with the printer's reported tray media
// beside it for reference.
#pragma once

#include <platform/types.h>

INT_PTR MediaTypeAutoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
