// The two resource libraries uiproc loads from its own folder: imageres for
// pictures and strings, dialogres for dialog templates.
#pragma once

#include <platform/types.h>

// Both by full path from module's folder; a missing one leaves its handle empty.
void load_resource_libraries(HMODULE module);
void free_resource_libraries();

HMODULE imageres_module();
HMODULE dialogres_module();
