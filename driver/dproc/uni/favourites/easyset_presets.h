// The model's preset favourites: settings files beside uiproc, listed in the
// model data's "EasySet" section, installed once per printer as its shared
// favourites (marked as the Default's kin, so they stay read-only), one of
// them also as the printer's initial settings record.
#pragma once

#include "easyset_store.h"

#include <common/modeldata/vpd_reader.h>
#include <common/records/oemdev_record.h>

#include <platform/types.h>

#include <span>
#include <string_view>
#include <vector>

// One item of "EasySet", with the name and comment of its
// "EasySetName_<key>" section (empty without one).
struct PresetNameEntry {
  char key[260];
  char16_t name[32];
  char16_t comment[256];
};

// Counted with the Default, a printer's shared favourites stop at 30.
inline constexpr size_t kPresetMaxInstalled = 29;

// The rows of "EasySet" in index order; empty without the section.
std::vector<PresetNameEntry> ReadPresetNameTable(const VpdReader& reader);
// A comment of the model text with its escapes resolved: backslash-n a line
// break (CR LF), backslash-r nothing, a doubled backslash one, a backslash
// before anything else dropped.
std::u16string resolve_preset_comment(std::u16string_view text);
// A preset file's name as the model gives it, accepted only bare: no folder
// separator, drive or "..", so that model text cannot reach outside the
// driver folder.
bool is_bare_preset_file_name(std::u16string_view name);

// The favourite made of the preset file at path: its header, completed
// from the name table row of key when its own name and comment are empty
// (the language, watermark and font substitution then brought to this
// model), and the built-in default record overlaid with its [OEMDEV]. Null
// when the file does not load, lacks [OEMDEV], holds a value its field
// cannot take or gives settings no job can be made of (refused_oemdev_value).
EasySetNode* CreatePresetFavourite(LPCWSTR path, std::span<const PresetNameEntry> table, std::string_view key);
// The watermark texts and font of the built-in preset whose key the
// record's watermark names.
void LocalisePresetWatermark(OEMDEV& record);
// Only the substitution rows whose TrueType font the built-in default record
// also substitutes, each taken from the built-in row.
void RebasePresetFontSubstitution(OEMDEV& record);
// The record a node gives a new printer: the built-in default record as a
// new document gets it, the node's settings read into it, the node named as
// the current shared favourite, its checksum updated. FALSE when the node's
// settings do not read or cannot be used.
BOOL BuildPresetFirstOEMDev(const EasySetNode* node, OEMDEV& out);
// Writes that record as printer data "EasySetFirstOEMDev".
BOOL WritePresetFirstOEMDev(HANDLE printer, const EasySetNode* node);

// In a namespace of their own: uiproc.so exports the names with C linkage.
namespace ui_presets {
// TRUE when the presets are installed now or were before; FALSE (the next
// call tries again) when the model data does not open or the store refuses.
BOOL SetEasySetPresetByHandle(HANDLE printer);
// The same on the printer opened for administration; FALSE when it does not
// open.
BOOL SetEasySetPreset(LPCWSTR printer_name);
}  // namespace ui_presets
