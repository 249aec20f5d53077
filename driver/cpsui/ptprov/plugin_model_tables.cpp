/*
 * Keeps one process-wide set of model tables and fills it from the model data file, either with
 * the model record alone or with everything the UI needs. The accessors all reach the same
 * PlugInTables, so a pointer they hand out is good only until the next load or free. The full load
 * passes read_plugin_model to the loader as a callback, and ReadPrinterDevOption falls back on the
 * default DevOption when a printer holds no record of its own.
 */
#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credentials/credential_cipher.h>
#include <common/tables/default_oemdev.h>
#include <common/devicelogin/device_login_messages.h>
#include <common/tables/locale_paper.h>
#include <common/tables/machine_rows.h>
#include <common/tables/loaded_model.h>
#include <common/host/model_files.h>
#include <common/host/printer_record.h>

#include <platform/spooler.h>

#include <memory>
#include <string>

namespace {

constexpr ModelInfoOptions kPlugInModel{ModelInfoVariant::Peer, std::nullopt};

struct PlugInTables {
  HMODULE module = nullptr;
  LoadedModel model;
};

// Built on the first call, so it is ready even for a caller that runs while other globals are
// still being constructed.
PlugInTables& plugin_tables() {
  static PlugInTables t;
  return t;
}

// The plug-in's own reads, in their order: the default settings record for
// the locale's paper and units, the device options, the tray defaults, the
// credential cipher, the media lists and the device-call error texts.
void read_plugin_model(const VpdReader& r, LoadedModel& model) {
  // The key is looked up through PlugInModelInfo(), not through model, so the model record must
  // already be in place when this callback runs. The string stays a named local because paper_key
  // only views it, and two readers below use that view.
  const std::string paper = GetLocaleDefaultPaperKey();
  const std::optional<std::string_view> paper_key =
      paper.empty() ? std::nullopt : std::optional<std::string_view>(paper);
  BuildDefaultOEMDev(r, model.get(), 0, paper_key);
  ApplyLocaleUnits(default_oemdev());
  // Comes after the units, since a checksum taken earlier would not cover the values they set.
  update_oemdev_checksum(default_oemdev());
  model.load_devoptions(r);
  LoadTrayAndInitialDefaults(r, paper_key);
  LoadUIEncryptionInfo(r);
  model.load_media_lists(r);
  LoadDevApiErrorTexts(r);
}

}  // namespace

const ModelInfo* PlugInModelInfo() { return plugin_tables().model.get(); }

void LoadPlugInModelInfo(std::u16string_view model_data_path) {
  plugin_tables().model.load(model_data_path, kPlugInModel);
}

void FreePlugInModelInfo() { plugin_tables().model.reset(); }

std::string GetLocaleDefaultPaperKey() { return GetDefaultPaperKey(PlugInModelInfo()); }

const DevOptFeature* PlugInDevOptionTable() { return plugin_tables().model.devoptions.get(); }
const MediaTypeLists* PlugInMediaTypeLists() { return plugin_tables().model.media_lists.get(); }

void LoadPlugInModelData(std::u16string_view model_data_path) {
  FreePlugInModelData();
  // These two defaults live outside LoadedModel, so its reset does not touch them. Setting them
  // back first keeps one model's defaults from surviving into a load that fails.
  default_oemdev() = builtin_oemdev();
  default_devoption() = DevOption{};
  plugin_tables().model.load(model_data_path, kPlugInModel, read_plugin_model);
}

void FreePlugInModelData() {
  plugin_tables().model.reset();
  // Held apart from LoadedModel, so the reset above does not reach them.
  FreeDevApiErrorTexts();
}

std::optional<DevOption> QueryPrinterDevOption(HANDLE printer) {
  auto record = read_printer_record<DevOption>(printer, u"DevOption");
  if (!record) return std::nullopt;
  return *record;
}

DevOption ReadPrinterDevOption(HANDLE printer) {
  return QueryPrinterDevOption(printer).value_or(default_devoption());
}

UniqueHModule LoadPlugInSibling(std::u16string_view name) {
  auto path = DriverFolder::beside(PlugInModule()).file(name);
  return path ? UniqueHModule(LoadLibraryW(path->c_str())) : UniqueHModule();
}

UniqueHModule LoadPsrenderLibrary() {
  const auto path = DriverFolder::printer_driver_directory().file(u"psrender.so");
  return path ? UniqueHModule(LoadLibraryW(path->c_str())) : UniqueHModule();
}

HMODULE PlugInModule() { return plugin_tables().module; }
void SetPlugInModule(HMODULE module) { plugin_tables().module = module; }

void RefreshPlugInPrintableWidth(const DevOption& devoption) {
  UpdatePrintableWidth(plugin_tables().model.get(), &devoption, PlugInDevOptionTable());
}
