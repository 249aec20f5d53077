// The Layout page (101): pages per sheet and posters, the two-page
// combination, 2-sided and booklet printing, the binding edge and margin,
// image and tab shift, rotation, blank-page saving and chapters.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

#include <cstdint>
#include <string>
#include <string_view>

INT_PTR LayoutPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);

// The N-up value in force before the user last chose a poster on the Layout
// page (-1: none since the process started). The Basic page's manual zoom
// confirmation reads it.
// The N-up value the sheet's Layout page kept before it chose a poster
// layout (-1 while it keeps none); the Basic page's manual zoom drops the
// poster only while one is kept.
int32_t LayoutPrePosterNup(SheetHandle sheet);

// Cuts a chapter text that takes 512 bytes or more in the ANSI code page to
// at most 511 bytes, never inside a double-byte character; shorter texts
// come back as they are.
std::u16string CutChapterText(std::u16string_view text);

// Selects the entry of combo 1025 of dialog whose N-up value is the sheet
// record's nNup; no selection when no entry has it.
void SelectNupCombo(HWND dialog, SheetHandle sheet);
// No poster layout (2 x 2, 3 x 3, 4 x 4) is offered by the model.
bool IsNupGridUnavailable();
