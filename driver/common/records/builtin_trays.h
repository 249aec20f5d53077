// The built-in tray table as compiled in: every tray keyword with its id and
// its keyword in each special-tray section. Tables compiled into other
// libraries take their tray numbers from here, so a model's own numbers never
// reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The special-tray sections: covers, separator pages, transparency
// interleaves, post-inserter covers and per-page paper sources.
constexpr size_t kSpecialTrayKinds = 7;

// A compiled-in row of the built-in tray table, before any model data changes
// it: the tray keyword, its id and its keyword in each special-tray section.
struct BuiltinTrayDef {
  std::string_view tray;
  int16_t id;
  std::string_view special[kSpecialTrayKinds];
};

inline constexpr BuiltinTrayDef kBuiltinTrays[] = {
    {"InTrayAuto", 7, {}},
    {"SAMEASBODY", 32767, {"FCover_Auto", "BCover_Auto", "SPage_Auto", "", "", "", "PPSTraySameAsBody"}},
    {"InTray1", 257, {"FCover_Tray1", "BCover_Tray1", "SPage_Tray1", "OHPInt_Tray1", "", "", "PPSTray1"}},
    {"InTray2", 258, {"FCover_Tray2", "BCover_Tray2", "SPage_Tray2", "OHPInt_Tray2", "", "", "PPSTray2"}},
    {"InTray3", 259, {"FCover_Tray3", "BCover_Tray3", "SPage_Tray3", "OHPInt_Tray3", "", "", "PPSTray3"}},
    {"InTray4", 260, {"FCover_Tray4", "BCover_Tray4", "SPage_Tray4", "OHPInt_Tray4", "", "", "PPSTray4"}},
    {"InTray5", 261, {"FCover_Tray5", "BCover_Tray5", "SPage_Tray5", "OHPInt_Tray5", "", "", "PPSTray5"}},
    {"InTrayManual", 4, {"FCover_Manual", "BCover_Manual", "SPage_Manual", "OHPInt_Manual", "", "", "PPSMANUAL"}},
    {"PITray1", 1001, {"", "", "", "", "PIFTray1", "PIBTray1", "PPSPITray1"}},
    {"PITray2", 1002, {"", "", "", "", "PIFTray2", "PIBTray2", "PPSPITray2"}},
    {"InTrayLCT", 1000, {"FCover_LCT", "BCover_LCT", "", "OHPInt_LCT", "", "", "PPSLCT"}},
};
static_assert(kBuiltinTrays[0].tray == "InTrayAuto");  // the automatic tray, which tray lists skip

// The compiled-in id of a tray keyword (exact spelling); nullopt for none.
constexpr std::optional<int16_t> compiled_in_tray_id(std::string_view tray) {
  for (const auto& row : kBuiltinTrays)
    if (row.tray == tray) return row.id;
  return std::nullopt;
}
