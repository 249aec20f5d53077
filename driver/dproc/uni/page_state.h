// What the pages of one property sheet keep between messages, held in the
// sheet's work data: two sheets open at once (two printers, or a printer's
// document and printer sheets) each have their own.
#pragma once

#include "sheet_accessors.h"

#include <platform/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

struct SheetPageState {
  // The constraint tooltip window of each document page, by the page's row
  // of the page table; a page sets its own at each initialisation.
  static constexpr size_t kPages = 9;
  std::array<HWND, kPages> tooltips{};
  // The N-up value the Layout page had before the user chose a poster (-1:
  // none); the Basic page's zoom confirmation reads it.
  int32_t pre_poster_nup = -1;
  // Page windows holding the state: the last one to close frees it.
  int holders = 0;
};

// The sheet's page state, made on first use; null for a sheet without work
// data.
SheetPageState* sheet_page_state(SheetHandle sheet);
// A page window that opens holds its sheet's state until it closes.
void hold_page_state(SheetHandle sheet);
void release_page_state(SheetHandle sheet);
