/*
 * Builds, holds and frees the one process-wide state that the exports read. Attaching replaces the
 * state with a fresh one, fills it from the model data file, and then adds the job-command
 * templates from a second file in the same folder. A file that is absent or cannot be opened
 * leaves its part at the defaults, and PsrenderState::ready() tells callers whether the model and
 * the start commands both arrived. Detaching also clears the settings that loading made outside
 * the state.
 */
#include "psrender_state.h"

#include <common/records/cmd_records.h>
#include <common/credentials/credential_cipher.h>
#include <common/host/model_files.h>
#include <common/host/module_folder.h>
#include <common/host/user_key.h>
#include <common/tables/paper_tables.h>
#include <common/peers/uiproc_calls.h>
#include <common/modeldata/vpd_section.h>

#include <platform/codepage.h>
#include <platform/loader.h>
#include <platform/text.h>
#include <platform/unique.h>

#include <cstring>

namespace {

// Attach and detach assign this object as a whole and nothing here locks it, so references into
// its tables must not be kept across either call.
PsrenderState g_state;

std::string fixed(std::span<const char> field, size_t max) {
  std::string s(platform::from_fixed(field));
  if (s.size() > max) s.resize(max);
  return s;
}

// Reads the model data file and everything the exports take from it.
void LoadJobModelData(PsrenderState& st, const std::u16string& folder) {
  if (folder.empty()) return;
  auto path = model_file_path(ModelFile::ModelData, DriverFolder::at(folder));
  if (!path) return;
  st.model.load(*path, {}, [&](const VpdReader& r, LoadedModel& model) {
    // Set before the lookup, so that a paper that cannot be read leaves -1 and not an older id.
    st.default_paper_id = -1;
    const auto keyword = DefaultPaperKeyword(folder);
    if (auto paper = ReadDefaultPaperSize(r, model.get(), keyword)) st.default_paper_id = paper->nPaperId;
    // The process-wide DevOption defaults belong to whoever owns the settings;
    // the table is all this library needs.
    DevOption defaults{};
    model.load_devoptions(r, defaults);
    // The present name goes in as the fallback, so the built-in maker name survives a file without
    // a usable row. This must come before set_maker_name, which publishes the result.
    st.vendor = ReadVendorName(r, st.vendor);
    // The per-user readers linked here take the maker from the process setting.
    set_maker_name(st.vendor);
    st.color_presets = LoadColorPresetTable(r);
    LoadUIEncryptionInfo(r);
  });
}

}  // namespace

PsrenderState& psrender_state() { return g_state; }

// The first of several equal names wins. Compare the result with rows.size() before using it as an
// index.
size_t FindColorPresetRow(const ColorPresetEntry& entry, std::string_view name) {
  for (size_t i = 0; i < entry.rows.size(); ++i)
    if (entry.rows[i].name == name) return i;
  return entry.rows.size();
}

std::u16string ReadVendorName(const VpdReader& reader, std::u16string current) {
  auto found = vpd_find_section(reader, "RegistryKeySetting");
  if (!found || !*found) return current;
  auto rows = vpd_read_table(reader, **found, sizeof(VpdTableRow288));
  if (!rows) return current;
  // The loop runs to the end, so a later usable row replaces an earlier one, while an unusable row
  // changes nothing: "A", then an empty value, still gives "A". The cut comes before the key name
  // check, so the text checked is the text kept.
  for (const auto& row : *rows) {
    if (!platform::iequals_ascii(row.key, "VendorName")) continue;
    std::u16string name = platform::mb_to_wide(row.value);
    if (name.size() > kVendorNameChars) name.resize(kVendorNameChars);
    if (is_registry_key_name(name)) current = std::move(name);
  }
  return current;
}

