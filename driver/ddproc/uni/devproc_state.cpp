#include "devproc_state.h"

#include <common/module_folder.h>
#include <common/vpd_reader.h>

#include <platform/loader.h>

namespace {

constexpr char16_t kDialogResName[] = u"dialogres.so";
constexpr char16_t kModelDataName[] = u"devproc.VPD";

void attach(HMODULE module) {
  DevprocState& state = devproc_state();
  state.module = module;
  if (auto path = module_sibling_path(module, kDialogResName)) state.dialogres = LoadLibraryW(path->c_str());
  LoadColorDialogDefinitions(module);
}

void detach() {
  DevprocState& state = devproc_state();
  if (state.dialogres) FreeLibrary(state.dialogres);
  state.dialogres = nullptr;
  FreeMediaTypeLists(state.media_lists);
  FreeModelInfo(state.model);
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
  auto path = module_sibling_path(module, kModelDataName);
  if (!path) return;
  auto reader = VPD_OpenFile(*path);
  if (!reader) return;
  const VpdReader& r = *reader->get();
  state.model = BuildModelInfo(r, {ModelInfoVariant::Peer, std::nullopt});
  if (!state.model) return;
  state.media_lists = BuildMediaTypeLists(r, state.model.get());
}
