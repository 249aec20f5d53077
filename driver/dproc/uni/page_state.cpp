#include "page_state.h"

#include <memory>

SheetPageState* sheet_page_state(SheetHandle sheet) {
  PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  if (!work) return nullptr;
  // The work data is a fixed-layout record shared with the plug-in: it holds
  // the state by pointer, owned here and freed by release_page_state.
  if (!work->pPageState) work->pPageState = std::make_unique<SheetPageState>().release();
  return static_cast<SheetPageState*>(work->pPageState);
}

void hold_page_state(SheetHandle sheet) {
  if (SheetPageState* state = sheet_page_state(sheet)) ++state->holders;
}

void release_page_state(SheetHandle sheet) {
  PageWorkData* work = sheet ? Sheet_GetWorkData(sheet) : nullptr;
  if (!work || !work->pPageState) return;
  auto* state = static_cast<SheetPageState*>(work->pPageState);
  if (--state->holders > 0) return;
  std::unique_ptr<SheetPageState> owned(state);
  work->pPageState = nullptr;
}
