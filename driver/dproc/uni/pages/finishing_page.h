// The Finishing page (110): stapling, punching, folding, division output
// with its count, output tray, order and arrangement, and the binding-edge
// marking of staple and punch positions.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

INT_PTR FinishingPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
// Marks the staple and punch rows whose position does not fit the binding
// edge (nothing on four-edge models), then repaints the page. Returns 1.
int MarkStaplePunchByBinding(HWND page, SheetHandle sheet);
