#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/credential_cipher.h>
#include <common/default_oemdev.h>
#include <common/device_login_messages.h>
#include <common/locale_paper.h>
#include <common/machine_rows.h>
#include <common/media_lists.h>
#include <common/model_info.h>
#include <common/module_folder.h>
#include <common/vpd_reader.h>

#include <platform/spooler.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<ModelInfo>& tables() {
  static std::unique_ptr<ModelInfo> info;
  return info;
}

struct PlugInTables {
  HMODULE module = nullptr;
  DevOptionTable devoptions;
  std::unique_ptr<MediaTypeLists> media;
};

PlugInTables& plugin_tables() {
  static PlugInTables t;
  return t;
}

}  // namespace

const ModelInfo* PlugInModelInfo() { return tables().get(); }

void LoadPlugInModelInfo(std::u16string_view model_data_path) {
  FreePlugInModelInfo();
  auto reader = VPD_OpenFile(model_data_path);
  if (!reader) return;
  tables() = BuildModelInfo(*reader->get(), ModelInfoOptions{ModelInfoVariant::Peer, std::nullopt});
}

void FreePlugInModelInfo() { FreeModelInfo(tables()); }

std::string GetLocaleDefaultPaperKey() { return GetDefaultPaperKey(PlugInModelInfo()); }

const DevOptFeature* PlugInDevOptionTable() { return plugin_tables().devoptions.get(); }
const MediaTypeLists* PlugInMediaTypeLists() { return plugin_tables().media.get(); }

void LoadPlugInModelData(std::u16string_view model_data_path) {
  FreePlugInModelData();
  default_oemdev() = builtin_oemdev();
  default_devoption() = DevOption{};
  auto reader = VPD_OpenFile(model_data_path);
  if (!reader) return;
  const VpdReader& r = *reader->get();
  tables() = BuildModelInfo(r, ModelInfoOptions{ModelInfoVariant::Peer, std::nullopt});
  ModelInfo* info = tables().get();
  if (!info) return;
  const std::string paper = GetLocaleDefaultPaperKey();
  const std::optional<std::string_view> paper_key =
      paper.empty() ? std::nullopt : std::optional<std::string_view>(paper);
  BuildDefaultOEMDev(r, info, 0, paper_key);
  ApplyLocaleUnits(default_oemdev());
  update_oemdev_checksum(default_oemdev());
  plugin_tables().devoptions = LoadDevOptionTable(r, info);
  LoadTrayAndInitialDefaults(r, paper_key);
  LoadUIEncryptionInfo(r);
  plugin_tables().media = BuildMediaTypeLists(r, info);
  LoadDevApiErrorTexts(r);
}

void FreePlugInModelData() {
  FreePlugInModelInfo();
  FreeDevOptionTable(plugin_tables().devoptions);
  FreeMediaTypeLists(plugin_tables().media);
  FreeDevApiErrorTexts();
}

std::optional<DevOption> QueryPrinterDevOption(HANDLE printer) {
  DevOption record{};
  DWORD type = 0, needed = 0;
  if (!printer || GetPrinterDataW(printer, u"DevOption", &type, reinterpret_cast<LPBYTE>(&record), sizeof record,
                                  &needed) != ERROR_SUCCESS ||
      needed != sizeof record)
    return std::nullopt;
  return record;
}

DevOption ReadPrinterDevOption(HANDLE printer) {
  return QueryPrinterDevOption(printer).value_or(default_devoption());
}

UniqueHModule LoadPlugInSibling(std::u16string_view name) {
  auto path = module_sibling_path(PlugInModule(), name);
  return path ? UniqueHModule(LoadLibraryW(path->c_str())) : UniqueHModule();
}

UniqueHModule LoadPsrenderLibrary() {
  WCHAR dir[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed) ||
      needed == 0)
    return UniqueHModule();
  const std::u16string path = std::u16string(dir) + u"\\3\\psrender.so";
  if (path.size() >= MAX_PATH) return UniqueHModule();
  return UniqueHModule(LoadLibraryW(path.c_str()));
}

HMODULE PlugInModule() { return plugin_tables().module; }
void SetPlugInModule(HMODULE module) { plugin_tables().module = module; }

void RefreshPlugInPrintableWidth(const DevOption& devoption) {
  UpdatePrintableWidth(tables().get(), &devoption, PlugInDevOptionTable());
}
