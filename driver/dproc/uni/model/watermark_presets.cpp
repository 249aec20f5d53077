/*
 * Keeps the watermark presets and the default record as process-wide state, both starting from
 * compiled-in values. LoadWatermarkPresets builds a complete new array before replacing the old
 * one, while LoadWatermarkFont edits the default record in place. Both loaders touch g_default,
 * one its font and the other its colour, so neither undoes the other.
 */
#include "watermark_presets.h"

#include <common/records/record_text.h>
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

// Windows colour order, with red in the lowest byte.
constexpr uint32_t kRed = 0x0000FF;
constexpr size_t kFontItemsRead = 32;

struct Preset {
  std::string_view key;
  std::u16string_view title, text;
  int16_t style;
  uint16_t size;
  int16_t angle;
  int32_t x, y;
  uint16_t frame;
};

// Fields follow Preset: key, title, text, style, size, angle, x, y, frame. WM_004, for example, is
// size 48 at angle -45, placed at 50, -50.
constexpr Preset kBuiltIn[] = {
    {"WM_001", u"CONFIDENTIAL", u"Confidential", 1, 200, 0, 0, 0, 2},
    {"WM_002", u"TOP SECRET", u"Top Secret", 3, 48, 0, 28, -36, 3},
    {"WM_003", u"COPY", u"Copy", 3, 48, 0, 28, -36, 3},
    {"WM_004", u"DO NOT COPY", u"Do Not Copy", 3, 48, -45, 50, -50, 3},
    {"WM_005", u"DRAFT", u"Draft", 1, 114, 45, 0, 0, 1},
    {"WM_006", u"FINAL", u"Final", 1, 88, 45, 0, 0, 1},
};

WMInfo blank_record() {
  WMInfo w{};
  write_wide_field(w.szFontName, u"Arial");
  w.nStyle = 1;
  w.wSize = 72;
  w.crColor = kRed;
  w.wFrame = 1;
  return w;
}

std::array<WMInfo, kWatermarkPresets> builtin_presets() {
  std::array<WMInfo, kWatermarkPresets> out{};
  // Slots after the compiled-in rows stay zeroed, and their empty title is what ends the preset
  // list.
  for (size_t i = 0; i < std::size(kBuiltIn); ++i) {
    const Preset& p = kBuiltIn[i];
    WMInfo& w = out[i];
    write_ansi_field(w.szKey, p.key);
    write_wide_field(w.szWmkTitle, p.title);
    write_wide_field(w.szWmkStr, p.text);
    write_wide_field(w.szFontName, u"Arial");
    w.nStyle = p.style;
    w.wSize = p.size;
    w.crColor = kRed;
    w.nAngle = p.angle;
    // The record stores positions unsigned, so a negative offset keeps its bit pattern: -36
    // becomes 0xFFFFFFDC.
    w.ptWmkPos.x = static_cast<uint32_t>(p.x);
    w.ptWmkPos.y = static_cast<uint32_t>(p.y);
    w.wFrame = p.frame;
  }
  return out;
}

std::array<WMInfo, kWatermarkPresets> g_presets = builtin_presets();
WMInfo g_default = blank_record();

// A text an entry points at, cut to its field; offset 0 or an empty text
// leaves the field empty.
template <size_t N>
void copy_text(const VpdReader& reader, DWORD at, Le<char16_t> (&field)[N]) {
  if (at == 0) return;
  if (auto text = VPD_ReadStringW(reader, at)) write_wide_field(field, *text);
}

}  // namespace

std::array<WMInfo, kWatermarkPresets>& watermark_presets() { return g_presets; }

std::span<const WMInfo> watermark_preset_list() {
  // Counts up to the first empty title; a titled record behind it is not offered.
  size_t n = 0;
  while (n < g_presets.size() && g_presets[n].szWmkTitle[0].get() != u'\0') ++n;
  return {g_presets.data(), n};
}

WMInfo& default_watermark_record() { return g_default; }

void reset_watermark_presets() {
  g_presets = builtin_presets();
  g_default = blank_record();
}

void LoadWatermarkFont(const VpdReader& reader) {
  auto section = vpd_find_section(reader, "WM_Font");
  if (!section || !*section || (*section)->info.dwDefaultItem == 0) return;
  auto wanted = vpd_read_text_item(reader, (*section)->info.dwDefaultItem);
  if (!wanted) return;
  auto items = vpd_read_text_items(reader, **section, VpdWalk::Index);
  if (!items) return;
  // Cleared only after all reads have succeeded. If no item among those searched matches the
  // default's keyword, the font name stays empty.
  write_wide_field(g_default.szFontName, u"");
  for (size_t i = 0; i < items->size() && i < kFontItemsRead; ++i) {
    if (!platform::iequals_ascii((*items)[i].keyword, wanted->keyword)) continue;
    write_wide_field(g_default.szFontName, (*items)[i].text);
    break;
  }
}

void LoadWatermarkPresets(const VpdReader& reader, const OEMDEV& defaults) {
  auto section = vpd_find_section(reader, "Watermark");
  if (!section || !*section) return;
  auto offsets = vpd_item_offsets(reader, **section, VpdWalk::Index);
  if (!offsets) return;
  const uint32_t color = defaults.WmkInfo.crColor.get();
  std::array<WMInfo, kWatermarkPresets> presets{};
  size_t made = 0;
  // The limit applies to items looked at, not presets made: with 25 items of which 2 are skipped,
  // 18 presets result.
  for (size_t i = 0; i < offsets->size() && i < kWatermarkPresets; ++i) {
    auto entry = VPD_ReadRecord<VpdWatermarkEntry>(reader, (*offsets)[i]);
    if (!entry) continue;
    auto keyword = VPD_ReadStringA(reader, entry->dwKeyword);
    if (!keyword || platform::iequals_ascii(*keyword, "WM_None")) continue;
    // The slot is claimed only once an entry is accepted, so skipped entries leave no gap that
    // would end the list early.
    WMInfo& w = presets[made++];
    write_ansi_field(w.szKey, *keyword);
    copy_text(reader, entry->dwTitle, w.szWmkTitle);
    copy_text(reader, entry->dwText, w.szWmkStr);
    copy_text(reader, entry->dwFont, w.szFontName);
    w.nStyle = entry->nStyle;
    w.wSize = entry->wSize;
    w.crColor = color;
    w.nAngle = entry->nAngle;
    w.ptWmkPos.x = static_cast<uint32_t>(entry->nX.get());
    w.ptWmkPos.y = static_cast<uint32_t>(entry->nY.get());
    w.wFrame = entry->wFrame;
    w.bBkGrnd = entry->bBkGrnd;
    w.bFstPg = entry->bFstPg;
    w.bMultiStamp = entry->bMultiStamp;
  }
  // Replaces the whole array, so unused slots are blank and no compiled-in preset survives behind
  // the loaded ones.
  g_presets = presets;
  g_default.crColor = color;
}
