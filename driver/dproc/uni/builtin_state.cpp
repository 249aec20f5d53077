#include "builtin_state.h"

#include "device_login_settings.h"
#include "index_lists.h"
#include "model_limits.h"
#include "model_table_settings.h"
#include "option_name_tables.h"
#include "page_tables.h"
#include "single_texts.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"
#include "version_texts.h"
#include "watermark_presets.h"

#include <common/records/devoption_record.h>
#include <common/records/oemdev_record.h>

#include <platform/memory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <span>
#include <vector>

namespace {

template <class T>
std::span<std::byte> bytes_of(T& object) {
  return std::as_writable_bytes(std::span(&object, 1));
}

// Every table whose rows the pass writes in place, as bytes.
std::vector<std::span<std::byte>> table_bytes() {
  std::vector<std::span<std::byte>> out;
  for (const auto& t : option_name::all_tables()) out.push_back({t.bytes, t.count * t.row_size});
  out.push_back(bytes_of(option_name::NupOlderSystems));
  out.push_back(bytes_of(option_name::HFE_SelectDevSettingCopy));
  out.push_back(bytes_of(option_name::CPE_StringCopy));
  out.push_back(bytes_of(option_name::NupOrderAcross));
  out.push_back(bytes_of(option_name::NupOrderDown));
  out.push_back(bytes_of(option_name::NupOrderCorner));
  for (const auto& t : ui_text::all_tables()) out.push_back(std::as_writable_bytes(t.rows));
  out.push_back(bytes_of(index_list::Overlay_Switch));
  out.push_back(bytes_of(index_list::ColorSetting));
  out.push_back(bytes_of(index_list::PrintWithBlack));
  out.push_back(bytes_of(index_list::RGBProf));
  out.push_back(bytes_of(index_list::SimulationProf));
  out.push_back(bytes_of(index_list::DestinationProf));
  out.push_back(bytes_of(index_list::Simu_CMYKGray));
  for (ColorObject object : {ColorObject::Text, ColorObject::Image, ColorObject::Graphics})
    out.push_back(bytes_of(index_list::color_lists(object)));
  for (ColumnList list : {ColumnList::OverlayForms, ColumnList::ProfileKinds, ColumnList::Profiles})
    out.push_back(bytes_of(list_columns(list)));
  return out;
}

// The tables are the library's own data, mapped from its file and copied
// page by page on first write. A page read before it is written costs a
// fault to map it, another to copy it and a TLB shootdown, on every load;
// asking for all of them at once, before anything reads them, costs far less.
// Tables that lie back to back (gaps of padding only) are asked for together.
void prepare_tables_for_writing(const std::vector<std::span<std::byte>>& tables) {
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
  for (const auto& t : tables) {
    const auto at = reinterpret_cast<uintptr_t>(t.data());
    if (!t.empty()) ranges.emplace_back(at, at + t.size());
  }
  std::sort(ranges.begin(), ranges.end());
  constexpr uintptr_t kPadding = 64;
  auto prepare = [](uintptr_t begin, uintptr_t end) {
    platform::prepare_pages_for_writing(reinterpret_cast<void*>(begin), end - begin);
  };
  for (size_t i = 0; i < ranges.size();) {
    auto [begin, end] = ranges[i];
    for (++i; i < ranges.size() && ranges[i].first <= end + kPadding; ++i)
      end = std::max(end, ranges[i].second);
    prepare(begin, end);
  }
}

std::vector<std::vector<std::byte>>& kept() {
  static std::vector<std::vector<std::byte>> copies;
  return copies;
}

}  // namespace

void keep_builtin_state() {
  auto& copies = kept();
  if (!copies.empty()) return;
  const auto tables = table_bytes();
  prepare_tables_for_writing(tables);
  for (auto bytes : tables) copies.emplace_back(bytes.begin(), bytes.end());
}

void restore_builtin_state() {
  const auto& copies = kept();
  const auto tables = table_bytes();
  if (copies.size() == tables.size())
    for (size_t i = 0; i < tables.size(); ++i) std::memcpy(tables[i].data(), copies[i].data(), tables[i].size());
  reset_watermark_presets();
  field_limits() = FieldLimits{};
  default_tab_paper_settings() = TabPaperSettings{};
  single_texts() = SingleTexts{};
  version_texts() = VersionTexts{};
  set_maker_name(u"");
  reset_supplies_shop();
  reset_ui_encryption_info();
  unload_cipher_keys();
  reset_download_manager_file_name();
  reset_tab_tip_texts();
  OEMDEV scratch{};
  set_cover_option_lists(SetCoverModeDefaults(nullptr, scratch));
  set_model_option_lists(nullptr);
  media_dialog_values() = MediaDialogValues{};
  default_oemdev() = builtin_oemdev();
  default_devoption() = DevOption{};
}
