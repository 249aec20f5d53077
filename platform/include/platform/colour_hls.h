// The colour conversions of the system's shell light-weight utility library
// ("shlwapi.dll", answered by the platform library): RGB colours to hue,
// luminance and saturation and back, each of the three on a 0..240 scale.
//
// A gray (no saturation) has the undefined hue 160. Hue 240 is the same as
// hue 0; values above 240 are taken as 240.
#pragma once

#include <platform/types.h>

extern "C" void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation);
extern "C" COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation);

using ColorRGBToHLSProc = decltype(&ColorRGBToHLS);
using ColorHLSToRGBProc = decltype(&ColorHLSToRGB);

inline constexpr WORD kHlsMax = 240;
inline constexpr WORD kHlsUndefinedHue = kHlsMax * 2 / 3;
