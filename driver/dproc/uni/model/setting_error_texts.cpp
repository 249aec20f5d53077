#include "setting_error_texts.h"

#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxKey = 127;
constexpr size_t kTextBytes = 290;

SettingErrorText g_texts[] = {
    {"ERMSG_00", nullptr}, {"ERMSG_01", nullptr}, {"ERMSG_02", nullptr}, {"ERMSG_03", nullptr},
    {"ERMSG_04", nullptr}, {"ERMSG_05", nullptr}, {"ERMSG_06", nullptr}, {"ERMSG_07", nullptr},
    {"ERMSG_08", nullptr}, {"ERMSG_09", nullptr}, {"ERMSG_10", nullptr}, {"ERMSG_11", nullptr},
    {"ERMSG_12", nullptr}, {"ERMSG_13", nullptr}, {"ERMSG_14", nullptr}, {"ERMSG_15", nullptr},
    {"ERMSG_XX", nullptr}, {"", nullptr},
};

struct KeyedText {
  std::string key;
  std::optional<std::string> text;  // none when it cannot be read, as when it is too long
};

// The items in index order. An item whose key cannot be read names no slot
// and is left out; a section whose index cannot be read gives none.
std::vector<KeyedText> read_items(const VpdReader& reader) {
  std::vector<KeyedText> out;
  auto section = vpd_find_section(reader, "DDPXM_ErrMsg");
  if (!section || !*section) return out;
  auto offsets = vpd_item_offsets(reader, **section, VpdWalk::Index);
  if (!offsets) return out;
  for (DWORD at : *offsets) {
    // A text item whose text is ANSI, as the entry points hand it on.
    auto item = VPD_ReadRecord<VpdTextItem>(reader, at);
    if (!item) continue;
    auto key = VPD_ReadStringA(reader, item->dwKeyword);
    if (!key) continue;
    KeyedText keyed{std::move(*key), std::nullopt};
    if (auto text = VPD_ReadStringA(reader, item->dwText)) keyed.text = std::move(*text);
    out.push_back(std::move(keyed));
  }
  return out;
}

}  // namespace

std::span<SettingErrorText> setting_error_texts() { return g_texts; }

void LoadSettingErrorTexts(const VpdReader& reader) {
  for (const auto& item : read_items(reader)) {
    if (item.key.size() > kMaxKey) continue;
    for (auto& slot : g_texts) {
      if (slot.key[0] == '\0') break;
      if (!platform::iequals_ascii(item.key, slot.key)) continue;
      if (!slot.text && item.text && item.text->size() < kTextBytes) {
        slot.text = std::make_unique<char[]>(kTextBytes);
        std::memcpy(slot.text.get(), item.text->data(), item.text->size());
      }
      break;
    }
  }
}

void FreeSettingErrorTexts() {
  for (auto& slot : g_texts) slot.text.reset();
}
