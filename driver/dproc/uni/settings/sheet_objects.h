// The objects uiproc keeps in a sheet's work data, each slot's type named
// here once: the records layer holds them as void* without knowing them.
// A slot is read through its function below and written with the object's
// pointer; take_held() empties a slot for the one who frees its object.
#pragma once

#include <common/records/sheet_context.h>

#include <cstddef>
#include <utility>

struct InterSheetListRec;
struct EasySetList;
struct ComboSubclassList;
struct WmkDrawInfo;
struct DevOverlayRow;
class FontNameList;

// The per-page list n (1 to kSheetInterSheetLists) lives in slot n - 1.
inline InterSheetListRec* inter_sheet_list(const PageWorkData& work, size_t slot) {
  return static_cast<InterSheetListRec*>(work.pInterSheet[slot]);
}
inline EasySetList* easyset_list(const PageWorkData& work) { return static_cast<EasySetList*>(work.pEasySetList); }
inline ComboSubclassList* combo_subclasses(const PageWorkData& work) {
  return static_cast<ComboSubclassList*>(work.pComboSubclass);
}
inline WmkDrawInfo* wmk_draw_info(const PageWorkData& work) { return static_cast<WmkDrawInfo*>(work.pWmkDrawInfo); }
inline FontNameList* font_name_list(const PageWorkData& work) { return static_cast<FontNameList*>(work.pFontNameList); }
// The 100 device overlay slots, an array.
inline DevOverlayRow* dev_overlay_slots(const PageWorkData& work) {
  return static_cast<DevOverlayRow*>(work.pDevOverlaySlots);
}

// The slot's object, the slot left empty.
template <class T>
T* take_held(void*& slot) {
  return static_cast<T*>(std::exchange(slot, nullptr));
}
