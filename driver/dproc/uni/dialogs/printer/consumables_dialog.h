// The Consumables dialog 152 of the device option page: the levels and
// states of the printer's twelve consumables as the device reports them, and
// the supplies shop. Parameter: the page's sheet handle.
#pragma once

#include <platform/types.h>

constexpr int kConsumablesTemplate = 152;

INT_PTR ConsumablesDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
