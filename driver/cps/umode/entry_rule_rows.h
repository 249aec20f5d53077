// What the entry rules of each section share: the reading of a call's
// settings and the writing of items (Rules), and the rows of the rule
// tables, one table per section.
#pragma once

#include "entry_rules.h"
#include "job_values.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace entry_rules {

using Sink = const ItemSink&;

struct Rules {
  EntryRuleContext& c;
  Sink emit;

  OEMDEV& dm() const { return c.dm; }
  const ModelInfo* m() const { return c.model; }
  int model_flag(int32_t ModelInfo::*field) const { return c.model ? c.model->*field : 0; }
  bool v1() const { return model_flag(&ModelInfo::fsZQPJLVer) == 1; }
  bool custom_color() const { return dm().nColorMatch == 8; }

  void item(std::string_view name) const { emit(name); }
  void on_off(BYTE value, std::string_view off, std::string_view on) const { item(value ? on : off); }
  void items(std::initializer_list<std::string_view> names) const {
    for (auto n : names) item(n);
  }

  bool selected(std::string_view feature, std::string_view option) const {
    return IsDevOptionSelected(c.devoption, c.features, feature, option);
  }
  bool has_storage() const { return !(selected("OpHDD", "DisOpHDD") && selected("OpMemoryCard1", "DisOpMemoryCard1")); }
  bool auth_disabled() const { return selected("DevUserAuthentication", "DevUserAuthentic_Dis"); }
  bool interim_server() const { return selected("DevUserAuthentication", "DevUserAuthentic_InterSV"); }

  // The item that the active preset names for entry; empty without one.
  std::string preset_item(std::string_view entry) const {
    if (!c.preset) return {};
    const size_t i = FindColorPresetRow(*c.preset, entry);
    return i < c.preset->rows.size() ? c.preset->rows[i].value : std::string();
  }
  // Preset entries: the preset's item, or the custom rule with nColorMatch 8.
  template <class Custom>
  void preset_or(std::string_view entry, Custom custom) const {
    if (custom_color()) {
      custom();
      return;
    }
    const std::string p = preset_item(entry);
    if (!p.empty()) item(p);
  }

  bool booklet_in_printer() const {
    return dm().nDuplex == 3 || dm().nDuplex == 4 ? GetModelFeatureFlag(m(), 0) == 0 : false;
  }

  // HF-off: the model's header/footer-or-number switch.
  bool hf_off() const {
    if (model_flag(&ModelInfo::fsHeaderFooterNumber_HeaderFooter)) return dm().bHeadFooter == 0;
    if (model_flag(&ModelInfo::fsHeaderFooterNumber_Number)) return false;
    return true;
  }
  bool copy_protect() const {
    const OEMDEV& d = dm();
    return d.bCopyProtect && (d.bStamp || d.bTimeDate || d.bSerialNo || d.bDistributionNumber || d.bJobNumber);
  }

  static std::string_view colour(int n) {
    static constexpr std::string_view kColours[] = {"Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};
    return n >= 2 && n <= 7 ? kColours[n - 2] : "Black";
  }
  static std::string_view position(int n) {
    static constexpr std::string_view kPositions[] = {"Top",   "TopRight", "Left",        "Center",
                                                      "Right", "BottomLeft", "Bottom", "BottomRight"};
    return n >= 2 && n <= 9 ? kPositions[n - 2] : "TopLeft";
  }
  void joined(std::string_view head, std::string_view tail) const { item(std::string(head) + std::string(tail)); }

  void user_authentication() const;
  void middle_server_answers() const;
  void account_track() const;
  void output_method() const;
  void date_and_page_stamps(std::string_view entry) const;
  void copy_protection(std::string_view entry) const;
  void header_footer(std::string_view entry) const;
  void rgb_profile(std::string_view entry) const;
};

using EntryHandler = void (*)(const Rules&, std::string_view);
struct EntryRow {
  std::string_view name;
  EntryHandler apply;
};

#define RULE(...) [](const Rules& r, [[maybe_unused]] std::string_view e) __VA_ARGS__

template <size_t N>
inline bool listed(const std::string_view (&list)[N], std::string_view name) {
  for (auto n : list)
    if (n == name) return true;
  return false;
}

// The rule tables of the sections; ApplyEntryRule looks through them in this
// order.
std::span<const EntryRow> job_entry_rules();
std::span<const EntryRow> paper_entry_rules();
std::span<const EntryRow> color_entry_rules();
// The date and page stamp, copy protection and header/footer entries;
// another entry chooses nothing.
void apply_stamp_rule(const Rules& r, std::string_view entry);

}  // namespace entry_rules
