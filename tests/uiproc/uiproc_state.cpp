/*
 * Boils the tables and settings that the UI code holds in global state down to one 64-bit number,
 * and attaches and detaches that code for tests that need a loaded model. The digest feeds the
 * bytes in a fixed order into a running hash and changes nothing itself, so a test can compare the
 * number before and after some step. Tables behind a pointer that may be null put in a presence
 * flag first. The fixture keeps the built-in state, loads dialogres from the driver folder and
 * attaches with its handle.
 */
#include "uiproc_state.h"

#include <builtin_state.h>
#include <constraint_items.h>
#include <device_login_settings.h>
#include <devproc_binding.h>
#include <index_lists.h>
#include <message_tables.h>
#include <model_limits.h>
#include <model_table_settings.h>
#include <module_startup.h>
#include <option_name_tables.h>
#include <page_tables.h>
#include <single_texts.h>
#include <ui_text_tables.h>
#include <uiproc_tables.h>
#include <version_texts.h>
#include <watermark_presets.h>

#include <common/records/devoption_record.h>
#include <platform/text.h>
#include <common/records/oemdev_record.h>

#include <span>
#include <string_view>

namespace {

// Each byte is xored in and the sum then multiplied, wrapping at 64 bits, so the result depends on
// the order of the bytes as well as on their values.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void add(std::span<const std::byte> bytes) {
    for (std::byte b : bytes) h = (h ^ static_cast<uint8_t>(b)) * 1099511628211ull;
  }
  template <class T>
  void add_object(const T& object) {
    // Hashes the raw memory of the object. A pointer inside would bring in an address that can
    // differ from run to run, so the digest reduces pointers to flags or follows them to their
    // content.
    add(std::as_bytes(std::span(&object, 1)));
  }
  void add_text(std::string_view text) { add(std::as_bytes(std::span(text))); }
  void add_text(std::u16string_view text) { add(std::as_bytes(std::span(text))); }
  void add_flag(bool b) { add_object(static_cast<uint8_t>(b)); }
};

}  // namespace

uint64_t uiproc_state_digest() {
  Fnv f;
  for (const auto& t : option_name::all_tables()) f.add({t.bytes, t.count * t.row_size});
  f.add_object(option_name::NupOlderSystems);
  f.add_object(option_name::HFE_SelectDevSettingCopy);
  f.add_object(option_name::CPE_StringCopy);
  f.add_object(option_name::NupOrderAcross);
  f.add_object(option_name::NupOrderDown);
  f.add_object(option_name::NupOrderCorner);
  for (const auto& t : ui_text::all_tables()) f.add(std::as_bytes(t.rows));
  for (size_t i = 0; i < kMsgTableSections.size(); ++i) {
    // A table that is not allocated still adds its flag byte, so freeing one changes the digest.
    const MsgStrTable* table = message_table(static_cast<MsgTable>(i));
    f.add_flag(table != nullptr);
    if (table) f.add_object(*table);
  }
  f.add_object(index_list::Overlay_Switch);
  f.add_object(index_list::ColorSetting);
  f.add_object(index_list::PrintWithBlack);
  f.add_object(index_list::RGBProf);
  f.add_object(index_list::SimulationProf);
  f.add_object(index_list::DestinationProf);
  f.add_object(index_list::Simu_CMYKGray);
  for (ColorObject o : {ColorObject::Text, ColorObject::Image, ColorObject::Graphics})
    f.add_object(index_list::color_lists(o));
  f.add_object(watermark_presets());
  f.add_object(default_watermark_record());
  f.add_object(field_limits());
  f.add_object(default_tab_paper_settings());
  f.add_object(single_texts());
  f.add_object(version_texts());
  f.add_text(maker_name());
  f.add_text(supplies_page_address());
  f.add_object(supplies_shop_switch());
  f.add_object(ui_encryption_info());
  f.add_text(download_manager_file_name());
  f.add_object(default_oemdev());
  f.add_object(default_devoption());
  for (const auto& row : sheet_tab_table()) f.add_object(row);
  // The rules are hashed field by field through the pointer; a row without a rule adds only its
  // flag.
  for (const auto& row : edit_rule_table()) {
    f.add_flag(row.pRule != nullptr);
    if (!row.pRule) continue;
    const EditRule& r = *row.pRule;
    f.add_object(r.nCodes1);
    f.add_object(r.nCodes2);
    for (int32_t v : {r.nLengthKind, r.nMinLength, r.nMaxLength, r.nMinValue, r.nMaxValue, r.nTiming, r.nRangeCheck})
      f.add_object(v);
  }
  // One flag stands for both handles: it is set only when the row has its hint list and its
  // layout.
  for (const auto& row : hint_page_table()) f.add_flag(row.hHintList && row.hLayout);
  for (const auto& row : feature_option_table()) {
    f.add_text(row.szFeature);
    for (size_t i = 0; i < row.options.count(); ++i) f.add_text(row.options.keyword(i));
  }
  const UiprocModelTables& tables = uiproc_tables();
  f.add_flag(tables.model != nullptr);
  if (tables.model) f.add_object(tables.model->fsBindingEdge);
  for (const DevOptFeature& feature : table_rows(tables.model.devoptions.get())) f.add_object(feature.head);
  f.add_flag(tables.model.media_lists != nullptr);
  f.add_object(tables.constraints.header);
  f.add_flag(tables.constraint_items != nullptr);
  if (tables.constraint_items)
    for (const auto& item : *tables.constraint_items) f.add_text(item.feature);
  f.add_flag(tables.rule_index != nullptr);
  // Only the number of rules goes in, so a change inside a rule does not show in the digest.
  if (tables.rule_index) f.add_object(tables.rule_index->rules.size());
  // Adds whether each call is bound, in the order of the walk; the name is ignored.
  devproc_calls().each([&](std::string_view, bool bound) { f.add_flag(bound); });
  return f.h;
}

// The built-in state is kept before the attach, while the attach has not touched it yet. A failed
// load ends the setup before anything is attached.
void AttachedModelTest::SetUp() {
  keep_builtin_state();
  folder_module_.reset(LoadLibraryW(platform::to_utf16((root_.driver_dir() / "dialogres.so").string()).c_str()));
  ASSERT_TRUE(folder_module_.get());
  ProcessAttachDetach(folder_module_.get(), DLL_PROCESS_ATTACH);
}

// GoogleTest calls this even when SetUp stopped at its assertion, so the detach can come without
// an attach before it.
void AttachedModelTest::TearDown() { ProcessAttachDetach(nullptr, DLL_PROCESS_DETACH); }
