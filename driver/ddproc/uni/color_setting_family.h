// What the colour-setting engine knows of each template: its setting
// controls in showing and storing order, and the few ways members differ.
#pragma once

#include "color_definitions.h"
#include "dialog_support.h"

#include <common/records/oemdev_record.h>
#include <common/ui/sheet_accessors.h>

#include <platform/types.h>

#include <cstdint>
#include <span>

namespace color_setting {

enum class Kind {
  Choice,       // colour matching, gray treatment, halftone: byte field, no fallback
  RgbSource,    // 16-bit value and profile record, printer RGB-source profiles
  RgbValue,     // an RGB-source list without profiles: the 16-bit value only
  Destination,  // mode and profile record, printer destination profiles
  Simulation,   // nSimProfileMode and SimProfile, printer simulation profiles
  Word,         // 16-bit value, first entry when unknown (CMYK gray, common RGB source)
  Check,        // byte, 0 or 1
  Radio,        // graphics as text (1475) or as image (1477)
};

// What the graphics radio buttons write besides nColorGraphics.
enum class RadioRule {
  Bytes,      // the three ColorGraphics bytes
  Value,      // and nGraphicsRGBColor
  Record,     // and nGraphicsRGBColor with GraphRGBSc
};

using ListFn = std::span<const OptionItem> (*)(SheetHandle);
using ByteFn = BYTE* (*)(OEMDEV&);
using WordFn = Le<int16_t>* (*)(OEMDEV&);
using RecordFn = ProfileEntry* (*)(OEMDEV&);

struct Setting {
  int control;
  Kind kind;
  ListFn list = nullptr;
  ByteFn byte = nullptr;
  WordFn word = nullptr;
  RecordFn record = nullptr;
  int32_t changed_result = 1;  // the change procedure's result
  RadioRule radio = RadioRule::Bytes;
};

inline constexpr int kGraphicsAsText = 1475;
inline constexpr int kGraphicsAsImage = 1477;

// Fields the Default button copies from the default record.
namespace copy {
enum : uint32_t {
  kImageRgb = 1u << 0,        // value and record
  kImageRgbRecord = 1u << 1,  // record alone
  kImageBlock = 1u << 2,
  kImageDest = 1u << 3,       // mode and record
  kImageDestRecord = 1u << 4,
  kImageEdge = 1u << 5,
  kTextRgb = 1u << 6,
  kTextRgbRecord = 1u << 7,
  kTextBlock = 1u << 8,
  kTextDest = 1u << 9,
  kTextDestRecord = 1u << 10,
  kTextEdge = 1u << 11,
  kGraphRgb = 1u << 12,
  kGraphRgbRecord = 1u << 13,
  kGraphBlock = 1u << 14,
  kGraphDest = 1u << 15,
  kGraphDestRecord = 1u << 16,
  kGraphEdge = 1u << 17,
  kGraphicsMode = 1u << 18,   // nColorGraphics
  kSimulation = 1u << 19,     // mode and record
  kMatchPaper = 1u << 20,
  kCmykGray = 1u << 21,
  kDestProfile = 1u << 22,    // mode and record
  kCommonRgb = 1u << 23,
};
}  // namespace copy

// What WM_ACTIVATE and message 1124 do.
enum class OnActivate { Nothing, CheckThenRefill, CheckThenShow };
enum class OnRefresh { Nothing, Refill, RefillThenStoreRadio };

struct ColorTemplate {
  UINT id;
  WORD hint_page;
  DWORD help_context;
  std::span<const Setting> settings;  // in filling, showing and storing order
  std::span<const int> groups;        // group boxes, for help
  std::span<const int> read_only;
  std::span<const int> measured;      // combos answering WM_MEASUREITEM
  uint32_t defaults;                  // copy:: bits
  bool owner_drawn_combos = false;    // every combo (else only 1634 when measured)
  bool download_manager = false;      // the installed test and the model's switch for 1393
  bool profile_manager = false;       // the model's switch for 1528/1529, the PostScript group hidden
  bool edges_read_at_ok = false;      // edge check boxes have no change procedure
  bool has_buttons = false;           // 1528 and 1393
  OnActivate activate = OnActivate::Nothing;
  OnRefresh refresh = OnRefresh::Nothing;
};

// The member table of a template id; null for an id that is no member.
const ColorTemplate* FindColorTemplate(UINT id);
// The stand-by form of template 122 as the class-3 model opens it (123 with
// the shorter read-only list).
const ColorTemplate& ColorTemplate123ForClass3();

int32_t RunColorSetting(const ColorTemplate& t, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                        BOOL* handled);

}  // namespace color_setting
