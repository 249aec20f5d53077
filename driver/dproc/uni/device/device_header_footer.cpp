/*
 * Turns the byte list a printer returns for its header/footer settings into process-wide rows and
 * shows the device's names in the option table. Loading first puts the model's names back and
 * marks the setting rows not valid, then decodes the registered items in order. Item i fills
 * setting row i and renames table row i, so a position means the same in both.
 */
#include "device_header_footer.h"

#include "option_name_tables.h"

#include <common/records/sheet_context.h>

#include <platform/field_text.h>
#include <platform/utf8.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Each load overwrites these shared rows, but in a row it does not fill it clears only bValid. The
// other fields may still hold an older answer, so check bValid first.
std::array<DevHFSetting, kDevHeaderFooterItems> g_settings{};

// The field of an item from offset to the next field (or the item's end).
std::string_view field(std::span<const BYTE> item, size_t offset, size_t size) {
  if (offset >= item.size()) return {};
  size = std::min(size, item.size() - offset);
  const auto* p = reinterpret_cast<const char*>(item.data() + offset);
  return std::string_view(p, strnlen(p, size));
}

// "On" with its terminator: the three bytes, not a prefix.
bool reads_on(std::span<const BYTE> item, size_t offset) {
  return offset + 3 <= item.size() && std::memcmp(item.data() + offset, "On", 3) == 0;
}

template <size_t N>
void put(WCHAR (&out)[N], std::u16string_view text) {
  std::fill(std::begin(out), std::end(out), u'\0');
  platform::copy_to_fixed(std::span<char16_t>(out), text);
}

// "Date3" gives 2; an unknown or empty keyword gives 0, the same as "Date1".
uint16_t date_format(std::string_view keyword) {
  for (uint16_t i = 0; i < 5; ++i)
    if (keyword == "Date" + std::to_string(i + 1)) return i;
  return 0;
}

uint16_t time_format(std::string_view keyword) {
  if (keyword == "Time1") return 1;
  if (keyword == "Time2") return 2;
  return 0;
}

bool is_empty_row(const OptionDeviceItem& row) { return row.item.szKeyword[0] == '\0'; }

}  // namespace

// UTF-8 of a field, at most max characters. A sequence the field's end cut
// off is dropped whole; a broken one in between shows as U+FFFD.
std::u16string decode_device_utf8(std::string_view text, size_t max) {
  std::string whole;
  size_t chars = 0;
  for (size_t i = 0; i < text.size() && chars < max;) {
    size_t len = 1;
    const int32_t cp = platform::utf8_decode(text, i, len);
    if (cp < 0) {
      const auto lead = static_cast<unsigned char>(text[i]);
      // want is the length the lead byte announces: 0xE3 means 3, so with two bytes left the loop
      // ends instead of adding U+FFFD. A stray continuation byte gives 0 and is not taken as cut
      // off.
      const size_t want = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
      if (want && i + want > text.size()) break;
    }
    platform::utf8_append(whole, cp < 0 ? 0xFFFD : static_cast<uint32_t>(cp));
    i += len;
    ++chars;
  }
  std::u16string wide = platform::to_utf16(whole);
  // The loop counted code points, but some take two UTF-16 units, so the text is measured again:
  // 31 such characters make 62 units and must be cut to max.
  return wide.substr(0, platform::wide_prefix_length(wide, max));
}

std::array<DevHFSetting, kDevHeaderFooterItems>& dev_hf_settings() { return g_settings; }

void ParseDevHeaderFooterItem(std::span<const BYTE> item, DevHFSetting* out) {
  using namespace dev_hf_item;
  if (!out) return;
  item = item.first(std::min(item.size(), kDevHeaderFooterItemBytes));
  put(out->szName, decode_device_utf8(field(item, kName, kDate - kName), 31));
  out->nDateFormat = date_format(field(item, kDate, kTime - kDate));
  out->nTimeFormat = time_format(field(item, kTime, kHeaderText - kTime));
  put(out->szHeader, decode_device_utf8(field(item, kHeaderText, kHeaderFlags - kHeaderText), 127));
  put(out->szFooter, decode_device_utf8(field(item, kFooterText, kFooterFlags - kFooterText), 127));
  for (size_t f = 0; f < 4; ++f) {
    out->HeaderFlags[f] = reads_on(item, kHeaderFlags + f * kFlagBytes) ? 1 : 0;
    out->FooterFlags[f] = reads_on(item, kFooterFlags + f * kFlagBytes) ? 1 : 0;
  }
}

bool load_dev_header_footer(std::span<const BYTE> list) {
  auto& rows = option_name::HFE_SelectDevSetting;
  const auto& model = option_name::HFE_SelectDevSettingCopy;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(&rows[i].item.szDisplay, &model[i].item.szDisplay, sizeof rows[i].item.szDisplay);
    rows[i].bDevice = model[i].bDevice;
  }
  // No row outlives the answer it came from: a setting the new answer does
  // not report reads as not registered.
  for (DevHFSetting& s : g_settings) s.bValid = 0;
  int32_t count = 0;
  if (list.size() >= sizeof count) std::memcpy(&count, list.data(), sizeof count);
  // A list too short to hold the count leaves it 0. Returning here keeps the model's names showing
  // and a negative count away from the cast to size_t below.
  if (count <= 0) return false;
  // Only as many items as the count says and the answer holds.
  const size_t held = list.size() > 4 ? (list.size() - 4) / kDevHeaderFooterItemBytes : 0;
  // A list of 3500 bytes holds (3500 - 4) / 1000 = 3 whole items, so a count of 10 is cut to 3 and
  // subspan stays in range.
  const size_t items = std::min({static_cast<size_t>(count), kDevHeaderFooterItems, held});
  bool names = true;
  for (size_t i = 0; i < items; ++i) {
    const auto item = list.subspan(4 + i * kDevHeaderFooterItemBytes, kDevHeaderFooterItemBytes);
    DevHFSetting& s = g_settings[i];
    s.bValid = 0;
    if (!reads_on(item, dev_hf_item::kOn)) continue;
    s.bValid = 1;
    ParseDevHeaderFooterItem(item, &s);
    // A registered item that meets a table row without a keyword ends the renaming, while later
    // items are still decoded into g_settings.
    if (names && is_empty_row(rows[i])) names = false;
    if (!names) continue;
    std::u16string name(platform::from_fixed(std::span<const char16_t>(s.szName)));
    name = name.substr(0, platform::wide_prefix_length(name, 47));
    for (auto& c : rows[i].item.szDisplay) c.set(u'\0');
    for (size_t k = 0; k < name.size(); ++k) rows[i].item.szDisplay[k].set(name[k]);
    rows[i].bDevice = 1;
  }
  return true;
}

void LoadDevHeaderFooterList(HWND, SheetHandle sheet) {
  PageWorkData* work = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetWorkData(sheet) : nullptr;
  // Without a fetched list, bNoDevHeaderFooter and the rows keep what an earlier load left.
  if (!work || !work->bHeaderFooterAcquired || !work->pDevHeaderFooter) return;
  const bool settings = load_dev_header_footer(std::span<const BYTE>(work->pDevHeaderFooter, kSheetHeaderFooterBytes));
  work->bNoDevHeaderFooter = settings ? 0 : 1;
}
