/*
 * Prepares the library's shared state when a process attaches and takes it down at detach. Attach
 * puts built-in content in the tables first, then binds SNMP, reads the community, loads the
 * dialog resources and finally reads the model data. Detach releases these and returns the tables
 * to their built-in content. The handles, the model and the community live in one process-wide
 * object.
 */
#include "devproc_state.h"

#include "color_definitions.h"
#include "dialog_texts.h"
#include "mib_queries.h"
#include "snmp_api.h"

#include <common/credentials/cipher_keys.h>
#include <common/tables/default_oemdev.h>
#include <common/tables/devoption_table.h>
#include <common/host/model_files.h>
#include <common/host/module_folder.h>
#include <common/modeldata/vpd_reader.h>

#include <platform/loader.h>
#include <platform/root.h>
#include <platform/secret.h>

#include <cstring>

namespace {

constexpr char16_t kDialogResName[] = u"dialogres.so";

// The built-in content of every table, at attach and again at detach.
void reset_tables() {
  ResetColorDialogLists();
  ResetDevprocTextTables();
  default_oemdev() = builtin_oemdev();
  std::memset(&default_devoption(), 0, sizeof(DevOption));
}

void attach(HMODULE module) {
  DevprocState& state = devproc_state();
  // Must come before the model data is read: a later reset would discard what that load puts in
  // the tables. When no model file path is found, this built-in content stays in use.
  reset_tables();
  state.module = module;
  BindSnmpApi();
  state.read_community = ReadSnmpCommunity(module);
  if (auto path = module_sibling_path(module, kDialogResName)) state.dialogres = LoadLibraryW(path->c_str());
  LoadColorDialogDefinitions(module);
}

void detach() {
  DevprocState& state = devproc_state();
  UnbindSnmpApi();
  // Clearing only sets the length to zero and may leave the characters in memory, so they are
  // overwritten while the size is still known.
  platform::wipe(state.read_community.data(), state.read_community.size());
  state.read_community.clear();
  if (state.dialogres) FreeLibrary(state.dialogres);
  state.dialogres = nullptr;
  state.model.reset();
  reset_tables();
  state.module = nullptr;
}

}  // namespace

DevprocState& devproc_state() {
  static DevprocState state;
  return state;
}

BOOL DevprocAttachDetach(HMODULE module, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) attach(module);
  else if (reason == DLL_PROCESS_DETACH) detach();
  return TRUE;
}

void LoadColorDialogDefinitions(HMODULE module) {
  DevprocState& state = devproc_state();
  auto path = model_file_path(ModelFile::ModelData, DriverFolder::beside(module));
  if (!path) return;
  state.model.load(*path, {ModelInfoVariant::Peer, std::nullopt}, [](const VpdReader& r, LoadedModel& model) {
    BuildDefaultOEMDev(r, model.get(), 0, std::nullopt);
    LoadTrayAndInitialDefaults(r, std::nullopt);
    ReadDevprocTextTables(r);
    ReadColorDialogLists(r);
    model.load_media_lists(r);
    for (int kind : {1, 2, 4}) ReadDestinationList(r, kind);
  });
}

std::string ReadSnmpCommunity(HMODULE module) {
  auto path = module_sibling_path(module, kCipherKeysFile);
  if (!path) return kDefaultReadCommunity;
  auto keys = read_cipher_keys(platform::native_path(*path));
  // A readable key file with an empty community entry counts like a missing one.
  if (!keys || keys->snmp_community.empty()) return kDefaultReadCommunity;
  return keys->snmp_community;
}
