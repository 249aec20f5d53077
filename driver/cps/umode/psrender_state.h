// psrender's process-wide tables: built when the library is attached (it is
// loaded for every single ticket call) from the model data file and the
// job-command template file beside it, freed when it is detached. The exports
// only read them.
#pragma once

#include "cmd_templates.h"
#include "ticket_splice.h"

#include <common/tables/loaded_model.h>
#include <common/host/user_key.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One colour-matching preset: for each colour setting, the template item
// the preset chooses. Names and values hold at most 31 characters.
struct ColorPresetRow {
  std::string name;
  std::string value;
};
struct ColorPresetEntry {
  std::string name;
  std::vector<ColorPresetRow> rows;
};
// Index of the row named name exactly (case counts); rows.size() for none.
size_t FindColorPresetRow(const ColorPresetEntry& entry, std::string_view name);

constexpr size_t kVendorNameChars = 255;

struct PsrenderState {
  HMODULE module = nullptr;
  LoadedModel model;  // empty when the model data cannot be read; keeps the device options
  int32_t default_paper_id = -1;
  std::u16string vendor = kBuiltInMakerName;
  std::optional<std::vector<ColorPresetEntry>> color_presets;
  std::optional<CmdTemplateTable> begin_page;
  std::optional<CmdTemplateTable> start_command;
  PjlEncryptionIds pjl_ids;
  bool templates_loaded = false;
  // The longest ticket text the splices read; a load always starts with the
  // default, and only tests set a smaller one (to pass it with a small ticket).
  size_t ticket_text_limit = kMaxTicketTextBytes;

  // The exports need both the model record and the start-command templates.
  bool ready() const { return model && start_command; }
};

PsrenderState& psrender_state();

// The entry point's work, in order; attach never fails. The tables come from
// the library's own folder.
void PsrenderAttach(HMODULE module);
// The same from the files of folder (ending in its separator).
void PsrenderAttachFolder(const std::u16string& folder);
void PsrenderDetach();

// Pieces of the attach, public for their tests.
//
// "RegistryKeySetting": the last "VendorName" row (names ignoring case), from
// the ANSI code page, cut to 255 characters. A name that cannot be a registry
// key name (empty, a backslash or a control character) is ignored, so a
// model's text never reaches a key path of another vendor.
std::u16string ReadVendorName(const VpdReader& reader, std::u16string current);
// "ColorSettingCommand": the presets with their rows; nullopt when the
// section is absent or cannot be read whole.
std::optional<std::vector<ColorPresetEntry>> LoadColorPresetTable(const VpdReader& reader);
// The default paper keyword that uiproc (in folder) gives for the user's
// locale; nullopt without uiproc or its export.
std::optional<std::string> DefaultPaperKeyword(const std::u16string& folder);
// "BeginPage", "PJL_StartCommand" and "PJL_Encryption" of "cmdmodel.VPD" in
// folder; a second call in one load does nothing.
void LoadCmdTemplates(const std::u16string& folder);
