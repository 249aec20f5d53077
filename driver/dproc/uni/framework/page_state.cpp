#include "page_state.h"

#include <memory>

SheetPageState* sheet_page_state(SheetHandle sheet) {
  PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  return work ? static_cast<SheetPageState*>(work->pPageState) : nullptr;
}

void hold_page_state(SheetHandle sheet, HWND page) {
  PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  if (!work) return;
  // The work data is a fixed-layout record shared with the plug-in: it holds
  // the state by pointer, owned here and freed by release_page_state.
  if (!work->pPageState) work->pPageState = std::make_unique<SheetPageState>().release();
  static_cast<SheetPageState*>(work->pPageState)->holders.insert(page);
}

void release_page_state(SheetHandle sheet, HWND page) {
  SheetPageState* state = sheet_page_state(sheet);
  if (!state) return;
  state->holders.erase(page);
  if (!state->holders.empty()) return;
  std::unique_ptr<SheetPageState> owned(state);
  Sheet_GetWorkData(sheet)->pPageState = nullptr;
}
