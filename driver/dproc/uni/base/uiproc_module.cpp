/*
 * Keeps one process-wide module handle, null until the setter stores it.
 */
#include "uiproc_module.h"

namespace {
HMODULE g_module = nullptr;
}  // namespace

HMODULE uiproc_module() { return g_module; }
void set_uiproc_module(HMODULE module) { g_module = module; }
