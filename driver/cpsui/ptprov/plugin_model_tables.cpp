#include <cpsui/ptprov/plugin_model_tables.h>

#include <common/model_info.h>
#include <common/vpd_reader.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<ModelInfo>& tables() {
  static std::unique_ptr<ModelInfo> info;
  return info;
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
