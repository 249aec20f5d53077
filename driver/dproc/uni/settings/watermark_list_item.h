// The entries of the watermark dialog's list: each carries whether it
// belongs to the shared list and its own copy of the watermark record. The
// balloons of that dialog count and read them.
#pragma once

#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <cstddef>
#include <cstdint>

// The item data of one entry of list 1681; zero-filled when made.
struct WMarkListItem {
  DWORD bPublic;  // 1 the shared list, 0 the private list
  WMInfo Info;
  BYTE reserved[3];
};
static_assert(sizeof(WMarkListItem) == 456);
static_assert(offsetof(WMarkListItem, bPublic) == 0);
static_assert(offsetof(WMarkListItem, Info) == 4);

// The page work data's watermark mode bits (of `bPageFlags`), and the mode
// the balloons of the dialog speak of.
inline constexpr BYTE kWatermarkModeMask = 0x60;
inline constexpr BYTE kWatermarkModeShared = 0x20;
// The most entries each list holds.
inline constexpr int32_t kMaxSharedWatermarks = 30;
inline constexpr int32_t kMaxPrivateWatermarks = 20;

// The entry at `index` of the list, null when there is none or it carries
// no item.
const WMarkListItem* WatermarkListItem(HWND list, int index);
// Entries of the list whose shared flag is set, and those whose flag is 0;
// entries without an item count as neither.
int CountPublicWMarkItems(HWND list);
int CountPrivateWMarkItems(HWND list);
