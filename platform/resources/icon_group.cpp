// Choosing the image of an icon or cursor group for a size.
#include <platform/resource_format.h>
#include <platform/resources.h>

#include <cstdlib>
#include <cstring>

namespace platform {

WORD group_image_for_size(std::span<const std::byte> group, bool icon, int width, int height) {
  res::IconGroupHeader h;
  if (group.size() < sizeof h) return 0;
  std::memcpy(&h, group.data(), sizeof h);
  if (h.idType.get() != (icon ? res::kGroupTypeIcon : res::kGroupTypeCursor)) return 0;
  const size_t count = h.idCount.get();
  if (count > (group.size() - sizeof h) / sizeof(res::IconGroupEntry)) return 0;
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  WORD best = 0;
  long best_distance = 0;
  int best_bits = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::byte* at = group.data() + sizeof h + i * sizeof(res::IconGroupEntry);
    int w, hgt, bits;
    WORD id;
    if (icon) {
      res::IconGroupEntry e;
      std::memcpy(&e, at, sizeof e);
      w = e.bWidth ? e.bWidth : 256;
      hgt = e.bHeight ? e.bHeight : 256;
      bits = e.wBitCount.get();
      id = e.nId.get();
    } else {
      // A cursor entry counts its height twice: colour rows and mask.
      res::CursorGroupEntry e;
      std::memcpy(&e, at, sizeof e);
      w = e.wWidth.get();
      hgt = e.wHeight.get() / 2;
      bits = e.wBitCount.get();
      id = e.nId.get();
    }
    const long distance = std::labs(long(w) - width) + std::labs(long(hgt) - height);
    if (best == 0 || distance < best_distance || (distance == best_distance && bits > best_bits)) {
      best = id;
      best_distance = distance;
      best_bits = bits;
    }
  }
  return best;
}

}  // namespace platform
