// The objects uiproc keeps in a sheet's work data, each slot's type named
// here once: the records layer holds them as void* without knowing them.
// A slot is read through its function below and written with the object's
// pointer; take_held() empties a slot for the one who frees its object.
#pragma once

#include <common/records/sheet_context.h>

#include <cstddef>
#include <memory>
#include <new>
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

// The row arrays of the work data (profile lists, watermark lists, device
// answers) are typed slots the sheet owns. They are made, put into their
// slot and freed only through these, so every slot's array has one owner at
// any time: a HeldRows while it is being built or handed on, the slot while
// the sheet keeps it.
template <class T>
using HeldRows = std::unique_ptr<T[]>;

// rows value-initialised rows; empty when memory runs out (the callers
// answer that as they always did, without an exception).
template <class T>
HeldRows<T> make_held_rows(size_t rows) {
  return HeldRows<T>(new (std::nothrow) T[rows]());
}

// The slot's array, the slot left empty.
template <class T>
HeldRows<T> take_held_rows(T*& slot) {
  return HeldRows<T>(std::exchange(slot, nullptr));
}

// The slot's array replaced by rows (the old one freed).
template <class T>
void hold_rows(T*& slot, HeldRows<T> rows) {
  take_held_rows(slot).reset();
  slot = rows.release();
}

// The slot's array freed (and its count cleared).
template <class T>
void free_held_rows(T*& slot) {
  take_held_rows(slot).reset();
}
template <class T, class Count>
void free_held_rows(T*& slot, Count& count) {
  free_held_rows(slot);
  count = 0;
}
