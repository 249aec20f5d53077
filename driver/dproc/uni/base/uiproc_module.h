// uiproc's own module handle: its folder is where it finds its model data
// and resource libraries.
#pragma once

#include <platform/types.h>

HMODULE uiproc_module();
void set_uiproc_module(HMODULE module);
