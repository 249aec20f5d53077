// cos and sin of each whole degree from -180 (entry 0) to 179 (entry 359),
// times 1,000,000 and truncated toward zero. The watermark preview and the
// pattern test turn points with these integers rather than the
// floating-point functions, so every build places the cells and strokes
// alike. One copy for both.
#pragma once

#include <cstddef>
#include <cstdint>

extern const int32_t DegreeCosTable[360];
extern const int32_t DegreeSinTable[360];

// The entry of any angle, also one below -180 or above 179.
inline size_t DegreeTableIndex(int angle) {
  const int64_t k = (static_cast<int64_t>(angle) + 180) % 360;
  return static_cast<size_t>(k < 0 ? k + 360 : k);
}
