// The header/footer detail dialog (template 185) of the Stamp/Composition
// page: which of the device's own header/footer settings a document uses,
// with what the chosen setting prints, and the driver's choices around it
// (header, footer, distribution number, pages, colour, positions).
// Parameter: the sheet handle.
#pragma once

#include <platform/types.h>

#include <string>
#include <string_view>

constexpr int kHeaderFooterTemplate = 185;

INT_PTR HeaderFooterDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The model's text of keyword in the dialog's text section; empty when the
// section has no such row.
std::u16string GetHFEditText(std::string_view keyword);