// The result is all or nothing: one unreadable record or row discards the presets gathered so far,
// so callers never see a partial table.
std::optional<std::vector<ColorPresetEntry>> LoadColorPresetTable(const VpdReader& reader) {
  auto found = vpd_find_section(reader, "ColorSettingCommand");
  if (!found || !*found) return std::nullopt;
  const VpdSection& section = **found;
  const DWORD size = VPD_FileSize(reader);
  std::vector<ColorPresetEntry> presets;
  for (uint32_t i = 0; i < section.count(); ++i) {
    auto at = vpd_item_offset(reader, section, i);
    if (!at) return std::nullopt;
    auto rec = VPD_ReadRecord<CmdEntryRecord>(reader, *at);
    if (!rec) return std::nullopt;
    ColorPresetEntry entry;
    entry.name = fixed(rec->szName, kCmdNameChars);
    const DWORD rows = rec->dwItems;
    const DWORD first = rec->dwFirstItem;
    // Testing first against size keeps the subtraction from wrapping, and dividing the remaining
    // bytes avoids a product that could overflow. It also keeps the row offsets computed below
    // within 32 bits.
    if (rows > 0 && (first > size || rows > (size - first) / sizeof(CmdValueRow))) return std::nullopt;
    for (DWORD k = 0; k < rows; ++k) {
      auto row = VPD_ReadRecord<CmdValueRow>(reader, first + k * DWORD{sizeof(CmdValueRow)});
      if (!row) return std::nullopt;
      entry.rows.push_back({fixed(row->szName, kCmdNameChars), fixed(row->szValue, kCmdNameChars)});
    }
    presets.push_back(std::move(entry));
  }
  return presets;
}

// The keyword is copied into a string before uiproc goes out of scope, so the result does not
// depend on that library staying loaded.
std::optional<std::string> DefaultPaperKeyword(const std::u16string& folder) {
  const std::u16string path = folder + peers::uiproc::kFileName;
  const peers::uiproc::Library uiproc(UniqueHModule(LoadLibraryW(path.c_str())));
  const auto get_key = uiproc->Prc_GetDefaultInPaperKey;
  if (!get_key) return std::nullopt;
  char buffer[32] = {};
  if (get_key(buffer, sizeof buffer) == 0) return std::nullopt;
  return std::string(platform::from_fixed(std::span<const char>(buffer)));
}

void LoadCmdTemplates(const std::u16string& folder) {
  PsrenderState& st = g_state;
  if (st.templates_loaded || folder.empty()) return;
  // Set before the file is opened, so a failed attempt is not repeated until an attach or detach
  // replaces the state.
  st.templates_loaded = true;
  auto path = model_file_path(ModelFile::Commands, DriverFolder::at(folder));
  if (!path) return;
  auto reader = VPD_OpenFile(*path, kVpdWholeFile);
  if (!reader) return;
  const VpdReader& r = *reader->get();
  st.begin_page = LoadCmdTemplateTable(r, "BeginPage", kBeginPageTextBytes);
  st.start_command = LoadCmdTemplateTable(r, "PJL_StartCommand", kStartCommandTextBytes);
  ReadPjlEncryption(r, st.pjl_ids);
}

void PsrenderAttach(HMODULE module) {
  auto folder = module_sibling_path(module, u"");
  PsrenderAttachFolder(folder ? *folder : std::u16string());
  // Stored last because PsrenderAttachFolder replaces the whole state and would wipe a handle set
  // earlier. If the folder is unknown, both loaders return at once and the defaults remain.
  g_state.module = module;
}

void PsrenderAttachFolder(const std::u16string& folder) {
  g_state = PsrenderState{};
  LoadJobModelData(g_state, folder);
  LoadCmdTemplates(folder);
}

void PsrenderDetach() {
  PsrenderState& st = g_state;
  st.begin_page.reset();
  st.start_command.reset();
  st.model.reset();
  st.color_presets.reset();
  // The encryption info and the maker name live outside g_state, so the assignment at the end
  // would not reach them and they need their own calls.
  reset_ui_encryption_info();
  set_maker_name(u"");
  st = PsrenderState{};
}
