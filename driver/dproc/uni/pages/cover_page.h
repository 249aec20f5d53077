// The Cover Page page (112): front and back covers, the separator page and
// transparency interleaving, each a switch, a mode and an input tray.
#pragma once

#include <platform/types.h>

INT_PTR CoverPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
