// Choosing the image of an icon or cursor group for a size.
#include <platform/byte_reader.h>
#include <platform/resource_format.h>
#include <platform/resources.h>

#include <cstdlib>
#include <cstring>

namespace platform {

// Keeps the entry nearest the wanted size in one pass. The answer is an image's resource id; 0
// means a header of the wrong kind, a damaged table or no entries.
WORD group_image_for_size(std::span<const std::byte> group, bool icon, int width, int height) {
  ByteReader r(group, icon ? "icon group" : "cursor group");
  auto h = r.read<res::IconGroupHeader>("the header");
  if (!h || h->idType.get() != (icon ? res::kGroupTypeIcon : res::kGroupTypeCursor)) return 0;
  const size_t count = h->idCount.get();
  const size_t each = icon ? sizeof(res::IconGroupEntry) : sizeof(res::CursorGroupEntry);
  // Checking the whole table here is what lets the loop call value() on each read without testing
  // it.
  if (!r.array_at(r.pos(), count, each, "the entries")) return 0;
  if (width <= 0) width = 32;
  if (height <= 0) height = 32;
  WORD best = 0;
  long best_distance = 0;
  int best_bits = 0;
  for (size_t i = 0; i < count; ++i) {
    int w, hgt, bits;
    WORD id;
    if (icon) {
      const auto e = r.read<res::IconGroupEntry>("an entry").value();
      // A byte cannot hold 256, so the icon format stores that size as 0.
      w = e.bWidth ? e.bWidth : 256;
      hgt = e.bHeight ? e.bHeight : 256;
      bits = e.wBitCount.get();
      id = e.nId.get();
    } else {
      // A cursor entry counts its height twice: colour rows and mask.
      const auto e = r.read<res::CursorGroupEntry>("an entry").value();
      w = e.wWidth.get();
      hgt = e.wHeight.get() / 2;
      bits = e.wBitCount.get();
      id = e.nId.get();
    }
    const long distance = std::labs(long(w) - width) + std::labs(long(hgt) - height);
    // Asked for 32x32, entries of 16x16 and 48x48 both lie at distance 32, and the deeper one
    // wins; on equal depth the earlier stays.
    if (best == 0 || distance < best_distance || (distance == best_distance && bits > best_bits)) {
      best = id;
      best_distance = distance;
      best_bits = bits;
    }
  }
  return best;
}

}  // namespace platform
