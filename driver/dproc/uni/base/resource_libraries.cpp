/*
 * Loads the two resource libraries by full path from beside the given module and keeps their
 * handles in file-level owners until they are freed. A handle already filled is skipped, so a
 * repeated load retries only what is missing.
 */
#include "resource_libraries.h"

#include <common/host/module_folder.h>

#include <platform/loader.h>

#include <string_view>

namespace {

UniqueHModule g_imageres;
UniqueHModule g_dialogres;

UniqueHModule load_sibling(HMODULE module, std::u16string_view name) {
  auto path = module_sibling_path(module, name);
  if (!path) return UniqueHModule();
  return UniqueHModule(LoadLibraryW(path->c_str()));
}

}  // namespace

void load_resource_libraries(HMODULE module) {
  if (!g_imageres) g_imageres = load_sibling(module, u"imageres.so");
  if (!g_dialogres) g_dialogres = load_sibling(module, u"dialogres.so");
}

void free_resource_libraries() {
  g_imageres.reset();
  g_dialogres.reset();
}

HMODULE imageres_module() { return g_imageres.get(); }
HMODULE dialogres_module() { return g_dialogres.get(); }
