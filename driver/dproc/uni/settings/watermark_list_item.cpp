/*
 * Reads the item data of a watermark list box as entry pointers, and counts the entries by shared
 * flag through that same checked read.
 */
#include "watermark_list_item.h"

#include <platform/controls.h>
#include <platform/window.h>

namespace {

int count_items(HWND list, DWORD flag) {
  if (!list) return 0;
  // A failed LB_GETCOUNT gives -1, so the loop does not run and the answer is 0.
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  int found = 0;
  for (int i = 0; i < count; ++i) {
    const WMarkListItem* item = WatermarkListItem(list, i);
    if (item && item->bPublic == flag) ++found;
  }
  return found;
}

}  // namespace

const WMarkListItem* WatermarkListItem(HWND list, int index) {
  if (!list || index < 0 || index >= static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0))) return nullptr;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  // LB_ERR is -1 and would otherwise be cast to a pointer.
  if (data == 0 || data == LB_ERR) return nullptr;
  return reinterpret_cast<const WMarkListItem*>(data);
}

int CountPublicWMarkItems(HWND list) { return count_items(list, 1); }
int CountPrivateWMarkItems(HWND list) { return count_items(list, 0); }
