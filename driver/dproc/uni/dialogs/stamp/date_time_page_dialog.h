// The date / time / page edit dialog of the Stamp/Composition page: the
// date stamp and the page-number stamp of the sheet's live record, on
// template 2055 (model type 1: format, colour, position and cover choices)
// or 191 (any other type: pages only). Parameter: the sheet handle.
#pragma once

#include <platform/types.h>

constexpr int kDateTimePageTemplate = 2055;
constexpr int kDateTimePageShortTemplate = 191;

INT_PTR DateTimePageEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
