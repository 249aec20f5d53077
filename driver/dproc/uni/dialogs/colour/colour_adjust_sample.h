// The small pictures beside the brightness, contrast and chroma sliders of
// the colour adjustment: a palette sample of imageres drawn with one
// adjustment applied (tone curve from the picture's own lightness median,
// saturation of its colour table), masked and centred in an owner-drawn
// button. Nothing is cached: every paint starts from the resources.
#pragma once

#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// Where the parts of a packed DIB (40-byte header, colour table, rows) lie,
// as its header says; only made for a DIB whose parts all lie inside its
// bytes.
struct DibLayout {
  int width = 0;
  int height = 0;  // bottom-up rows; top-down or empty DIBs are refused
  int bits = 0;
  size_t colours = 0;  // entries of the colour table
  size_t stride = 0;   // bytes of a row
  size_t rows_offset = 0;
  size_t size = 0;  // header, table and rows
};
// nullopt for a damaged header: not 40 bytes, compressed, a depth other than
// 1, 4, 8, 16, 24 or 32, a width or height of 0 or below, more table entries
// than the depth allows, or a table or rows reaching past the bytes.
std::optional<DibLayout> ReadDibLayout(std::span<const std::byte> dib);

using LightnessHistogram = std::array<uint32_t, 256>;
// (max + min) / 2 of every pixel's red, green and blue, counted. 8-bit
// pixels take their colour from the table (an index past a short table
// counts as lightness 0), 24-bit pixels are blue, green, red; any other depth
// counts every pixel as 0. False (histogram cleared) for a damaged DIB.
bool CalcLightnessHistogram(LightnessHistogram& histogram, std::span<const std::byte> dib);

// Three equal 256-entry tables: red, green, blue.
struct ToneCurve {
  std::array<BYTE, 256> red;
  std::array<BYTE, 256> green;
  std::array<BYTE, 256> blue;
};
static_assert(sizeof(ToneCurve) == 768);
// contrast and brightness in percent (each held to -100..+100): contrast
// flattens towards or steepens around the DIB's lightness median, brightness
// then lifts or lowers every level by its value. Null when memory is short.
std::unique_ptr<ToneCurve> BuildToneCurve(int contrast, int brightness, std::span<const std::byte> dib);
// Maps the colour table of an 8-bit DIB, or the pixels of a 24-bit one,
// through the curve; other depths and damaged DIBs stay as they are.
void ApplyToneCurve(const ToneCurve& curve, std::span<std::byte> dib);

// Hue in degrees (0 <= h < 360), saturation and value on 0..255.
struct Hsv {
  double h = 0, s = 0, v = 0;
};
Hsv RgbToHsv(const RGBQUAD& colour);
// The entry's reserved byte is left as it was.
void HsvToRgb(const Hsv& hsv, RGBQUAD& colour);

// The saturation change of every colour-table entry of an 8-bit DIB by
// percent (-100..+100): through the shell library's HLS conversion when
// shlwapi.dll of the system folder has both, else through RgbToHsv and
// HsvToRgb. Whether the shell library was used.
bool ChangeTableSaturation(std::span<std::byte> dib, int percent);

// An HLS saturation (0..240) changed by percent: towards 0 below 0, towards
// 240 above, never below 1.
int ColAdjHlsSaturation(int saturation, int percent);

// One slider's value (-9..+9) in percent (-100..+100).
int ColAdjPercent(int value);

// The sample of image (with its 1-bit mask) into the item's device context,
// centred in its rectangle: tone curve and saturation on a copy, then image
// XOR, mask AND, image XOR. Nothing for a damaged image or mask.
void DrawColAdjSampleDib(const DRAWITEMSTRUCT& item, std::span<const std::byte> image,
                         std::span<const std::byte> mask, int brightness, int contrast, int saturation);
// The same with imageres bitmaps image_id and mask_id; nothing when either
// is missing.
void DrawColAdjSample(const DRAWITEMSTRUCT* item, int image_id, int mask_id, int brightness, int contrast,
                      int saturation);
